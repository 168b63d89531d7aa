// The staged-track forms over real staging files: the number a new track gets, what
// cancelling leaves, the duplicate and range refusals, and the change form's title.
#include "entry/update_add_wizard.h"
#include "quick_entry_fixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace quickentry;
using uitest::Click;
using uitest::Type;

// Each test stages rows, runs one form through Call and then compares what the form left behind:
// the stored rows from Staged, the caption in title_, FormAnswer and the messages from Shown. The
// form reads its input from shared globals (the AW record, ThreadInstance, CallRequest) and
// answers in CallResponse, so Call must set the globals before it enters the form. A second thread
// plays the user while the form runs.
class TrackForm : public QuickEntryDir {
protected:
    // One call of a form inside the program, as the quick-add window makes it: `instance` in
    // ThreadInstance, the track `track` of it read for a change or a delete. `user` works
    // the window; empty: no window may open. Returns CallResponse.
    rt::Long Call(rt::Long request, rt::Long instance, const User& user, int track = 0,
                  bool artist = false) {
        rt::Long response = -1;
        // Cleared for each call, so that a caption left by an earlier call cannot satisfy a later
        // check.
        title_.clear();
        uitest::RunProgram([&] {
            FileUse use{&AddWizard};
            use.Open();
            AddWizard.Clear();
            // Track 0 stands for an insert and leaves the record cleared. Otherwise all three key
            // fields must be set before Get, which loads the row that the form changes or deletes.
            if (track) {
                AW.Instance = instance;
                AW.Side = 1;
                AW.Track = track;
                EXPECT_EQ(AddWizard.Get(AW_KeyInstance), 0);
            }
            ThreadInstance = instance;
            // Taken here and copied into the lambda: inside it, rt::Thread() would name the
            // driver's own thread, not the one that owns the form.
            const rt::Long caller = rt::Thread();
            // The driver has to start before the form is called, because CallResponse is read as
            // soon as that call returns and nobody else would work the window.
            if (user)
                rt::Start([&, caller] {
                    rt::Window* w = nullptr;
                    if (!uitest::WaitFor([&] { return (w = rt::TopWindow(caller)) != nullptr; },
                                         "the track form"))
                        return;
                    // Read before the user acts, since an OK or Cancel may take the window away.
                    title_ = w->Title();
                    user(w);
                    // If the form is still on top after the user's steps, it is closed from here,
                    // so a failed test ends instead of leaving the form waiting for input.
                    if (!uitest::WaitFor([&] { return rt::TopWindow(caller) != w; },
                                         "the form to close"))
                        w->Root()->window()->close();
                });
            CallRequest = request;
            artist ? UpdateAddWizard() : UpdateAddWizardNoArtist();
            response = CallResponse;
        });
        return response;
    }
    // The stored version of instance 2's track: every write moves it.
    static std::string Version(int track) {
        // Reads the file through a separate SQLite connection, so neither the AW record nor the
        // position in AddWizard is disturbed. The result is empty if no row matches.
        sqlite3* db = nullptr;
        sqlite3_open(AddWizard.Path().c_str(), &db);
        std::string out;
        sqlite3_exec(
            db,
            ("SELECT _version FROM records WHERE Instance = 2 AND Track = " + std::to_string(track))
                .c_str(),
            [](void* o, int, char** v, char**) {
                *static_cast<std::string*>(o) = v[0] ? v[0] : "";
                // Zero lets sqlite3_exec go on; any other value would abort the query.
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }
    // Written by the driver thread inside Call and read by the tests after Call returns; stays
    // empty if no window appeared.
    std::string title_;
};

void TitleAndOk(rt::Window* w, const std::string& title) {
    Type(w, kTrackFormTitle, title);
    Click(w, kTrackFormOk);
}

// The new number is the highest track of the same instance plus one, and gaps are not filled:
// tracks 1, 4 and 9 give 10, not 2. In the mixed case only track 3 belongs to instance 2, so 20
// and 40 are ignored and the result is 4.
TEST_F(TrackForm, ANewTrackIsNumberedAfterTheWindowsHighestTrack) {
    struct Case {
        const char* name;
        std::vector<std::pair<rt::Long, int>> staged; // (instance, track)
        int expected;                                 // the new track of instance 2
    };
    const Case cases[] = {
        {"empty staging", {}, 1},
        {"gaps below the highest", {{2, 1}, {2, 4}, {2, 9}}, 10},
        {"another instance's tracks count for nothing", {{1, 7}, {3, 5}}, 1},
        {"mixed", {{1, 20}, {2, 3}, {3, 40}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Rows of the previous case must go first: the 10 added in the second case would
            // otherwise make the third give 11. The block ends this use of the file before Stage
            // and the form take it up.
            FileUse use{&AddWizard};
            use.Open();
            AddWizard.Empty();
        }
        for (auto [instance, track] : c.staged)
            Stage(instance, track, "old");
        EXPECT_EQ(Call(InsertRequest, 2, [](rt::Window* w) { TitleAndOk(w, "New"); }),
                  ResponseCompleted);
        EXPECT_EQ(title_, "Track Will Be Added  (New)");
        const auto rows = Staged(2);
        ASSERT_FALSE(rows.empty());
        // A staged row reads as track, artist/title, time. With no artist nothing stands before
        // the slash, and a blank time is 0.
        EXPECT_EQ(rows.back(), std::to_string(c.expected) + " /New 0");
        EXPECT_EQ(FormAnswer, "OK");
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TrackForm, CancelLeavesTheStagingAsItWas) {
    Stage(2, 1, "One");
    // A cancelled insert gives its reserved number back.
    EXPECT_EQ(Call(InsertRequest, 2,
                   [](rt::Window* w) {
                       Type(w, kTrackFormTitle, "Typed");
                       Click(w, kTrackFormCancel);
                   }),
              ResponseCancelled);
    // The exact list matters: a leftover row for reserved track 2 would appear as a second entry.
    EXPECT_EQ(Staged(2), (std::vector<std::string>{"1 /One 0"}));
    EXPECT_EQ(FormAnswer, "Cancel");
    // A cancelled change writes nothing.
    EXPECT_EQ(Call(
                  ChangeRequest, 2,
                  [](rt::Window* w) {
                      Type(w, kTrackFormTitle, "Changed");
                      Click(w, kTrackFormCancel);
                  },
                  1),
              ResponseCancelled);
    EXPECT_EQ(Staged(2), (std::vector<std::string>{"1 /One 0"}));
}

TEST_F(TrackForm, ChangeFormTitleAndAnOkThatChangedNothing) {
    // Times are stored as hundredths of a second plus one, leaving 0 for blank: 3:05 is 185
    // seconds, so 18500 + 1.
    Stage(2, 7, "Seven", "", 18501); // 3:05
    const std::string before = Version(7);
    EXPECT_EQ(Call(
                  ChangeRequest, 2, [](rt::Window* w) { Click(w, kTrackFormOk); }, 7),
              ResponseCompleted);
    EXPECT_EQ(title_, "Track Will Be Changed  (7)");
    EXPECT_EQ(FormAnswer, "OK");
    EXPECT_EQ(Staged(2), (std::vector<std::string>{"7 /Seven 18501"}));
    // Equal contents alone would not reveal a rewrite with the same values; the version does.
    EXPECT_EQ(Version(7), before); // nothing was written
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TrackForm, TrackNumbersTheFormRefuses) {
    struct Case {
        const char* name;
        const char* track;
        const char* caption; // the message shown
    };
    // Track 1 is already staged for instance 2, and 256 is one above 255, the highest number the
    // form accepts.
    const Case cases[] = {
        {"taken in this window", "1", "Duplicate Key Error"},
        {"more than a song's track can hold", "256", "Range Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FileUse use{&AddWizard};
            use.Open();
            AddWizard.Empty();
        }
        Stage(2, 1, "One");
        Stage(3, 2, "Other window");
        EXPECT_EQ(Call(InsertRequest, 2,
                       [&](rt::Window* w) {
                           Type(w, kTrackFormTitle, "New");
                           Type(w, kTrackFormTrack, c.track);
                           Click(w, kTrackFormOk);
                           // The second number may be typed only once the first has been refused;
                           // otherwise it could replace the bad value before OK is handled.
                           uitest::WaitFor([&] { return !Messages().Asked().empty(); },
                                           "the refusal");
                           // The form is still open: 255 is a track it takes.
                           Type(w, kTrackFormTrack, "255");
                           Click(w, kTrackFormOk);
                       }),
                  ResponseCompleted);
        const auto shown = Shown();
        ASSERT_FALSE(shown.empty());
        // Only the text before the first colon is compared, which is the caption of the message.
        EXPECT_EQ(shown.front().substr(0, shown.front().find(':')), c.caption);
        EXPECT_EQ(Staged(2), (std::vector<std::string>{"1 /One 0", "255 /New 0"}));
        EXPECT_EQ(Staged(3), (std::vector<std::string>{"2 /Other window 0"}));
    }
}

TEST_F(TrackForm, DeleteAsksThenRemovesTheTrack) {
    Stage(2, 1, "One");
    Stage(2, 2, "Two");
    // The answer is queued before the call, because an empty user starts no driver thread that
    // could press a button. Each delete uses up one answer.
    Messages().Push(rt::ButtonCancel);
    EXPECT_EQ(Call(DeleteRequest, 2, {}, 2), ResponseCancelled);
    EXPECT_EQ(Staged(2).size(), 2u);
    Messages().Push(rt::ButtonOk);
    EXPECT_EQ(Call(DeleteRequest, 2, {}, 2), ResponseCompleted);
    EXPECT_EQ(Staged(2), (std::vector<std::string>{"1 /One 0"}));
    const auto shown = Shown();
    // One question for each of the two calls, so a delete that skipped asking would show here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].substr(0, 14), "Confirm Delete");
}

TEST_F(TrackForm, TheCompilationFormTakesTheArtist) {
    EXPECT_EQ(Call(
                  InsertRequest, 5,
                  [](rt::Window* w) {
                      // Typing waits until the artist entry has the focus, so a late focus move
                      // cannot fall between the keystrokes.
                      uitest::WaitFor([&] { return w->Focus() == kTrackFormArtist; },
                                      "the artist to take the focus");
                      Type(w, kTrackFormArtist, "Someone");
                      Type(w, kTrackFormTitle, "Song");
                      Type(w, kTrackFormTime, "0:03:05");
                      Click(w, kTrackFormOk);
                  },
                  0, true),
              ResponseCompleted);
    EXPECT_EQ(Staged(5), (std::vector<std::string>{"1 Someone/Song 18501"}));
}

// "4:10" is four minutes ten, as the song form reads it.
TEST_F(TrackForm, ATypedTimeIsMinutesAndSeconds) {
    EXPECT_EQ(Call(InsertRequest, 2,
                   [](rt::Window* w) {
                       Type(w, kTrackFormTitle, "Song");
                       Type(w, kTrackFormTime, "4:10");
                       Click(w, kTrackFormOk);
                   }),
              ResponseCompleted);
    // 4:10 is 250 seconds, stored as 25000 + 1. Read as hours and minutes it would have been
    // 1500001.
    EXPECT_EQ(Staged(2), (std::vector<std::string>{"1 /Song 25001"}));
}

// The ditto key on an entry brings back that field of the last track completed.
TEST_F(TrackForm, DittoTakesTheFieldOfTheLastTrackCompleted) {
    // This completed insert fills the ditto store that the second one draws on.
    EXPECT_EQ(Call(InsertRequest, 2,
                   [](rt::Window* w) {
                       Type(w, kTrackFormTitle, "Remembered");
                       Type(w, kTrackFormTime, "0:03:05");
                       Click(w, kTrackFormOk);
                   }),
              ResponseCompleted);
    EXPECT_EQ(Call(InsertRequest, 2,
                   [](rt::Window* w) {
                       rt::EventRecord ditto;
                       ditto.event = rt::Event::AlertKey;
                       ditto.control = kTrackFormTitle;
                       ditto.keyCode = rt::key::CtrlApostrophe;
                       // Posted to the thread that owns the window, since this lambda runs on the
                       // driver thread.
                       rt::Post(ditto, w->OwnerThread());
                       // Posting does not wait for the key to be handled. An OK clicked too early
                       // would find the title still blank.
                       uitest::WaitFor(
                           [&] {
                               auto* e = qobject_cast<QLineEdit*>(w->Widget(kTrackFormTitle));
                               return e && e->text() == "Remembered";
                           },
                           "the title from the ditto store");
                       Click(w, kTrackFormOk);
                   }),
              ResponseCompleted);
    // Only the field with the key comes back: the time stays blank.
    EXPECT_EQ(Staged(2), (std::vector<std::string>{"1 /Remembered 18501", "2 /Remembered 0"}));
}

} // namespace
