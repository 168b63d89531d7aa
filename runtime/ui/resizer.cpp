// The window resizer: each control placed by its own strategy from the designed layout.
#include "runtime/ui/resizer.h"

#include <algorithm>

namespace rt {

namespace {

using namespace resizer;

// Ratios carry 4 decimal places; products are kept exact at 8 places and
// rounded once to whole dialog units (halves away from zero).
constexpr std::int64_t kRatioOne = 10'000;
// One whole unit in a product. A plain position must be multiplied by this, or by kRatioOne and a
// ratio, before Whole can take it.
constexpr std::int64_t kProductOne = kRatioOne * kRatioOne;

std::int64_t Ratio(std::int32_t now, std::int32_t orig) {
    if (orig <= 0) // a window recorded with no size: nothing to scale by
        return kRatioOne;
    // The quotient is taken doubled so that adding 1 and halving rounds it: 200 / 300 gives 13333,
    // then 13334 / 2 = 6667, that is 0.6667.
    const std::int64_t n = std::int64_t{now} * kRatioOne * 2 / orig;
    return (n + (n >= 0 ? 1 : -1)) / 2;
}

// Integer division cuts towards zero, so negative products are rounded as positive ones and
// negated: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t Whole(std::int64_t product) {
    const std::int64_t half = kProductOne / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / kProductOne
                                                  : -((-product + half) / kProductOne));
}

// One axis: the new left (top) edge of a control for strategy `s` (already
// resolved from "nearer edge"), with `kept` when its width (height) is kept.
std::int32_t Edge(unsigned s, bool kept, std::int64_t pos, std::int64_t orig, std::int64_t now,
                  std::int64_t ratio) {
    switch (s) {
    case kFixed:
        return static_cast<std::int32_t>(pos);
    case kFromFar:
        // With a window going from 200 to 300 and a control at 150, a kept width keeps the
        // distance of 50 and gives 250; otherwise the distance grows to 75 and gives 225.
        if (kept)
            return static_cast<std::int32_t>(now - (orig - pos));
        return Whole(now * kProductOne - (orig - pos) * kRatioOne * ratio);
    case kScaleUnlessKept:
        if (kept)
            return static_cast<std::int32_t>(pos);
        return Whole(pos * kRatioOne * ratio);
    case kCentred: {
        // Halves of odd widths stay exact at this scale.
        const std::int64_t offset = pos * kProductOne - orig * (kProductOne / 2);
        // Dividing first loses nothing, as offset is a multiple of kRatioOne, and keeps the
        // numbers smaller. At 150 in a window going from 200 to 300 the offset is 50: kept gives
        // 200, scaled 225.
        const std::int64_t scaled = kept ? offset : offset / kRatioOne * ratio;
        return Whole(now * (kProductOne / 2) + scaled);
    }
    default:
        return Whole(pos * kRatioOne * ratio);
    }
}

// Compares the room behind the control with the room before it. In a width of 200, a control of 40
// at 150 has 10 behind it and follows the far edge; at 80 both are 80, and a tie goes to the near
// edge.
unsigned Resolve(unsigned s, std::int64_t pos, std::int64_t size, std::int64_t orig) {
    if (s != kNearerEdge)
        return s;
    return orig - pos - size < pos ? kFromFar : kScaleUnlessKept;
}

// What is not set here stays 0, which means scaling: a check box keeps its size but its position
// scales, and an entry still grows in width.
void DefaultStrategies(ResizerControl& c) {
    switch (c.TYPE) {
    case kButton:
        c.POSITIONALSTRATEGY = kNearerEdge | kNearerEdgeV;
        c.RESIZESTRATEGY = kKeepWidth | kKeepHeight;
        break;
    case kCheck:
    case kRadio:
        c.RESIZESTRATEGY = kKeepWidth | kKeepHeight;
        break;
    case kEntry:
    case kCombo:
    case kSpin:
    case kDropCombo:
        c.RESIZESTRATEGY = kKeepHeight;
        break;
    default:
        break;
    }
}

} // namespace

void InitResizer(WindowResizer& r, const ControlLayout& window, int strategy) {
    r.CONTROLQUEUE = std::make_unique<std::vector<ResizerControl>>();
    r.ORIGWIN = window.WindowRect();
    // Starting equal makes ResizeControls do nothing until the size really differs from the
    // designed one.
    r.PREVIOUSWIN = r.ORIGWIN;
    for (const LayoutControl& c : window.Controls()) {
        if (c.type == kNoControl || c.type == kMenu || c.type == kMenuItem)
            continue;
        ResizerControl rec;
        rec.ID = c.id;
        rec.TYPE = c.type;
        rec.POS = c.pos;
        if (strategy == 2)
            DefaultStrategies(rec);
        r.CONTROLQUEUE->push_back(rec);
    }
    std::stable_sort(r.CONTROLQUEUE->begin(), r.CONTROLQUEUE->end(),
                     [](const ResizerControl& a, const ResizerControl& b) { return a.ID < b.ID; });
}

void ResizeControls(WindowResizer& r, ControlLayout& window) {
    // There is no queue before InitResizer or after FreeResizer.
    if (!r.CONTROLQUEUE)
        return;
    const ResizerRect now = window.WindowRect();
    if (now.WIDTH == r.PREVIOUSWIN.WIDTH && now.HEIGHT == r.PREVIOUSWIN.HEIGHT)
        return;
    // Serves only to notice the next change; the places below are worked out from ORIGWIN.
    r.PREVIOUSWIN = now;
    const ResizerRect& orig = r.ORIGWIN;
    const std::int64_t rx = Ratio(now.WIDTH, orig.WIDTH);
    const std::int64_t ry = Ratio(now.HEIGHT, orig.HEIGHT);

    std::vector<ControlMove> moves;
    moves.reserve(r.CONTROLQUEUE->size());
    for (const ResizerControl& c : *r.CONTROLQUEUE) {
        const ResizerRect& p = c.POS;
        const bool keepW = (c.RESIZESTRATEGY & kKeepWidth) != 0;
        const bool keepH = (c.RESIZESTRATEGY & kKeepHeight) != 0;
        ControlMove m;
        m.id = c.ID;
        m.pos.XPOS = Whole(std::int64_t{p.XPOS} * kRatioOne * rx);
        m.pos.YPOS = Whole(std::int64_t{p.YPOS} * kRatioOne * ry);
        m.pos.WIDTH = keepW ? p.WIDTH : Whole(std::int64_t{p.WIDTH} * kRatioOne * rx);
        m.pos.HEIGHT = keepH ? p.HEIGHT : Whole(std::int64_t{p.HEIGHT} * kRatioOne * ry);
        const unsigned h = Resolve(c.POSITIONALSTRATEGY & 0xFF, p.XPOS, p.WIDTH, orig.WIDTH);
        // Shifting brings the vertical strategies to the horizontal values (kNearerEdgeV, 4096,
        // becomes 16), so Resolve and Edge serve both axes.
        const unsigned v = Resolve(c.POSITIONALSTRATEGY >> 8, p.YPOS, p.HEIGHT, orig.HEIGHT);
        // At ratio 1 the scaled value above is already the designed position. This also covers a
        // window recorded with no size, whose far edge and centre mean nothing.
        if (rx != kRatioOne)
            m.pos.XPOS = Edge(h, keepW, p.XPOS, orig.WIDTH, now.WIDTH, rx);
        if (ry != kRatioOne)
            m.pos.YPOS = Edge(v, keepH, p.YPOS, orig.HEIGHT, now.HEIGHT, ry);
        m.keepWidth = c.TYPE == kRegion && p.WIDTH == 1;
        moves.push_back(m);
    }
    window.PlaceControls(moves);
}

void FreeResizer(WindowResizer& r) {
    r.CONTROLQUEUE.reset();
}

} // namespace rt
