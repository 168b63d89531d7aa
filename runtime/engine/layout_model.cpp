// The layout editor's model: bands, controls, selection, snapping and page set-up.
#include "runtime/engine/layout_model.h"

#include "runtime/base/picture.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <cstdlib>

namespace rt::engine {

namespace {

using rt::print::Rect;

// Keeps the design being edited together with its selection, and holds each edit to the limits of
// page and band. Add, SetBandHeight, moves and sizings clamp what they are given, while SetControl
// and SetPageSetup check first and return a message, changing nothing, or an empty string on
// success. Bands are addressed by number through order_, controls by band and index, so erasing a
// control shifts the refs behind it. Moves and sizings start from the rectangles that BeginDrag
// copies out of the selection.
constexpr Mils kHeaderHeight = 600;
constexpr Mils kDetailHeight = 300;
constexpr Mils kFooterHeight = 400;

Mils Printable(const Design& d) {
    return d.paper.height - d.marginTop - d.marginBottom;
}

// A rectangle kept inside a band of the given size, its size kept where it fits.
Rect Inside(Rect r, Mils width, Mils height) {
    // The size is cut first, so that the upper limits for x and y cannot be negative and the
    // clamps get valid ranges. In a band 7500 wide, x 7000 with w 2000 ends at x 5500; a control
    // wider than the band ends at x 0 with the band's width.
    r.w = std::clamp(r.w, 0, width);
    r.h = std::clamp(r.h, 0, height);
    r.x = std::clamp(r.x, 0, width - r.w);
    r.y = std::clamp(r.y, 0, height - r.h);
    return r;
}

} // namespace

rt::print::Rect DefaultControlSize(ControlKind kind) {
    switch (kind) {
    case ControlKind::Text:
    case ControlKind::Field:
        return {0, 0, 2000, 200};
    case ControlKind::Image:
        return {0, 0, 1000, 1000};
    case ControlKind::Line:
        return {0, 0, 2000, 0};
    case ControlKind::Box:
        return {0, 0, 2000, 500};
    case ControlKind::PageNumber:
    case ControlKind::RunDate:
        return {0, 0, 1200, 200};
    }
    return {0, 0, 1000, 200};
}

std::string KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Text:
        return "Text";
    case ControlKind::Field:
        return "Field";
    case ControlKind::Image:
        return "Image";
    case ControlKind::Line:
        return "Line";
    case ControlKind::Box:
        return "Box";
    case ControlKind::PageNumber:
        return "Page Number";
    case ControlKind::RunDate:
        return "Run Date";
    }
    return "Text";
}

// Puts the sections in page order: header, details 1 to `details`, footer. A missing one is added
// empty at its default height. One not asked for, such as level 3 when `details` is 2, is dropped,
// as is a second one with the same section and level.
LayoutModel::LayoutModel(Design design, int details) : design_(std::move(design)) {
    details = std::clamp(details, 1, 3);
    std::vector<DesignSection> sections;
    auto take = [&](int section, int level, Mils height) {
        for (DesignSection& s : design_.sections)
            if (s.section == section && s.level == level) {
                sections.push_back(std::move(s));
                return;
            }
        sections.push_back({section, level, height, {}});
    };
    take(5, 0, kHeaderHeight);
    for (int level = 1; level <= details; ++level)
        take(7, level, kDetailHeight);
    take(6, 0, kFooterHeight);
    design_.sections = std::move(sections);
    for (int i = 0; i < static_cast<int>(design_.sections.size()); ++i)
        order_.push_back(i);
}

const DesignSection& LayoutModel::Band(int band) const {
    return design_.sections[static_cast<std::size_t>(order_.at(static_cast<std::size_t>(band)))];
}

DesignSection& LayoutModel::BandRef(int band) {
    return design_.sections[static_cast<std::size_t>(order_.at(static_cast<std::size_t>(band)))];
}

std::string LayoutModel::BandName(int band) const {
    const DesignSection& s = Band(band);
    if (s.section == 5)
        return "Page Header";
    if (s.section == 6)
        return "Page Footer";
    return "Detail " + std::to_string(s.level);
}

Mils LayoutModel::BodyWidth() const {
    return design_.paper.width - design_.marginLeft - design_.marginRight;
}

Mils LayoutModel::BandFloor(int band) const {
    Mils floor = 0;
    for (const DesignControl& c : Band(band).controls)
        floor = std::max(floor, c.rect.y + c.rect.h);
    return floor;
}

Mils LayoutModel::MaxBandHeight(int band) const {
    Mils header = 0, footer = 0, detail = 0;
    for (int b = 0; b < BandCount(); ++b) {
        if (b == band)
            continue;
        const DesignSection& s = Band(b);
        if (s.section == 5)
            header = s.height;
        else if (s.section == 6)
            footer = s.height;
        else
            detail = std::max(detail, s.height);
    }
    // A page holds its header, its footer and at least one line of each detail.
    const DesignSection& s = Band(band);
    // The band itself was skipped above, so its own term is 0 here. With 10000 printable, a header
    // of 600, a footer of 400 and details of 300, a detail may grow to 9000 and the header to
    // 9300.
    const Mils others = s.section == 7 ? header + footer : header + footer + detail;
    return std::max(0, Printable(design_) - others);
}

Mils LayoutModel::SetBandHeight(int band, Mils height) {
    Mils h = Snapped(height);
    // A snapped height may pass the limits that are not on the grid: the limits hold.
    h = std::min(h, MaxBandHeight(band));
    // The floor is applied last and so wins over the page's limit: the band does not end up
    // shorter than its controls need, nor below 0.
    h = std::max(h, BandFloor(band));
    DesignSection& s = BandRef(band);
    if (h != s.height) {
        s.height = h;
        dirty_ = true;
    }
    return h;
}

PageSetup LayoutModel::GetPageSetup() const {
    PageSetup p;
    const Mils shortSide = std::min(design_.paper.width, design_.paper.height);
    // The paper is recognised by its short side alone, so turning the sheet makes no difference.
    p.a4 = shortSide == rt::print::Paper::A4().width;
    p.landscape = design_.paper.width > design_.paper.height;
    p.left = design_.marginLeft;
    p.top = design_.marginTop;
    p.right = design_.marginRight;
    p.bottom = design_.marginBottom;
    return p;
}

std::string LayoutModel::SetPageSetup(const PageSetup& setup) {
    if (setup.left < 0 || setup.top < 0 || setup.right < 0 || setup.bottom < 0)
        return "A margin cannot be negative.";
    rt::print::Paper paper = setup.a4 ? rt::print::Paper::A4() : rt::print::Paper::Letter();
    if (setup.landscape)
        std::swap(paper.width, paper.height);
    const Mils width = paper.width - setup.left - setup.right;
    const Mils height = paper.height - setup.top - setup.bottom;
    if (width <= 0 || height <= 0)
        return "The margins leave no room on the paper.";
    Mils widest = 0, header = 0, footer = 0, detail = 0;
    for (const DesignSection& s : design_.sections) {
        for (const DesignControl& c : s.controls)
            widest = std::max(widest, c.rect.x + c.rect.w);
        if (s.section == 5)
            header = s.height;
        else if (s.section == 6)
            footer = s.height;
        else
            detail = std::max(detail, s.height);
    }
    // Controls and bands are not moved or shrunk to fit. A set-up that would cut into them is
    // refused here, before design_ is touched.
    if (widest > width)
        return "The margins leave " + std::to_string(width) +
               " thousandths of an inch across; a control reaches " + std::to_string(widest) + ".";
    if (header + footer + detail > height)
        return "The bands need " + std::to_string(header + footer + detail) +
               " thousandths of an inch down; the margins leave " + std::to_string(height) + ".";
    // Kept for the comparison below, so that confirming unchanged settings does not mark the
    // design dirty.
    const Design before = design_;
    design_.paper = paper;
    design_.marginLeft = setup.left;
    design_.marginTop = setup.top;
    design_.marginRight = setup.right;
    design_.marginBottom = setup.bottom;
    if (!(design_ == before))
        dirty_ = true;
    return {};
}

Mils LayoutModel::Snapped(Mils v) const {
    if (!snap_)
        return v;
    const Mils half = kGrid / 2;
    // Integer division drops the remainder toward zero, so a negative value is rounded as its
    // positive mirror: on a grid of 50, 74 gives 50, 75 gives 100 and -75 gives -100.
    return v >= 0 ? (v + half) / kGrid * kGrid : -((-v + half) / kGrid * kGrid);
}

ControlRef LayoutModel::Add(int band, ControlKind kind, Mils x, Mils y) {
    DesignSection& s = BandRef(band);
    DesignControl c;
    c.kind = kind;
    c.rect = DefaultControlSize(kind);
    c.rect.x = Snapped(x);
    c.rect.y = Snapped(y);
    if (kind == ControlKind::Text)
        c.text = "Text";
    if (kind == ControlKind::PageNumber)
        c.picture = "@n4";
    if (kind == ControlKind::RunDate)
        c.picture = "@d2";
    // A band too low for the control grows to hold it, as far as the page lets it.
    if (c.rect.h > s.height)
        SetBandHeight(band, std::min(c.rect.h, MaxBandHeight(band)));
    // SetBandHeight alters only the height, not the list of sections, so s is still valid and
    // shows the new height. With snapping off and room on the page, an image 1000 high dropped at
    // y 200 in a band of 300 makes the band 1000 high and lands at y 0.
    c.rect = Inside(c.rect, BodyWidth(), s.height);
    s.controls.push_back(std::move(c));
    const ControlRef ref{band, static_cast<int>(s.controls.size()) - 1};
    selection_ = {ref};
    dirty_ = true;
    return ref;
}

const DesignControl& LayoutModel::At(ControlRef ref) const {
    return Band(ref.band).controls.at(static_cast<std::size_t>(ref.index));
}

DesignControl& LayoutModel::ControlAt(ControlRef ref) {
    return BandRef(ref.band).controls.at(static_cast<std::size_t>(ref.index));
}

ControlRef LayoutModel::HitTest(int band, Mils x, Mils y) const {
    const auto& controls = Band(band).controls;
    // Lines have no height: a few thousandths around them still hit.
    constexpr Mils slack = 30;
    // Later controls are painted over earlier ones, so the search runs from the back to find the
    // one seen on top.
    for (int i = static_cast<int>(controls.size()) - 1; i >= 0; --i) {
        const Rect& r = controls[static_cast<std::size_t>(i)].rect;
        if (x >= r.x - slack && x <= r.x + r.w + slack && y >= r.y - slack &&
            y <= r.y + r.h + slack)
            return {band, i};
    }
    return {band, -1};
}

std::string LayoutModel::SetControl(ControlRef ref, const DesignControl& control) {
    const Rect& r = control.rect;
    if (r.w < 0 || r.h < 0)
        return "A width or height cannot be negative.";
    const Mils width = BodyWidth(), height = Band(ref.band).height;
    // The sums are made in 64 bits so that a very large x and w cannot overflow and slip past the
    // test. In a band 7500 wide, x 6000 with w 2000 reaches 8000 and is refused.
    if (r.x < 0 || r.y < 0 || static_cast<std::int64_t>(r.x) + r.w > width ||
        static_cast<std::int64_t>(r.y) + r.h > height)
        return "The control must lie inside its band: " + std::to_string(width) + " across and " +
               std::to_string(height) + " down (thousandths of an inch).";
    if (rt::CharCount(control.fieldName) > kMaxFieldName)
        return "A field name may have at most " + std::to_string(kMaxFieldName) + " characters.";
    // A picture the printing cannot read would print the value unformatted, without a word.
    if (!rt::Trim(control.picture).empty() && !rt::ParsePicture(control.picture))
        return "The picture \"" + std::string(rt::Trim(control.picture)) +
               "\" is not one the reports know, such as @s20, @n9 or @d17.";
    DesignControl& c = ControlAt(ref);
    if (!(c == control)) {
        c = control;
        dirty_ = true;
    }
    return {};
}

void LayoutModel::DeleteSelection() {
    if (selection_.empty())
        return;
    std::vector<ControlRef> gone = selection_;
    // From the back, so that the indexes still to go stay right.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    for (const ControlRef& ref : gone) {
        auto& controls = BandRef(ref.band).controls;
        // With 1 and 3 selected, erasing 1 first would turn 3 into 2. This also relies on no ref
        // being listed twice, which the toggling in Select sees to.
        controls.erase(controls.begin() + ref.index);
    }
    selection_.clear();
    dirty_ = true;
}

// Without `add` the ref becomes the whole selection; with it the ref is toggled. New refs go to
// the end, so the first one picked stays the lead that PlaceBy snaps. The ref is taken by value
// because a caller may pass an element of the very list being replaced.
void LayoutModel::Select(ControlRef ref, bool add) {
    const auto at = std::find(selection_.begin(), selection_.end(), ref);
    if (!add) {
        selection_ = {ref};
        return;
    }
    if (at != selection_.end())
        selection_.erase(at);
    else
        selection_.push_back(ref);
}

void LayoutModel::SelectAll(int band) {
    selection_.clear();
    for (int i = 0; i < static_cast<int>(Band(band).controls.size()); ++i)
        selection_.push_back({band, i});
}

bool LayoutModel::IsSelected(ControlRef ref) const {
    return std::find(selection_.begin(), selection_.end(), ref) != selection_.end();
}

// Copies the rectangles in selection order, so that dragStart_[i] belongs to selection_[i]. Call
// it once the selection is settled and before DragMove or DragResize, which compare only the
// counts.
void LayoutModel::BeginDrag() {
    dragStart_.clear();
    for (const ControlRef& ref : selection_)
        dragStart_.push_back(At(ref).rect);
}

// Each call counts from where the controls are now, hence the fresh copy; passing false leaves out
// the snapping.
void LayoutModel::MoveSelection(Mils dx, Mils dy) {
    BeginDrag();
    PlaceBy(dx, dy, false);
}

void LayoutModel::ResizeSelection(Mils dw, Mils dh) {
    BeginDrag();
    SizeBy(dw, dh, false);
}

void LayoutModel::DragMove(Mils dx, Mils dy) {
    PlaceBy(dx, dy, true);
}

void LayoutModel::DragResize(Mils dw, Mils dh) {
    SizeBy(dw, dh, true);
}

void LayoutModel::PlaceBy(Mils dx, Mils dy, bool fromStart) {
    if (selection_.empty() || dragStart_.size() != selection_.size())
        return;
    // The first control lands on the grid; the others keep their distance from it.
    const Rect& lead = dragStart_.front();
    if (fromStart) {
        // The place is snapped, not the distance: on a grid of 50, a lead at 130 dragged by 30
        // goes to 150, so dx becomes 20.
        dx = Snapped(lead.x + dx) - lead.x;
        dy = Snapped(lead.y + dy) - lead.y;
    }
    // The whole selection stops where its first control would leave its band.
    for (std::size_t i = 0; i < selection_.size(); ++i) {
        const Rect& r = dragStart_[i];
        const Mils width = BodyWidth(), height = Band(selection_[i].band).height;
        // While the controls lie inside their bands, each range contains 0, so a clamp can only
        // pull the distance toward 0 and does not undo an earlier one. Controls at x 100 and 500
        // moved by -300 both move by -100, to 0 and 400. The inner max keeps the range valid for a
        // control larger than its band.
        dx = std::clamp(dx, -r.x, std::max(-r.x, width - r.w - r.x));
        dy = std::clamp(dy, -r.y, std::max(-r.y, height - r.h - r.y));
    }
    for (std::size_t i = 0; i < selection_.size(); ++i) {
        Rect& r = ControlAt(selection_[i]).rect;
        const Rect moved{dragStart_[i].x + dx, dragStart_[i].y + dy, r.w, r.h};
        if (!(moved == r)) {
            r = moved;
            dirty_ = true;
        }
    }
}

void LayoutModel::SizeBy(Mils dw, Mils dh, bool fromStart) {
    if (selection_.empty() || dragStart_.size() != selection_.size())
        return;
    for (std::size_t i = 0; i < selection_.size(); ++i) {
        const Rect& start = dragStart_[i];
        DesignControl& c = ControlAt(selection_[i]);
        Mils right = start.x + start.w + dw, bottom = start.y + start.h + dh;
        if (fromStart) {
            right = Snapped(right);
            bottom = Snapped(bottom);
        }
        const Mils width = BodyWidth(), height = Band(selection_[i].band).height;
        // The top left corner stays put, and each control is limited on its own, not with the
        // group. In a band 7500 wide, a control at x 5000 sized to reach 8000 gets a width of
        // 2500; an edge pulled back past the start gives 0, not a flipped rectangle.
        const Rect sized{start.x, start.y, std::clamp(right - start.x, 0, width - start.x),
                         std::clamp(bottom - start.y, 0, height - start.y)};
        if (!(sized == c.rect)) {
            c.rect = sized;
            dirty_ = true;
        }
    }
}

} // namespace rt::engine
