// The preview window's state: pages shown, zoom and the grid of thumbnails.
#include "runtime/print/preview_state.h"

#include <functional>
#include <gtest/gtest.h>

namespace rt::print {
namespace {

// The preview's cases as a table: pages, a few user steps, then what the
// window shows.
TEST(PreviewState, Cases) {
    // Each row runs against a fresh PreviewState built with total pages. The expectations are read
    // once, after the last step, so a row says nothing about the states in between; what names the
    // row when a check fails.
    struct Case {
        const char* what;
        int total;
        std::function<void(PreviewState&)> steps;
        int current;
        std::string page;
        std::string zoom;
        bool next, previous;
    };
    const Case cases[] = {
        {"one page: nothing to browse", 1,
         [](PreviewState& s) {
             s.Next();
             s.Previous();
         },
         1, "Page 1 of 1", "No Zoom", false, false},
        {"ten pages 2x2 from page 9", 10,
         [](PreviewState& s) {
             // The grid holds four pages, but from page 9 only 9 and 10 are left. Next has no
             // further set to go to, so it must leave the current page at 9 instead of moving to
             // 13.
             s.SetAcross(2);
             s.SetDown(2);
             s.SetPage(9);
             s.Next();
         },
         9, "Pages 9-10 of 10", "No Zoom", false, true},
        {"eight pages 2x2 from page 5", 8,
         [](PreviewState& s) {
             s.SetGrid(2, 2);
             // Next moves by a whole grid: from page 1 it goes to 1 + 4 = 5. The set 5-8 ends
             // exactly on the last page, so Next is then off.
             s.Next();
         },
         5, "Pages 5-8 of 8", "No Zoom", false, true},
        {"page 8 of 8 with one thumbnail", 8, [](PreviewState& s) { s.SetPage(8); }, 8,
         "Page 8 of 8", "No Zoom", false, true},
        {"previous in 3x3 from page 4 goes to 1", 20,
         [](PreviewState& s) {
             s.SetGrid(3, 3);
             s.SetPage(4);
             // A full step back would give 4 - 9 = -5, so the result is held at page 1.
             s.Previous();
         },
         1, "Pages 1-9 of 20", "No Zoom", true, false},
        {"third thumbnail from page 5 opens page 7 at page width", 12,
         [](PreviewState& s) {
             s.SetGrid(2, 2);
             s.SetPage(5);
             // The thumbnail index counts from zero: cell 2 of a grid starting at page 5 is page 5
             // + 2 = 7.
             s.ClickThumbnail(2);
         },
         7, "Page 7 of 12", "Zoom (Page Width)", true, true},
        {"click on the zoomed page goes back to thumbnails from there", 12,
         [](PreviewState& s) {
             s.SetGrid(2, 2);
             s.SetPage(5);
             s.ClickThumbnail(2);
             // The grid restarts at the clicked page and is not lined up with the old set: 7-10,
             // not 5-8.
             s.ClickZoomed();
         },
         7, "Pages 7-10 of 12", "No Zoom", true, true},
        {"typing 25 in a 12-page report shows page 12", 12, [](PreviewState& s) { s.SetPage(25); },
         12, "Page 12 of 12", "No Zoom", false, true},
        {"zoomed at page 9 of 10 after a 2x2 grid: Next works", 10,
         [](PreviewState& s) {
             s.SetGrid(2, 2);
             s.SetPage(9);
             // In the 2x2 grid page 9 already shows the last set. Zoomed, one page is shown at a
             // time, so page 10 is still ahead and Next comes on.
             s.SetMode(ZoomMode::Z100);
         },
         9, "Page 9 of 10", "Zoom (100%)", true, true},
        {"zoomed: Next steps one page although the grid view had no next set", 10,
         [](PreviewState& s) {
             s.SetGrid(2, 2);
             s.SetPage(9);
             s.SetMode(ZoomMode::Z100);
             s.Next();
         },
         10, "Page 10 of 10", "Zoom (100%)", false, true},
        {"zoomed: Previous steps one page", 10,
         [](PreviewState& s) {
             s.SetGrid(2, 2);
             s.SetPage(5);
             s.SetMode(ZoomMode::Z50);
             // While zoomed the step is one page, 5 - 1 = 4; a grid step of four would have landed
             // on page 1.
             s.Previous();
         },
         4, "Page 4 of 10", "Zoom (50%)", true, true},
        {"across change returns to thumbnails", 10,
         [](PreviewState& s) {
             s.SetMode(ZoomMode::Z300);
             // The expected text needs a row of at least ten cells from this request for 99, and
             // the zoom set just before has to end.
             s.SetAcross(99);
         },
         1, "Pages 1-10 of 10", "No Zoom", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewState s(c.total);
        c.steps(s);
        EXPECT_EQ(s.Current(), c.current);
        EXPECT_EQ(s.PageText(), c.page);
        EXPECT_EQ(s.ZoomText(), c.zoom);
        EXPECT_EQ(s.NextEnabled(), c.next);
        EXPECT_EQ(s.PreviousEnabled(), c.previous);
    }
}

TEST(PreviewState, GridKeepsThePageProportionsAndSurvivesATinyWindow) {
    PreviewState s(10);
    s.SetGrid(2, 2);
    s.SetPage(9);
    // Height is the tight side here. Half the width would ask for a page roughly 250 high, while
    // two rows leave only 147 each, so the width is derived from the height.
    auto cells = s.Grid(400, 318, 11.0 / 8.5);
    ASSERT_EQ(cells.size(), 4u);
    // h = (318 - 18 - 5) / 2 = 147; w = 147 / 1.294 = 113.
    EXPECT_EQ(cells[0].h, 147);
    EXPECT_EQ(cells[0].w, 113);
    EXPECT_EQ(cells[1].x, 1 + 113 + 3);
    EXPECT_EQ(cells[2].y, 1 + 147 + 3);
    EXPECT_EQ(cells[0].page, 9);
    EXPECT_EQ(cells[2].page, 0) << "beyond the last page: hidden";

    // Ten rows need nine gaps of 3, which is 27 and already more than the height of 10. The cell
    // size would come out negative, so it has to stop at 1.
    s.SetGrid(10, 10);
    for (const auto& c : s.Grid(5, 10, 1.3)) {
        EXPECT_GE(c.w, 1);
        EXPECT_GE(c.h, 1);
    }
    // With thumbnails the factor is 1 whatever the sizes; only at page width does it become 800 /
    // 400 = 2.
    EXPECT_DOUBLE_EQ(PreviewState(3).Factor(800, 400), 1.0);
    s.SetMode(ZoomMode::PageWidth);
    EXPECT_DOUBLE_EQ(s.Factor(800, 400), 2.0);
}

} // namespace
} // namespace rt::print
