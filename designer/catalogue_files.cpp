// Setting up and tearing down the catalogue files' objects.
#include "designer/catalogue_files.h"

#include "core/files.h"

namespace tdp {

namespace {
std::vector<rt::DataFile*>& Objects() {
    static std::vector<rt::DataFile*> objects;
    return objects;
}
} // namespace

void SetUpCatalogueFiles() {
    Objects() = {&Tunedeck, &Categories, &Album, &PlaylistMaster, &PlaylistDetails, &Media};
}

void TearDownCatalogueFiles() {
    Objects().clear();
}

const std::vector<rt::DataFile*>& CatalogueFileObjects() {
    return Objects();
}

} // namespace tdp
