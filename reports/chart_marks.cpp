// The chart of a playlist used as a hit list, shared by two reports.
#include "reports/chart_marks.h"

#include "core/files.h"
#include "core/relations.h"
#include "core/warnings.h"
#include "engines/track_sequence.h"

#include <cctype>

namespace tdp {

// Supplies the figures of a hit list: last week's place out of an entry's notes, the mark of its
// movement, and a fresh numbering of the stored entries. The text LastWeekText returns is what
// ChartMark expects, including "--" for no place.
std::string LastWeekText(std::string_view notes) {
    const auto at = notes.find("LW:");
    if (at == std::string_view::npos)
        return "--";
    std::string digits;
    for (std::size_t i = at + 3;
         i < notes.size() && std::isdigit(static_cast<unsigned char>(notes[i])); ++i)
        digits += notes[i];
    return digits.empty() ? "--" : digits;
}

std::string ChartMark(std::int64_t thisWeek, std::string_view lastWeek) {
    std::int64_t last = 0;
    // One character that is no digit makes the whole text count as 0, and no place from 1 up is
    // below or equal to that, so the mark stays blank.
    for (char c : lastWeek) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            last = 0;
            break;
        }
        last = last * 10 + (c - '0');
    }
    std::string mark = " ";
    // From 15, place 4 gives "*" because 4 < 5, while place 5 gives "^".
    if (thisWeek < last)
        mark = thisWeek < last - 10 ? "*" : "^";
    if (last == thisWeek)
        mark = "=";
    return mark;
}

bool NumberChartEntries(rt::Long playlistId) {
    SequenceGroup group;
    group.file = &PlaylistDetails;
    group.key = PLA_KeyPlaylistID;
    group.groupFields = 1;
    group.highest = 99999999999;
    // The renumbering must join the transaction begun below, so that one commit covers every
    // entry.
    group.ownTransaction = false;
    PlaylistDetails.Clear();
    PLA.PlaylistID = playlistId;
    bool ok = rt::BeginTransaction(group.wait, {&PlaylistDetails}) == 0;
    if (ok) {
        const SequenceResult r = RenumberSequence(group, 1);
        ok = r.outcome != SequenceOutcome::Failed;
        if (ok && rt::CommitTransaction() != 0)
            ok = false;
        if (!ok)
            SaveRelationError(); // keeps the cause for the warning, then rolls back
    }
    PlaylistDetails.Clear();
    if (!ok)
        ShowWarning(31, "PlaylistDetails", "Put");
    return ok;
}

} // namespace tdp
