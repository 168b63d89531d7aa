// The query reports over a small catalogue: the DJ log's year column, the paper savers'
// skip rule and selection, the albums with their songs grouped by file number, the songs
// of one album, and queries the reports refuse.
#include "core/query_fields.h"
#include "reports/query_report_layouts.h"
#include "reports/query_reports.h"
#include "runtime/base/picture.h"
#include "tests/reports/report_fixture.h"

namespace tdp {
namespace {

using reporttest::kMay1999;
using reporttest::SongRow;

class QueryReportsTest : public reporttest::ReportsFixture {
protected:
    static rt::print::ReportModel Layout(QueryReport r) {
        switch (r) {
        case QueryReport::DJLog:
            return DJLogLayout("Notes");
        case QueryReport::PaperSaverByArtist:
        case QueryReport::PaperSaverByTitle:
            return PaperSaverLayout(r == QueryReport::PaperSaverByArtist, "Mood");
        case QueryReport::AlbumsWithSongs:
            break;
        }
        return AlbumsWithSongsLayout();
    }
    Outcome Run(QueryReport r, rt::print::ReportModel& model, const std::string& query = "") {
        rt::querywiz::FieldsQueue offered;
        rt::Long error = 0;
        QueryFieldSetUp(offered, error, QueryReportFields(r), kSongQuerySet);
        auto source = OpenQueryReport(r, query, offered, 58000, model);
        return RunSource(*source, model);
    }
};

TEST_F(QueryReportsTest, DJLogYearColumn) {
    const rt::Long releases[] = {0, 1987, kMay1999, 2999, 3000};
    std::vector<SongRow> songs;
    for (rt::Long r : releases) {
        songs.push_back({1, "Åsa", "Lied", 1});
        songs.back().released = r;
    }
    // Every song prints, the skipped ones too; a missing category prints blank.
    songs.push_back({1, "Björk (*)", "Jóga (Skips)", 1, 1, 1});
    songs.back().category = 9;
    AddSongs(songs);
    auto model = Layout(QueryReport::DJLog);
    const Outcome out = Run(QueryReport::DJLog, model);
    EXPECT_EQ(DetailColumn(out.pages, model, 6),
              (std::vector<std::string>{" --", "1987", "1999", "2999",
                                        std::to_string(rt::YearOf(3000)), " --"}));
    EXPECT_EQ(
        DetailColumn(out.pages, model, 2),
        (std::vector<std::string>{"Électro", "Électro", "Électro", "Électro", "Électro", ""}));
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_TRUE(out.pages[0].FindText("DJ LOG"));
    EXPECT_TRUE(out.pages[0].FindText("Notes"));
    EXPECT_TRUE(out.pages[0].FindText(rt::Format(rt::Value(58000), "d4")));
}

// Both paper savers leave out songs not to be played and test the last criteria's
// selection on the artist, whatever their order.
TEST_F(QueryReportsTest, PaperSavers) {
    AddSongs({
        {1, "Zoë", "Ábc", 3, 0, 0, 120, "Radio Edit"},
        {1, "Ýr", "Zebra", 12},
        {1, "Björk (*)", "Jóga", 1},
        {1, "Sigur", "Hoppípolla (Skips)", 1},
        {1, "Emilíana", "Jungle", 1, 1},
        {1, "Mùm", "Green", 1, 0, 1},
        {1, "zoë", "A very long title that runs on and on past sixty characters", 4, 0, 0, 0,
         "and a mix"},
    });
    const std::string longTitle = "A very long title that runs on and on past sixty characters";
    struct Case {
        QueryReport report;
        const char* selection;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    // Keys fold letter case; an accented capital sorts after the plain letters.
    const Case cases[] = {
        // The display title with its mix, cut at 60.
        {QueryReport::PaperSaverByArtist,
         "",
         {"zoë", "Zoë", "Ýr"},
         {longTitle.substr(0, 50) + " (and a mi", "Ábc (Radio Edit)", "Zebra"}},
        {QueryReport::PaperSaverByTitle,
         "",
         {longTitle.substr(0, 50), "Zebra", "Ábc"},
         {"zoë", "Ýr", "Zoë"}},
        {QueryReport::PaperSaverByTitle, "ZO", {longTitle.substr(0, 50), "Ábc"}, {"zoë", "Zoë"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.report == QueryReport::PaperSaverByArtist ? "by artist " : "by title ") +
            c.selection);
        tdp::SelectedOrAll = *c.selection ? "Selected" : "All";
        ReportSelection = c.selection;
        auto model = Layout(c.report);
        const Outcome out = Run(c.report, model);
        EXPECT_EQ(DetailColumn(out.pages, model, 0), c.first);
        EXPECT_EQ(DetailColumn(out.pages, model, 1), c.second);
        ASSERT_FALSE(out.pages.empty());
        // The BPM in brackets, blank when 0; the time in minutes and seconds.
        std::vector<std::string> bpm = DetailColumn(out.pages, model, 6);
        std::sort(bpm.begin(), bpm.end());
        EXPECT_EQ(bpm.back(), "(120)");
        EXPECT_EQ(bpm.front(), "");
        EXPECT_EQ(DetailColumn(out.pages, model, 7).at(0), " 3:25");
        EXPECT_TRUE(out.pages[0].FindText("Mood"));
    }
}

// Albums by file number with their songs by side and track, one heading a file number.
TEST_F(QueryReportsTest, AlbumsWithSongs) {
    AddCatalogue();
    auto model = Layout(QueryReport::AlbumsWithSongs);
    const rt::print::Band* group = model.Find(rt::print::BandKind::GroupHeader);
    const rt::print::Mils headingX = model.body.x + group->controls[0].rect.x;
    const rt::print::Mils numberX = model.body.x + group->controls[2].rect.x;
    struct Case {
        const char* what;
        const char* selection;
        std::string query;
        std::vector<std::string> numbers;  // the group headings' file numbers
        std::vector<std::string> headings; // artist and album of each heading
        std::vector<std::string> titles;   // the song lines
    };
    const Case cases[] = {
        // Album 4 (no file number) never prints; 5 shares 2's file number and heading; every
        // song of 6 is skipped, so it prints nothing; 7 has no songs: its heading and an
        // empty line.
        {"all",
         "",
         "",
         {"A-001", "A-002", "B-001", "C-002"},
         {"Zoë Keating", "One Cello x 16", "Ásgeir", "In the Silence", "The Ólafur", "Living Room",
          "Mùm", "Finally"},
         {"Legions", "Optimist", "King and Cross", "Théorème", "Near Light", ""}},
        {"selection A",
         "a",
         "",
         {"A-001", "A-002"},
         {"Zoë Keating", "One Cello x 16", "Ásgeir", "In the Silence"},
         {"Legions", "Optimist", "King and Cross", "Théorème"}},
        {"a query on the album",
         "",
         "UPPER(ALB:Artist) = 'MÙM'",
         {"C-002"},
         {"Mùm", "Finally"},
         {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tdp::SelectedOrAll = *c.selection ? "Selected" : "All";
        ReportSelection = c.selection;
        const Outcome out = Run(QueryReport::AlbumsWithSongs, model, c.query);
        EXPECT_EQ(Column(out.pages, numberX, model.body.y, 10469), c.numbers);
        EXPECT_EQ(Column(out.pages, headingX, model.body.y, 10469), c.headings);
        EXPECT_EQ(DetailColumn(out.pages, model, 2), c.titles);
    }
}

// A group runs over a page: the songs go on on the next page under no repeated heading.
TEST_F(QueryReportsTest, AGroupRunsOverAPage) {
    reporttest::ReportsFixture::AddAlbums({{1, "Øystein", "Lange", "CD", "L-1", 1, 0}});
    std::vector<SongRow> songs;
    std::vector<std::string> names;
    names.reserve(80);
    for (int i = 0; i < 80; ++i) {
        names.push_back("Sang " + std::to_string(100 + i));
        songs.push_back({1, "Øystein", names.back().c_str(), static_cast<rt::Byte>(i + 1)});
    }
    AddSongs(songs);
    auto model = Layout(QueryReport::AlbumsWithSongs);
    const Outcome out = Run(QueryReport::AlbumsWithSongs, model);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(DetailColumn(out.pages, model, 2).size(), 80u);
    EXPECT_TRUE(out.pages[0].FindText("L-1"));
    EXPECT_FALSE(out.pages[1].FindText("L-1"));
    EXPECT_TRUE(out.pages[1].FindText("Page    2"));
}

// A query the view cannot use, one longer than the wizard takes, or one naming a field the
// report does not offer: warning 36, then 35, and nothing prints.
TEST_F(QueryReportsTest, RefusedQueriesPrintNothing) {
    AddCatalogue();
    struct Case {
        QueryReport report;
        std::string query;
    };
    const Case cases[] = {
        {QueryReport::DJLog, "TUN:Artist = "},
        {QueryReport::DJLog, "CAT:CategoryID = 1"},           // bound, not offered
        {QueryReport::PaperSaverByTitle, "ALB:Artist = 'x'"}, // another report's field
        {QueryReport::AlbumsWithSongs,
         "TUN:Artist <> '" + std::string(1100, 'x') + "'"}, // longer than 1,024
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 40));
        Shown();
        auto model = Layout(c.report);
        const Outcome out = Run(c.report, model, c.query);
        EXPECT_FALSE(out.opened);
        EXPECT_TRUE(out.pages.empty());
        const std::vector<std::string> shown = Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[0].find("attempting to open the current VIEW"), std::string::npos)
            << shown[0];
        EXPECT_NE(shown[1].find("attempting to access a record"), std::string::npos) << shown[1];
    }
    // The same query within the offered fields is taken.
    auto model = Layout(QueryReport::DJLog);
    EXPECT_TRUE(Run(QueryReport::DJLog, model, "CAT:Category = 'Électro'").opened);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(QueryReportsTest, SongsOfTheAlbumInTheBuffer) {
    AddCatalogue();
    struct Case {
        rt::Long album;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {1, {"Legions", "Optimist"}},
        {6, {"Jóga (Skips)", "Bachelorette", "Hunter"}}, // no skip rule here
        {7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.album);
        ALB.AlbumID = c.album;
        auto model = SongsOfAlbumLayout();
        auto source = OpenSongsOfAlbum(model);
        const Outcome out = RunSource(*source, model);
        EXPECT_EQ(DetailColumn(out.pages, model, 1), c.titles);
        EXPECT_EQ(out.ending, c.titles.empty() ? Ending::NothingToPreview : Ending::Preview);
    }
}

} // namespace
} // namespace tdp
