// The disc entry that the lookup program leaves in "CDDB_LOG.TXT" (the CD-database entry
// text format), read into titles, artists and notes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

struct CddbTrack {
    bool titled = false;
    std::string title, artist;
    bool noted = false;
    std::string notes; // line breaks as CR LF
};

struct CddbEntry {
    bool titled = false;
    std::string artist, album;
    std::string notes;
    std::map<int, CddbTrack> tracks; // by track number (index + 1)
};

// Reads the first entry of the log. Lines that continue a field are joined as they stand
// (a blank at the cut is kept) before " / " splits artist from title; a line repeating the
// one before it is read once; a disc title after the first track title ends the entry.
// `albumArtist` is the artist already on the album, for a log without a disc title.
CddbEntry ParseCddbLog(const std::vector<std::string>& lines, std::string_view albumArtist = {});

// Lower case with a capital at the start and after each blank, "-", "(", ".", "&" and "/";
// leading blanks removed.
std::string ProperCase(std::string_view text);

// ProperCase over TUN.Artist, ALB.Artist, ALB.Album, TUN.Title and TUN.Album.
void ProperCaseNames();

} // namespace tdp
