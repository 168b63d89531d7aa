// The one preview window for every printed thing.
#include "runtime/print/report_preview.h"

#include "runtime/print/page_job.h"
#include "runtime/print/page_painter.h"
#include "runtime/print/preview_state.h"
#include "runtime/ui/window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace rt::print {

namespace {

// Menu entries have negative ids and window controls positive ones, so one switch in the event
// loop can serve both. The zoom items take kNoZoom down to kNoZoom - 6, that is -10 to -16, and
// only the first has a name; another id placed in that range would collide with one of them.
enum : int {
    kFileMenu = -1,
    kPrint = -2,
    kExit = -3,
    kViewMenu = -4,
    kNext = -5,
    kPrevious = -6,
    kJump = -7,
    kChangeDisplay = -8,
    kZoomMenu = -9,
    kNoZoom = -10, // .. -16, in ZoomMode order
    kPrintButton = 1,
    kExitButton,
    kZoomButton,
    kPagePrompt,
    kPageSpin,
    kAcrossPrompt,
    kAcrossSpin,
    kDownPrompt,
    kDownSpin,
    kCopiesPrompt,
    kCopiesSpin,
    kPageStatus,
    kZoomStatus,
    kCanvas,
};

// The position in this list is the zoom mode: entry i gets the id kNoZoom - i, and the event loop
// casts the same difference back to ZoomMode. A change of order or length must be matched in
// ZoomMode, in the menu loop's count of 7 and in the popup text.
const char* const kZoomItems[] = {"No &Zoom",     "Page &Width",  "&50 Percent", "&75 Percent",
                                  "&100 Percent", "&200 Percent", "&300 Percent"};

// Draws either the thumbnail grid or one zoomed page, and reports clicks.
class PageCanvas : public QWidget {
public:
    // Pages and state are kept by reference, so both must outlive the canvas, and a change of
    // state shows at the next Relayout. The callback receives the index of the clicked grid cell,
    // not a page number, or -1 for a click on a zoomed page.
    PageCanvas(const Pages& pages, const PreviewState& state, std::function<void(int)> clicked)
        : pages_(pages), state_(state), clicked_(std::move(clicked)) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::gray);
        setPalette(p);
    }

    // Dialog units of the grid formula become pixels through `unit`.
    void SetUnits(double ux, double uy) {
        ux_ = ux;
        uy_ = uy;
    }
    void SetViewport(int width) { viewportWidth_ = width; }

    // A zoomed page gets a fixed pixel size, which the scroll area then scrolls over. Paper is
    // measured in thousandths of an inch, so a width of 8500 at factor 1 and 96 dpi becomes 816
    // pixels. The first page's paper sets the size for the whole run.
    void Relayout() {
        if (state_.Zoomed()) {
            const double f = Factor();
            const Paper& paper = pages_.front().paper;
            setFixedSize(std::max(1, static_cast<int>(paper.width * f * Dpi() / 1000)),
                         std::max(1, static_cast<int>(paper.height * f * Dpi() / 1000)));
        } else {
            // Lifts the limits setFixedSize left behind; without this the grid would keep the size
            // of the last zoomed page instead of filling the scroll area.
            setMinimumSize(1, 1);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (state_.Zoomed()) {
            p.fillRect(rect(), Qt::white);
            PaintPage(p, pages_[state_.Current() - 1], Factor() * Dpi() / 1000);
            return;
        }
        for (const auto& c : Cells()) {
            // A cell with page 0 has no page to show, and pages_[c.page - 1] would index before
            // the first one.
            if (c.page == 0)
                continue;
            const QRect r(c.x, c.y, c.w, c.h);
            p.fillRect(r, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.save();
            p.translate(r.topLeft());
            // The clip keeps a page's items inside its own thumbnail. The scale is pixels per mil
            // of the first page's width, so a page on wider paper is cut at the cell edge rather
            // than shrunk.
            p.setClipRect(QRect(0, 0, c.w, c.h));
            PaintPage(p, pages_[c.page - 1], static_cast<double>(c.w) / pages_.front().paper.width);
            p.restore();
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        if (state_.Zoomed()) {
            clicked_(-1);
            return;
        }
        // The cells are computed afresh by the same function that paints them, so the hit test
        // matches what is on screen without a stored layout.
        const auto cells = Cells();
        for (size_t k = 0; k < cells.size(); ++k) {
            const auto& c = cells[k];
            if (c.page != 0 && QRect(c.x, c.y, c.w, c.h).contains(e->position().toPoint())) {
                clicked_(static_cast<int>(k));
                return;
            }
        }
    }

private:
    double Dpi() const { return logicalDpiX(); }
    // The natural width is the page in pixels at 100 percent; the state sets it against the
    // viewport width, so SetViewport has to run before this is used for a page-width zoom.
    double Factor() const {
        const double natural = pages_.front().paper.width * Dpi() / 1000.0;
        const double f = state_.Factor(viewportWidth_, static_cast<int>(natural));
        return f;
    }
    std::vector<PreviewState::Cell> Cells() const {
        const Paper& paper = pages_.front().paper;
        // The grid formula works in dialog units; the toolbar is not part
        // of this widget, so its 18 units are added back.
        auto cells =
            state_.Grid(static_cast<int>(width() / ux_), static_cast<int>(height() / uy_) + 18,
                        static_cast<double>(paper.height) / paper.width);
        for (auto& c : cells) {
            c.x = static_cast<int>(c.x * ux_);
            // Truncation to whole pixels could leave a tiny cell with no width; one pixel is the
            // least it gets.
            c.w = std::max(1, static_cast<int>(c.w * ux_));
            c.y = static_cast<int>(c.y * uy_);
            c.h = std::max(1, static_cast<int>(c.h * uy_));
        }
        return cells;
    }

    const Pages& pages_;
    const PreviewState& state_;
    std::function<void(int)> clicked_;
    // Pixels per dialog unit. Cells divides by both, so neither may be 0; the 1 holds until
    // SetUnits is called.
    double ux_ = 1, uy_ = 1;
    int viewportWidth_ = 0;
};

} // namespace

// The window's state lives in `state`; the loop below changes it in response to events and
// `refresh` carries it to the controls and the canvas. With no pages it returns 2 at once, opens
// no window and leaves *copies as it was.
int ReportPreview(const Pages& pages, int* copies, const std::function<bool(int)>& printPages) {
    if (pages.empty())
        return 2;
    PreviewState state(static_cast<int>(pages.size()));
    // The spin fields edit these variables. An accepted spin passes its variable to `state`, and
    // refresh copies the state back, so a value the state did not take is replaced on screen.
    int page = 1, across = 1, down = 1;
    int copyCount = copies ? std::max(1, *copies) : 1;
    bool print = false;

    rt::Window w("Report Preview", 440, 300);
    w.Resizable();
    w.Menu(kFileMenu, "&File");
    w.Item(kPrint, "&Print", kFileMenu).Hint("Print the report");
    w.MenuSeparator(kFileMenu);
    w.Item(kExit, "E&xit", kFileMenu).Hint("Exit without printing the report");
    w.Menu(kViewMenu, "&View");
    w.Item(kNext, "&Next Page(s)", kViewMenu)
        .Hint("View the next page or pages of the report")
        .Shortcut("PgDown");
    w.Item(kPrevious, "&Previous Page(s)", kViewMenu)
        .Hint("View the previous page or pages of the report")
        .Shortcut("PgUp");
    w.MenuSeparator(kViewMenu);
    w.Item(kJump, "&Jump to a page", kViewMenu).Hint("Jump to a specific page of the report");
    w.MenuSeparator(kViewMenu);
    w.Item(kChangeDisplay, "&Change Display", kViewMenu)
        .Hint("Change the number of pages displayed");
    w.Menu(kZoomMenu, "&Zoom");
    for (int i = 0; i < 7; ++i)
        w.Item(kNoZoom - i, kZoomItems[i], kZoomMenu);
    w.Button(kPrintButton, "", {3, 2, 14, 14}).Icon("NOTEPAGE.ICO").Tip("Print this report");
    w.Button(kExitButton, "", {19, 2, 14, 14})
        .Icon("close.ico")
        .Tip("Exit without printing the report");
    w.Button(kZoomButton, "", {37, 2, 14, 14})
        .Icon("FIND.ICO")
        .Tip("Zoom in on a page of the report");
    w.Prompt(kPagePrompt, "&Page:", {60, 4, 24, 10});
    w.Spin(kPageSpin, page, 1, state.Total(), {85, 3, 33, 12})
        .Tip("Enter a page number from 1 to " + std::to_string(state.Total()));
    w.Prompt(kAcrossPrompt, "&Across:", {123, 4, 28, 10});
    w.Spin(kAcrossSpin, across, 1, 10, {152, 3, 20, 12})
        .Tip("Select the number of thumbnails in a row");
    w.Prompt(kDownPrompt, "&Down:", {177, 4, 24, 10});
    w.Spin(kDownSpin, down, 1, 10, {202, 3, 20, 12})
        .Tip("Select the number of thumbnails in a column");
    // The copies field exists only when the caller asked for it, so later uses of kCopiesSpin need
    // the same test.
    if (copies) {
        w.Prompt(kCopiesPrompt, "&Copies:", {227, 4, 28, 10});
        w.Spin(kCopiesSpin, copyCount, 1, 999, {256, 3, 28, 12});
    }
    w.String(kPageStatus, "", {290, 4, 70, 10});
    w.String(kZoomStatus, "", {362, 4, 76, 10});
    w.Region(kCanvas, {0, 18, 440, 282});
    w.Open();
    w.SetMinimumSize(315, 120);

    // The posted event carries only the control id, so the cell index travels through this
    // variable; it is set before the post and read in the kCanvas case.
    int clicked = 0;
    auto* scroll = new QScrollArea(w.Widget(kCanvas));
    auto* canvas = new PageCanvas(pages, state, [&](int k) {
        clicked = k;
        w.Post(rt::Event::Accepted, kCanvas);
    });
    scroll->setWidget(canvas);
    scroll->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(w.Widget(kCanvas));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Measuring 100 units and dividing keeps the fraction: 175 pixels for 100 units give 1.75 per
    // unit.
    canvas->SetUnits(w.PixelsX(100) / 100.0, w.PixelsY(100) / 100.0);

    // The page area takes the whole window below the toolbar row, whatever size the window
    // is given (maximized too).
    auto fitCanvas = [&] {
        QWidget* region = w.Widget(kCanvas);
        const QWidget* surface = region->parentWidget();
        const int top = w.PixelsY(18);
        // The height stays at least 1 when the window is shorter than the toolbar row.
        region->setGeometry(0, top, surface->width(), std::max(1, surface->height() - top));
    };

    // Brings the controls and the canvas in line with `state`. The scroll bar policy comes before
    // the viewport width is read, and that width before Relayout, because a page-width zoom is
    // computed from it.
    auto refresh = [&] {
        const bool zoomed = state.Zoomed();
        // The grid stretches with the scroll area; a zoomed page must keep the fixed size Relayout
        // gives it.
        scroll->setWidgetResizable(!zoomed);
        scroll->setHorizontalScrollBarPolicy(zoomed && state.Mode() != ZoomMode::PageWidth
                                                 ? Qt::ScrollBarAsNeeded
                                                 : Qt::ScrollBarAlwaysOff);
        canvas->SetViewport(scroll->viewport()->width());
        canvas->Relayout();
        page = state.Current();
        across = state.Across();
        down = state.Down();
        const bool browse = state.Browsable();
        for (int n : {kPageSpin, kAcrossSpin, kDownSpin})
            w.Enable(n, browse);
        for (int n : {kNext, kPrevious, kJump, kChangeDisplay})
            w.Enable(n, browse);
        // Next and Previous were just enabled with the rest, so they are narrowed here, at the
        // first or last pages for instance. Without browsing they stay disabled.
        if (browse) {
            w.Enable(kNext, state.NextEnabled());
            w.Enable(kPrevious, state.PreviousEnabled());
        }
        w.SetText(kPageStatus, state.PageText());
        w.SetText(kZoomStatus, state.ZoomText());
        w.Display();
    };

    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
        case rt::Event::Sized:
            fitCanvas();
            refresh();
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kPrint:
            case kPrintButton:
                // A second click queued while the pages went out prints nothing more.
                if (print)
                    break;
                // Fetches the field's present value into copyCount before it is used for printing.
                if (copies)
                    w.Update(kCopiesSpin);
                // Without a print function, Print only closes the window and the caller does the
                // printing. When the function returns false, `print` stays false, so the user can
                // try again or leave.
                if (!printPages || printPages(std::max(1, copyCount))) {
                    print = true;
                    w.Post(rt::Event::CloseWindow);
                }
                break;
            case kExit:
            case kExitButton:
                w.Post(rt::Event::CloseWindow);
                break;
            case kNext:
                state.Next();
                break;
            case kPrevious:
                state.Previous();
                break;
            case kJump:
                state.SetPage(JumpToReportPage(state.Current(), state.Total()));
                break;
            case kChangeDisplay: {
                // The dialog edits copies of the two values, and SetGrid then takes both in one
                // step.
                int a = state.Across(), d = state.Down();
                ChangeReportDisplay(a, d);
                state.SetGrid(a, d);
                break;
            }
            case kZoomButton: {
                const int choice = rt::Popup("No Zoom|-|Page Width|50%|75%|100%|200%|300%");
                // The choice is 1-based with 0 for none, and the cast counts on the separator
                // taking no number: Page Width is choice 2 and becomes mode 1.
                if (choice > 0)
                    state.SetMode(static_cast<ZoomMode>(choice - 1));
                break;
            }
            case kPageSpin:
                state.SetPage(page);
                break;
            case kAcrossSpin:
                state.SetAcross(across);
                break;
            case kDownSpin:
                state.SetDown(down);
                break;
            case kCanvas:
                if (clicked < 0)
                    state.ClickZoomed();
                else
                    state.ClickThumbnail(clicked);
                break;
            default:
                // Zoom menu items arrive here: id -12 gives -10 + 12 = 2, the mode of "50
                // Percent". Other ids outside -16 to -10 change nothing.
                if (ev->control <= kNoZoom && ev->control > kNoZoom - 7)
                    state.SetMode(static_cast<ZoomMode>(kNoZoom - ev->control));
                break;
            }
            refresh();
            break;
        default:
            break;
        }
    }
    // The copies go back to the caller on leaving without printing as well, and never below 1.
    if (copies)
        *copies = std::max(1, copyCount);
    return print ? 1 : 2;
}

// The spin edits `page`, while `result` changes only on OK, so closing the window in any other way
// returns `current` untouched.
int JumpToReportPage(int current, int total) {
    int page = current;
    int result = current;
    rt::Window w("Jump to a Report Page", 150, 48);
    w.Prompt(1, "&Page:", {6, 8, 30, 10});
    w.Spin(2, page, 1, std::max(1, total), {40, 6, 40, 12}).Tip("Select a page of the report");
    w.Button(3, "OK", {25, 26, 45, 14}).Tip("Jump to the selected page").Default();
    w.Button(4, "Cancel", {79, 26, 45, 14}).Tip("Cancel this selection");
    w.Open();
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow)
            w.Select(2);
        // A refused entry is shown again from its variable and selected, so the user can correct
        // it at once.
        if (ev->event == rt::Event::Rejected) {
            rt::Beep();
            w.Display(ev->control);
            w.Select(ev->control);
        }
        if (ev->event == rt::Event::Accepted && ev->control == 3) {
            w.Update(2);
            // std::clamp needs its upper bound to be no less than the lower, hence the max for a
            // total of 0. With a total of 10, an entry of 12 gives 10.
            result = std::clamp(page, 1, std::max(1, total));
            w.Post(rt::Event::CloseWindow);
        }
        if (ev->event == rt::Event::Accepted && ev->control == 4)
            w.Post(rt::Event::CloseWindow);
    }
    return result;
}

// There is no cancel: the spins work directly on the caller's variables, and the clamp after the
// loop applies however the window was closed.
void ChangeReportDisplay(int& across, int& down) {
    rt::Window w("Change the Report Display", 165, 74);
    w.Group(1, "Pages Displayed", {4, 4, 157, 44});
    w.Group(2, "Across", {10, 14, 70, 28});
    w.Spin(3, across, 1, 10, {16, 25, 58, 12});
    w.Group(4, "Down", {85, 14, 70, 28});
    w.Spin(5, down, 1, 10, {91, 25, 58, 12});
    w.Button(6, "OK", {60, 54, 45, 14}).Default();
    w.Open();
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::Accepted && ev->control == 6)
            w.Post(rt::Event::CloseWindow);
    }
    across = std::clamp(across, 1, 10);
    down = std::clamp(down, 1, 10);
}

// No print function is passed, so an answer of 1 means the caller still has to print. The copies
// are stored in the report for either answer, raised to 1 if they were lower.
int PRINTPREVIEW(const Pages& pages, ReportModel& report) {
    int copies = std::max(1, report.copies);
    const int answer = ReportPreview(pages, &copies);
    report.copies = copies;
    return answer;
}

std::vector<int> HANDLECOPIES(int pageCount, int copies, bool collate) {
    return PlanCopies(pageCount, copies, collate);
}

bool SUPPORTED(QPrinter& printer) {
    return printer.supportsMultipleCopies();
}

} // namespace rt::print
