// The explorer views' registration: both views under their names.
#include "catalogue/explorer/explorer_procedures.h"

#include "catalogue/explorer/xplore_view.h"
#include "core/procedures.h"

namespace tdp {

void RegisterExplorerProcedures() {
    RegisterProcedures({
        {kXploreSongs, XploreSongs},
        {kXploreAlbums, XploreAlbums},
    });
}

} // namespace tdp
