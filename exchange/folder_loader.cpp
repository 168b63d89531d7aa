// Songs from the names of the audio files in a folder ("ARTIST - TITLE.WAV", "#05 ...").
#include "core/files.h"
#include "exchange/album_windows.h"
#include "exchange/clipboard_loader.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <QString>
#include <algorithm>
#include <filesystem>

namespace tdp {

namespace {

// Lower case, leading blanks dropped, a capital first and after every blank.
std::string CapitaliseAfterBlanks(const std::string& text) {
    // The text goes through QString so that letters beyond ASCII change case as well. Only a blank
    // starts a new word: "  THE BIG-TIME" becomes "The Big-time".
    QString s = QString::fromStdString(text).toLower();
    int lead = 0;
    while (lead < s.size() && s[lead] == QLatin1Char(' '))
        ++lead;
    s.remove(0, lead);
    for (int i = 0; i < s.size(); ++i)
        if (i == 0 || s[i - 1] == QLatin1Char(' '))
            s[i] = s[i].toUpper();
    return s.toStdString();
}

} // namespace

// False, with `names` emptied, for a blank name or one that is not a folder; a folder without
// files gives true and an empty list. Subfolders are not entered.
bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            names.push_back(entry.path().filename().string());
    // The listing's order gives the track numbers: a fixed one, by name without letter case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = rt::CompareFolded(a, b);
        // Names that differ only in letter case fall back to the plain comparison, so their order
        // does not depend on how the folder was listed.
        return c != 0 ? c < 0 : a < b;
    });
    return true;
}

// Walks from the last name to the first. A song's track is its place among all the names, those
// skipped included: "a - x.mp3", "cover.jpg", "d - y.mp3" give track 3 and then track 1.
std::vector<FolderSong> FolderSongs(const std::vector<std::string>& names,
                                    const std::string& albumArtist) {
    std::vector<FolderSong> songs;
    const bool various = rt::Upper(albumArtist).find("VARIOUS") != std::string::npos;
    for (std::size_t i = names.size(); i >= 1; --i) {
        const std::string& name = names[i - 1];
        if (name.find('-') == std::string::npos)
            continue;
        std::string upper = rt::Upper(name);
        if (upper.find(".MP3") == std::string::npos && upper.find(".WAV") == std::string::npos)
            continue;
        FolderSong song;
        song.track = static_cast<int>(i);
        // The number is the two characters after '#': "#05 ARTIST - TITLE.WAV" gives track 5 and
        // leaves "ARTIST - TITLE.WAV" to be split at its hyphen.
        if (!upper.empty() && upper.front() == '#') {
            song.track = static_cast<int>(rt::TextToInt(upper.substr(1, 2)));
            upper = std::string(rt::LTrim(upper.size() > 3 ? upper.substr(3) : std::string()));
        }
        const std::size_t hyphen = upper.find('-');
        if (various) {
            // The artist ends at the first hyphen within 50 characters. Without one there, find()
            // gives npos and min() takes the whole 50.
            const std::string first50(rt::CutChars(upper, 50));
            song.artist = first50.substr(0, std::min(first50.find('-'), first50.size()));
        } else {
            song.artist = albumArtist;
        }
        song.title = hyphen == std::string::npos ? std::string() : upper.substr(hyphen + 1);
        song.artist = CapitaliseAfterBlanks(song.artist);
        song.title = CapitaliseAfterBlanks(song.title);
        // The extension is sought in lower case because the title has just been put through
        // CapitaliseAfterBlanks(). Everything from it to the end goes, so "Title.mp3" becomes
        // "Title".
        for (const char* ext : {".wav", ".mp3"})
            if (const std::size_t at = song.title.find(ext); at != std::string::npos)
                song.title.erase(at);
        songs.push_back(std::move(song));
    }
    return songs;
}

// The album's record must be current in ALB, as its AlbumID ties the songs to it. Gives -1 when
// the folder is refused, 0 when the flush fails, otherwise the number of songs written.
int WriteFolderSongs(const std::vector<FolderSong>& songs) {
    // A track number is one byte: a folder past track 255 would overwrite the album's first
    // tracks, so it is refused whole.
    int highest = 0;
    for (const FolderSong& s : songs)
        highest = std::max(highest, s.track);
    if (highest > kMostTracks) {
        rt::Message("The folder's audio files run to track " + std::to_string(highest) +
                        "; an album takes at most " + std::to_string(kMostTracks) +
                        " tracks.  Nothing was loaded.",
                    "Error", rt::Icon::None, rt::ButtonOk);
        return -1;
    }
    // One commit for the album, not one per file.
    Tunedeck.Stream();
    Tunedeck.Set(TUN_KEYID);
    // By ID, the first Previous() after Set() reads the last record, so new songs are numbered on
    // from the highest ID; with no record they start at 1.
    rt::Long nextId = Tunedeck.Previous() == 0 ? TUN.ID + 1 : 1;
    int loaded = 0;
    for (const FolderSong& s : songs) {
        bool found = false;
        // Looks for the track on sides 0 to 3 in turn and stops at the first match. That song is
        // updated in place: only its artist and title change, while its ID and side stay.
        for (int side = 0; side <= 3 && !found; ++side) {
            Tunedeck.Clear();
            TUN.AlbumID = ALB.AlbumID;
            TUN.TrackNumber = static_cast<rt::Byte>(s.track);
            TUN.Side = static_cast<rt::Byte>(side);
            found = Tunedeck.Get(TUN_KeyAlbumID) == 0;
        }
        if (!found) {
            // A new song joins side 1 with its album's name, media and file number, as the
            // album's song lists and reports expect.
            Tunedeck.Clear();
            TUN.ID = nextId++;
            TUN.AlbumID = ALB.AlbumID;
            TUN.TrackNumber = static_cast<rt::Byte>(s.track);
            TUN.Side = 1;
            TUN.Album = ALB.Album.str();
            TUN.Media = ALB.Media.str();
            TUN.FileNumber = ALB.FileNumber.str();
        }
        TUN.Artist = s.artist;
        TUN.Title = s.title;
        if ((found ? Tunedeck.Put() : Tunedeck.Add()) != 0) {
            rt::Message("Error updating file:\r" + rt::ErrorText(), "Error", rt::Icon::None,
                        rt::ButtonOk);
            // One failed song does not end the load. If it was new, its ID is already used up and
            // the numbering keeps a gap.
            continue;
        }
        ++loaded;
    }
    // The songs are committed together, so a failed flush counts none of them as loaded.
    if (Tunedeck.Flush() != 0) {
        rt::Message("Error updating file:\r" + rt::ErrorText(), "Error", rt::Icon::None,
                    rt::ButtonOk);
        return 0;
    }
    return loaded;
}

} // namespace tdp
