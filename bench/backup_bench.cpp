// The "backup" set: the zip kit over a catalogue of about 1 GB (--rows songs), against
// Info-ZIP's zip, unzip -t and unzip over the same files in the same run. Each pair is
// printed as our time, theirs, and the ratio; the archive sizes likewise.
#include "backup/data_file_guard.h"
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "core/files.h"
#include "runtime/zip/kit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using bench::Clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Fixed command lines over files this run made: nothing from outside reaches a shell.
double TimeCommand(const char* command) {
    const auto t0 = Clock::now();
    if (std::system(command) != 0)
        std::fprintf(stderr, "tdpbench: \"%s\" failed\n", command);
    return Seconds(t0);
}

void Pair(const char* name, double ours, double theirs, const char* unit) {
    std::printf("%s_ours: %.3f %s\n%s_theirs: %.3f %s\n%s_ratio: %.3f x\n", name, ours, unit, name,
                theirs, unit, name, theirs > 0 ? ours / theirs : 0.0);
}

int Fill(long rows) {
    bench::SongText text(909);
    if (bench::LoadSongs(rows, [&](long i) {
            TUN.Artist = text.Artist();
            TUN.Title = text.Title();
            TUN.Mix = text.Mix();
            TUN.ID = static_cast<rt::Long>(i);
        }))
        return 1;
    return Tunedeck.Close();
}

} // namespace

int RunBackupBench(const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    bool rowsGiven = false;
    for (const std::string& a : args)
        rowsGiven = rowsGiven || a == "--rows";
    if (!rowsGiven) {
        // About 1 GB of data file.
        rest.push_back("--rows");
        rest.push_back("2100000");
    }
    const auto options = bench::ParseOptions(rest);
    bench::WorkDir dir(options.dir);
    if (!fs::exists("tdpdata.tps")) {
        const auto t0 = Clock::now();
        if (Fill(options.rows)) {
            std::fprintf(stderr, "tdpbench: cannot build tdpdata.tps\n");
            return 1;
        }
        std::printf("load_time: %.2f s\n", Seconds(t0));
    }
    std::error_code ec;
    std::printf("data_size: %.1f MB\n", fs::file_size("tdpdata.tps", ec) / 1e6);
    fs::remove("ours.zip", ec);
    fs::remove("theirs.zip", ec);
    fs::remove_all("ours", ec);
    fs::remove_all("theirs", ec);

    tdp::InstallDataFileGuards();
    auto t0 = Clock::now();
    rt::LSZIP_INCLUDE("*.TPS");
    if (const int e = rt::LSZIP_EXECUTE("ours.zip", 2, 6, 0x80)) {
        std::fprintf(stderr, "tdpbench: backup failed: %d\n", e);
        return 1;
    }
    const double backup = Seconds(t0);
    const double zip = TimeCommand("zip -q -r -6 theirs.zip tdpdata.tps");
    Pair("backup", backup, zip, "s");
    const double ourSize = static_cast<double>(fs::file_size("ours.zip", ec));
    const double theirSize = static_cast<double>(fs::file_size("theirs.zip", ec));
    std::printf("archive_ours: %.1f MB\narchive_theirs: %.1f MB\narchive_ratio: %.4f x\n",
                ourSize / 1e6, theirSize / 1e6, ourSize / theirSize);

    rt::LSUZ_ZIPNAME("ours.zip");
    t0 = Clock::now();
    int e = rt::LSUZ_EXECUTE(rt::uzop::Test, 0);
    const double test = Seconds(t0);
    rt::LSUZ_RESET();
    Pair("test", test, TimeCommand("unzip -tq ours.zip >/dev/null"), "s");
    if (e)
        std::fprintf(stderr, "tdpbench: test failed: %d\n", e);

    rt::LSUZ_ZIPNAME("ours.zip");
    rt::LSUZ_EXTRACTTO("ours");
    // Our restore flushes what it wrote before it replaces anything, so both sides end with
    // the disk flushed; what earlier steps left unwritten is flushed before either starts.
    ::sync();
    t0 = Clock::now();
    e = rt::LSUZ_EXECUTE(rt::uzop::Extract, rt::uzop::Overwrite);
    const double restore = Seconds(t0);
    rt::LSUZ_RESET();
    ::sync();
    Pair("restore", restore, TimeCommand("unzip -q -o ours.zip -d theirs && sync"), "s");
    if (e)
        std::fprintf(stderr, "tdpbench: restore failed: %d\n", e);
    fs::remove_all("ours", ec);
    fs::remove_all("theirs", ec);
    return e ? 1 : 0;
}
