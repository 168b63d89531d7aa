// The chart copy: the mark each entry's note takes, and the run over a playlist's entries.
#include "catalogue/playlists/playlist_chart.h"
#include "catalogue/playlists/playlists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using namespace tdp;

// Each case gives a note, a position and the whole note expected back, so one call settles removal
// of the old mark, placing of the new one and the cut to length.
TEST(ChartNote, PutsThePositionLastAndReplacesTheOldMarkWhole) {
    // A note at the full length of 40 characters: with " LW:12" taking 6 of them, 34 of the x's
    // remain.
    const std::string forty(40, 'x');
    const std::string accented = "\xc3\xa9"; // one character, two bytes
    struct Case {
        std::string note;
        std::int64_t position;
        std::string after;
    };
    const Case cases[] = {
        {"Great intro", 7, "Great intro LW:7"},
        {"Great intro LW:7", 3, "Great intro LW:3"},
        {"", 12, "LW:12"},
        {"   ", 12, "LW:12"},
        {"LW:7", 7, "LW:7"}, // a second run changes nothing
        // Marks of 100 and more go whole, in either direction.
        {"LW:123", 5, "LW:5"},
        {"Song LW:99", 100, "Song LW:100"},
        {"Song LW:100", 101, "Song LW:101"},
        // Only the first mark counts, wherever it stands; other text stays.
        {"LW:4 fresh entry", 2, "fresh entry LW:2"},
        {"up LW:3 down", 1, "up down LW:1"},
        {"lw:3 kept", 1, "lw:3 kept LW:1"},
        // The note gives way to the mark, never the mark to the 40 characters.
        {forty, 12, std::string(34, 'x') + " LW:12"},
        {std::string(35, 'x') + " LW:9", 100, std::string(33, 'x') + " LW:100"},
        {std::string(33, 'x') + " word", 7, std::string(33, 'x') + " w LW:7"},
        {std::string(35, 'x') + "     ", 7, std::string(35, 'x') + " LW:7"},
        {[&] {
             // Built by appending, because the std::string count constructor repeats a single byte
             // and this character has two. The result is 40 characters in 80 bytes.
             std::string s;
             for (int i = 0; i < 40; ++i)
                 s += accented;
             return s;
         }(),
         1,
         [&] {
             // 35 characters plus the 5 of " LW:1" make 40 characters but 75 bytes, so the limit
             // must be counted in characters and a cut must not split one.
             std::string s;
             for (int i = 0; i < 35; ++i)
                 s += accented;
             return s + " LW:1";
         }()},
    };
    for (const Case& c : cases) {
        // All cases fail on the same line, so the trace names the note and position that were
        // being tried.
        SCOPED_TRACE(c.note + " / " + std::to_string(c.position));
        EXPECT_EQ(ChartNote(c.note, c.position), c.after);
    }
}

// Playlist 1 holds the entries that the run should mark; playlist 2 holds one marked entry that
// shows whether the run strays outside its playlist.
class ChartRun : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        // AddEntry opens nothing itself, so both files have to stay open until the last entry is
        // added.
        FileUse use{&PlaylistMaster, &PlaylistDetails};
        use.Open();
        for (rt::Long id : {1, 2}) {
            PlaylistMaster.Clear();
            PLD.PlaylistID = id;
            PLD.PlaylistDescription = "Chart " + std::to_string(id);
            ASSERT_EQ(PlaylistMaster.Add(), 0);
        }
        // The old marks differ from the positions (4 at 1, 123 at 2, 99 at 100), so an entry that
        // was skipped shows up. The 38 n's leave no room for a 5-character mark within 40.
        AddEntry(1, 1, "Great intro LW:4");
        AddEntry(1, 2, "LW:123");
        AddEntry(1, 3, std::string(38, 'n'));
        AddEntry(1, 100, "Climber LW:99");
        AddEntry(2, 1, "Other chart LW:5");
    }
    // Fills the PLA buffer and adds it as a record. A failed ASSERT_EQ leaves only this function,
    // so SetUp would still go on to its next entry.
    static void AddEntry(rt::Long playlist, int seq, const std::string& note) {
        PlaylistDetails.Clear();
        PLA.PlaylistID = playlist;
        PLA.PlaylistSeq = seq;
        PLA.ID = seq;
        PLA.PlaylistNotes = note;
        ASSERT_EQ(PlaylistDetails.Add(), 0);
    }
    // Every note by "playlist/seq".
    static std::map<std::string, std::string> Notes() {
        std::map<std::string, std::string> out;
        FileUse use{&PlaylistDetails};
        use.Open();
        // Set starts the walk at the beginning of the key and Next returns non-zero once there is
        // nothing more to read, which ends the loop.
        PlaylistDetails.Set(PLA_KeyPlaylistID);
        while (PlaylistDetails.Next() == 0)
            out[std::to_string(PLA.PlaylistID) + "/" + std::to_string(PLA.PlaylistSeq.Scaled())] =
                PLA.PlaylistNotes.str();
        return out;
    }
    // The chart copy as the playlist form calls it, with playlist 1 in the buffer.
    static rt::Long Run() {
        // Declared outside the lambda so that the response read inside the program is still there
        // once RunProgram has returned.
        rt::Long response = 0;
        uitest::RunProgram([&] {
            FileUse use{&PlaylistMaster};
            use.Open();
            PlaylistMaster.Clear();
            PLD.PlaylistID = 1;
            EXPECT_EQ(PlaylistMaster.Get(PLD_KeyPlaylistID), 0);
            // The request is set right before the call and the response is read right after it,
            // because both are globals shared by every called procedure.
            CallRequest = ChangeRequest;
            UpdateChart();
            response = CallResponse;
        });
        return response;
    }
};

TEST_F(ChartRun, EveryEntryOfThePlaylistTakesItsPosition) {
    // The answer has to be queued before Run, since the question is asked and answered inside it.
    Messages().Push(rt::ButtonOk);
    EXPECT_EQ(Run(), ResponseCompleted);
    // Entry 3 had 38 n's; " LW:3" needs 5 of the 40 characters, so 35 n's are left.
    const std::map<std::string, std::string> expected = {
        {"1/1", "Great intro LW:1"},
        {"1/2", "LW:2"},
        {"1/3", std::string(35, 'n') + " LW:3"},
        {"1/100", "Climber LW:100"},
        {"2/1", "Other chart LW:5"}, // another playlist's entries are never touched
    };
    EXPECT_EQ(Notes(), expected);
    // Run set ChangeRequest, so a zero here shows that the call used up its request and left none
    // for the next procedure.
    EXPECT_EQ(CallRequest, 0);
}

TEST_F(ChartRun, CancelAtTheQuestionWritesNothing) {
    const auto before = Notes();
    Messages().Push(rt::ButtonCancel);
    Run();
    EXPECT_EQ(Notes(), before);
    const auto shown = Shown();
    // Stops the test here if nothing was shown, because the next line indexes the first message.
    ASSERT_EQ(shown.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this checks how the message
    // starts and leaves the rest of its wording open.
    EXPECT_EQ(shown[0].rfind("Warning: This will copy the current chart standings", 0), 0u);
}

// A refused write stops the run, reported as a failure (not completed); what was written
// before it stays written.
TEST_F(ChartRun, AFailedWriteStopsTheRunAsAFailure) {
    {
        FileUse use{&PlaylistDetails};
        use.Open();
        // The trigger makes SQLite abort the update of entry number 2 only. Entry 1 can still be
        // written first, and playlist 2 has no entry with that number.
        ASSERT_EQ(ExecSql(PlaylistDetails.OpenedPath(),
                          "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN "
                          "OLD.PlaylistSeq = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  "");
    }
    // Two answers are needed: one for the opening question, one for the error message that the
    // refused write brings up.
    Messages().Push(rt::ButtonOk);
    Messages().Push(rt::ButtonOk);
    EXPECT_EQ(Run(), ResponseCancelled);
    const auto notes = Notes();
    EXPECT_EQ(notes.at("1/1"), "Great intro LW:1");
    // Entry 2 keeps its old mark because its write was refused, and entry 3 its 38 n's because the
    // run never got that far.
    EXPECT_EQ(notes.at("1/2"), "LW:123");
    EXPECT_EQ(notes.at("1/3"), std::string(38, 'n'));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("Process:View"), std::string::npos) << shown[1];
}

} // namespace
