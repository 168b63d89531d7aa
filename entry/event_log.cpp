// The diagnostic event log "TDPEvent.LOG".
#include "entry/event_log.h"

#include "core/files.h"
#include "core/settings.h"
#include "runtime/base/datetime.h"
#include "runtime/base/picture.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Appends diagnostic entries to the EventLog file while UseLog is on, and collects the titles of
// open windows into a list. The entry count is shared by all threads and starts again whenever the
// log is opened or closed here, while the title lists are kept per thread.
rt::Byte entries = 0;

rt::PerThread<std::vector<WindowListEntry>>& Lists() {
    static rt::PerThread<std::vector<WindowListEntry>> lists;
    return lists;
}

} // namespace

rt::Byte EventLogEntries() {
    return entries;
}

void WriteEventLog(std::string_view label, std::string_view text) {
    if (!UseLog)
        return;
    if (!EventLog.IsOpen()) {
        entries = 0;
        // Only the result 2 leads to creating the file, which then needs a second Open. Other
        // failures fall through to the check below.
        if (EventLog.Open() == 2 && EventLog.Create() == 0)
            EventLog.Open();
        if (!EventLog.IsOpen())
            return; // a log that cannot be written must not stop the program
    }
    ++entries;
    EventLog.Clear();
    EVL.LOGLABEL = label;
    EVL.LOGDATA = text;
    EVL.LOGDATE = rt::Format(rt::Value(rt::Today()), "@d3");
    EVL.LOGTIME = rt::Format(rt::Value(rt::ClockNow()), "@t7");
    EventLog.Add();
    // Reached at entry 101, well within the range of a Byte; the next call finds the log closed
    // and opens it again.
    if (entries > 100) {
        EventLog.Close();
        entries = 0;
    }
}

std::vector<WindowListEntry>& WindowListQueue() {
    return Lists().Get();
}

rt::Long CollectWindowTitles(std::uint32_t handle, rt::Long /*value*/) {
    for (const rt::WindowInfo& w : rt::OpenWindows()) {
        // An untitled window adds nothing, yet the result is still 1, so the caller's walk goes
        // on.
        if (w.handle != handle || w.title.empty())
            continue;
        WindowListEntry e;
        e.LINE = w.title.substr(0, 253);
        e.HANDLE = handle;
        WindowListQueue().push_back(std::move(e));
    }
    return 1;
}

void CollectOpenWindowTitles() {
    WindowListQueue().clear();
    for (const rt::WindowInfo& w : rt::OpenWindows())
        if (CollectWindowTitles(w.handle, 1) != 1)
            break;
}

} // namespace tdp
