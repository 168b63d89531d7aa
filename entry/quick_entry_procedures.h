// The quick album entry's registration: the quick-add windows and their track forms.
#pragma once

namespace tdp {

void RegisterQuickEntryProcedures();

} // namespace tdp
