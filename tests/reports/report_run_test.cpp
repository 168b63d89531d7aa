// The report run: records read in time slices, percent done, endings and cancelling.
#include "reports/report_run.h"

#include <gtest/gtest.h>

namespace tdp {
namespace {

using namespace std::chrono_literals;

// The artist is the one text that reaches the page; `skip` makes Classify report the record as
// filtered, so `{"a", true}` is read but never accepted.
struct Song {
    std::string artist;
    bool skip = false;
};

// Songs in memory; "Skip" songs are left out by the filter, `select`
// decides the print test.
class Songs : public RecordSource {
public:
    // A negative total means the real number of songs; a test passes another value to let the
    // start count disagree with what is then read.
    explicit Songs(std::vector<Song> songs, long total = -1)
        : songs_(std::move(songs)), total_(total < 0 ? static_cast<long>(songs_.size()) : total) {}
    long Total() override { return total_; }
    // `at_` starts at the largest size_t, so the first increment wraps to 0 and lands on the first
    // song. An empty list gives 0 < 0 and ends at once. Classify, PrintTest and Field index with
    // `at_` unchecked, so they need a Fetch that returned true.
    bool Fetch() override { return ++at_ < songs_.size(); }
    RecordStatus Classify() override {
        return songs_[at_].skip ? RecordStatus::Filtered : RecordStatus::Ok;
    }
    bool PrintTest() override { return !select || select(songs_[at_]); }
    bool AcceptsAny() override { return acceptsAny; }
    // The field name is ignored, which is enough while the model holds a single field control.
    rt::Value Field(std::string_view) override { return songs_[at_].artist; }

    std::function<bool(const Song&)> select;
    // Set by hand, independent of `songs_`, so a source can claim an acceptable record while Fetch
    // delivers none.
    bool acceptsAny = false;

private:
    std::vector<Song> songs_;
    long total_;
    size_t at_ = static_cast<size_t>(-1);
};

rt::print::ReportModel OneLinePerSong(int linesPerPage) {
    rt::print::ReportModel m;
    // The body is exactly as high as the wanted number of 200-high detail bands: 10 lines give
    // 2000, so the eleventh song starts a new page.
    m.body = {500, 500, 7500, 200 * linesPerPage};
    rt::print::Band d;
    d.kind = rt::print::BandKind::Detail;
    d.height = 200;
    rt::print::Control c;
    c.kind = rt::print::ControlKind::Field;
    c.field = "Artist";
    c.rect = {0, 0, 3000, 180};
    d.controls.push_back(c);
    m.bands.push_back(d);
    return m;
}

std::vector<Song> Many(int n) {
    std::vector<Song> s;
    for (int i = 0; i < n; ++i)
        s.push_back({"Sigur Rós " + std::to_string(i)});
    return s;
}

TEST(ReportRun, EndingsOfCompleteRuns) {
    struct Case {
        const char* what;
        std::vector<Song> songs;
        bool preview;
        bool selectNone;
        Ending ending;
    };
    const Case cases[] = {
        {"empty file, preview", {}, true, false, Ending::NothingToPreview},
        {"empty file, print", {}, false, false, Ending::NothingToPrint},
        {"all left out, preview", {{"a", true}}, true, false, Ending::NothingToPreview},
        {"selection matches none, preview", {{"a"}}, true, true, Ending::NothingToPreview},
        {"selection matches none, print", {{"a"}}, false, true, Ending::NothingToPrint},
        {"songs, preview", {{"a"}, {"b"}}, true, false, Ending::Preview},
        {"songs, print", {{"a"}, {"b"}}, false, false, Ending::Print},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = OneLinePerSong(10);
        Songs src(c.songs);
        // The songs still classify as Ok here; it is the print test that turns every one down, a
        // different path from the filtered case.
        if (c.selectNone)
            src.select = [](const Song&) { return false; };
        ReportRun run(m, src, c.preview);
        // Tick returns true once the run is over, and only then is Finish asked for the ending.
        while (!run.Tick(10ms)) {
        }
        EXPECT_EQ(run.Finish(), c.ending);
    }
}

TEST(ReportRun, OpensAtTheFirstAcceptedRecordOnce) {
    auto m = OneLinePerSong(10);
    Songs src({{"left out", true}, {"Ólafur"}, {"Björk"}});
    int opens = 0;
    // The callback changes the model while the run is under way. The picture must take effect
    // before the first line is laid out, or the first song would print in full.
    ReportRun run(m, src, true, [&](rt::print::ReportModel& model) {
        ++opens;
        model.bands[0].controls[0].picture = "s3";
    });
    while (!run.Tick(10ms)) {
    }
    EXPECT_EQ(run.Finish(), Ending::Preview);
    EXPECT_EQ(opens, 1);
    const auto texts = run.Pages().at(0).Texts();
    ASSERT_EQ(texts.size(), 2u);
    // "s3" keeps three characters, not bytes: "Ó" takes two bytes in UTF-8 and still counts as
    // one. The filtered first song leaves no line.
    EXPECT_EQ(texts[0]->text, "Óla");
    EXPECT_EQ(texts[1]->text, "Bjö");
}

// A source that reads only what it prints still opens the report when it holds a record
// the member accepts, as a source reading every record would have.
TEST(ReportRun, OpensWithNothingReadWhenTheSourceAcceptsARecord) {
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        auto m = OneLinePerSong(10);
        Songs src({});
        src.acceptsAny = true;
        int opens = 0;
        ReportRun run(m, src, preview, [&](rt::print::ReportModel&) { ++opens; });
        while (!run.Tick(10ms)) {
        }
        EXPECT_EQ(run.Finish(), preview ? Ending::NothingToPreview : Ending::NothingToPrint);
        EXPECT_EQ(opens, 1);
        EXPECT_TRUE(run.Opened());
        EXPECT_TRUE(run.Completed());
    }
}

TEST(ReportRun, PercentAgainstTheStartCountNeverDividesByZero) {
    // Four songs are read against each total: 0 would divide by zero, 2 is overrun by the later
    // reads and must stay at 100, and 4 is the true count.
    for (long total : {0L, 2L, 4L}) {
        SCOPED_TRACE(total);
        auto m = OneLinePerSong(10);
        Songs src(Many(4), total);
        ReportRun run(m, src, true);
        // A tick with no time still does its minimum, which on the opening tick comes to two
        // reads: 2 of 4 is 50 percent.
        run.Tick(0ns);
        EXPECT_EQ(run.Percent(), total == 4 ? 50 : 100) << "after 2 reads";
        while (!run.Tick(10ms)) {
        }
        EXPECT_EQ(run.Percent(), 100);
    }
}

// Cancel half way: Yes then the partial question's answer.
TEST(ReportRun, CancelHalfWay) {
    enum class Answer { PartialYes, PartialNo, PartialIgnore };
    struct Case {
        bool preview;
        Answer answer;
        Ending ending;
        bool allRead;
    };
    const Case cases[] = {
        {true, Answer::PartialYes, Ending::Preview, false},
        {true, Answer::PartialNo, Ending::Nothing, false},
        {true, Answer::PartialIgnore, Ending::Preview, true},
        {false, Answer::PartialNo, Ending::Nothing, false},
    };
    for (const Case& c : cases) {
        // Answer and mode share one number: PartialNo is 11 in preview and 10 in print.
        SCOPED_TRACE(static_cast<int>(c.answer) * 10 + c.preview);
        auto m = OneLinePerSong(10);
        Songs src(Many(100));
        ReportRun run(m, src, c.preview);
        run.Tick(0ns);
        // Zero-length ticks advance in the smallest steps, so the loop stops half way instead of
        // running through all 100 songs.
        while (run.RecordsRead() < 50)
            run.Tick(0ns);
        // Only a preview has a partial result to offer. In print mode no second question follows,
        // so that case's answer is never applied and the run must end with Nothing by itself.
        const bool asks = run.ConfirmCancel();
        EXPECT_EQ(asks, c.preview);
        if (asks) {
            if (c.answer == Answer::PartialYes)
                run.PreviewPartial();
            else if (c.answer == Answer::PartialNo)
                run.StopCancelled();
        }
        if (c.answer == Answer::PartialIgnore) {
            // Still one record a tick.
            const long before = run.RecordsRead();
            // Once cancelling has been asked for, even a full second of tick time reads a single
            // record; leaving the question unanswered does not restore full slices.
            EXPECT_FALSE(run.Tick(1s));
            EXPECT_EQ(run.RecordsRead(), before + 1);
        }
        while (!run.Tick(1s)) {
        }
        EXPECT_EQ(run.Finish(), c.ending);
        EXPECT_EQ(run.RecordsRead() == 100, c.allRead);
        if (c.ending == Ending::Preview) {
            // The run reads one record ahead of what it prints, so a run stopped after 50 reads
            // has 49 lines. Rounded up to pages of ten that is (49 + 9) / 10 = 5; a full run gives
            // 109 / 10 = 10.
            const int lines = c.allRead ? 100 : static_cast<int>(run.RecordsRead()) - 1;
            EXPECT_EQ(run.Pages().size(), static_cast<size_t>((lines + 9) / 10));
        }
    }
}

TEST(ReportRun, CancelBeforeAnyPageAsksNothingAndShowsNothing) {
    auto m = OneLinePerSong(10);
    Songs src(Many(3));
    ReportRun run(m, src, true);
    // No tick has run yet, so there is no page to offer: the cancel is taken without a question
    // and the next tick reports the end.
    EXPECT_FALSE(run.ConfirmCancel());
    EXPECT_TRUE(run.Tick(1s));
    EXPECT_EQ(run.Finish(), Ending::NothingToPreview);
}

TEST(ReportRun, ASliceReadsManyRecords) {
    auto m = OneLinePerSong(50);
    // Enough songs that the source is unlikely to run dry within the 50 ms slice.
    Songs src(Many(5000));
    ReportRun run(m, src, true);
    // The opening tick is spent first, so the count below rests on an ordinary timed slice.
    run.Tick(0ns);
    run.Tick(50ms);
    EXPECT_GT(run.RecordsRead(), 25) << "a tick reads for its time, not a fixed count";
}

} // namespace
} // namespace tdp
