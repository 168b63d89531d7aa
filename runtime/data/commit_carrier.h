// Who carries a commit out. A commit waits for the disk (the journal's sync, then the file's)
// for as long as the disk takes: a tenth of a second and more on a large file. The data layer
// knows nothing of windows, so a program installs a carrier for as long as its writes should
// not hold the windows: it runs the commit on a thread of the system while the calling fiber
// lets the others run, and says what a fiber that wants the same connection meanwhile does.
//
// The commit itself is the same statement on the same connection, synced in full: a crash
// at any point leaves the batch either whole in the file or not at all, as it did in place.
#pragma once

#include <functional>

namespace rt {

class CommitCarrier {
public:
    // `carry` runs the commit it is given and returns once it has ended, whatever happens
    // meanwhile (the commit cannot be broken off); `wait` is what another fiber that wants
    // the connection does until the commit has ended (let the others run once). The one
    // installed before comes back afterwards.
    using Carry = std::function<void(const std::function<void()>& commit)>;
    CommitCarrier(Carry carry, std::function<void()> wait);
    ~CommitCarrier();
    CommitCarrier(const CommitCarrier&) = delete;
    CommitCarrier& operator=(const CommitCarrier&) = delete;

    // The installed carrier's parts; empty when none is installed (commits run in place).
    static const Carry& InstalledCarry();
    static const std::function<void()>& InstalledWait();

private:
    Carry previousCarry_;
    std::function<void()> previousWait_;
};

} // namespace rt
