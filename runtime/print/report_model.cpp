// The report model every printed thing is built on.
#include "runtime/print/report_model.h"

#include "runtime/base/picture.h"

#include <algorithm>

namespace rt::print {

namespace {

// Finds bands and controls in a report model and adjusts its pictures and fonts in place before a
// run. One template serves both forms of Find, its return type following the constness of the
// bands. An empty name matches the first band of the kind. The pointers handed out lead into the
// model's own vectors, so adding or removing bands or controls can leave them dangling.
template <typename Bands>
auto FindIn(Bands& bands, BandKind kind, std::string_view name) -> decltype(&bands.front()) {
    for (auto& b : bands) {
        if (b.kind == kind && (name.empty() || b.name == name))
            return &b;
    }
    return nullptr;
}

} // namespace

const Band* ReportModel::Find(BandKind kind, std::string_view name) const {
    return FindIn(bands, kind, name);
}

Band* ReportModel::Find(BandKind kind, std::string_view name) {
    return FindIn(bands, kind, name);
}

// Keeps the order of `bands`, so outermost first holds only if the model lists its groups that
// way.
std::vector<const Band*> ReportModel::Groups(BandKind kind) const {
    std::vector<const Band*> out;
    for (const auto& b : bands) {
        if (b.kind == kind)
            out.push_back(&b);
    }
    return out;
}

Control* FindControl(ReportModel& model, int number) {
    // 0 marks a control without a number, so it must not match the first such control.
    if (number == 0)
        return nullptr;
    for (auto& band : model.bands)
        for (auto& c : band.controls)
            if (c.number == number)
                return &c;
    return nullptr;
}

std::string DurationText(std::int64_t hundredths) {
    // Negative sums count as 0 and fractions of a second are dropped: 20050 gives 200 seconds,
    // "0:03:20".
    const std::int64_t seconds = std::max<std::int64_t>(hundredths, 0) / 100;
    const std::int64_t m = seconds / 60 % 60;
    const std::int64_t s = seconds % 60;
    return std::to_string(seconds / 3600) + (m < 10 ? ":0" : ":") + std::to_string(m) +
           (s < 10 ? ":0" : ":") + std::to_string(s);
}

void ReplaceDatePictures(ReportModel& model, const std::string& picture) {
    if (picture.find_first_not_of(' ') == std::string::npos)
        return;
    for (auto& band : model.bands) {
        // Page bands hold the run date, not data: it keeps its picture (a
        // year-only setting would print it as a day number).
        if (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter)
            continue;
        for (auto& c : band.controls) {
            if (c.kind == ControlKind::Field && rt::IsDatePicture(c.picture))
                c.picture = picture;
        }
    }
}

void ApplyFont(ReportModel& model, const FontSpec& font) {
    model.font = font;
    for (auto& band : model.bands) {
        for (auto& c : band.controls) {
            // Other kinds, Check included, keep the font they have.
            if (c.kind == ControlKind::Text || c.kind == ControlKind::Field)
                c.font = font;
        }
    }
}

} // namespace rt::print
