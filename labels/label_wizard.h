// The label wizard "Add Label Wizard": one new design, step by step, its texts composed from
// an album or a file number of the catalogue.
#pragma once

namespace tdp {

// Called with CallRequest = InsertRequest (from the label browse) it starts from the design
// in the Labels buffer; with any other request (the menu, the album lists) it composes the
// texts from the album in the Album buffer as soon as its window is open.
void LabelWizard();

// The step the wizard shows, for tests (1..6; 0 when no wizard is open on this thread).
int LabelWizardStep();

} // namespace tdp
