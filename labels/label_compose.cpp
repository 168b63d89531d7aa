// Label text composition from an album or a file number.
#include "labels/label_compose.h"

#include "core/settings.h"
#include "core/text_helpers.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <algorithm>

namespace tdp {

namespace {

// Composes a label's description, titles and song listings from an album or a song. Both Compose
// functions read through the shared Tunedeck and Album buffers and put them back on return by a
// BufferGuard. They set the titles, gather song lines from the Tunedeck file up to a limit, and
// pass them to WriteSongLists, which sorts, numbers and joins them. They return false when no song
// was found, by which time the titles in the label have already changed. The two functions at the
// end run them on the current buffers.
constexpr std::string_view kCrLf = "\r\n";

std::string Trimmed(std::string_view s) {
    return std::string(rt::RTrim(s));
}

// Compares without regard to case or trailing blanks, so the padding of a field makes no
// difference.
bool SameUpper(std::string_view a, std::string_view b) {
    return rt::Upper(rt::RTrim(a)) == rt::Upper(rt::RTrim(b));
}

std::string Cut(std::string_view s, std::size_t chars) {
    return std::string(rt::CutChars(s, chars));
}

// The song's line text: its title (and artist) followed by its time.
std::string LineText(const TunedeckRecord& song, std::string text) {
    if (song.Time != 0) {
        // Times count hundredths of a second from 1, with 0 meaning none. A value of 18501 gives
        // 185 seconds, shown as " (3:05)".
        const int seconds = (song.Time - 1) / 100;
        const int minutes = (seconds / 60) % 60; // hours are dropped
        const int rest = seconds % 60;
        text += " (" + std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") +
                std::to_string(rest) + ")";
    } else {
        const std::string& info = song.AdditionalInformation1.str();
        // Without a time, the additional information stands in for it, but only if it has a colon
        // and does not contain "00:00".
        if (info.find(':') != std::string::npos && info.find("00:00") == std::string::npos)
            text += " (" + Trimmed(info) + ")";
    }
    // The cut comes after the time is added, so the 80 characters include it.
    return Cut(text, 80);
}

void AddLine(std::vector<LabelSongLine>& lines, const TunedeckRecord& song, std::string text) {
    LabelSongLine line;
    // Keeps the first digit of the side as a character; WriteSongLists compares it with '1' and
    // '2'.
    line.side = std::to_string(song.Side)[0];
    // A song without a track number takes its place in reading order: with three lines already
    // gathered it becomes 4.
    line.track = song.TrackNumber != 0 ? song.TrackNumber : static_cast<int>(lines.size()) + 1;
    line.text = LineText(song, std::move(text));
    lines.push_back(std::move(line));
}

// Title and artist as the line shows them, in the order the setting asks for.
std::string TitleAndArtist(const TunedeckRecord& song, const LabelTextSettings& settings) {
    const std::string title = Trimmed(song.Title.str());
    const std::string artist = Trimmed(FlipArtistName(song.Artist.str()));
    return settings.artistFirst ? artist + " - " + title : title + " - " + artist;
}

// Keeps the Tunedeck and Album buffers as the caller had them.
class BufferGuard {
public:
    // Copies both records whole; the destructor writes them back on every way out, early returns
    // included.
    BufferGuard() : song_(TUN), album_(ALB) {}
    ~BufferGuard() {
        TUN = song_;
        ALB = album_;
    }
    // A copy would write the buffers back a second time, so copying is ruled out.
    BufferGuard(const BufferGuard&) = delete;
    BufferGuard& operator=(const BufferGuard&) = delete;

private:
    TunedeckRecord song_;
    AlbumRecord album_;
};

// The CD spine and title take the one-line form; the cassette flap and title take the form with
// line breaks, cut to 1024 characters.
void SetTitles(LabelsRecord& label, const std::string& line, const std::string& twoLines) {
    label.CDSPINE = line;
    label.CDTITLE = line;
    label.CASSETTEFLAP = Cut(twoLines, 1024);
    label.CassetteTitle = Cut(twoLines, 1024);
}

} // namespace

LabelTextSettings LabelTextSettings::Current() {
    LabelTextSettings s;
    const std::string& order = LabelArtistTitleOrder.str();
    // Only a setting that begins with a capital A puts the artist first; an empty one means title
    // first.
    s.artistFirst = !order.empty() && order[0] == 'A';
    s.delimiter = GLO_Delimiter.str();
    return s;
}

void WriteSongLists(std::vector<LabelSongLine> lines, LabelsRecord& label,
                    const LabelTextSettings& settings) {
    // Uses the first character of the delimiter and a space, or ". " when the delimiter is blank.
    // A delimiter of ")-" gives ") ".
    const std::string separator =
        (rt::Trim(settings.delimiter).empty() ? std::string(".")
                                              : settings.delimiter.substr(0, 1)) +
        " ";
    // Orders by side, then track, then text, so songs that share a track number still come out in
    // a settled order. The lines were passed by value, so the caller's list is not touched.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        if (a.side != b.side)
            return a.side < b.side;
        if (a.track != b.track)
            return a.track < b.track;
        return a.text < b.text;
    });
    std::string cover, inside, sideA, sideB;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string number = std::to_string(lines[i].track);
        // Pads the number to three places so that the titles line up: track 7 becomes "  7. "
        // before its title, with the default separator.
        if (number.size() < 3)
            number.insert(0, 3 - number.size(), ' ');
        const std::string text = number + separator + lines[i].text;
        auto put = [&](std::string& to) {
            to = i == 0 ? text : Trimmed(to) + std::string(kCrLf) + text;
        };
        put(cover);
        put(inside);
        // A side other than 1 or 2 passes both tests, so a song with side 0 is listed on both
        // cassette sides.
        if (lines[i].side != '2')
            put(sideA);
        if (lines[i].side != '1')
            put(sideB);
    }
    label.CDCoverText = Cut(cover, 3000);
    label.CDINSIDETEXT = Cut(inside, 3000);
    label.CassetteContentsA = Cut(sideA, 3000);
    label.CassetteContentsB = Cut(sideB, 3000);
}

bool ComposeFromAlbum(const AlbumRecord& album, LabelsRecord& label,
                      const LabelTextSettings& settings) {
    // Reading the songs below overwrites the Tunedeck buffer, so the caller's records must be
    // saved before that.
    BufferGuard guard;
    const std::string name = Trimmed(album.Album.str());
    const std::string artist = Trimmed(album.Artist.str());
    const std::string flipped = FlipArtistName(album.Artist.str());
    label.LABELDESCRIPTION = name + " - " + flipped;
    label.ALBUMID = album.AlbumID;
    // An album by "Various", in any case, is titled by its name alone.
    if (rt::Upper(artist) == "VARIOUS")
        SetTitles(label, name, name);
    else if (settings.artistFirst)
        SetTitles(label, artist + " - " + album.Album.str(),
                  artist + std::string(kCrLf) + album.Album.str());
    else
        SetTitles(label, name + " - " + flipped, name + std::string(kCrLf) + flipped);

    std::vector<LabelSongLine> lines;
    Tunedeck.Clear();
    TUN.Album = album.Album.str();
    TUN.Artist = album.Artist.str();
    TUN.AlbumID = album.AlbumID;
    // Starts at the songs with this album id, using just the first part of the key; the loop ends
    // at the first record with another id.
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    // The limit is tested first, so no further record is read once it is reached, and the buffer
    // is looked at only after a successful read.
    while (lines.size() < kLabelMaxSongLines && Tunedeck.Next() == 0 &&
           TUN.AlbumID == album.AlbumID) {
        std::string text = Trimmed(TUN.Title.str());
        // The artist is named only where it differs from the album's, so on an album by one artist
        // the lines show titles alone.
        if (!SameUpper(TUN.Artist.str(), album.Artist.str()))
            text = TitleAndArtist(TUN, settings);
        AddLine(lines, TUN, std::move(text));
    }
    // Leaves the song listings and the image name as they were, although the description, album id
    // and titles are already new.
    if (lines.empty())
        return false;
    WriteSongLists(std::move(lines), label, settings);
    label.IMAGENAME = album.AssociatedImage.str();
    return true;
}

bool ComposeFromSong(const TunedeckRecord& song, LabelsRecord& label,
                     const LabelTextSettings& settings) {
    BufferGuard guard;
    // A label made from a song is tied to no album, so an earlier id must not remain.
    label.ALBUMID = 0;
    const std::string album = Trimmed(song.Album.str());
    const std::string flipped = Trimmed(FlipArtistName(song.Artist.str()));
    std::vector<LabelSongLine> lines;
    // A file number, when there is one, decides the titles and the grouping; otherwise album and
    // artist do.
    if (!rt::Trim(song.FileNumber.str()).empty()) {
        const std::string number = "File Number " + song.FileNumber.Padded();
        label.LABELDESCRIPTION = "File Number " + song.FileNumber.str();
        if (settings.artistFirst)
            SetTitles(label, number + " " + flipped + " - " + song.Album.str(),
                      number + std::string(kCrLf) + flipped + " - " + song.Album.str());
        else
            SetTitles(label, number + " " + album + " - " + flipped,
                      number + std::string(kCrLf) + album + std::string(kCrLf) + flipped);
        Tunedeck.Clear();
        TUN.Media = song.Media.str();
        TUN.FileNumber = song.FileNumber.str();
        Tunedeck.SetAt(TUN_SongsByMedia, 2);
        while (lines.size() < kLabelMaxSongLines && Tunedeck.Next() == 0 &&
               rt::EqualFolded(TUN.Media.str(), song.Media.str()) &&
               rt::EqualFolded(TUN.FileNumber.str(), song.FileNumber.str()))
            AddLine(lines, TUN, TitleAndArtist(TUN, settings));
    } else {
        if (settings.artistFirst) {
            label.LABELDESCRIPTION = flipped + " - " + song.Album.str();
            SetTitles(label, flipped + " - " + song.Album.str(),
                      flipped + std::string(kCrLf) + song.Album.str());
        } else {
            label.LABELDESCRIPTION = album + " - " + FlipArtistName(song.Artist.str());
            SetTitles(label, album + " - " + FlipArtistName(song.Artist.str()),
                      album + std::string(kCrLf) + FlipArtistName(song.Artist.str()));
        }
        // The album and artist to stay within are this function's own: the Album buffer
        // belongs to whichever window loaded it.
        TUN = song;
        Tunedeck.SetAt(TUN_SongsByAlbum);
        while (lines.size() < kLabelMaxSongLines && Tunedeck.Next() == 0 &&
               rt::EqualFolded(TUN.Album.str(), song.Album.str()) &&
               rt::EqualFolded(TUN.Artist.str(), song.Artist.str()))
            AddLine(lines, TUN, Trimmed(TUN.Title.str()));
    }
    if (lines.empty())
        return false;
    WriteSongLists(std::move(lines), label, settings);
    // The picture of the song's own album, when it has one.
    label.IMAGENAME.Clear();
    // Without an album id, or when the album cannot be read, the image name stays empty and does
    // not keep the previous label's picture.
    if (song.AlbumID != 0) {
        // Overwrites the Album buffer for the lookup; the guard restores it on return.
        Album.Clear();
        ALB.AlbumID = song.AlbumID;
        if (Album.Get(ALB_KEYALBUMID) == 0)
            label.IMAGENAME = ALB.AssociatedImage.str();
    }
    return true;
}

void ShowTextUpdated() {
    rt::Message("The text has been updated to use this information.", "Processing Complete",
                rt::Icon::None, rt::ButtonOk);
}

void ComposeLabelFromAlbum() {
    // The message appears only after success; when no songs are found the function ends silently.
    // The result stays in the LAB buffer and is not written to the file here.
    if (ComposeFromAlbum(ALB, LAB, LabelTextSettings::Current()))
        ShowTextUpdated();
}

void ComposeLabelFromFileNumber() {
    if (ComposeFromSong(TUN, LAB, LabelTextSettings::Current()))
        ShowTextUpdated();
}

} // namespace tdp
