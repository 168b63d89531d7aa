// The CD player's registration: the player under its name.
#pragma once

namespace tdp {

void RegisterCdPlayerProcedures();

} // namespace tdp
