// The songs' procedures by name: the song browse, the song form and its add-mode choice.
#pragma once

namespace tdp {

// Registers them, and sets the query wizard's display texts at start.
void RegisterSongProcedures();

} // namespace tdp
