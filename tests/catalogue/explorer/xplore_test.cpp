// The explorer song view over a small catalogue: ordering by a clicked column of every kind
// with its locator, the marker, the header popup's key sequence, the forced refresh and the
// thumb under a column order, hiding the ordered column, the date pictures, the song form's
// mode, and the list settings kept in the position file (also when the file was damaged).
#include "catalogue/explorer/xplore_view.h"
#include "catalogue/songs/browse_songs.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "runtime/base/picture.h"
#include "runtime/ini/ini.h"
#include "tests/core/start_fixture.h"
#include "tests/engines/browse_page.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kIni = "POSITION.INI";

// Three rows a page, so that paging shows in a list of five songs.
struct Page : fixture::BrowsePage {
    Page() { visible = 3; }
};

struct SongRow {
    rt::Long id;
    const char* artist;
    const char* title;
    const char* time; // "@t4"
    rt::Long bpm;
    const char* lastPlayed; // "@d2"
    rt::Long category;
};

// Each column orders the songs differently.
const SongRow kSongs[] = {
    {1, "Cher", "believe", "00:04:15", 90, "03/01/2021", 1},
    {2, "abba", "Waterloo", "00:02:00", 140, "01/15/2020", 2},
    {3, "Björk", "army of me", "00:03:30", 100, "12/24/2019", 1},
    {4, "Zoë", "Beaux", "00:05:05", 120, "06/30/2020", 2},
    {5, "björk", "Jóga", "00:03:00", 60, "02/02/2022", 1},
};

rt::Long Read(const char* text, const char* picture) {
    return static_cast<rt::Long>(rt::Deformat(text, picture).value().ToInt());
}

class XploreTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        tdp::DateFormat = "d2";
        files_.Open();
        for (const auto& s : kSongs) {
            Tunedeck.Clear();
            TUN.ID = s.id;
            TUN.Artist = s.artist;
            TUN.Title = s.title;
            TUN.Time = Read(s.time, "@t4");
            TUN.BeatsPerMinute = s.bpm;
            TUN.LastPlayed = Read(s.lastPlayed, "@d2");
            TUN.CategoryID = s.category;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        for (auto [id, name] : {std::pair{1, "Pop"}, {2, "Jazz"}}) {
            Categories.Clear();
            CAT.CategoryID.SetScaled(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        tdp::RegisterProcedure("UpdateSong", [this] {
            formModes_.push_back(tdp::SongFormMode);
            tdp::CallRequest = 0;
            tdp::CallResponse = tdp::ResponseCancelled;
        });
    }
    void TearDown() override {
        Stop();
        files_.Release();
        CatalogueDir::TearDown();
    }

    void Start() {
        explorer_ = std::make_unique<tdp::XploreBrowse>(tdp::XploreSongsSpec());
        explorer_->onFormat = [this](const std::string& f) { format_ = f; };
        engine_ = std::make_unique<tdp::BrowseEngine>(tdp::XploreSongsMember(), page_);
        engine_->Open();
        explorer_->Attach(*engine_);
        tdp::XploreListSettings designed;
        designed.x = 8;
        designed.y = 8;
        designed.width = 358;
        designed.height = 136;
        designed.font = "MS Sans Serif";
        designed.points = 8;
        explorer_->Open(kIni, designed);
        engine_->OpenedWindow();
    }
    void Stop() {
        if (explorer_)
            explorer_->Close(kIni);
        engine_.reset();
        explorer_.reset();
    }
    // Song numbers of the whole list in its present order, from the top.
    std::vector<rt::Long> All() {
        page_.visible = 10;
        engine_->Scroll(tdp::BrowseScroll::Top);
        std::vector<rt::Long> out;
        for (const auto& r : page_.rows)
            out.push_back(r.values[15].ToInt());
        page_.visible = 3;
        engine_->Scroll(tdp::BrowseScroll::Top);
        return out;
    }
    rt::Long Highlighted() const {
        return page_.highlighted ? page_.rows[page_.highlighted - 1].values[15].ToInt() : 0;
    }
    void Type(const std::string& text) {
        for (char c : text)
            engine_->Typed(std::string(1, c));
    }
    // The headers of the list format, left to right.
    std::vector<std::string> Headers() const {
        std::vector<std::string> out;
        for (std::size_t at = format_.find('~'); at != std::string::npos;
             at = format_.find('~', format_.find('~', at + 1) + 1))
            out.push_back(format_.substr(at + 1, format_.find('~', at + 1) - at - 1));
        return out;
    }
    int Place(const char* header) {
        for (const auto& c : explorer_->Columns().Shown())
            if (c.header == header)
                return c.seq;
        return 0;
    }

    tdp::FileUse files_{&Categories, &Tunedeck};
    Page page_;
    std::unique_ptr<tdp::XploreBrowse> explorer_;
    std::unique_ptr<tdp::BrowseEngine> engine_;
    std::string format_;
    std::vector<rt::Byte> formModes_;
};

TEST_F(XploreTest, FirstOpenOrdersByArtistAndHeaderClicksOrderAndFlip) {
    Start();
    EXPECT_EQ(explorer_->OrderedPlace(), 1);
    EXPECT_EQ(Headers().front(), ">Artist");
    EXPECT_EQ(Headers().size(), 15u);
    EXPECT_EQ(All(), (std::vector<rt::Long>{2, 3, 5, 1, 4}));

    explorer_->HeaderClick(1);
    EXPECT_EQ(Headers().front(), "<Artist");
    EXPECT_EQ(explorer_->Columns().OrderExpression(1), "-UPPER(TUN:Artist)");
    // The artist key read backwards: Björk's two songs by title, Z to A.
    EXPECT_EQ(All(), (std::vector<rt::Long>{4, 1, 5, 3, 2}));
    explorer_->HeaderClick(1);
    EXPECT_EQ(Headers().front(), ">Artist");

    // Another column: the marker moves, no UPPER() for a time picture.
    explorer_->HeaderClick(Place("Time"));
    EXPECT_EQ(Headers().front(), "Artist");
    EXPECT_EQ(Headers()[Place("Time") - 1], ">Time");
    EXPECT_EQ(explorer_->Columns().OrderExpression(Place("Time")), "TUN:Time");
    EXPECT_EQ(All(), (std::vector<rt::Long>{2, 5, 3, 1, 4}));

    // "Key Sequence": no marker, artist, title, mix again; closing keeps no column.
    explorer_->KeySequence();
    EXPECT_FALSE(engine_->ColumnOrdered());
    for (const auto& h : Headers())
        EXPECT_TRUE(h[0] != '>' && h[0] != '<') << h;
    EXPECT_EQ(All(), (std::vector<rt::Long>{2, 3, 5, 1, 4}));
    Stop();
    EXPECT_EQ(rt::GetIni(kIni, "XploreSongs", "XplorePrevCol-?Browse"), "0");
}

TEST_F(XploreTest, EveryColumnKindOrdersAndLocatesThroughItsPicture) {
    Start();
    struct Case {
        const char* header;
        std::vector<rt::Long> order;
        const char* typed;
        rt::Long located; // the first song at or after the typed value
    } cases[] = {
        {"Title", {3, 4, 1, 5, 2}, "be", 4},               // text: without letter case
        {"Title", {3, 4, 1, 5, 2}, "BEL", 1},              // more characters narrow it
        {"BPM", {5, 1, 3, 4, 2}, "110", 4},                // number
        {"Time", {2, 5, 3, 1, 4}, "00:03:10", 3},          // a time, not its leading digits
        {"Last Played", {3, 2, 4, 1, 5}, "06/01/2020", 4}, // a date read as its day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const int place = Place(c.header);
        ASSERT_GT(place, 0);
        if (explorer_->OrderedPlace() != place)
            explorer_->HeaderClick(place);
        EXPECT_EQ(All(), c.order);
        Type(c.typed);
        EXPECT_EQ(Highlighted(), c.located) << c.typed;
        engine_->Scroll(tdp::BrowseScroll::Top); // clears the locator
    }
    // A value past the last row shows the end of the list.
    explorer_->HeaderClick(Place("BPM"));
    Type("999");
    EXPECT_EQ(Highlighted(), 2);
}

// A column that leads a key of the song file orders by the whole key: songs of one title by
// artist, not in the order they were added; flipped, by the same key read backwards.
TEST_F(XploreTest, AColumnLeadingAKeyOrdersByThatKey) {
    Tunedeck.Clear();
    TUN.ID = 6;
    TUN.Artist = "Abba";
    TUN.Title = "beaux";
    ASSERT_EQ(Tunedeck.Add(), 0);
    Start();
    explorer_->HeaderClick(Place("Title"));
    EXPECT_EQ(All(), (std::vector<rt::Long>{3, 6, 4, 1, 5, 2}));
    Type("bel");
    EXPECT_EQ(Highlighted(), 1);
    explorer_->HeaderClick(Place("Title"));
    EXPECT_EQ(All(), (std::vector<rt::Long>{2, 5, 1, 4, 6, 3}));
}

// Flipped, such a column lists exactly the rows of its ascending order in reverse (songs of
// one title by artist, Z to A, and a song entered twice last first), and a typed title finds
// the first row at or below it.
TEST_F(XploreTest, AFlippedKeyColumnIsTheAscendingOrderReversed) {
    for (auto [id, artist, title] : {std::tuple{6, "Abba", "beaux"},
                                     {7, "Mika", "BEAUX"},
                                     {8, "Abba", "Zero"},
                                     {9, "zoë", "beaux"}}) {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.Artist = artist;
        TUN.Title = title;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    Start();
    const int title = Place("Title");
    if (explorer_->OrderedPlace() != title)
        explorer_->HeaderClick(title);
    if (explorer_->Descending())
        explorer_->HeaderClick(title);
    const std::vector<rt::Long> ascending{3, 6, 7, 4, 9, 1, 5, 2, 8};
    EXPECT_EQ(All(), ascending);
    explorer_->HeaderClick(title);
    EXPECT_EQ(Headers()[title - 1], "<Title");
    EXPECT_EQ(All(), std::vector<rt::Long>(ascending.rbegin(), ascending.rend()));
    Type("bel");
    EXPECT_EQ(Highlighted(), 9);
    engine_->Scroll(tdp::BrowseScroll::Top);
    Type("x");
    EXPECT_EQ(Highlighted(), 2);
}

TEST_F(XploreTest, ForcedRefreshAndThumbFollowTheOrderedColumn) {
    Start();
    explorer_->HeaderClick(Place("Time"));
    // Down to the fourth song by length (song 1, 4:15).
    engine_->Scroll(tdp::BrowseScroll::PageDown);
    engine_->NewSelection(2);
    ASSERT_EQ(Highlighted(), 1);
    engine_->GainedFocus();
    EXPECT_EQ(Highlighted(), 1) << "the refresh keeps the highlighted song";
    engine_->Resized();
    EXPECT_EQ(Highlighted(), 1);

    // The steps run over the song lengths, shortest to longest.
    const auto steps = engine_->StepTable();
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps.front(), std::to_string(Read("00:02:00", "@t4")));
    EXPECT_EQ(steps.back(), std::to_string(Read("00:05:05", "@t4")));
    engine_->ThumbDragged(60); // about 3:50: the 4:15 song
    EXPECT_EQ(Highlighted(), 1);
}

// The Category column comes from the joined category file: it orders, flips and locates
// like the song's own columns, a song without a category first; renaming a category sorts
// its songs again.
TEST_F(XploreTest, CategoryColumnOrdersByTheJoinedName) {
    Tunedeck.Clear();
    TUN.ID = 6;
    TUN.Artist = "Moby";
    ASSERT_EQ(Tunedeck.Add(), 0); // no category
    Start();
    const int place = Place("Category");
    ASSERT_GT(place, 0);
    explorer_->HeaderClick(place);
    EXPECT_EQ(explorer_->OrderedPlace(), place);
    EXPECT_TRUE(engine_->ColumnOrdered());
    EXPECT_EQ(Headers()[place - 1], ">Category");
    // "", Jazz (2, 4), Pop (1, 3, 5): equal names in record order.
    EXPECT_EQ(All(), (std::vector<rt::Long>{6, 2, 4, 1, 3, 5}));
    explorer_->HeaderClick(place);
    EXPECT_EQ(Headers()[place - 1], "<Category");
    EXPECT_EQ(All(), (std::vector<rt::Long>{1, 3, 5, 2, 4, 6}));
    explorer_->HeaderClick(place);
    EXPECT_EQ(All(), (std::vector<rt::Long>{6, 2, 4, 1, 3, 5}));

    struct Case {
        const char* typed;
        rt::Long located;
    } cases[] = {{"po", 1}, {"JAZ", 2}, {"k", 1}, {"zz", 5}};
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Highlighted(), c.located) << c.typed;
        engine_->Scroll(tdp::BrowseScroll::Top); // clears the locator
    }
    // The thumb steps over the names; the first and the last stand at the ends.
    const auto steps = engine_->StepTable();
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps.back().substr(0, 3), "pop");
    engine_->Scroll(tdp::BrowseScroll::Bottom);
    EXPECT_EQ(engine_->Thumb(), 100);

    Categories.Clear();
    CAT.CategoryID.SetScaled(2);
    ASSERT_EQ(Categories.Get(CAT_KeyCategoryID), 0);
    CAT.Category = "Rock";
    ASSERT_EQ(Categories.Put(), 0);
    engine_->GainedFocus();
    EXPECT_EQ(All(), (std::vector<rt::Long>{6, 1, 3, 5, 2, 4}));
    Type("r");
    EXPECT_EQ(Highlighted(), 2);
}

TEST_F(XploreTest, HidingTheOrderedColumnGoesBackToTheStartKey) {
    Start();
    explorer_->HeaderClick(Place("BPM"));
    explorer_->BeforeFormatDialog();
    ASSERT_TRUE(explorer_->Columns().Hide(Place("BPM")));
    explorer_->AfterFormatDialog();
    EXPECT_EQ(explorer_->OrderedPlace(), 0);
    EXPECT_FALSE(engine_->ColumnOrdered());
    for (const auto& h : Headers())
        EXPECT_TRUE(h[0] != '>' && h[0] != '<') << h;
    EXPECT_EQ(All(), (std::vector<rt::Long>{2, 3, 5, 1, 4}));

    // Moving the ordered column: the order and marker follow it.
    explorer_->HeaderClick(Place("Time"));
    explorer_->HeaderClick(Place("Time"));
    explorer_->BeforeFormatDialog();
    ASSERT_TRUE(explorer_->Columns().MoveEarlier(Place("Time")));
    explorer_->AfterFormatDialog();
    EXPECT_EQ(Headers()[Place("Time") - 1], "<Time");
    EXPECT_EQ(explorer_->OrderedPlace(), Place("Time"));
    EXPECT_EQ(All(), (std::vector<rt::Long>{4, 1, 3, 5, 2}));
}

TEST_F(XploreTest, YearOnlyKeepsADatePictureOnLastPlayed) {
    tdp::DateFormat = "n4b";
    Start();
    const auto* release = explorer_->Columns().AtPlace(Place("Release Date"));
    const auto* played = explorer_->Columns().AtPlace(Place("Last Played"));
    ASSERT_TRUE(release && played);
    EXPECT_EQ(release->picture, "@n4b");
    EXPECT_EQ(played->picture, "@d17-");
    EXPECT_NE(format_.find("~Last Played~C@d17-@"), std::string::npos) << format_;
}

// Ordered by release date the list holds the bare years first and the day numbers after
// them (the other way round when descending). Under either setting a typed year finds the
// first row, in that order, of the year or a later one (an earlier one when descending),
// whether the row holds a bare year or a day; under Year Only a day shows as its year.
TEST_F(XploreTest, ATypedYearLocatesTheReleaseColumnByYearInTheListsOrder) {
    const struct {
        rt::Long id;
        rt::Long release;
        const char* yearOnly; // as the row shows under Year Only
    } releases[] = {
        {1, 1995, "1995"},                      // a bare year
        {2, Read("05/02/1987", "@d2"), "1987"}, // a day
        {3, 0, ""},                             // none
        {4, Read("07/04/2010", "@d2"), "2010"}, // a day after every bare year
        {5, 1980, "1980"},                      // the first bare year
        {6, Read("11/30/1975", "@d2"), "1975"}, // the first day
        {7, 2001, "2001"},                      // the last bare year
    };
    for (const auto& r : releases) {
        Tunedeck.Clear();
        TUN.ID = r.id;
        if (Tunedeck.Get(TUN_KEYID) != 0) {
            TUN.ID = r.id;
            TUN.Artist = "Various";
            TUN.ReleaseDate = r.release;
            ASSERT_EQ(Tunedeck.Add(), 0);
        } else {
            TUN.ReleaseDate = r.release;
            ASSERT_EQ(Tunedeck.Put(), 0);
        }
    }
    constexpr std::size_t kRelease = 7; // TUN:ReleaseDate among the page fields
    const struct {
        bool descending;
        const char* typed;
        rt::Long located;
    } cases[] = {
        {false, "1987", 1}, // 1995: the bare years come first
        {false, "2001", 7}, // a year some rows hold
        {false, "2005", 4}, // no bare year that late: the days, 2010
        {false, "1", 5},    // a year begun: the first bare year
        {false, "2020", 4}, // past the last row: the end of the list
        {true, "1987", 2},  // the days come first: 2 May 1987
        {true, "1999", 2},  // the latest day before 2000
        {true, "2020", 4},  // the top of the list
        {true, "1970", 3},  // no day that early: the bare years, down to none
        {true, "1975", 6},  // the earliest day
    };
    for (const char* setting : {"n4b", "d2"}) {
        SCOPED_TRACE(setting);
        tdp::DateFormat = setting;
        Start();
        const int place = Place("Release Date");
        ASSERT_GT(place, 0);
        if (explorer_->OrderedPlace() != place)
            explorer_->HeaderClick(place);
        EXPECT_EQ(All(), (std::vector<rt::Long>{3, 5, 1, 7, 6, 2, 4}));
        if (std::string(setting) == "n4b") {
            page_.visible = 10;
            engine_->Scroll(tdp::BrowseScroll::Top);
            for (const auto& row : page_.rows) {
                const rt::Long id = row.values[15].ToInt();
                std::string shown = "(picture)";
                for (const auto& [field, text] : row.shown)
                    if (field == static_cast<int>(kRelease))
                        shown = text;
                for (const auto& r : releases) {
                    if (r.id == id) {
                        EXPECT_EQ(shown, r.release ? r.yearOnly : "(picture)") << id;
                    }
                }
            }
            page_.visible = 3;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.descending ? "descending " : "ascending ") + c.typed);
            if (explorer_->Descending() != c.descending)
                explorer_->HeaderClick(place);
            engine_->Scroll(tdp::BrowseScroll::Top); // clears the locator
            Type(c.typed);
            EXPECT_EQ(Highlighted(), c.located);
        }
        // A whole date under a date picture is that day.
        if (std::string(setting) == "d2") {
            if (explorer_->Descending())
                explorer_->HeaderClick(place);
            engine_->Scroll(tdp::BrowseScroll::Top);
            Type("01/01/1980");
            EXPECT_EQ(Highlighted(), 2);
        }
        Stop();
    }
}

TEST_F(XploreTest, SongFormModeIsSetBeforeEachSongFormCall) {
    Start();
    for (int i = 0; i < 3; ++i) {
        tdp::SongFormMode = 5; // what another song window left behind
        i == 0 ? engine_->PressInsert() : i == 1 ? engine_->PressChange() : engine_->DoubleClick();
    }
    EXPECT_EQ(formModes_, (std::vector<rt::Byte>{0, 0, 0}));
}

TEST_F(XploreTest, FormatChangesRoundTripThroughThePositionFile) {
    Start();
    auto& cols = explorer_->Columns();
    ASSERT_TRUE(cols.Hide(Place("Rating")));
    ASSERT_TRUE(cols.Add(17)); // Mix, not shown as designed
    ASSERT_TRUE(cols.MoveEarlier(Place("Mix")));
    auto* title = cols.AtPlace(Place("Title"));
    title->header = "Song";
    title->width = 140;
    title->just = 'R';
    title->headerJust = 'C';
    title->headerOffset = 3;
    title->dataOffset = 2;
    title->fixed = true;
    title->underline = true;
    title->border = false;
    auto& s = explorer_->Settings();
    s.lineHeight = 12;
    s.font = "DejaVu Sans";
    s.points = 11;
    s.color = 0x112233;
    s.style = 1;
    s.hscroll = true;
    s.vscroll = false;
    s.width = 300;
    explorer_->HeaderClick(Place("Song"));
    const std::string before = cols.Compose();
    const int ordered = explorer_->OrderedPlace();
    Stop();

    Start();
    EXPECT_EQ(explorer_->Columns().Compose(), before);
    EXPECT_EQ(explorer_->OrderedPlace(), ordered) << "the ordered column comes back, ascending";
    EXPECT_EQ(Headers()[ordered - 1], ">Song");
    const auto& r = explorer_->Settings();
    EXPECT_EQ(r.lineHeight, 12);
    EXPECT_EQ(r.font, "DejaVu Sans");
    EXPECT_EQ(r.points, 11);
    EXPECT_EQ(r.color, 0x112233);
    EXPECT_EQ(r.style, 1);
    EXPECT_TRUE(r.hscroll);
    EXPECT_FALSE(r.vscroll);
    EXPECT_EQ(r.width, 300);
    // The Mix column shows each song's mix text (page field 17).
    EXPECT_NE(format_.find("~Mix~L@s30@#17#"), std::string::npos) << format_;

    // Another date picture: the list comes back as designed.
    Stop();
    tdp::DateFormat = "d17";
    Start();
    EXPECT_EQ(explorer_->Columns().Shown().size(), 15u);
    EXPECT_EQ(explorer_->Columns().AtPlace(2)->header, "Title");
}

// "Default" in the format dialog and Alt+F12 on the list: the design again, but the scroll
// bars stay as the user set them.
TEST_F(XploreTest, RestoringTheDesignKeepsTheScrollBars) {
    Start();
    const std::string designed = explorer_->Columns().Compose();
    ASSERT_TRUE(explorer_->Columns().Hide(Place("Rating")));
    auto& s = explorer_->Settings();
    s.x = 20;
    s.width = 300;
    s.lineHeight = 12;
    s.font = "DejaVu Sans";
    s.points = 11;
    s.color = 0x112233;
    s.vscroll = false;
    explorer_->RestoreDesigned();
    EXPECT_EQ(explorer_->Columns().Compose(), designed);
    EXPECT_EQ(s.x, 8);
    EXPECT_EQ(s.width, 358);
    EXPECT_EQ(s.lineHeight, 0);
    EXPECT_EQ(s.font, "MS Sans Serif");
    EXPECT_EQ(s.points, 8);
    EXPECT_EQ(s.color, 0);
    EXPECT_FALSE(s.vscroll);
}

TEST_F(XploreTest, AHandDamagedPositionFileFallsBackToTheDesign) {
    Start();
    Stop(); // the designed keys are written
    const std::string designed = rt::GetIni(kIni, "XploreSongs", "XploreFormatString-?Browse");
    ASSERT_FALSE(designed.empty());
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        std::vector<std::string> headers; // empty: the designed columns
    } cases[] = {
        {"columns no table row has",
         "XploreFormatString-?Browse",
         "80L~Artist~L@s50@#1#99L~Ghost~L@s20@#42#30L~Time~R@t4b@#7#10L~Again~L@s50@#1#",
         {"Artist", "Time"}},
        {"a format that does not parse", "XploreFormatString-?Browse", "80L~Artist@s50[[(", {}},
        {"no known column at all", "XploreFormatString-?Browse", "80L~X~L@s5@#77#", {}},
        {"a width that is not a number", "XploreWidth-?Browse", "wide", {}},
        {"a negative height", "XploreHeight-?Browse", "-40", {}},
        {"a line height of letters", "XploreLineHeight-?Browse", "tall", {}},
        {"an ordered column past the last", "XplorePrevCol-?Browse", "99", {}},
        {"an ordered column of letters", "XplorePrevCol-?Browse", "first", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rt::PutIni(kIni, "XploreSongs", "XploreFormatString-?Browse", designed));
        ASSERT_TRUE(rt::PutIni(kIni, "XploreSongs", "XplorePrevCol-?Browse", "1"));
        ASSERT_TRUE(rt::PutIni(kIni, "XploreSongs", c.key, c.value));
        Start();
        std::vector<std::string> headers;
        for (const auto& col : explorer_->Columns().Shown())
            headers.push_back(col.header);
        if (c.headers.empty())
            EXPECT_EQ(headers.size(), 15u);
        else
            EXPECT_EQ(headers, c.headers);
        const auto& s = explorer_->Settings();
        EXPECT_EQ(s.width, 358);
        EXPECT_EQ(s.height, 136);
        EXPECT_EQ(s.lineHeight, 0);
        EXPECT_EQ(explorer_->OrderedPlace(), 1);
        EXPECT_EQ(All().size(), 5u);
        Stop();
    }
}

} // namespace

// "Quick CD Insert" of the album view asks for the flap page of the highlighted album by its
// file number; on an empty list the bounds stay blank and the buffer holds no album.
TEST_F(XploreTest, QuickCdInsertNamesTheHighlightedAlbumsFileNumber) {
    tdp::FileUse albums{&Album};
    albums.Open();
    for (auto [id, number, name] : {std::tuple{1, "000120", "Arrival"}, {2, "000007", "Été"}}) {
        Album.Clear();
        ALB.AlbumID = id;
        ALB.FileNumber = number;
        ALB.Album = name;
        ASSERT_EQ(Album.Add(), 0);
    }
    struct Call {
        std::string style, from, to;
        rt::Long album;
    };
    std::vector<Call> calls;
    tdp::RegisterProcedure("ReportCDFlapPages", [&] {
        calls.push_back({tdp::PageStyle.str(), tdp::StartingFileNumber.str(),
                         tdp::EndingFileNumber.str(), ALB.AlbumID});
    });
    {
        tdp::BrowseEngine engine(tdp::XploreAlbumsMember(), page_);
        engine.Open();
        engine.OpenedWindow();
        ASSERT_FALSE(page_.rows.empty());
        engine.NewSelection(1);
        ASSERT_TRUE(engine.ReadCurrent());
        const std::string number = ALB.FileNumber.str();
        const rt::Long id = ALB.AlbumID;
        ALB.AlbumID = 99; // another window's read
        tdp::XploreQuickCdInsert(engine);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].style, "Flap");
        EXPECT_EQ(calls[0].from, number);
        EXPECT_EQ(calls[0].to, number);
        EXPECT_EQ(calls[0].album, id);
    }
    ASSERT_EQ(Album.Empty(), 0);
    {
        tdp::BrowseEngine engine(tdp::XploreAlbumsMember(), page_);
        engine.Open();
        engine.OpenedWindow();
        ALB.AlbumID = 2;
        ALB.FileNumber = "000007";
        tdp::XploreQuickCdInsert(engine);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].from, "");
        EXPECT_EQ(calls[1].to, "");
        EXPECT_EQ(calls[1].album, 0);
    }
    albums.Release();
}

// "Create Label..." of the album view gives the wizard the highlighted album, read afresh,
// with a request that makes it compose at once.
TEST_F(XploreTest, CreateLabelGivesTheWizardTheHighlightedAlbum) {
    tdp::FileUse albums{&Album};
    albums.Open();
    for (auto [id, name] : {std::pair{1, "Arrival"}, {2, "Été"}}) {
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Album = name;
        ASSERT_EQ(Album.Add(), 0);
    }
    std::vector<std::pair<rt::Long, rt::Long>> calls; // album, request
    tdp::RegisterProcedure("LabelWizard",
                           [&] { calls.push_back({ALB.AlbumID, tdp::CallRequest}); });
    tdp::BrowseEngine engine(tdp::XploreAlbumsMember(), page_);
    engine.Open();
    engine.OpenedWindow();
    engine.NewSelection(2);
    ASSERT_TRUE(engine.ReadCurrent());
    const rt::Long id = ALB.AlbumID;
    ALB.AlbumID = 99; // another window's read
    tdp::CallRequest = tdp::InsertRequest;
    tdp::XploreCreateLabel(engine);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, id);
    EXPECT_EQ(calls[0].second, 0);
    engine.Close();
    albums.Release();
}
