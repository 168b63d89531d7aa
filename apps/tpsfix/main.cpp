// tpsfix name?owner ?owner /E:example?owner /K /H
//
// Repairs a damaged data file: salvages every readable record into a fresh file of the
// example file's layout, which takes the damaged file's name; the damaged file is kept
// beside it. The report goes to the standard output and into "stem.fix.txt" beside the
// file. Exit code: 0 repaired, 1 failed, 2 wrong arguments, 3 the file is in use; nothing is
// renamed unless the repair is complete.
#include "apps/tpsfix/salvage.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto a = tpsfix::ParseArguments(args, error);
    if (!a) {
        std::fprintf(stderr, "tpsfix: %s\nusage: tpsfix name?owner ?owner /E:example?owner /K /H\n",
                     error.c_str());
        return 2;
    }
    const tpsfix::Outcome o = tpsfix::Repair(a->damaged, a->example);
    const std::string report = tpsfix::Report(a->damaged, o);
    std::fputs(report.c_str(), stdout);
    if (!o.names.report.empty())
        std::ofstream(o.names.report) << report;
    switch (o.status) {
    case tpsfix::Outcome::Status::Repaired:
        return 0;
    case tpsfix::Outcome::Status::InUse:
        return 3;
    default:
        return 1;
    }
}
