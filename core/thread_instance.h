// Staging instance numbers: which window's staged tracks are whose.
//
// Each quick-add window and each song form holds a number while it is open, and the staged
// tracks it writes carry that number. A window takes the lowest number no open window holds,
// so the tracks a cancelled window left behind turn up again in the next window that opens;
// thread numbers only grow and would never come back. Windows on different threads never
// share a number, so neither touches the other's staged tracks.
#pragma once

#include "runtime/base/value.h"

namespace tdp {

class InstanceHold {
public:
    // Takes the lowest free number (1 up) and puts it in ThreadInstance.
    InstanceHold();
    ~InstanceHold();
    InstanceHold(const InstanceHold&) = delete;
    InstanceHold& operator=(const InstanceHold&) = delete;

    rt::Long Number() const { return number_; }
    // Puts the number back in ThreadInstance, which other windows set meanwhile.
    void Restore() const;

private:
    rt::Long number_ = 0;
};

// True while an open window holds `number` (tests).
bool InstanceHeld(rt::Long number);

} // namespace tdp
