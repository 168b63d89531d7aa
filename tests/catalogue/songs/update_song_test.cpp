// The song form over real data files: the add-mode choice, the priming of a new song, the
// field checks, the automatic album, the category added on the spot, copies, the answer it
// leaves for callers, and the associated file handed to the desktop. The user is another
// cooperative thread that clicks and types.
#include "catalogue/songs/update_song.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/os/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/spin_user.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/stored_records.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using uitest::Click;
using uitest::RunProgram;
using uitest::Type;
using uitest::WaitFor;
using namespace tdp;

using User = std::function<void(rt::Window*)>;

// Drives the combo through its line edit. Qt sends editingFinished only when a person leaves the
// field or presses Enter, so it is emitted by hand here to make the form run its check on leaving
// the field.
void TypeCombo(rt::Window* w, int control, const std::string& text) {
    auto* cb = qobject_cast<QComboBox*>(w->Widget(control));
    // The assertion returns from this helper only. The calling user code goes on with its next
    // click.
    ASSERT_NE(cb, nullptr);
    cb->lineEdit()->setText(QString::fromStdString(text));
    // This has to follow setText, because QLineEdit clears the modified flag whenever its text is
    // set from code.
    cb->lineEdit()->setModified(true);
    emit cb->lineEdit()->editingFinished();
}

// Closes the top-level widget that holds the window, as its title bar would. The form gets a close
// event and decides for itself how to end.
void CloseBox(rt::Window* w) {
    w->Root()->window()->close();
}

// The tests fill this by position, so the order of the fields matters. {1, "A", "T", "", 0, 1, 3}
// is song 1 by A, titled T, with no album name, album link 0, side 1 and track 3; the rating left
// out stays 0.
struct Song {
    rt::Long id;
    std::string artist, title, album;
    rt::Long albumId = 0;
    rt::Byte side = 1, track = 1;
    rt::Byte rating = 0;
};

// Base of the form tests. The settings and the record buffers TUN, ALB, MED and CAT are globals
// shared by the form, the helpers and the test bodies, so the order in which they are filled and
// read matters throughout.
class SongForm : public fixture::CatalogueDir {
public:
    // Sets each global again for every test, because the tests change several of them (AddMode,
    // SongFormMode, GLO_Side, AutoAddToAlbums) and a global outlives the test that set it.
    void SetUp() override {
        CatalogueDir::SetUp();
        SettingsFileName = ".\\DIDod98.INI";
        AddMode = "1";
        AutoAddToAlbums = "0";
        UDKPrompt = "Custom";
        DateFormat = "n4b"; // release dates that hold years show as years
        SongFormMode = 0;
        GLO_Side = 0;
        FormAnswer = "";
        FileUse use{&Album, &Categories, &Media, &Tunedeck};
        use.Open();
        // These two are the whole media file. The media test relies on "Tape" being absent and on
        // "Vinyl" being spelled this way.
        for (const char* m : {"CD", "Vinyl"}) {
            Media.Clear();
            MED.Media = m;
            ASSERT_EQ(Media.Add(), 0);
        }
        // Empties the buffers, so that no test starts from a song, album or category that an
        // earlier one left in memory.
        Tunedeck.Clear();
        Album.Clear();
        Categories.Clear();
    }
    // The registered procedures are global, and one test registers lambdas that refer to its own
    // local vector. Putting the default ones back keeps later tests from calling into a variable
    // that is gone.
    void TearDown() override {
        RegisterProcedure("AddCompilation", [] { NotAvailableYet("AddCompilation"); });
        RegisterProcedure("AddSingleArtist", [] { NotAvailableYet("AddSingleArtist"); });
        RegisterProcedure("SelectAlbum", [] { NotAvailableYet("SelectAlbum"); });
        CatalogueDir::TearDown();
    }

    // Opens the file for itself, so it works outside a running program. It writes straight to the
    // file without the form's checks, which lets a test store a rating such as 12. The fixed
    // medium "CD" and the notes "notes of T" are compared in later tests.
    static void AddSong(const Song& s) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        TUN.ID = s.id;
        TUN.Artist = s.artist;
        TUN.Title = s.title;
        TUN.Album = s.album;
        TUN.AlbumID = s.albumId;
        TUN.Side = s.side;
        TUN.TrackNumber = s.track;
        TUN.Rating = s.rating;
        TUN.Media = "CD";
        TUN.Notes = "notes of " + s.title;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    // The file number follows from the id, so album 3 gets "F3". "Vinyl" and 1999 differ from the
    // "CD" and current year of a plain new song, so a test can tell which source a value came
    // from.
    static void AddAlbum(rt::Long id, const std::string& artist, const std::string& album) {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = artist;
        ALB.Album = album;
        ALB.FileNumber = "F" + std::to_string(id);
        ALB.Media = "Vinyl";
        ALB.ReleaseDate = 1999;
        ASSERT_EQ(Album.Add(), 0);
    }
    static void AddCategory(int id, const std::string& name) {
        FileUse use{&Categories};
        use.Open();
        Categories.Clear();
        // The number goes in through its scaled form, the same one that Scaled() gives back when
        // the category test lists the file.
        CAT.CategoryID.SetScaled(id);
        CAT.Category = name;
        ASSERT_EQ(Categories.Add(), 0);
    }

    // Runs one call of the form as a browse would: `before` prepares the buffers inside the
    // program, `user` acts on the form once it is open (no window may open when empty).
    // Returns CallResponse.
    rt::Long Call(rt::Long request, const User& user, rt::Long songId = 0,
                  const std::function<void()>& before = {}) {
        // Reset for each call, so afterwards it is true only when the user thread found the form
        // in this very call. The title is not reset and keeps the last form that was seen.
        opened_ = false;
        rt::Long response = 0;
        RunProgram([&] {
            FileUse use{&Tunedeck, &Album};
            use.Open();
            Tunedeck.Clear();
            // A song number of 0 means no record is read and the form starts from an empty buffer.
            // Otherwise the number is placed in the key field and Get fills the rest of TUN, which
            // the form then works on.
            if (songId) {
                TUN.ID = songId;
                Tunedeck.Watch();
                EXPECT_EQ(Tunedeck.Get(TUN_KEYID), 0);
            }
            // Runs after the files are open and the song is read, and before the form starts, so
            // whatever it puts into ALB is what the form finds there.
            if (before)
                before();
            // Taken here and captured by value, because rt::Thread() inside the started function
            // would give the user's own thread, whose windows are not the ones to watch.
            const rt::Long caller = rt::Thread();
            if (user)
                rt::Start([&, caller] {
                    // The predicate below assigns this on every try, so once the wait succeeds it
                    // points at the window that met the condition.
                    rt::Window* w = nullptr;
                    if (!WaitFor(
                            [&] {
                                w = rt::TopWindow(caller);
                                // Passes over the add-mode question and waits until the window has
                                // its artist control. Before that a click or typed text would have
                                // no target.
                                return w && w->Title() != "Select Add Mode" && w->Has(kSongArtist);
                            },
                            "the form"))
                        return;
                    opened_ = true;
                    title_ = w->Title();
                    user(w);
                    // The user code normally closes the form itself. If it leaves the form open,
                    // for instance after a failed assertion, the close box ends it so that
                    // UpdateSong can return.
                    if (!WaitFor([&] { return rt::TopWindow(caller) != w; }, "the form to close"))
                        CloseBox(w);
                });
            // The request travels in a global and the answer comes back in another, so both are
            // handled right beside the call. UpdateSong returns only once the form is gone, which
            // is why the user thread has to be started first.
            CallRequest = request;
            UpdateSong();
            response = CallResponse;
            // The buffer is copied at once, because the next read of the song file overwrites TUN.
            after_ = TUN;
        });
        return response;
    }

    // Every song in the file, by number.
    static std::vector<TunedeckRecord> Songs() { return fixture::AllSongs(); }
    static std::vector<AlbumRecord> Albums() { return fixture::AllAlbums(); }
    // The stored version of a song: every write moves it.
    static std::string Version(rt::Long id) {
        // Reads through a connection of its own, so neither the record buffers nor the program's
        // open files are touched. A song that is not there gives an empty string, since the
        // callback is never called.
        sqlite3* db = nullptr;
        sqlite3_open(Tunedeck.Path().c_str(), &db);
        std::string out;
        // SQLite hands the callback a null pointer for a NULL column, and a std::string cannot be
        // assigned from that, so it becomes empty text.
        sqlite3_exec(
            db, ("SELECT _version FROM records WHERE ID = " + std::to_string(id)).c_str(),
            [](void* o, int, char** v, char**) {
                *static_cast<std::string*>(o) = v[0] ? v[0] : "";
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }
    // Returns each message as "caption: text" and forgets them, so a second call reports only what
    // was shown since the first. Tests with several steps or cases rely on this to keep their
    // messages apart.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& m : messages_->Asked())
            out.push_back(m.caption + ": " + m.text);
        messages_->ClearAsked();
        return out;
    }

    bool opened_ = false;
    std::string title_;
    // The song buffer as the form left it, whether or not it was written. After a cancel it still
    // shows, for example, that AlbumID stayed 0.
    TunedeckRecord after_;
};

// Fills three fields and presses OK without waiting for the result. The album is typed even when
// it is empty, so leaving out that argument blanks an album already shown in the form.
void TypeAndOk(rt::Window* w, const std::string& artist, const std::string& title,
               const std::string& album = "") {
    Type(w, kSongArtist, artist);
    Type(w, kSongTitle, title);
    Type(w, kSongAlbum, album);
    Click(w, kSongOk);
}

// Waits until a message has been shown, then leaves the form the given way.
void AfterMessage(rt::ScriptedMessages& m, const std::function<void()>& leave) {
    // A message still listed from an earlier step satisfies this wait at once. The result is not
    // looked at, so the way out is taken even when no message came, and the form does not stay
    // open.
    WaitFor([&] { return !m.Asked().empty(); }, "a message");
    leave();
}

// ---- the add-mode choice -------------------------------------------------------------------

TEST_F(SongForm, AddModeSendsANewSongToTheFormOrAWizard) {
    // This test does not use Call(), because the question itself has to be answered here and in
    // the wizard cases the song form never opens.
    struct Case {
        const char* name;
        const char* addMode;
        const char* title;  // already in the buffer
        int choose;         // Select Add Mode: the radio clicked, -1 close box, 0 not shown
        const char* wizard; // the wizard called, "" the form opens
    };
    const Case cases[] = {
        {"default setting: the form", "1", "", 0, ""},
        {"Normal: the form", "Normal", "", 0, ""},
        {"Compilation", "C", "", 0, "AddCompilation"},
        {"Single Artist", "S", "", 0, "AddSingleArtist"},
        {"ask, compilation chosen", "A", "", kAddModeCompilation, "AddCompilation"},
        {"ask, single artist chosen", "A", "", kAddModeSingle, "AddSingleArtist"},
        {"ask, normal chosen", "A", "", kAddModeNormal, ""},
        {"ask, closed without choosing: the compilation wizard", "A", "", -1, "AddCompilation"},
        {"ask, but the song has a title: the form", "A", "Intro", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, and the wizards are registered again with it, since their lambdas
        // refer to this vector. Each records the request it was called with and sets no response.
        std::vector<std::pair<std::string, rt::Long>> wizards;
        for (const char* name : {"AddCompilation", "AddSingleArtist"})
            RegisterProcedure(name, [&wizards, name] { wizards.emplace_back(name, CallRequest); });
        AddMode = c.addMode;
        bool asked = false;
        rt::Long response = 0;
        RunProgram([&] {
            Tunedeck.Clear();
            // Set after Clear, which would blank it. With mode "A", a title already in the buffer
            // is what makes the form open without asking.
            TUN.Title = c.title;
            rt::Start([&] {
                rt::Window* w = nullptr;
                // Either event may come first. In the plain wizard cases no window opens at all,
                // so waiting for a window alone would only run out of time.
                WaitFor(
                    [&] {
                        for (const auto& i : rt::OpenWindows())
                            if (i.title == "Select Add Mode" || i.title == "Adding Information")
                                w = i.window;
                        return w != nullptr || !wizards.empty();
                    },
                    "a window or a wizard");
                if (w && w->Title() == "Select Add Mode") {
                    asked = true;
                    if (c.choose > 0) {
                        Click(w, c.choose);
                        Click(w, kAddModeOk);
                    } else {
                        CloseBox(w);
                    }
                    // The question window is closing, so the old pointer must not be used again.
                    // The second wait ends with the form's window or, with w still null, with a
                    // wizard's call.
                    w = nullptr;
                    WaitFor(
                        [&] {
                            w = uitest::Titled("Adding Information");
                            return w != nullptr || !wizards.empty();
                        },
                        "the form or a wizard");
                }
                // The form holds up UpdateSong until it is closed. After a wizard there is nothing
                // to close.
                if (w)
                    Click(w, kSongCancel);
            });
            CallRequest = InsertRequest;
            UpdateSong();
            response = CallResponse;
        });
        // Both a clicked radio and the close box (-1) mean the question appeared; only 0 means it
        // did not.
        EXPECT_EQ(asked, c.choose != 0);
        if (*c.wizard) {
            // Exactly one wizard may run, and it must still see the insert request that the caller
            // made.
            ASSERT_EQ(wizards.size(), 1u);
            EXPECT_EQ(wizards[0].first, c.wizard);
            EXPECT_EQ(wizards[0].second, InsertRequest);
        } else {
            EXPECT_TRUE(wizards.empty());
        }
        EXPECT_EQ(response, ResponseCancelled);
        EXPECT_TRUE(Songs().empty()) << "no reserving record is left behind";
    }
}

// Each field tells what it holds when the pointer rests on it.
TEST_F(SongForm, FieldsCarryTheirTips) {
    const std::pair<int, const char*> tips[] = {
        {kSongArtist, "Artist"},
        {kSongTitle, "Title"},
        {kSongAlbum, "Album"},
        {kSongMedia, "Media"},
        {kSongTime, "Time"},
        {kSongFileNumber, "File Number"},
        {kSongRelease, "Release"},
        {kSongCategory, "Category"},
        {kSongTrack, "Track"},
        {kSongSide, "Side / Disc"},
        {kSongBpm, "Beats Per Minute (BPM)"},
        {kSongChart, "Chart"},
        {kSongMix, "Mix or version specific information"},
        {kSongStyle, "Style"},
        {kSongInOut, "In/Out information"},
        {kSongSkips, "Skips"},
        {kSongEndType, "Type of ending"},
        {kSongRecording, "Recording Information (Engineer, Producer, Etc)"},
        {kSongComposer, "Composer"},
        {kSongPerformance, "Performance Notes"},
        {kSongInfo1, "Addition Information (1)"},
        {kSongInfo2, "Addition Information (2)"},
        {kSongInfo3, "Addition Information (3)"},
        {kSongNotes, "Notes"},
        {kSongWav, "WAV File"},
        {kSongWavBrowse, "Browse and select"},
    };
    AddSong({1, "A", "T", "", 0, 1, 1});
    Call(
        ChangeRequest,
        [&](rt::Window* w) {
            for (const auto& [control, tip] : tips) {
                QWidget* widget = w->Widget(control);
                // A missing widget ends this user function without a cancel. Call() then waits for
                // the form to close and finally closes it itself.
                ASSERT_NE(widget, nullptr) << tip;
                EXPECT_EQ(widget->toolTip().toStdString(), tip);
            }
            Click(w, kSongCancel);
        },
        1);
}

// ---- a new song ------------------------------------------------------------------------------

TEST_F(SongForm, NewSongFromASongBrowseIsNotLinkedToTheAlbumReadLast) {
    // The values are chosen to show where each field comes from. The result carries file number F4
    // from the album buffer, but "CD" instead of the album's "Vinyl", the current year instead of
    // 1999, and no album link.
    AddAlbum(4, "Stale Artist", "Stale Album");
    const rt::Long response = Call(
        InsertRequest,
        [](rt::Window* w) {
            EXPECT_EQ(w->GetText(kSongArtist), "Stale Artist");
            Type(w, kSongArtist, "Sigur Rós");
            Type(w, kSongAlbum, "Ágætis byrjun");
            Type(w, kSongTitle, "Svefn-g-englar");
            Click(w, kSongOk);
        },
        0,
        [] {
            // Leaves album 4 in the shared buffer, just as another window reading that file would.
            ALB.AlbumID = 4;
            ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        });
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(title_, "Adding Information");
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 1u);
    // The song file was empty, so numbering starts at 1.
    EXPECT_EQ(songs[0].ID, 1);
    EXPECT_EQ(songs[0].AlbumID, 0) << "the album buffer is whatever some window read last";
    EXPECT_EQ(songs[0].Artist.str(), "Sigur Rós");
    EXPECT_EQ(songs[0].Media.str(), "CD");
    EXPECT_EQ(songs[0].FileNumber.str(), "F4");
    EXPECT_EQ(songs[0].ReleaseDate, rt::YearOf(rt::Today()));
    EXPECT_EQ(songs[0].Side, 1);
    EXPECT_EQ(songs[0].TrackNumber, 1);
    EXPECT_EQ(FormAnswer.str(), "OK");
}

// On side 2, album 3 has tracks 1, 2 and 7, so the next is 8: the highest plus one, not the count
// plus one, which would be 4. Side 1 has no songs and starts at 1. Tracks 40 and 50 belong to
// another side and another album and must not count.
TEST_F(SongForm, AlbumSongTakesTheNextTrackOfItsSideAndTheAlbumsFields) {
    AddAlbum(3, "Björk", "Homogenic");
    AddSong({1, "Björk", "a", "Homogenic", 3, 2, 1});
    AddSong({2, "Björk", "b", "Homogenic", 3, 2, 2});
    AddSong({5, "Björk", "c", "Homogenic", 3, 2, 7});
    AddSong({6, "Björk", "d", "Homogenic", 3, 3, 40}); // another side
    AddSong({7, "Other", "e", "Other", 9, 2, 50});     // another album
    struct Case {
        rt::Byte side;
        rt::Byte track;
    };
    for (const Case c : {Case{2, 8}, Case{1, 1}}) {
        SCOPED_TRACE(c.side);
        // Mode 1 makes the form take its album from ALB and lock the album field, and GLO_Side
        // gives the side that the new track is numbered on.
        SongFormMode = 1;
        GLO_Side = c.side;
        Call(
            InsertRequest,
            [](rt::Window* w) {
                EXPECT_TRUE(w->Hidden(kSongDefaultAlbum));
                EXPECT_TRUE(w->Disabled(kSongAlbum));
                Type(w, kSongTitle, "new");
                Click(w, kSongOk);
            },
            0,
            [] {
                ALB.AlbumID = 3;
                ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
            });
        // Song numbers run over the whole file, whatever the album: the highest is 7, so the new
        // song is 8 in both cases.
        EXPECT_EQ(after_.ID, 8);
        EXPECT_EQ(after_.AlbumID, 3);
        EXPECT_EQ(after_.Side, c.side);
        EXPECT_EQ(after_.TrackNumber, c.track);
        EXPECT_EQ(after_.Media.str(), "Vinyl");
        EXPECT_EQ(after_.ReleaseDate, 1999);
        EXPECT_EQ(after_.FileNumber.str(), "F3");
        // the next case numbers from here again
        FileUse use{&Tunedeck};
        use.Open();
        // Without this delete the second case would become song 9 and fail the check on the
        // number.
        TUN.ID = 8;
        ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
        ASSERT_EQ(Tunedeck.Delete(), 0);
    }
}

// A select request on song 4 opens the form on a copy. The highest number in the file is 4, so the
// copy becomes 5 and the original stays as it was.
TEST_F(SongForm, CopyAddsANewNumberWithEverythingElseOfTheSong) {
    AddSong({4, "Artist", "Title", "Album", 2, 1, 3, 5});
    const rt::Long response = Call(
        SelectRequest, [](rt::Window* w) { Click(w, kSongOk); }, 4);
    EXPECT_EQ(response, ResponseCompleted);
    const auto songs = Songs();
    ASSERT_EQ(songs.size(), 2u);
    TunedeckRecord copy = songs[1];
    EXPECT_EQ(copy.ID, 5);
    // The number is the one field meant to differ. Setting it back lets the loop compare every
    // declared field without an exception.
    copy.ID = 4;
    // Walks the file's own declaration, so a field added there later is compared as well. Text is
    // compared as text and anything else as a number written out, and a mismatch is reported under
    // the field's name.
    for (std::size_t f = 0; f < Tunedeck.Decl().fields.size(); ++f)
        EXPECT_EQ(Tunedeck.Decl().fields[f].IsText()
                      ? std::string(Tunedeck.Decl().fields[f].getText(&copy))
                      : std::to_string(Tunedeck.Decl().fields[f].getNumber(&copy)),
                  Tunedeck.Decl().fields[f].IsText()
                      ? std::string(Tunedeck.Decl().fields[f].getText(&songs[0]))
                      : std::to_string(Tunedeck.Decl().fields[f].getNumber(&songs[0])))
            << Tunedeck.Decl().fields[f].name;
}

// ---- field checks ----------------------------------------------------------------------------

TEST_F(SongForm, ValuesOutOfRangeAreRefusedEvenWhenWrittenElsewhere) {
    struct Case {
        const char* column;
        int value;
        const char* message;
    };
    const Case cases[] = {
        {"TrackNumber", 100, "Range Error: The value of Track must be between 0 and 99."},
        {"ChartNumber", 101, "Range Error: The value of Chart must be between 0 and 100."},
        {"Rating", 11, "Range Error: The value of TUN:Rating must be between 0 and 10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        AddSong({1, "A", "T", "", 0, 1, 0});
        // The value is written by SQL, past the form. No WHERE is needed, as song 1 is the only
        // record at this point.
        ASSERT_EQ(ExecSql(Tunedeck.Path(), "UPDATE records SET " + std::string(c.column) + " = " +
                                               std::to_string(c.value)),
                  "");
        const rt::Long response = Call(
            ChangeRequest,
            [this](rt::Window* w) {
                // Nothing is typed first, so the message shows that OK also checks fields the user
                // never touched.
                Click(w, kSongOk);
                AfterMessage(*messages_, [&] {
                    EXPECT_EQ(rt::TopWindow(w->OwnerThread()), w) << "the form stays open";
                    CloseBox(w);
                });
            },
            1);
        EXPECT_EQ(response, ResponseCancelled);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(FormAnswer.str(), "Cancel");
        FileUse use{&Tunedeck};
        use.Open();
        // The next case adds song 1 again, so the file has to be empty by then.
        ASSERT_EQ(Tunedeck.Empty(), 0);
    }
    // 0 passes all three.
    AddSong({1, "A", "T", "", 0, 1, 0});
    EXPECT_EQ(Call(
                  ChangeRequest, [](rt::Window* w) { Click(w, kSongOk); }, 1),
              ResponseCompleted);
    EXPECT_TRUE(Texts().empty());
}

// Lets the form take what the user did before the test looks.
void Settle() {
    // A fixed number of turns for the form's thread, used where there is no single condition to
    // wait for. Threads here are cooperative, so the form handles its events only when this one
    // yields.
    for (int i = 0; i < 10; ++i)
        rt::Yield();
}

// Each spin takes a click on its up arrow and a number typed over it, in the form and in its
// field, and OK writes what the spins show.
TEST_F(SongForm, SpinsTakeArrowClicksAndTypedNumbers) {
    // The numbers before, clicked and taken are what the spin and the record must both show on
    // opening, after one click on the up arrow, and after typing. For the track they are 3, 4 and
    // 12.
    struct Case {
        const char* name;
        int control;
        int tab;
        int before, clicked;
        const char* typed;
        int taken;
        // A function, not a value, because TUN changes while the form is open and has to be read
        // at each look.
        std::function<int()> field; // the form's record
    };
    AddSong({1, "A", "T", "", 0, 1, 3});
    const Case cases[] = {
        {"track", kSongTrack, 1, 3, 4, "12", 12, [] { return int(TUN.TrackNumber); }},
        {"side", kSongSide, 1, 1, 2, "3", 3, [] { return int(TUN.Side); }},
        {"bpm", kSongBpm, 2, 0, 1, "128", 128, [] { return int(TUN.BeatsPerMinute); }},
        {"chart", kSongChart, 2, 0, 1, "40", 40, [] { return int(TUN.ChartNumber); }},
        {"rating", kSongRating, 2, 0, 1, "7", 7, [] { return int(TUN.Rating); }},
    };
    // Both lists are gathered in full and compared once at the end, so a failure shows the whole
    // sequence, with entries such as "track clicked: 4/4".
    std::vector<std::string> seen, wanted;
    Call(
        ChangeRequest,
        [&](rt::Window* w) {
            for (const Case& c : cases) {
                // The spins sit on different tabs. The right one is brought to the front, and the
                // form given time to act on it, before the control is clicked.
                w->SetChoice(kSongSheet, c.tab);
                Settle();
                QSpinBox* spin = uitest::SpinOf(w, c.control);
                if (!spin)
                    return;
                // Settles first, then notes the spin's value and the record's field side by side.
                // This catches a number that is shown but never reaches the record.
                auto look = [&](const char* what) {
                    Settle();
                    seen.push_back(std::string(c.name) + " " + what + ": " +
                                   std::to_string(spin->value()) + "/" + std::to_string(c.field()));
                };
                look("at open");
                uitest::ClickSpinUp(w, c.control);
                look("clicked");
                uitest::TypeInSpin(w, c.control, c.typed);
                look("typed");
                // The same value is expected twice in each entry, as screen and record have to
                // agree at every step.
                for (auto [what, v] :
                     {std::pair{"at open", c.before}, {"clicked", c.clicked}, {"typed", c.taken}})
                    wanted.push_back(std::string(c.name) + " " + what + ": " + std::to_string(v) +
                                     "/" + std::to_string(v));
            }
            Click(w, kSongOk);
        },
        1);
    EXPECT_EQ(seen, wanted);
    EXPECT_TRUE(Texts().empty());
    // Read from the file after OK, so it shows that the last typed numbers were really stored and
    // not only held in the buffer.
    const TunedeckRecord song = Songs().at(0);
    EXPECT_EQ(song.TrackNumber, 12);
    EXPECT_EQ(song.Side, 3);
    EXPECT_EQ(song.BeatsPerMinute, 128);
    EXPECT_EQ(song.ChartNumber, 40);
    EXPECT_EQ(song.Rating, 7);
}

// A number typed beyond the form's range is warned about as the field is left, and the
// field keeps the focus.
TEST_F(SongForm, ATypedNumberOutOfRangeGetsTheRangeWarning) {
    struct Case {
        int control;
        int tab;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {kSongTrack, 1, "150", "Range Error: The value of Track must be between 0 and 99."},
        {kSongChart, 2, "101", "Range Error: The value of Chart must be between 0 and 100."},
        {kSongRating, 2, "11", "Range Error: The value of TUN:Rating must be between 0 and 10."},
    };
    AddSong({1, "A", "T", "", 0, 1, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Noted by the user thread while the form is still open, because the focus cannot be asked
        // for once Call() has returned.
        bool focused = false;
        Call(
            ChangeRequest,
            [&](rt::Window* w) {
                w->SetChoice(kSongSheet, c.tab);
                Settle();
                uitest::TypeInSpin(w, c.control, c.typed);
                // OK is never pressed here; the warning has to come from leaving the field. The
                // extra Settle gives the form time to put the focus back before it is read.
                AfterMessage(*messages_, [&] {
                    Settle();
                    focused = w->Focus() == c.control;
                    // Cancel has to work even though the field still holds the refused number.
                    Click(w, kSongCancel);
                });
            },
            1);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(focused);
    }
    // All three cases opened this same song and cancelled, so its track is still the 3 it was
    // added with.
    EXPECT_EQ(Songs().at(0).TrackNumber, 3) << "nothing was written";
}

// The same text means the same duration here as in every other form.
TEST_F(SongForm, TwoNumbersAreMinutesAndSecondsThreeAreReadAsWritten) {
    struct Case {
        const char* typed;
        rt::Long stored;
    };
    // The number of parts decides the reading. "3:45" is 3 minutes 45 seconds, while "3:45:00" is
    // 3 hours 45 minutes, sixty times as long.
    const Case cases[] = {
        {"3:45", rt::TimeFromHms(0, 3, 45)},    {"1:30", rt::TimeFromHms(0, 1, 30)},
        {"0:04:10", rt::TimeFromHms(0, 4, 10)}, {"3:45:00", rt::TimeFromHms(3, 45, 0)},
        {"2:30:00", rt::TimeFromHms(2, 30, 0)},
    };
    AddSong({1, "A", "T", "", 0, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Call(
            ChangeRequest,
            [&](rt::Window* w) {
                Type(w, kSongTime, c.typed);
                Click(w, kSongOk);
            },
            1);
        // Every case writes to the same song, so the value read here is the one just typed.
        EXPECT_EQ(Songs().at(0).Time, c.stored);
    }
}

TEST_F(SongForm, MediaMustBeInTheMediaFile) {
    AddSong({1, "A", "T", "", 0, 1, 1});
    Call(
        ChangeRequest,
        [this](rt::Window* w) {
            TypeCombo(w, kSongMedia, "Tape");
            Click(w, kSongOk);
            // Waits for the first refusal before correcting the field. The form stays open after
            // both refusals, so the same window can be used again.
            AfterMessage(*messages_, [&] {
                // Differs from the stored medium only in letter case. It has to pass both on
                // leaving the field and on OK, or more messages would appear in the comparison
                // below.
                TypeCombo(w, kSongMedia, "vinyl");
                Click(w, kSongOk);
            });
        },
        1);
    const std::string refused =
        "Field Contents Error: The value for Media must be found in the Media file.";
    // Leaving the combo checks it, and OK checks it again.
    EXPECT_EQ(Texts(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(Songs().at(0).Media.str(), "Vinyl") << "the list's spelling is taken";
}

// The gap between 3 and 9 shows how new categories are numbered: the next is 10, the highest plus
// one, not the free 4.
TEST_F(SongForm, UnknownCategoryIsAddedOnTheSpotAndStaysAfterCancel) {
    AddCategory(3, "Pop");
    AddCategory(9, "Rock");
    AddSong({1, "A", "T", "", 0, 1, 1});
    // No: nothing is added and the form waits.
    messages_->Push(rt::ButtonNo);
    Call(
        ChangeRequest,
        [this](rt::Window* w) {
            TypeCombo(w, kSongCategory, "Jazz");
            AfterMessage(*messages_, [&] { Click(w, kSongCancel); });
        },
        1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Category not found: Add new category?"});
    // Yes: added with the next number at once; OK links the song; a later cancel of another
    // form keeps it.
    messages_->Push(rt::ButtonYes);
    Call(
        ChangeRequest,
        [this](rt::Window* w) {
            TypeCombo(w, kSongCategory, "Jazz");
            // Texts() emptied the list after the first call, so this wait sees the question asked
            // in this call.
            WaitFor([&] { return !messages_->Asked().empty(); });
            WaitFor([&] { return w->GetText(kSongCategory) == "Jazz"; });
            Click(w, kSongOk);
        },
        1);
    // The song is linked by number, so 10 shows that the form took over the category it had just
    // added.
    EXPECT_EQ(Songs().at(0).CategoryID, 10);
    messages_->Push(rt::ButtonYes);
    Call(InsertRequest, [this](rt::Window* w) {
        TypeCombo(w, kSongCategory, "Ambient");
        AfterMessage(*messages_, [&] { Click(w, kSongCancel); });
    });
    FileUse use{&Categories};
    use.Open();
    std::vector<std::string> names;
    // Starts at the beginning of the key, and Next then reads in order of category number until it
    // returns an error at the end of the file.
    Categories.Set(CAT_KeyCategoryID);
    while (Categories.Next() == 0)
        names.push_back(std::to_string(CAT.CategoryID.Scaled()) + " " + CAT.Category.str());
    EXPECT_EQ(names, (std::vector<std::string>{"3 Pop", "9 Rock", "10 Jazz", "11 Ambient"}));
    // The insert that was cancelled left no song behind, although its category stayed.
    EXPECT_EQ(Songs().size(), 1u);
}

// ---- the automatic album ---------------------------------------------------------------------

TEST_F(SongForm, AutomaticAlbumIsFoundOrAddedButNeverBlank) {
    // Album 6 is the only one at the start, so the first one added automatically must be 7.
    AutoAddToAlbums = "1";
    AddAlbum(6, "Múm", "Finally We Are No One");
    // Found by album and artist, letter case aside.
    Call(InsertRequest,
         [](rt::Window* w) { TypeAndOk(w, "MÚM", "Green Grass", "finally we are no one"); });
    // "MÚM" has to match "Múm", so ignoring letter case must work for Ú as well and not only for
    // plain ASCII letters.
    EXPECT_EQ(after_.AlbumID, 6);
    // Not found: a new album numbered highest + 1 with the song's fields.
    Call(InsertRequest,
         [](rt::Window* w) { TypeAndOk(w, "Múm", "Weeping Rock", "Summer Make Good"); });
    EXPECT_EQ(after_.AlbumID, 7);
    // Neither album nor artist: no album at all, however often.
    for (int i = 0; i < 2; ++i)
        Call(InsertRequest, [](rt::Window* w) { TypeAndOk(w, "", "untitled", ""); });
    // Two rounds are needed because a blank album added by the first would be found and linked by
    // the second. The album count of 2 below covers both rounds.
    EXPECT_EQ(after_.AlbumID, 0);
    const auto albums = Albums();
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[1].Album.str(), "Summer Make Good");
    EXPECT_EQ(albums[1].Media.str(), "CD");
    EXPECT_EQ(albums[1].ReleaseDate, rt::YearOf(rt::Today()));
    // One song for each of the four inserts: the two without artist and album are still written,
    // only without an album.
    EXPECT_EQ(Songs().size(), 4u);
}

TEST_F(SongForm, FailedAutomaticAlbumIsReportedAndNothingIsLinked) {
    AutoAddToAlbums = "1";
    AddAlbum(1, "x", "y");
    // The trigger makes every insert into the album file fail while reading still works, so the
    // search runs normally and only the adding breaks. It has to be created after AddAlbum, whose
    // own insert would otherwise fail too.
    ASSERT_EQ(ExecSql(Album.Path(), "CREATE TRIGGER never BEFORE INSERT ON records BEGIN "
                                    "SELECT RAISE(ABORT, 'no'); END"),
              "");
    const rt::Long response = Call(InsertRequest, [this](rt::Window* w) {
        TypeAndOk(w, "Artist", "Title", "Album");
        AfterMessage(*messages_, [&] {
            // Kept in a variable because it decides two things: the expectation, and whether there
            // is still a form to send the close event to.
            const bool open = rt::TopWindow(w->OwnerThread()) == w;
            EXPECT_TRUE(open) << "the form stays open";
            if (open)
                w->Post(rt::Event::CloseWindow);
        });
    });
    EXPECT_EQ(response, ResponseCancelled);
    const auto shown = Texts();
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. What follows is the error's own wording and is left open.
    EXPECT_EQ(shown[0].rfind("Error!: Unable to add album - ", 0), 0u) << shown[0];
    EXPECT_EQ(after_.AlbumID, 0);
    // A new song is put into the file early to hold its number, so a cancel has to take that
    // record out again.
    EXPECT_TRUE(Songs().empty()) << "the reserving record went with the cancel";
    EXPECT_EQ(Albums().size(), 1u);
    EXPECT_EQ(FormAnswer.str(), "Cancel");
}

// ---- what callers read -----------------------------------------------------------------------

TEST_F(SongForm, FormAnswerTellsWhetherTheSongWasWritten) {
    AddSong({1, "A", "T", "", 0, 1, 0});
    // The rating of 12 is above the form's limit of 10, so OK on this song is refused without
    // anything being typed.
    AddSong({2, "A", "T", "", 0, 1, 0, 12}); // a rating the form refuses
    struct Case {
        const char* name;
        rt::Long song;
        User user;
        const char* answer;
    };
    const Case cases[] = {
        {"OK", 1, [](rt::Window* w) { Click(w, kSongOk); }, "OK"},
        {"Cancel", 1, [](rt::Window* w) { Click(w, kSongCancel); }, "Cancel"},
        {"the close box", 1, [](rt::Window* w) { CloseBox(w); }, "Cancel"},
        {"Esc after OK refused a field", 2,
         [this](rt::Window* w) {
             Click(w, kSongOk);
             AfterMessage(*messages_, [&] {
                 // Sent to the widget with the focus, as a real key press would be. The rating
                 // control is used if nothing has the focus. sendEvent delivers at once and does
                 // not take over the event, so a local variable will do.
                 QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QCoreApplication::sendEvent(QApplication::focusWidget()
                                                 ? QApplication::focusWidget()
                                                 : w->Widget(kSongRating),
                                             &esc);
             });
         },
         "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value the form never gives, so an answer that was simply left alone would be noticed.
        FormAnswer = "stale";
        Call(ChangeRequest, c.user, c.song);
        EXPECT_EQ(FormAnswer.str(), c.answer);
        // Called only to empty the message list, so that a refusal in one case is not seen by the
        // next.
        Texts();
    }
}

TEST_F(SongForm, SingleArtistAlbumGivesItsArtistEvenOnAChange) {
    AddSong({1, "Someone", "T", "", 0, 1, 1});
    // In mode 2 the artist comes from ALB and its field is locked, even for a song that already
    // has another artist. Only the buffer is filled here; no album record is needed.
    SongFormMode = 2;
    Call(
        ChangeRequest,
        [](rt::Window* w) {
            EXPECT_EQ(w->GetText(kSongArtist), "The Album Artist");
            EXPECT_TRUE(w->Disabled(kSongArtist));
            Click(w, kSongOk);
        },
        1, [] { ALB.Artist = "The Album Artist"; });
    EXPECT_EQ(Songs().at(0).Artist.str(), "The Album Artist");
}

TEST_F(SongForm, ChangeWithoutAChangeWritesNothing) {
    AddSong({1, "A", "T", "", 0, 1, 1});
    EXPECT_EQ(Call(
                  ChangeRequest, [](rt::Window* w) { Click(w, kSongOk); }, 1),
              ResponseCompleted);
    EXPECT_EQ(title_, "Changing Information");
    // Adding the song gave it version 1. OK still answers that the form completed, but no write
    // took place.
    EXPECT_EQ(Version(1), "1");
    // Only the artist differs from what is stored, and the single save moves the version by
    // exactly one.
    Call(
        ChangeRequest, [](rt::Window* w) { TypeAndOk(w, "B", "T"); }, 1);
    EXPECT_EQ(Version(1), "2");
}

TEST_F(SongForm, DefaultWithAlbumFillsBlanksOnAChangeAndAlwaysTheAlbumLink) {
    AddCategory(4, "Soul");
    AddSong({1, "Kept Artist", "T", "Old Album", 0, 1, 1});
    // Plays the part of the album browse: it checks that it was called to select, fills ALB with
    // the chosen album and answers completed. Every value differs from the song's own, so each
    // field below shows its source.
    RegisterProcedure("SelectAlbum", [] {
        EXPECT_EQ(CallRequest, SelectRequest);
        ProcedureScope scope;
        ALB.AlbumID = 12;
        ALB.Artist = "Album Artist";
        ALB.Album = "Chosen Album";
        ALB.FileNumber = "F12";
        ALB.Media = "Vinyl";
        ALB.ReleaseDate = 1987;
        ALB.CategoryID.SetScaled(4);
        ALB.Notes = "album notes";
        scope.Respond(ResponseCompleted);
    });
    Call(
        ChangeRequest,
        [](rt::Window* w) {
            Click(w, kSongDefaultAlbum);
            // The form copies the album in its own thread. Pressing OK before the name appears
            // could save the song with its old values.
            WaitFor([&] { return w->GetText(kSongAlbum) == "Chosen Album"; }, "the album");
            Click(w, kSongOk);
        },
        1);
    const TunedeckRecord song = Songs().at(0);
    // The artist and notes were filled, so they stay. The file number, year and category were
    // empty and are taken from the album. Album name, medium and link are replaced in any case:
    // "Old Album", "CD" and 0 give way to the album's values.
    EXPECT_EQ(song.Artist.str(), "Kept Artist");
    EXPECT_EQ(song.Notes, "notes of T") << "a song's own text stays";
    EXPECT_EQ(song.FileNumber.str(), "F12");
    EXPECT_EQ(song.ReleaseDate, 1987);
    EXPECT_EQ(song.CategoryID, 4);
    EXPECT_EQ(song.Album.str(), "Chosen Album");
    EXPECT_EQ(song.Media.str(), "Vinyl");
    EXPECT_EQ(song.AlbumID, 12);
    EXPECT_EQ(song.Side, 1) << "no side shown by an album window: side 1";
}

// Call() gets no user, so nothing clicks or types, and the only answers are the queued ones.
// Cancel comes first and must leave the song in place for the second call to delete.
TEST_F(SongForm, DeleteAsksAndNeverOpensTheForm) {
    AddSong({1, "A", "T", "", 0, 1, 1});
    messages_->Push(rt::ButtonCancel);
    EXPECT_EQ(Call(DeleteRequest, {}, 1), ResponseCancelled);
    EXPECT_EQ(Songs().size(), 1u);
    messages_->Push(rt::ButtonOk);
    EXPECT_EQ(Call(DeleteRequest, {}, 1), ResponseCompleted);
    EXPECT_TRUE(Songs().empty());
    EXPECT_FALSE(opened_);
    std::vector<std::string> captions;
    for (const auto& m : messages_->Asked())
        captions.push_back(m.caption);
    // The parentheses make a vector of two equal captions, one question for each of the two calls.
    EXPECT_EQ(captions, (std::vector<std::string>(2, "Confirm Delete")));
}

// ---- swaps and the associated file -----------------------------------------------------------

TEST(SwapNameOrder, TurnsNamesAround) {
    // With a comma, the part after it moves to the front and the spaces around it go. Without one,
    // the first word moves behind the rest, so "Ludwig van Beethoven" is split after "Ludwig". A
    // single word or an empty text has nothing to swap and comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Smith, John", "John Smith"},
        {"Smith,   John  ", "John Smith"},
        {"John Smith", "Smith, John"},
        {"Ludwig van Beethoven", "van Beethoven, Ludwig"},
        {"Björk Guðmundsdóttir", "Guðmundsdóttir, Björk"},
        {"Prince", "Prince"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SwapNameOrder(in), out) << in;
}

TEST_F(SongForm, AssociatedFileIsPlayedAndOpenedThroughTheDesktop) {
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the form looks for it.
    std::ofstream("song one.wav") << "RIFF";
    std::vector<std::vector<std::string>> launched;
    // The launcher is global and this one refers to a local vector, so the former one is kept and
    // put back as soon as the form has closed.
    const auto previous =
        rt::SetProgramLauncher([&](const std::string&, const std::vector<std::string>& args) {
            launched.push_back(args);
            return true;
        });
    AddSong({1, "A", "T", "", 0, 1, 1});
    Call(
        ChangeRequest,
        [this](rt::Window* w) {
            EXPECT_TRUE(w->Disabled(kSongWavPlay));
            Type(w, kSongWav, "song one.wav");
            // The play button is disabled until a file is named, and the form enables it in its
            // own thread, so the clicks have to wait for that.
            WaitFor([&] { return !w->Disabled(kSongWavPlay); }, "the buttons");
            Click(w, kSongWavPlay);
            Click(w, kSongWavPlayer);
            Click(w, kSongWavOpen);
            // This file does not exist. The click must give the message and start no program,
            // which is why three launches are expected and not four.
            Type(w, kSongWav, "gone.wav");
            Click(w, kSongWavPlay);
            AfterMessage(*messages_, [&] { Click(w, kSongCancel); });
        },
        1);
    rt::SetProgramLauncher(previous);
    // The form was given a bare name, but the launcher must receive the full path. The space in
    // the name must not split it into two arguments.
    const std::string path = (std::filesystem::current_path() / "song one.wav").string();
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>(3, {path})));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Error: Could not play gone.wav."});
}

TEST_F(SongForm, ChosenFileIsTakenOnlyWhenItFitsTheField) {
    // This path has 121 characters and the other has 141. The field's size lies between them, so
    // only the first can be stored whole.
    const std::string fits = "/music/" + std::string(110, 'a') + ".wav";
    const std::string tooLong = "/music/" + std::string(130, 'b') + ".wav";
    // Answers the file dialogs in order, each time as if the user had chosen the given path.
    rt::ScriptedDialogs dialogs({{true, fits}, {true, tooLong}});
    AddSong({1, "A", "T", "", 0, 1, 1});
    Call(
        ChangeRequest,
        [&](rt::Window* w) {
            Click(w, kSongWavBrowse);
            WaitFor([&] { return !w->Disabled(kSongWavOpen); }, "the buttons");
            Click(w, kSongWavBrowse);
            // The second choice is refused and leaves the field as it was, so no change on the
            // form can be waited for. The number of dialogs asked is used instead.
            WaitFor([&] { return dialogs.Asked().size() == 2; }, "the second dialog");
            Click(w, kSongOk);
        },
        1);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Select WAV File");
    EXPECT_EQ(dialogs.Asked()[0].filter, "WAV Files|*.WAV");
    EXPECT_EQ(dialogs.Asked()[1].value, fits) << "the dialog starts from the file named";
    EXPECT_EQ(Songs().at(0).AssociatedWAVFile.str(), fits) << "a cut path would name another file";
}

} // namespace
