// The "designer" set: reading a 200-control design into a report model through the engine's
// calls, and the design selection over 1,000 designs of one type, from the call to the first
// page shown.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/offscreen_app.h"
#include "core/calling.h"
#include "designer/designer_data.h"
#include "designer/select_design.h"
#include "runtime/base/message.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_reader.h"
#include "runtime/engine/design_store.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/window.h"

#include <cstdio>

namespace {

using bench::Clock;
using bench::Ms;
using rt::engine::ControlKind;

// 40 controls in each of five sections.
rt::engine::Design Design200() {
    rt::engine::Design d;
    d.typeName = "Songs";
    d.name = "Two Hundred";
    // The same five pairs, in the same order, stand in ReadOnce's plan; 5 sections of 40 controls
    // give the 200 it checks for.
    const std::pair<int, int> sections[] = {{5, 0}, {6, 0}, {7, 1}, {7, 2}, {7, 3}};
    for (const auto& [section, level] : sections) {
        rt::engine::DesignSection s{section, level, 1000, {}};
        for (int i = 0; i < 40; ++i) {
            // One control in four is a caption, so a section holds 10 texts and 30 fields. They
            // lie in a grid of 8 columns and 5 rows: control 13 goes to x 4500, y 190, and the
            // last row ends at 760 + 180 = 940, inside the section's height of 1000.
            const ControlKind kind = i % 4 == 0 ? ControlKind::Text : ControlKind::Field;
            s.controls.push_back({kind,
                                  {(i % 8) * 900, (i / 8) * 190, 850, 180},
                                  "Caption " + std::to_string(i),
                                  kind == ControlKind::Field ? "TUN:Field" + std::to_string(i) : "",
                                  "@s30",
                                  rt::print::Align::Left,
                                  rt::print::FontSpec{"Arial", 9}});
        }
        d.sections.push_back(std::move(s));
    }
    return d;
}

// Times one read of the saved design, from RDREPORTSTART to RDREPORTEND, and returns milliseconds,
// or -1 when the count of controls is not 200, so that a short read can't pass for a fast one.
double ReadOnce() {
    rt::print::ReportModel m;
    // One band for each pair in the plan below, since `band` goes from 0 to 4 as an index.
    m.bands.resize(5);
    const auto start = Clock::now();
    RDREPORTSTART("Songs", "Two Hundred");
    int control;
    std::string name;
    // This call and the one after the loops are timed, but their results don't enter the count.
    RDREADTOREPORT(m, 1, 0, 0, control, name);
    const std::pair<short, short> plan[] = {{5, 0}, {6, 0}, {7, 1}, {7, 2}, {7, 3}};
    int band = 0, read = 0;
    for (const auto& [section, level] : plan) {
        // A false result ends the section and moves on to the next band.
        while (RDREADTOREPORT(m, section, level, band, control, name))
            ++read;
        ++band;
    }
    RDREADTOREPORT(m, 0, 0, 0, control, name);
    RDREPORTEND();
    const double ms = Ms(Clock::now() - start);
    return read == 200 ? ms : -1;
}

} // namespace

int RunDesignerBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    bench::OffscreenApp app;
    bench::WorkDir dir(options.dir);
    tdp::SetDesignerReportTypes();
    Glo_Layoutfile_Name = "r_layout.tps";
    SETRPTDESFILENAMES();
    if (R_Types.Open() || R_Design.Open() || R_Layout.Open())
        return 1;

    if (rt::engine::SaveDesign(Design200()) == 0)
        return 1;
    double best = 1e9, total = 0;
    const int reps = 10;
    for (int r = 0; r < reps; ++r) {
        const double ms = ReadOnce();
        if (ms < 0)
            return 1;
        total += ms;
        best = std::min(best, ms);
    }
    std::printf("read_200_controls: %.2f ms\n", total / reps);
    std::printf("read_200_controls_best: %.2f ms\n", best);

    // 1,000 designs of one type among designs of another.
    {
        const auto start = Clock::now();
        rt::engine::Design d;
        d.sections = {{7, 1, 200, {{ControlKind::Text, {0, 0, 1000, 200}, "x"}}}};
        for (int i = 0; i < 1000; ++i) {
            d.typeName = "Songs";
            // 7919 shares no factor with 10000, so the 1,000 names are all different and come out
            // of order: 10000, 17919, 15838. Five digits throughout keep text order equal to
            // number order.
            d.name = "Design " + std::to_string(10000 + i * 7919 % 10000);
            if (rt::engine::SaveDesign(d) == 0)
                return 1;
            d.typeName = "Albums";
            // Even `i` only, which adds 500 designs under the other type, with names the first
            // type has too.
            if (i % 2 == 0 && rt::engine::SaveDesign(d) == 0)
                return 1;
        }
        std::printf("designs_saved: 1500 designs in %.0f ms\n", Ms(Clock::now() - start));
    }
    // Stays -1, with no rows, if the type isn't found.
    double firstPage = -1;
    int rows = 0;
    rt::ScriptedMessages quiet;
    rt::Run([&] {
        R_Types.Clear();
        R_T.TypeName = "Songs";
        if (R_Types.Get(R_T_TypeNameKey) != 0)
            return;
        R_Design.Clear();
        R_D.TypeNumber = R_T.TypeNumber;
        const auto start = Clock::now();
        // Started before SelectDesign, because it has to watch for the window while that call is
        // running.
        rt::Start([&] {
            for (;;) {
                rt::Window* w = nullptr;
                for (const rt::WindowInfo& info : rt::OpenWindows())
                    if (info.title == tdp::kSelectDesignTitle)
                        w = info.window;
                // The window may not be open yet, or its list may still be empty; either way the
                // loop yields and looks again.
                const rt::ListModel* m = w ? w->Model(tdp::kSelectDesignList) : nullptr;
                if (m && m->rowCount() > 0) {
                    firstPage = Ms(Clock::now() - start);
                    rows = m->rowCount();
                    // Cancels the window through its own thread, so that SelectDesign can return
                    // and the run can end.
                    rt::Post(rt::Event::Accepted, tdp::kSelectDesignCancel, w->OwnerThread());
                    return;
                }
                rt::Yield();
            }
        });
        tdp::CallRequest = tdp::SelectRequest;
        tdp::SelectDesign();
    });
    std::printf("select_design_1000_first_page: %.1f ms\n", firstPage);
    std::printf("select_design_1000_rows_shown: %d rows\n", rows);
    R_Types.Close();
    R_Design.Close();
    R_Layout.Close();
    return 0;
}
