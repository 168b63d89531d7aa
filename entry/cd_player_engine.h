// What the CD player window computes: opening the device, the timed poll, identifying the
// disc as an album, the transport buttons and the song list's rows. The player keeps its own
// album and song copies, so that its timer never writes the record buffers that forms and
// wizards of other windows are editing.
#pragma once

#include "core/files.h"
#include "runtime/base/value.h"

#include <functional>
#include <string>
#include <vector>

namespace tdp {

class CdPlayerEngine {
public:
    // Opens the device, shared first; false (after the log entries, the message and the
    // incident entries) when it cannot be had.
    bool Open();
    // Closes the device when this player has it open.
    void Close();

    // A timer event: nothing at CDTimer 0; else a poll, then the identification when due.
    void Tick();
    void Poll();
    void Identify();

    void Previous();
    void Next();
    void Back() { Skip(-1000); }
    void Forward() { Skip(1000); }
    void Play();
    void Stop();
    void Pause();
    void Seek(int percent); // a click on the progress region
    void PlayRow(int row);  // a list row accepted
    // A typed side digit: steps through the side's tracks and wraps, or jumps to that side.
    void TypeSide(char c);

    // The shared buffers take the player's selected song or its album, right before a form
    // or a wizard of this thread is called.
    void LendSong() const;
    void LendAlbum() const;
    // Reloads the list after a form changed the catalogue.
    void Refresh();

    bool closeRequested = false; // the window must close (the device is gone)
    std::string title = "CD Player";
    std::string mode, previousMode, status, event;
    rt::Long track = 0, tracks = 0;
    rt::Long trackStart = 0, trackLength = 0, trackPosition = 0;
    rt::Long discLength = 0, discPosition = 0;
    int percent = 0;
    int performance = 100;
    std::string trackPositionText, trackLengthText, discPositionText, discLengthText;
    bool identify = false, deviceOpen = false, paused = false, noDetection = false;
    rt::Long lastTrack = 0;
    std::string identifier;            // of the album found last
    AlbumRecord album;                 // the disc's album; AlbumID 0 until one is found
    std::vector<TunedeckRecord> songs; // its songs in side and track order
    int selected = 0;                  // 0-based row; meaningful when songs is not empty

private:
    void ReadLengths();
    void ReadPositions();
    void Skip(rt::Long hundredths);
    void AddDisc(bool lookup);
    void LoadSongs();
    void FollowTrack();
};

// The incident entries of the event log: this program's open windows, the version and the
// build's date and time, and the closing line.
void WriteIncident();
// Where the incident's version comes from: the shell's version text, which the program hands
// over at start (the entry areas sit below the shell). Without it, the application's name.
void SetIncidentVersion(std::function<std::string()> text);

} // namespace tdp
