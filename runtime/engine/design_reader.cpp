// The reading of a design into a report: a design made ready per thread, then per report a
// cursor per section.
#include "runtime/engine/design_reader.h"

#include "runtime/base/datetime.h"
#include "runtime/base/picture.h"
#include "runtime/engine/design_store.h"
#include "runtime/print/report_writer.h"
#include "runtime/ui/thread.h"

#include <map>
#include <memory>
#include <set>

namespace {

using rt::engine::Design;
using rt::engine::DesignControl;
using rt::engine::DesignSection;

// The state of one report's reading. Sections are keyed by section and level, with level 0 for the
// page header and footer.
struct Reading {
    // The thread that began the reading; RDREPORTEND drops readings by it.
    rt::Long thread = 0;
    std::shared_ptr<const Design> design; // null: the design was not found
    // Index of the next control to hand out in each section; a section not read yet starts at 0.
    std::map<std::pair<int, int>, std::size_t> next;
    // Sections whose band has had its height set, so that this happens once per reading.
    std::set<std::pair<int, int>> sized;
};

// What RDREPORTSTART made ready, per thread, until a report takes it.
std::map<rt::Long, std::shared_ptr<const Design>>& Ready() {
    static std::map<rt::Long, std::shared_ptr<const Design>> ready;
    return ready;
}

// Keyed by the report's address, so a report must stay where it is while it is read. An entry
// outlives section 0 and goes at RDREPORTEND, or is replaced when the same report begins again.
std::map<const rt::print::ReportModel*, Reading>& Readings() {
    static std::map<const rt::print::ReportModel*, Reading> readings;
    return readings;
}

// The level counts only for details (section 7). The pointer leads into the design and is good
// only as long as the design is.
const DesignSection* SectionOf(const Design& d, int section, int level) {
    for (const DesignSection& s : d.sections)
        if (s.section == section && (section != 7 || s.level == level))
            return &s;
    return nullptr;
}

// A design without the section counts as height 0, so the body takes up that space.
rt::print::Mils HeightOf(const Design& d, int section) {
    const DesignSection* s = SectionOf(d, section, 0);
    return s ? s->height : 0;
}

// The page set-up: paper and the body between the page header and footer.
void ApplyPage(rt::print::ReportModel& report, const Design& d) {
    report.paper = d.paper;
    // On paper 11000 high with margins of 500, a header of 600 and a footer of 400, the body
    // starts at 1100 and is 9000 high. It ends at 10100, just where RDREADTOREPORT places the
    // footer band. Bands that leave no room give a body of height 0.
    const rt::print::Mils header = HeightOf(d, 5), footer = HeightOf(d, 6);
    report.body.x = d.marginLeft;
    report.body.w = d.paper.width - d.marginLeft - d.marginRight;
    report.body.y = d.marginTop + header;
    report.body.h = std::max(0, d.paper.height - d.marginTop - d.marginBottom - header - footer);
}

// Turns a design's control into one the report can print. Page numbers and run dates have no kind
// of their own there: they become a field on the built-in page field and a plain text.
rt::print::Control MakeControl(const DesignControl& c) {
    rt::print::Control out;
    out.rect = c.rect;
    out.font = c.font;
    out.align = c.align;
    switch (c.kind) {
    case rt::engine::ControlKind::Text:
        out.kind = rt::print::ControlKind::Text;
        out.text = c.text;
        break;
    case rt::engine::ControlKind::Field:
        out.kind = rt::print::ControlKind::Field;
        out.field = c.fieldName;
        out.picture = c.picture;
        break;
    case rt::engine::ControlKind::Image:
        out.kind = rt::print::ControlKind::Image;
        // Both are handed on: the text holds a fixed image file, the field name a bound one.
        out.text = c.text;
        out.field = c.fieldName;
        break;
    case rt::engine::ControlKind::Line:
        out.kind = rt::print::ControlKind::Line;
        break;
    case rt::engine::ControlKind::Box:
        out.kind = rt::print::ControlKind::Box;
        break;
    case rt::engine::ControlKind::PageNumber:
        out.kind = rt::print::ControlKind::Field;
        out.field = std::string(rt::print::kPageField);
        out.picture = c.picture;
        break;
    case rt::engine::ControlKind::RunDate:
        // Read at the run's start: the date the run printed on.
        out.kind = rt::print::ControlKind::Text;
        out.text = rt::Format(rt::Value(static_cast<std::int64_t>(rt::Today())),
                              c.picture.empty() ? "@d2" : c.picture);
        break;
    }
    return out;
}

} // namespace

// A design that cannot be loaded is stored as null, so the report still begins its reading and
// simply gets no controls. A second start on the same thread replaces a design not yet taken.
void RDREPORTSTART(std::string_view typeName, std::string_view designName) {
    auto design = rt::engine::LoadDesign(typeName, designName);
    Ready()[rt::Thread()] = design ? std::make_shared<const Design>(std::move(*design)) : nullptr;
}

short RDREADTOREPORT(rt::print::ReportModel& report, short section, short level, int band,
                     int& control, std::string& fieldName) {
    control = 0;
    fieldName.clear();
    auto& readings = Readings();
    // Beginning takes the design out of Ready, so another report on this thread needs its own
    // start. Beginning again with the same report discards its old cursors. The answer is 1 even
    // without a design.
    if (section == 1) {
        Reading r;
        r.thread = rt::Thread();
        if (auto it = Ready().find(r.thread); it != Ready().end()) {
            r.design = std::move(it->second);
            Ready().erase(it);
        }
        if (r.design)
            ApplyPage(report, *r.design);
        readings[&report] = std::move(r);
        return 1;
    }
    auto it = readings.find(&report);
    if (it == readings.end())
        return 0;
    Reading& r = it->second;
    // Only the design is let go. The entry stays, so later section reads answer 0 and
    // ReportsInReading still counts the report.
    if (section == 0) {
        r.design.reset();
        return 1;
    }
    if (!r.design || section < 5 || section > 7)
        return 0;
    // The level passed for a page header or footer is ignored, so all such calls share one cursor.
    const int lvl = section == 7 ? level : 0;
    const DesignSection* s = SectionOf(*r.design, section, lvl);
    if (!s || band < 0 || band >= static_cast<int>(report.bands.size()))
        return 0;
    rt::print::Band& target = report.bands[static_cast<std::size_t>(band)];
    // True on the section's first read only, so a height the program sets afterwards is kept. This
    // comes before the test for controls, so an empty section still gives its band a height.
    if (r.sized.insert({section, lvl}).second) {
        target.height = s->height;
        if (section == 5)
            target.top = r.design->marginTop;
        if (section == 6)
            target.top = r.design->paper.height - r.design->marginBottom - s->height;
    }
    // A section of three controls answers 1, 1, 1 and then 0.
    std::size_t& next = r.next[{section, lvl}];
    if (next >= s->controls.size())
        return 0;
    const DesignControl& c = s->controls[next++];
    target.controls.push_back(MakeControl(c));
    // A page band is placed from the paper's edge; its section starts at the left margin.
    if (section == 5 || section == 6)
        target.controls.back().rect.x += r.design->marginLeft;
    // Counted in the band and not in the section, since the band may have held controls before the
    // reading.
    control = static_cast<int>(target.controls.size()) - 1;
    fieldName = c.fieldName;
    return 1;
}

void RDREPORTEND() {
    const rt::Long thread = rt::Thread();
    Ready().erase(thread);
    auto& readings = Readings();
    // Erasing gives the iterator that follows, so the loop moves on in both cases. Readings of
    // other threads are left alone.
    for (auto it = readings.begin(); it != readings.end();)
        it = it->second.thread == thread ? readings.erase(it) : std::next(it);
}

namespace rt::engine {
// Takes a copy, so the editor may go on changing its design while the report reads.
void ReadyDesign(const Design& design) {
    Ready()[rt::Thread()] = std::make_shared<const Design>(design);
}

int ReportsInReading() {
    return static_cast<int>(Readings().size());
}
} // namespace rt::engine
