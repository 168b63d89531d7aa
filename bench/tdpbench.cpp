// tdpbench: runs one named set of figures ("tdpbench data [--rows N] [--dir D]").
#include "bench/bench.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Looks the first argument up in a table from set name to function and calls the function found
// with the arguments after it; that function's result becomes the exit status. An unknown or
// absent name prints the usage instead.
int main(int argc, char** argv) {
    const std::map<std::string, std::function<int(const std::vector<std::string>&)>> sets = {
        {"data", RunDataBench},
        {"browse", RunBrowseBench},
        {"backup", RunBackupBench},
        {"archive", RunArchiveBench},
        {"songs", RunSongsBench},
        {"reports", RunReportBench},
        {"albumsongs", RunAlbumSongsBench},
        {"albums", RunAlbumsBench},
        {"playlists", RunPlaylistsBench},
        {"explore", RunExploreBench},
        {"housekeeping", RunHousekeepingBench},
        {"tpsfix", RunTpsfixBench},
        {"submission", RunSubmissionBench},
        {"entry", RunEntryBench},
        {"cdplayer", RunCdPlayerBench},
        {"exchange", RunExchangeBench},
        {"labels", RunLabelsBench},
        {"wizard", RunWizardBench},
        {"designer", RunDesignerBench},
        {"layouteditor", RunLayoutEditorBench},
        {"designedreports", RunDesignedReportsBench},
        {"labelprints", RunLabelPrintsBench},
        {"start", RunStartBench},
    };
    // The count is tested first because argv[1] is null when no argument is given, and a
    // std::string key cannot be built from null.
    if (argc < 2 || !sets.count(argv[1])) {
        std::fprintf(stderr, "usage: tdpbench <set> [options]\nsets:");
        for (const auto& [name, run] : sets)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // With the set name alone, argv + 2 equals argv + argc, so the function gets an empty list.
    return sets.at(argv[1])(std::vector<std::string>(argv + 2, argv + argc));
}
