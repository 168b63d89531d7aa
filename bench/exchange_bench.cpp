// The "exchange" set: the comma-separated export of every song (all 31 fields) and the "A&uto"
// import of that file into an empty catalogue, each beside the sqlite3 tool doing the same
// work in the same run, as ratios; and the longest gap between handled events meanwhile.
//  - export: our run against the tool's `.mode csv` of the same columns and rows (songs outer
//    joined to categories, in artist, title, mix order);
//  - import: our run against the tool's `.import` into a staging table and one insert-select
//    into an empty song file of our schema (indexes and folded columns included).
//  - the album range tools: the export of 10,000 albums (file numbers F000001 to F010000)
//    with their songs into an empty folder, the import of them back into an empty
//    catalogue, each against the tool's INSERT ... SELECT of the same rows between the
//    attached files in one transaction, and the range delete of the same albums.
// Both sides write with synchronous FULL. The songs come from a catalogue folder ("--catalogue D",
// default /tmp/m1), copied into the working folder first.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "exchange/album_transfer.h"
#include "exchange/export_csv.h"
#include "exchange/import_csv.h"
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using bench::Clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

const char* kSongColumns =
    "Artist,Title,Mix,Album,Media,FileNumber,ReleaseDate,CategoryID,ChartNumber,TrackNumber,"
    "Side,Time,UserDefinedKeyField,AdditionalInformation1,AdditionalInformation2,"
    "AdditionalInformation3,BeatsPerMinute,Style,Recording,Composer,PerformanceNotes,"
    "LastPlayed,Skips,EndType,InOut,Notes,Rating,Live,DoNotPlay,AssociatedWAVFile";

double Tool(const std::string& db, const std::string& script) {
    std::ofstream("tool.sql") << script;
    const auto t0 = Clock::now();
    const int rc = std::system(("sqlite3 -batch " + db + " < tool.sql > /dev/null").c_str());
    const double s = Seconds(Clock::now() - t0);
    if (rc != 0)
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", rc);
    return s;
}

std::string Prefixed(const std::string& prefix) {
    std::string out, column;
    const std::string all = kSongColumns;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == ',') {
            out += (out.empty() ? "" : ",") + prefix + column;
            column.clear();
        } else {
            column += all[i];
        }
    }
    return out;
}

void Export(long rows) {
    double ours = 0, longest = 0;
    rt::Long response = 0;
    bench::GapProbe gaps;
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        tdp::CsvExchangeFile csv;
        if (csv.OpenExport("ours.csv"))
            response = tdp::RunExport(tdp::ExportKind::Songs, tdp::SongExportFields(), true, csv);
        ours = Seconds(Clock::now() - t0);
        longest = gaps.StopMs();
    });
    Tunedeck.Close();
    Categories.Close();
    const double tool =
        Tool("tdpdata.tps",
             "PRAGMA synchronous=FULL;\nATTACH 'TDPCAT.tps' AS c;\n.headers on\n.mode csv\n"
             ".output tool.csv\nSELECT " +
                 Prefixed("s.") +
                 ", k.Category FROM main.records AS s LEFT JOIN c.records AS k ON k.CategoryID = "
                 "s.CategoryID ORDER BY s._f_Artist, s._f_Title, s._f_Mix, s._pointer;\n");
    std::printf("export_rows: %ld songs%s\n", rows,
                response == tdp::ResponseCompleted ? "" : " (the run did not complete)");
    std::printf("export_all_fields: %.1f s\n", ours);
    std::printf("sqlite3_export: %.1f s\n", tool);
    std::printf("export_ratio: %.2f x\n", ours / tool);
    std::printf("export_longest_gap: %.1f ms\n", longest);
}

void Import() {
    fs::create_directory("import");
    fs::rename("ours.csv", "import/ours.csv");
    fs::current_path("import");
    double ours = 0, longest = 0;
    rt::Long response = 0;
    bench::GapProbe gaps;
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        tdp::CsvExchangeFile csv;
        if (csv.OpenImport("ours.csv") > 0) {
            tdp::ImportMapping map;
            map.Prepare(csv);
            map.Auto();
            bool failed = false;
            response = tdp::RunImport(csv, map, failed);
        }
        ours = Seconds(Clock::now() - t0);
        longest = gaps.StopMs();
    });
    const long imported = Tunedeck.Open() == 0 ? static_cast<long>(Tunedeck.Records()) : 0;
    Tunedeck.Close();
    Categories.Close();

    // The tool loads the same file into an empty song file of the same schema.
    fs::create_directory("tool");
    fs::copy_file("ours.csv", "tool/ours.csv");
    fs::current_path("tool");
    Tunedeck.Create();
    Tunedeck.Close();
    std::string folded;
    for (const char* c :
         {"Artist", "Title", "Mix", "Album", "Media", "FileNumber", "UserDefinedKeyField"})
        folded += std::string(",lower(\"TUN:") + c + "\")";
    std::string folds;
    for (const char* c :
         {"Artist", "Title", "Mix", "Album", "Media", "FileNumber", "UserDefinedKeyField"})
        folds += std::string(",_f_") + c;
    std::string source;
    {
        const std::string all = kSongColumns;
        std::string column;
        for (std::size_t i = 0; i <= all.size(); ++i) {
            if (i == all.size() || all[i] == ',') {
                source += (source.empty() ? "" : ",") + std::string("\"TUN:") + column + "\"";
                column.clear();
            } else {
                column += all[i];
            }
        }
    }
    const double tool =
        Tool("tdpdata.tps", "PRAGMA synchronous=FULL;\n.import --csv ours.csv staging\n"
                            "INSERT INTO records(" +
                                std::string(kSongColumns) + ",ID" + folds + ") SELECT " + source +
                                ",rowid" + folded +
                                " FROM staging;\n"
                                "DROP TABLE staging;\n");
    fs::current_path("../..");
    std::printf("import_rows: %ld songs%s\n", imported,
                response == tdp::ResponseCompleted ? "" : " (the run did not complete)");
    std::printf("import_auto: %.1f s\n", ours);
    std::printf("sqlite3_import: %.1f s\n", tool);
    std::printf("import_ratio: %.2f x\n", ours / tool);
    std::printf("import_longest_gap: %.1f ms\n", longest);
}

std::string ToolOut(const std::string& db, const std::string& query) {
    std::string out;
    if (FILE* p = ::popen(("sqlite3 -batch " + db + " '" + query + "'").c_str(), "r")) {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// One run of a range tool with the event loop live: seconds and the longest gap.
double RangeRun(const char* name, const std::function<rt::Long()>& run) {
    double seconds = 0, longest = 0;
    rt::Long response = 0;
    bench::GapProbe gaps;
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        response = run();
        seconds = Seconds(Clock::now() - t0);
        longest = gaps.StopMs();
    });
    std::printf("%s: %.1f s%s\n", name, seconds,
                response == tdp::ResponseCompleted ? "" : " (the run did not complete)");
    std::printf("%s_longest_gap: %.1f ms\n", name, longest);
    for (rt::DataFile* f : {&Album, &Tunedeck, &ImportAlbums, &ImportSongs, &PlaylistDetails})
        f->Close();
    return seconds;
}

// The tool's copy of the range's albums and songs from `from` into empty files in `to`.
double ToolCopy(const std::string& from, const std::string& to) {
    return Tool(
        to + "/tdpdata.tps",
        "PRAGMA synchronous=FULL;\nATTACH '" + to +
            "/tdpalbum.tps' AS alb;\n"
            "ATTACH '" +
            from + "/tdpalbum.tps' AS salb;\nATTACH '" + from +
            "/tdpdata.tps' AS ssong;\nBEGIN;\n"
            "INSERT INTO alb.records SELECT * FROM salb.records WHERE _f_FileNumber "
            "BETWEEN 'f000001' AND 'f010000';\n"
            "INSERT INTO main.records SELECT s.* FROM ssong.records AS s WHERE s.AlbumID IN "
            "(SELECT AlbumID FROM salb.records WHERE _f_FileNumber BETWEEN 'f000001' AND "
            "'f010000');\nCOMMIT;\n");
}

// Empty catalogue files in a new folder.
void EmptyCatalogue(const fs::path& folder) {
    fs::create_directory(folder);
    const fs::path old = fs::current_path();
    fs::current_path(folder);
    Tunedeck.Create();
    Tunedeck.Close();
    Album.Create();
    Album.Close();
    fs::current_path(old);
}

void RangeTools(const fs::path& from) {
    fs::copy_file(from / "tdpalbum.tps", "tdpalbum.tps", fs::copy_options::overwrite_existing);
    const fs::path here = fs::current_path();
    const tdp::FileNumberRange range{"F000001", "F010000"};

    fs::create_directory("xfer");
    tdp::OtherCatalogue{(here / "xfer").string()}.Use();
    const double ourExport =
        RangeRun("range_export", [&] { return tdp::ExportAlbumsProcess(range); });
    EmptyCatalogue("sqlxfer");
    const double toolExport = ToolCopy(here.string(), (here / "sqlxfer").string());
    std::printf("sqlite3_range_copy: %.1f s\n", toolExport);
    std::printf("range_export_ratio: %.2f x\n", ourExport / toolExport);

    // Back into an empty catalogue.
    EmptyCatalogue("back");
    fs::current_path("back");
    tdp::OtherCatalogue{(here / "xfer").string()}.Use();
    const double ourImport =
        RangeRun("range_import", [&] { return tdp::ImportAlbumsProcess(range); });
    fs::current_path(here);
    EmptyCatalogue("sqlback");
    const double toolImport = ToolCopy((here / "xfer").string(), (here / "sqlback").string());
    std::printf("sqlite3_range_copy_back: %.1f s\n", toolImport);
    std::printf("range_import_ratio: %.2f x\n", ourImport / toolImport);
    std::printf("range_songs_copied: %s",
                ToolOut("back/tdpdata.tps", "SELECT count(*) FROM records;").c_str());

    RangeRun("range_delete", [&] { return tdp::DeleteAlbumsProcess(range); });
}

} // namespace

int RunExchangeBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    // "--range-only": the album range tools alone
    const bool rangeOnly = std::find(args.begin(), args.end(), "--range-only") != args.end();
    bench::OffscreenApp app;
    const fs::path from = fs::absolute(options.catalogue);
    bench::WorkDir dir(options.dir);
    if (bench::CopyCatalogue(from, {"tdpdata.tps", "TDPCAT.tps", "tdpalbum.tps"}))
        return 1;
    rt::ScriptedMessages answers;
    long rows = 0;
    if (Tunedeck.Open() == 0) {
        rows = static_cast<long>(Tunedeck.Records());
        Tunedeck.Close();
    }
    if (!rangeOnly) {
        Export(rows);
        Import();
    }
    answers.Push(rt::ButtonYes); // the range delete's question
    RangeTools(from);
    for (const auto& m : answers.Asked())
        std::printf("message: %s: %s\n", m.caption.c_str(), m.text.c_str());
    return 0;
}
