// "Put Song Data on Clipboard": an album's track list as text on the clipboard.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "exchange/album_windows.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {
// The limit is applied once, to the finished text, so a longer list loses its end.
constexpr std::size_t kListChars = 16234;
enum : int { kIntro = 1, kBreaksCheck, kFilePrompt, kFileEntry, kLookupButton, kOkButton, kCancelButton };
} // namespace

// Builds the header and then a line for each song, in the order given. For artist "Abba", album
// "Gold" and track 1 "SOS", the joined form starts "Album:  Abba - Gold   1.  SOS (" and goes on
// with the time; with line breaks the song stands on its own line.
std::string SongListText(const std::string& albumArtist, const std::string& albumTitle,
                         const std::vector<ListedSong>& songs, bool lineBreaks) {
    std::string text = "Album:  " + std::string(rt::RTrim(albumArtist)) + " - " + albumTitle;
    if (lineBreaks)
        text = std::string(rt::RTrim(text)) + "\r\n";
    for (const ListedSong& s : songs) {
        std::string line;
        // Side 2, track 3 gives "2-3.  "; on side 1 or 0 the same track gives "3.  ".
        if (s.side > 1)
            line = std::to_string(s.side) + "-";
        line += std::to_string(s.track) + ".  ";
        // The artist is named only where it differs from the album's. The two are compared as
        // passed in, before trimming, so letter case and trailing blanks count.
        if (s.artist != albumArtist)
            line += std::string(rt::RTrim(s.artist)) + " - ";
        line += std::string(rt::RTrim(s.title)) + " (" + std::string(rt::Trim(MinutesText(s.time))) + ")";
        // Blanks at the end go first, so a padded album title does not widen the three-blank gap
        // before the next song.
        text = std::string(rt::RTrim(text));
        if (lineBreaks) {
            // The header and the song lines already end in a line break; testing for it avoids an
            // empty line between them.
            if (!text.empty() && text.back() != '\n')
                text += "\r\n";
            text += line + "\r\n";
        } else {
            text += "   " + line;
        }
    }
    // The cut comes before the trim, so a cut that falls after blanks does not leave them at the
    // end.
    return std::string(rt::RTrim(rt::CutChars(text, kListChars)));
}

// An album is chosen by typing its number or through the select procedure, and both ways set
// looked, which OK requires. OK then reads the album again, collects its songs and copies the
// text. The window stays open afterwards, so several albums can be copied in turn until it is
// closed.
void PutSongsOnClipboard() {
    ProcedureScope scope;
    FileUse use{&Tunedeck, &Album};
    use.Open();
    rt::FixedText<30> fileNumber;
    // The box starts ticked; any value but 0 at OK means line breaks.
    rt::Long breaks = 1;
    rt::Window w("Put Song Data on Clipboard", 220, 84);
    w.SetFont("MS Sans Serif", 8);
    w.String(kIntro, "This function will put song information for the selected album onto the clipboard.",
             {6, 6, 208, 18});
    w.Check(kBreaksCheck, "Place carriage returns between songs", breaks, {6, 28, 200, 10});
    w.Prompt(kFilePrompt, "File Number:", {6, 44, 50, 10});
    w.Entry(kFileEntry, fileNumber, "@s30", {58, 43, 120, 11});
    w.Button(kLookupButton, "...", {182, 42, 16, 13});
    w.Button(kOkButton, "&OK", {110, 64, 50, 14}).Default();
    w.Button(kCancelButton, "Cancel", {164, 64, 50, 14});
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, "PutSongsOnClipboard");
    bool looked = false;
    rt::Long response = ResponseCancelled;
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            w.Select(kFileEntry);
            continue;
        }
        if (ev->event != rt::Event::Accepted)
            continue;
        switch (ev->control) {
        case kFileEntry:
            // Leaving the entry blank starts no lookup and shows no message.
            if (rt::Trim(fileNumber.str()).empty())
                break;
            // A failed lookup also withdraws an earlier success, so OK is refused until a number
            // is found.
            looked = LookUpAlbum(fileNumber);
            if (!looked)
                w.Select(kFileEntry);
            w.Display();
            break;
        case kLookupButton:
            Album.Clear();
            ALB.FileNumber = fileNumber.str();
            CallRequest = SelectRequest;
            CallProcedure(kSelectAlbum);
            response = CallResponse;
            if (CallResponse == ResponseCompleted) {
                fileNumber = ALB.FileNumber.str();
                looked = true;
                w.Display();
                // A completed pick goes on to the copy without a second press. The number and
                // looked must be set before this, because the OK case tests both.
                w.Post(rt::Event::Accepted, kOkButton);
            }
            break;
        case kOkButton: {
            w.Update();
            // Only an album looked up by its number is listed, never whatever the buffer holds.
            if (!looked || !ReadAlbum(fileNumber.str())) {
                AlbumNotFound(fileNumber.str());
                w.Select(kFileEntry);
                break;
            }
            std::vector<ListedSong> songs;
            // The key is primed with the album's id and read forward from its first song. Songs of
            // one album stand together in this key, so the first record with another id ends the
            // loop; without that test the list would run on into the next album. An album without
            // songs still puts its header on the clipboard and reports 0.
            Tunedeck.Clear();
            TUN.AlbumID = ALB.AlbumID;
            Tunedeck.SetAt(TUN_KeyAlbumID, 1);
            while (Tunedeck.Next() == 0 && TUN.AlbumID == ALB.AlbumID)
                songs.push_back({TUN.Side, TUN.TrackNumber, TUN.Artist.str(), TUN.Title.str(), TUN.Time});
            rt::SetClipboardText(SongListText(ALB.Artist.str(), ALB.Album.str(), songs, breaks != 0));
            rt::Message("Process complete.\r" + std::to_string(songs.size()) + " file(s) loaded.",
                        "Status", rt::Icon::None, rt::ButtonOk);
            w.Select(kLookupButton);
            break;
        }
        case kCancelButton:
            w.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }
    rt::SaveWindowPosition(w, positions, "PutSongsOnClipboard");
    scope.Respond(response);
}

} // namespace tdp
