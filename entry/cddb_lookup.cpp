// The disc lookup: read the disc, run DiscAide, take the titles it found.
#include "entry/cddb_lookup.h"

#include "core/files.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "entry/cddb_log.h"
#include "entry/program_launch.h"
#include "entry/read_cd_information.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"

#include <filesystem>
#include <fstream>

namespace tdp {

namespace {

constexpr std::string_view kLookupIni = ".\\DISCAIDE.INI";
constexpr const char* kLogName = "CDDB_LOG.TXT";
constexpr std::size_t kNotesMax = 2000;

// The log's file in the current folder, whatever the case of its name.
std::filesystem::path LogPath() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
        if (rt::Upper(entry.path().filename().string()) == kLogName)
            return entry.path();
    return kLogName;
}

rt::Long HighestSongId() {
    Tunedeck.Set(TUN_KEYID);
    return Tunedeck.Previous() == 0 ? TUN.ID : 0;
}

// Reads the album's song of the track into the buffer; a new one when it has none.
bool FindOrPrepare(int track) {
    Tunedeck.Clear();
    TUN.AlbumID = ALB.AlbumID;
    TUN.Side = GLO_Side;
    TUN.TrackNumber = static_cast<rt::Byte>(track);
    if (Tunedeck.Get(TUN_KeyAlbumID) == 0)
        return true;
    const rt::Long id = HighestSongId() + 1;
    Tunedeck.Clear();
    TUN.ID = id;
    TUN.AlbumID = ALB.AlbumID;
    TUN.Side = GLO_Side;
    TUN.TrackNumber = static_cast<rt::Byte>(track);
    TUN.CategoryID = static_cast<rt::Long>(ALB.CategoryID.Scaled());
    return false;
}

void TakeCategory() {
    const std::string name = rt::GetIni(kLookupIni, "CDDB", "Category");
    if (name.empty())
        return;
    FileUse use{&Categories};
    use.Open();
    Categories.Clear();
    CAT.Category = rt::Upper(name);
    if (Categories.Get(CAT_KeyCategory) == 0)
        ALB.CategoryID = CAT.CategoryID;
}

void TakeEntry(const CddbEntry& e) {
    if (e.titled) {
        ALB.Artist = e.artist;
        ALB.Album = e.album;
    }
    ALB.Notes = e.notes.substr(0, kNotesMax);
    FileUse use{&Tunedeck};
    use.Open();
    Tunedeck.Stream();
    std::string failed, error;
    for (const auto& [track, t] : e.tracks) {
        if (track > 255)
            continue;
        const bool found = FindOrPrepare(track);
        if (t.titled) {
            TUN.Title = t.title;
            TUN.Artist = t.artist;
            ProperCaseNames();
        }
        // The found text replaces the song's notes: a second lookup must not double them.
        if (t.noted && !t.notes.empty())
            TUN.Notes = t.notes.substr(0, kNotesMax);
        if ((found ? Tunedeck.Put() : Tunedeck.Add()) != 0) {
            failed += (failed.empty() ? "" : ", ") + std::to_string(track);
            error = rt::ErrorText();
        }
    }
    Tunedeck.Flush();
    if (!failed.empty())
        rt::Message("The songs of these tracks could not be saved: " + failed + "|" + error,
                    "Error");
}

} // namespace

void CDDBLookup() {
    if (!ReadCDInformation(kFullRead, 0))
        return;
    ALB.XCCD = rt::cd::CDDBDiscID(TrackPositionQueue(), ALB.TotalTime);
    if (ALB.CDDBSTRING == kQueryTooLong) {
        // The lookup would ask for a disc that is not this one.
        rt::Message("This disc has too many tracks to be looked up.", "Error");
        return;
    }
    std::error_code ec;
    std::filesystem::remove(LogPath(), ec);
    // A lookup that finds nothing must not leave the previous disc's category behind.
    rt::PutIni(kLookupIni, "CDDB", "Category", "");

    ProgramLaunch.CommandLine = "DiscAide";
    ProgramLaunch.ShowMode = 1;
    ProgramLaunch.CreationFlags = 0x4000020;
    ProgramLaunch.Wait = 1;
    RunProgramAndWaitBusy();

    ALB.Notes.clear();
    TUN.Notes.clear();
    TakeCategory();
    std::ifstream in(LogPath(), std::ios::binary);
    if (!in) {
        rt::Message("No information retrieved.", "Error");
        return;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::move(line));
    if (in.bad())
        rt::Message("Next line:  " + std::string("read error"), "Error");
    TakeEntry(ParseCddbLog(lines, ALB.Artist.str()));
}

} // namespace tdp
