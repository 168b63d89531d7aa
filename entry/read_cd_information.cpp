// Reading the disc in the drive: CD identifier, disc id and query text.
#include "entry/read_cd_information.h"

#include "core/files.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "entry/reading_cd_window.h"
#include "entry/send_mci_command.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/cd/mci.h"
#include "runtime/cd/msf.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/thread.h"

#include <optional>
#include <vector>

namespace tdp {

namespace {

// Reads a disc with MCI text commands and stores the result in the album buffer ALB, the thread's
// track queue and the lookup INI. ReadCDInformation opens a Session, checks that the drive is
// ready and its door closed, and has ReadDisc collect the replies in a DiscRead. Storing starts
// only once that is complete. A full read then passes it to StageTracks or WriteSongs, which fill
// the shared record buffers AW and TUN and take the artist from ALB, so ALB must already hold the
// album.
constexpr std::string_view kLookupIni = ".\\DISCAIDE.INI";

struct TrackRead {
    rt::Time time = 0;      // the track's length as a time value
    std::string startFrame; // decimal
};

// The replies of one read, gathered before anything is stored.
struct DiscRead {
    std::string identifier;
    std::string discId;
    std::string query;
    rt::Long totalTime = 0;
    rt::cd::TrackPositionQueue queue;
    std::vector<TrackRead> tracks; // full reads only
};

void Say(bool silent, const std::string& text) {
    if (!silent)
        rt::Message(text, "Error");
}

// The device for the span of one read. A device that was already open (the CD player of
// another window holds it) is used as it is and left open.
class Session {
public:
    explicit Session(bool silent) : silent_(silent) {}
    ~Session() {
        if (opened_)
            SendMCICommand("close cdaudio");
    }
    bool Open() {
        const std::string r = SendMCICommand("open cdaudio shareable");
        // "1" and "2" are the replies that make this session the owner. "Error:1" means already
        // open: the read goes on, but opened_ stays false and the destructor sends no close.
        opened_ = r == "1" || r == "2";
        if (opened_ || r == "Error:1")
            return true;
        Say(silent_, "CD player not available.  Ensure that no other program is using the "
                     "CD-ROM drive.");
        return false;
    }
    // A reply that must not be an error: a failed command in the middle of a read would
    // otherwise be taken for a time or a count, and a wrong identifier stored.
    std::optional<std::string> Ask(const std::string& command) {
        std::string r = SendMCICommand(command);
        if (IsMciError(r)) {
            // A disc the drive cannot describe says why; any other failure gives its code.
            const std::string fault = rt::cd::DiscFault();
            Fail(fault.empty() ? r : fault);
            return std::nullopt;
        }
        return r;
    }
    void Fail(const std::string& why) {
        Say(silent_, "The CD could not be read (" + why + ").  Try again.");
    }

private:
    bool silent_;
    bool opened_ = false;
};

std::string Digits(rt::Time t) {
    return std::to_string(t);
}

} // namespace

rt::cd::TrackPositionQueue& TrackPositionQueue() {
    // Each thread keeps its own queue between calls, until its next successful read replaces it.
    static rt::PerThread<rt::cd::TrackPositionQueue> queues;
    return queues.Get();
}

std::string CDIdentifierText(int tracks, rt::Time disc, rt::Time track1, rt::Time track2,
                             rt::Time track3) {
    // The digits are joined without padding or separators. Twelve tracks with the times 360001,
    // 24001, 18001 and 30001 give "12360001240011800130001", 23 characters; longer results lose
    // their end at 24.
    std::string id = tracks < 10 ? " " + std::to_string(tracks) : std::to_string(tracks);
    id += Digits(disc) + Digits(track1);
    if (tracks > 1)
        id += Digits(track2);
    if (tracks > 2)
        id += Digits(track3);
    return id.substr(0, 24);
}

std::string CDDBQueryText(const std::string& discId, const rt::cd::TrackPositionQueue& q,
                          rt::Long totalTime) {
    std::string text = discId + " " + std::to_string(q.size());
    for (const rt::cd::TrackPosition& t : q)
        text += " " + std::to_string(t.TrackPosition);
    // totalTime counts hundredths of a second. Two tracks starting at frames 150 and 18000 with a
    // total of 240050 give "<id> 2 150 18000 2402".
    text += " " + std::to_string(totalTime / 100 + 2);
    return text.size() > 255 ? std::string(kQueryTooLong) : text;
}

namespace {

// Every MCI read of the disc; nothing when a command failed (its message shown).
std::optional<DiscRead> ReadDisc(Session& s, bool full, ReadingCdWindow& progress) {
    DiscRead d;
    if (!s.Ask("set cdaudio time format tmsf"))
        return std::nullopt;
    const auto count = s.Ask("status cdaudio number of tracks");
    if (!count)
        return std::nullopt;
    const long n = rt::TextToInt(*count);
    // The upper limit also keeps the count within the two characters the identifier gives it.
    if (n < 1 || n > 99) {
        s.Fail("no audio tracks");
        return std::nullopt;
    }
    rt::Time t[4] = {};
    // Index 0 is the whole disc, 1 to 3 the first tracks. A disc with two tracks leaves t[3] at 0,
    // and CDIdentifierText leaves it out.
    for (int i = 0; i < 4 && i <= n; ++i) {
        const auto r = s.Ask(i == 0 ? std::string("status cdaudio length")
                                    : "status cdaudio length track " + std::to_string(i));
        if (!r)
            return std::nullopt;
        t[i] = rt::cd::MSFToTime(*r);
    }
    d.identifier = CDIdentifierText(static_cast<int>(n), t[0], t[1], t[2], t[3]);

    // Start positions are needed as minute, second and frame from the start of the disc; in tmsf
    // they would begin with a track number.
    if (!s.Ask("set cdaudio time format msf"))
        return std::nullopt;
    for (long i = 1; i <= n; ++i) {
        const auto pos = s.Ask("status cdaudio position track " + std::to_string(i));
        if (!pos)
            return std::nullopt;
        const auto len = s.Ask("status cdaudio length track " + std::to_string(i));
        if (!len)
            return std::nullopt;
        d.queue.push_back({static_cast<std::uint32_t>(rt::cd::MSFToFrames(*pos)),
                           static_cast<std::uint32_t>(rt::cd::MSFToFrames(*len))});
    }
    // CDDBDiscID also sets totalTime, so it must run before the query text is built from it.
    d.discId = rt::cd::CDDBDiscID(d.queue, d.totalTime);
    d.query = CDDBQueryText(d.discId, d.queue, d.totalTime);
    if (!s.Ask("set cdaudio time format tmsf"))
        return std::nullopt;
    if (!full)
        return d;

    // Other windows may run from here on, so the replies stay in d and out of the shared buffers.
    rt::Yield();
    progress.Step();
    for (long i = 1; i <= n; ++i) {
        progress.SetLine("Track " + std::to_string(i) + " of " + std::to_string(n));
        const auto len = s.Ask("status cdaudio length track " + std::to_string(i));
        if (!len)
            return std::nullopt;
        d.tracks.push_back({rt::cd::MSFToTime(*len), std::to_string(d.queue[i - 1].TrackPosition)});
        rt::Yield();
        progress.Step();
    }
    const auto length = s.Ask("status cdaudio length");
    if (!length)
        return std::nullopt;
    // Replaces the total that came with the disc id; the query text keeps the earlier one.
    d.totalTime = rt::cd::MSFToTime(*length);
    return d;
}

void StageTracks(const DiscRead& d, rt::Long instance) {
    FileUse use{&AddWizard};
    use.Open();
    AddWizard.Stream();
    for (std::size_t i = 0; i < d.tracks.size(); ++i) {
        const int track = static_cast<int>(i + 1);
        AddWizard.Clear();
        AW.Instance = instance;
        AW.Side = 1;
        AW.Track = track;
        // A track staged before gets only its time renewed, so a title or artist already entered
        // survives a second read.
        if (AddWizard.Get(AW_KeyInstance) == 0) {
            AW.TIME = d.tracks[i].time + 1;
            AddWizard.Put();
            continue;
        }
        // Clear empties the whole record, so the key fields have to be set again before the row is
        // added.
        AddWizard.Clear();
        AW.Instance = instance;
        AW.Side = 1;
        AW.Track = track;
        AW.ARTIST = ALB.Artist.empty() ? std::string_view("Various") : ALB.Artist.str();
        AW.TITLE = "Track " + std::to_string(track);
        AW.TIME = d.tracks[i].time + 1;
        AddWizard.Add();
    }
    AddWizard.Flush();
}

// Steps back from the end of the ID key to the last song; 0 when none can be read, which makes the
// first new ID 1. This overwrites the TUN buffer.
rt::Long HighestSongId() {
    Tunedeck.Set(TUN_KEYID);
    return Tunedeck.Previous() == 0 ? TUN.ID : 0;
}

void WriteSongs(const DiscRead& d) {
    FileUse use{&Tunedeck};
    use.Open();
    Tunedeck.Stream();
    std::string failed;
    std::string error;
    for (std::size_t i = 0; i < d.tracks.size(); ++i) {
        const auto track = static_cast<rt::Byte>(i + 1);
        Tunedeck.Clear();
        TUN.AlbumID = ALB.AlbumID;
        TUN.TrackNumber = track;
        TUN.Side = GLO_Side;
        int rc;
        // A song already on this album, side and track keeps its texts; only the start frame and
        // time change.
        if (Tunedeck.Get(TUN_KeyAlbumID) == 0) {
            TUN.CDDBSTRING = d.tracks[i].startFrame;
            TUN.Time = d.tracks[i].time + 1;
            rc = Tunedeck.Put();
        } else {
            // Asked again for each new song, so the ones just added count: after 41 come 42 and
            // 43. It must precede the filling of TUN, which it overwrites.
            const rt::Long id = HighestSongId() + 1;
            Tunedeck.Clear();
            TUN.ID = id;
            TUN.AlbumID = ALB.AlbumID;
            TUN.TrackNumber = track;
            TUN.Side = GLO_Side;
            TUN.Artist = ALB.Artist.str();
            TUN.Album = ALB.Album.str();
            TUN.Media = ALB.Media.str();
            TUN.FileNumber = ALB.FileNumber.str();
            TUN.ReleaseDate = ALB.ReleaseDate;
            TUN.CategoryID = static_cast<rt::Long>(ALB.CategoryID.Scaled());
            TUN.Title = "Track " + std::to_string(track);
            TUN.Time = d.tracks[i].time + 1;
            TUN.CDDBSTRING = d.tracks[i].startFrame;
            rc = Tunedeck.Add();
        }
        // A failed track does not stop the others. If 3 and 7 fail, the message names "3, 7" with
        // the error text of the last one.
        if (rc != 0) {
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

rt::Long ReadCDInformation(rt::Byte mode, rt::Byte stage) {
    // A set stage overrides the mode: kSilentQuickRead with stage 1 is a full read that shows its
    // messages.
    const bool silent = mode == kSilentQuickRead && !stage;
    const bool full = mode == kFullRead || stage;
    // The read lets other windows run between tracks, and they set ThreadInstance to theirs.
    const rt::Long instance = ThreadInstance;
    Session s(silent);
    if (!s.Open())
        return 0;
    if (SendMCICommand("status cdaudio ready") != "1") {
        // A drive reports an open door as not ready; say which it is.
        Say(silent,
            SendMCICommand({}, 1) == "open" ? "CD player door open." : "CD player not ready.");
        return 0;
    }
    // Asked even after a ready reply, so a drive that calls itself ready with its door open is
    // refused too.
    if (SendMCICommand({}, 1) == "open") {
        Say(silent, "CD player door open.");
        return 0;
    }
    std::optional<DiscRead> d;
    {
        // The inner block closes the progress window before anything is stored; the session lasts
        // until the function returns.
        ReadingCdWindow progress;
        d = ReadDisc(s, full, progress);
    }
    if (!d)
        return 0;

    ALB.CDIdentifier = d->identifier;
    ALB.XCCD = d->discId;
    ALB.CDDBSTRING = d->query;
    ALB.TotalTime = d->totalTime;
    TrackPositionQueue() = d->queue;
    // A query that was too long arrives here, and in ALB.CDDBSTRING, as the kQueryTooLong text, so
    // readers must check for it.
    rt::PutIni(kLookupIni, "CDDB", "CDDB", d->query);
    rt::PutIni(kLookupIni, "Default", "AutomaticMode", CDDBAutomaticMode ? "Y" : "N");
    if (!full)
        return 1;
    // Without staging, an album whose AlbumID is 0 gets no songs, yet the read still returns 1.
    if (stage)
        StageTracks(*d, instance);
    else if (ALB.AlbumID != 0)
        WriteSongs(*d);
    return 1;
}

} // namespace tdp
