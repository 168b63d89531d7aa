// The song list of an album wizard's last step: a page-loaded list of one side of the album
// being entered, in track order, over the song file. The album and the side come from the
// wizard (not from the shared buffers, which other windows read into while the wizard waits),
// and the list's column format is kept under the wizard's section as "?Browse:2".
#pragma once

#include "engines/browse_engine.h"
#include "engines/track_sequence.h"
#include "runtime/base/value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Bindings;
class Window;
struct EventRecord;
} // namespace rt

namespace tdp {

class WizardAlbum;

// The wizard's buttons of the song actions (0: the wizard has none).
struct WizardSongButtons {
    int add = 0;
    int copy = 0;
    int edit = 0;
    int remove = 0;
    int editAll = 0;
    int moveUp = 0;
    int moveDown = 0;
    int moveTop = 0;
    int moveBottom = 0;
};

class WizardSongList {
public:
    // The list control `list` on `w`, over the songs of `album` on its current side; Copy,
    // Edit and Delete of `buttons` are enabled only with a song listed. `section` is the
    // position file's section the column format is kept under.
    WizardSongList(rt::Window& w, int list, WizardAlbum& album, WizardSongButtons buttons,
                   std::string section);
    ~WizardSongList();
    WizardSongList(const WizardSongList&) = delete;
    WizardSongList& operator=(const WizardSongList&) = delete;

    // After the window opened: the kept column format and the first page.
    void Opened();
    // Scrolling, selection, focus and size events of the list (true when it was one).
    bool Event(const rt::EventRecord& ev);
    // Reads the page again around the highlighted song (songs were written).
    void Reload();
    // Shows the side from its first song (the side changed).
    void FromTop();
    // Shows the song in the song buffer highlighted (one just added).
    void ShowSong();
    // The list became visible (its step was shown): fills its height.
    void Shown();
    // Reads the highlighted song from the file into the song buffer; false when none.
    bool ReadHighlighted() const;
    // The highlighted song's track number, 0 when none.
    rt::Long HighlightedTrack() const;
    bool Empty() const;
    // Keeps the column format; at close, before the window goes.
    void SaveLayout();

    // The song actions. Each enters the wizard's album into the shared buffers first and
    // leaves the list read again, the buttons that need a song enabled as it has one, and the
    // focus on the list.
    // A song button's Accepted, or Insert, Delete or another alert key on the list: its
    // action taken; false when the event was none of these.
    bool Action(const rt::EventRecord& ev);
    // The song form with the wizard's album, side and mode as its context: Insert, Change or
    // Delete of the highlighted song; an added song is moved after the highlighted one and a
    // deleted one's track number closed up.
    void SongForm(rt::Long request);
    // "Copy": the song form adds a song that starts as the highlighted one.
    void CopySong();
    void Move(SequenceMove direction);
    // Songs of the current side and the sides after it, each through the song form while OK.
    void EditAll();
    // Reads the list again (songs were written elsewhere).
    void Load();

    BrowseEngine& Engine() { return *engine_; }

private:
    rt::Window& w_;
    int list_;
    WizardAlbum& album_;
    WizardSongButtons buttons_;
    std::string section_;
    std::unique_ptr<rt::Bindings> names_;
    BrowseMember member_;
    std::unique_ptr<BrowseSurface> surface_;
    std::unique_ptr<BrowseEngine> engine_;
};

} // namespace tdp
