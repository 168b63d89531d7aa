// The report-wizard reports run as the user starts them, with the chooser, the questions and
// the query wizard answered from scripts and the preview stood in for: what is asked, which
// records print in which order, the closing band, and the playlist's renumbering.
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "reports/display_strings.h"
#include "reports/playlist_reports.h"
#include "reports/report_frame.h"
#include "reports/wizard_layouts.h"
#include "reports/wizard_reports.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/repwiz/wizard.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <algorithm>
#include <variant>

namespace tdp {
namespace {

// One row for the song file; `skips` defaults to 0, so only a row that names it is left out for
// its skip count.
struct Song {
    const char* artist;
    const char* title;
    const char* media;
    rt::Long time;
    rt::Byte rating;
    rt::Byte skips = 0;
};

// Times are hundredths of a second plus one, with 0 for no time: 30001 is 5:00. "Björk (*)" and
// "Mùm" (one skip) fall to the skip rule, so four of the six songs can print. The two spellings of
// Ásgeir differ only in letter case and test folding in orders and filters.
const Song kSongs[] = {
    {"Zoë Keating", "Optimist", "CD", 30001, 3},     {"ásgeir", "Going Home", "Vinyl", 20001, 0},
    {"Ásgeir", "King and Cross", "Vinyl", 25001, 4}, {"Björk (*)", "Jóga", "CD", 10001, 1},
    {"Ólafur Arnalds", "Near Light", "MP3", 0, 2},   {"Mùm", "Green Grass", "CD", 15001, 0, 1},
};

// Each test sets the scripted answers (`columns_`, `sortIndex_`, `flags_`, `query_` and the pushed
// buttons), runs a report procedure, then looks at what the hooks recorded. The hooks installed in
// SetUp hold `this`, so TearDown must put the previous ones back before the fixture goes away.
class WizardReportsTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        uitest::App();
        fixture::CatalogueDir::SetUp();
        for (rt::DataFile* f : {&Tunedeck, &Album, &PlaylistDetails, &PlaylistMaster})
            tdp::OpenDataFile(*f);
        PrepareReportTexts();
        tdp::ReportPreviewFlag = 1;
        tdp::DateFormat = "";
        rt::repwiz::Init("RptWiz.tps");
        previousPreview_ = SetPreviewHook(
            [this](const rt::print::Pages& pages, const std::string&, int&, const PrintAction&) {
                ++previews_;
                // Only the latest preview is kept. A run that shows no preview leaves the texts of
                // the one before in place.
                texts_.clear();
                for (const auto& p : pages)
                    for (const auto* it : p.Texts())
                        texts_.push_back(*it);
                // The items were copied above, so tests can read them after the report has dropped
                // its pages.
                return 0;
            });
        previousChooser_ = rt::repwiz::SetChooserRunner([this](rt::repwiz::ChooserModel& m) {
            ++chooser_;
            shownColumns_.clear();
            for (const auto& c : m.Available())
                shownColumns_.push_back(rt::repwiz::ChooserModel::Shown(c));
            // No scripted columns stands for the user cancelling the chooser. The available
            // columns are recorded before this, so they are known even then.
            if (columns_.empty())
                return false;
            // The user's columns in place of those the chooser kept from the last run.
            while (!m.Chosen().empty())
                m.Remove(0);
            for (const auto& c : columns_)
                m.Add(c);
            // 0 means no named order; otherwise the index is one above the position in the
            // design's `sortOrders`.
            m.SetSortIndex(sortIndex_);
            m.SetFlags(flags_);
            return true;
        });
        previousQuery_ =
            rt::querywiz::SetWizardRunner([this](rt::querywiz::WizardModel&, std::string& filter) {
                ++queries_;
                // The scripted text replaces whatever filter the wizard was handed, and true
                // accepts it.
                filter = query_;
                return true;
            });
    }
    void TearDown() override {
        SetPreviewHook(previousPreview_);
        rt::repwiz::SetChooserRunner(previousChooser_);
        rt::querywiz::SetWizardRunner(previousQuery_);
        rt::repwiz::Init("");
        fixture::CatalogueDir::TearDown();
    }

    void AddSongs() {
        rt::Long id = 0;
        for (const Song& s : kSongs) {
            // Clearing the shared record buffer keeps fields not set below from carrying over from
            // the song before.
            Tunedeck.Clear();
            TUN.ID = ++id;
            TUN.Artist = s.artist;
            TUN.Title = s.title;
            TUN.Media = s.media;
            TUN.Time = s.time;
            TUN.Rating = s.rating;
            TUN.Skips = s.skips;
            // Chart numbers run against the order of adding, 6 for the first song down to 1 for
            // the last, so sorting by them cannot pass by accident.
            TUN.ChartNumber = static_cast<rt::Byte>(7 - id);
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
    }

    rt::Long RunProcedure(void (*procedure)()) {
        // The procedure runs inside the harness's program loop; its answer comes back through the
        // global CallResponse, read once the program has ended.
        uitest::RunProgram([&] { procedure(); });
        return tdp::CallResponse;
    }

    // The texts printed in the body at the left edge of the first column.
    std::vector<std::string> FirstColumn(rt::print::Mils bodyX, rt::print::Mils bodyY) const {
        std::vector<std::string> out;
        // The x must match exactly, which singles out one column; the y range keeps out headings
        // above the body and the footer from 9900 down.
        for (const auto& it : texts_)
            if (it.rect.x == bodyX && it.rect.y >= bodyY && it.rect.y < 9900)
                out.push_back(std::string(rt::Trim(it.text)));
        return out;
    }
    // Compares the whole text untrimmed, so "Time" does not match a longer caption that contains
    // it.
    bool Printed(std::string_view text) const {
        return std::any_of(texts_.begin(), texts_.end(),
                           [&](const rt::print::Item& it) { return it.text == text; });
    }
    std::vector<std::string> Asked() {
        std::vector<std::string> out;
        for (const auto& r : Messages().Asked())
            out.push_back(r.text);
        // Clearing makes each call return only the questions asked since the one before.
        Messages().ClearAsked();
        return out;
    }

    std::vector<std::string> columns_;
    int sortIndex_ = 0;
    rt::repwiz::ChooserModel::Options flags_;
    std::string query_;
    // These count over the whole test, across several runs, and are not reset between them.
    int chooser_ = 0, previews_ = 0, queries_ = 0;
    std::vector<std::string> shownColumns_;
    std::vector<rt::print::Item> texts_;
    PreviewHook previousPreview_;
    rt::repwiz::ChooserRunner previousChooser_;
    rt::querywiz::WizardRunner previousQuery_;
};

TEST_F(WizardReportsTest, CancellingTheChooserAsksNothingAndOpensNothing) {
    AddSongs();
    for (auto procedure : {&ReportWizardSongs, &ReportWizardAlbums, &ReportWizardPlaylist}) {
        EXPECT_EQ(RunProcedure(procedure), tdp::ResponseCancelled);
        EXPECT_TRUE(Asked().empty());
    }
    // One chooser for each of the three procedures, counted together.
    EXPECT_EQ(chooser_, 3);
    EXPECT_EQ(previews_, 0);
    EXPECT_EQ(queries_, 0);
}

TEST_F(WizardReportsTest, NoOrderReadsInTheKeyOrderAndTheSkipRuleHolds) {
    AddSongs();
    columns_ = {"TUN:Artist", "TUN:Title"};
    // The answer is queued before the run, since the question comes up while the procedure is
    // running.
    Messages().Push(rt::ButtonNo); // no query
    RunProcedure(&ReportWizardSongs);
    EXPECT_EQ(Asked(), std::vector<std::string>{"Would you like to apply a query to this report?"});
    EXPECT_EQ(queries_, 0);
    EXPECT_EQ(previews_, 1);
    // Accented letters sort after the plain ones, so "Zoë" comes first. Both the titles and the
    // order of adding put "ásgeir" before "Ásgeir".
    EXPECT_EQ(FirstColumn(490, 906),
              (std::vector<std::string>{"Zoë Keating", "ásgeir", "Ásgeir", "Ólafur Arnalds"}));
}

TEST_F(WizardReportsTest, EachNamedOrderReachesTheView) {
    AddSongs();
    const auto design = SongsWizardDesign();
    for (std::size_t i = 0; i < design.sortOrders.size(); ++i) {
        // The order's first field as the first column: it must come out sorted.
        const std::string lead = rt::repwiz::SortFields(design.sortOrders[i].sort).front();
        columns_ = {lead, "TUN:Title"};
        sortIndex_ = static_cast<int>(i) + 1;
        Messages().Push(rt::ButtonNo);
        RunProcedure(&ReportWizardSongs);
        const auto printed = FirstColumn(490, 906);
        EXPECT_EQ(printed.size(), 4u) << design.sortOrders[i].desc;
        std::vector<std::string> folded;
        for (const auto& p : printed)
            folded.push_back(rt::FoldCase(p));
        // Printed numbers are texts here, and as texts "10" would sort before "9", so for these
        // orders only the count of songs is checked.
        const bool number =
            lead == "TUN:CategoryID" || lead == "TUN:ChartNumber" || lead == "TUN:BeatsPerMinute";
        if (!number) {
            EXPECT_TRUE(std::is_sorted(folded.begin(), folded.end(),
                                       [](const std::string& a, const std::string& b) {
                                           // Folded comparison treats "ásgeir" and "Ásgeir" as
                                           // equal, and equal neighbours count as sorted.
                                           return rt::CompareFolded(a, b) < 0;
                                       }))
                << design.sortOrders[i].desc;
        }
    }
    // By chart number: the numbers were given in reverse (the skipped songs held 1 and 3).
    columns_ = {"TUN:ChartNumber", "TUN:Artist"};
    sortIndex_ = 6;
    Messages().Push(rt::ButtonNo);
    RunProcedure(&ReportWizardSongs);
    EXPECT_EQ(FirstColumn(490, 906), (std::vector<std::string>{"2", "4", "5", "6"}));
}

// The records of each named order against a plain sort of every song: texts without letter
// case or trailing blanks, ties in the order of adding, and songs blank in every field an
// order reads (which some keys leave out) among them.
TEST_F(WizardReportsTest, EachNamedOrderReadsTheRecordsOfAPlainSort) {
    // The values repeat with other letter case and a trailing blank, so that "björk " must tie
    // with "Björk" and the tie be settled by the order of adding.
    const char* const artists[] = {"", "abba", "ABBA", "Björk", "björk ", "Zoë"};
    const char* const titles[] = {"", "one", "Two", "ONE"};
    const char* const words[] = {"", "x", "X", "club"};
    const rt::Long numbers[] = {0, 3, 1, 3};
    // The differing strides mix the values between fields: song 1 gets "abba" with the title
    // "ONE", song 2 "ABBA" with "Two". IDs rise with the order of adding, which makes them fit for
    // checking ties.
    for (int i = 0; i < 48; ++i) {
        Tunedeck.Clear();
        TUN.ID = i + 1;
        if (i % 8 != 0) { // every eighth song blank but for its ID
            TUN.Artist = artists[i % 6];
            TUN.Title = titles[i * 7 % 4];
            TUN.Album = words[i % 3];
            TUN.Mix = words[i * 5 % 4];
            TUN.UserDefinedKeyField = words[(i * 3 + 1) % 4];
            TUN.Media = words[i % 4];
            TUN.FileNumber = titles[i % 4];
            TUN.CategoryID = numbers[i * 11 % 4];
            TUN.ChartNumber = static_cast<rt::Byte>(numbers[i % 3]);
            TUN.BeatsPerMinute = 90 * numbers[i * 13 % 4];
            TUN.Side = static_cast<rt::Byte>(i % 2);
            TUN.TrackNumber = static_cast<rt::Byte>(i % 3);
        }
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    rt::Bindings names;
    // Binds names such as "TUN:Artist" to the record buffer, so each Get below reads the field
    // from the song that Next has just loaded.
    rt::BindFields(names, Tunedeck);
    const auto design = SongsWizardDesign();
    for (const auto& order : design.sortOrders) {
        const auto fields = rt::repwiz::SortFields(order.sort);
        struct Song {
            // Numbers stay numbers in the variant, so 90 sorts before 270 by value. One field
            // yields the same alternative for every song, so the comparison never has to rank a
            // number against a text.
            std::vector<std::variant<std::int64_t, std::string>> values;
            std::int64_t id;
        };
        std::vector<Song> songs;
        // Without a key the songs come in file order, which the stable sort below then keeps for
        // ties.
        Tunedeck.Set();
        while (Tunedeck.Next() == 0) {
            Song s{{}, TUN.ID};
            for (const auto& f : fields) {
                const rt::Value v = names.Get(f);
                if (v.IsText())
                    s.values.emplace_back(rt::FoldCase(rt::RTrim(v.ToText())));
                else
                    s.values.emplace_back(v.ToInt());
            }
            songs.push_back(std::move(s));
        }
        std::stable_sort(songs.begin(), songs.end(),
                         [](const Song& a, const Song& b) { return a.values < b.values; });
        std::vector<std::int64_t> want, got;
        for (const Song& s : songs)
            want.push_back(s.id);
        const auto viewOrder = rt::repwiz::ViewOrder(order.sort, design.sortOrders);
        // The order must be checked before it is dereferenced below; ASSERT leaves the test when
        // there is none.
        ASSERT_TRUE(viewOrder.has_value()) << order.desc;
        // The wanted list is complete by now. That matters because the opened records load into
        // the same buffer, where TUN.ID is read after each Fetch.
        auto records = OpenWizardRecords(true, *viewOrder, "", rt::Today());
        while (records->Fetch())
            got.push_back(TUN.ID);
        EXPECT_EQ(got, want) << order.desc;
    }
}

TEST_F(WizardReportsTest, AQueryFiltersTheRecords) {
    AddSongs();
    columns_ = {"TUN:Artist"};
    query_ = "TUN:Media = 'Vinyl'";
    // Yes to the query question brings up the query wizard, whose runner supplies `query_`; with
    // No, as in the other tests, it never runs.
    Messages().Push(rt::ButtonYes);
    RunProcedure(&ReportWizardSongs);
    EXPECT_EQ(queries_, 1);
    EXPECT_EQ(FirstColumn(490, 906), (std::vector<std::string>{"ásgeir", "Ásgeir"}));
}

TEST_F(WizardReportsTest, TheClosingBandPrintsOnlyAfterRecords) {
    AddSongs();
    columns_ = {"TUN:Artist", "TUN:Time", "TUN:Rating"};
    flags_.total = true;
    Messages().Push(rt::ButtonNo);
    RunProcedure(&ReportWizardSongs);
    EXPECT_TRUE(Printed("Grand Total"));
    // In hundredths 30000 + 20000 + 25000 = 75000, which is 750 seconds. The skipped songs' 1:40
    // and 2:30 must not be in it.
    EXPECT_TRUE(Printed("0:12:30")); // 5:00 + 3:20 + 4:10, the song without time adds nothing
    // The ratings of the printed songs are 3, 0, 4 and 2; a rating of 0 does not count as rated.
    EXPECT_TRUE(Printed("3"));       // three songs rated

    // The next run shows no preview, so the hook will not replace these texts, and the old "Grand
    // Total" would still be found.
    texts_.clear();
    // Drops the first run's question, so that the list below holds the second run's alone.
    Asked();
    // No song has this medium, so the report ends without a record.
    query_ = "TUN:Media = 'Tape'";
    Messages().Push(rt::ButtonYes);
    RunProcedure(&ReportWizardSongs);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Would you like to apply a query to this report?",
                                                 "Nothing to Preview."}));
    EXPECT_FALSE(Printed("Grand Total"));
}

TEST_F(WizardReportsTest, TheTimeCaptionStandsOnlyOverATimeColumn) {
    AddSongs();
    columns_ = {"TUN:Artist"};
    Messages().Push(rt::ButtonNo);
    RunProcedure(&ReportWizardSongs);
    EXPECT_FALSE(Printed("Time"));
    columns_ = {"TUN:Artist", "TUN:Time"};
    Messages().Push(rt::ButtonNo);
    RunProcedure(&ReportWizardSongs);
    // Counted instead of just looked for, so a caption printed twice would fail too.
    EXPECT_EQ(std::count_if(texts_.begin(), texts_.end(),
                            [](const rt::print::Item& it) { return it.text == "Time"; }),
              1);
}

TEST_F(WizardReportsTest, ThePlaylistWizardShowsUncaptionedColumnsByNameAndRenumbers) {
    AddSongs();
    PlaylistMaster.Clear();
    PLD.PlaylistID = 3;
    PLD.PlaylistDescription = "Chart";
    ASSERT_EQ(PlaylistMaster.Add(), 0);
    // Unset, low and gapped numbers: the report must turn 0, 1, 5 into 1, 2, 3 in the same order.
    const long seqs[] = {0, 1, 5};
    const char* notes[] = {"LW:2", "", "LW:1"};
    for (int i = 0; i < 3; ++i) {
        PlaylistDetails.Clear();
        PLA.PlaylistID = 3;
        PLA.PlaylistSeq = rt::Decimal<11>(seqs[i]);
        // The line's ID is that of a song from AddSongs, which numbers them from 1.
        PLA.ID = rt::Decimal<11>(i + 1);
        PLA.PlaylistNotes = notes[i];
        ASSERT_EQ(PlaylistDetails.Add(), 0);
    }
    columns_ = {"PLA:PlaylistSeq", "LastWeek", "Direction", "TUN:Artist"};
    Messages().Push(rt::ButtonYes); // preview
    RunProcedure(&ReportWizardPlaylist);
    // These are the names the chooser offered, recorded before the scripted columns were added.
    for (const char* name : {"FormattedTime", "Direction", "LastWeek"})
        EXPECT_NE(std::find(shownColumns_.begin(), shownColumns_.end(), name), shownColumns_.end())
            << name;
    // The first column is the sequence number, and it already prints with the new values.
    EXPECT_EQ(FirstColumn(375, 1792), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(Printed("LastWeek"));
    std::vector<long> stored;
    tdp::OpenDataFile(PlaylistDetails); // the report gave the file back
    // Reading by the playlist key returns the lines in playlist order, so the check covers the
    // order as well as the numbers.
    PlaylistDetails.Set(PLA_KeyPlaylistID);
    while (PlaylistDetails.Next() == 0)
        stored.push_back(static_cast<long>(PLA.PlaylistSeq.Scaled()));
    EXPECT_EQ(stored, (std::vector<long>{1, 2, 3}));
}

TEST_F(WizardReportsTest, TheChartAsksFirstAndCancelChangesNothing) {
    AddSongs();
    PlaylistMaster.Clear();
    PLD.PlaylistID = 3;
    PLD.PlaylistDescription = "Chart";
    ASSERT_EQ(PlaylistMaster.Add(), 0);
    for (int i = 0; i < 2; ++i) {
        PlaylistDetails.Clear();
        PLA.PlaylistID = 3;
        // Gives 4 and 6: in order, but neither starting at 1 nor without a gap, so any renumbering
        // shows.
        PLA.PlaylistSeq = rt::Decimal<11>(4 + 2 * i);
        PLA.ID = rt::Decimal<11>(i + 1);
        ASSERT_EQ(PlaylistDetails.Add(), 0);
    }
    // Reads the sequence numbers back from the file. It is called after each run and has to open
    // the file anew every time.
    auto stored = [] {
        tdp::OpenDataFile(PlaylistDetails); // the report gave the file back
        std::vector<long> out;
        PlaylistDetails.Set(PLA_KeyPlaylistID);
        while (PlaylistDetails.Next() == 0)
            out.push_back(static_cast<long>(PLA.PlaylistSeq.Scaled()));
        return out;
    };
    Messages().Push(rt::ButtonCancel);
    EXPECT_EQ(RunProcedure(&ReportTop40), tdp::ResponseCancelled);
    EXPECT_EQ(Asked(), std::vector<std::string>{"Do you wish to PREVIEW this Report?"});
    // Still 4 and 6: the numbers are rewritten only after the preview question has been answered,
    // not before it.
    EXPECT_EQ(stored(), (std::vector<long>{4, 6}));
    EXPECT_EQ(previews_, 0);
    // `columns_` is still empty, which would cancel a chooser, so the preview below also shows
    // that the chart does not depend on one.
    Messages().Push(rt::ButtonYes);
    RunProcedure(&ReportTop40);
    // The count spans both runs, so 1 means that only the second showed a preview.
    EXPECT_EQ(previews_, 1);
    EXPECT_TRUE(Printed("Chart"));
    EXPECT_EQ(stored(), (std::vector<long>{1, 2}));
}

} // namespace
} // namespace tdp
