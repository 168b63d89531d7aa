// The progress-process engine over a small song file: order and counting, the percentage,
// Cancel half way, a write failing half way, the transaction kept over the run, and the
// confirmation that ends the call untouched.
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace tdp;

// Add reports whether the whole percentage moved, so a run of small records does not redraw an
// unchanged line. With a total of 800, the first two records make 1 and 2 of 800, still 0 percent.
// Six more make 8 of 800, which is 1 percent, and the last 792 reach 100. The fraction is dropped,
// not rounded: 2 of 3 shows 66.
TEST(ProgressCounter, PercentageIsCutHeldAtHundredAndShownOnlyWhenItChanges) {
    struct Case {
        std::int64_t total;
        std::vector<std::int64_t> adds;
        std::vector<int> shown; // percentage after each add, -1 when it did not change
    };
    const Case cases[] = {
        {3, {1, 1, 1}, {33, 66, 100}},
        {800, {1, 1, 6, 792}, {-1, -1, 1, 100}},
        {2, {1, 1, 1}, {50, 100, -1}}, // more records than counted at the start
        {0, {1}, {100}},               // nothing to process: done at once
        {1000, {1999}, {100}},         // never past 100
    };
    for (const Case& c : cases) {
        ProgressCounter counter(c.total);
        for (std::size_t i = 0; i < c.adds.size(); ++i) {
            const bool changed = counter.Add(c.adds[i]);
            EXPECT_EQ(changed ? counter.Percent() : -1, c.shown[i])
                << "total " << c.total << " add " << i;
        }
    }
    // The number is padded to three characters, so the text keeps one width from 0 to 100.
    EXPECT_EQ(ProgressCounter::Text(0), "  0% Completed");
    EXPECT_EQ(ProgressCounter::Text(7), "  7% Completed");
    EXPECT_EQ(ProgressCounter::Text(100), "100% Completed");
}

TEST(ProgressCounter, RecordBytesAreTheDeclaredLayout) {
    // About 800 bytes a song: two records make one tick of the byte-counting processes.
    EXPECT_EQ(RecordBytes(Tunedeck), 797);
    EXPECT_EQ(RecordBytes(Album), 796);
}

// The tests share one record buffer, TUN, with the engine: the marking rule, the helpers and the
// checks all read and write it. Anything needed after another read or a run must therefore be kept
// elsewhere, as visited_ does with the ids.
class ProgressRunTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        // Stored order differs from id order on purpose.
        FileUse use{&Tunedeck};
        // The use lasts until the end of its block and is not closed by hand. Run expects a use
        // count of zero afterwards, so a helper must not hold one across a run.
        use.Open();
        for (rt::Long id : {5, 3, 9, 1, 7, 2, 8, 4, 10, 6}) {
            // Clearing first keeps values of the previous song out of the new one. Side in
            // particular must not start at 1, or Marked would count songs no run has touched.
            Tunedeck.Clear();
            TUN.ID = id;
            TUN.Title = "Song " + std::to_string(id);
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        // A whole second is ample for ten records, so by default a run is not cut into many ticks.
        // Tests that need one record a tick shorten the slice themselves and leave restoring it to
        // TearDown.
        previousSlice_ = SetProgressSlice(std::chrono::seconds(1));
    }
    void TearDown() override {
        SetProgressSlice(previousSlice_);
        // Probes capture locals of the test by reference, so one left installed would reach into a
        // finished test when the next run calls it.
        SetProgressProbe({});
        CatalogueDir::TearDown();
    }

    // A member that marks each song it meets (Side 1) and notes the order it met them in.
    ProgressMember Marker(rt::Key order, CountBy by) {
        ProgressMember m;
        m.name = "Marker";
        m.file = &Tunedeck;
        m.order = order;
        m.countBy = by;
        m.buffered = {&Tunedeck};
        m.status = "Marking";
        // The id is noted before the engine writes the record. A song whose write fails is
        // therefore in visited_ but not in Marked, and comparing the two shows where a run
        // stopped. The rule captures the fixture, so the member must not outlive it.
        m.rule = [this] {
            visited_.push_back(TUN.ID);
            TUN.Side = 1;
            return true;
        };
        return m;
    }

    rt::Long Run(const ProgressMember& m) {
        rt::Long response = 0;
        uitest::RunProgram([&] {
            // Set to a request beforehand so that the check for 0 below proves the run cleared it.
            CallRequest = ChangeRequest;
            response = RunProgressProcess(m);
            EXPECT_EQ(CallRequest, 0);
            EXPECT_EQ(CallResponse, response);
            EXPECT_EQ(uitest::Titled(kProgressTitle), nullptr) << "the window stays open";
        });
        EXPECT_EQ(FileUseCount(Tunedeck), 0);
        EXPECT_FALSE(Tunedeck.IsOpen());
        return response;
    }

    // Songs marked (Side 1), by id.
    static std::vector<rt::Long> Marked() {
        // Reads the marks back from the file, not from what the rule saw. Walking by id gives
        // ascending results, whatever order the run used. The loop leaves the shared buffer on
        // another record.
        std::vector<rt::Long> out;
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0)
            if (TUN.Side == 1)
                out.push_back(TUN.ID);
        return out;
    }

    // Presses Cancel when the run has handled `after` records.
    void CancelAfter(std::int64_t after) {
        // The count is captured by value because the probe is called after this function has
        // returned. The record being handled at the click is still completed: Cancel at 4 leaves
        // songs 1 to 4 marked.
        SetProgressProbe([after](std::int64_t handled) {
            if (handled == after)
                uitest::Click(rt::TopWindow(), kProgressCancel);
        });
    }

    std::vector<rt::Long> visited_;
    std::chrono::microseconds previousSlice_{};
};

TEST_F(ProgressRunTest, KeyOrderCountingRecordsAndStoredOrderCountingBytes) {
    struct Case {
        rt::Key order;
        CountBy by;
        std::vector<rt::Long> visits;
    };
    const Case cases[] = {
        {TUN_KEYID, CountBy::Records, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {rt::Key{}, CountBy::Bytes, {5, 3, 9, 1, 7, 2, 8, 4, 10, 6}},
    };
    for (const Case& c : cases) {
        visited_.clear();
        std::vector<std::string> seen; // the percent line after each record's read
        // Installed anew in each round because it refers to that round's own list. The count
        // already includes the current record, so the first of ten reads 10 percent, not 0.
        SetProgressProbe([&](std::int64_t) {
            rt::Window* w = rt::TopWindow();
            seen.push_back(w->GetText(kProgressPercent));
            EXPECT_EQ(w->GetText(kProgressStatus), "Marking");
        });
        EXPECT_EQ(Run(Marker(c.order, c.by)), ResponseCompleted);
        EXPECT_EQ(visited_, c.visits);
        // Stops here on a wrong count, since the checks below index into the list.
        ASSERT_EQ(seen.size(), 10u);
        EXPECT_EQ(seen[0], " 10% Completed");
        EXPECT_EQ(seen[4], " 50% Completed");
        EXPECT_EQ(seen[9], "100% Completed");
        EXPECT_EQ(Marked().size(), 10u);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgressRunTest, EmptyFileOpensAndClosesTheWindowCancelled) {
    {
        FileUse use{&Tunedeck};
        use.Open();
        ASSERT_EQ(Tunedeck.Empty(), 0);
    }
    // An empty file ends as cancelled, without a call to the rule. This differs from a filter that
    // matches nothing in a filled file, which ends as completed.
    EXPECT_EQ(Run(Marker(TUN_KEYID, CountBy::Records)), ResponseCancelled);
    EXPECT_TRUE(visited_.empty());
}

TEST_F(ProgressRunTest, CancelHalfWayKeepsWhatWasWrittenAndTouchesNothingElse) {
    for (bool transaction : {false, true}) {
        SCOPED_TRACE(transaction ? "transaction" : "buffered writes");
        {
            FileUse use{&Tunedeck};
            use.Open();
            Tunedeck.Set(TUN_KEYID);
            while (Tunedeck.Next() == 0) {
                // The first round leaves songs 1 to 4 marked. Without this reset the second round
                // would find the expected marks even if its transaction had been rolled back.
                TUN.Side = 0;
                ASSERT_EQ(Tunedeck.Put(), 0);
            }
        }
        visited_.clear();
        ProgressMember m = Marker(TUN_KEYID, CountBy::Records);
        if (transaction) {
            m.buffered.clear();
            m.transaction = true;
        }
        CancelAfter(4);
        EXPECT_EQ(Run(m), ResponseCancelled);
        EXPECT_FALSE(rt::InTransaction()) << "the transaction is committed after Cancel";
        EXPECT_EQ(Marked(), (std::vector<rt::Long>{1, 2, 3, 4}));
    }
}

TEST_F(ProgressRunTest, WriteFailingHalfWayShowsWarning31AndEndsTheRunNotCompleted) {
    // The trigger makes the database itself refuse the update of song 4, so the failure comes from
    // a real write. An empty result means the trigger was created.
    EXPECT_EQ(ExecSql("tdpdata.tps", "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN "
                                     "NEW.ID = 4 BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              "");
    EXPECT_EQ(Run(Marker(TUN_KEYID, CountBy::Records)), ResponseCancelled);
    // Song 4 reached the rule but its write was refused, and the walk did not go on to song 5. The
    // three earlier writes stay.
    EXPECT_EQ(visited_, (std::vector<rt::Long>{1, 2, 3, 4}));
    EXPECT_EQ(Marked(), (std::vector<rt::Long>{1, 2, 3}));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and leaves the rest of the message free.
    EXPECT_EQ(shown[0].rfind("Process PUT Error: An error was experienced when making changes to "
                             "the Process:View file.",
                             0),
              0u)
        << shown[0];
}

TEST_F(ProgressRunTest, AnEditOfAnotherWindowBetweenTicksIsNeitherLostNorRedirected) {
    // One record a tick; between two ticks another window edits the waiting song and leaves
    // the shared record buffer on another one.
    SetProgressSlice(std::chrono::microseconds(1));
    bool edit = false, edited = false;
    // Once set, the flag stays set, so the waiting thread cannot miss it if the run has moved past
    // the third record by the time it looks.
    SetProgressProbe([&](std::int64_t handled) { edit = edit || handled == 3; });
    uitest::RunProgram([&] {
        rt::Start([&] {
            uitest::WaitFor([&] { return edit; }, "the third song");
            Tunedeck.Clear();
            TUN.ID = 4;
            ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
            TUN.Title = "Edited";
            ASSERT_EQ(Tunedeck.Put(), 0);
            // Leaves the shared buffer on song 1 while the run is about to handle song 4. An
            // engine that relied on the buffer surviving between ticks would mark the wrong song.
            TUN.ID = 1;
            ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
            edited = true;
        });
        EXPECT_EQ(RunProgressProcess(Marker(TUN_KEYID, CountBy::Records)), ResponseCompleted);
    });
    // Without this check the test would also pass if the second thread had not made its edit.
    EXPECT_TRUE(edited);
    EXPECT_EQ(visited_, (std::vector<rt::Long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Marked().size(), 10u);
    FileUse use{&Tunedeck};
    use.Open();
    TUN.ID = 4;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    // The run writes song 4 after the edit. A copy of the record read before it would put the old
    // title back.
    EXPECT_EQ(TUN.Title.str(), "Edited");
}

TEST_F(ProgressRunTest, DeclinedConfirmationOpensNothingAndLeavesTheProtocolAlone) {
    ProgressMember m = Marker(TUN_KEYID, CountBy::Records);
    m.confirm = [] { return false; };
    uitest::RunProgram([&] {
        CallRequest = ChangeRequest;
        CallResponse = 7;
        // Called directly, because Run expects the request to be cleared and here both values must
        // stay as set.
        EXPECT_EQ(RunProgressProcess(m), ResponseCancelled);
        EXPECT_EQ(CallRequest, ChangeRequest);
        EXPECT_EQ(CallResponse, 7);
    });
    EXPECT_TRUE(visited_.empty());
    EXPECT_FALSE(Tunedeck.IsOpen());
}

TEST_F(ProgressRunTest, CandidatesAreTheOnlyRecordsReadAndTheRunStillCountsEveryOne) {
    // Stored order: 5 3 9 1 7 2 8 4 10 6.
    const struct {
        const char* candidates;
        std::vector<rt::Long> visits;
    } cases[] = {
        {"TUN:ID > 7 OR TUN:ID = 3", {3, 9, 8, 10}},
        {"TUN:ID > 100", {}}, // nothing can change: the run still went over the file
        {"TUN:Title <> ''", {5, 3, 9, 1, 7, 2, 8, 4, 10, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidates);
        visited_.clear();
        ProgressMember m = Marker(rt::Key{}, CountBy::Bytes);
        m.candidates = c.candidates;
        EXPECT_EQ(Run(m), ResponseCompleted);
        EXPECT_EQ(visited_, c.visits);
        // Marked returns ids in ascending order while the visits are in stored order, so a sorted
        // copy is compared.
        EXPECT_EQ(Marked(), [&] {
            auto ids = c.visits;
            std::sort(ids.begin(), ids.end());
            return ids;
        }());
        // Unmarked again for the next case.
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Set();
        while (Tunedeck.Next() == 0) {
            TUN.Side = 0;
            ASSERT_EQ(Tunedeck.Put(), 0);
        }
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgressRunTest, CandidatesAddedDuringTheRunAreWalkedToo) {
    ProgressMember m = Marker(rt::Key{}, CountBy::Records);
    m.candidates = "TUN:ID >= 9";
    // Song 11 is added at the end of the stored order, ahead of the walk, and matches the filter,
    // so the run must still reach it although it did not exist at the start.
    SetProgressProbe([](std::int64_t handled) {
        if (handled != 1)
            return;
        Tunedeck.Clear();
        TUN.ID = 11;
        ASSERT_EQ(Tunedeck.Add(), 0);
    });
    EXPECT_EQ(Run(m), ResponseCompleted);
    EXPECT_EQ(visited_, (std::vector<rt::Long>{9, 10, 11}));
}

TEST_F(ProgressRunTest, ALargeBatchCommitsBetweenTicksAndTheWalkGoesOn) {
    // Every change is "large": each tick (one record) ends with a commit.
    SetProgressSlice(std::chrono::microseconds(1));
    const std::int64_t previous = SetProgressBatchCommit(1);
    // Starts at -1 so that a query that did not run cannot be taken for a count of 0.
    int committed = -1; // marked songs another connection sees during the fifth record
    SetProgressProbe([&](std::int64_t handled) {
        if (handled != 5)
            return;
        sqlite3* db = nullptr;
        // A second connection sees only committed changes. During the fifth record, the marks of
        // songs 1 to 4 are committed and that of song 5 is not, hence 4.
        sqlite3_open("tdpdata.tps", &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM records WHERE Side = 1", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            committed = sqlite3_column_int(st, 0);
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one open.
        sqlite3_finalize(st);
        sqlite3_close(db);
    });
    EXPECT_EQ(Run(Marker(TUN_KEYID, CountBy::Records)), ResponseCompleted);
    // Restored here because TearDown puts back the slice and the probe but not this limit.
    SetProgressBatchCommit(previous);
    EXPECT_EQ(committed, 4) << "the first four ticks' batches are in the file";
    EXPECT_EQ(visited_, (std::vector<rt::Long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Marked().size(), 10u);
}

TEST_F(ProgressRunTest, SlicedTicksStillHandleEveryRecordOnce) {
    // A slice so short that every tick handles one record: ticks follow one another.
    SetProgressSlice(std::chrono::microseconds(1));
    std::vector<std::int64_t> handled;
    SetProgressProbe([&](std::int64_t h) { handled.push_back(h); });
    EXPECT_EQ(Run(Marker(TUN_KEYID, CountBy::Records)), ResponseCompleted);
    // Ten probe calls for ten songs show that a record at the edge of a tick is neither repeated
    // nor skipped when the next tick resumes.
    EXPECT_EQ(handled.size(), 10u);
    EXPECT_EQ(visited_, (std::vector<rt::Long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

} // namespace
