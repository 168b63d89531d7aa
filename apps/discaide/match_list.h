// The list the user picks one of several matches from.
#pragma once

#include "apps/discaide/cddb_client.h"

#include <vector>

namespace discaide {

// The position of the match picked, or -1 when the user cancels. By position: two matches
// may read alike (same category and title) and still be different entries.
int ChooseMatch(const std::vector<Match>& matches);

} // namespace discaide
