// The album form over real data files: a copy's priming, the live song list with its moves,
// drops and the songs of a new album that is cancelled. The user is another cooperative
// thread that clicks.
#include "catalogue/albums/update_album.h"
#include "catalogue/songs/update_song.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/cd/mci.h"
#include "runtime/cd/sim_drive.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/spin_user.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/window_fit.h"
#include "tests/support/stored_records.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using uitest::Click;
using uitest::RunProgram;
using uitest::WaitFor;
using namespace tdp;

using User = std::function<void(rt::Window*)>;

int ListRowCount(rt::Window* w) {
    return uitest::RowCount(w, kAlbumSongList);
}

class AlbumForm : public fixture::CatalogueDir {
public:
    void SetUp() override {
        CatalogueDir::SetUp();
        SettingsFileName = ".\\DIDod98.INI";
        FileUse use{&Album, &Categories, &Media, &Tunedeck};
        use.Open();
        Media.Clear();
        MED.Media = "CD";
        ASSERT_EQ(Media.Add(), 0);
        AddAlbum(1, "Band", "First");
        AddAlbum(2, "Other", "Second");
        for (int t = 1; t <= 3; ++t)
            AddSong(10 + t, 1, t);
        AddSong(20, 2, 5);
    }

    static void AddAlbum(rt::Long id, const std::string& artist, const std::string& album) {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = artist;
        ALB.Album = album;
        ALB.Media = "CD";
        ALB.CDIdentifier = "SERIAL" + std::to_string(id);
        ASSERT_EQ(Album.Add(), 0);
    }
    static void AddSong(rt::Long id, rt::Long album, int track) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.AlbumID = album;
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(track);
        TUN.Title = "Song " + std::to_string(id);
        TUN.Media = "CD";
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    // Reads song `id`, lets `change` set its fields and writes it back.
    static void ChangeSong(rt::Long id, const std::function<void()>& change) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        TUN.ID = id;
        ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
        change();
        ASSERT_EQ(Tunedeck.Put(), 0);
    }
    // Each song as "id:album/track", by number.
    static std::vector<std::string> Songs() {
        std::vector<std::string> out;
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Set(TUN_KEYID);
        while (Tunedeck.Next() == 0)
            out.push_back(std::to_string(TUN.ID) + ":" + std::to_string(TUN.AlbumID) + "/" +
                          std::to_string(TUN.TrackNumber));
        return out;
    }
    static std::vector<AlbumRecord> Albums() { return fixture::AllAlbums(); }

    // One call of the form as a browse makes it; `user` acts once the window is open.
    rt::Long Call(rt::Long request, rt::Long albumId, const User& user,
                  const std::function<void()>& before = {}) {
        rt::Long response = 0;
        RunProgram([&] {
            FileUse use{&Album};
            use.Open();
            Album.Clear();
            if (albumId) {
                ALB.AlbumID = albumId;
                EXPECT_EQ(Album.Get(ALB_KEYALBUMID), 0);
            }
            if (before)
                before();
            const rt::Long caller = rt::Thread();
            rt::Start([&, caller] {
                rt::Window* w = nullptr;
                if (!WaitFor(
                        [&] {
                            w = rt::TopWindow(caller);
                            return w && w->Has(kAlbumSongList);
                        },
                        "the form"))
                    return;
                title_ = w->Title();
                user(w);
                if (!WaitFor([&] { return rt::TopWindow(caller) != w; }, "the form to close"))
                    w->Post(rt::Event::CloseWindow);
            });
            CallRequest = request;
            UpdateAlbum();
            response = CallResponse;
        });
        return response;
    }
    static void ShowSongs(rt::Window* w) {
        w->SetChoice(kAlbumSheet, 2);
        w->Post(rt::Event::NewSelection, kAlbumSheet);
        rt::Yield();
    }
    static void Highlight(rt::Window* w, int row) {
        // Let the list's first fill settle: a highlight set before it ends is taken back.
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        w->SetChoice(kAlbumSongList, row);
        w->Post(rt::Event::NewSelection, kAlbumSongList);
        rt::Yield();
    }

    std::string title_;
};

// A disc of two tracks (4:00 and 3:00) in a simulated drive.
struct DiscInDrive {
    DiscInDrive() {
        rt::cd::TableOfContents toc;
        toc.starts = {150, 150 + 4 * 60 * 75};
        toc.leadOut = 150 + 7 * 60 * 75 + 1; // the device reports the last track a frame short
        rt::cd::SetDrive(std::make_unique<rt::cd::SimDrive>(toc));
    }
    ~DiscInDrive() { rt::cd::SetDrive(std::make_unique<rt::cd::SimDrive>()); }
};

TEST_F(AlbumForm, TheCdButtonsReadTheDiscIntoTheAlbum) {
    DiscInDrive disc;
    std::string xccd, identifier;
    int rows = 0;
    Call(ChangeRequest, 2, [&](rt::Window* w) {
        // "Read": a new identifier for this album, no songs touched.
        Click(w, kAlbumCdRead);
        EXPECT_TRUE(WaitFor([&] { return !Shown().empty(); }, "the read's message"));
        // Again with the same disc: nothing new.
        Click(w, kAlbumCdRead);
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto shown = Shown();
                return !shown.empty() &&
                       shown.back() == "Process complete: CD Identification not updated.";
            },
            "the second read's message"));
        // "Read CD Information": a song per track on this side, and the disc id.
        ShowSongs(w);
        Click(w, kAlbumReadCdInfo);
        WaitFor([&] { return ListRowCount(w) == 3; }, "the tracks listed");
        rows = ListRowCount(w);
        xccd = ALB.XCCD.str();
        identifier = ALB.CDIdentifier.str();
        Click(w, kAlbumOk);
    });
    EXPECT_EQ(rows, 3); // the album's song and the two tracks
    EXPECT_EQ(xccd, "0a01a402");
    EXPECT_NE(identifier, "SERIAL2");
    const auto albums = Albums();
    EXPECT_EQ(albums[1].XCCD.str(), "0a01a402");
}

TEST_F(AlbumForm, TheMoveButtonsRewriteTheTrackOrder) {
    Call(ChangeRequest, 1, [](rt::Window* w) {
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        Highlight(w, 3);
        Click(w, kAlbumMoveTop);
        rt::Yield();
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(title_, "Changing an Album Record");
    EXPECT_EQ(Songs(), (std::vector<std::string>{"11:1/2", "12:1/3", "13:1/1", "20:2/5"}));
}

// The song list's Title and Time columns are worked out from each song as it is read.
TEST_F(AlbumForm, TheSongListShowsDisplayTitlesAndTimeTexts) {
    struct Case {
        rt::Long id;
        std::string title, mix;
        rt::Byte skips;
        rt::Long time;
        std::string shownTitle, shownTime;
    };
    const std::vector<Case> cases = {
        {11, "Plain", "", 0, 20501, "Plain", "3:25"},
        {12, "Marked", "Radio Edit", 1, 372301, "Marked (Skips) (Radio Edit)", "62:03"},
        {13, "Third", "Live", 0, 0, "Third (Live)", ""}, // no time shows blank
    };
    for (const Case& c : cases)
        ChangeSong(c.id, [&] {
            TUN.Title = c.title;
            TUN.Mix = c.mix;
            TUN.Skips = c.skips;
            TUN.Time = c.time;
        });
    std::vector<std::string> titles, times;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        const rt::ListModel* m = w->Model(kAlbumSongList);
        for (int r = 0; r < 3; ++r) {
            titles.push_back(m->CellText(r, 3).trimmed().toStdString());
            times.push_back(m->CellText(r, 4).trimmed().toStdString());
        }
        Click(w, kAlbumCancel);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        ASSERT_LT(i, titles.size());
        EXPECT_EQ(titles[i], cases[i].shownTitle);
        EXPECT_EQ(times[i], cases[i].shownTime);
    }
}

// A release date holds a bare year or a day number: under a date picture the song list and the
// album's entry show a year as that year (through the picture it would be a day in 1806), and
// a year typed into the entry is kept as a year.
TEST_F(AlbumForm, ReleaseYearsShowAndAreTypedAsYearsUnderADatePicture) {
    struct DatePicture {
        DatePicture() { DateFormat = "d2"; }
        ~DatePicture() { DateFormat = ""; }
    } picture;
    struct Case {
        rt::Long id, release;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {11, 1999, "1999"},
        {12, 71266, "02/10/1996"}, // a day number
        {13, 3000, "03/16/1809"},  // the first day number, not a year
    };
    for (const Case& c : cases)
        ChangeSong(c.id, [&] { TUN.ReleaseDate = c.release; });
    {
        FileUse albums{&Album};
        albums.Open();
        Album.Clear();
        ALB.AlbumID = 1;
        ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        ALB.ReleaseDate = 2001;
        ASSERT_EQ(Album.Put(), 0);
    }
    std::string entry;
    std::vector<std::string> shown;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        entry = w->GetText(kAlbumRelease);
        uitest::Type(w, kAlbumRelease, "1987");
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        const rt::ListModel* m = w->Model(kAlbumSongList);
        for (int r = 0; r < 3; ++r)
            shown.push_back(m->CellText(r, 7).trimmed().toStdString());
        Click(w, kAlbumOk);
    });
    EXPECT_EQ(entry, "2001");
    ASSERT_EQ(shown.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].shown) << cases[i].release;
    EXPECT_EQ(Albums()[0].ReleaseDate, 1987);
}

// Under Year Only a day number (entered under a date picture) shows as its day's year, in the
// song list and in the entry; leaving the entry alone keeps the day, typing a year stores it.
TEST_F(AlbumForm, UnderYearOnlyADayNumberShowsAsItsYearAndSurvivesAnUntouchedEntry) {
    struct YearOnly {
        YearOnly() { DateFormat = "n4b"; }
        ~YearOnly() { DateFormat = ""; }
    } picture;
    const struct {
        rt::Long release;
        const char* shown;
    } songs[] = {
        {1999, "1999"},
        {71266, "1996"}, // 10 February 1996
        {0, ""},
    };
    rt::Long id = 11;
    for (const auto& s : songs)
        ChangeSong(id++, [&] { TUN.ReleaseDate = s.release; });
    const struct {
        rt::Long stored;
        const char* typed; // nullptr: the entry is left alone
        const char* shown;
        rt::Long kept;
    } entries[] = {
        {71266, nullptr, "1996", 71266}, // left alone: the day stays
        {71266, "1987", "1996", 1987},   // a year typed over it
        {71266, "1996", "1996", 71266},  // the year it shows: nothing changed
        {1999, "2003", "1999", 2003},    // a bare year
        {0, nullptr, "", 0},             // none
    };
    for (const auto& c : entries) {
        SCOPED_TRACE(std::to_string(c.stored) + " typed " + (c.typed ? c.typed : "nothing"));
        {
            FileUse albums{&Album};
            albums.Open();
            Album.Clear();
            ALB.AlbumID = 1;
            ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
            ALB.ReleaseDate = c.stored;
            ASSERT_EQ(Album.Put(), 0);
        }
        std::string entry;
        std::vector<std::string> shown;
        Call(ChangeRequest, 1, [&](rt::Window* w) {
            entry = w->GetText(kAlbumRelease);
            if (c.typed)
                uitest::Type(w, kAlbumRelease, c.typed);
            ShowSongs(w);
            ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
            const rt::ListModel* m = w->Model(kAlbumSongList);
            for (int r = 0; r < 3; ++r)
                shown.push_back(m->CellText(r, 7).trimmed().toStdString());
            Click(w, kAlbumOk);
        });
        EXPECT_EQ(std::string(rt::Trim(entry)), c.shown);
        EXPECT_EQ(Albums()[0].ReleaseDate, c.kept);
        ASSERT_EQ(shown.size(), std::size(songs));
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], songs[i].shown) << songs[i].release;
    }
}

// Each cell of the song list shows its value whole at the list's font, the side "(1)" of the
// Track column too.
TEST_F(AlbumForm, TheSongListCutsNoValue) {
    windowfit::Faults faults;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        auto* view = qobject_cast<QTreeView*>(w->Widget(kAlbumSongList));
        ASSERT_NE(view, nullptr);
        windowfit::CheckList(view, "the song list", faults);
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(faults, windowfit::Faults{});
}

// A layout the user gave the song list (here a wider Artist column) comes back the next time
// the form opens.
TEST_F(AlbumForm, TheSongListKeepsItsLayoutBetweenCalls) {
    std::string designed, changed, reopened;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ShowSongs(w);
        designed = w->Format(kAlbumSongList);
        changed = designed;
        const auto artist = changed.find("80L(2)|M~Artist~");
        ASSERT_NE(artist, std::string::npos);
        changed.replace(artist, 2, "99");
        w->SetFormat(kAlbumSongList, changed);
        changed = w->Format(kAlbumSongList);
        Click(w, kAlbumCancel);
    });
    ASSERT_NE(changed, designed);
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        reopened = w->Format(kAlbumSongList);
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(reopened, changed);
    // Kept beside the form's position, under the key the list's other layouts use.
    EXPECT_EQ(rt::GetIni(PositionFileName.str(), "UpdateAlbum", "SRCF?Browse:2"), changed);
}

TEST_F(AlbumForm, ADroppedSongIsCopiedAndTheOriginalStays) {
    Call(ChangeRequest, 1, [](rt::Window* w) {
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        rt::EventRecord drop;
        drop.event = rt::Event::Drop;
        drop.control = kAlbumSongList;
        drop.text = "20";
        drop.dragId = "Songs";
        w->Post(drop);
        EXPECT_TRUE(WaitFor([&] { return ListRowCount(w) == 4; }, "the copy listed"));
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(Songs(),
              (std::vector<std::string>{"11:1/1", "12:1/2", "13:1/3", "20:2/5", "21:1/5"}));
}

TEST_F(AlbumForm, ACopyIsNamedAsSuchAndKeepsNoSerialNumber) {
    Call(
        InsertRequest, 0, [](rt::Window* w) { Click(w, kAlbumOk); },
        [] {
            ALB.Artist = "Band";
            ALB.Album = "First";
            ALB.Media = "CD";
            ALB.CDIdentifier = "SERIAL1";
        });
    EXPECT_EQ(title_, "Adding an Album Record");
    const auto albums = Albums();
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(albums[2].AlbumID, 3);
    EXPECT_EQ(albums[2].Album.str(), "First - Copy");
    EXPECT_TRUE(albums[2].CDIdentifier.empty());
    EXPECT_EQ(albums[2].ReleaseDate, rt::YearOf(rt::Today()));
}

TEST_F(AlbumForm, ACancelledNewAlbumLeavesNoSongsForTheNextOne) {
    Messages().Push(2); // keep the songs without an album
    Call(
        InsertRequest, 0,
        [](rt::Window* w) {
            // A song added to the new album meanwhile (as the song form or a CD read would).
            AddSong(30, 3, 1);
            Click(w, kAlbumCancel);
        },
        [] { ALB.Artist = ""; });
    EXPECT_EQ(Albums().size(), 2u);
    EXPECT_EQ(Songs().back(), "30:0/1");
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Cancel New Album: 1 song was added", 0), 0u) << shown[0];
}

// OK pressed on any tab checks the album's fields, a value written by another program
// included; the form stays open.
TEST_F(AlbumForm, OkRefusesARatingAboveTenFromAnyTab) {
    ASSERT_EQ(ExecSql(Album.Path(), "UPDATE records SET Rating = 11 WHERE AlbumID = 1"), "");
    Messages().Push(0);
    const rt::Long response = Call(ChangeRequest, 1, [](rt::Window* w) {
        Click(w, kAlbumOk);
        rt::Yield();
        EXPECT_TRUE(w->IsOpen()) << "the form stays open";
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(response, ResponseCancelled);
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Range Error: The value of Rating must be between 0 and 10.");
}

// The rating spin takes a click on its up arrow and a number typed over it; a number beyond
// 10 is warned about as the field is left.
TEST_F(AlbumForm, TheRatingSpinTakesClicksAndTypedNumbers) {
    auto settle = [] {
        for (int i = 0; i < 10; ++i)
            rt::Yield();
    };
    std::vector<std::string> seen;
    Messages().Push(0);
    const rt::Long response = Call(ChangeRequest, 1, [&](rt::Window* w) {
        w->SetChoice(kAlbumSheet, 6);
        settle();
        QSpinBox* spin = uitest::SpinOf(w, kAlbumRating);
        if (!spin)
            return;
        auto look = [&] {
            settle();
            seen.push_back(std::to_string(spin->value()) + "/" + std::to_string(ALB.Rating));
        };
        uitest::ClickSpinUp(w, kAlbumRating);
        look();
        uitest::TypeInSpin(w, kAlbumRating, "11");
        WaitFor([&] { return !Messages().Asked().empty(); }, "the range warning");
        uitest::TypeInSpin(w, kAlbumRating, "7");
        look();
        Click(w, kAlbumOk);
    });
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(seen, (std::vector<std::string>{"1/1", "7/7"}));
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Range Error: The value of Rating must be between 0 and 10."});
    EXPECT_EQ(Albums().at(0).Rating, 7);
}

TEST_F(AlbumForm, ASecondAlbumOfTheSameTitleAndArtistIsRefused) {
    Messages().Push(0);
    const rt::Long response = Call(InsertRequest, 0, [](rt::Window* w) {
        uitest::Type(w, kAlbumArtist, "OTHER");
        uitest::Type(w, kAlbumAlbum, "second");
        Click(w, kAlbumOk);
        rt::Yield();
        EXPECT_TRUE(w->IsOpen()) << "the form stays open";
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(response, ResponseCancelled);
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find("Album"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].rfind("Duplicate Key Error", 0), 0u) << shown[0];
    EXPECT_EQ(Albums().size(), 2u);
}

TEST_F(AlbumForm, TheDittoKeyBringsBackTheLastCompletedAlbumsField) {
    Call(ChangeRequest, 1, [](rt::Window* w) {
        uitest::Type(w, kAlbumFileNumber, "FN-7");
        Click(w, kAlbumOk);
    });
    std::string fileNumber, notes;
    Call(ChangeRequest, 2, [&](rt::Window* w) {
        for (int control : {kAlbumFileNumber, kAlbumNotes}) {
            rt::EventRecord key;
            key.event = rt::Event::AlertKey;
            key.control = control;
            key.keyCode = rt::key::CtrlQuoteLeft;
            w->Post(key);
            rt::Yield();
        }
        fileNumber = ALB.FileNumber.str();
        notes = ALB.Notes;
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(fileNumber, "FN-7");
    EXPECT_EQ(notes, "");
}

TEST_F(AlbumForm, SwapOrderOfArtistNameTwiceGivesTheNameBack) {
    std::vector<std::string> seen;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        uitest::Type(w, kAlbumArtist, "John Smith");
        Click(w, kAlbumSwapName);
        rt::Yield();
        seen.push_back(ALB.Artist.str());
        Click(w, kAlbumSwapName);
        rt::Yield();
        seen.push_back(ALB.Artist.str());
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Smith, John", "John Smith"}));
}

// A song form that records how it was called and answers as told.
struct FakeSongForm {
    std::vector<std::string> calls; // "request:song:in transaction"
    std::vector<std::string> answers;
    std::vector<rt::Long> albums; // the album in the buffer at each call
    bool readsOtherAlbum = false; // as the form's album lookup may leave another album read
    void operator()() {
        ProcedureScope scope;
        calls.push_back(std::to_string(scope.Request()) + ":" + std::to_string(TUN.ID) + ":" +
                        (rt::InTransaction() ? "held" : "free"));
        albums.push_back(ALB.AlbumID);
        if (readsOtherAlbum) {
            ALB.AlbumID = 99;
            ALB.Album = "Another";
        }
        const std::string answer = answers.empty() ? "Cancel" : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        FormAnswer = answer;
        if (scope.Request() == DeleteRequest && answer == "OK") {
            if (Tunedeck.Delete() == 0)
                scope.Respond(ResponseCompleted);
        } else if (scope.Request() == InsertRequest && answer == "OK") {
            // A new song numbered after the last of the side, as the song form numbers it.
            TUN.ID = 50;
            TUN.Side = 1;
            TUN.TrackNumber = 4;
            TUN.Title = "New";
            if (Tunedeck.Add() == 0)
                scope.Respond(ResponseCompleted);
        } else if (answer == "OK") {
            scope.Respond(ResponseCompleted);
        }
    }
};

class AlbumFormSongs : public AlbumForm {
public:
    void SetUp() override {
        AlbumForm::SetUp();
        RegisterProcedure("UpdateSong", [this] { songForm(); });
    }
    void TearDown() override {
        RegisterSongForm();
        AlbumForm::TearDown();
    }
    FakeSongForm songForm;
};

// The songs are edited one after another while each form ends with OK; no write
// transaction is held while a form waits for its user.
TEST_F(AlbumFormSongs, EditAllSongsStopsAtTheFirstFormNotLeftWithOk) {
    songForm.answers = {"OK", "Cancel", "OK"};
    Call(ChangeRequest, 1, [](rt::Window* w) {
        ShowSongs(w);
        Click(w, kAlbumEditAll);
        rt::Yield();
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(songForm.calls, (std::vector<std::string>{"2:11:free", "2:12:free"}));
}

// A song form that leaves another album in the buffer neither cuts the run short nor takes
// the album context of the next song, and the album form keeps its own album.
TEST_F(AlbumFormSongs, EditAllSongsKeepsTheAlbumWhateverASongFormRead) {
    songForm.answers = {"OK", "OK", "OK"};
    songForm.readsOtherAlbum = true;
    rt::Long albumAfter = 0;
    std::string titleAfter;
    Call(ChangeRequest, 1, [&](rt::Window* w) {
        ShowSongs(w);
        Click(w, kAlbumEditAll);
        rt::Yield();
        albumAfter = ALB.AlbumID;
        titleAfter = rt::RTrim(ALB.Album.str());
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(songForm.calls, (std::vector<std::string>{"2:11:free", "2:12:free", "2:13:free"}));
    EXPECT_EQ(songForm.albums, (std::vector<rt::Long>{1, 1, 1}));
    EXPECT_EQ(albumAfter, 1);
    EXPECT_NE(titleAfter, "Another");
}

TEST_F(AlbumFormSongs, DeleteClosesTheGapAndCopyHandsTheSongFormTheHighlightedSong) {
    songForm.answers = {"OK", "Cancel"};
    Call(ChangeRequest, 1, [](rt::Window* w) {
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        Highlight(w, 2);
        Click(w, kAlbumSongDelete);
        EXPECT_TRUE(WaitFor([&] { return ListRowCount(w) == 2; }, "the song gone"));
        Highlight(w, 2);
        Click(w, kAlbumSongCopy);
        rt::Yield();
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(Songs(), (std::vector<std::string>{"11:1/1", "13:1/2", "20:2/5"}));
    // Delete of song 12, then a copy (the song form's SelectRequest) of song 13.
    EXPECT_EQ(songForm.calls, (std::vector<std::string>{"3:12:free", "4:13:free"}));
}

TEST_F(AlbumFormSongs, AnAddedSongGoesBehindTheHighlightedSong) {
    songForm.answers = {"OK"};
    Call(ChangeRequest, 1, [](rt::Window* w) {
        ShowSongs(w);
        ASSERT_TRUE(WaitFor([&] { return ListRowCount(w) == 3; }, "three songs"));
        Highlight(w, 1);
        Click(w, kAlbumSongAdd);
        EXPECT_TRUE(WaitFor([&] { return ListRowCount(w) == 4; }, "the new song listed"));
        Click(w, kAlbumCancel);
    });
    EXPECT_EQ(Songs(),
              (std::vector<std::string>{"11:1/1", "12:1/3", "13:1/4", "20:2/5", "50:1/2"}));
}

} // namespace
