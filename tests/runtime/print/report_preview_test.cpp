// The preview window driven as a user would, offscreen.
#include "runtime/print/report_preview.h"
#include "runtime/ui/push_button.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/window_fit.h"

#include <QSpinBox>
#include <cstdlib>

namespace rt::print {
namespace {

// Builds n pages numbered from 1, each with a single text item carrying the same number, so a page
// can be told from its neighbours. Zero gives an empty report.
Pages Numbered(int n) {
    Pages pages;
    for (int i = 1; i <= n; ++i) {
        Page p;
        p.number = i;
        Item it;
        it.kind = ItemKind::Text;
        it.rect = {1000, 1000, 3000, 200};
        it.text = "Seite " + std::to_string(i);
        it.font = std::make_shared<FontSpec>(FontSpec{"Arial", 12});
        p.items.push_back(it);
        pages.push_back(p);
    }
    return pages;
}

// What the window showed at one moment. It is copied while the window is open, because the
// expectations run after RunProgram has returned and the window is gone.
struct Seen {
    std::string page, zoom;
    bool nextOn = false, pageSpinOn = false;
};

// Reads page text (12), zoom text (13) and the state of Next (-5) and of the page spin box (5).
// Disabled is turned round so that true means usable.
Seen Look(rt::Window* w) {
    return {w->GetText(12), w->GetText(13), !w->Disabled(-5), !w->Disabled(5)};
}

TEST(ReportPreviewWindow, UserBrowsesThenPrintsWithCopies) {
    const Pages pages = Numbered(10);
    // The count goes in as 2 and must come back as the 3 set in the spin box, so the preview both
    // reads and writes through the pointer.
    int copies = 2;
    int answer = 0;
    std::vector<Seen> seen;
    uitest::RunProgram([&] {
        // ReportPreview does not return until the window ends, so the user's part is started first
        // and then waits for the window to appear. An ASSERT in here leaves only this inner
        // function, not the test.
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Report Preview");
            ASSERT_TRUE(w);
            seen.push_back(Look(w));
            w->Post(rt::Event::Accepted, -5); // Next
            // Each step waits for its visible effect before the next event is sent, so the second
            // Look sees the result of both and not a state on the way.
            uitest::WaitFor([&] { return w->GetText(12) == "Page 2 of 10"; }, "page 2");
            w->Post(rt::Event::Accepted, -10 - 4); // 100 percent
            uitest::WaitFor([&] { return w->GetText(13) == "Zoom (100%)"; }, "zoomed");
            seen.push_back(Look(w));
            auto* spin = qobject_cast<QSpinBox*>(w->Widget(11));
            ASSERT_TRUE(spin);
            spin->setValue(3);
            uitest::Click(w, 1); // Print
        });
        answer = ReportPreview(pages, &copies);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(copies, 3);
    // Also catches a user part that gave up early: without two snapshots the indexing below would
    // run past the end.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].page, "Page 1 of 10");
    EXPECT_EQ(seen[0].zoom, "No Zoom");
    EXPECT_TRUE(seen[0].pageSpinOn);
    EXPECT_EQ(seen[1].page, "Page 2 of 10");
}

// With a print action the window prints itself, with the copies shown, and
// stays open while the action fails.
TEST(ReportPreviewWindow, PrintActionGetsTheCopiesAndAFailureKeepsTheWindow) {
    const Pages pages = Numbered(3);
    int copies = 1;
    std::vector<int> printed;
    // Makes the first print fail and the second succeed: std::exchange hands back the old value
    // and stores false, so the action returns false once and true from then on.
    bool failNext = true;
    bool openAfterFailure = false;
    int answer = 0;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Report Preview");
            ASSERT_TRUE(w);
            auto* spin = qobject_cast<QSpinBox*>(w->Widget(11));
            ASSERT_TRUE(spin);
            spin->setValue(3);
            uitest::Click(w, 1);
            // Waits for the action to have run, so that the next line looks at the window after
            // the failed print and not before it.
            uitest::WaitFor([&] { return printed.size() == 1; }, "first print");
            // Comparing the pointer shows that this is the same window still open, not a second
            // preview under the same title.
            openAfterFailure = uitest::Titled("Report Preview") == w;
            uitest::Click(w, 1);
        });
        answer = ReportPreview(pages, &copies, [&](int n) {
            // The count is recorded before the result is decided, so the failed attempt is listed
            // too: two clicks on Print give {3, 3}.
            printed.push_back(n);
            return !std::exchange(failNext, false);
        });
    });
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(printed, (std::vector<int>{3, 3}));
    EXPECT_EQ(copies, 3);
}

TEST(ReportPreviewWindow, OnePageHasNothingToBrowseAndExitDoesNotPrint) {
    const Pages pages = Numbered(1);
    int answer = 0;
    Seen seen;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Report Preview");
            ASSERT_TRUE(w);
            // Taken before Exit is clicked. With one page, both Next and the page spin box must be
            // off, since no other page can be reached.
            seen = Look(w);
            uitest::Click(w, 2); // Exit
        });
        answer = ReportPreview(pages);
    });
    // The answer tells how the window was left: 2 after Exit here, 1 after Print in the tests
    // above.
    EXPECT_EQ(answer, 2);
    EXPECT_FALSE(seen.nextOn);
    EXPECT_FALSE(seen.pageSpinOn);
    EXPECT_EQ(seen.page, "Page 1 of 1");
}

// The toolbar's buttons show their icons, and the page area follows the window: maximized, it
// takes the room the window gained.
TEST(ReportPreviewWindow, ToolbarIconsShowAndThePageAreaFollowsTheWindow) {
    // The icons are read from the source tree's art folder. Without the variable the test falls
    // back to the current folder, so it must then be run from the top of the sources.
    const char* source = std::getenv("TDP_TEST_SOURCE_DIR");
    rt::AddImageFolder(std::string(source ? source : ".") + "/art");
    const Pages pages = Numbered(3);
    std::vector<bool> iconShown;
    QSize surface, before, after;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Report Preview");
            ASSERT_TRUE(w);
            for (int n : {1, 2, 3}) { // print, exit, zoom
                // A control that is missing or is not a PushButton counts as false through the
                // null check. Having an icon is not enough; the button must also report a valid
                // size for the icon it painted.
                auto* b = dynamic_cast<rt::PushButton*>(w->Widget(n));
                iconShown.push_back(b && !b->icon().isNull() && b->PaintedIconSize().isValid());
            }
            QWidget* canvas = w->Widget(14);
            before = canvas->size();
            w->SetMaximized(true);
            // Maximizing takes effect some time after the call. The margin of 50 keeps a small
            // layout shift from passing as the new size.
            uitest::WaitFor([&] { return canvas->width() > before.width() + 50; }, "page area");
            after = canvas->size();
            // The parent's size is read at the same moment as the page area's, so the two widths
            // can be compared exactly.
            surface = canvas->parentWidget()->size();
            uitest::Click(w, 2);
        });
        ReportPreview(pages);
    });
    EXPECT_EQ(iconShown, (std::vector<bool>{true, true, true}));
    EXPECT_GT(after.width(), before.width());
    EXPECT_GT(after.height(), before.height());
    EXPECT_EQ(after.width(), surface.width());
}

// Inside a frame the preview is a child window: it opens wholly inside the frame's workspace,
// title bar to bottom edge, even in a frame of the designer's first-run size, whose workspace
// is lower than the preview is designed; its page area ends inside the window.
TEST(ReportPreviewWindow, OpensInsideTheFramesWorkspace) {
    const Pages pages = Numbered(3);
    QRect workspace, preview, pageArea;
    uitest::RunProgram([&] {
        // The frame is kept small, and its menu and tool button take further height from the
        // workspace, so a preview opened at its full designed height would not fit.
        rt::Window frame("Frame", 480, 300);
        frame.Frame().Resizable();
        frame.Menu(1, "&File");
        frame.Item(2, "E&xit", 1);
        frame.ToolButton(3, "", "close.ico");
        frame.Open();
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Report Preview");
            ASSERT_TRUE(w);
            // The geometry is read only once the window has stopped moving and resizing; an
            // earlier reading could catch a size on the way.
            uitest::WaitSettled(w);
            const QWidget* sub = w->Root();
            // The rectangle starts at 0,0 because a child's geometry is given in its parent's
            // coordinates. That makes the preview's rectangle directly comparable with it.
            workspace = QRect(QPoint(0, 0), sub->parentWidget()->size());
            preview = sub->geometry();
            const QWidget* canvas = w->Widget(14);
            // Mapped into the preview's own coordinates, since the page area may sit several
            // widgets deep; its bottom can then be held against the preview's height.
            pageArea = QRect(canvas->mapTo(sub, QPoint(0, 0)), canvas->size());
            uitest::Click(w, 2);
        });
        ReportPreview(pages);
    });
    EXPECT_TRUE(workspace.contains(preview))
        << "preview " << preview.x() << "," << preview.y() << " " << preview.width() << "x"
        << preview.height() << " in " << workspace.width() << "x" << workspace.height();
    // Keeps the test from passing with a preview shrunk to almost nothing: in a workspace 200 high
    // it must be at least 180 high.
    EXPECT_GE(preview.height(), workspace.height() * 9 / 10) << "uses the room it has";
    // QRect::bottom is the last row inside the rectangle, so in a window of height 200 the lowest
    // allowed value is 199.
    EXPECT_LE(pageArea.bottom(), preview.height() - 1);
}

// The preview's own small windows show their titles, captions and prompts whole.
TEST(ReportPreviewWindow, CalledWindowsFitTheirTexts) {
    // Collected over both windows and reported at the end, so a fault in the first does not hide
    // those of the second.
    windowfit::Faults faults;
    const struct {
        const char* title;
        std::function<void()> open;
    } windows[] = {
        {"Jump to a Report Page", [] { JumpToReportPage(1, 9); }},
        {"Change the Report Display",
         [] {
             int across = 1, down = 1;
             ChangeReportDisplay(across, down);
         }},
    };
    for (const auto& called : windows) {
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow(called.title);
                ASSERT_TRUE(w);
                windowfit::CheckWindow(w, "preview", faults);
                // Closing the window lets the call in open return, which ends this round.
                w->Post(rt::Event::CloseWindow);
            });
            called.open();
        });
    }
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

} // namespace
} // namespace rt::print
