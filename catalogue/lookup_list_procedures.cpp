// The lookup lists' registration: every procedure of the categories, media formats and tips
// under its name.
#include "catalogue/lookup_list_procedures.h"

#include "catalogue/browse_window.h"
#include "catalogue/forms.h"
#include "core/procedures.h"

namespace tdp {

void RegisterLookupListProcedures() {
    RegisterProcedures({
        {kBrowseCategories, BrowseCategories},
        {kBrowseMedia, BrowseMedia},
        {kBrowseTDPTips, BrowseTDPTips},
        {kUpdateCategories, UpdateCategories},
        {kUpdateMedia, UpdateMedia},
        {kUpdateTDPTips, UpdateTDPTips},
    });
}

} // namespace tdp
