// The CD player's short time texts and the window that sets its poll interval.
#include "entry/cd_player_times.h"

#include "core/procedures.h"
#include "core/settings.h"
#include "core/settings_writer.h"
#include "core/start.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <cstdio>

namespace tdp {

// Turns time values into short texts, derives the player's timer interval, and lets the user
// choose CDTimer in a small window. A time is stored as hundredths plus one, so 0 is free to mean
// "no time" and gives an empty text; 18501 becomes 185 seconds, then "00:03:05", then "3:05".
// CDSetup works directly on the shared CDTimer and keeps its former value at hand until OK is
// pressed.
std::string ShortTimeText(rt::Time t) {
    if (t == 0)
        return {};
    const long seconds = (static_cast<long>(t) - 1) / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    std::string text(buf);
    // Stopping at four characters keeps the minute digit: 7 seconds goes from "00:00:07" to
    // "0:07", while "01:02:03" loses just its first zero.
    while (text.size() > 4 && (text[0] == '0' || text[0] == ':'))
        text.erase(0, 1);
    return text;
}

rt::Long CdPollInterval(rt::Long cdTimer) {
    return cdTimer > 10 ? cdTimer : 150;
}

namespace {

enum : int { kCdSetupGroup = 1, kCdSetupOk = 20, kCdSetupCancel = 21, kCdSetupChoice = 30 };

} // namespace

void CDSetup() {
    ProcedureScope scope;
    // Cancel gives back only this window's setting: reloading every setting would also undo
    // what other windows changed and have not saved yet.
    const rt::Long previous = CDTimer;
    rt::Window w("CD Player Preferences", 170, 86);
    w.SetFont("MS Sans Serif", 8);
    w.Option(kCdSetupGroup, "Check CD Status Every n 100ths of a Second", CDTimer, {6, 4, 158, 54});
    // Three columns, filled row by row: the sixth choice (i = 5) lands at x 104, y 29. That is the
    // 0 entry, whose wider "Do Not Check" still fits because it stands in the last column.
    for (int i = 0; i < 8; ++i) {
        const rt::Long v = kCdTimerChoices[i];
        const std::string text = v == 0 ? "Do Not Check" : std::to_string(v);
        w.Radio(kCdSetupChoice + i, kCdSetupGroup, text,
                {12 + (i % 3) * 46, 16 + (i / 3) * 13, v == 0 ? 56 : 40, 10})
            .Value(std::to_string(v));
    }
    w.Button(kCdSetupOk, "&OK", {62, 64, 48, 14}).Icon("ok.ico").Default();
    w.Button(kCdSetupCancel, "Cancel", {114, 64, 48, 14}).Icon("cancel.ico");
    const std::string positions = PositionFileName.str();
    w.Open();
    rt::RestoreWindowPosition(w, positions, "CDSetup");
    w.Display();
    // Set by OK alone, so closing the window in another way puts the previous CDTimer back just as
    // Cancel does.
    bool saved = false;
    while (auto ev = w.Accept()) {
        if (ev->event != rt::Event::Accepted)
            continue;
        if (ev->control == kCdSetupOk) {
            w.Update();
            SettingsWriter settings;
            settings.Put("CDTimer", std::to_string(CDTimer));
            settings.ReportFailure();
            saved = true;
            w.Post(rt::Event::CloseWindow);
        } else if (ev->control == kCdSetupCancel) {
            w.Post(rt::Event::CloseWindow);
        }
    }
    if (!saved)
        CDTimer = previous;
    rt::SaveWindowPosition(w, positions, "CDSetup");
    w.Close();
}

} // namespace tdp
