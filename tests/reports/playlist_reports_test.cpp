// The playlist reports over small playlists: the chart's numbering, last-week places and
// marks (with a failing write and a cancel part-way), and the basic playlist's total time.
#include "core/files.h"
#include "core/settings.h"
#include "reports/chart_marks.h"
#include "reports/playlist_reports.h"
#include "tests/core/start_fixture.h"

namespace tdp {
namespace {

using namespace std::chrono_literals;

// One playlist entry with its song. A time is hundredths of a second plus one, which leaves 0 to
// mean no time: 20501 is 205 seconds, or 3:25.
struct Entry {
    long seq;
    const char* notes = "";
    rt::Long time = 20501;
    long category = 1;
};

class PlaylistReportsTest : public fixture::CatalogueDir {
protected:
    // The files must be open before the category is added. Category 1 is the only one stored, so
    // an entry with another number tests a lookup that finds nothing.
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        for (rt::DataFile* f : {&Tunedeck, &PlaylistDetails, &PlaylistMaster, &Categories})
            tdp::OpenDataFile(*f);
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(1);
        CAT.Category = "Électro";
        ASSERT_EQ(Categories.Add(), 0);
        tdp::DateFormat = "";
    }

    // Playlist 7 with one song per entry (song id = 100 + position in `entries`), and a
    // bystander playlist 8 that must never change.
    void AddPlaylist(const std::vector<Entry>& entries) {
        // One transaction: a commit per record makes a long playlist slow to build.
        ASSERT_EQ(rt::BeginTransaction(2s, {&Tunedeck, &PlaylistDetails, &PlaylistMaster}), 0);
        for (rt::Long id : {7, 8}) {
            PlaylistMaster.Clear();
            PLD.PlaylistID = id;
            PLD.PlaylistDescription = id == 7 ? "Hits of the week" : "Other";
            ASSERT_EQ(PlaylistMaster.Add(), 0);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Tunedeck.Clear();
            // Song ids run on from 100 without a gap; Stored counts on that to find the end.
            TUN.ID = static_cast<rt::Long>(100 + i);
            TUN.Artist = "Artist " + std::to_string(i);
            TUN.Title = "Song " + std::to_string(i);
            TUN.Time = entries[i].time;
            TUN.CategoryID = entries[i].category;
            ASSERT_EQ(Tunedeck.Add(), 0);
            PlaylistDetails.Clear();
            PLA.PlaylistID = 7;
            PLA.PlaylistSeq = rt::Decimal<11>(entries[i].seq);
            PLA.ID = rt::Decimal<11>(static_cast<long>(100 + i));
            PLA.PlaylistNotes = entries[i].notes;
            ASSERT_EQ(PlaylistDetails.Add(), 0) << rt::ErrorText();
        }
        // The bystander's entry points at song 100, which playlist 7 uses too when it has entries,
        // so a renumbering that matched songs without looking at the playlist would show up here.
        PlaylistDetails.Clear();
        PLA.PlaylistID = 8;
        PLA.PlaylistSeq = rt::Decimal<11>(5);
        PLA.ID = rt::Decimal<11>(100);
        ASSERT_EQ(PlaylistDetails.Add(), 0);
        ASSERT_EQ(rt::CommitTransaction(), 0);
        // Run names no playlist to the report, so playlist 7's record is left in the buffer. It is
        // read back by key because the loop above ended on playlist 8.
        PlaylistMaster.Clear();
        PLD.PlaylistID = 7;
        ASSERT_EQ(PlaylistMaster.Get(PLD_KeyPlaylistID), 0);
    }

    // The stored numbers of playlist 7's entries, by song (in the order they were added),
    // and the bystander's.
    std::vector<long> Stored() {
        // Makes one pass through the file per song, from 100 up, and stops at the first id without
        // an entry. The result thus follows the songs and not the numbers, so entries that swapped
        // places would be noticed. A song entered twice would give two values.
        std::vector<long> out;
        for (long song = 100;; ++song) {
            bool found = false;
            PlaylistDetails.Set();
            while (PlaylistDetails.Next() == 0)
                if (PLA.PlaylistID == 7 && PLA.ID.Scaled() == song) {
                    out.push_back(static_cast<long>(PLA.PlaylistSeq.Scaled()));
                    found = true;
                }
            if (!found)
                break;
        }
        // Checked on each call, so a test that compares playlist 7's numbers also proves that
        // playlist 8 kept its 5.
        PlaylistDetails.Set();
        while (PlaylistDetails.Next() == 0)
            if (PLA.PlaylistID == 8) {
                EXPECT_EQ(PLA.PlaylistSeq.Scaled(), 5);
            }
        return out;
    }

    // Runs a report to its end (or cancels it after `cancelAfter` entries).
    rt::print::Pages Run(PlaylistReportKind kind, rt::print::ReportModel& model,
                         long cancelAfter = -1) {
        auto source = OpenPlaylistEntries(kind, 58000);
        ReportRun run(model, *source, true);
        while (!run.Done()) {
            // With a cancel planned, a tick is given no time, so that the count of records read is
            // looked at as often as possible; otherwise a small report could be over before the
            // cancel.
            run.Tick(cancelAfter >= 0 ? 0ns : 10ms);
            // The tick may have passed the count and ended the report at once, and then there is
            // nothing left to cancel.
            if (cancelAfter >= 0 && run.RecordsRead() >= cancelAfter && !run.Done() &&
                run.ConfirmCancel())
                run.PreviewPartial();
        }
        run.Finish();
        return run.TakePages();
    }

    // Collects the texts whose left edge is exactly x and whose top lies from bodyTop up to, but
    // not including, 9000, page by page. Blank texts stay in as "", so the rows of two columns
    // still match up.
    static std::vector<std::string> Column(const rt::print::Pages& pages, rt::print::Mils x,
                                           rt::print::Mils bodyTop) {
        std::vector<std::string> out;
        for (const auto& p : pages)
            for (const rt::print::Item* it : p.Texts())
                if (it->rect.x == x && it->rect.y >= bodyTop && it->rect.y < 9000)
                    out.push_back(std::string(rt::Trim(it->text)));
        return out;
    }
    // The chart's columns: this week, last week, the mark.
    static std::vector<std::string> ThisWeek(const rt::print::Pages& p) {
        // The second number tells the chart's columns apart. Column compares x exactly, so moving
        // a control in the layout gives an empty list here until the number follows.
        return Column(p, 375 + 13, 2000);
    }
    static std::vector<std::string> LastWeek(const rt::print::Pages& p) {
        return Column(p, 375 + 346, 2000);
    }
    static std::vector<std::string> Marks(const rt::print::Pages& p) {
        return Column(p, 375 + 7615, 2000);
    }
};

TEST(ChartMarks, LastWeekIsReadWithAllItsDigits) {
    // The first "LW:" counts, in capitals and directly followed by a digit; the number ends at the
    // first character that is no digit. Anything else gives "--".
    const std::pair<const char*, const char*> cases[] = {
        {"", "--"},          {"great song", "--"}, {"LW:12", "12"}, {"new LW:105", "105"},
        {"LW:7 LW:9", "7"},  {"LW:", "--"},        {"LW:x1", "--"}, {"lw:4", "--"},
        {"LW:3 stays", "3"},
    };
    for (auto [notes, lw] : cases)
        EXPECT_EQ(LastWeekText(notes), lw) << notes;
}

TEST(ChartMarks, TheMarkTellsHowFarTheEntryMoved) {
    struct Case {
        long place;
        const char* lastWeek;
        const char* mark;
    };
    // A rise of more than ten places gives "*", a smaller one "^", the same place "=", and a fall
    // or no last week a blank. The limit is tried from both sides: 105 to 95 is ten places and
    // "^", 105 to 94 is eleven and "*".
    const Case cases[] = {
        {1, "12", "*"},    {2, "12", "^"},   {11, "12", "^"},  {12, "12", "="}, {13, "12", " "},
        {1, "11", "^"},    {5, "5", "="},    {5, "3", " "},    {3, "--", " "},  {1, "105", "*"},
        {100, "105", "^"}, {95, "105", "^"}, {94, "105", "*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartMark(c.place, c.lastWeek), c.mark) << c.place << " after " << c.lastWeek;
}

TEST_F(PlaylistReportsTest, TheChartNumbersThePlaylistAfreshAndPrintsThoseNumbers) {
    struct Case {
        std::vector<long> before;
    };
    // Gaps, a start at 0 and a single entry. In {0, 1, 2} the first entry's new number, 1, is
    // still held by the second when numbering goes from the front.
    const std::vector<std::vector<long>> cases = {{1, 2, 5, 9}, {0, 1, 2}, {1, 2, 4, 7}, {3}};
    for (const auto& before : cases) {
        // AddPlaylist uses the same playlist and song ids each time, so the files it fills are
        // emptied first. Categories keeps its record from SetUp.
        PlaylistDetails.Empty();
        PlaylistMaster.Empty();
        Tunedeck.Empty();
        std::vector<Entry> entries;
        for (long n : before)
            entries.push_back({n});
        AddPlaylist(entries);
        auto model = Top40Layout("");
        const auto pages = Run(PlaylistReportKind::Chart, model);
        std::vector<long> expected;
        std::vector<std::string> printed;
        for (std::size_t i = 0; i < before.size(); ++i) {
            expected.push_back(static_cast<long>(i + 1));
            printed.push_back(std::to_string(i + 1));
        }
        EXPECT_EQ(Stored(), expected);
        EXPECT_EQ(ThisWeek(pages), printed);
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(PlaylistReportsTest, TheChartPrintsLastWeekAndTheMark) {
    AddPlaylist({{1, "LW:12"}, {2, "climbed LW:3"}, {3, "no mark"}, {4, "LW:105"}, {5, "LW:5"}});
    auto model = Top40Layout("");
    const auto pages = Run(PlaylistReportKind::Chart, model);
    EXPECT_EQ(LastWeek(pages), (std::vector<std::string>{"12", "3", "--", "105", "5"}));
    // Place 1 after 12 is eleven up, 2 after 3 one up, 4 after 105 far up, 5 after 5 unchanged.
    // The blank mark of the third entry arrives as "" because Column trims.
    EXPECT_EQ(Marks(pages), (std::vector<std::string>{"*", "^", "", "*", "="}));
}

// A write refused half way (by a trigger, as another program's constraint would): nothing
// of the numbering stays, the user is told, and the chart prints the places it gave.
TEST_F(PlaylistReportsTest, AFailedWriteIsReportedAndTheChartPrintsItsNumbers) {
    AddPlaylist({{2}, {4}, {6}, {8}});
    // Song 102 is the third entry, so two updates can go through before the refusal; the old
    // numbers must come back for those as well.
    ASSERT_EQ(ExecSql(PlaylistDetails.OpenedPath(),
                      "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN NEW.ID = 102 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              "");
    auto model = Top40Layout("");
    const auto pages = Run(PlaylistReportKind::Chart, model);
    EXPECT_EQ(Stored(), (std::vector<long>{2, 4, 6, 8}));
    EXPECT_EQ(ThisWeek(pages), (std::vector<std::string>{"1", "2", "3", "4"}));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message.
    EXPECT_EQ(shown[0].rfind("Process PUT Error: ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("PlaylistDetails"), std::string::npos) << shown[0];
    // The failed numbering must not leave its transaction open.
    EXPECT_FALSE(rt::InTransaction());
}

TEST_F(PlaylistReportsTest, ACancelPartWayLeavesTheWholePlaylistRenumbered) {
    AddPlaylist({{0}, {3}, {10}, {11}, {20}});
    auto model = Top40Layout("");
    const auto pages = Run(PlaylistReportKind::Chart, model, 3); // cancelled at the third
    // The third entry was read but not yet printed when the cancel came, hence two lines.
    EXPECT_EQ(ThisWeek(pages), (std::vector<std::string>{"1", "2"}));
    // The numbering does not go along with the printing: if it did, the last entries would still
    // hold 11 and 20.
    EXPECT_EQ(Stored(), (std::vector<long>{1, 2, 3, 4, 5}));
}

TEST_F(PlaylistReportsTest, AnEmptyPlaylistIsNeitherPrintedNorRenumbered) {
    // Playlist 7 has its master record but no entries. The one entry in the file is playlist 8's,
    // which must not be printed in their place.
    AddPlaylist({});
    auto model = Top40Layout("");
    const auto pages = Run(PlaylistReportKind::Chart, model);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(PlaylistReportsTest, TheTotalTimeSumsDurationsPastADay) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* total;
    };
    std::vector<Entry> seconds;
    // 101 is one second. The extra one must come off each song: 200 × 100 hundredths are 3:20,
    // while 200 × 101 would give 3:22.
    for (long i = 1; i <= 200; ++i)
        seconds.push_back({i, "", 101});
    // A song with time 0 must not have the one taken off, as it would then shorten the total.
    // Twelve and thirteen hours make 25:00:00, where a time of day would start again at 1:00:00.
    const Case cases[] = {
        {"two hundred one-second songs", seconds, "0:03:20"},
        {"songs without time add nothing", {{1, "", 0}, {2, "", 6001}, {3, "", 0}}, "0:01:00"},
        {"twenty-five hours", {{1, "", 12 * 360000 + 1}, {2, "", 13 * 360000 + 1}}, "25:00:00"},
    };
    for (const auto& c : cases) {
        PlaylistDetails.Empty();
        PlaylistMaster.Empty();
        Tunedeck.Empty();
        AddPlaylist(c.entries);
        auto model = PlaylistLayout("Custom");
        const auto pages = Run(PlaylistReportKind::Basic, model);
        ASSERT_FALSE(pages.empty()) << c.name;
        std::vector<std::string> totals;
        // The total stands on the last page; its position and right alignment pick it out from the
        // other texts.
        for (const auto* it : pages.back().Texts())
            if (it->rect.x == 375 + 6688 && it->align == rt::print::Align::Right)
                totals.push_back(it->text);
        EXPECT_EQ(totals, std::vector<std::string>{c.total}) << c.name;
    }
}

TEST_F(PlaylistReportsTest, TheBasicPlaylistLooksTheCategoryUpAndLeavesNumbersAlone) {
    // Category 9 does not exist, so the second line must be blank and not repeat the category
    // found for the first.
    AddPlaylist({{3, "", 20501, 1}, {5, "", 20501, 9}});
    auto model = PlaylistLayout("Custom");
    const auto pages = Run(PlaylistReportKind::Basic, model);
    EXPECT_EQ(Column(pages, 375 + 2979, 1781), (std::vector<std::string>{"Électro", ""}));
    // The chart would have made these 1 and 2; the basic playlist leaves the stored numbers as
    // they are.
    EXPECT_EQ(Stored(), (std::vector<long>{3, 5}));
}

} // namespace
} // namespace tdp
