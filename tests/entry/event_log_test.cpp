// The CD player's event log "TDPEvent.LOG".
#include "cd_fixture.h"
#include "entry/event_log.h"
#include "runtime/ui/window.h"

#include <filesystem>

namespace {

using namespace tdp;

// Checks the event log, which is written only while UseLog is set, and the collecting of window
// titles into a shared queue. The log stays open between entries, so the tests close it before
// reading its lines back.
class EventLogTest : public cdtest::CdDir {};

TEST_F(EventLogTest, OffWritesNothing) {
    WriteEventLog("Label", "Text");
    EXPECT_FALSE(EventLog.IsOpen());
    EXPECT_FALSE(std::filesystem::exists("TDPEvent.LOG"));
}

TEST_F(EventLogTest, EntriesAtFixedColumnsAndCut) {
    UseLog = 1;
    WriteEventLog(std::string(35, 'L'), std::string(45, 'x') + "abcdefghij");
    WriteEventLog("Short", "");
    EventLog.Close();
    const auto lines = cdtest::Lines("TDPEvent.LOG");
    ASSERT_EQ(lines.size(), 2u);
    // The label is cut from 35 to 30 characters and the text from 55 to 50, which leaves 45 x and
    // "abcde". The first 22 columns are skipped.
    EXPECT_EQ(lines[0].substr(22), std::string(30, 'L') + std::string(45, 'x') + "abcde");
    EXPECT_EQ(lines[1].substr(22), "Short");
}

TEST_F(EventLogTest, ClosedAfterEvery101stEntry) {
    UseLog = 1;
    for (int i = 1; i <= 100; ++i)
        WriteEventLog("n", std::to_string(i));
    EXPECT_TRUE(EventLog.IsOpen());
    WriteEventLog("n", "101");
    EXPECT_FALSE(EventLog.IsOpen());
    // Closing also resets the count. The next entry reopens the file and appends, hence 102 lines
    // at the end.
    EXPECT_EQ(EventLogEntries(), 0);
    WriteEventLog("n", "102");
    EXPECT_TRUE(EventLog.IsOpen());
    EXPECT_EQ(EventLogEntries(), 1);
    EventLog.Close();
    EXPECT_EQ(cdtest::Lines("TDPEvent.LOG").size(), 102u);
}

TEST_F(EventLogTest, WindowTitlesAreOurOwn) {
    std::vector<std::string> titles;
    uitest::RunProgram([&] {
        rt::Window a("First Window", 100, 50);
        a.Open();
        rt::Window b("", 100, 50);
        b.Open();
        // This entry must be gone after collecting, and the untitled window must add none.
        WindowListQueue().push_back({"stale", 0, {}});
        CollectOpenWindowTitles();
        for (const WindowListEntry& e : WindowListQueue())
            titles.push_back(e.LINE);
        EXPECT_EQ(CollectWindowTitles(999999, 1), 1);
    });
    EXPECT_EQ(titles, std::vector<std::string>{"First Window"});
}

} // namespace
