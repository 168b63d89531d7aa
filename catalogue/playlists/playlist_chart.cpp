// The chart copy's rule for one playlist entry.
#include "catalogue/playlists/playlist_chart.h"

#include "runtime/base/text.h"

#include <algorithm>

namespace tdp {

std::string ChartNote(std::string_view note, std::int64_t position) {
    std::string text(note);
    if (const auto p = text.find("LW:"); p != std::string::npos) {
        // All the digits go, so a position of 100 or more leaves nothing behind; the blank
        // the previous copy put before the mark goes with it.
        std::size_t end = p + 3;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        const std::size_t begin = p > 0 && text[p - 1] == ' ' ? p - 1 : p;
        text.erase(begin, end - begin);
    }
    const std::string mark = "LW:" + std::to_string(position);
    std::string kept(rt::Trim(text));
    const std::size_t room = kChartNoteLength - std::min(kChartNoteLength, mark.size() + 1);
    if (rt::CharCount(kept) > room)
        kept = std::string(rt::RTrim(rt::CutChars(kept, room)));
    return kept.empty() ? mark : kept + " " + mark;
}

} // namespace tdp
