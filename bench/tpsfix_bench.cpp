// The "tpsfix" set: the repair program run over copies of a catalogue's song file, each with
// one byte changed at a random place, and per seed one copy cut short, one with a page zeroed
// and one with a page of garbage. It counts the records a read by record pointer still gets
// from the damaged copy that the repaired file lacks, and the intact records (read by pointer
// as they were) that the repaired file holds changed: the figures to keep at zero.
// `--seeds N` runs N seeds from `--first-seed S` (by default one, 20261217).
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
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <string>

using bench::Clock;
using bench::Ms;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 100; // one-byte changes per seed

using Records = std::map<std::int64_t, std::string>;

// A record's fields joined, to compare records.
std::string Row(sqlite3_stmt* st) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const auto* t = sqlite3_column_text(st, i);
        row += t ? reinterpret_cast<const char*>(t) : "\x1e";
        row += '\x1f';
    }
    return row;
}

// The records a read by record pointer gets from the file, pointers 1 to `top`; with `top`
// 0 every record of a whole file, as stored.
Records ReadRecords(const fs::path& file, std::int64_t top) {
    Records out;
    sqlite3* db = nullptr;
    // Read from a copy: opening the damaged file itself could change it.
    const fs::path copy = file.string() + ".probe";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    if (top > 0) {
        sqlite3_prepare_v2(db, "SELECT * FROM records WHERE _pointer = ?", -1, &st, nullptr);
        for (std::int64_t p = 1; st && p <= top; ++p) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, p);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == p)
                out[p] = Row(st);
        }
    } else {
        sqlite3_prepare_v2(db, "SELECT * FROM records", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out[sqlite3_column_int64(st, 0)] = Row(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    fs::remove(copy);
    return out;
}

// The damage done to one copy.
struct Damage {
    enum Kind { Byte, Cut, Zeroed, Garbage } kind = Byte;
    std::uintmax_t at = 0; // byte offset, or page number (from 0)
    int mask = 0;          // Byte: what the byte is xored with
    std::string Describe() const {
        static const char* const names[] = {"byte", "cut at page", "zeroed page", "garbage page"};
        return std::string(names[kind]) + " " + std::to_string(at) +
               (kind == Byte ? " xor " + std::to_string(mask) : std::string());
    }
};

void Apply(const fs::path& file, const Damage& d, std::mt19937_64& random) {
    constexpr std::uintmax_t kPage = 4096;
    if (d.kind == Damage::Cut) {
        fs::resize_file(file, d.at * kPage);
        return;
    }
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    if (d.kind == Damage::Byte) {
        const auto offset = static_cast<std::streamoff>(d.at);
        f.seekg(offset);
        char byte = 0;
        f.get(byte);
        f.seekp(offset);
        f.put(static_cast<char>(byte ^ static_cast<char>(d.mask)));
        return;
    }
    std::string page(kPage, '\0');
    if (d.kind == Damage::Garbage)
        for (char& c : page)
            c = static_cast<char>(random());
    f.seekp(static_cast<std::streamoff>(d.at * kPage));
    f.write(page.data(), static_cast<std::streamsize>(page.size()));
}

// The copies of one seed: the one-byte changes first, then a cut, a zeroed page and a page
// of garbage.
std::vector<Damage> Damages(std::mt19937_64& random, std::uintmax_t size) {
    std::vector<Damage> out;
    for (int run = 0; run < kRuns; ++run) {
        Damage d;
        d.at = random() % size;
        d.mask = static_cast<int>(1 + random() % 255);
        out.push_back(d);
    }
    const std::uintmax_t pages = size / 4096;
    out.push_back({Damage::Cut, pages / 4 + random() % (pages - pages / 4), 0});
    out.push_back({Damage::Zeroed, random() % pages, 0});
    out.push_back({Damage::Garbage, random() % pages, 0});
    return out;
}

std::uint64_t Option(const std::vector<std::string>& args, const std::string& name,
                     std::uint64_t fallback) {
    const auto at = std::find(args.begin(), args.end(), name);
    return at != args.end() && at + 1 != args.end() ? std::stoull(*(at + 1)) : fallback;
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

    const std::uint64_t first = Option(args, "--first-seed", 20261217);
    const std::uint64_t seeds = Option(args, "--seeds", 1);
    const Records whole = ReadRecords(original, 0);
    long runs = 0, repaired = 0, lost = 0, losing = 0, readable = 0, salvaged = 0, changed = 0;
    double ms = 0;
    for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
        std::mt19937_64 random(seed);
        const auto damages = Damages(random, size);
        for (std::size_t run = 0; run < damages.size(); ++run) {
            const Damage& d = damages[run];
            const fs::path folder = fs::absolute("fuzz");
            fs::remove_all(folder);
            fs::create_directory(folder);
            const fs::path file = folder / "tdpdata.tps";
            fs::copy_file(original, file);
            fs::copy_file(example, folder / "tdpdata.tpe");
            Apply(file, d, random);
            ++runs;
            const auto before = ReadRecords(file, top);
            readable += static_cast<long>(before.size());
            const auto start = Clock::now();
            const auto o = tpsfix::Repair(file, folder / "tdpdata.tpe");
            // The time is that of the one-byte changes, as it always was.
            if (d.kind == Damage::Byte)
                ms += Ms(Clock::now() - start);
            const std::string where = "seed " + std::to_string(seed) + ", " + d.Describe();
            if (o.status != tpsfix::Outcome::Status::Repaired) {
                std::fprintf(stderr, "%s: not repaired: %s\n", where.c_str(), o.error.c_str());
                lost += static_cast<long>(before.size());
                losing += before.empty() ? 0 : 1;
                continue;
            }
            ++repaired;
            salvaged += o.kept + o.partial;
            const auto after = ReadRecords(file, 0);
            long missing = 0, altered = 0;
            for (const auto& [pointer, row] : before) {
                const auto kept = after.find(pointer);
                if (kept == after.end()) {
                    ++missing;
                    continue;
                }
                // Intact: read by its pointer as it was; kept so, with its ID and links.
                const auto was = whole.find(pointer);
                if (was != whole.end() && was->second == row && kept->second != row)
                    ++altered;
            }
            if (missing > 0) {
                ++losing;
                std::fprintf(stderr, "%s: %ld records lost\n", where.c_str(), missing);
            }
            if (altered > 0)
                std::fprintf(stderr, "%s: %ld intact records changed\n", where.c_str(), altered);
            lost += missing;
            changed += altered;
        }
    }
    fs::remove_all("fuzz");
    std::printf("tpsfix_seeds: %llu from %llu\n", static_cast<unsigned long long>(seeds),
                static_cast<unsigned long long>(first));
    std::printf("tpsfix_runs: %ld files\n", runs);
    std::printf("tpsfix_repaired: %ld files\n", repaired);
    std::printf("tpsfix_readable: %ld records\n", readable);
    std::printf("tpsfix_salvaged: %ld records\n", salvaged);
    std::printf("tpsfix_records_lost: %ld records\n", lost);
    std::printf("tpsfix_files_losing_records: %ld files\n", losing);
    std::printf("tpsfix_intact_records_changed: %ld records\n", changed);
    std::printf("tpsfix_repair_time: %.1f ms\n", ms / static_cast<double>(kRuns * seeds));
    return lost == 0 && changed == 0 ? 0 : 1;
}
