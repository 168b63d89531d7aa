// The query wizard without its window: the fields a window offers, the filter built from
// conditions (and what the expression layer makes of it), saved queries shared by windows
// with different fields, and the display texts.
#include "runtime/base/message.h"
#include "runtime/expr/binding.h"
#include "runtime/expr/expr.h"
#include "runtime/querywiz/fields.h"
#include "runtime/querywiz/query.h"
#include "runtime/querywiz/saved.h"
#include "runtime/querywiz/texts.h"
#include "runtime/querywiz/wizard.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace rt::querywiz;

// A song-like record the filters are evaluated against.
struct Song {
    // The numbers default to 0, which for skips means not checked.
    std::string artist, endType;
    std::int64_t bpm = 0, skips = 0;
};

// Four rows joined into one descriptor text. The order matters, as the tests look at fields[1] for
// the number and fields[3] for the list of choices. Skips is a number shown as a check box, so it
// takes different operations from the plain number above it.
std::string SongFields() {
    return DescriptorRow("Artist", "TUN:Artist", "@s50", 50, FieldKind::Text) +
           DescriptorRow("Beats Per Minute (BPM)", "TUN:BeatsPerMinute", "@n_4b", 4,
                         FieldKind::Number) +
           DescriptorRow("Skips", "TUN:Skips", "@n3", 1, FieldKind::Number, FieldControl::Check,
                         "Skips") +
           DescriptorRow("Type of ending", "TUN:EndType", "@s6", 6, FieldKind::Text,
                         FieldControl::DropList, "Slow|Fast|Abrupt");
}

FieldsQueue Queue(const std::string& descriptor, const char* set = "SONGS") {
    FieldsQueue q;
    // Starts at a value that is neither success nor the refusal code, so the check for 0 proves
    // that the call has set it.
    rt::Long error = -1;
    AddFieldsQueueData(q, error, descriptor);
    EXPECT_EQ(error, 0);
    InitFieldsQueue(q, set);
    return q;
}

// True when the filter holds for the song, through the expression layer's own parser.
bool Holds(const std::string& filter, const Song& s) {
    // The field names are tied to the song's members, so the filter text is read and evaluated as
    // a real expression and not compared as a string.
    rt::Bindings names;
    names.Bind("TUN:Artist", rt::NameKind::Text(), [&] { return rt::Value(s.artist); });
    names.Bind("TUN:EndType", rt::NameKind::Text(), [&] { return rt::Value(s.endType); });
    names.Bind("TUN:BeatsPerMinute", rt::NameKind::Number(), [&] { return rt::Value(s.bpm); });
    names.Bind("TUN:Skips", rt::NameKind::Number(), [&] { return rt::Value(s.skips); });
    auto parsed = rt::Parse(filter, names);
    EXPECT_TRUE(parsed.ok()) << filter;
    // A filter that does not parse is reported above and then counts as not holding, so the
    // expression is never tested without a successful parse.
    return parsed.ok() && parsed.expr.Test(names);
}

TEST(QueryFields, DescriptorRowsAndRefusals) {
    FieldsQueue q = Queue(SongFields());
    ASSERT_EQ(q.fields.size(), 4u);
    EXPECT_EQ(q.setId, "SONGS");
    EXPECT_EQ(q.fields[1].kind, FieldKind::Number);
    EXPECT_EQ(q.fields[3].Choices(), (std::vector<std::string>{"Slow", "Fast", "Abrupt"}));
    // Field names are found whatever their case.
    EXPECT_NE(q.Find("tun:artist"), nullptr);

    // A well-formed row goes ahead of each bad one. One field left in the queue then shows that
    // the good row was taken and the bad one was not.
    const std::string good = DescriptorRow("Title", "TUN:Title", "@s50", 50, FieldKind::Text);
    // The rows are put together by hand so that each is wrong in one respect. A whole row has nine
    // cells, each closed by the cell end, and then the row end; the kind is the sixth cell and the
    // control the seventh.
    const char A = kCellEnd, B = kRowEnd;
    const struct {
        const char* what;
        std::string text;
    } bad[] = {
        {"eight cells", std::string("T") + A + "0" + A + "TUN:T" + A + "@s5" + A + "5" + A + "1" +
                            A + "1" + A + A + B},
        {"kind 3", std::string("T") + A + "0" + A + "TUN:T" + A + "@s5" + A + "5" + A + "3" + A +
                       "1" + A + A + A + B},
        {"control 4", std::string("T") + A + "0" + A + "TUN:T" + A + "@s5" + A + "5" + A + "1" + A +
                          "4" + A + A + A + B},
        {"blank name", std::string("T") + A + "0" + A + " " + A + "@s5" + A + "5" + A + "1" + A +
                           "1" + A + A + A + B},
        {"name with a quote", std::string("T") + A + "0" + A + "TUN:T'" + A + "@s5" + A + "5" + A +
                                  "1" + A + "1" + A + A + A + B},
        {"row not ended", std::string("T") + A + "0" + A + "TUN:T" + A + "@s5" + A + "5" + A + "1" +
                              A + "1" + A + A + A},
    };
    for (const auto& b : bad) {
        FieldsQueue bq;
        // Set to 0 before the call, so the 2 checked below can only come from the refusal.
        rt::Long error = 0;
        AddFieldsQueueData(bq, error, good + b.text);
        EXPECT_EQ(error, 2) << b.what;
        EXPECT_EQ(bq.fields.size(), 1u) << b.what; // the rows before it stay
    }
}

TEST(QueryFilter, ConditionsBecomeFiltersOurParserAccepts) {
    FieldsQueue q = Queue(SongFields());
    // The three songs differ in each field, so a condition can be seen to pick some and leave
    // others: upper case only, a quote inside the name, and letters outside ASCII.
    const Song abba{"ABBA", "Fast", 120, 0};
    const Song quote{"O'Neil", "Slow", 90, 1};
    const Song accent{"Åsa Ärlig", "Abrupt", 0, 0};
    // The three flags say which songs the filter must accept. Comparison ignores case unless the
    // condition's fifth value is true, so "abba" finds ABBA in the first row and nothing in the
    // second. "B" sorts after "ABBA" but before the other two names. The value "'n" needs its
    // quote carried safely into the filter text.
    const struct {
        std::vector<Condition> conditions;
        bool abba, quote, accent;
    } cases[] = {
        {{{Link::And, "TUN:Artist", Op::Equal, "abba"}}, true, false, false},
        {{{Link::And, "TUN:Artist", Op::Equal, "abba", true}}, false, false, false},
        {{{Link::And, "TUN:Artist", Op::BeginsWith, "åsa"}}, false, false, true},
        {{{Link::And, "TUN:Artist", Op::Contains, "'n"}}, false, true, false},
        {{{Link::And, "TUN:Artist", Op::NotContains, "b"}}, false, true, true},
        {{{Link::And, "TUN:Artist", Op::Greater, "B"}}, false, true, true},
        {{{Link::And, "TUN:BeatsPerMinute", Op::GreaterEqual, "100"}}, true, false, false},
        {{{Link::And, "TUN:Skips", Op::Checked, ""}}, false, true, false},
        {{{Link::And, "TUN:Skips", Op::NotChecked, ""}}, true, false, true},
        {{{Link::And, "TUN:EndType", Op::Equal, "Abrupt"}}, false, false, true},
        // AND binds more tightly than OR: abba, or (slow and skipped).
        {{{Link::And, "TUN:Artist", Op::Equal, "ABBA"},
          {Link::Or, "TUN:EndType", Op::Equal, "Slow"},
          {Link::And, "TUN:Skips", Op::Checked, ""}},
         true,
         true,
         false},
        // A typed value that looks like filter syntax stays a value.
        {{{Link::And, "TUN:Artist", Op::Equal, "x') OR (1 = 1"}}, false, false, false},
    };
    for (const auto& c : cases) {
        // The builder's own result is checked first; only then is the text parsed and tried on
        // each song, with the filter printed when an answer differs.
        auto built = BuildFilter(q, c.conditions);
        ASSERT_TRUE(built.ok()) << built.error;
        EXPECT_EQ(Holds(built.filter, abba), c.abba) << built.filter;
        EXPECT_EQ(Holds(built.filter, quote), c.quote) << built.filter;
        EXPECT_EQ(Holds(built.filter, accent), c.accent) << built.filter;
    }
}

TEST(QueryFilter, ConditionsThatDoNotFitTheirFieldAreRefused) {
    FieldsQueue q = Queue(SongFields());
    // Each list holds one condition with one thing wrong, so each refusal has a single cause, and
    // the field name is enough to identify it in a failure.
    const std::vector<Condition> bad[] = {
        {{Link::And, "TUN:Composer", Op::Equal, "x"}},          // not offered
        {{Link::And, "TUN:BeatsPerMinute", Op::Equal, "fast"}}, // not a number
        {{Link::And, "TUN:BeatsPerMinute", Op::Contains, "1"}}, // no such operation on numbers
        {{Link::And, "TUN:Skips", Op::Equal, "1"}},             // a check box is checked or not
        {{Link::And, "TUN:EndType", Op::Equal, "Medium"}},      // not a choice
    };
    for (const auto& b : bad)
        EXPECT_FALSE(BuildFilter(q, b).ok()) << b[0].field;
}

TEST(QueryFilter, StoredConditionsRoundTripAndMalformedTextsAreRefused) {
    // The value holds blanks, a bar and double quotes to show that none of them separates the
    // stored parts. The second condition covers an empty value, and the two together keep the link
    // and the case flag.
    const std::vector<Condition> conditions = {
        {Link::And, "TUN:Artist", Op::BeginsWith, "Ann | \"Lee\"", true},
        {Link::Or, "TUN:Skips", Op::NotChecked, ""}};
    auto back = LoadConditions(StoreConditions(conditions));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, conditions);
    // The character between the stored parts: link, field, operation number, case flag and value,
    // in that order.
    const char S = '\x1F';
    // In turn: an empty text, one with no parts at all, operation number 13, an unknown link, and
    // an operation written as a word. Each must give no result at all, not a partly filled list.
    for (const std::string& bad :
         {std::string(), std::string("garbage"),
          std::string("AND") + S + "TUN:A" + S + "13" + S + "0" + S + "x",
          std::string("XOR") + S + "TUN:A" + S + "1" + S + "0" + S + "x",
          std::string("AND") + S + "TUN:A" + S + "one" + S + "0" + S + "x"})
        EXPECT_FALSE(LoadConditions(bad)) << bad;
}

// Saved queries live in a keyed file of the current folder.
class SavedQueries : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered before anything changes, since TearDown needs it to leave the test's folder.
        old_ = std::filesystem::current_path();
        // The process id in the name keeps test programs running at the same time out of each
        // other's files. The folder is emptied first in case an earlier run with the same id left
        // something behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("querywiz_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The query file is opened in the current folder, so the process has to move there before
        // any query is saved or read.
        std::filesystem::current_path(dir_);
        SetSavedQueryFile("TPDQUERY");
        // The messages take their captions and wording from these texts, and the tests compare
        // both.
        SetQueryWizardTexts();
    }
    void TearDown() override {
        // The process leaves the folder before it is removed; otherwise it would be standing in a
        // folder that no longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path old_, dir_;
};

TEST_F(SavedQueries, AQueryOfTheSetNamingAFieldThisWindowLacksIsRefused) {
    // The album window shares nothing with the song window but the set's file.
    FieldsQueue songs = Queue(SongFields());
    // Has the same set name as the song window but only one of its fields. It therefore sees the
    // same saved queries and cannot use one that names TUN:Skips.
    FieldsQueue fewer = Queue(DescriptorRow("Artist", "TUN:Artist", "@s50", 50, FieldKind::Text));
    WizardModel writer(songs, "SONGS");
    ASSERT_TRUE(writer.Add({Link::And, "TUN:Artist", Op::Equal, "ABBA"}));
    ASSERT_TRUE(writer.Add({Link::Or, "TUN:Skips", Op::Checked, ""}));
    ASSERT_TRUE(writer.Save("Skipped or ABBA"));
    // Written straight to the file, past the wizard, because the wizard would only store
    // conditions it can read back.
    ASSERT_TRUE(SaveQuery("SONGS", {"Broken", "not a stored query"}));
    // Sorted by description, not by time of saving: "Broken" was saved last and is listed first.
    EXPECT_EQ(writer.SavedDescriptions(), (std::vector<std::string>{"Broken", "Skipped or ABBA"}));

    WizardModel reader(fewer, "SONGS");
    ASSERT_TRUE(reader.Add({Link::And, "TUN:Artist", Op::Equal, "Kept"}));
    // Three different causes, a field this window lacks, an unreadable text and an unknown
    // description, must all end in the same refusal with one message.
    for (const char* description : {"Skipped or ABBA", "Broken", "No such query"}) {
        // Made anew in each round and before Load, so it takes that round's message and its count
        // starts from zero.
        rt::ScriptedMessages messages;
        EXPECT_FALSE(reader.Load(description)) << description;
        ASSERT_EQ(messages.Asked().size(), 1u) << description;
        EXPECT_EQ(messages.Asked()[0].caption, "ErrorLoadingQuery");
        EXPECT_EQ(messages.Asked()[0].text,
                  "An error has prevented the Query Wizard from loading your query at this time.");
        // What the user had stays, and so does the filter it makes.
        ASSERT_EQ(reader.Conditions().size(), 1u);
        std::string filter;
        // Finishing shows that the failed load left a working query: the one kept condition still
        // gives its filter, with both sides in upper case so that case is ignored.
        EXPECT_TRUE(reader.Finish(filter));
        EXPECT_EQ(filter, "(UPPER(TUN:Artist) = UPPER('Kept'))");
    }

    // The window that offers the fields takes it; another set does not see it.
    WizardModel again(songs, "SONGS");
    // The description is found whatever its case.
    EXPECT_TRUE(again.Load("skipped or abba"));
    EXPECT_EQ(again.Conditions(), writer.Conditions());
    // The file is the same but the set name differs, and the list is kept per set.
    EXPECT_TRUE(WizardModel(songs, "ALBUMS").SavedDescriptions().empty());
    EXPECT_TRUE(again.Remove("Broken"));
    EXPECT_EQ(again.SavedDescriptions(), (std::vector<std::string>{"Skipped or ABBA"}));
}

TEST_F(SavedQueries, FinishRefusesAnEmptyOrOverlongQuery) {
    FieldsQueue songs = Queue(SongFields());
    WizardModel model(songs, "SONGS");
    // A marker value: a refused Finish must leave the caller's filter as it was.
    std::string filter = "before";
    rt::ScriptedMessages messages;
    // With no conditions there is no filter to hand over. This gives the first of the two messages
    // counted below.
    EXPECT_FALSE(model.Finish(filter));
    ASSERT_TRUE(model.Add({Link::And, "TUN:Artist", Op::Contains, std::string(200, 'x')}));
    // With the first one that makes up to six values of 200 characters, 1200 before names and
    // operators are added. Each condition is valid by itself; only the finished filter is too
    // long.
    for (int i = 0; i < 5; ++i)
        model.Add({Link::Or, "TUN:Artist", Op::Contains, std::string(200, 'y')});
    EXPECT_FALSE(model.Finish(filter));
    EXPECT_EQ(filter, "before");
    ASSERT_EQ(messages.Asked().size(), 2u);
    // The second message belongs to the overlong query; the first came from the empty one.
    EXPECT_EQ(messages.Asked()[1].caption, "Invalid Query");
}

TEST(QueryWizardTexts, AllTextsAreHandedOverWithTheDesignersOwnDifference) {
    // The texts are shared by the whole program. Clearing them first makes sure that what is read
    // below was set by this test and not by an earlier one.
    ClearDisplayTexts();
    SetQueryWizardTexts();
    EXPECT_EQ(DisplayText(9), "Does NOT Begin With");
    EXPECT_EQ(DisplayText(170), "2");
    EXPECT_EQ(DisplayText(301), "Converting Data File Structure  -- Please Wait...");
    EXPECT_EQ(DisplayLines(34),
              "The query you have designed is invalid.\nPlease review your query and correct "
              "the problem.");
    // Setting the texts again replaces the earlier ones: text 170 goes from "2" to "1" without
    // clearing in between.
    SetQueryWizardTexts(true);
    EXPECT_EQ(DisplayText(170), "1");
    EXPECT_EQ(DisplayText(171), "Query Wizard");
}

} // namespace
