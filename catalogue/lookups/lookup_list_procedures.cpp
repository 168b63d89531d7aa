// The lookup lists' registration: every procedure of the categories, media formats and tips
// under its name.
#include "catalogue/lookups/lookup_list_procedures.h"

#include "engines/browse_window.h"
#include "catalogue/lookups/lookups.h"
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
