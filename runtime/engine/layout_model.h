// The layout editor's model: one design being edited, without any window.
//
// The bands are shown top to bottom as the page prints them: page header, the details of the
// type (1..3), page footer. Every change keeps each control inside its band and each band
// able to hold its controls, so what the model holds can always be saved and read back.
// Positions snap to the grid while snapping is on; the arrow keys move by one grid step (one
// thousandth of an inch with snapping off).
#pragma once

#include "runtime/engine/design_store.h"

#include <compare>
#include <string>
#include <vector>

namespace rt::engine {

using rt::print::Mils;

struct ControlRef {
    int band = -1;
    int index = -1;
    auto operator<=>(const ControlRef&) const = default;
};

struct PageSetup {
    bool a4 = false;
    bool landscape = false;
    Mils left = 500, top = 500, right = 500, bottom = 500;
    bool operator==(const PageSetup&) const = default;
};

class LayoutModel {
public:
    static constexpr Mils kGrid = 50;
    static constexpr Mils kFineStep = 1;

    // `details`: the detail sections of the design's type (1..3). Missing sections are added
    // with a usual height; sections beyond the type's details are dropped.
    LayoutModel(Design design, int details);

    const Design& GetDesign() const { return design_; }
    void SetName(std::string name) { design_.name = std::move(name); }

    // ---- bands, top to bottom ----
    int BandCount() const { return static_cast<int>(order_.size()); }
    const DesignSection& Band(int band) const;
    std::string BandName(int band) const; // "Page Header", "Detail 1", "Page Footer"
    // The width every band has: the paper between the side margins.
    Mils BodyWidth() const;
    // Sets a band's height: snapped, never below the lowest control of the band, never more
    // than the page can hold beside the other bands. Returns the height set.
    Mils SetBandHeight(int band, Mils height);
    Mils MaxBandHeight(int band) const;

    // ---- page set-up ----
    PageSetup GetPageSetup() const;
    // "" when taken; otherwise why not, and nothing changed.
    std::string SetPageSetup(const PageSetup& setup);

    // ---- grid ----
    void SetSnap(bool on) { snap_ = on; }
    bool Snap() const { return snap_; }
    Mils Snapped(Mils v) const;
    Mils Step() const { return snap_ ? kGrid : kFineStep; }

    // ---- controls ----
    // Adds a control of the usual size for its kind with its corner at (x, y) of the band
    // (snapped, kept inside); it becomes the only one selected.
    ControlRef Add(int band, ControlKind kind, Mils x, Mils y);
    const DesignControl& At(ControlRef ref) const;
    // The uppermost control of the band under the point (the one added last), or index -1.
    ControlRef HitTest(int band, Mils x, Mils y) const;
    // "" when the control was changed; otherwise why not (outside its band, a negative
    // size, a bound name over 32 characters), and the control is unchanged.
    std::string SetControl(ControlRef ref, const DesignControl& control);
    void DeleteSelection();

    // ---- selection ----
    void Select(ControlRef ref, bool add = false); // add: toggles it within the selection
    void ClearSelection() { selection_.clear(); }
    void SelectAll(int band);
    const std::vector<ControlRef>& Selection() const { return selection_; }
    bool IsSelected(ControlRef ref) const;

    // ---- moving and sizing the selection ----
    // By a step from where the controls are (the arrow keys).
    void MoveSelection(Mils dx, Mils dy);
    void ResizeSelection(Mils dw, Mils dh);
    // A mouse drag: Begin keeps where the selection was, the drag then places it by the
    // mouse's distance from its start, snapping the first selected control.
    void BeginDrag();
    void DragMove(Mils dx, Mils dy);
    void DragResize(Mils dw, Mils dh);

    bool Dirty() const { return dirty_; }
    void SetClean() { dirty_ = false; }

private:
    DesignSection& BandRef(int band);
    DesignControl& ControlAt(ControlRef ref);
    Mils BandFloor(int band) const; // the lowest control bottom in the band
    void PlaceBy(Mils dx, Mils dy, bool fromStart);
    void SizeBy(Mils dw, Mils dh, bool fromStart);

    Design design_;
    std::vector<int> order_; // band -> index into design_.sections
    std::vector<ControlRef> selection_;
    std::vector<rt::print::Rect> dragStart_;
    bool snap_ = true;
    bool dirty_ = false;
};

// The usual size of a new control of a kind.
rt::print::Rect DefaultControlSize(ControlKind kind);
// "Text", "Field", "Image", "Line", "Box", "Page Number", "Run Date".
std::string KindName(ControlKind kind);

} // namespace rt::engine
