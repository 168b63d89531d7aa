// The layout editor's preview: a design read through the engine into a report and printed
// with sample values, each field showing its own name.
#pragma once

#include "runtime/engine/design_store.h"
#include "runtime/print/pages.h"

namespace rt::engine {

// The pages of the sample run: a few rounds of every detail, in level order.
rt::print::Pages PreviewPages(const Design& design, int details);
// Shows those pages in the report preview.
void PreviewDesign(const Design& design, int details);

} // namespace rt::engine
