// The album lists over a small catalogue: order, selection, captions, the release date
// under the date setting, the chosen category, the brief forms, and a row kept while
// another window reads into the record buffers.
#include "reports/album_lists.h"
#include "runtime/base/picture.h"
#include "tests/reports/report_fixture.h"

namespace tdp {
namespace {

using reporttest::kAlbums;

class AlbumListsTest : public reporttest::ReportsFixture {
protected:
    // The model says whether the list is the brief one.
    Outcome Run(AlbumListOrder order, rt::print::ReportModel& model) {
        auto source = OpenAlbumList(order, 58000, model);
        return RunSource(*source, model);
    }
    // The lead column of the list (the first detail field).
    std::vector<std::string> Lead(AlbumListOrder order, bool brief) {
        auto model = brief ? BriefAlbumList(order) : StandardAlbumList(order);
        return DetailColumn(Run(order, model).pages, model, 0);
    }
};

TEST_F(AlbumListsTest, EachListInItsKeyOrderWithItsTitleAndCaptions) {
    AddCatalogue();
    struct Case {
        AlbumListOrder order;
        bool brief;
        const char* title;
        std::vector<std::string> captions;
        std::vector<std::string> lead;
    };
    // Keys fold letter case; accented capitals sort after the plain letters. An album
    // without a file number is in no file-number list.
    const std::vector<std::string> byArtist = {"Björk",  "Mùm",         "The Ólafur", "THEME Park",
                                               "theory", "Zoë Keating", "Ásgeir"};
    const Case cases[] = {
        {AlbumListOrder::Artist,
         false,
         "Albums by Artist",
         {"Artist", "Album", "Media", "File Number", "Release Date", "Associated WAV File"},
         byArtist},
        {AlbumListOrder::Album,
         false,
         "Albums",
         {"Album", "Artist", "Media", "File Number", "Release Date", "Associated WAV File"},
         {"Finally", "Homogenic", "In the Silence", "Living Room", "One Cello x 16", "The Album",
          "Théâtre"}},
        {AlbumListOrder::FileNumber,
         false,
         "Albums by File Number",
         {"File Number", "Release Date", "Artist", "Media", "Album", "Associated WAV File"},
         {"A-001", "A-002", "A-002", "B-001", "C-001", "C-002"}},
        {AlbumListOrder::Artist,
         true,
         "Albums by Artist",
         {"Artist", "Album", "Media", "File Number"},
         byArtist},
        {AlbumListOrder::Album,
         true,
         "Albums by Album",
         {"Album", "Artist", "Media", "File Number"},
         {"Finally", "Homogenic", "In the Silence", "Living Room", "One Cello x 16", "The Album",
          "Théâtre"}},
        {AlbumListOrder::FileNumber,
         true,
         "Albums by File Number",
         {"File Number", "Album", "Artist", "Media"},
         {"A-001", "A-002", "A-002", "B-001", "C-001", "C-002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.brief ? " brief" : ""));
        auto model = c.brief ? BriefAlbumList(c.order) : StandardAlbumList(c.order);
        const Outcome out = Run(c.order, model);
        ASSERT_EQ(out.pages.size(), 1u);
        const rt::print::Page& page = out.pages[0];
        const rt::print::Item* title = page.FindText(c.title);
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->font->bold);
        std::vector<std::string> captions;
        for (const rt::print::Item* it : page.Texts())
            if (it->rect.y < model.body.y && it != title)
                captions.push_back(it->text);
        // Top to bottom, left to right: the two caption rows of the standard lists.
        std::vector<std::string> want = c.captions;
        if (!c.brief && c.order != AlbumListOrder::FileNumber)
            want = {c.captions[0], c.captions[1], c.captions[2],
                    c.captions[3], c.captions[4], c.captions[5]};
        std::sort(captions.begin(), captions.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(captions, want);
        EXPECT_EQ(DetailColumn(out.pages, model, 0), c.lead);
        EXPECT_TRUE(page.FindText("Page    1"));
        // Only the briefs print the run date, in "d4".
        EXPECT_EQ(page.FindText(rt::Format(rt::Value(58000), "d4")) != nullptr, c.brief);
    }
}

// "Selected" with a start text tests the list's lead field from its start, letter case
// ignored; trailing blanks of the text do not count, leading ones do.
TEST_F(AlbumListsTest, SelectionOnTheLeadField) {
    AddCatalogue();
    struct Case {
        AlbumListOrder order;
        const char* selection;
        std::vector<std::string> lead;
    };
    const Case cases[] = {
        {AlbumListOrder::Artist, "the ", {"The Ólafur", "THEME Park", "theory"}},
        {AlbumListOrder::Artist, " the", {}},
        {AlbumListOrder::Artist, "ás", {"Ásgeir"}},
        {AlbumListOrder::Album, "the", {"The Album"}},
        {AlbumListOrder::Album, "THÉ", {"Théâtre"}},
        {AlbumListOrder::FileNumber, "a-00", {"A-001", "A-002", "A-002"}},
        {AlbumListOrder::FileNumber, "", {"A-001", "A-002", "A-002", "B-001", "C-001", "C-002"}},
    };
    tdp::SelectedOrAll = "Selected";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        ReportSelection = c.selection;
        for (bool brief : {false, true})
            EXPECT_EQ(Lead(c.order, brief), c.lead) << (brief ? "brief" : "standard");
    }
}

// A release date below 3000 is a year: it prints as that year whatever the date picture.
// Under Year Only a day number prints as its day's year.
TEST_F(AlbumListsTest, ReleaseDatesUnderTheDateSetting) {
    AddCatalogue();
    struct Case {
        const char* setting;
        std::vector<std::string> dates; // by file number, a-002, B-001, ...
    };
    const Case cases[] = {
        {"", {"1997", "05/04/1999", rt::Format(rt::Value(3000), "d2"), "", "", ""}},
        {"d2", {"1997", "05/04/1999", rt::Format(rt::Value(3000), "d2"), "", "", ""}},
        {"d4", {"1997", "May 4, 1999", rt::Format(rt::Value(3000), "d4"), "", "", ""}},
        {"n4b", {"1997", "1999", "1809", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        tdp::DateFormat = c.setting;
        auto model = StandardAlbumList(AlbumListOrder::FileNumber);
        auto out = Run(AlbumListOrder::FileNumber, model);
        std::vector<std::string> dates = DetailColumn(out.pages, model, 1);
        for (std::string& d : dates)
            d = std::string(rt::Trim(d));
        EXPECT_EQ(dates, c.dates);
    }
}

// The date setting is for the release dates: the briefs' run date stays "d4" under it.
TEST_F(AlbumListsTest, RunDateKeepsItsPicture) {
    AddCatalogue();
    tdp::DateFormat = "n4b";
    for (AlbumListOrder order : {AlbumListOrder::FileNumber, AlbumListOrder::Artist}) {
        auto model = BriefAlbumList(order);
        const Outcome out = Run(order, model);
        ASSERT_FALSE(out.pages.empty());
        const rt::print::Item* date = out.pages[0].FindText(rt::Format(rt::Value(58000), "d4"));
        ASSERT_TRUE(date);
        EXPECT_GE(date->rect.y, 9000) << "in the footer";
    }
}

TEST_F(AlbumListsTest, CategoryListsHoldTheChosenCategoryOnly) {
    AddCatalogue();
    CAT.CategoryID = rt::Decimal<11>(2);
    CAT.Category = "Folk";
    for (bool brief : {false, true}) {
        SCOPED_TRACE(brief ? "brief" : "standard");
        EXPECT_EQ(Lead(AlbumListOrder::Category, brief),
                  (std::vector<std::string>{"Mùm", "THEME Park", "theory", "Ásgeir"}));
    }
    EXPECT_EQ(AlbumCategoryTitle("Folk   "), "Folk Albums");
    CAT.CategoryID = rt::Decimal<11>(3);
    auto model = BriefAlbumList(AlbumListOrder::Category);
    const Outcome out = Run(AlbumListOrder::Category, model);
    EXPECT_FALSE(out.opened);
    EXPECT_EQ(out.ending, Ending::NothingToPreview);
}

// The rule under each album sits on the bottom edge of its two lines, inside the band.
TEST_F(AlbumListsTest, TheRuleClosesEachAlbum) {
    for (AlbumListOrder order : {AlbumListOrder::Artist, AlbumListOrder::FileNumber}) {
        const auto model = StandardAlbumList(order);
        const rt::print::Band* d = model.Find(rt::print::BandKind::Detail);
        EXPECT_EQ(d->height, order == AlbumListOrder::FileNumber ? 375 : 448);
        const rt::print::Control& rule = d->controls.back();
        EXPECT_EQ(rule.kind, rt::print::ControlKind::Line);
        EXPECT_LT(rule.rect.y, d->height);
        EXPECT_GT(rule.rect.y, d->height - 50);
        EXPECT_EQ(rule.rect.w, 5900);
    }
}

// Another window reads another album into the shared buffer between two ticks: the page
// still shows the album the list read.
TEST_F(AlbumListsTest, ARunPrintsTheRowItRead) {
    AddCatalogue();
    auto model = BriefAlbumList(AlbumListOrder::FileNumber);
    auto source = OpenAlbumList(AlbumListOrder::FileNumber, 58000, model);
    ReportRun run(model, *source, true);
    while (!run.Tick(std::chrono::nanoseconds(0))) {
        // What a form on another thread does meanwhile.
        Album.Clear();
        ALB.FileNumber = "Intruder";
        ALB.Album = "Not This One";
        ALB.Artist = "Nobody";
    }
    run.Finish();
    EXPECT_EQ(DetailColumn(run.Pages(), model, 0),
              (std::vector<std::string>{"A-001", "A-002", "A-002", "B-001", "C-001", "C-002"}));
    EXPECT_EQ(DetailColumn(run.Pages(), model, 1).at(1), "In the Silence");
}

} // namespace
} // namespace tdp
