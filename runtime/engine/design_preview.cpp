// The preview of a design with sample values.
#include "runtime/engine/design_preview.h"

#include "runtime/engine/design_reader.h"
#include "runtime/print/report_preview.h"
#include "runtime/print/report_writer.h"

namespace rt::engine {

namespace {

using rt::print::BandKind;

// Rounds of sample lines: enough to show how the details follow one another.
constexpr int kRounds = 8;

std::string DetailName(int level) {
    return "Detail " + std::to_string(level);
}

void AddBand(rt::print::ReportModel& model, BandKind kind, std::string name) {
    rt::print::Band band;
    band.kind = kind;
    band.name = std::move(name);
    model.bands.push_back(std::move(band));
}

} // namespace

rt::print::Pages PreviewPages(const Design& design, int details) {
    rt::print::ReportModel model;
    model.title = design.name;
    AddBand(model, BandKind::PageHeader, "Page Header");
    AddBand(model, BandKind::PageFooter, "Page Footer");
    for (int level = 1; level <= details; ++level)
        AddBand(model, BandKind::Detail, DetailName(level));

    // Read as a designed report reads: every section into its band.
    ReadyDesign(design);
    int control = 0;
    std::string name;
    RDREADTOREPORT(model, 1, 0, 0, control, name);
    while (RDREADTOREPORT(model, 5, 0, 0, control, name) != 0) {
    }
    while (RDREADTOREPORT(model, 6, 0, 1, control, name) != 0) {
    }
    for (int level = 1; level <= details; ++level)
        while (RDREADTOREPORT(model, 7, static_cast<short>(level), 1 + level, control, name) != 0) {
        }
    RDREADTOREPORT(model, 0, 0, 0, control, name);
    RDREPORTEND();

    rt::print::ReportWriter writer(
        model, [](std::string_view field) { return rt::Value(std::string(field)); });
    // Sample values are names, not numbers or dates: shown as they are, whatever the picture.
    writer.SetFormatter([](const rt::print::Control& c, const rt::Value& v) {
        return c.field == rt::print::kPageField ? std::nullopt
                                                : std::optional<std::string>(v.ToText());
    });
    for (int round = 0; round < kRounds; ++round)
        for (int level = 1; level <= details; ++level)
            writer.PrintDetail(DetailName(level));
    writer.Close();
    return writer.TakePages();
}

void PreviewDesign(const Design& design, int details) {
    const rt::print::Pages pages = PreviewPages(design, details);
    if (!pages.empty())
        rt::print::ReportPreview(pages);
}

} // namespace rt::engine
