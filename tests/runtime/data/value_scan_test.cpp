// One pass for a field's values among the records that meet a condition, in SQL or by the
// evaluator; the single-value probe; the change marks that tell a kept answer is old.
#include "fixture.h"
#include "runtime/data/value_scan.h"
#include "runtime/data/view.h"

#include <vector>

namespace {

using Numbers = std::vector<std::int64_t>;

class ValueScanTest : public fixture::TempDir {
protected:
    fixture::SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};
    rt::Bindings names;

    void SetUp() override {
        TempDir::SetUp();
        ASSERT_EQ(Songs.Create(), 0);
        ASSERT_EQ(Songs.Open(), 0);
        rt::BindFields(names, Songs);
        // Ratings 0 5 3 1 6 4 2 0, categories 1 2 3 1 2 3 1 2.
        const char* media[] = {"vinyl", "CD", "Tape", "cd", "MP3", "vinyl", "tape", "CD"};
        for (int i = 0; i < 8; ++i) {
            Songs.Clear();
            SNG.Media = media[i];
            SNG.ID = i + 1;
            SNG.Rating = static_cast<rt::Byte>((i * 5) % 7);
            SNG.CategoryID.SetScaled(1 + i % 3);
            ASSERT_EQ(Songs.Add(), 0);
        }
    }
    rt::Expression Condition(const char* text) {
        auto parsed = rt::Parse(text, names);
        EXPECT_TRUE(parsed.ok()) << text;
        return parsed.expr;
    }
    int Category() const { return Songs.Decl().FieldIndex("CategoryID"); }
};

TEST_F(ValueScanTest, DistinctValuesInSqlOrByTheEvaluatorAlike) {
    const struct {
        const char* condition;
        Numbers categories;
        bool inSql;
    } cases[] = {
        {"SNG:Rating > 3", {2, 3}, true},
        {"UPPER(SNG:Media) = 'CD'", {1, 2}, true},
        {"SNG:Rating = 9", {}, true},
        {"1 = 1", {1, 2, 3}, true},
        // CONTAINS of a number column stays with the evaluator: the same answer.
        {"CONTAINS(SNG:Rating, '5') OR CONTAINS(SNG:Rating, '6')", {2}, false},
        {"CONTAINS(SNG:Rating, '7')", {}, false},
    };
    Songs.Clear();
    SNG.ID = 42; // the buffer is left as it was
    for (const auto& c : cases) {
        Numbers out{99};
        rt::ValueScan how;
        ASSERT_EQ(
            rt::DistinctNumbers(Songs, Category(), Condition(c.condition), names, out, 0, &how), 0)
            << c.condition;
        EXPECT_EQ(out, c.categories) << c.condition;
        EXPECT_EQ(how.inSql, c.inSql) << c.condition;
        EXPECT_EQ(SNG.ID, 42) << c.condition;
    }
    // Asked for at most one, either way the pass stops once it has found a second value.
    for (const char* c : {"1 = 1", "CONTAINS(SNG:Media, '')"}) {
        Numbers out;
        ASSERT_EQ(rt::DistinctNumbers(Songs, Category(), Condition(c), names, out, 1), 0) << c;
        EXPECT_EQ(out.size(), 2u) << c;
    }
}

TEST_F(ValueScanTest, ProbesOneValueThroughItsKeyAndRefusesWhatSqlCannotRun) {
    const auto rating = Condition("SNG:Rating > 3");
    bool met = false;
    ASSERT_EQ(rt::AnyRecordWith(Songs, Category(), 2, rating, names, met), 0);
    EXPECT_TRUE(met);
    ASSERT_EQ(rt::AnyRecordWith(Songs, Category(), 1, rating, names, met), 0);
    EXPECT_FALSE(met);
    ASSERT_EQ(rt::AnyRecordWith(Songs, Category(), 7, Condition("1 = 1"), names, met), 0);
    EXPECT_FALSE(met);
    EXPECT_EQ(
        rt::AnyRecordWith(Songs, Category(), 2, Condition("CONTAINS(SNG:Rating, '5')"), names, met),
        rt::ErrInvalidFile);

    // A field of another file changes from record to record of that file: refused by both.
    rt::Long other = 3;
    rt::Bindings withOther(&names);
    withOther.Bind("OTH:Rating", rt::NameKind::Number(), [&other] { return rt::Value(other); });
    const auto foreign = rt::Parse("SNG:Rating = OTH:Rating", withOther).expr;
    Numbers out;
    rt::ValueScan how;
    EXPECT_EQ(rt::DistinctNumbers(Songs, Category(), foreign, withOther, out, 0, &how),
              rt::ErrInvalidFile);
    EXPECT_TRUE(how.refused);
    EXPECT_EQ(rt::AnyRecordWith(Songs, Category(), 3, foreign, withOther, met), rt::ErrInvalidFile);
}

TEST_F(ValueScanTest, ChangeMarksMoveWithWritesOfThisAndOtherStations) {
    rt::ChangeMark before, now;
    ASSERT_EQ(rt::ReadChangeMark(Songs, before), 0);
    ASSERT_EQ(rt::ReadChangeMark(Songs, now), 0);
    EXPECT_EQ(now, before) << "reading changes nothing";

    ASSERT_EQ(Songs.GetPointer(1), 0);
    SNG.Rating = 9;
    ASSERT_EQ(Songs.Put(), 0);
    ASSERT_EQ(rt::ReadChangeMark(Songs, now), 0);
    EXPECT_NE(now, before);

    before = now;
    fixture::SongRec rec;
    rt::DataFile station{fixture::SongDecl(), &rec};
    ASSERT_EQ(station.Open(), 0);
    station.Clear();
    rec.ID = 9;
    ASSERT_EQ(station.Add(), 0);
    ASSERT_EQ(station.Close(), 0);
    ASSERT_EQ(rt::ReadChangeMark(Songs, now), 0);
    EXPECT_NE(now, before);

    ASSERT_EQ(Songs.Close(), 0);
    EXPECT_EQ(rt::ReadChangeMark(Songs, now), rt::ErrNotOpen);
}

} // namespace
