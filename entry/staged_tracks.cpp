// Staged tracks: the group the moves work on, and the reads every user of AddWizard shares.
#include "entry/staged_tracks.h"

#include "core/files.h"

namespace tdp {

SequenceGroup StagedGroup() {
    SequenceGroup g;
    g.file = &AddWizard;
    g.key = AW_KeyInstance;
    g.groupFields = 2;
    g.highest = 999;
    return g;
}

SequenceResult MoveStagedTrack(SequenceMove direction) {
    return MoveInSequence(StagedGroup(), direction);
}

bool StagedTrackPointers(rt::Long instance, std::vector<std::int64_t>& pointers) {
    pointers.clear();
    AddWizard.Clear();
    AW.Instance = instance;
    AddWizard.SetAt(AW_KeyInstance, 1);
    for (;;) {
        const int error = AddWizard.Next();
        if (error == rt::ErrNoRecord)
            return true;
        if (error != 0)
            return false;
        if (AW.Instance.Scaled() != instance)
            return true;
        pointers.push_back(AddWizard.Pointer());
    }
}

std::int64_t NextStagedTrack(rt::Long instance) {
    AddWizard.Clear();
    AW.Instance = instance;
    AW.Side = 1;
    AddWizard.SetAt(AW_KeyInstance, 2); // the group's last track is the first one before
    const int error = AddWizard.Previous();
    if (error == rt::ErrNoRecord)
        return 1;
    if (error != 0)
        return -1;
    if (AW.Instance.Scaled() != instance || AW.Side != 1)
        return 1;
    return AW.Track.Scaled() + 1;
}

} // namespace tdp
