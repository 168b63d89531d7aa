// The "layouteditor" set: the layout editor opening a 200-control design (from the start of
// the window to the canvas painted), a control dragged across the canvas with the event loop
// live (the longest gap between handled events), and the design saved.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "designer/designer_data.h"
#include "runtime/base/message.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_store.h"
#include "runtime/engine/layout_canvas.h"
#include "runtime/engine/report_designer.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <cstdio>

namespace {

using bench::Clock;
using bench::Ms;
using rt::engine::ControlKind;

// 40 controls of every kind in each of the five bands.
rt::engine::Design Design200() {
    rt::engine::Design d;
    d.typeName = "Songs";
    d.name = "Two Hundred";
    // The second and third entries on share the section value 7 and differ only in level, so band
    // index 1, the one dragged later, is the level 1 band.
    const std::pair<int, int> sections[] = {{5, 0}, {7, 1}, {7, 2}, {7, 3}, {6, 0}};
    const ControlKind kinds[] = {ControlKind::Text,       ControlKind::Field,  ControlKind::Field,
                                 ControlKind::Image,      ControlKind::Line,   ControlKind::Box,
                                 ControlKind::PageNumber, ControlKind::RunDate};
    for (const auto& [section, level] : sections) {
        rt::engine::DesignSection s{section, level, 1000, {}};
        for (int i = 0; i < 40; ++i) {
            const ControlKind kind = kinds[i % 8];
            s.controls.push_back({kind,
                                  {(i % 8) * 900, (i / 8) * 190, 850, 180},
                                  kind == ControlKind::Text ? "Caption " + std::to_string(i) : "",
                                  kind == ControlKind::Field ? "TUN:Field" + std::to_string(i) : "",
                                  "@s30",
                                  rt::print::Align::Left,
                                  rt::print::FontSpec{"Arial", 9}});
        }
        d.sections.push_back(std::move(s));
    }
    return d;
}

// Posts the event instead of handling it here, so nothing happens until the event loop next turns.
// The event must come from new, because Qt's queue takes ownership and deletes it. The buttons
// argument is the state after the event, which is why the release passes none.
void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QCoreApplication::postEvent(
        to, new QMouseEvent(type, local, to->mapToGlobal(local), Qt::LeftButton, buttons, {}));
}

} // namespace

int RunLayoutEditorBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    bench::OffscreenApp app;
    bench::WorkDir dir(options.dir);
    tdp::SetDesignerReportTypes();
    Glo_Layoutfile_Name = "r_layout.tps";
    SETRPTDESFILENAMES();
    // SaveDesign reports failure with 0, the reverse of this function's own return value.
    if (rt::engine::SaveDesign(Design200()) == 0)
        return 1;

    // Negative values mean not measured, and the return value at the end tests open and save for
    // that. saveBest starts high so that the first save replaces it.
    double open = -1, gap = -1, perMove = -1, save = -1, saveBest = 1e9;
    int controls = 0;
    rt::print::Mils movedTo = -1;
    rt::ScriptedMessages quiet;
    rt::Run([&] {
        const auto start = Clock::now();
        // The driver is started before THEREPORTDESIGNER is called, since it has to work the
        // editor while that call has the window open.
        rt::Start([&] {
            rt::Window* w = nullptr;
            rt::engine::LayoutCanvas* canvas = nullptr;
            // Waits until the editor's window exists and its canvas has a model. Each failed look
            // yields, so that the window can go on being built, and the count bounds the wait.
            for (int i = 0; i < 100000 && !(canvas && canvas->Model()); ++i) {
                for (const rt::WindowInfo& info : rt::OpenWindows())
                    if (info.title == rt::engine::kReportDesignerTitle)
                        w = info.window;
                canvas = w ? rt::engine::CanvasOf(*w) : nullptr;
                if (!(canvas && canvas->Model()))
                    rt::Yield();
            }
            if (!canvas)
                return;
            // The design opens at the first type's first design: the one made above.
            canvas->repaint();
            // repaint() paints before it returns, unlike update(), so the time includes the
            // painted canvas.
            open = Ms(Clock::now() - start);
            // The total is printed as a check: 200 means that the design made above is the one
            // that opened.
            for (int b = 0; b < canvas->Model()->BandCount(); ++b)
                controls += static_cast<int>(canvas->Model()->Band(b).controls.size());

            // A control of the first detail dragged right and down across the band, a move
            // an event-loop turn, as the mouse sends them.
            const QPoint from = canvas->ControlRect({1, 0}).center();
            bench::GapProbe probe;
            probe.Start();
            const auto dragStart = Clock::now();
            constexpr int kMoves = 200;
            Send(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
            rt::Yield();
            for (int i = 1; i <= kMoves; ++i) {
                // One yield per move has each move handled in its own turn. The pointer goes 3
                // pixels right a move and 1 down every fourth, ending 600 right and 50 down, where
                // the release is sent too.
                Send(canvas, QEvent::MouseMove, from + QPoint(i * 3, i / 4), Qt::LeftButton);
                rt::Yield();
            }
            Send(canvas, QEvent::MouseButtonRelease, from + QPoint(kMoves * 3, kMoves / 4), {});
            // A few more turns let the release and whatever it sets off be handled before the
            // clock stops. Their time is spread over the 200 moves in perMove.
            for (int i = 0; i < 5; ++i)
                rt::Yield();
            perMove = Ms(Clock::now() - dragStart) / kMoves;
            gap = probe.StopMs();
            // The control starts at x 0, so a printed value above 0 shows that the drag really
            // moved it.
            movedTo = canvas->Model()->At({1, 0}).rect.x;

            // Saving what the editor holds, as its Save button does.
            double total = 0;
            constexpr int kSaves = 10;
            for (int i = 0; i < kSaves; ++i) {
                const auto t = Clock::now();
                if (rt::engine::SaveDesign(canvas->Model()->GetDesign()) == 0)
                    return;
                const double ms = Ms(Clock::now() - t);
                total += ms;
                saveBest = std::min(saveBest, ms);
            }
            save = total / kSaves;
            // The saves above went straight to SaveDesign, not through the editor, so the model is
            // marked clean by hand before the close, with the drag no longer counting as an
            // unsaved change.
            canvas->Model()->SetClean();
            // Presses the editor's close control by a message to the thread that owns the window,
            // which lets the designer end and the run finish.
            rt::Post(rt::Event::Accepted, rt::engine::kEdClose, w->OwnerThread());
        });
        THEREPORTDESIGNER();
    });
    std::printf("layout_editor_controls: %d controls\n", controls);
    std::printf("layout_editor_open_200: %.1f ms\n", open);
    std::printf("layout_editor_drag_longest_gap: %.1f ms\n", gap);
    std::printf("layout_editor_drag_per_move: %.2f ms\n", perMove);
    std::printf("layout_editor_dragged_to: %d mils\n", movedTo);
    std::printf("layout_editor_save_200: %.1f ms\n", save);
    std::printf("layout_editor_save_200_best: %.1f ms\n", saveBest);
    return open < 0 || save < 0 ? 1 : 0;
}
