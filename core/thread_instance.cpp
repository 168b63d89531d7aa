// Staging instance numbers held by the open quick-add windows and song forms.
#include "core/thread_instance.h"

#include "core/song_globals.h"

#include <set>

namespace tdp {

namespace {

std::set<rt::Long>& Held() {
    static std::set<rt::Long> held;
    return held;
}

} // namespace

InstanceHold::InstanceHold() {
    rt::Long n = 1;
    while (Held().count(n))
        ++n;
    number_ = n;
    Held().insert(n);
    Restore();
}

InstanceHold::~InstanceHold() {
    Held().erase(number_);
}

void InstanceHold::Restore() const {
    ThreadInstance = number_;
}

bool InstanceHeld(rt::Long number) {
    return Held().count(number) != 0;
}

} // namespace tdp
