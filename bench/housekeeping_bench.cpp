// The "housekeeping" set: the progress processes over a large song file, with their window
// live on the offscreen platform.
//  - create_albums: "Create Album Database from Song Database" from songs without albums,
//    against the sqlite3 tool doing the same work (one insert of the albums, one update
//    linking the songs, in one transaction) on a fresh copy, as a ratio;
//  - rebuild_keys: every key of the song file rebuilt by the data layer, against the sqlite3
//    tool's REINDEX of the same file, as a ratio;
//  - walk: a plain walk of a view in id order against a straight scan (one statement over
//    the same rows in the same order, every column read, a bare sqlite3_step loop), as a
//    ratio; a member that reads every song and writes nothing, against the plain walk, as a
//    ratio of records a second; and the longest gap between two events the program handled
//    meanwhile;
//  - pack: the File Manager's Pack of the song file, from the button to the end of its run,
//    against the sqlite3 tool's VACUUM of a copy of the same file, as a ratio; and the longest
//    gap between two events the program handled meanwhile;
//  - pad: "pad file numbers" against the sqlite3 tool's UPDATE making the same change, as a
//    ratio, with the longest gap; over the song file (whose numbers all have letters, so
//    nothing changes) and over a copy where two songs in three have a short number.
// The generated song file is kept in a cache folder ("--cache D", default
// /tmp/tdpbench-cache) and copied for each figure, so later runs skip the generation.
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "bench/gap_probe.h"
#include "bench/offscreen_app.h"
#include "catalogue/housekeeping/housekeeping.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "shell/file_manager.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Ms;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Songs in id order, twelve to an album title; every tenth album is a compilation (a new
// artist on every song), a third of the songs have no file number, and none has an album.
int Fill(long rows) {
    bench::SongText text(1283);
    std::string albumTitle, albumArtist;
    bool compilation = false;
    return bench::LoadSongs(rows, [&](long i) {
        if ((i - 1) % 12 == 0) {
            const long album = (i - 1) / 12;
            albumTitle = text.Words(2) + " " + std::to_string(album);
            albumArtist = text.Artist();
            compilation = album % 10 == 9;
        }
        TUN.ID = static_cast<rt::Long>(i);
        TUN.Artist = compilation ? text.Artist() : albumArtist;
        TUN.Title = text.Title();
        TUN.Album = albumTitle;
        TUN.Media = text.Media();
        TUN.Side = 1;
        TUN.TrackNumber = static_cast<rt::Byte>(1 + (i - 1) % 12);
        TUN.Time = static_cast<rt::Long>(1 + text.Number(40000));
        TUN.ReleaseDate = static_cast<rt::Long>(60000 + text.Number(20000));
        if (i % 3 != 0)
            TUN.FileNumber = "CD-" + std::to_string((i - 1) / 12);
    });
}

// The pristine song file of `rows` songs in the cache, generated when missing.
fs::path CachedSongs(const fs::path& cache, long rows) {
    const fs::path file = cache / ("housekeeping-songs-" + std::to_string(rows) + ".tps");
    if (fs::exists(file))
        return file;
    fs::create_directories(cache);
    const auto t0 = Clock::now();
    if (Fill(rows) || Tunedeck.Close())
        return {};
    std::printf("generate_songs: %.1f s\n", Seconds(Clock::now() - t0));
    fs::copy_file("tdpdata.tps", file.string() + ".part", fs::copy_options::overwrite_existing);
    fs::rename(file.string() + ".part", file);
    return file;
}

// A fresh copy of the song file and an empty album file in the working folder.
bool FreshCatalogue(const fs::path& songs) {
    Tunedeck.Close();
    Album.Close();
    fs::remove("tdpalbum.tps");
    fs::copy_file(songs, "tdpdata.tps", fs::copy_options::overwrite_existing);
    return Album.Create() == 0;
}

// The same work in SQL, on a fresh copy in one transaction: an album for each album title
// from its first song ("Various" when its songs have more than one artist, a six-digit file
// number when that song has none), then every song linked to its album.
double ToolCreateAlbums(const fs::path& songs) {
    if (!FreshCatalogue(songs))
        return 0;
    Album.Close();
    const auto t0 = Clock::now();
    const int tool = std::system(
        "sqlite3 -batch tdpdata.tps \"PRAGMA synchronous=FULL; ATTACH 'tdpalbum.tps' AS alb; "
        "BEGIN; "
        "CREATE TEMP TABLE firsts AS SELECT _f_Album AS title, min(ID) AS first, "
        "count(DISTINCT _f_Artist) AS artists FROM main.records WHERE AlbumID = 0 GROUP BY _f_Album; "
        "INSERT INTO alb.records (AlbumID, Artist, Album, Media, FileNumber, ReleaseDate, "
        "CategoryID, Notes, _f_Artist, _f_Album, _f_FileNumber) SELECT f.rowid + 1, "
        "CASE WHEN f.artists > 1 THEN 'Various' ELSE s.Artist END, s.Album, s.Media, "
        "CASE WHEN s.FileNumber = '' THEN printf('%06d', f.rowid + 1) ELSE s.FileNumber END, "
        "s.ReleaseDate, s.CategoryID, s.Notes, "
        "CASE WHEN f.artists > 1 THEN 'various' ELSE s._f_Artist END, s._f_Album, "
        "lower(CASE WHEN s.FileNumber = '' THEN printf('%06d', f.rowid + 1) ELSE s.FileNumber END) "
        "FROM firsts AS f JOIN main.records AS s ON s.ID = f.first AND s.ID <> 0; "
        "UPDATE main.records SET AlbumID = (SELECT a.AlbumID FROM alb.records AS a "
        "WHERE a._f_Album = records._f_Album AND (a.Album <> '' OR a.Artist <> '')) "
        "WHERE AlbumID = 0; "
        "COMMIT;\" > /dev/null");
    const double theirs = Seconds(Clock::now() - t0);
    if (tool != 0) {
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);
        return 0;
    }
    return theirs;
}

void CreateAlbums(const fs::path& songs) {
    if (!FreshCatalogue(songs)) {
        std::fprintf(stderr, "tdpbench: cannot prepare the catalogue\n");
        return;
    }
    rt::ScriptedMessages answers({1}); // "&Proceed"
    bench::GapProbe gaps;
    double seconds = 0, longest = 0;
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        tdp::CreateAlbumsFromSongs();
        seconds = Seconds(Clock::now() - t0);
        longest = gaps.StopMs();
    });
    if (tdp::FileUseCount(Album) == 0 && Album.Open() == 0) {
        std::printf("create_albums_albums_made: %lld albums\n",
                    static_cast<long long>(Album.Records()));
        Album.Close();
    }
    const double theirs = ToolCreateAlbums(songs);
    std::printf("create_albums: %.1f s\n", seconds);
    std::printf("sqlite3_create_albums: %.1f s\n", theirs);
    std::printf("create_albums_ratio: %.2f x\n", theirs > 0 ? seconds / theirs : 0.0);
    std::printf("create_albums_longest_gap: %.1f ms\n", longest);
    if (answers.Asked().size() != 1)
        std::printf("create_albums_messages: %zu (expected the question only)\n",
                    answers.Asked().size());
}

void RebuildKeys(const fs::path& songs) {
    if (!FreshCatalogue(songs) || Tunedeck.Open() != 0) {
        std::fprintf(stderr, "tdpbench: cannot open the song file\n");
        return;
    }
    auto t0 = Clock::now();
    const int rc = Tunedeck.Build();
    const double ours = Seconds(Clock::now() - t0);
    Tunedeck.Close();
    if (rc != 0)
        std::fprintf(stderr, "tdpbench: rebuild failed: %s\n", rt::ErrorText().c_str());

    t0 = Clock::now();
    const int tool = std::system("sqlite3 tdpdata.tps 'REINDEX;'");
    const double theirs = Seconds(Clock::now() - t0);
    if (tool != 0)
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);
    std::printf("rebuild_keys: %.2f s\n", ours);
    std::printf("sqlite3_reindex: %.2f s\n", theirs);
    std::printf("rebuild_keys_ratio: %.2f x\n", ours / theirs);
}

// The straight scan's records a second: the rows a view in id order walks, in its order, by
// one statement over the song file, each column taken as a walk takes it.
double StraightScan() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("tdpdata.tps", &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    std::string sql = "SELECT \"_pointer\", \"_version\"";
    std::vector<bool> text;
    for (const auto& f : Tunedeck.Decl().fields) {
        sql += ", \"" + f.name + "\"";
        text.push_back(f.IsText());
    }
    sql += " FROM records WHERE \"ID\" <> 0 ORDER BY \"ID\", \"_pointer\"";
    sqlite3_stmt* st = nullptr;
    double rate = 0;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        long n = 0;
        std::size_t bytes = 0;
        const auto t0 = Clock::now();
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += static_cast<std::size_t>(sqlite3_column_int64(st, 0));
            bytes += static_cast<std::size_t>(sqlite3_column_int64(st, 1));
            for (std::size_t i = 0; i < text.size(); ++i) {
                const int col = static_cast<int>(i) + 2;
                if (text[i]) {
                    (void)sqlite3_column_text(st, col);
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, col));
                } else {
                    bytes += static_cast<std::size_t>(sqlite3_column_int64(st, col));
                }
            }
            ++n;
        }
        rate = n / Seconds(Clock::now() - t0);
        if (bytes == 0)
            rate = 0; // read nothing: no figure
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rate;
}

void Walk(const fs::path& songs, long rows) {
    if (!FreshCatalogue(songs) || Tunedeck.Open() != 0)
        return;
    // The plain walk: the same view, nothing else; the first walk only warms the caches.
    double plain = 0;
    for (int round = 0; round < 2; ++round) {
        rt::View view(Tunedeck);
        view.Order(TUN_KEYID);
        view.Open();
        long n = 0;
        const auto t0 = Clock::now();
        while (view.Next() == 0)
            ++n;
        plain = n / Seconds(Clock::now() - t0);
    }
    Tunedeck.Close();
    double scan = 0;
    for (int round = 0; round < 2; ++round)
        scan = StraightScan();

    tdp::ProgressMember m;
    m.name = "Walk";
    m.file = &Tunedeck;
    m.order = TUN_KEYID;
    m.buffered = {&Tunedeck};
    m.status = "Walking";
    m.rule = [] { return false; };
    bench::GapProbe gaps;
    double seconds = 0, longest = 0;
    rt::Run([&] {
        gaps.Start();
        const auto t0 = Clock::now();
        tdp::RunProgressProcess(m);
        seconds = Seconds(Clock::now() - t0);
        longest = gaps.StopMs();
    });
    const double member = rows / seconds;
    std::printf("plain_walk: %.0f records/s\n", plain);
    std::printf("straight_scan: %.0f records/s\n", scan);
    if (plain > 0)
        std::printf("plain_walk_ratio: %.2f x (straight scan over plain walk)\n", scan / plain);
    std::printf("member_walk: %.0f records/s\n", member);
    std::printf("member_walk_ratio: %.2f x\n", member / plain);
    std::printf("member_walk_longest_gap: %.1f ms\n", longest);
}

// The File Manager window and, while a run goes on, its progress window share the title.
int Managers(rt::Window** first = nullptr) {
    int n = 0;
    for (const rt::WindowInfo& i : rt::OpenWindows())
        if (i.title == "File Manager" && n++ == 0 && first)
            *first = i.window;
    return n;
}

void Pack(const fs::path& songs) {
    if (!FreshCatalogue(songs))
        return;
    fs::copy_file("tdpdata.tps", "tool-copy.tps", fs::copy_options::overwrite_existing);
    // The copies' writing back to disk must not fall into either figure.
    ::sync();
    auto t0 = Clock::now();
    const int tool = std::system("sqlite3 tool-copy.tps 'VACUUM;'");
    double theirs = Seconds(Clock::now() - t0);
    fs::remove("tool-copy.tps");
    if (tool != 0)
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);

    int row = 0;
    const auto entries = tdp::FileManagerEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].FILENAME == "Tunedeck")
            row = static_cast<int>(i) + 1;
    rt::ScriptedMessages answers;
    bench::GapProbe gaps;
    double ours = 0, longest = 0;
    rt::Run([&] {
        rt::Start([&] {
            rt::Window* w = nullptr;
            while (Managers(&w) != 1)
                rt::Yield();
            w->SetChoice(tdp::kFileList, row);
            gaps.Start();
            const auto start = Clock::now();
            w->Post(rt::Event::Accepted, tdp::kPackButton);
            // Waits as a window would, without keeping the window thread busy.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [] { rt::detail::Wake(); });
            poll.start(5);
            bool seen = false;
            rt::detail::WaitUntil(
                [&] { return (seen = seen || Managers() == 2) && Managers() == 1; });
            ours = Seconds(Clock::now() - start);
            longest = gaps.StopMs();
            w->Post(rt::Event::Accepted, tdp::kDoneButton);
        });
        tdp::FileManager();
    });
    if (!answers.Asked().empty())
        std::fprintf(stderr, "tdpbench: the pack failed: %s\n", answers.Asked()[0].text.c_str());
    // The tool again, after ours: the machine's load moves either figure.
    fs::copy_file(songs, "tool-copy.tps", fs::copy_options::overwrite_existing);
    ::sync();
    t0 = Clock::now();
    if (std::system("sqlite3 tool-copy.tps 'VACUUM;'") == 0)
        theirs = std::min(theirs, Seconds(Clock::now() - t0));
    fs::remove("tool-copy.tps");
    std::printf("pack_songs: %.2f s\n", ours);
    std::printf("sqlite3_vacuum_copy: %.2f s\n", theirs);
    std::printf("pack_ratio: %.2f x\n", ours / theirs);
    std::printf("pack_longest_gap: %.1f ms\n", longest);
}

// The condition of a file number the padding changes, and the change, as SQL.
constexpr const char* kShortNumber =
    "length(rtrim(FileNumber)) < 6 AND trim(FileNumber) <> '' AND trim(FileNumber) NOT "
    "GLOB '*[^0-9]*' AND CAST(trim(FileNumber) AS INTEGER) > 0";
constexpr const char* kPadded = "printf('%06d', CAST(trim(FileNumber) AS INTEGER))";

double CpuSeconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

long ToolCount(const std::string& file, const std::string& where) {
    long n = -1;
    const std::string command =
        "sqlite3 " + file + " \"SELECT count(*) FROM records WHERE " + where + ";\"";
    if (FILE* p = ::popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%ld", &n) != 1)
            n = -1;
        ::pclose(p);
    }
    return n;
}

// The song file with the album number alone as the file number ("CD-1234" becomes "1234"):
// two songs in three then need padding. Made once in the cache.
fs::path CachedShortNumbers(const fs::path& songs) {
    fs::path file = songs;
    file.replace_extension(".short.tps");
    if (fs::exists(file))
        return file;
    const std::string part = file.string() + ".part";
    fs::copy_file(songs, part, fs::copy_options::overwrite_existing);
    const std::string command = "sqlite3 " + part +
                                " \"UPDATE records SET FileNumber = substr(FileNumber, 4), "
                                "_f_FileNumber = substr(_f_FileNumber, 4) WHERE FileNumber "
                                "LIKE 'CD-%';\"";
    if (std::system(command.c_str()) != 0) {
        fs::remove(part);
        return {};
    }
    fs::rename(part, file);
    return file;
}

// The "pad file numbers" member over the song file beside one SQL UPDATE that makes the
// same change on a fresh copy with the sqlite3 tool; `figure` and `tool` name the lines.
void PadFileNumbers(const fs::path& songs, const std::string& figure, const std::string& toolLine) {
    if (!FreshCatalogue(songs))
        return;
    ::sync();
    rt::ScriptedMessages answers;
    bench::GapProbe gaps;
    double seconds = 0, longest = 0, cpu = 0;
    rt::Run([&] {
        gaps.Start();
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        const auto t0 = Clock::now();
        tdp::PadSongFileNumbers();
        seconds = Seconds(Clock::now() - t0);
        cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
        longest = gaps.StopMs();
    });
    Tunedeck.Close();
    Album.Close();
    const long left = ToolCount("tdpdata.tps", kShortNumber);
    fs::copy_file(songs, "tdpdata.tps", fs::copy_options::overwrite_existing);
    ::sync();
    const std::string update =
        std::string("sqlite3 tdpdata.tps \"UPDATE records SET FileNumber = ") + kPadded +
        ", _f_FileNumber = " + kPadded + ", _version = _version + 1 WHERE " + kShortNumber + ";\"";
    const double toolCpu0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto t0 = Clock::now();
    const int tool = std::system(update.c_str());
    const double theirs = Seconds(Clock::now() - t0);
    const double toolCpu = CpuSeconds(RUSAGE_CHILDREN) - toolCpu0;
    if (tool != 0)
        std::fprintf(stderr, "tdpbench: the sqlite3 tool failed (%d)\n", tool);
    const char* name = figure.c_str();
    std::printf("%s: %.2f s\n", name, seconds);
    std::printf("%s: %.2f s\n", toolLine.c_str(), theirs);
    std::printf("%s_ratio: %.2f x\n", name, seconds / theirs);
    // Processor time (user and system, every thread) moves less with the machine's load.
    std::printf("%s_cpu: %.2f s\n", name, cpu);
    std::printf("%s_cpu: %.2f s\n", toolLine.c_str(), toolCpu);
    std::printf("%s_longest_gap: %.1f ms\n", name, longest);
    if (left != 0)
        std::printf("%s_left_unpadded: %ld songs\n", name, left);
}

} // namespace

int RunHousekeepingBench(const std::vector<std::string>& args) {
    const auto options = bench::ParseOptions(args);
    fs::path cache = "/tmp/tdpbench-cache";
    std::string only;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--cache")
            cache = args[i + 1];
        else if (args[i] == "--only")
            only = args[i + 1];
    }
    bench::OffscreenApp app;
    cache = fs::absolute(cache);
    bench::WorkDir dir(options.dir);

    const fs::path songs = CachedSongs(cache, options.rows);
    if (songs.empty()) {
        std::fprintf(stderr, "tdpbench: cannot build the song file: %s\n",
                     rt::FileErrorText().c_str());
        return 1;
    }
    std::printf("songs: %ld rows\n", options.rows);
    if (only.empty() || only == "create")
        CreateAlbums(songs);
    if (only.empty() || only == "rebuild")
        RebuildKeys(songs);
    if (only.empty() || only == "walk")
        Walk(songs, options.rows);
    if (only.empty() || only == "pack")
        Pack(songs);
    if (only.empty() || only == "pad") {
        // Nothing to pad (every number has letters): the walk alone; then a file where two
        // songs in three change.
        PadFileNumbers(songs, "pad_file_numbers", "sqlite3_update_pad");
        const fs::path shortNumbers = CachedShortNumbers(songs);
        if (!shortNumbers.empty())
            PadFileNumbers(shortNumbers, "pad_short_numbers", "sqlite3_update_pad_short");
    }
    Tunedeck.Close();
    Album.Close();
    return 0;
}
