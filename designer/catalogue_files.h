// The catalogue files' objects in the report designer: one access and one relation object
// per file, set up at start and torn down at the end in the order Tunedeck, Categories,
// Album, PlaylistMaster, PlaylistDetails, Media. The designer itself only reads the
// catalogue; the data rules these objects carry (catalogue_rules.h) act on the records that
// are added, changed or deleted through them.
#pragma once

#include "runtime/data/datafile.h"

#include <string>
#include <vector>

namespace tdp {

void SetUpCatalogueFiles();
void TearDownCatalogueFiles();

// The files whose objects are set up now, in set-up order.
const std::vector<rt::DataFile*>& CatalogueFileObjects();

} // namespace tdp
