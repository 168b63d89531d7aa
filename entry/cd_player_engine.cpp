// The CD player's device conversation, poll, identification and buttons.
#include "entry/cd_player_engine.h"

#include "core/calling.h"
#include "core/compile_info.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/warnings.h"
#include "entry/cd_player_times.h"
#include "entry/event_log.h"
#include "entry/read_cd_information.h"
#include "entry/send_mci_command.h"
#include "entry/staged_tracks.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/cd/msf.h"

#include <algorithm>

namespace tdp {

namespace {

// A failed command's error text reads as 0, as any text that is not a number.
rt::Long Number(const std::string& command) {
    return static_cast<rt::Long>(rt::TextToInt(SendMCICommand(command)));
}

// MCI answers an open with a device number; 1 and 2 count as success here, any other text as a
// failure.
bool Opened(const std::string& reply) {
    return reply == "1" || reply == "2";
}

// Reads through the shared buffer and gives it back untouched: nothing yields in between,
// so no other window sees the buffer change.
template <class Record, class Read> bool ReadAside(Record& shared, Record& into, Read read) {
    // The whole record is copied before the read and put back after it, found or not; `into` is
    // written only on success.
    const Record kept = shared;
    const bool found = read();
    if (found)
        into = shared;
    shared = kept;
    return found;
}

} // namespace

namespace {

// A function-local static is built on first use, so the text can be set at any point during
// start-up.
std::function<std::string()>& IncidentVersion() {
    static std::function<std::string()> text;
    return text;
}

} // namespace

void SetIncidentVersion(std::function<std::string()> text) {
    IncidentVersion() = std::move(text);
}

void WriteIncident() {
    CollectOpenWindowTitles();
    for (const WindowListEntry& w : WindowListQueue())
        WriteEventLog("Open Windows", w.LINE);
    const auto& version = IncidentVersion();
    WriteEventLog("Version", version ? version() : CompileInfo.ApplicationName.str());
    WriteEventLog("AppDate", rt::Format(rt::Value(CompileInfo.ChangeDate), "@d1"));
    WriteEventLog("AppTime", rt::Format(rt::Value(CompileInfo.ChangeTime), "@t1"));
    WriteEventLog("EndIncident", std::string(47, '-'));
}

bool CdPlayerEngine::Open() {
    const std::string shared = SendMCICommand("open cdaudio shareable");
    if (!Opened(shared)) {
        WriteEventLog("CDPlayer", "open cdaudio shareable:  " + shared);
        const std::string own = SendMCICommand("open cdaudio");
        if (own != "1") {
            WriteEventLog("CDPlayer", "open cdaudio:  " + own);
            rt::Message("CD player not available.  Ensure that no other program is using the "
                        "CD-ROM drive.",
                        "Error");
            WriteIncident();
            return false;
        }
    }
    deviceOpen = true;
    identify = true;
    // tmsf is the format the device is left in between operations: there "play cdaudio from 5"
    // means track 5, while in ms it would mean 5 milliseconds. Code that switches to ms has to
    // switch back.
    SendMCICommand("set cdaudio time format tmsf");
    status = "(shared mode)";
    return true;
}

void CdPlayerEngine::Close() {
    if (deviceOpen)
        SendMCICommand("close cdaudio");
    deviceOpen = false;
}

void CdPlayerEngine::Tick() {
    if (CDTimer <= 0 || closeRequested)
        return;
    // Poll comes first because it sets `identify` when a disc becomes ready, so a new disc is
    // looked up within the same tick.
    Poll();
    if (identify) {
        identify = false; // adding the disc asks for another identification
        Identify();
    }
}

// Milliseconds become hundredths: a track starting at 215000 ms gets trackStart 21500. The device
// is left in ms, so the caller must set tmsf again.
void CdPlayerEngine::ReadLengths() {
    SendMCICommand("set cdaudio time format ms");
    const std::string n = std::to_string(track);
    trackLength = Number("status cdaudio length track " + n) / 10;
    trackStart = Number("status cdaudio position track " + n) / 10;
}

// Relies on trackStart belonging to the current track, so ReadLengths must have run for it. With
// trackStart 21500 and the disc at 21650, trackPosition is 151: 1.5 seconds plus the 1 that time
// values start from. Track 0 zeroes all four values.
void CdPlayerEngine::ReadPositions() {
    SendMCICommand("set cdaudio time format ms");
    if (track != 0) {
        discPosition = Number("status cdaudio position") / 10;
        trackPosition = discPosition - trackStart + 1;
    } else {
        trackLength = discPosition = trackPosition = trackStart = 0;
    }
    SendMCICommand("set cdaudio time format tmsf");
}

void CdPlayerEngine::Poll() {
    const rt::Time started = rt::ClockNow();
    event.clear();
    mode = SendMCICommand("status cdaudio mode");
    const bool ready = mode == "stopped" || mode == "playing" || mode == "seeking";
    // Holds on the first poll and when the mode goes from "open" to a ready one. previousMode then
    // takes the ready mode, so the block runs once per such change and not on each poll.
    if ((previousMode.empty() || previousMode == "open") && ready) {
        event = "Init";
        identify = true;
        track = Number("status cdaudio current track");
        tracks = Number("status cdaudio number of tracks");
        SendMCICommand("set cdaudio time format ms");
        discLength = Number("status cdaudio length") / 10;
        ReadLengths();
        SendMCICommand("set cdaudio time format tmsf");
    }
    previousMode = mode;

    track = Number("status cdaudio current track");
    // lastTrack changes only in this block, so a track change seen while not playing is caught up
    // on once playing starts. Without the new lengths, ReadPositions below would subtract the
    // previous track's start.
    if (track != lastTrack && mode == "playing") {
        event = "Sync";
        ReadLengths();
        SendMCICommand("set cdaudio time format tmsf");
        FollowTrack();
        lastTrack = track;
    }
    ReadPositions();
    if (trackPosition > trackLength)
        ReadPositions();

    // The lengths and the disc position are plain hundredths, the track position already a
    // time value (hundredths + 1): each is shown as the time value it stands for, so that a
    // track's length reads as the song list shows the same track.
    const auto timeOf = [](rt::Long hundredths) {
        // Zero stays 0 instead of becoming 1, the time value of midnight; 21500 becomes 21501.
        return static_cast<rt::Time>(hundredths > 0 ? hundredths + 1 : 0);
    };
    trackPositionText = ShortTimeText(static_cast<rt::Time>(trackPosition));
    trackLengthText = ShortTimeText(timeOf(trackLength));
    discPositionText = ShortTimeText(timeOf(discPosition));
    discLengthText = ShortTimeText(timeOf(discLength));
    // A length of 0, as with no track, would divide by zero. Position 5000 in a track of 20000
    // gives 25.
    percent = trackLength == 0 ? 0 : static_cast<int>(trackPosition * 100 / trackLength);
    // 100 less the hundredths of a second this poll took: 0.12 seconds gives 88, and more than a
    // second goes below zero.
    performance = 100 - static_cast<int>(rt::ClockNow() - started);
}

// Track numbers can repeat on each side, so the match is limited to the side of the selected row.
// If no row matches, the selection stays where it is.
void CdPlayerEngine::FollowTrack() {
    const rt::Byte side = songs.empty() ? 0 : songs[static_cast<std::size_t>(selected)].Side;
    for (std::size_t i = 0; i < songs.size(); ++i)
        if (songs[i].Side == side && songs[i].TrackNumber == track) {
            selected = static_cast<int>(i);
            return;
        }
}

void CdPlayerEngine::LoadSongs() {
    songs.clear();
    selected = 0;
    if (album.AlbumID == 0)
        return;
    FileUse use{&Tunedeck};
    use.Open();
    const TunedeckRecord kept = TUN;
    Tunedeck.Clear();
    TUN.AlbumID = album.AlbumID;
    Tunedeck.SetAt(TUN_KeyAlbumID, 1);
    int error = 0;
    // The walk ends at the first song of another album, at the end of the file (ErrNoRecord) or at
    // a real read error; only the last is treated as a failure below.
    while ((error = Tunedeck.Next()) == 0 && TUN.AlbumID == album.AlbumID)
        songs.push_back(TUN);
    TUN = kept;
    // A song file that cannot be read leaves nothing to show: the player closes.
    if (error != 0 && error != rt::ErrNoRecord) {
        songs.clear();
        ShowWarningFor(35, "Tunedeck");
        closeRequested = true;
    }
}

void CdPlayerEngine::Refresh() {
    // Loading also puts the selection back on the first row.
    LoadSongs();
}

void CdPlayerEngine::Identify() {
    tracks = Number("status cdaudio number of tracks");
    if (tracks == 0) {
        title = "CD Player";
        return; // a removed disc leaves the list as it was
    }
    // In tmsf the lengths come back as minutes, seconds and frames, the form MSFToTime takes; in
    // ms they would be plain numbers.
    SendMCICommand("set cdaudio time format tmsf");
    rt::Time t[4] = {};
    // Entry 0 is the whole disc, 1 to 3 are the first tracks. A disc with two tracks leaves t[3]
    // at 0, and that 0 goes into the identifier.
    for (int i = 0; i < 4 && i <= tracks; ++i)
        t[i] = rt::cd::MSFToTime(
            SendMCICommand(i == 0 ? std::string("status cdaudio length")
                                  : "status cdaudio length track " + std::to_string(i)));
    const std::string id = CDIdentifierText(static_cast<int>(tracks), t[0], t[1], t[2], t[3]);

    AlbumRecord found;
    const bool known = ReadAside(ALB, found, [&] {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.CDIdentifier = id;
        return Album.Get(ALB_KEYCDIDENTIFIER) == 0;
    });
    if (!known) {
        album = AlbumRecord{};
        identifier.clear();
        songs.clear();
        title = "CD Player";
        // Set once the user has answered No: later unknown discs clear the list without a
        // question, while known ones are still found and shown.
        if (noDetection)
            return;
        const int answer = rt::Message({"Add this CD to the database?", "New CD Found",
                                        rt::Icon::Question, 0, "&Yes|&CDDB|&No", 1});
        if (answer == 1 || answer == 2)
            AddDisc(answer == 2);
        else {
            status = "(no detection)";
            noDetection = true;
        }
        return;
    }
    // Reloading resets the selection to the first row, so it is done only when the disc or its
    // album differs from the one shown.
    const bool changed = identifier != id || album.AlbumID != found.AlbumID;
    album = found;
    identifier = id;
    if (changed)
        LoadSongs();
    title = "CD Player - " + std::string(rt::RTrim(album.Album.str()));
}

// The device stays closed while the wizard runs and is opened again afterwards. `identify` then
// makes the next Tick look the disc up once more, which finds the album if the wizard stored it
// under this identifier.
void CdPlayerEngine::AddDisc(bool lookup) {
    SendMCICommand("stop cdaudio");
    if (deviceOpen)
        SendMCICommand("close cdaudio");
    deviceOpen = false;
    status = "(closed)";
    // Identify has just reset `album`, so the wizard starts from an empty album record and not
    // from what another window left in ALB.
    LendAlbum();
    StartedFromCDPlayer = 1;
    CallProcedure(lookup ? kCDDBWizard : kAlbumWizard);
    // The album wizard never clears the flag; a later wizard would take it as ours.
    StartedFromCDPlayer = 0;
    if (!Opened(SendMCICommand("open cdaudio shareable"))) {
        rt::Message("CD player not available.\rYou may need to eject and re-insert the CD.",
                    "Error");
        closeRequested = true;
        return;
    }
    status = "(shared mode)";
    deviceOpen = true;
    identify = true;
    SendMCICommand("set cdaudio time format tmsf");
    LoadSongs();
}

void CdPlayerEngine::LendSong() const {
    if (!songs.empty())
        TUN = songs[static_cast<std::size_t>(selected)];
}

void CdPlayerEngine::LendAlbum() const {
    ALB = album;
}

void CdPlayerEngine::Previous() {
    // Within about the first three seconds this goes one track back, but not below 1; later it
    // restarts the current track. At position 251 of track 4 it plays track 3, at 1001 track 4
    // again.
    if (trackPosition < 300)
        track = std::max<rt::Long>(track - 1, 1);
    SendMCICommand("play cdaudio from " + std::to_string(track));
}

void CdPlayerEngine::Next() {
    ++track; // past the last track the device refuses, and that is all
    SendMCICommand("play cdaudio from " + std::to_string(track));
}

// Works on the disc position, so a skip can cross into a neighbouring track. From 65430 ms, 1000
// hundredths forward gives (6543 + 1000) * 10 = 75430 ms. The play command must go out before tmsf
// is restored, or its number would be read as a track.
void CdPlayerEngine::Skip(rt::Long hundredths) {
    SendMCICommand("set cdaudio time format ms");
    const rt::Long p = Number("status cdaudio position");
    SendMCICommand("play cdaudio from " + std::to_string((p / 10 + hundredths) * 10));
    SendMCICommand("set cdaudio time format tmsf");
}

void CdPlayerEngine::Play() {
    // Next can count past the last track, so the number is brought back to it here; `tracks` 0
    // means no count is known and nothing is limited.
    if (tracks != 0 && tracks < track)
        track = tracks;
    SendMCICommand("play cdaudio from " + std::to_string(track));
}

void CdPlayerEngine::Stop() {
    SendMCICommand("stop cdaudio");
}

void CdPlayerEngine::Pause() {
    paused = !paused;
    // A play without a position resumes where the device stands.
    SendMCICommand(paused ? "pause cdaudio" : "play cdaudio");
}

void CdPlayerEngine::Seek(int pct) {
    percent = pct;
    SendMCICommand("set cdaudio time format ms");
    trackStart = Number("status cdaudio position track " + std::to_string(track)) / 10;
    // With trackStart 21500, trackLength 20000 and pct 50 the target is 21501 + 10000 = 31501
    // hundredths, sent as 315010 ms. trackLength is the value from the last poll, while the start
    // is read anew above.
    const rt::Long target =
        (trackStart + 1) + static_cast<rt::Long>(pct / 100.0 * static_cast<double>(trackLength));
    SendMCICommand("play cdaudio from " + std::to_string(target * 10));
    SendMCICommand("set cdaudio time format tmsf");
}

void CdPlayerEngine::PlayRow(int row) {
    if (row < 0 || row >= static_cast<int>(songs.size()))
        return;
    selected = row;
    // The device is given the track number alone; Play lowers it to the disc's last track if the
    // row's number is higher.
    track = songs[static_cast<std::size_t>(row)].TrackNumber;
    Play();
}

void CdPlayerEngine::TypeSide(char c) {
    if (songs.empty() || c < '0' || c > '9')
        return;
    const int side = c - '0';
    const auto n = static_cast<int>(songs.size());
    // With rows on sides 1, 1, 2 and the first selected, typing 1 goes to the second row and 1
    // again wraps to the first; 2 goes to the third. This needs a side's rows to be adjacent. A
    // side without rows leaves the selection alone.
    if (songs[static_cast<std::size_t>(selected)].Side == side) {
        // The next track of the same side, or the side's first past its last.
        if (selected + 1 < n && songs[static_cast<std::size_t>(selected + 1)].Side == side) {
            ++selected;
            return;
        }
    }
    for (int i = 0; i < n; ++i)
        if (songs[static_cast<std::size_t>(i)].Side == side) {
            selected = i;
            return;
        }
}

} // namespace tdp
