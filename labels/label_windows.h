// The label-design windows: the browse "Browse Labels", the form "Update Label" and the
// wizard "Add Label Wizard".
#pragma once

#include "engines/browse_engine.h"

namespace tdp {

void BrowseLabels();
const BrowseMember& BrowseLabelsMember();

// The form, called with CallRequest set and the design in the Labels buffer.
void UpdateLabels();

// Own buttons of the browse.
enum BrowseLabelsControl {
    kLabelsWizard = 40,
    kLabelsCopy,
    kLabelsPrint,
};

} // namespace tdp
