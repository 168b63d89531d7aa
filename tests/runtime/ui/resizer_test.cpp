// The window resizer's strategies for moving and sizing controls.
#include "runtime/ui/resizer.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using rt::ResizerRect;
using namespace rt::resizer;

// A window that records the batches of moves it is given.
class FakeWindow : public rt::ControlLayout {
public:
    // Tests assign to this between calls to play the part of a user resizing or moving the window.
    ResizerRect rect{0, 0, 200, 100};
    std::vector<rt::LayoutControl> controls;
    // One entry for each PlaceControls call, so the size counts placements, and an empty vector
    // means the resizer left the controls alone.
    std::vector<std::vector<rt::ControlMove>> batches;

    ResizerRect WindowRect() const override { return rect; }
    std::vector<rt::LayoutControl> Controls() const override { return controls; }
    // The span only refers to the caller's storage, so the moves are copied to be read after the
    // call.
    void PlaceControls(std::span<const rt::ControlMove> moves) override {
        batches.emplace_back(moves.begin(), moves.end());
    }
    // Needs at least one recorded batch, because back() on an empty vector is undefined.
    std::map<int, ResizerRect> Last() const {
        std::map<int, ResizerRect> out;
        for (const rt::ControlMove& m : batches.back())
            out[m.id] = m.pos;
        return out;
    }
};

TEST(Resizer, RecordsControlsSortedAndSkipsMenusAndGaps) {
    FakeWindow w;
    // Of the six controls, number 2 has no type and 3 and 4 belong to a menu. That leaves 5, 1 and
    // 7, which must come back in the order 1, 5, 7.
    w.controls = {{5, kButton, {1, 2, 3, 4}}, {2, kNoControl, {}},       {3, kMenu, {}},
                  {4, kMenuItem, {}},         {1, kEntry, {5, 6, 7, 8}}, {7, kCheck, {9, 9, 9, 9}}};
    rt::WindowResizer r;
    rt::InitResizer(r, w, 2);
    ASSERT_TRUE(r.CONTROLQUEUE);
    ASSERT_EQ(r.CONTROLQUEUE->size(), 3u);
    const auto& q = *r.CONTROLQUEUE;
    EXPECT_EQ(q[0].ID, 1);
    EXPECT_EQ(q[0].RESIZESTRATEGY, kKeepHeight);
    EXPECT_EQ(q[1].ID, 5);
    EXPECT_EQ(q[1].POSITIONALSTRATEGY, 4112);
    EXPECT_EQ(q[1].RESIZESTRATEGY, 3);
    EXPECT_EQ(q[2].ID, 7);
    EXPECT_EQ(q[2].POSITIONALSTRATEGY, 0);
    EXPECT_EQ(q[2].RESIZESTRATEGY, 3);
    EXPECT_EQ(r.ORIGWIN, w.rect);
    EXPECT_EQ(r.PREVIOUSWIN, w.rect);

    // The same resizer is initialised again without being freed first. The loop checks each entry,
    // so a strategy left over from the first call would show up here.
    rt::InitResizer(r, w, 1); // everything scales
    for (const auto& c : *r.CONTROLQUEUE) {
        EXPECT_EQ(c.POSITIONALSTRATEGY, 0);
        EXPECT_EQ(c.RESIZESTRATEGY, 0);
    }
    rt::FreeResizer(r);
    EXPECT_FALSE(r.CONTROLQUEUE);
    // The new width gives ResizeControls a reason to act, so the empty batch list can only come
    // from the freed queue.
    w.rect.WIDTH = 400;
    rt::ResizeControls(r, w); // freed: nothing to place
    EXPECT_TRUE(w.batches.empty());
}

TEST(Resizer, OnlyAChangeOfSizeMovesControls) {
    FakeWindow w;
    w.controls = {{1, kEntry, {10, 10, 50, 12}}};
    rt::WindowResizer r;
    rt::InitResizer(r, w, 2);
    rt::ResizeControls(r, w); // restored at its designed size
    w.rect.XPOS = 40;         // moved, same size
    w.rect.YPOS = 30;
    rt::ResizeControls(r, w);
    EXPECT_TRUE(w.batches.empty());
    w.rect.WIDTH = 300;
    // The first call sees 200 become 300 and places the control. The second finds the size already
    // recorded in PREVIOUSWIN and adds no batch.
    rt::ResizeControls(r, w);
    rt::ResizeControls(r, w);
    EXPECT_EQ(w.batches.size(), 1u);
    EXPECT_EQ(r.PREVIOUSWIN, w.rect);
}

TEST(Resizer, DefaultStrategiesOfAFormDoubledInWidth) {
    FakeWindow w; // 200 x 100
    w.controls = {
        {1, kEntry, {10, 10, 50, 12}},   // scales in width, keeps its height
        {2, kButton, {150, 80, 40, 14}}, // nearer the right and bottom edges
        {3, kButton, {5, 5, 40, 14}},    // nearer the left and top edges
        {4, kCheck, {60, 40, 30, 10}},   // keeps its size, moves proportionally
        {5, 3, {20, 30, 100, 40}},       // any other control scales
    };
    rt::WindowResizer r;
    rt::InitResizer(r, w, 2);
    // The horizontal ratio becomes 2 and the vertical one stays 1, so the y positions and heights
    // below don't change.
    w.rect.WIDTH = 400;
    rt::ResizeControls(r, w);
    const auto placed = w.Last();
    EXPECT_EQ(placed.at(1), (ResizerRect{20, 10, 100, 12}));
    // The right gap is 200 - 150 - 40 = 10, less than the 150 on the left. It is kept at 10, so x
    // = 400 - 10 - 40 = 350.
    EXPECT_EQ(placed.at(2), (ResizerRect{350, 80, 40, 14}));
    EXPECT_EQ(placed.at(3), (ResizerRect{5, 5, 40, 14}));
    EXPECT_EQ(placed.at(4), (ResizerRect{120, 40, 30, 10}));
    EXPECT_EQ(placed.at(5), (ResizerRect{40, 30, 200, 40}));

    // Shrunk, then back to the designed size: exactly the designed layout.
    w.rect = {0, 0, 137, 61};
    // These odd sizes force rounding. The way back is exact only if each placement starts from the
    // designed rectangles and not from the previous, rounded ones.
    rt::ResizeControls(r, w);
    w.rect = {0, 0, 200, 100};
    rt::ResizeControls(r, w);
    for (const auto& c : w.controls)
        EXPECT_EQ(w.Last().at(c.id), c.pos) << c.id;
}

TEST(Resizer, ABrowseMadeToScaleScalesEverything) {
    FakeWindow w;
    w.controls = {{1, kButton, {150, 80, 40, 14}}, {2, kEntry, {10, 10, 50, 12}}};
    rt::WindowResizer r;
    rt::InitResizer(r, w, 1);
    // Both ratios are 1.5. The button's 40 x 14 becomes 60 x 21, where mode 2 would have kept its
    // size.
    w.rect = {0, 0, 300, 150};
    rt::ResizeControls(r, w);
    EXPECT_EQ(w.Last().at(1), (ResizerRect{225, 120, 60, 21}));
    EXPECT_EQ(w.Last().at(2), (ResizerRect{15, 15, 75, 18}));
}

TEST(Resizer, EachStrategyPlacesItsEdge) {
    // Designed window 200 x 100; the control at x 150 (width 40), y 60 (height 20).
    struct Case {
        // A horizontal and a vertical strategy joined in one value; the V names act on y and the
        // height's axis.
        std::uint16_t positional;
        // 0 scales both width and height, 3 keeps both. It also affects the position: from the far
        // edge, the 50 between x and the right edge scales to 75 with 0 (300 - 75 = 225) but stays
        // 50 with 3 (300 - 50 = 250).
        std::uint16_t resize;
        ResizerRect now;
        // Centred cases measure from the middle of the window: x is 50 right of 100. At width 300
        // that gives 150 + 75 = 225 when scaling and 150 + 50 = 200 when the size is kept.
        ResizerRect expected;
    } cases[] = {
        {kScale, 0, {0, 0, 300, 150}, {225, 90, 60, 30}},
        {kFixed | kFixedV, 0, {0, 0, 300, 150}, {150, 60, 60, 30}},
        {kFromFar | kFromFarV, 0, {0, 0, 300, 150}, {225, 90, 60, 30}},
        {kFromFar | kFromFarV, 3, {0, 0, 300, 150}, {250, 110, 40, 20}},
        {kFromFar, 0, {0, 0, 101, 100}, {76, 60, 20, 20}}, // 101 - 50 x 0.505
        {kScaleUnlessKept | kScaleUnlessKeptV, 0, {0, 0, 300, 150}, {225, 90, 60, 30}},
        {kScaleUnlessKept | kScaleUnlessKeptV, 3, {0, 0, 300, 150}, {150, 60, 40, 20}},
        {kCentred | kCentredV, 0, {0, 0, 300, 150}, {225, 90, 60, 30}},
        {kCentred | kCentredV, 3, {0, 0, 300, 150}, {200, 85, 40, 20}},
        {kCentred, 1, {0, 0, 201, 100}, {151, 60, 40, 20}}, // 100.5 + 50, rounded
        // Nearer edge: right gap 10 < 150, so anchored right; top gap 60 >
        // bottom gap 20, so anchored to the bottom as well.
        {kNearerEdge | kNearerEdgeV, 3, {0, 0, 300, 150}, {250, 110, 40, 20}},
        // Only the width changed: the vertical strategy is not applied.
        {kFixedV, 0, {0, 0, 300, 100}, {225, 60, 60, 20}},
        // Shrinking.
        {kFromFar | kFromFarV, 3, {0, 0, 100, 50}, {50, 10, 40, 20}},
    };
    for (const Case& c : cases) {
        FakeWindow w;
        w.controls = {{1, 3, {150, 60, 40, 20}}};
        rt::WindowResizer r;
        // Mode 1 only serves to fill the queue; the strategies it chose are then overwritten with
        // those of the case. The single control is entry 0.
        rt::InitResizer(r, w, 1);
        (*r.CONTROLQUEUE)[0].POSITIONALSTRATEGY = c.positional;
        (*r.CONTROLQUEUE)[0].RESIZESTRATEGY = c.resize;
        w.rect = c.now;
        rt::ResizeControls(r, w);
        // Must hold before Last() is called, which reads the last batch.
        ASSERT_EQ(w.batches.size(), 1u);
        EXPECT_EQ(w.Last().at(1), c.expected) << "strategy " << c.positional << "/" << c.resize
                                              << " to " << c.now.WIDTH << "x" << c.now.HEIGHT;
    }
}

TEST(Resizer, NearerEdgeResolvesToTheLeftForALeftControl) {
    FakeWindow w;
    w.controls = {{1, kButton, {10, 10, 40, 14}}};
    rt::WindowResizer r;
    rt::InitResizer(r, w, 1);
    (*r.CONTROLQUEUE)[0].POSITIONALSTRATEGY = kNearerEdge | kNearerEdgeV;
    // With resize strategy 0 the near gap scales as well, 10 x 1.5 = 15. In the doubled form
    // above, a button that keeps its size also keeps its gap of 5.
    w.rect = {0, 0, 300, 150};
    rt::ResizeControls(r, w);
    EXPECT_EQ(w.Last().at(1), (ResizerRect{15, 15, 60, 21}));
}

TEST(Resizer, AThinRegionKeepsItsPresentWidth) {
    FakeWindow w;
    w.controls = {{1, kRegion, {100, 0, 1, 100}}, {2, kRegion, {10, 0, 2, 100}}};
    rt::WindowResizer r;
    rt::InitResizer(r, w, 1);
    // The width ratio is 2 and the height ratio 0.5. The limit lies between the two regions: width
    // 1 is left as it is, width 2 scales to 4.
    w.rect = {0, 0, 400, 50};
    rt::ResizeControls(r, w);
    const auto& batch = w.batches.back();
    EXPECT_TRUE(batch[0].keepWidth);
    EXPECT_EQ(batch[0].pos.HEIGHT, 50);
    EXPECT_FALSE(batch[1].keepWidth);
    EXPECT_EQ(batch[1].pos.WIDTH, 4);
}

TEST(Resizer, AWindowRecordedWithNoSizeDoesNotDivideByZero) {
    FakeWindow w;
    // Recorded with no size, the window gives no usable ratio: 300 / 0. The control is still
    // placed, but at its designed rectangle, as if the ratio were 1.
    w.rect = {0, 0, 0, 0};
    w.controls = {{1, kEntry, {10, 10, 50, 12}}};
    rt::WindowResizer r;
    rt::InitResizer(r, w, 2);
    w.rect = {0, 0, 300, 150};
    rt::ResizeControls(r, w);
    EXPECT_EQ(w.Last().at(1), (ResizerRect{10, 10, 50, 12}));
}

} // namespace
