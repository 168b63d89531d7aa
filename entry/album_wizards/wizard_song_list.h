// The song list of an album wizard's last step: a page-loaded list of one side of the album
// being entered, in track order, over the song file. The album and the side come from the
// wizard (not from the shared buffers, which other windows read into while the wizard waits),
// and the list's column format is kept under the wizard's section as "?Browse:2".
#pragma once

#include "engines/browse_engine.h"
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

class WizardSongList {
public:
    // The list control `list` on `w`; `needRows` are the buttons enabled only with a song
    // listed. `album` and `side` give the album and side shown; `section` is the position
    // file's section the column format is kept under.
    WizardSongList(rt::Window& w, int list, std::vector<int> needRows,
                   std::function<rt::Long()> album, std::function<rt::Byte()> side,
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

    BrowseEngine& Engine() { return *engine_; }

private:
    rt::Window& w_;
    int list_;
    std::string section_;
    std::unique_ptr<rt::Bindings> names_;
    BrowseMember member_;
    std::unique_ptr<BrowseSurface> surface_;
    std::unique_ptr<BrowseEngine> engine_;
};

} // namespace tdp
