// A user on the report progress window ("Generating Report"), which the report frame and the
// CD flap and binder pages share: once the bar has moved, Cancel or the close box.
#pragma once

#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>

namespace uitest {

inline void CancelProgressOnceMoving(bool byCloseBox) {
    constexpr int kBar = 1, kCancel = 4;
    rt::Window* w = WaitWindow("Generating Report");
    ASSERT_TRUE(w);
    WaitFor([&] { return w->GetProgress(kBar) >= 10; }, "some progress");
    if (byCloseBox)
        w->Post(rt::Event::CloseWindow);
    else
        Click(w, kCancel);
}

} // namespace uitest
