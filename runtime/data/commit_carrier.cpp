// The installed carrier of commits; see commit_carrier.h.
#include "runtime/data/commit_carrier.h"

#include <utility>

namespace rt {

namespace {

// Holds one process-wide pair of callbacks that CommitCarrier objects swap in and out. Each object
// keeps the pair it displaced, so nested ones must be destroyed in reverse order of construction.
struct Installed {
    CommitCarrier::Carry carry;
    std::function<void()> wait;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

} // namespace

CommitCarrier::CommitCarrier(Carry carry, std::function<void()> wait)
    : previousCarry_(std::move(Current().carry)), previousWait_(std::move(Current().wait)) {
    Current().carry = std::move(carry);
    Current().wait = std::move(wait);
}

CommitCarrier::~CommitCarrier() {
    Current().carry = std::move(previousCarry_);
    Current().wait = std::move(previousWait_);
}

// The reference is to the live slot, so installing another carrier changes it.
const CommitCarrier::Carry& CommitCarrier::InstalledCarry() {
    return Current().carry;
}

const std::function<void()>& CommitCarrier::InstalledWait() {
    return Current().wait;
}

} // namespace rt
