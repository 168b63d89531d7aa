// The lookup lists' procedures by name: the browses and forms of the categories, the media
// formats and the tips.
#pragma once

namespace tdp {

void RegisterLookupListProcedures();

} // namespace tdp
