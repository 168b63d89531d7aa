// The chart copy behind the playlist form's "Chart" button: a progress process over the
// entries of the playlist in the `PLD` buffer that writes each entry's present number into
// its note as the mark "LW:<number>" (the chart reports show last week's position from it).
#include "catalogue/playlists/playlist_chart.h"
#include "catalogue/playlists/playlists.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"

namespace tdp {

namespace {

// The playlist's fields, for the process's filter.
const rt::Bindings& PlaylistNames() {
    static const rt::Bindings* names = [] {
        auto* b = new rt::Bindings();
        rt::BindFields(*b, PlaylistMaster);
        return b;
    }();
    return *names;
}

const ProgressMember& Member() {
    static const ProgressMember m = [] {
        ProgressMember m;
        m.name = tdp::kUpdateChart;
        m.file = &PlaylistDetails;
        m.order = PLA_KeyPlaylistID;
        m.filter = "PLA:PlaylistID = PLD:PlaylistID";
        m.names = &PlaylistNames();
        // Charts are meant to hold 50 entries at most: the bar is full from the 50th on.
        m.amount = [] { return std::int64_t{50}; };
        m.uses = {&PlaylistDetails, &PlaylistMaster};
        m.buffered = {&PlaylistDetails};
        m.status = "Updating Chart";
        m.readErrorSubject = "PlaylistDetails";
        m.confirm = [] {
            return rt::Message("This will copy the current chart standings into the notes "
                               "field to be used as \"last week's chart positions\".",
                               "Warning", rt::Icon::Exclamation, rt::ButtonOk | rt::ButtonCancel,
                               rt::ButtonOk) == rt::ButtonOk;
        };
        m.rule = [] {
            PLA.PlaylistNotes = ChartNote(PLA.PlaylistNotes.str(), PLA.PlaylistSeq.Scaled());
            return true;
        };
        return m;
    }();
    return m;
}

} // namespace

void UpdateChart() {
    RunProgressProcess(Member());
}

} // namespace tdp
