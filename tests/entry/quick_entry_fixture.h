// A catalogue folder for the quick album entry: staged tracks, songs and albums put in and
// read back as short texts, and a user (another thread) who works the windows.
#pragma once

#include "cd_fixture.h"
#include "core/calling.h"
#include "core/procedures.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/support/stored_records.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace quickentry {

using namespace tdp;
using User = std::function<void(rt::Window*)>;

// Builds the catalogue the quick-entry tests start from and gives them short calls to put rows in
// and read them back. SetUp sets the shared settings to fixed values, adds two media and blanks
// the record buffers. The helpers that add rows open the file for the length of the call and work
// through the global buffers, so what a test left in a buffer does not survive them. The free
// functions wait for windows that run on other threads.
class QuickEntryDir : public cdtest::CdDir {
protected:
    void SetUp() override {
        CdDir::SetUp();
        // Globals keep what the previous test left in them, so these are set anew before each
        // test.
        SettingsFileName = ".\\DIDod98.INI";
        AutoAddToAlbums = "1";
        AddMode = "1";
        DateFormat = "n4b";
        SongFormMode = 0;
        GLO_Side = 0;
        FormAnswer = "";
        ThreadInstance = 0;
        FileUse use{&Media};
        use.Open();
        for (const char* m : {"CD", "Vinyl"}) {
            Media.Clear();
            MED.Media = m;
            // A failure here returns from SetUp, and gtest then skips the test body.
            ASSERT_EQ(Media.Add(), 0);
        }
        // Without this, a field set by an earlier test could slip into a record that a test writes
        // without setting it.
        Tunedeck.Clear();
        Album.Clear();
        AddWizard.Clear();
        Categories.Clear();
    }

    // Returns void because ASSERT_EQ needs it; a failed add ends only this helper, and the calling
    // test goes on.
    static void Stage(rt::Long instance, int track, const std::string& title,
                      const std::string& artist = "", rt::Long time = 0) {
        FileUse use{&AddWizard};
        use.Open();
        AddWizard.Clear();
        AW.Instance = instance;
        AW.Side = 1;
        AW.Track = track;
        AW.TITLE = title;
        AW.ARTIST = artist;
        AW.TIME = time;
        ASSERT_EQ(AddWizard.Add(), 0) << rt::ErrorText();
    }
    // The staged tracks of an instance as "track artist/title time".
    static std::vector<std::string> Staged(rt::Long instance) {
        FileUse use{&AddWizard};
        use.Open();
        std::vector<std::string> out;
        // Set starts the walk at the beginning of the key, and Next returns nonzero once the
        // records run out. The walk covers the tracks of other instances as well, hence the
        // filter, and overwrites the AW buffer.
        AddWizard.Set(AW_KeyInstance);
        while (AddWizard.Next() == 0)
            if (AW.Instance.Scaled() == instance)
                out.push_back(std::to_string(AW.Track.Scaled()) + " " + AW.ARTIST.str() + "/" +
                              AW.TITLE.str() + " " + std::to_string(AW.TIME));
        return out;
    }
    static void AddSong(rt::Long id, const std::string& title, rt::Long albumId = 0) {
        FileUse use{&Tunedeck};
        use.Open();
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.Title = title;
        TUN.AlbumID = albumId;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    static std::vector<TunedeckRecord> Songs() { return fixture::AllSongs(); }
    static void AddAlbum(rt::Long id, const std::string& artist, const std::string& album,
                         const std::string& cd = "") {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = artist;
        ALB.Album = album;
        ALB.CDIdentifier = cd;
        ASSERT_EQ(Album.Add(), 0);
    }
    static std::vector<AlbumRecord> Albums() { return fixture::AllAlbums(); }
};

// Waits for the window titled `title` on any thread; null after a failure.
inline rt::Window* Await(const std::string& title) {
    return uitest::WaitWindow(title);
}

// Waits until the window is gone.
inline bool Gone(rt::Window* w) {
    return uitest::WaitFor(
        [&] {
            // Compares the pointer with those of the open windows and never follows it, so w may
            // already be destroyed.
            for (const rt::WindowInfo& i : rt::OpenWindows())
                if (i.window == w)
                    return false;
            return true;
        },
        "the window to close");
}

} // namespace quickentry
