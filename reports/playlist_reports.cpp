// The playlist reports' records and the basic playlist and top-40 procedures.
#include "reports/playlist_reports.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "core/warnings.h"
#include "reports/chart_marks.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/song_list_layouts.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"

namespace tdp {

namespace {

// Reads one playlist's entries joined to their songs and runs the basic playlist and the chart
// from them. RunPlaylistReport settles the preview question, opens the files, picks the layout and
// hands RunReportJob a function that creates this source. The first Fetch opens the view; each
// successful one then lets Describe work out the texts that Field later answers by name.
// Everything hangs on global record buffers: PLD must hold the wanted playlist beforehand, and
// Field speaks of the entry read last.
class PlaylistEntries : public RecordSource {
public:
    // Binds the three files' fields first, because the filter and Field look names up there. Each
    // entry finds its song through the ID it stores. The key order set here stands unless Open is
    // given another.
    PlaylistEntries(PlaylistReportKind kind, rt::Date runDate, const std::string& order)
        : kind_(kind), view_(PlaylistDetails), runDate_(runDate), order_(order) {
        rt::BindFields(names_, Tunedeck);
        rt::BindFields(names_, PlaylistDetails);
        rt::BindFields(names_, PlaylistMaster);
        view_.Order(PLA_KeyPlaylistID);
        view_.Join(Tunedeck, TUN_KEYID, {PlaylistDetails.Decl().FieldIndex("ID")});
    }

    // Counts the records of the whole PlaylistDetails file, not just those the playlist filter
    // lets through.
    long Total() override { return static_cast<long>(PlaylistDetails.Records()); }

    bool Fetch() override {
        if (!opened_ && !Open())
            return false;
        // Open returns true even when the view failed, so the failure arrives here as 37: the user
        // sees warning 36 from Open, then 35, and the report gets no record. Code 33 ends the
        // reading without a warning.
        const int err = failed_ ? 37 : view_.Next();
        if (err == 33)
            return false;
        if (err != 0) {
            tdp::ShowWarningFor(35, "PlaylistDetails");
            return false;
        }
        Describe();
        return true;
    }

    // The worked-out names are tried before the bound fields. The category is answered from the
    // lookup for the basic playlist only; in the other kinds that name falls through to the
    // bindings.
    rt::Value Field(std::string_view name) override {
        if (name == kRunDateField)
            return rt::Value(static_cast<std::int64_t>(runDate_));
        if (name == kLastWeekField)
            return rt::Value(lastWeek_);
        if (name == kDirectionField)
            return rt::Value(direction_);
        if (name == kFormattedTimeField)
            return rt::Value(formattedTime_);
        if (name == kCategoryNameField && kind_ == PlaylistReportKind::Basic)
            return rt::Value(category_);
        // The chart prints the place it gave the entry, stored or not.
        if (kind_ != PlaylistReportKind::Basic && rt::EqualFolded(name, "PLA:PlaylistSeq"))
            return rt::Value(static_cast<std::int64_t>(counter_));
        return names_.Get(name);
    }

private:
    // At the first read: a chart numbers its playlist first (the whole of it, so that a
    // cancel part-way leaves no old numbers behind), then the view opens.
    bool Open() {
        // Set before anything can fail, so numbering and opening are tried once and not again at
        // the next Fetch.
        opened_ = true;
        if (kind_ != PlaylistReportKind::Basic)
            NumberChartEntries(PLD.PlaylistID);
        // Order, filter and opening run in turn, and the first failure skips the rest. An empty
        // order_ keeps the key order from the constructor.
        int rc = 0;
        if (!order_.empty() && view_.Order(order_) != 0)
            rc = 36;
        if (rc == 0 && view_.Filter("PLA:PlaylistID = PLD:PlaylistID", names_) != 0)
            rc = 36;
        if (rc == 0)
            rc = view_.Open();
        if (rc != 0) {
            tdp::ShowWarningPlain(36);
            failed_ = true;
        }
        return true;
    }

    // What the entry prints besides its fields.
    void Describe() {
        // Counts only entries really read, so the first one is number 1.
        ++counter_;
        tdp::ReportTimeText(TUN.Time);
        // ReportTimeText leaves its result in a shared global, so it is copied at once.
        formattedTime_ = tdp::FormattedTime.str();
        if (kind_ == PlaylistReportKind::Basic) {
            // The song's category by its id; blank when there is none.
            category_.clear();
            Categories.Clear();
            CAT.CategoryID = rt::Decimal<11>(TUN.CategoryID);
            // Without an open Categories file or a matching id, the text stays blank as cleared
            // above, not the previous song's category.
            if (Categories.IsOpen() && Categories.Get(CAT_KeyCategoryID) == 0)
                category_ = CAT.Category.str();
            return;
        }
        lastWeek_ = LastWeekText(PLA.PlaylistNotes.str());
        // Needs lastWeek_ of this same entry, so it has to follow the line above.
        direction_ = ChartMark(counter_, lastWeek_);
    }

    PlaylistReportKind kind_;
    rt::Bindings names_;
    rt::View view_;
    rt::Date runDate_;
    std::string order_;
    bool opened_ = false;
    bool failed_ = false;
    long counter_ = 0;
    std::string lastWeek_ = "  ";
    std::string direction_ = " ";
    std::string formattedTime_;
    std::string category_;
};

// The basic playlist and the chart: the question, the files, the run.
void RunPlaylistReport(PlaylistReportKind kind) {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    ReportJob job;
    job.previewFrom = PreviewSource::Ask;
    // Asked before any file is opened, so a cancel has only the response to set.
    if (!DecidePreview(job)) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    tdp::CallRequest = 0;
    tdp::CallResponse = 0;
    tdp::FileUse files;
    files.Add(Tunedeck);
    files.Add(PlaylistDetails);
    files.Add(PlaylistMaster);
    if (kind == PlaylistReportKind::Basic)
        files.Add(Categories);
    files.Open();

    job.model = kind == PlaylistReportKind::Basic ? PlaylistLayout(tdp::UDKPrompt.str())
                                                  : Top40Layout(tdp::Logo.str());
    const rt::Date today = rt::Today();
    // Passes no order, so both reports print in playlist order. The date is taken once, outside
    // the function.
    job.open = [kind, today] { return OpenPlaylistEntries(kind, today); };
    job.onOpen = [](rt::print::ReportModel& m) {
        rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
    };
    scope.Respond(RunReportJob(job));
}

} // namespace

std::unique_ptr<RecordSource> OpenPlaylistEntries(PlaylistReportKind kind, rt::Date runDate,
                                                  const std::string& order) {
    return std::make_unique<PlaylistEntries>(kind, runDate, order);
}

void ReportPlaylist() {
    RunPlaylistReport(PlaylistReportKind::Basic);
}

void ReportTop40() {
    RunPlaylistReport(PlaylistReportKind::Chart);
}

} // namespace tdp
