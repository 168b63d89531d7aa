// The diagnostic event log "TDPEvent.LOG": failing CD device commands and the CD player's
// incidents, written only while the setting UseLog is on.
#pragma once

#include "runtime/base/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

// Appends one entry (date d3, time t7, label cut at 30, text at 50) when UseLog is on. The
// file stays open between entries and is closed after every 101st.
void WriteEventLog(std::string_view label, std::string_view text);

// Entries since the log file was opened (shared by every thread).
rt::Byte EventLogEntries();

struct WindowListEntry {
    std::string LINE; // a window title, at most 253 characters
    std::uint32_t HANDLE = 0;
    std::string EXENAME; // never filled
};

// The calling thread's list of window titles.
std::vector<WindowListEntry>& WindowListQueue();

// Adds the titled window with that handle to the calling thread's list; returns 1 so that
// a walk goes on to the last window. Only this program's own windows are walked (see
// CollectOpenWindowTitles): other programs' titles are not ours to log.
rt::Long CollectWindowTitles(std::uint32_t handle, rt::Long value);

// Empties the calling thread's list and collects every open window of this program.
void CollectOpenWindowTitles();

} // namespace tdp
