// The "CD Player" window over CdPlayerEngine: its controls, timer, list and buttons.
#include "entry/cd_player_window.h"

#include "core/calling.h"
#include "core/procedures.h"
#include "core/release_dates.h"
#include "core/settings.h"
#include "core/song_globals.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "entry/cd_player_engine.h"
#include "entry/cd_player_times.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/resizer.h"
#include "runtime/ui/window.h"

#include <QCursor>
#include <QWidget>
#include <memory>

namespace tdp {

namespace {

// Runs the "CD Player" window on top of CdPlayerEngine. IntegratedCDPlayer opens the Album and
// Tunedeck files and runs a Player, which builds the controls, opens the engine and then feeds
// window events to Handle. Handle turns them into engine calls, and Show copies the engine's state
// back into the controls. The song rows are rebuilt when the album or the number of songs changes,
// or when Refresh forces it. The section name below ties the saved window position and list layout
// to this window.
constexpr std::string_view kSection = "IntegratedCDPlayer";

std::string SongsFormat() {
    return "20R(2)|M~Track~C(0)@n3@24R(2)|M~Time~C(0)@t4b@120L(2)|M~Title~@s50@"
           "100L(2)|M~Artist~@s50@40R(2)|M~Release~C(0)@" +
           std::string(rt::RTrim(DateFormat.str())) + "b@";
}

// Fields count from 1, so this is the fifth value pushed in SongRows and the fifth column of
// SongsFormat. Moving the release date in either place means changing this number too.
constexpr int kReleaseField = 5;

// The album's songs, whose release date shows a bare year as the year, and a day as its year
// under Year Only.
class PlayerSongRows : public rt::QueueRows {
public:
    // Gives a text of its own for the release date alone; the other fields answer with nullopt.
    std::optional<std::string> Shown(int row, int field) const override {
        return field == kReleaseField ? ReleaseDateText(Field(row, field), DateFormat.str())
                                      : std::nullopt;
    }
};

// The album's songs as the list shows them.
std::shared_ptr<rt::QueueRows> SongRows(const std::vector<TunedeckRecord>& songs) {
    auto rows = std::make_shared<PlayerSongRows>();
    for (const TunedeckRecord& s : songs) {
        rt::Byte skips = s.Skips;
        rows->rows.push_back({rt::Value(static_cast<int>(s.TrackNumber)), rt::Value(s.Time),
                              rt::Value(SongDisplayTitle(s.Title.str(), s.Mix.str(), skips)),
                              rt::Value(std::string(s.Artist.str())), rt::Value(s.ReleaseDate)});
    }
    return rows;
}

class Player {
public:
    Player() : w_("CD Player", 260, 196) {}

    void Run() {
        Build();
        // Leaves before the window is opened, so there is no layout to save and nothing below has
        // to be undone.
        if (!p_.Open())
            return;
        const std::string positions = PositionFileName.str();
        w_.Open();
        w_.SetMinimumSize(150, 100);
        rt::RestoreWindowPosition(w_, positions, kSection);
        // The designed layout is handed to the restore together with the saved one's key. The
        // section and "?List" must stay the same here and in SaveListFormat below, or a saved
        // layout is not found again.
        designed_ = SongsFormat();
        w_.SetFormat(kCdSongs, rt::RestoreListFormat(positions, kSection, "?List", designed_));
        w_.SetTimer(static_cast<int>(CdPollInterval(CDTimer)));
        Show();
        while (auto ev = w_.Accept()) {
            Handle(*ev);
            // The engine asks for the end through this flag. Posting a close event instead of
            // leaving the loop sends both ways of closing through the same event path to the
            // saving below.
            if (p_.closeRequested)
                w_.Post(rt::Event::CloseWindow);
        }
        // The layout and position are taken from the window itself, so both are saved before it is
        // closed.
        rt::SaveListFormat(positions, kSection, "?List", w_.Format(kCdSongs));
        rt::SaveWindowPosition(w_, positions, kSection);
        w_.Close();
        p_.Close();
    }

private:
    void Build() {
        w_.Resizable().SetWindowIcon("CDPLAY.ICO");
        w_.SetFont("MS Sans Serif", 8);
        // Prompts take their numbers from this counter: the six fields use 40 to 45 and
        // "Performance:" gets 46. Other control numbers must stay clear of that range.
        int prompt = kCdPrompt;
        auto field = [&](int n, const char* text, int x, int y) {
            w_.Prompt(prompt++, text, {x, y, 52, 10});
            w_.String(n, "", {x + 54, y, 30, 10});
        };
        w_.Group(kCdCurrentGroup, "Current", {4, 2, 96, 44});
        field(kCdTrack, "Track:", 8, 12);
        field(kCdTrackPosition, "Track Position:", 8, 22);
        field(kCdDiscPosition, "CD Position:", 8, 32);
        w_.Button(kCdEditSong, "&Edit", {102, 30, 30, 14});
        w_.Group(kCdTotalGroup, "Total", {136, 2, 96, 44});
        field(kCdTracks, "Tracks on CD:", 140, 12);
        field(kCdTrackLength, "Track Length:", 140, 22);
        field(kCdDiscLength, "CD Length:", 140, 32);
        w_.Button(kCdEditAlbum, "Edit", {234, 30, 24, 14});
        w_.String(kCdMode, "", {140, 48, 90, 10});
        w_.Progress(kCdProgress, {4, 60, 252, 10});
        w_.String(kCdProgressText, "click here to locate within the track", {60, 71, 150, 8});
        // Covers exactly the rectangle of the progress bar, so that a click on the bar arrives as
        // kCdRegion and can be measured against the bar's width.
        w_.Region(kCdRegion, {4, 60, 252, 10});
        const char* buttons[] = {"Pre&vious", "&Next", "Bac&k",  "Fo&rward",
                                 "&Play",     "&Stop", "Pa&use", "Cl&ose"};
        // Paired with the captions above by index, so the two arrays must keep the same order and
        // length.
        const int numbers[] = {kCdPrevious, kCdNext, kCdBack,  kCdForward,
                               kCdPlay,     kCdStop, kCdPause, kCdClose};
        // Two rows of four: i = 5, "Stop", gets column 1 and row 1, which is x 68 and y 98.
        for (int i = 0; i < 8; ++i)
            w_.Button(numbers[i], buttons[i], {4 + (i % 4) * 64, 82 + (i / 4) * 16, 60, 14});
        w_.List(kCdSongs, {4, 116, 252, 54})
            .Tip("Tracks on CD")
            .Alert(rt::key::MouseLeft2)
            .Alert(rt::key::Enter)
            .Alert(rt::key::AnyCharacter);
        w_.Group(kCdStatusGroup, "Status", {4, 172, 200, 22});
        w_.Button(kCdSet, "Set", {8, 180, 24, 12});
        w_.Image(kCdPicture, "CDPLAYER.GIF", {34, 180, 12, 12});
        w_.String(kCdStatus, "", {48, 182, 90, 10});
        w_.String(kCdEvent, "", {140, 182, 40, 10});
        w_.Prompt(prompt++, "Performance:", {206, 176, 50, 8});
        w_.String(kCdPerformance, "", {206, 184, 40, 10});
    }

    // Runs after timer ticks as well as after user actions, so the costlier updates, the title,
    // the rows and the chosen row, are made only when they differ from what is shown.
    void Show() {
        w_.SetText(kCdTrack, p_.track == 0 ? "" : std::to_string(p_.track));
        w_.SetText(kCdTrackPosition, p_.trackPositionText);
        w_.SetText(kCdDiscPosition, p_.discPositionText);
        w_.SetText(kCdTracks, std::to_string(p_.tracks));
        w_.SetText(kCdTrackLength, p_.trackLengthText);
        w_.SetText(kCdDiscLength, p_.discLengthText);
        w_.SetText(kCdMode, p_.mode);
        w_.SetText(kCdStatus, p_.status);
        w_.SetText(kCdEvent, p_.event);
        w_.SetText(kCdPerformance, std::to_string(p_.performance));
        w_.SetProgress(kCdProgress, p_.percent);
        if (w_.Title() != p_.title)
            w_.SetTitle(p_.title);
        // Until a disc is identified there is no album of the player's own to edit.
        w_.Enable(kCdEditAlbum, p_.album.AlbumID != 0);
        w_.Enable(kCdEditSong, !p_.songs.empty());
        // Compares the album number and song count, not the texts. An edit that changes a title
        // but not the count goes unnoticed here, which is why Refresh resets shownSongs_ first.
        if (shownAlbum_ != p_.album.AlbumID || shownSongs_ != p_.songs.size()) {
            shownAlbum_ = p_.album.AlbumID;
            shownSongs_ = p_.songs.size();
            w_.SetRows(kCdSongs, SongRows(p_.songs));
        }
        // The engine counts songs from 0 and the list counts rows from 1: selected 2 is row 3. An
        // empty album has no row to choose.
        if (!p_.songs.empty() && w_.Choice(kCdSongs) != p_.selected + 1)
            w_.SetChoice(kCdSongs, p_.selected + 1);
    }

    void Refresh() {
        p_.Refresh();
        // No list can have this many songs, so the comparison in Show fails and the rows are built
        // again.
        shownSongs_ = static_cast<std::size_t>(-1); // reload the rows
        Show();
    }

    // Works through shared state, so the order matters: the engine lends out the album or song,
    // the form mode and request are set, and only then is the form called. The Refresh afterwards
    // makes the list show what was edited.
    void Edit(bool album) {
        if (album)
            p_.LendAlbum();
        else
            p_.LendSong();
        SongFormMode = album ? 1 : 0;
        CallRequest = ChangeRequest;
        CallProcedure(album ? kUpdateAlbum : kUpdateSong);
        Refresh();
    }

    void Handle(const rt::EventRecord& ev) {
        switch (ev.event) {
        case rt::Event::OpenWindow:
            Refresh();
            w_.Select(kCdPrevious);
            return;
        case rt::Event::Timer:
            p_.Tick();
            Show();
            return;
        case rt::Event::GainFocus:
        case rt::Event::Sized:
            Refresh();
            return;
        case rt::Event::NewSelection:
            // Choice 0 means that no row is chosen, and the engine then keeps its earlier
            // selection; row 3 becomes index 2.
            if (ev.control == kCdSongs && w_.Choice(kCdSongs) > 0)
                p_.selected = w_.Choice(kCdSongs) - 1;
            return;
        case rt::Event::AlertKey:
            if (ev.control != kCdSongs)
                return;
            if (ev.keyCode == rt::key::MouseLeft2 || ev.keyCode == rt::key::Enter)
                p_.PlayRow(w_.Choice(kCdSongs) - 1);
            else if (ev.text.size() == 1)
                p_.TypeSide(ev.text[0]);
            Show();
            return;
        case rt::Event::Accepted:
            break;
        default:
            return;
        }
        // Brings the engine's selection in line with the highlighted row before a button acts on
        // it. A click on the progress region leaves the selection as it is.
        if (ev.control != kCdRegion && w_.Choice(kCdSongs) > 0)
            p_.selected = w_.Choice(kCdSongs) - 1;
        switch (ev.control) {
        case kCdPrevious:
            p_.Previous();
            break;
        case kCdNext:
            p_.Next();
            break;
        case kCdBack:
            p_.Back();
            break;
        case kCdForward:
            p_.Forward();
            break;
        case kCdPlay:
            p_.Play();
            break;
        case kCdStop:
            p_.Stop();
            break;
        case kCdPause:
            p_.Pause();
            break;
        case kCdClose:
            w_.Post(rt::Event::CloseWindow);
            break;
        case kCdEditSong:
            Edit(false);
            break;
        case kCdEditAlbum:
            Edit(true);
            break;
        case kCdSet:
            CDSetup();
            Refresh();
            break;
        case kCdRegion: {
            const QWidget* bar = w_.Widget(kCdProgress);
            // The width is a divisor below, so a bar that does not exist or has no width yet is
            // skipped.
            if (bar && bar->width() > 0) {
                const int x = bar->mapFromGlobal(QCursor::pos()).x();
                // Turns the click into a percentage of the bar: x 125 on a bar 500 wide gives 25.
                // The clamp covers a pointer that has moved off the bar by the time the event is
                // handled.
                p_.Seek(std::clamp(x * 100 / bar->width(), 0, 100));
            }
            break;
        }
        default:
            break;
        }
        Show();
    }

    rt::Window w_;
    CdPlayerEngine p_;
    std::string designed_;
    // Together with shownSongs_, starts at a value that matches no real state, so the first Show
    // fills the list even for album 0 without songs.
    rt::Long shownAlbum_ = -1;
    std::size_t shownSongs_ = static_cast<std::size_t>(-1);
};

} // namespace

void IntegratedCDPlayer() {
    ProcedureScope scope;
    // Declared before the player, so the player is destroyed first and the file use outlasts it.
    FileUse use{&Album, &Tunedeck};
    use.Open();
    Player player;
    player.Run();
}

} // namespace tdp
