// The designer's shared data and the open its procedures use.
#include "designer/designer_data.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "designer/design_bindings.h"
#include "runtime/engine/design_files.h"

namespace tdp {

std::vector<rt::DataFile*> DesignerCatalogueFiles() {
    return {&Album, &Categories, &Media, &Tunedeck, &PlaylistDetails, &PlaylistMaster};
}

void SetDesignerReportTypes() {
    rt::engine::SetReportTypes({
        // "Songs" offers the media name too: songs by media binds it.
        {"Songs", 3, DistinctNames(SongBindableNames(true))},
        {"Covers", 3, DistinctNames(SongBindableNames())},
        {"Albums", 3, DistinctNames(AlbumBindableNames())},
        {"Categories", 1, DistinctNames(CategoryBindableNames())},
        {"Media", 1, DistinctNames(MediaBindableNames())},
        {"Playlist", 3, DistinctNames(PlaylistDetailBindableNames())},
    });
}

void UpgraderOpenFile(rt::DataFile& file, std::optional<rt::Byte> create,
                      std::optional<rt::Byte> mode) {
    // One open for every program: the designer differs only in passing its mode through.
    OpenDataFile(file, mode.value_or(static_cast<rt::Byte>(rt::OpenShared)),
                 create.value_or(1) != 0, false, false);
}

void ClearDesignerData() {
    for (rt::DataFile* f : DesignerCatalogueFiles())
        f->Clear();
    rt::engine::ClearDesignFiles();
    CallRequest = 0;
    CallResponse = 0;
}

} // namespace tdp
