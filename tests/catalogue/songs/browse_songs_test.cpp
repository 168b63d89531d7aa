// The song browse over a small catalogue with accented names: its eight orders with the
// songs' albums and categories joined in, the media and category ranges, the locators,
// the query (alone and over a range), the song form and album calls, the drag value, the
// date pictures and the tab kept across runs.
#include "catalogue/songs/browse_songs.h"
#include "catalogue/songs/song_tab.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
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
#include <string>
#include <vector>

namespace {

using rt::querywiz::Condition;
using rt::querywiz::Link;
using rt::querywiz::Op;
using rt::querywiz::WizardModel;

using Page = fixture::BrowsePage;

struct SongRow {
    rt::Long id;
    const char* artist;
    const char* title;
    const char* album;
    const char* media;
    const char* fileNumber;
    rt::Long category;
    rt::Byte chart;
    rt::Long bpm;
    const char* udk;
    rt::Long albumId;
};

// Song 3 has no album, song 4 an album and a category that are not in their files.
const SongRow kSongs[] = {
    {1, "Émile Zola", "Été", "Étoile", "CD", "CD-002", 2, 3, 120, "b", 1},
    {2, "abba", "Waterloo", "Arrival", "cd", "CD-001", 1, 1, 140, "a", 2},
    {3, "Björk", "Jóga", "Homogenic", "LP", "LP-001", 1, 12, 90, "c", 0},
    {4, "Zoë", "Ärger", "Ödland", "CD", "CD-003", 9, 2, 100, "", 99},
    {5, "björk", "Army of Me", "Post", "Tape", "T-1", 2, 0, 0, "d", 3},
};

class SongBrowseTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        tdp::SettingsFileName = ".\\songs.ini";
        rt::querywiz::SetQueryWizardTexts();
        files_.Open();
        for (const auto& s : kSongs) {
            Tunedeck.Clear();
            TUN.ID = s.id;
            TUN.Artist = s.artist;
            TUN.Title = s.title;
            TUN.Album = s.album;
            TUN.Media = s.media;
            TUN.FileNumber = s.fileNumber;
            TUN.CategoryID = s.category;
            TUN.ChartNumber = s.chart;
            TUN.BeatsPerMinute = s.bpm;
            TUN.UserDefinedKeyField = s.udk;
            TUN.AlbumID = s.albumId;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        for (int id : {1, 2, 3}) {
            Album.Clear();
            ALB.AlbumID = id;
            ALB.Album = std::string("album ") + std::to_string(id);
            ALB.Artist = kSongs[id - 1].artist;
            ASSERT_EQ(Album.Add(), 0);
        }
        for (auto [id, name] : {std::pair{1, "Pop"}, {2, "Jazz"}}) {
            Categories.Clear();
            CAT.CategoryID.SetScaled(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        tdp::RegisterProcedure("UpdateSong", [this] {
            calls_.push_back({"UpdateSong", tdp::CallRequest, tdp::SongFormMode, TUN.ID,
                              TUN.CategoryID, TUN.Media.str(), ALB.AlbumID});
            tdp::CallRequest = 0;
            tdp::CallResponse = tdp::ResponseCancelled;
        });
        tdp::RegisterProcedure("UpdateAlbum", [this] {
            calls_.push_back({"UpdateAlbum", tdp::CallRequest, tdp::SongFormMode, TUN.ID,
                              TUN.CategoryID, ALB.Album.str(), ALB.AlbumID});
            tdp::CallRequest = 0;
            tdp::CallResponse = tdp::ResponseCancelled;
        });
        songs_ = std::make_unique<tdp::SongBrowse>();
        engine_ = std::make_unique<tdp::BrowseEngine>(songs_->Member(), page_);
        songs_->Attach(*engine_);
        engine_->Open();
        engine_->OpenedWindow();
    }
    void TearDown() override {
        rt::querywiz::SetWizardRunner({});
        engine_.reset();
        songs_.reset();
        files_.Release();
        CatalogueDir::TearDown();
    }

    // Song numbers of the page, top to bottom.
    std::vector<rt::Long> Ids() const {
        std::vector<rt::Long> out;
        for (const auto& r : page_.rows)
            out.push_back(r.values[15].ToInt());
        return out;
    }
    rt::Long Highlighted() const {
        return page_.highlighted ? page_.rows[page_.highlighted - 1].values[15].ToInt() : 0;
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
        rt::Byte songFormMode;
        rt::Long song;
        rt::Long category;
        std::string text; // the song's media, or the album's name
        rt::Long albumId;
    };
    tdp::FileUse files_{&Album, &Categories, &Media, &Tunedeck};
    Page page_;
    std::unique_ptr<tdp::SongBrowse> songs_;
    std::unique_ptr<tdp::BrowseEngine> engine_;
    std::vector<Call> calls_;
};

TEST_F(SongBrowseTest, EightOrdersWithTheirRangesAndJoins) {
    MED.Media = "Cd"; // the media picked last, in any letter case
    CAT.CategoryID.SetScaled(1);
    const struct {
        int tab;
        std::vector<rt::Long> ids;
    } orders[] = {
        {tdp::kByArtist, {2, 5, 3, 4, 1}}, // folded: abba, björk (Army, Jóga), zoë, émile
        {tdp::kByTitle, {5, 3, 2, 4, 1}},  {tdp::kByAlbum, {2, 3, 5, 1, 4}},
        {tdp::kByMedia, {2, 1, 4}}, // "cd" and "CD" alike, in file-number order
        {tdp::kByCategory, {2, 3}},        {tdp::kByChart, {5, 2, 4, 1, 3}},
        {tdp::kByBPM, {5, 3, 4, 1, 2}},    {tdp::kByUDK, {4, 2, 1, 3, 5}},
    };
    for (const auto& o : orders) {
        if (o.tab == tdp::kByCategory)
            CAT.CategoryID.SetScaled(1); // rows read meanwhile left their own category
        engine_->TabChosen(o.tab);
        EXPECT_EQ(Ids(), o.ids) << "tab " << o.tab + 1;
    }
    // The outer joins: blank category and album for songs whose records are missing; the
    // display title computed; the hidden fields behind it.
    engine_->TabChosen(tdp::kByArtist);
    const auto& zoe = page_.rows[3].values;
    EXPECT_EQ(zoe[0].ToText(), "Zoë");
    EXPECT_EQ(zoe[1].ToText(), "Ärger");
    EXPECT_EQ(zoe[5].ToText(), ""); // no category 9
    EXPECT_EQ(zoe[19].ToInt(), 0);  // no album 99
    const auto& emile = page_.rows[4].values;
    EXPECT_EQ(emile[5].ToText(), "Jazz");
    EXPECT_EQ(emile[19].ToInt(), 1);
}

TEST_F(SongBrowseTest, LocatorsStayInsideTheRangeAndReadNumbers) {
    engine_->TabChosen(tdp::kByChart);
    Type("12");
    EXPECT_EQ(Highlighted(), 3);
    engine_->TabChosen(tdp::kByBPM);
    Type("x"); // letters read as 0 on a number key
    EXPECT_EQ(Highlighted(), 5);

    MED.Media = "CD";
    engine_->TabChosen(tdp::kByMedia);
    Type("cd-003");
    EXPECT_EQ(Highlighted(), 4);
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{2, 1, 4}));
    Type("9"); // past the range's last file number: its last song, nothing beyond
    EXPECT_EQ(Highlighted(), 4);
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{2, 1, 4}));

    CAT.CategoryID.SetScaled(2);
    engine_->TabChosen(tdp::kByCategory);
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{5, 1}));
    Type("é");
    EXPECT_EQ(Highlighted(), 1);
    engine_->Scroll(tdp::BrowseScroll::Top);
    EXPECT_EQ(Highlighted(), 5);
    engine_->Scroll(tdp::BrowseScroll::Bottom);
    EXPECT_EQ(Highlighted(), 1);

    // A range without songs stays empty: reading past its end must not leave the next
    // song's category in the buffer as the new range.
    Categories.Clear();
    engine_->TabChosen(tdp::kByArtist);
    Categories.Clear();
    engine_->TabChosen(tdp::kByCategory);
    EXPECT_TRUE(Ids().empty());
    engine_->Refresh(false);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(CAT.CategoryID.Scaled(), 0);

    // Another media picked: the next refresh starts the new range from its top.
    MED.Media = "LP";
    engine_->TabChosen(tdp::kByMedia);
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{3}));
}

TEST_F(SongBrowseTest, QueryFromTheWizardAloneAndOverTheRange) {
    EXPECT_TRUE(songs_->QueryEnabled());
    EXPECT_FALSE(songs_->ResetEnabled());
    // A condition on the joined category's name, on an order without a range.
    Answer({{Link::And, "CAT:Category", Op::Equal, "jazz"}});
    songs_->Query();
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{5, 1}));
    EXPECT_TRUE(songs_->ResetEnabled());

    // On "By Media" the query is combined with the media range.
    MED.Media = "CD";
    Answer({{Link::And, "TUN:BeatsPerMinute", Op::GreaterEqual, "110"}});
    songs_->Query();
    engine_->TabChosen(tdp::kByMedia);
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{2, 1}));
    EXPECT_EQ(engine_->Query(), "(TUN:BeatsPerMinute >= 110)");

    // A wizard left with Cancel changes nothing.
    rt::querywiz::SetWizardRunner([](WizardModel&, std::string&) { return false; });
    songs_->Query();
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{2, 1}));
    EXPECT_TRUE(songs_->ResetEnabled());

    songs_->ResetQuery();
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{2, 1, 4}));
    EXPECT_FALSE(songs_->ResetEnabled());
}

TEST_F(SongBrowseTest, ASavedQueryNamingAFieldThisWindowLacksNeverReachesTheView) {
    // An album window of the same set kept a query on a field the song window does not
    // offer; the song window refuses it with the wizard's load-error text.
    const std::string store =
        rt::querywiz::StoreConditions({{Link::And, "ALB:Label", Op::Equal, "x"}});
    rt::querywiz::SetSavedQueryFile(tdp::QueryWizardFileName.str());
    ASSERT_TRUE(rt::querywiz::SaveQuery("SONGS", {"Albums by label", store}));
    rt::querywiz::SetWizardRunner([](WizardModel& m, std::string& filter) {
        if (!m.Load("Albums by label"))
            return false;
        return m.Finish(filter);
    });
    Shown();
    songs_->Query();
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "ErrorLoadingQuery: An error has prevented the Query Wizard from "
                           "loading your query at this time."}));
    EXPECT_EQ(engine_->Query(), "");
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{2, 5, 3, 4, 1}));
}

TEST_F(SongBrowseTest, EverySongFormCallHasNoAlbumContext) {
    CAT.CategoryID.SetScaled(2);
    engine_->TabChosen(tdp::kByCategory);
    engine_->NewSelection(2); // Émile Zola
    tdp::SongFormMode = 3;    // left by an album wizard
    engine_->PressInsert();
    tdp::SongFormMode = 2;
    engine_->PressChange();
    tdp::SongFormMode = 1;
    songs_->Copy();
    tdp::SongFormMode = 3;
    engine_->DoubleClick();
    ASSERT_EQ(calls_.size(), 4u);
    for (const auto& c : calls_)
        EXPECT_EQ(c.songFormMode, 0) << c.request;
    // Add on the category tab: a cleared song with the range's category.
    EXPECT_EQ(calls_[0].request, tdp::InsertRequest);
    EXPECT_EQ(calls_[0].song, 0);
    EXPECT_EQ(calls_[0].category, 2);
    EXPECT_EQ(calls_[1].request, tdp::ChangeRequest);
    EXPECT_EQ(calls_[1].song, 1);
    EXPECT_EQ(calls_[2].request, tdp::SelectRequest); // the form copies the song
    EXPECT_EQ(calls_[2].song, 1);

    // Add on the media tab takes the range's media; on "By Artist" the record is clear.
    calls_.clear();
    MED.Media = "Tape";
    engine_->TabChosen(tdp::kByMedia);
    engine_->PressInsert();
    engine_->TabChosen(tdp::kByArtist);
    engine_->PressInsert();
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].text, "Tape");
    EXPECT_EQ(calls_[1].text, "");
    EXPECT_EQ(calls_[1].category, 0);
}

TEST_F(SongBrowseTest, AlbumButtonDragAndPopup) {
    // Album: the highlighted song's album read through the join; none for a song without.
    engine_->NewSelection(5); // Émile Zola, album 1
    songs_->Album();
    engine_->NewSelection(4); // Zoë, album 99 is missing
    songs_->Album();
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].request, tdp::ChangeRequest);
    EXPECT_EQ(calls_[0].albumId, 1);
    EXPECT_EQ(calls_[0].text, "album 1");
    EXPECT_EQ(calls_[1].albumId, 0);
    EXPECT_EQ(calls_[1].text, "");

    EXPECT_EQ(songs_->DragValue(), "4");

    engine_->RightClick();
    EXPECT_EQ(page_.popup, "&Add|&Change|&Delete|-|&Print|-|&Query|-|&Import|&Export");
    // Item 5 is the query.
    Answer({{Link::And, "TUN:Artist", Op::BeginsWith, "BJ"}});
    page_.popupAnswer = 5;
    engine_->RightClick();
    EXPECT_EQ(Ids(), (std::vector<rt::Long>{5, 3}));

    // Nothing matches: Change and Delete are greyed.
    Answer({{Link::And, "TUN:Artist", Op::Equal, "nobody"}});
    songs_->Query();
    page_.popupAnswer = 0;
    engine_->RightClick();
    EXPECT_EQ(page_.popup, "&Add|~&Change|~&Delete|-|&Print|-|&Query|-|&Import|&Export");
    EXPECT_EQ(songs_->DragValue(), "");
}

// The window as the user meets it: title, the eighth tab's caption, the range button of
// the media tab, Reset off without a query, a song dragged onto a list that takes songs,
// and the tab written at close.
TEST_F(SongBrowseTest, TheWindowDragsSongsAndKeepsItsTab) {
    engine_.reset();
    tdp::UDKPrompt = "Record Label";
    tdp::SaveLastTab = 1;
    std::string dropped;
    std::string caption;
    bool mediaHiddenOnArtist = false, mediaShownOnMedia = false, resetOff = false;
    uitest::RunProgram([&] {
        const rt::Long program = rt::Thread();
        rt::Start([&] {
            rt::Window target("Playlist", 100, 60);
            target.List(1, {2, 2, 90, 50}, "80L(2)@s20@").DropId("Songs");
            target.Open();
            while (auto ev = target.Accept())
                if (ev->event == rt::Event::Drop)
                    dropped = ev->text;
        });
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Songs - 5 entries");
            rt::Window* target = uitest::WaitWindow("Playlist");
            if (!w || !target)
                return;
            auto settle = [] {
                for (int i = 0; i < 50; ++i)
                    rt::Yield();
            };
            settle();
            caption = w->GetText(tdp::kBrowseFirstTab + static_cast<int>(tdp::kByUDK));
            mediaHiddenOnArtist = w->Hidden(tdp::kSongSelectMedia);
            resetOff = w->Disabled(tdp::kSongReset);
            w->SetChoice(tdp::kBrowseList, 1);
            rt::DragBetween(*w, tdp::kBrowseList, *target, 1);
            settle();
            qobject_cast<QTabWidget*>(w->Widget(tdp::kBrowseSheet))->setCurrentIndex(tdp::kByMedia);
            settle();
            mediaShownOnMedia = !w->Hidden(tdp::kSongSelectMedia);
            target->Post(rt::Event::CloseWindow);
            rt::Post(rt::Event::CloseWindow, 0, program);
        });
        tdp::CallRequest = 0;
        tdp::BrowseSongs();
    });
    EXPECT_EQ(caption, "By Record Lab");
    EXPECT_TRUE(mediaHiddenOnArtist);
    EXPECT_TRUE(resetOff);
    EXPECT_EQ(dropped, "2"); // abba, first by artist
    EXPECT_TRUE(mediaShownOnMedia);
    EXPECT_EQ(rt::GetIniLong(".\\songs.ini", "Settings", "SongTab", 0), tdp::kByMedia + 1);
}

TEST(SongBrowseFormat, LastPlayedKeepsADatePictureUnderYearOnly) {
    const std::vector<std::string> day = {"Last Played"};
    const std::string format = "36R(2)|M~Released~C(0)@d17b@42R(2)|M~Last Played~C(0)@d17-@";
    const struct {
        const char* setting;
        const char* expected;
    } cases[] = {
        {"n4b", "36R(2)|M~Released~C(0)@n4b@42R(2)|M~Last Played~C(0)@d17-@"},
        {"d2", "36R(2)|M~Released~C(0)@d2@42R(2)|M~Last Played~C(0)@d2@"},
        {"D6", "36R(2)|M~Released~C(0)@D6@42R(2)|M~Last Played~C(0)@D6@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tdp::ApplyDateFormat(format, c.setting, day), c.expected) << c.setting;
    // Without day columns every date picture follows the setting, as before.
    EXPECT_EQ(tdp::ApplyDateFormat(format, "n4b"),
              "36R(2)|M~Released~C(0)@n4b@42R(2)|M~Last Played~C(0)@n4b@");
}

TEST(SongTab, UdkCaptionAndTheKeptTab) {
    const struct {
        const char* prompt;
        const char* caption;
    } captions[] = {{"Record Label", "By Record Lab"},
                    {"", "By UDK"},
                    {"   ", "By UDK"},
                    {"Custom", "By Custom"},
                    {"Étiquette personnelle", "By Étiquette"}};
    for (const auto& c : captions)
        EXPECT_EQ(tdp::UdkTabCaption(c.prompt), c.caption) << c.prompt;
}

TEST_F(SongBrowseTest, TheTabIsWrittenAlwaysAndReadOnlyWithSaveLastTab) {
    tdp::WriteSongTab(6);
    EXPECT_EQ(rt::GetIniLong(".\\songs.ini", "Settings", "SongTab", 0), 6);
    tdp::SaveLastTab = 1;
    EXPECT_EQ(tdp::ReadSongTab(1), 6);
    tdp::SaveLastTab = 0;
    EXPECT_EQ(tdp::ReadSongTab(1), 1);
    tdp::SaveLastTab = 1;
    tdp::WriteSongTab(9); // not a tab of the sheet
    EXPECT_EQ(tdp::ReadSongTab(2), 2);
}

} // namespace
