// The two album browses over a small catalogue with accented names: the five orders and the
// two category ranges, the locators, queries on album, song and category fields (alone, over
// a range, with AND and OR), the album form and report calls, the popups, the songs of the
// highlighted album, Edit All Songs, and both windows as the user meets them.
#include "catalogue/albums/album_browse_member.h"
#include "catalogue/albums/album_query.h"
#include "catalogue/albums/album_song_pane.h"
#include "catalogue/albums/album_songs.h"
#include "catalogue/albums/album_tab.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "runtime/ini/ini.h"
#include "runtime/querywiz/texts.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/engines/browse_page.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QTabWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using rt::querywiz::Condition;
using rt::querywiz::Link;
using rt::querywiz::Op;
using rt::querywiz::WizardModel;
using Ids = std::vector<rt::Long>;

using Page = fixture::BrowsePage;

struct AlbumRow {
    rt::Long id;
    const char* artist;
    const char* album;
    const char* fileNumber;
    int category;
};

// Album 4 has no file number (it is not in the file-number key), album 5 no category.
const AlbumRow kAlbums[] = {
    {1, "Émile Zola", "Été", "CD-002", 2},  {2, "abba", "Arrival", "CD-001", 1},
    {3, "Björk", "Homogenic", "LP-001", 1}, {4, "Zoë", "Ödland", "", 2},
    {5, "björk", "Post", "T-1", 0},
};

struct SongRow {
    rt::Long id;
    const char* title;
    rt::Long albumId;
    rt::Byte side;
    rt::Byte track;
    rt::Long bpm;
};

// Album 2 has no songs; song 5 belongs to no album.
const SongRow kSongs[] = {
    {1, "Été", 1, 1, 1, 120},        {2, "Nuit", 1, 2, 1, 90},   {3, "Jóga", 3, 1, 1, 100},
    {4, "Army of Me", 5, 1, 1, 140}, {5, "Ärger", 0, 1, 1, 110}, {6, "Jóga", 1, 1, 2, 95},
};

class AlbumBrowseTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        tdp::SettingsFileName = ".\\albums.ini";
        rt::querywiz::SetQueryWizardTexts();
        files_.Open();
        for (const auto& a : kAlbums) {
            Album.Clear();
            ALB.AlbumID = a.id;
            ALB.Artist = a.artist;
            ALB.Album = a.album;
            ALB.FileNumber = a.fileNumber;
            ALB.CategoryID.SetScaled(a.category);
            ASSERT_EQ(Album.Add(), 0);
        }
        for (const auto& s : kSongs) {
            Tunedeck.Clear();
            TUN.ID = s.id;
            TUN.Title = s.title;
            TUN.Artist = "someone";
            TUN.AlbumID = s.albumId;
            TUN.Side = s.side;
            TUN.TrackNumber = s.track;
            TUN.BeatsPerMinute = s.bpm;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        for (auto [id, name] : {std::pair{1, "Pop"}, {2, "Jazz"}}) {
            Categories.Clear();
            CAT.CategoryID.SetScaled(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        for (const char* name : {"UpdateAlbum", "AlbumWizard", "CDDBWizard", "ReportSongsOfAlbum",
                                 "LabelWizard", "ReportCDFlapPages"}) {
            tdp::RegisterProcedure(name, [this, name] {
                calls_.push_back({name, tdp::CallRequest, ALB.AlbumID, ALB.Album.str(),
                                  ALB.CategoryID.Scaled()});
                tdp::CallRequest = 0;
                tdp::CallResponse = tdp::ResponseCancelled;
            });
        }
        Open(tdp::AlbumWindow::Albums);
    }
    void TearDown() override {
        rt::querywiz::SetWizardRunner({});
        songs_.reset();
        pane_.reset();
        engine_.reset();
        albums_.reset();
        files_.Release();
        CatalogueDir::TearDown();
    }

    void Open(tdp::AlbumWindow window) {
        songs_.reset();
        pane_.reset();
        engine_.reset();
        albums_ = std::make_unique<tdp::AlbumBrowse>(window);
        engine_ = std::make_unique<tdp::BrowseEngine>(albums_->Member(), page_);
        albums_->Attach(*engine_);
        engine_->Open();
        engine_->OpenedWindow();
    }
    // The song list beside the albums, as "Browse Albums and Songs" has it.
    void OpenSongs() {
        pane_ = std::make_unique<tdp::AlbumSongPane>(*engine_, [](int) {});
        songs_ = std::make_unique<tdp::BrowseEngine>(pane_->Member(), songPage_);
        songs_->Open();
        songs_->OpenedWindow();
    }
    // Album numbers of the page, top to bottom.
    Ids AlbumIds() const {
        Ids out;
        for (const auto& r : page_.rows)
            out.push_back(r.values[6].ToInt());
        return out;
    }
    rt::Long Highlighted() const {
        return page_.highlighted ? page_.rows[page_.highlighted - 1].values[6].ToInt() : 0;
    }
    Ids SongIds() const {
        Ids out;
        for (const auto& r : songPage_.rows)
            out.push_back(r.values[10].ToInt());
        return out;
    }
    void Type(const std::string& text) {
        for (char c : text)
            engine_->Typed(std::string(1, c));
    }
    // The wizard as the user would leave it: these conditions, then Finish.
    static void Answer(std::vector<Condition> conditions) {
        rt::querywiz::SetWizardRunner([conditions](WizardModel& m, std::string& filter) {
            for (const auto& c : conditions)
                EXPECT_TRUE(m.Add(c)) << c.field;
            return m.Finish(filter);
        });
    }

    struct Call {
        std::string procedure;
        rt::Long request;
        rt::Long albumId;
        std::string album;
        std::int64_t category;
    };
    tdp::FileUse files_{&Album, &Categories, &Tunedeck};
    Page page_, songPage_;
    std::unique_ptr<tdp::AlbumBrowse> albums_;
    std::unique_ptr<tdp::BrowseEngine> engine_;
    std::unique_ptr<tdp::AlbumSongPane> pane_;
    std::unique_ptr<tdp::BrowseEngine> songs_;
    std::vector<Call> calls_;
};

TEST_F(AlbumBrowseTest, FiveOrdersAndTheTwoCategoryRanges) {
    const struct {
        int tab;
        int category; // picked last in the category list
        Ids ids;
    } orders[] = {
        // Folded code points: "été" and "ödland" after every plain letter.
        {tdp::kByAlbumName, 0, {2, 3, 5, 1, 4}},
        {tdp::kByAlbumArtist, 0, {2, 3, 5, 4, 1}},  // björk's two by album
        {tdp::kByAlbumFileNumber, 0, {2, 1, 3, 5}}, // a blank file number is not listed
        {tdp::kByAlbumCategory, 1, {2, 3}},
        {tdp::kByAlbumCategoryArtist, 2, {4, 1}},
        {tdp::kByAlbumCategory, 2, {1, 4}}, // another category picked: its albums
    };
    for (const auto& o : orders) {
        CAT.CategoryID.SetScaled(o.category);
        engine_->TabChosen(o.tab);
        EXPECT_EQ(AlbumIds(), o.ids) << "tab " << o.tab + 1 << " category " << o.category;
    }
    EXPECT_EQ(page_.rows[0].values[0].ToText(), "Émile Zola");
    EXPECT_EQ(page_.rows[1].values[1].ToText(), "Ödland");
}

TEST_F(AlbumBrowseTest, LocatorsFindTheFirstAlbumAtOrAfterTheText) {
    const struct {
        int tab;
        int category;
        const char* typed;
        rt::Long album;
    } cases[] = {
        {tdp::kByAlbumName, 0, "ho", 3},           {tdp::kByAlbumName, 0, "\xC3\xB6", 4}, // "ö"
        {tdp::kByAlbumArtist, 0, "BJ", 3},         {tdp::kByAlbumFileNumber, 0, "L", 3},
        {tdp::kByAlbumFileNumber, 0, "Z", 5},      // past the last: the last
        {tdp::kByAlbumCategory, 2, "\xC3\x96", 4}, // "Ö", inside the category
        {tdp::kByAlbumCategoryArtist, 1, "z", 3},  // beyond the range: its last album
    };
    for (const auto& c : cases) {
        CAT.CategoryID.SetScaled(c.category);
        // Another tab first: coming back starts a fresh locator.
        engine_->TabChosen(c.tab == tdp::kByAlbumName ? tdp::kByAlbumArtist : tdp::kByAlbumName);
        engine_->TabChosen(c.tab);
        const std::string typed = c.typed;
        if (static_cast<unsigned char>(typed[0]) >= 0x80)
            engine_->Typed(typed);
        else
            Type(typed);
        EXPECT_EQ(Highlighted(), c.album) << "tab " << c.tab + 1 << " typed " << c.typed;
        EXPECT_EQ(engine_->LocatorText(), typed);
    }
    // The category range stays: nothing of another category came in.
    EXPECT_EQ(AlbumIds(), (Ids{2, 3}));
}

TEST_F(AlbumBrowseTest, QueriesOnSongAndCategoryFieldsTestTheAlbumsOwnRecords) {
    using L = Link;
    const struct {
        const char* what;
        std::vector<Condition> conditions;
        Ids ids; // in album-name order
    } cases[] = {
        {"a song's title", {{L::And, "TUN:Title", Op::Equal, "jóga"}}, {3, 1}},
        {"one song meets both",
         {{L::And, "TUN:Title", Op::Equal, "Jóga"},
          {L::And, "TUN:BeatsPerMinute", Op::GreaterEqual, "100"}},
         {3}}, // album 1's "Jóga" is slower; its fast song has another title
        {"album and song",
         {{L::And, "ALB:Artist", Op::BeginsWith, "é"}, {L::And, "TUN:Side", Op::Equal, "2"}},
         {1}},
        {"song or album",
         {{L::And, "TUN:Title", Op::Equal, "army of me"},
          {L::Or, "ALB:Album", Op::Equal, "Arrival"}},
         {2, 5}},
        {"the category's name", {{L::And, "CAT:Category", Op::Equal, "jazz"}}, {1, 4}},
        {"a song without", {{L::And, "TUN:Title", Op::NotContains, "a"}}, {1}},
        {"an album's field alone", {{L::And, "ALB:FileNumber", Op::BeginsWith, "cd"}}, {2, 1}},
        {"no song matches", {{L::And, "TUN:Title", Op::Equal, "nobody"}}, {}},
        {"every song matches", {{L::And, "TUN:Title", Op::NotEqual, "nobody"}}, {3, 5, 1}},
    };
    TUN.ID = 42; // the song buffer is left as it was
    CAT.CategoryID.SetScaled(1);
    for (const auto& c : cases) {
        Answer(c.conditions);
        albums_->Query();
        EXPECT_EQ(AlbumIds(), c.ids) << c.what;
        EXPECT_TRUE(albums_->ResetEnabled()) << c.what;
        EXPECT_EQ(TUN.ID, 42) << c.what;
        EXPECT_EQ(CAT.CategoryID.Scaled(), 1) << c.what;
    }
    // Over the category range: only its albums with such a song.
    Answer({{Link::And, "TUN:Title", Op::Equal, "Jóga"}});
    albums_->Query();
    engine_->TabChosen(tdp::kByAlbumCategory);
    EXPECT_EQ(AlbumIds(), (Ids{3}));
    // Reset brings every album of the range back.
    albums_->ResetQuery();
    EXPECT_EQ(AlbumIds(), (Ids{2, 3}));
    EXPECT_FALSE(albums_->ResetEnabled());
    EXPECT_EQ(albums_->QueryText(), "");
}

// The albums a song query lets through are found from the songs once; a song written later
// (here, or by another station) is seen at the next read, whichever way it turns.
TEST_F(AlbumBrowseTest, AlbumsPassingBySongsFollowTheSongFile) {
    Answer({{Link::And, "TUN:Title", Op::Equal, "nuit"}});
    albums_->Query();
    EXPECT_EQ(AlbumIds(), (Ids{1}));

    Tunedeck.Clear();
    TUN.ID = 7;
    TUN.Title = "Nuit";
    TUN.AlbumID = 3;
    ASSERT_EQ(Tunedeck.Add(), 0);
    engine_->Refresh(true);
    EXPECT_EQ(AlbumIds(), (Ids{3, 1}));

    sqlite3* station = nullptr;
    ASSERT_EQ(sqlite3_open("tdpdata.tps", &station), SQLITE_OK);
    const int deleted =
        sqlite3_exec(station, "DELETE FROM records WHERE ID = 2", nullptr, nullptr, nullptr);
    sqlite3_close(station);
    ASSERT_EQ(deleted, SQLITE_OK);
    engine_->Refresh(true);
    EXPECT_EQ(AlbumIds(), (Ids{3}));
    // Asked again, the query lists the albums as the songs are now.
    Answer({{Link::And, "TUN:Title", Op::Equal, "nuit"}});
    albums_->Query();
    EXPECT_EQ(AlbumIds(), (Ids{3}));
}

// Many albums with a passing song: the first albums are asked one by one, the rest from one
// pass over the songs; either way the same albums pass, before and after a write.
TEST_F(AlbumBrowseTest, ManyPassingAlbumsAreAskedOneByOneThenFoundInOnePass) {
    ASSERT_EQ(Tunedeck.Stream(), 0);
    for (int i = 0; i < 1200; ++i) { // albums 100, 102 ... 2498 have a fast song
        Tunedeck.Clear();
        TUN.ID = 100 + i;
        TUN.AlbumID = 100 + 2 * i;
        TUN.BeatsPerMinute = 200;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    ASSERT_EQ(Tunedeck.Flush(), 0);
    tdp::AlbumQuery q;
    ASSERT_TRUE(q.Set("(TUN:BeatsPerMinute >= 200)"));
    EXPECT_EQ(q.ViewFilter(), "") << "too many albums to list";
    auto passing = [&] {
        Ids out;
        for (rt::Long id = 1; id <= 2600; ++id) {
            ALB.AlbumID = id;
            if (q.Accepts())
                out.push_back(id);
        }
        return out;
    };
    Ids expected;
    for (rt::Long id = 100; id <= 2498; id += 2)
        expected.push_back(id);
    EXPECT_EQ(passing(), expected);
    EXPECT_EQ(passing(), expected);

    Tunedeck.Clear();
    TUN.ID = 99;
    TUN.AlbumID = 2555;
    TUN.BeatsPerMinute = 210;
    ASSERT_EQ(Tunedeck.Add(), 0);
    expected.push_back(2555);
    EXPECT_EQ(passing(), expected);
}

TEST(AlbumQuerySplit, OrThenAndAtTheTopLevelOnly) {
    const struct {
        const char* filter;
        std::vector<std::vector<std::string>> parts;
    } cases[] = {
        {"", {}},
        {"(a = 1)", {{"(a = 1)"}}},
        {"(a = 1) AND (b = 2) OR (c = 3)", {{"(a = 1)", "(b = 2)"}, {"(c = 3)"}}},
        // Words inside quotes, names and parentheses are not operators.
        {"(UPPER(TUN:Title) = UPPER('rock AND roll')) and (x = 'it''s OR')",
         {{"(UPPER(TUN:Title) = UPPER('rock AND roll'))", "(x = 'it''s OR')"}}},
        {"(TUN:ORDER = 1 OR b = 2) AND NOT c = \"d OR e\"",
         {{"(TUN:ORDER = 1 OR b = 2)", "NOT c = \"d OR e\""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tdp::SplitQuery(c.filter), c.parts) << c.filter;
}

TEST_F(AlbumBrowseTest, AFilterThatDoesNotParseLeavesTheQueryInForce) {
    ASSERT_EQ(albums_->ApplyQuery("(UPPER(TUN:Title) = UPPER('Nuit'))"), 0);
    EXPECT_EQ(AlbumIds(), (Ids{1}));
    Shown();
    EXPECT_EQ(albums_->ApplyQuery("(TUN:Title = )"), 36);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(AlbumIds(), (Ids{1}));
    EXPECT_EQ(albums_->QueryText(), "(UPPER(TUN:Title) = UPPER('Nuit'))");
}

TEST_F(AlbumBrowseTest, FormCallsAddCopyAndTheCategoryOfTheTab) {
    CAT.CategoryID.SetScaled(2);
    engine_->TabChosen(tdp::kByAlbumCategoryArtist);
    engine_->NewSelection(2); // Émile Zola
    engine_->PressInsert();
    albums_->Copy();
    engine_->PressChange();
    engine_->TabChosen(tdp::kByAlbumName);
    engine_->PressInsert();
    ASSERT_EQ(calls_.size(), 4u);
    // Add on a category tab: a cleared album of the tab's category.
    EXPECT_EQ(calls_[0].request, tdp::InsertRequest);
    EXPECT_EQ(calls_[0].album, "");
    EXPECT_EQ(calls_[0].category, 2);
    // Copy: an insert that starts from the highlighted album.
    EXPECT_EQ(calls_[1].request, tdp::InsertRequest);
    EXPECT_EQ(calls_[1].album, "Été");
    EXPECT_EQ(calls_[2].request, tdp::ChangeRequest);
    EXPECT_EQ(calls_[2].albumId, 1);
    EXPECT_EQ(calls_[3].album, "");
    EXPECT_EQ(calls_[3].category, 0);

    // A completed copy is listed and highlighted.
    tdp::RegisterProcedure("UpdateAlbum", [] {
        ALB.AlbumID = 9;
        ALB.Album = std::string(ALB.Album.str()) + " - Copy";
        EXPECT_EQ(Album.Add(), 0);
        tdp::CallResponse = tdp::ResponseCompleted;
    });
    engine_->NewSelection(2); // Homogenic
    albums_->Copy();
    EXPECT_EQ(Highlighted(), 9);
    EXPECT_EQ(AlbumIds(), (Ids{2, 3, 9, 5, 1, 4}));
}

TEST_F(AlbumBrowseTest, PopupsOfBothWindowsAndWhatTheirItemsCall) {
    engine_->RightClick();
    EXPECT_EQ(page_.popup, "&Add|&Change|&Delete|-|Cop&y|-|Album Wi&zard|-|&Print|-|"
                           "Create Label...|Quick CD Cover");
    const struct {
        int item;
        const char* procedure;
        rt::Long request;
    } albumItems[] = {{5, "AlbumWizard", tdp::InsertRequest},
                      {6, "ReportSongsOfAlbum", 0},
                      {7, "LabelWizard", 0},
                      {8, "ReportCDFlapPages", 0}};
    for (const auto& i : albumItems) {
        calls_.clear();
        engine_->NewSelection(4); // Été
        page_.popupAnswer = i.item;
        engine_->RightClick();
        ASSERT_EQ(calls_.size(), 1u) << i.item;
        EXPECT_EQ(calls_[0].procedure, i.procedure);
        EXPECT_EQ(calls_[0].request, i.request);
        EXPECT_EQ(calls_[0].albumId, 1) << i.procedure; // the highlighted album
    }
    EXPECT_EQ(tdp::PageStyle.str(), "Flap");
    EXPECT_EQ(tdp::StartingFileNumber.str(), "-1");
    EXPECT_EQ(tdp::EndingFileNumber.str(), "-1");

    // The other window: a shorter popup, and on an empty list the CD insert finds no album
    // whatever another window left in the buffer.
    Open(tdp::AlbumWindow::AlbumsAndSongs);
    Answer({{Link::And, "ALB:Album", Op::Equal, "nothing"}});
    albums_->Query();
    ASSERT_TRUE(AlbumIds().empty());
    calls_.clear();
    ALB.AlbumID = 3;
    page_.popupAnswer = 7;
    engine_->RightClick();
    EXPECT_EQ(page_.popup,
              "&Add|~&Change|~&Delete|-|~Cop&y|-|Wi&zard|-|Create Label...|Quick CD Insert");
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].procedure, "ReportCDFlapPages");
    EXPECT_EQ(calls_[0].albumId, 0);
    calls_.clear();
    page_.popupAnswer = 6;
    engine_->RightClick();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].procedure, "LabelWizard");
}

TEST_F(AlbumBrowseTest, TheSongListFollowsTheHighlightedAlbum) {
    Open(tdp::AlbumWindow::AlbumsAndSongs);
    OpenSongs();
    const struct {
        int row; // on the album tab: Arrival, Homogenic, Post, Été, Ödland
        Ids songs;
    } cases[] = {
        {1, {}},        // no songs
        {4, {1, 6, 2}}, // side and track order
        {2, {3}},
        {5, {}},
    };
    for (const auto& c : cases) {
        engine_->NewSelection(c.row);
        songs_->Refresh(false);
        EXPECT_EQ(SongIds(), c.songs) << "row " << c.row;
    }
    // Typing a side's number goes to its first song.
    engine_->NewSelection(4);
    songs_->Refresh(false);
    songs_->Typed("2");
    EXPECT_EQ(songPage_.rows[songPage_.highlighted - 1].values[10].ToInt(), 2);
    // No album listed: no songs, not those filed under no album.
    Answer({{Link::And, "ALB:Album", Op::Equal, "nothing"}});
    albums_->Query();
    songs_->Refresh(false);
    EXPECT_TRUE(SongIds().empty());
    albums_->ResetQuery();
    songs_->Refresh(false);
    EXPECT_EQ(SongIds(), (Ids{})); // Arrival again, at the top
    EXPECT_EQ(pane_->ShownAlbum(), 2);
}

TEST_F(AlbumBrowseTest, EditAllSongsLeavesTheSongFileFreeAndSetsTheFormsContext) {
    struct Seen {
        rt::Long song;
        rt::Byte mode;
        rt::Long request;
        bool writable; // another station could write the song file meanwhile
    };
    std::vector<Seen> seen;
    int answerOkUntil = 99;
    tdp::RegisterProcedure("UpdateSong", [&] {
        sqlite3* db = nullptr;
        sqlite3_open("tdpdata.tps", &db);
        sqlite3_busy_timeout(db, 0);
        const bool writable =
            sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        seen.push_back({TUN.ID, tdp::SongFormMode, tdp::CallRequest, writable});
        tdp::SongFormMode = 3; // as an album wizard the form started would leave it
        ALB.AlbumID = 77;      // and another album read meanwhile
        tdp::CallRequest = 0;
        tdp::FormAnswer = static_cast<int>(seen.size()) <= answerOkUntil ? "OK" : "Cancel";
    });
    for (int okUntil : {99, 1}) {
        seen.clear();
        answerOkUntil = okUntil;
        Album.Clear();
        ALB.AlbumID = 1;
        ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        tdp::EditAllAlbumSongs();
        const Ids expected = okUntil == 99 ? Ids{1, 6, 2} : Ids{1, 6};
        ASSERT_EQ(seen.size(), expected.size()) << okUntil;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].song, expected[i]);
            EXPECT_EQ(seen[i].mode, 1);
            EXPECT_EQ(seen[i].request, tdp::ChangeRequest);
            EXPECT_TRUE(seen[i].writable) << "song " << seen[i].song;
        }
    }
}

TEST_F(AlbumBrowseTest, TheTabIsWrittenAlwaysAndReadOnlyWithSaveLastTab) {
    tdp::WriteAlbumTab(4);
    EXPECT_EQ(rt::GetIniLong(".\\albums.ini", "Settings", "AlbumTab", 0), 4);
    const struct {
        rt::Byte saveLastTab;
        int stored;
        int expected;
    } cases[] = {{1, 4, 4}, {0, 4, 1}, {1, 6, 1}, {1, 0, 1}};
    for (const auto& c : cases) {
        tdp::SaveLastTab = c.saveLastTab;
        tdp::WriteAlbumTab(c.stored);
        EXPECT_EQ(tdp::ReadAlbumTab(1), c.expected) << c.stored;
    }
}

// Both windows as the user meets them: the titles, the category button of the category
// tabs, the songs of the highlighted album, and the tab written at close.
TEST_F(AlbumBrowseTest, TheWindowsStartedByName) {
    engine_.reset();
    albums_.reset();
    tdp::RegisterAlbumBrowses();
    tdp::SaveLastTab = 1;
    tdp::WriteAlbumTab(4);
    bool categoryShown = false, categoryHiddenOnArtist = false;
    std::vector<int> songRows;
    std::string bothTitle;
    uitest::RunProgram([&] {
        const rt::Long program = rt::Thread();
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Albums - 5 entries");
            if (!w)
                return;
            for (int i = 0; i < 50; ++i)
                rt::Yield();
            categoryShown = !w->Hidden(tdp::kAlbumBrowseSelectCategory);
            qobject_cast<QTabWidget*>(w->Widget(tdp::kBrowseSheet))
                ->setCurrentIndex(tdp::kByAlbumArtist);
            for (int i = 0; i < 50; ++i)
                rt::Yield();
            categoryHiddenOnArtist = w->Hidden(tdp::kAlbumBrowseSelectCategory);
            rt::Post(rt::Event::CloseWindow, 0, program);
        });
        tdp::CallProcedure("BrowseAlbums");
    });
    EXPECT_TRUE(categoryShown);
    EXPECT_TRUE(categoryHiddenOnArtist);
    EXPECT_EQ(tdp::ReadAlbumTab(1), tdp::kByAlbumArtist + 1);

    uitest::RunProgram([&] {
        const rt::Long program = rt::Thread();
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Albums (5) and Songs (6)");
            if (!w)
                return;
            for (int i = 0; i < 50; ++i)
                rt::Yield();
            bothTitle = w->Title();
            // Artist order: abba, Björk, björk, Zoë, Émile Zola.
            for (int row : {5, 2}) {
                w->SetChoice(tdp::kBrowseList, row);
                w->Post(rt::Event::NewSelection, tdp::kBrowseList);
                for (int i = 0; i < 50; ++i)
                    rt::Yield();
                songRows.push_back(
                    w->VisibleRows(tdp::kAlbumBrowseSongList) > 0
                        ? static_cast<int>(w->Model(tdp::kAlbumBrowseSongList)->rowCount())
                        : -1);
            }
            rt::Post(rt::Event::CloseWindow, 0, program);
        });
        tdp::CallProcedure("BrowseAlbumsAndSongs");
    });
    EXPECT_EQ(bothTitle, "Albums (5) and Songs (6)");
    EXPECT_EQ(songRows, (std::vector<int>{3, 1}));
    EXPECT_EQ(tdp::ReadAlbumTab(1), tdp::kByAlbumArtist + 1);
}

} // namespace
