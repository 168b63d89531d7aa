// Moving records within a numbered group, on every kind of list that uses it: the songs of an
// album side (a key that allows duplicates), the entries of a playlist and the staged tracks
// of a quick-add window (unique keys, so no step may ever let two records share a number).
#include "catalogue/albums/album_songs.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/track_sequence.h"
#include "entry/staged_tracks.h"
#include "tests/core/start_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace tdp;

// One worked example, run unchanged against the three list kinds. Records are identified by their
// index in numbers, which RunCase turns into the id 100 + index, so a record can be followed even
// when its number changes.
struct MoveCase {
    const char* name;
    std::vector<int> numbers; // the group's numbers, in order
    int moving;               // index into numbers; -1 for a gap close
    int direction;            // 1..5, or 6 for closing the gap after a delete
    int bound;                // lower bound (5) or the deleted number (6)
    // Indexed by record, not by place in the list. With {1, 2, 3, 4} and the record at index 2
    // moved up, the result {1, 3, 2, 4} says that record 2 now has number 2 and record 1 has
    // number 3.
    std::vector<int> after;   // each record's number afterwards
};

// The moves hand the group's existing numbers round and never invent new ones: {1, 3, 5} with the
// last record sent to the top gives {3, 5, 1}, not 1 to 3. Only a gap close changes the set of
// numbers. The lower bound is exclusive: with bound 2, number 5 lands on 3 while 3 and 4 become 4
// and 5, and with bound 0 a neighbour numbered 0 is not exchanged.
const std::vector<MoveCase> kCases = {
    {"UpExchangesWithTheNeighbour", {1, 2, 3, 4}, 2, 1, 0, {1, 3, 2, 4}},
    {"DownExchangesWithTheNeighbour", {1, 2, 3}, 0, 2, 0, {2, 1, 3}},
    {"ToTheTopShiftsTheOthersDown", {1, 2, 3, 4}, 3, 3, 0, {2, 3, 4, 1}},
    {"ToTheBottomShiftsTheOthersUp", {1, 2, 3, 4}, 0, 4, 0, {4, 1, 2, 3}},
    {"AfterInsertLandsBehindTheHighlighted", {1, 2, 3, 4, 5}, 4, 5, 2, {1, 2, 4, 5, 3}},
    {"GapsStayWhereTheyAre", {1, 3, 5}, 2, 3, 0, {3, 5, 1}},
    {"TopOfTheThirdOfFive", {1, 2, 3, 4, 5}, 2, 3, 0, {2, 3, 1, 4, 5}},
    {"UpOnTheFirstChangesNothing", {1, 2, 3}, 0, 1, 0, {1, 2, 3}},
    {"DownOnTheLastChangesNothing", {1, 2, 3}, 2, 2, 0, {1, 2, 3}},
    {"TopOfTheOnlyChangesNothing", {7}, 0, 3, 0, {7}},
    {"UpBetweenFourAndSeven", {4, 7}, 1, 1, 0, {7, 4}},
    {"DownBetweenFourAndSeven", {4, 7}, 0, 2, 0, {7, 4}},
    {"AfterInsertBehindTheLastStays", {1, 2, 3}, 2, 5, 2, {1, 2, 3}},
    {"NeighbourAtTheLowerBoundStops", {0, 1}, 1, 1, 0, {0, 1}},
    {"DeletingTwoOfFiveClosesTheGap", {1, 3, 4, 5}, -1, 6, 2, {1, 2, 3, 4}},
    {"DeletingTheLastLeavesNothingToDo", {1, 2, 3}, -1, 6, 4, {1, 2, 3}},
};

// A list kind: how to fill a group and a bystander group, read numbers back, and the
// machinery's parameters.
class ListKind {
public:
    virtual ~ListKind() = default;
    virtual void Add(int group, int id, int number) = 0;
    // Leaves the record in its file's global buffer, which is where MoveInSequence finds the
    // record to move.
    virtual void Read(int id) = 0;
    // Goes through Read, so it replaces the buffer's contents. Calling it between Read and a move
    // would change which record is moved.
    virtual int NumberOf(int id) = 0;
    // Sets only the fields that name the group. A gap close has no current record to take them
    // from, since its record is already deleted.
    virtual void PrimeGroup(int group) = 0;
    virtual SequenceGroup Group() = 0;
};

class AlbumSide : public ListKind {
public:
    // Group 1 is album 1 side 1; group 2 is album 1 side 2 and group 3 album 2 side 1, which
    // must never change.
    void Add(int group, int id, int number) override {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = group == 3 ? 2 : 1;
        TUN.Side = group == 2 ? 2 : 1;
        // The track number is a single byte, so this list kind can hold numbers up to 255 only.
        TUN.TrackNumber = static_cast<rt::Byte>(number);
        TUN.Title = "Song " + std::to_string(id);
        // A fatal assertion leaves only this function. The caller goes on, and the case then fails
        // again on the numbers it reads back.
        ASSERT_EQ(Tunedeck.Add(), 0) << rt::ErrorText();
    }
    void Read(int id) override {
        Tunedeck.Clear();
        TUN.ID = id;
        ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    }
    int NumberOf(int id) override {
        Read(id);
        return TUN.TrackNumber;
    }
    // Ignores its argument and names album 1 side 1. That is enough because RunCase primes group 1
    // only.
    void PrimeGroup(int) override {
        Tunedeck.Clear();
        TUN.AlbumID = 1;
        TUN.Side = 1;
    }
    SequenceGroup Group() override { return AlbumSideGroup(); }
};

class PlaylistEntries : public ListKind {
public:
    void Add(int group, int id, int number) override {
        PlaylistDetails.Clear();
        PLA.PlaylistID = group;
        PLA.PlaylistSeq = number;
        PLA.ID = id;
        ASSERT_EQ(PlaylistDetails.Add(), 0) << rt::ErrorText();
    }
    void Read(int id) override {
        PlaylistDetails.Clear();
        PLA.ID = id;
        ASSERT_EQ(PlaylistDetails.Get(PLA_KeyID), 0);
    }
    int NumberOf(int id) override {
        Read(id);
        return static_cast<int>(PLA.PlaylistSeq.Scaled());
    }
    void PrimeGroup(int group) override {
        PlaylistDetails.Clear();
        PLA.PlaylistID = group;
    }
    // Describes the playlist's group by hand: the playlist id alone is the group, and the sequence
    // number follows it in the key. The highest number lies far above those in kCases, so no
    // example is refused for lack of room.
    SequenceGroup Group() override {
        SequenceGroup g;
        g.file = &PlaylistDetails;
        g.key = PLA_KeyPlaylistID;
        g.groupFields = 1;
        g.highest = 99999999999;
        return g;
    }
};

// A window's staged tracks: the instance and side 1 are the group; the title tells the
// records apart.
class StagedTracks : public ListKind {
public:
    void Add(int group, int id, int number) override {
        AddWizard.Clear();
        AW.Instance = group;
        AW.Side = 1;
        AW.Track = number;
        AW.TITLE = "Track of " + std::to_string(id);
        ASSERT_EQ(AddWizard.Add(), 0) << rt::ErrorText();
    }
    // Finds the record by walking the key until the title matches, as the title alone carries the
    // id. Returning at once keeps the match in the buffer; another call to Next would replace it.
    void Read(int id) override {
        AddWizard.Set(AW_KeyInstance);
        while (AddWizard.Next() == 0)
            if (AW.TITLE == "Track of " + std::to_string(id))
                return;
        ADD_FAILURE() << "no staged track " << id;
    }
    int NumberOf(int id) override {
        Read(id);
        return static_cast<int>(AW.Track.Scaled());
    }
    void PrimeGroup(int group) override {
        AddWizard.Clear();
        AW.Instance = group;
        AW.Side = 1;
    }
    SequenceGroup Group() override { return StagedGroup(); }
};

class TrackSequenceTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        use_ = std::make_unique<FileUse>(
            std::initializer_list<rt::DataFile*>{&Tunedeck, &Album, &PlaylistDetails, &AddWizard});
        use_->Open();
        ALB.AlbumID = 1;
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the files were opened after the base fixture was
        // set up, so their use ends before it is torn down.
        use_.reset();
        CatalogueDir::TearDown();
    }

    // Fills group 1 and its bystanders, performs the move or gap close, then reads the numbers
    // back by record id. The outcome, the numbers, the bystanders and the absence of messages are
    // all checked.
    void RunCase(ListKind& kind, const MoveCase& c) {
        SCOPED_TRACE(c.name);
        // Bystanders share numbers with the group on purpose.
        kind.Add(2, 900, 1);
        kind.Add(2, 901, 2);
        kind.Add(3, 902, 1);
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            kind.Add(1, 100 + static_cast<int>(i), c.numbers[i]);
        SequenceResult r;
        if (c.direction == 6) {
            kind.PrimeGroup(1);
            // The bound is the deleted number here. With {1, 3, 4, 5} and bound 2, the three
            // records above the gap step down by one and give {1, 2, 3, 4}.
            r = CloseSequenceGap(kind.Group(), c.bound);
        } else {
            kind.Read(100 + c.moving);
            // The cast relies on the values of SequenceMove matching the directions 1 to 5 in
            // kCases. Renumbering the enumeration would make the examples run the wrong moves.
            r = MoveInSequence(kind.Group(), static_cast<SequenceMove>(c.direction), c.bound);
        }
        EXPECT_NE(r.outcome, SequenceOutcome::Failed) << r.section << " " << r.errorText;
        std::vector<int> after;
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            after.push_back(kind.NumberOf(100 + static_cast<int>(i)));
        EXPECT_EQ(after, c.after);
        // Moved must be reported exactly when a number changed. A move with nowhere to go, such as
        // up on the first record, has to return another outcome, and Failed is already ruled out
        // above.
        EXPECT_EQ(r.outcome == SequenceOutcome::Moved, after != c.numbers);
        EXPECT_EQ(kind.NumberOf(900), 1);
        EXPECT_EQ(kind.NumberOf(901), 2);
        EXPECT_EQ(kind.NumberOf(902), 1);
        EXPECT_TRUE(Shown().empty());
    }
    // Clears the three list files. The rounds reuse the ids from 100 and 900 to 902, so records
    // left from one round would mix with those of the next.
    void EmptyBoth() {
        Tunedeck.Empty();
        PlaylistDetails.Empty();
        AddWizard.Empty();
    }

    std::unique_ptr<FileUse> use_;
};

TEST_F(TrackSequenceTest, WorkedExamplesOnEveryKindOfList) {
    AlbumSide album;
    PlaylistEntries playlist;
    StagedTracks staged;
    for (const MoveCase& c : kCases) {
        for (ListKind* kind : std::initializer_list<ListKind*>{&album, &playlist, &staged}) {
            EmptyBoth();
            RunCase(*kind, c);
        }
    }
}

// Looks at TUN directly, because NumberOf would load the record again and hide a move that left
// another one in the buffer.
TEST_F(TrackSequenceTest, TheMovedRecordIsInTheBufferAfterwards) {
    AlbumSide kind;
    kind.Add(1, 100, 1);
    kind.Add(1, 101, 2);
    kind.Read(101);
    ASSERT_TRUE(MoveTrack(SequenceMove::Up));
    EXPECT_EQ(TUN.ID, 101);
    EXPECT_EQ(TUN.TrackNumber, 1);
}

// A move needs a spare number to park a record on while the others change places. With 255 taken,
// the next would be 256, which a byte cannot hold, so the move is refused with one message and
// both songs keep their numbers.
TEST_F(TrackSequenceTest, AMoveThatNeedsANumberAbove255IsRefused) {
    AlbumSide kind;
    kind.Add(1, 100, 254);
    kind.Add(1, 101, 255);
    kind.Read(101);
    const SequenceResult r = MoveInSequence(AlbumSideGroup(), SequenceMove::Up);
    EXPECT_EQ(r.outcome, SequenceOutcome::Refused);
    EXPECT_EQ(kind.NumberOf(100), 254);
    EXPECT_EQ(kind.NumberOf(101), 255);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("255"), std::string::npos) << shown[0];
}

// The same refusal in the staged list, whose limit is 999. Exchanging 998 and 999 would need no
// higher number in the end, but the parking place does.
TEST_F(TrackSequenceTest, AStagedTrackNumbered999LeavesNoRoomForAMove) {
    StagedTracks kind;
    kind.Add(1, 100, 998);
    kind.Add(1, 101, 999);
    kind.Read(101);
    EXPECT_EQ(MoveStagedTrack(SequenceMove::Up).outcome, SequenceOutcome::Refused);
    EXPECT_EQ(kind.NumberOf(100), 998);
    EXPECT_EQ(kind.NumberOf(101), 999);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("999"), std::string::npos) << shown[0];
}

// A write refused half way (by a trigger, as another program's constraint would): nothing
// of the move stays written, and the report names the step and the record.
TEST_F(TrackSequenceTest, AFailedStepRollsTheWholeMoveBack) {
    AlbumSide kind;
    for (int i = 0; i < 4; ++i)
        kind.Add(1, 100 + i, i + 1);
    // The trigger aborts only updates of song 101, so the move gets under way before it is
    // stopped. An empty result from ExecSql means that the trigger was created.
    ASSERT_EQ(ExecSql(Tunedeck.OpenedPath(),
                      "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN NEW.ID = 101 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              "");
    kind.Read(103);
    const SequenceResult r = MoveInSequence(AlbumSideGroup(), SequenceMove::Top);
    EXPECT_EQ(r.outcome, SequenceOutcome::Failed);
    EXPECT_EQ(r.section, "Put Swap"); // song 101 taking number 3 from the parked song
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kind.NumberOf(100 + i), i + 1);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 27), "Error!: Record swap error: ");
    // The report names the file and key, then the group's fields and the number being written,
    // then the step, separated by carriage returns.
    EXPECT_NE(shown[0].find("\rTunedeck, TUN:KeyAlbumID\rKey Field TUN:AlbumID = 1\r"
                            "Key Field TUN:Side = 1\rKey Field TUN:TrackNumber = 3\r"
                            "Section = Put Swap\r"),
              std::string::npos)
        << shown[0];
    // A transaction left open would take in whatever the program writes next.
    EXPECT_FALSE(rt::InTransaction());
}

TEST_F(TrackSequenceTest, AFailedGapCloseRollsBackEveryRenumbering) {
    AlbumSide kind;
    // Ids are 100 plus the number, so the loop after the failure can expect 100 + n to hold n
    // again. The refused record, 105, is the last of three renumberings: 3 to 2, 4 to 3 and 5 to
    // 4.
    for (int n : {1, 3, 4, 5})
        kind.Add(1, 100 + n, n);
    ASSERT_EQ(ExecSql(Tunedeck.OpenedPath(),
                      "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN NEW.ID = 105 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              "");
    // The call below passes the gap's number, 2, and the side, 1, but no album.
    ALB.AlbumID = 1;
    EXPECT_FALSE(CloseTrackGap(2, 1));
    for (int n : {1, 3, 4, 5})
        EXPECT_EQ(kind.NumberOf(100 + n), n);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Section = Put Upd Seq"), std::string::npos);
}

} // namespace
