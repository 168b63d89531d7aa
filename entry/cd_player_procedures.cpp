// The CD player's registration: the player under its name.
#include "entry/cd_player_procedures.h"

#include "core/procedures.h"
#include "entry/cd_player_window.h"

namespace tdp {

void RegisterCdPlayerProcedures() {
    RegisterProcedures({
        {kIntegratedCDPlayer, IntegratedCDPlayer},
    });
}

} // namespace tdp
