// The window resizer: remembers the designed layout of a window and, after
// each change of the window's size, places every control by its own
// strategy, always starting from the designed layout so that repeated
// resizing never accumulates rounding.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rt {

// Position and size in dialog units.
struct ResizerRect {
    std::int32_t XPOS = 0;
    std::int32_t YPOS = 0;
    std::int32_t WIDTH = 0;
    std::int32_t HEIGHT = 0;
    friend bool operator==(const ResizerRect&, const ResizerRect&) = default;
};

// Constants of the resizer, in their own namespace so they cannot clash with
// the control numbering of the window layer.
namespace resizer {

// Control type numbers the resizer tells apart.
enum ControlType : std::int32_t {
    kNoControl = 0,
    kRegion = 1,
    kEntry = 8,
    kButton = 9,
    kCheck = 12,
    kCombo = 15,
    kSpin = 16,
    kMenu = 19,
    kMenuItem = 20,
    kRadio = 21,
    kDropCombo = 34,
};

// Positional strategies: the low byte is horizontal, the high byte vertical.
enum Strategy : std::uint16_t {
    kScale = 0,           // position x ratio
    kFixed = 1,           // does not move
    kFromFar = 2,         // same (scaled) distance from the right edge
    kScaleUnlessKept = 4, // position x ratio; does not move when its width is kept
    kCentred = 8,         // same (scaled) offset from the centre
    kNearerEdge = 16,     // kFromFar or kScaleUnlessKept, by the nearer edge
    kFixedV = 256,
    kFromFarV = 512,
    kScaleUnlessKeptV = 1024,
    kCentredV = 2048,
    kNearerEdgeV = 4096,
};

// Resize strategy flags.
enum Keep : std::uint16_t { kKeepWidth = 1, kKeepHeight = 2 };

} // namespace resizer

// A control as the window reports it to the resizer (dialog units).
struct LayoutControl {
    std::int32_t id = 0;
    std::int32_t type = resizer::kNoControl;
    ResizerRect pos;
};

// Where the resizer puts a control (dialog units).
struct ControlMove {
    std::int32_t id = 0;
    ResizerRect pos;
    bool keepWidth = false; // leave the control's present width alone
};

// What the resizer needs of a window: implemented by the window class (and by
// fakes in tests). Its types are declared outside it so that they never hide
// the implementing class's own names.
class ControlLayout {
public:
    virtual ~ControlLayout() = default;
    // Position and size in dialog units.
    virtual ResizerRect WindowRect() const = 0;
    // Every control number from the first to the last, with type 0 where a
    // number has no control.
    virtual std::vector<LayoutControl> Controls() const = 0;
    // Applies all moves together, so the window is redrawn once.
    virtual void PlaceControls(std::span<const ControlMove> moves) = 0;
};

struct ResizerControl {
    std::int32_t ID = 0;
    std::int32_t TYPE = 0;
    std::uint16_t POSITIONALSTRATEGY = 0;
    std::uint16_t RESIZESTRATEGY = 0;
    ResizerRect POS;
};

struct WindowResizer {
    ResizerRect ORIGWIN;
    ResizerRect PREVIOUSWIN;
    std::unique_ptr<std::vector<ResizerControl>> CONTROLQUEUE;
};

// Records the window and its controls. Strategy argument 2 gives each
// control the default strategies of its type; any other value lets
// everything scale with the window.
void InitResizer(WindowResizer& resizer, const ControlLayout& window, int strategy);
// Places every control for the window's present size; does nothing when the
// size did not change since the last placement.
void ResizeControls(WindowResizer& resizer, ControlLayout& window);
void FreeResizer(WindowResizer& resizer);

} // namespace rt
