// The wizard's layout generator: caption row, band 506, group bands, closing band, width.
#include "runtime/repwiz/layout.h"

#include "runtime/base/text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace rt::repwiz {

namespace {

using print::Band;
using print::BandKind;
using print::Control;
using print::ControlKind;
using print::Mils;

constexpr Mils kGap = 60;         // between columns
constexpr int kMostChars = 30;    // a wide text column is cut, not given the page
constexpr Mils kCaptionRow = 210; // caption row height
constexpr Mils kGroupRow = 230;   // group header and footer lines

// Characters a designed control shows: its picture's length, or its text for a check box.
int CharsOf(const Control& c) {
    if (c.kind == ControlKind::Check)
        return static_cast<int>(CharCount(c.text)) + 3;
    const std::string p = Lower(c.picture);
    if (p.empty())
        return 10;
    int digits = 0;
    for (char ch : p)
        if (std::isdigit(static_cast<unsigned char>(ch)))
            digits = digits * 10 + (ch - '0');
    switch (p[0]) {
    case 's':
        return std::max(digits, 1);
    case 'n':
        return digits + (p.find('_') != std::string::npos ? digits / 3 : 0) +
               (p.find('-') != std::string::npos ? 1 : 0);
    case 'd':
        return digits == 4 || digits == 5 ? 18 : 10;
    case 't':
        return 8;
    default:
        return static_cast<int>(p.size());
    }
}

// A character of the report's font, on average, in mils.
Mils CharWidth(const print::ReportModel& m) {
    return static_cast<Mils>(std::max(1.0, m.font.points) * 7);
}

bool SameName(std::string_view a, std::string_view b) {
    return Upper(Trim(a)) == Upper(Trim(b));
}

print::Total TotalOf(const Column& col, const Control& c) {
    if (!c.picture.empty() && (c.picture[0] == 't' || c.picture[0] == 'T'))
        return print::Total::Duration;
    return col.total == -1 ? print::Total::Count : print::Total::None;
}

struct Placed {
    const Column* column;
    Control control; // as band 506 shows it
};

Band* PageHeader(print::ReportModel& m) {
    return m.Find(BandKind::PageHeader);
}

// Makes room for `height` more at the bottom of the page header, pushing the body down.
Mils GrowHeader(print::ReportModel& m, Mils height) {
    Band* h = PageHeader(m);
    if (!h)
        return 0;
    const Mils y = h->height;
    h->height += height;
    const Mils overlap = h->top + h->height - m.body.y;
    if (overlap > 0) {
        m.body.y += overlap;
        m.body.h -= overlap;
    }
    return y;
}

// The chosen columns side by side: each with its designed control, the gap between them and
// the width they take together.
struct Row {
    std::vector<Placed> cols;
    Mils gap = kGap;
    Mils width = 0;
};

// The chosen columns with their designed controls, at their natural widths.
std::vector<Placed> ChosenColumns(const print::ReportModel& model, const Choice& choice,
                                  const Band& designed) {
    const Mils charW = CharWidth(model);
    std::vector<Placed> cols;
    for (const Column& col : choice.columns) {
        for (const Control& c : designed.controls) {
            if (c.number == col.control) {
                Placed p{&col, c};
                const int chars = std::clamp(
                    std::max(CharsOf(c), static_cast<int>(CharCount(col.desc))), 2, kMostChars);
                p.control.rect.w = chars * charW;
                cols.push_back(std::move(p));
                break;
            }
        }
    }
    return cols;
}

// Too wide: landscape first, with the same margins, then narrower columns. Places the columns
// from the left of the body.
Row FitToPage(print::ReportModel& model, std::vector<Placed> cols, LayoutResult& result) {
    Mils wanted = 0;
    for (const auto& p : cols)
        wanted += p.control.rect.w + kGap;
    if (wanted > model.body.w) {
        const Mils shorter = model.paper.height - model.paper.width;
        const Mils rightMargin = model.paper.width - model.body.x - model.body.w;
        std::swap(model.paper.width, model.paper.height);
        model.body.w = model.paper.width - model.body.x - rightMargin;
        model.body.h -= shorter;
        for (auto& b : model.bands)
            if (b.kind == BandKind::PageFooter)
                b.top -= shorter;
        result.landscape = true;
    }
    if (wanted > model.body.w) {
        const double scale = static_cast<double>(model.body.w) / static_cast<double>(wanted);
        for (auto& p : cols)
            p.control.rect.w = static_cast<Mils>(p.control.rect.w * scale);
        result.narrowed = true;
    }
    Row row;
    row.gap = result.narrowed ? static_cast<Mils>(kGap * model.body.w / wanted) : kGap;
    Mils x = 0;
    for (auto& p : cols) {
        p.control.rect.x = x;
        p.control.rect.y = 0;
        x += p.control.rect.w + row.gap;
    }
    row.width = std::max<Mils>(x - row.gap, 0);
    row.cols = std::move(cols);
    return row;
}

// Fixed captions go over their column, or away. Gives the columns they stand for.
std::vector<std::string> KeepFixedCaptions(print::ReportModel& model, const LayoutSpec& spec,
                                           const Row& row) {
    std::vector<std::string> captioned;
    for (const auto& fixed : spec.fixedCaptions) {
        Band* header = PageHeader(model);
        if (!header)
            continue;
        auto at = std::find_if(header->controls.begin(), header->controls.end(),
                               [&](const Control& c) { return c.number == fixed.control; });
        if (at == header->controls.end())
            continue;
        auto col = std::find_if(row.cols.begin(), row.cols.end(), [&](const Placed& p) {
            return SameName(p.column->name, fixed.column);
        });
        if (col == row.cols.end()) {
            header->controls.erase(at);
            continue;
        }
        captioned.push_back(fixed.column);
    }
    return captioned;
}

print::FontSpec Bold(const print::ReportModel& model) {
    print::FontSpec bold = model.font;
    bold.bold = true;
    return bold;
}

Control Rule(Mils x, Mils y, Mils width) {
    Control rule;
    rule.kind = ControlKind::Line;
    rule.rect = {x, y, width, 0};
    rule.penWidth = 7;
    return rule;
}

// The caption row under the page header's titles, with a rule under it.
void AddCaptionRow(print::ReportModel& model, const LayoutSpec& spec, const Row& row,
                   const std::vector<std::string>& captionedByLayout) {
    const Mils captionY = GrowHeader(model, kCaptionRow + 40);
    Band* header = PageHeader(model);
    if (!header)
        return;
    for (const auto& p : row.cols) {
        const bool fixed =
            std::any_of(captionedByLayout.begin(), captionedByLayout.end(),
                        [&](const std::string& n) { return SameName(n, p.column->name); });
        Control cap;
        cap.kind = ControlKind::Text;
        cap.rect = {model.body.x + p.control.rect.x, captionY, p.control.rect.w, kCaptionRow};
        cap.text = ChooserModel::Shown(*p.column);
        cap.align = p.control.align;
        if (fixed) {
            for (const auto& f : spec.fixedCaptions)
                if (SameName(f.column, p.column->name))
                    if (Control* c = print::FindControl(model, f.control)) {
                        c->rect = cap.rect;
                        c->align = cap.align;
                    }
            continue;
        }
        cap.font = Bold(model);
        header->controls.push_back(cap);
    }
    header->controls.push_back(Rule(model.body.x, captionY + kCaptionRow + 10, row.width));
}

// Band 506; repeats left blank on the sort fields when asked.
Band DetailBand(const Choice& choice, const Band& designed, const Row& row,
                const std::vector<std::string>& sortFields) {
    auto onSortField = [&](const std::string& field) {
        return std::any_of(sortFields.begin(), sortFields.end(),
                           [&](const std::string& f) { return SameName(f, field); });
    };
    Band detail;
    detail.kind = BandKind::Detail;
    detail.name = kWizardDetailBand;
    detail.height = designed.height;
    for (const auto& p : row.cols) {
        Control c = p.control;
        c.suppressRepeats = choice.layout.suppress != 0 && onSortField(c.field);
        detail.controls.push_back(std::move(c));
    }
    return detail;
}

// Totals at each column that has one; none when no column has a total.
std::optional<Band> TotalsBand(const print::ReportModel& model, const Row& row, BandKind kind,
                               const std::string& caption) {
    Band b;
    b.kind = kind;
    b.height = kGroupRow + 40;
    b.controls.push_back(Rule(0, 10, row.width));
    bool any = false;
    for (const auto& p : row.cols) {
        const print::Total t = TotalOf(*p.column, p.control);
        if (t == print::Total::None || p.control.kind != ControlKind::Field)
            continue;
        Control c = p.control;
        c.kind = ControlKind::Field;
        c.total = t;
        c.rect.y = 40;
        c.rect.h = kGroupRow - 40;
        c.align = print::Align::Right;
        b.controls.push_back(c);
        any = true;
    }
    if (!any)
        return std::nullopt;
    Control cap;
    cap.kind = ControlKind::Text;
    cap.text = caption;
    cap.rect = {0, 40, 1200, kGroupRow - 40};
    cap.font = Bold(model);
    // The caption gives way to a total in the first column.
    if (!row.cols.empty() &&
        TotalOf(*row.cols.front().column, row.cols.front().control) != print::Total::None) {
        cap.rect.y = kGroupRow;
        b.height += kGroupRow;
    }
    b.controls.push_back(cap);
    return b;
}

struct GroupBands {
    std::vector<Band> headers, footers;
};

// Groups on the first one or two sort fields.
GroupBands Groups(const print::ReportModel& model, const Choice& choice, const Row& row,
                  const std::vector<std::string>& sortFields) {
    GroupBands groups;
    for (std::size_t level = 0; level < 2 && level < sortFields.size(); ++level) {
        const Layout& l = choice.layout;
        if (!l.head[level] && !l.foot[level] && !l.page[level])
            continue; // no group at this level
        const std::string& field = sortFields[level];
        Band h;
        h.kind = BandKind::GroupHeader;
        h.name = "group" + std::to_string(level + 1);
        h.groupField = field;
        h.keepTogether = true;
        h.pageBreakBefore = l.page[level] != 0;
        if (l.head[level]) {
            h.height = kGroupRow + 40;
            Control c;
            c.kind = ControlKind::Field;
            c.field = field;
            c.rect = {static_cast<Mils>(level) * 200, 40, model.body.w / 2, kGroupRow - 40};
            // The column's own picture when the field is a chosen column.
            for (const auto& p : row.cols)
                if (SameName(p.control.field, field))
                    c.picture = p.control.picture;
            c.font = Bold(model);
            h.controls.push_back(c);
        }
        groups.headers.push_back(std::move(h));
        if (l.foot[level] || l.total[level]) {
            std::optional<Band> f;
            if (l.total[level])
                f = TotalsBand(model, row, BandKind::GroupFooter, "Total");
            if (!f) {
                f = Band{};
                f->kind = BandKind::GroupFooter;
                f->height = kGroupRow / 2;
            }
            f->groupField = field;
            f->name = "group" + std::to_string(level + 1);
            groups.footers.push_back(std::move(*f));
        }
    }
    return groups;
}

// The designed detail band is never printed: it leaves the report, and the made bands take
// its place.
void ReplaceDesignedDetail(print::ReportModel& model, const LayoutSpec& spec, GroupBands groups,
                           Band detail) {
    auto& bands = model.bands;
    bands.erase(std::remove_if(bands.begin(), bands.end(),
                               [&](const Band& b) {
                                   return b.kind == BandKind::Detail && b.name == spec.detailBand;
                               }),
                bands.end());
    for (auto& h : groups.headers)
        bands.push_back(std::move(h));
    bands.push_back(std::move(detail));
    // Footers innermost last, as the writer pairs them with their headers by field.
    for (auto& f : groups.footers)
        bands.push_back(std::move(f));
}

// Titles over the new width.
void CentreTitles(print::ReportModel& model, const LayoutSpec& spec) {
    for (int n : spec.titles)
        if (Control* c = print::FindControl(model, n)) {
            c->rect.x = model.body.x;
            c->rect.w = model.body.w;
            c->align = print::Align::Center;
        }
}

} // namespace

LayoutResult LayOut(print::ReportModel& model, const Choice& choice, const LayoutSpec& spec) {
    LayoutResult result;
    const Band* designed = model.Find(BandKind::Detail, spec.detailBand);
    if (!designed)
        return result;
    const Mils oldWidth = model.body.w;
    const Row row = FitToPage(model, ChosenColumns(model, choice, *designed), result);
    AddCaptionRow(model, spec, row, KeepFixedCaptions(model, spec, row));

    const std::vector<std::string> sortFields = SortFields(choice.sortOrder);
    Band detail = DetailBand(choice, *designed, row, sortFields);
    ReplaceDesignedDetail(model, spec, Groups(model, choice, row, sortFields), std::move(detail));
    if (choice.layout.total[0] || choice.layout.total[1]) {
        if (auto closing = TotalsBand(model, row, BandKind::Closing, "Grand Total")) {
            closing->name = kWizardClosingBand;
            model.bands.push_back(std::move(*closing));
            result.closingBand = 507;
        }
    }

    result.widthChanged = model.body.w != oldWidth;
    if (result.widthChanged)
        CentreTitles(model, spec);
    return result;
}

} // namespace rt::repwiz
