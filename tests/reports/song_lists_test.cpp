// The song lists over a small catalogue with non-ASCII names: columns,
// pictures, the skip rule, the selection, standard against brief, page
// breaks.
#include "core/settings.h"
#include "reports/criteria.h"
#include "reports/song_lists.h"
#include "runtime/base/picture.h"
#include "tests/core/start_fixture.h"

#include <algorithm>

namespace tdp {
namespace {

using namespace std::chrono_literals;

struct SongRow {
    const char* artist;
    const char* title;
    const char* album;
    const char* media;
    long category;
    rt::Long released;
    rt::Byte skips = 0;
    rt::Byte doNotPlay = 0;
};

class SongListsTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        tdp::OpenDataFile(Categories);
        tdp::OpenDataFile(Tunedeck);
        for (auto [id, name] : {std::pair{1L, "Électro"}, std::pair{2L, "Folk"}}) {
            Categories.Clear();
            CAT.CategoryID = rt::Decimal<11>(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        tdp::SelectedOrAll = "All";
        ReportSelection = "";
        tdp::DateFormat = "";
    }

    void AddSongs(const std::vector<SongRow>& rows) {
        rt::Long id = 0;
        for (const SongRow& r : rows) {
            Tunedeck.Clear();
            TUN.Artist = r.artist;
            TUN.Title = r.title;
            TUN.Album = r.album;
            TUN.Media = r.media;
            TUN.FileNumber = "F-" + std::to_string(++id);
            TUN.ID = id;
            TUN.CategoryID = r.category;
            TUN.ReleaseDate = r.released;
            TUN.TrackNumber = static_cast<rt::Byte>(id);
            TUN.Skips = r.skips;
            TUN.DoNotPlay = r.doNotPlay;
            TUN.Time = 20501;
            TUN.UserDefinedKeyField = "Ñ-key";
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
    }

    struct Outcome {
        rt::print::Pages pages;
        long reads = 0; // songs the list read from the file
        bool opened = false;
    };
    Outcome RunFully(SongListOrder order, bool brief, rt::print::ReportModel& model) {
        auto source = OpenSongList(order, brief, 58000);
        ReportRun run(model, *source, true, [](rt::print::ReportModel& m) {
            rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
        });
        while (!run.Tick(10ms)) {
        }
        run.Finish();
        return {run.TakePages(), run.RecordsRead(), run.Opened()};
    }
    rt::print::Pages Run(SongListOrder order, bool brief, rt::print::ReportModel& model) {
        return RunFully(order, brief, model).pages;
    }

    // The texts of the detail lines at `x` (trailing blanks removed), in
    // print order.
    static std::vector<std::string> Column(const rt::print::Pages& pages, rt::print::Mils x,
                                           rt::print::Mils bodyTop = 1708) {
        std::vector<std::string> out;
        for (const auto& p : pages)
            for (const rt::print::Item* it : p.Texts())
                if (it->rect.x == x && it->rect.y >= bodyTop && it->rect.y < 9000)
                    out.push_back(std::string(rt::RTrim(it->text)));
        return out;
    }
};

// The key's own order of the artists that pass the skip rule.
const std::vector<std::string> kArtistOrder = {"Zoë Keating", "ásgeir", "Ásgeir", "Ólafur Arnalds"};

const std::vector<SongRow> kSongs = {
    {"Zoë Keating", "Optimist", "One Cello x 16", "CD", 1, 1997},
    {"Ásgeir", "King and Cross", "In the Silence", "Vinyl", 2, 0},
    {"Ólafur Arnalds", "Near Light", "Living Room Songs", "CD", 9, 77000},
    {"Björk (*)", "Jóga", "Homogenic", "CD", 1, 0},
    {"Sigur Rós", "Hoppípolla (Skips)", "Takk...", "CD", 1, 0},
    {"Emilíana Torrini", "Jungle Drum", "Me and Armini", "CD", 2, 0, 1},
    {"Mùm", "Green Grass of Tunnel", "Finally We Are No One", "CD", 2, 0, 0, 1},
    {"ásgeir", "Going Home", "In the Silence", "Vinyl", 2, 0},
};

TEST_F(SongListsTest, StandardByArtistLeavesOutSkippedSongsAndShowsTwoLines) {
    AddSongs(kSongs);
    auto model = StandardSongList(SongListOrder::Artist);
    const auto pages = Run(SongListOrder::Artist, false, model);
    ASSERT_EQ(pages.size(), 1u);
    // Artist column at the body's left edge plus slot A.
    EXPECT_EQ(Column(pages, 490 + 31), kArtistOrder);
    // Category and track share x on the two lines; a missing category prints
    // blank; the year-only release date prints as the year.
    EXPECT_EQ(Column(pages, 490 + 5979), (std::vector<std::string>{"Électro", "  1", "Folk", "  8",
                                                                   "Folk", "  2", "", "  3"}));
    EXPECT_EQ(
        Column(pages, 490 + 4781),
        (std::vector<std::string>{"CD", "1997", "Vinyl", "", "Vinyl", "", "CD", "OCT 23,2011"}));
    const rt::print::Item* title = pages[0].FindText("Songs by Artist");
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font->bold);
    EXPECT_TRUE(pages[0].FindText("Page    1"));
    EXPECT_TRUE(pages[0].FindText(rt::Format(rt::Value(58000), "d4"))) << "the run date in d4";
}

TEST_F(SongListsTest, ByAlbumKeepsSkippedSongs) {
    AddSongs(kSongs);
    auto model = StandardSongList(SongListOrder::Album);
    const auto pages = Run(SongListOrder::Album, false, model);
    EXPECT_EQ(Column(pages, 490 + 31).size(), kSongs.size());
}

TEST_F(SongListsTest, SelectedStartTextIgnoresLetterCase) {
    AddSongs(kSongs);
    struct Case {
        const char* selectedOrAll;
        const char* selection;
        std::vector<std::string> artists;
    };
    const Case cases[] = {
        {"Selected", "ÁS", {"ásgeir", "Ásgeir"}},
        {"Selected", "", kArtistOrder},
        {"All", "zz", kArtistOrder},
        {"Selected", "keating", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        tdp::SelectedOrAll = c.selectedOrAll;
        ReportSelection = c.selection;
        auto model = BriefSongList(SongListOrder::Artist, "Custom");
        EXPECT_EQ(Column(Run(SongListOrder::Artist, true, model), 490 + 42, 906), c.artists);
    }
}

TEST_F(SongListsTest, BriefIsOneLineWithoutCategoryAndDateFormatFollowsTheSetting) {
    AddSongs(kSongs);
    auto brief = BriefSongList(SongListOrder::Title, "Ñandú Key Longer Than Twenty");
    const auto pages = Run(SongListOrder::Title, true, brief);
    EXPECT_TRUE(pages[0].FindText("Ñandú Key Longer Tha")) << "UDK caption cut to 20";
    EXPECT_EQ(Column(pages, 490 + 42, 906),
              (std::vector<std::string>{"Going Home", "King and Cross", "Near Light", "Optimist"}));
    EXPECT_FALSE(pages[0].FindText("Électro"));
    EXPECT_TRUE(pages[0].FindText("00:03:25"));

    tdp::DateFormat = "d10";
    auto standard = StandardSongList(SongListOrder::Media);
    const auto media = Run(SongListOrder::Media, false, standard);
    EXPECT_TRUE(media[0].FindText("2011/10/23"));
    EXPECT_TRUE(media[0].FindText("1997"));
}

// "Year Only" (a number picture) is meant for the release dates of the list:
// the run date in the footer stays a date, in the standard and the brief list.
TEST_F(SongListsTest, RunDateInTheFooterStaysADateUnderYearOnly) {
    AddSongs(kSongs);
    tdp::DateFormat = "n4b";
    const std::string runDate = rt::Format(rt::Value(58000), "d4");
    const std::string dayNumber(rt::Trim(rt::Format(rt::Value(58000), "n4b")));
    for (bool brief : {false, true}) {
        SCOPED_TRACE(brief ? "brief" : "standard");
        auto model =
            brief ? BriefSongList(SongListOrder::Title, "Key") : StandardSongList(SongListOrder::Title);
        const auto pages = Run(SongListOrder::Title, brief, model);
        ASSERT_FALSE(pages.empty());
        const rt::print::Item* date = pages[0].FindText(runDate);
        ASSERT_TRUE(date) << "no run date " << runDate;
        EXPECT_GE(date->rect.y, 9000) << "in the footer";
        for (const rt::print::Item* it : pages[0].Texts())
            EXPECT_NE(rt::Trim(it->text), dayNumber) << "the run date as a day number";
        if (!brief) { // the brief list has no release date
            EXPECT_TRUE(pages[0].FindText("1997")) << "a year-only release date";
        }
    }
}

TEST_F(SongListsTest, ManySongsBreakPagesWithHeaderAndFooterOnEach) {
    std::vector<SongRow> many;
    std::vector<std::string> names;
    names.reserve(50); // the rows point into these names
    for (int i = 0; i < 50; ++i) {
        names.push_back("Øystein " + std::to_string(100 + i));
        many.push_back({names.back().c_str(), "Tittel", "Plate", "CD", 1, 0});
    }
    AddSongs(many);
    auto model = StandardSongList(SongListOrder::Artist);
    const auto pages = Run(SongListOrder::Artist, false, model);
    // 7292 / 344 = 21 songs a page.
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].FindText("Songs by Artist"));
        EXPECT_TRUE(pages[p].FindText("Page    " + std::to_string(p + 1)));
    }
    const auto col = Column(pages, 490 + 31);
    ASSERT_EQ(col.size(), 50u);
    EXPECT_EQ(col[21], "Øystein 121");
    EXPECT_EQ(pages[1].FindText("Øystein 121")->rect.y, 1708 + 21);
}

TEST_F(SongListsTest, CategoryListHoldsTheChosenCategoryOnly) {
    AddSongs(kSongs);
    CAT.CategoryID = rt::Decimal<11>(2);
    CAT.Category = "Folk";
    for (bool brief : {false, true}) {
        SCOPED_TRACE(brief);
        auto model = brief ? BriefSongList(SongListOrder::Category, "Mood")
                           : StandardSongList(SongListOrder::Category, "Mood");
        const rt::print::Band* detail = model.Find(rt::print::BandKind::Detail);
        const rt::print::Mils x = model.body.x + detail->controls[0].rect.x;
        auto artists = Column(Run(SongListOrder::Category, brief, model), x, model.body.y);
        std::sort(artists.begin(), artists.end());
        // No skip rule in these lists: the song marked do-not-play is there.
        EXPECT_EQ(artists,
                  (std::vector<std::string>{"Emilíana Torrini", "Mùm", "Ásgeir", "ásgeir"}));
    }
    EXPECT_EQ(CategoryTitle("Folk  "), "Music in Folk Category");
}

// Songs led by numbers and by the user-defined key; "Ėl (*)" and "Fö" are skipped in the
// lists with the skip rule.
void AddNumberedSongs() {
    struct Numbered {
        const char* artist;
        rt::Long bpm;
        rt::Byte chart;
        const char* udk;
        const char* mix;
        rt::Byte skips;
    };
    const std::vector<Numbered> songs = {
        {"Åsa", 12, 1, "Abba-ish", "", 0}, {"Bø", 120, 10, "ABC", "Radio Edit", 0},
        {"Çé", 1299, 0, " ab", "", 0},     {"Dü", 0, 19, "abc", "", 0},
        {"Ėl (*)", 125, 100, "Xy", "", 0}, {"Fö", 13, 2, "zz", "", 1},
    };
    rt::Long id = 0;
    for (const Numbered& n : songs) {
        Tunedeck.Clear();
        TUN.Artist = n.artist;
        TUN.Title = std::string("Lied ") + n.artist;
        TUN.Mix = n.mix;
        TUN.BeatsPerMinute = n.bpm;
        TUN.ChartNumber = n.chart;
        TUN.UserDefinedKeyField = n.udk;
        TUN.Skips = n.skips;
        TUN.ID = ++id;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
}

// Lists led by a number: BPM, chart number; and by the user-defined key.
TEST_F(SongListsTest, NumberAndKeyListsSelectOnTheirLeadField) {
    AddNumberedSongs();
    struct Case {
        SongListOrder order;
        bool brief;
        const char* selection;
        std::vector<std::string> artists; // second column, print order
    };
    const Case cases[] = {
        // BPM 0 never prints; the skip rule holds; "12" selects 12, 120, 1299.
        {SongListOrder::BPM, false, "", {"Åsa", "Bø", "Çé"}},
        {SongListOrder::BPM, true, "12", {"Åsa", "Bø", "Çé"}},
        {SongListOrder::BPM, true, "13", {}},
        // Chart numbers: "1" selects 1, 10-19, 100-199; no skip rule here.
        {SongListOrder::ChartNumber, false, "1", {"Åsa", "Bø", "Dü", "Ėl (*)"}},
        {SongListOrder::ChartNumber, true, "0", {"Çé"}},
        // The key: letter case ignored, a leading blank does not match.
        {SongListOrder::UDK, true, "ab", {"Åsa", "Bø", "Dü"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SongListTitle(c.order)) + (c.brief ? " brief " : " ") +
                     c.selection);
        tdp::SelectedOrAll = *c.selection ? "Selected" : "All";
        ReportSelection = c.selection;
        auto model = c.brief ? BriefSongList(c.order, "Mood") : StandardSongList(c.order, "Mood");
        const rt::print::Band* detail = model.Find(rt::print::BandKind::Detail);
        const rt::print::Mils x = model.body.x + detail->controls[1].rect.x;
        const auto pages = Run(c.order, c.brief, model);
        EXPECT_EQ(Column(pages, x, model.body.y), c.artists);
        if (c.order == SongListOrder::ChartNumber && !c.brief) {
            EXPECT_TRUE(pages.at(0).FindText("Lied Bø (Radio Edit)")) << "the display title";
            EXPECT_TRUE(pages.at(0).FindText("100"));
        }
        if (c.order == SongListOrder::ChartNumber && c.brief) {
            EXPECT_TRUE(pages.at(0).FindText("  0"));
        }
    }
    EXPECT_EQ(SongListTitle(SongListOrder::UDK, "Mood"), "Songs by Mood");
}

// What the database can test (the skip rule, a start text on a text field, BPM above 0, the
// chosen category) it tests: only the songs that pass are read. A start text on a number is
// tested song by song among the songs the database let through. Either way the list opens
// when a song passes the skip rule, even when the selection then matches none.
TEST_F(SongListsTest, OnlySongsThatPassWhatTheDatabaseCanTestAreRead) {
    AddNumberedSongs();
    struct Case {
        SongListOrder order;
        bool brief;
        const char* selection;
        int column; // of the artist
        std::vector<std::string> artists;
        long reads;
    };
    const Case cases[] = {
        // Key order: folded code points, so Å and Ç come after the plain letters.
        {SongListOrder::Artist, false, "", 0, {"Bø", "Dü", "Åsa", "Çé"}, 4},
        {SongListOrder::Artist, true, "bØ", 0, {"Bø"}, 1},
        {SongListOrder::Artist, true, "x", 0, {}, 0},
        {SongListOrder::Title, true, "lied ç", 1, {"Çé"}, 1},
        {SongListOrder::UDK, true, "ab", 1, {"Åsa", "Bø", "Dü"}, 3},
        // Skip rule and BPM above 0 in the database, the start text on the BPM per song.
        {SongListOrder::BPM, false, "12", 1, {"Åsa", "Bø", "Çé"}, 3},
        {SongListOrder::BPM, true, "13", 1, {}, 3},
        // Nothing the database could test: every song is read.
        {SongListOrder::ChartNumber, true, "1", 1, {"Åsa", "Bø", "Dü", "Ėl (*)"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SongListTitle(c.order)) + (c.brief ? " brief " : " ") +
                     c.selection);
        tdp::SelectedOrAll = *c.selection ? "Selected" : "All";
        ReportSelection = c.selection;
        auto model = c.brief ? BriefSongList(c.order, "Mood") : StandardSongList(c.order, "Mood");
        const rt::print::Band* detail = model.Find(rt::print::BandKind::Detail);
        const rt::print::Mils x = model.body.x + detail->controls[c.column].rect.x;
        const Outcome run = RunFully(c.order, c.brief, model);
        EXPECT_EQ(Column(run.pages, x, model.body.y), c.artists);
        EXPECT_EQ(run.reads, c.reads);
        EXPECT_TRUE(run.opened);
    }
}

// With "Selected" the bar follows the part of the selected songs' range walked: a run that
// reads 4 songs of 44 ends at 100%, having passed through the middle.
TEST_F(SongListsTest, SelectedRunPercentFollowsTheSelectedRange) {
    std::vector<SongRow> rows;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("Abba " + std::to_string(i));
    for (const char* nina : {"Nina A", "nina B", "NINA C", "Nína D"})
        names.push_back(nina);
    for (int i = 0; i < 20; ++i)
        names.push_back("Zappa " + std::to_string(i));
    for (const std::string& n : names)
        rows.push_back({n.c_str(), "Song", "Album", "CD", 1, 1997});
    AddSongs(rows);
    tdp::SelectedOrAll = "Selected";
    ReportSelection = "nina";
    auto model = StandardSongList(SongListOrder::Artist);
    auto source = OpenSongList(SongListOrder::Artist, false, 58000);
    ReportRun run(model, *source, true);
    std::vector<int> shown;
    while (!run.Tick(0ns))
        shown.push_back(run.Percent());
    shown.push_back(run.Percent());
    EXPECT_EQ(run.RecordsRead(), 3);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int p) { return p >= 25 && p <= 75; }))
        << ::testing::PrintToString(shown);
}

// The selection read through a range of the artist key prints exactly the songs whose
// artist, upper-cased, starts with it upper-cased: letters that upper-case alike but fold
// apart (ı and I, ß and SS, ﬁ and FI) are found too.
TEST_F(SongListsTest, SelectionThroughTheKeyRangeMissesNoArtist) {
    const std::vector<std::string> artists = {"Ina May", "ınara", "Iñigo", "Isa",  "Straße",
                                              "STRASSE", "Strasbourg", "ﬁfe", "Fife", "Ffion",
                                              "Ørjan",   "øya",        "Oya",  "ſam", "Sam"};
    std::vector<SongRow> rows;
    for (const std::string& a : artists)
        rows.push_back({a.c_str(), "Song", "Album", "CD", 1, 1997});
    AddSongs(rows);
    for (const char* selection : {"ina", "I", "STRASS", "straß", "fi", "ø", "s", "SAM"}) {
        SCOPED_TRACE(selection);
        tdp::SelectedOrAll = "Selected";
        ReportSelection = selection;
        std::vector<std::string> expected;
        for (const std::string& a : artists)
            if (SelectedTest(a))
                expected.push_back(a);
        auto model = BriefSongList(SongListOrder::Artist, "Custom");
        std::vector<std::string> printed = Column(Run(SongListOrder::Artist, true, model), 490 + 42, 906);
        std::sort(expected.begin(), expected.end());
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, expected);
    }
}

TEST_F(SongListsTest, SelectionWithTheChosenCategoryAndACategoryWithoutSongs) {
    AddSongs(kSongs);
    tdp::SelectedOrAll = "Selected";
    ReportSelection = "ás";
    CAT.CategoryID = rt::Decimal<11>(2);
    auto model = BriefSongList(SongListOrder::Category, "Mood");
    const rt::print::Band* detail = model.Find(rt::print::BandKind::Detail);
    const rt::print::Mils x = model.body.x + detail->controls[0].rect.x;
    Outcome run = RunFully(SongListOrder::Category, true, model);
    auto artists = Column(run.pages, x, model.body.y);
    std::sort(artists.begin(), artists.end());
    EXPECT_EQ(artists, (std::vector<std::string>{"Ásgeir", "ásgeir"}));
    EXPECT_EQ(run.reads, 2);

    // No song to accept: the list never opens (no font dialog).
    CAT.CategoryID = rt::Decimal<11>(7);
    run = RunFully(SongListOrder::Category, true, model);
    EXPECT_FALSE(run.opened);
    EXPECT_TRUE(run.pages.empty());
}

// Another window reads another song into the shared buffer between two ticks: the page
// still shows the song the list read.
TEST_F(SongListsTest, ARunPrintsTheRowItRead) {
    AddSongs(kSongs);
    auto model = BriefSongList(SongListOrder::Title, "Key");
    auto source = OpenSongList(SongListOrder::Title, true, 58000);
    ReportRun run(model, *source, true);
    while (!run.Tick(std::chrono::nanoseconds(0))) {
        // What a form on another thread does meanwhile.
        Tunedeck.Clear();
        TUN.Title = "Intruder";
        TUN.Artist = "Nobody";
    }
    run.Finish();
    EXPECT_EQ(Column(run.Pages(), 490 + 42, 906),
              (std::vector<std::string>{"Going Home", "King and Cross", "Near Light", "Optimist"}));
}

} // namespace
} // namespace tdp
