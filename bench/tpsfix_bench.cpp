// The "tpsfix" set: the repair program run over copies of a catalogue's song file, each with
// one byte changed at a random place. It counts the records a read by record pointer still
// gets from the damaged copy that the repaired file lacks; the figure to keep at zero.
#include "apps/tpsfix/salvage.h"
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/user_catalogue.h"
#include "core/files.h"
#include "runtime/upgrader/make_tpe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sqlite3.h>
#include <string>

using bench::Clock;
using bench::Ms;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 100;

// The pointers up to `top` that a read by record pointer gets from the file.
std::set<std::int64_t> ReadableByPointer(const fs::path& file, std::int64_t top) {
    std::set<std::int64_t> out;
    sqlite3* db = nullptr;
    // Read from a copy: opening the damaged file itself could change it.
    const fs::path copy = file.string() + ".probe";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM records WHERE _pointer = ?", -1, &st, nullptr);
    for (std::int64_t p = 1; st && p <= top; ++p) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, p);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == p)
            out.insert(p);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    fs::remove(copy);
    return out;
}

} // namespace

int RunTpsfixBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    if (std::find(args.begin(), args.end(), "--rows") == args.end())
        options.rows = 10000;
    bench::WorkDir dir(options.dir);
    if (!bench::SongFileFits(dir, options.rows)) {
        bench::UserCatalogue catalogue(1998);
        if (catalogue.LoadSongs(options.rows))
            return 1;
        if (Tunedeck.SettleKeys())
            return 1;
    } else {
        Tunedeck.Open();
    }
    Tunedeck.Close();
    if (rt::ds_MakeTPE(Tunedeck) != "0") {
        std::fprintf(stderr, "tdpbench: cannot write the example file\n");
        return 1;
    }
    const fs::path original = fs::absolute("tdpdata.tps");
    const fs::path example = fs::absolute(rt::ExampleFileName(original));
    const auto size = fs::file_size(original);
    const std::int64_t top = options.rows + 1000;

    std::mt19937_64 random(20261217);
    long repaired = 0, lost = 0, losing = 0, readable = 0, salvaged = 0;
    double ms = 0;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path folder = fs::absolute("fuzz");
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path file = folder / "tdpdata.tps";
        fs::copy_file(original, file);
        fs::copy_file(example, folder / "tdpdata.tpe");
        const auto offset = static_cast<std::streamoff>(random() % size);
        const auto mask = static_cast<char>(1 + random() % 255);
        {
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            f.seekg(offset);
            char byte = 0;
            f.get(byte);
            f.seekp(offset);
            f.put(static_cast<char>(byte ^ mask));
        }
        const auto before = ReadableByPointer(file, top);
        readable += static_cast<long>(before.size());
        const auto start = Clock::now();
        const auto o = tpsfix::Repair(file, folder / "tdpdata.tpe");
        ms += Ms(Clock::now() - start);
        if (o.status != tpsfix::Outcome::Status::Repaired) {
            std::fprintf(stderr, "offset %lld xor %d: not repaired: %s\n",
                         static_cast<long long>(offset), static_cast<unsigned char>(mask),
                         o.error.c_str());
            lost += static_cast<long>(before.size());
            losing += before.empty() ? 0 : 1;
            continue;
        }
        ++repaired;
        salvaged += o.kept + o.partial;
        const auto after = ReadableByPointer(file, top);
        long missing = 0;
        for (auto p : before)
            missing += after.count(p) ? 0 : 1;
        if (missing > 0) {
            ++losing;
            std::fprintf(stderr, "offset %lld xor %d: %ld records lost\n",
                         static_cast<long long>(offset), static_cast<unsigned char>(mask), missing);
        }
        lost += missing;
    }
    fs::remove_all("fuzz");
    std::printf("tpsfix_runs: %d files\n", kRuns);
    std::printf("tpsfix_repaired: %ld files\n", repaired);
    std::printf("tpsfix_readable: %ld records\n", readable);
    std::printf("tpsfix_salvaged: %ld records\n", salvaged);
    std::printf("tpsfix_records_lost: %ld records\n", lost);
    std::printf("tpsfix_files_losing_records: %ld files\n", losing);
    std::printf("tpsfix_repair_time: %.1f ms\n", ms / kRuns);
    return lost == 0 ? 0 : 1;
}
