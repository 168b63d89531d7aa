// RD4TDP's procedures by name, registered in one place.
#include "designer/designer_procedures.h"

#include "core/procedures.h"
#include "designer/designed_members.h"
#include "designer/designed_report.h"
#include "designer/select_playlist.h"
#include "runtime/engine/report_designer.h"

#include <string>

namespace tdp {

void RegisterDesignerProcedures(bool onlyMissing) {
    // The frame and SelectDesign start the editor by name.
    RegisterProcedures({{kTHEREPORTDESIGNER, ::THEREPORTDESIGNER},
                        {kSelectPlaylistMaster, SelectPlaylistMaster}},
                       onlyMissing);
    for (const DesignedMember& m : DesignedMembers())
        if (!onlyMissing || !IsRegistered(m.name))
            RegisterProcedure(ProcName(std::string(m.name)), [&m] { RunDesignedReport(m); });
}

} // namespace tdp
