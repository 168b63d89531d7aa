// The report-wizard reports: albums, songs and the songs of a playlist, each laid out in the
// column chooser at every run; and the registration of these and the playlist reports.
#include "reports/wizard_reports.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/query_fields.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/warnings.h"
#include "reports/display_strings.h"
#include "reports/playlist_reports.h"
#include "reports/report_frame.h"
#include "reports/song_list_layouts.h"
#include "reports/wizard_layouts.h"
#include "runtime/base/message.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/querywiz/wizard.h"

namespace tdp {

namespace {

// A song the lists leave out: an artist holding "(*)", a title holding "(Skips)" (letter
// case as written), or either flag set.
bool Skipped() {
    // Tests the song record last read into TUN, so it has a meaning only after a Fetch from the
    // song file. The conditions match kSkipRule, which the view-based lists apply, and the two
    // must change together.
    return TUN.Artist.str().find("(*)") != std::string::npos ||
           TUN.Title.str().find("(Skips)") != std::string::npos || TUN.Skips != 0 ||
           TUN.DoNotPlay != 0;
}

// The records of the albums and songs reports: the file in the chosen order (its key order
// without one), filtered by the query.
class WizardRecords : public RecordSource {
public:
    WizardRecords(rt::DataFile& file, const rt::Key& key, const std::string& order,
                  const std::string& filter, bool songs, rt::Date runDate)
        : file_(file), view_(file), songs_(songs), runDate_(runDate) {
        // The filter names fields through these bindings, so they are bound before Filter runs.
        rt::BindFields(names_, file);
        view_.Order(key);
        // A step runs only when those before it succeeded, and a failure in any of them leads to
        // the same warning 36.
        int rc = order.empty() ? 0 : view_.Order(order);
        if (rc == 0 && view_.Filter(filter, names_) != 0)
            rc = 36;
        if (rc == 0)
            rc = view_.Open();
        // The failure is not thrown; failed_ makes the first Fetch report a read error and end the
        // records.
        if (rc != 0) {
            tdp::ShowWarningPlain(36);
            failed_ = true;
        }
    }

    // The size of the whole file, so with a query fewer records may be fetched than this says.
    long Total() override { return static_cast<long>(file_.Records()); }

    bool Fetch() override {
        // 37 stands in for a read result when the view did not open, so the view is not read and
        // warning 35 follows. 33 is the end of the records and ends them without a warning.
        const int err = failed_ ? 37 : view_.Next();
        if (err == 33)
            return false;
        if (err != 0) {
            tdp::ShowWarningFor(35, file_.Label());
            return false;
        }
        return true;
    }

    // Left-out songs are read and counted, not printed.
    RecordStatus Classify() override {
        // Albums skip the test, which looks at the song buffer and not at theirs.
        return songs_ && Skipped() ? RecordStatus::Filtered : RecordStatus::Ok;
    }

    rt::Value Field(std::string_view name) override {
        // The run date is no field of the file; it is answered from the date handed to the
        // constructor.
        if (name == kRunDateField)
            return rt::Value(static_cast<std::int64_t>(runDate_));
        return names_.Get(name);
    }

private:
    rt::DataFile& file_;
    rt::Bindings names_;
    rt::View view_;
    bool songs_;
    rt::Date runDate_;
    bool failed_ = false;
};

rt::repwiz::ChooserRequest RequestOf(const WizardReportDesign& d) {
    return {d.offered, d.chooserTitle, d.fields, d.sortOrders, "WIZARD.ICO"};
}

// The albums and songs reports.
void RunListWizard(bool songs) {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    WizardReportDesign design = songs ? SongsWizardDesign() : AlbumsWizardDesign();
    rt::repwiz::Choice choice;
    // Cancelling here comes before this function opens its files or sets up a query.
    if (rt::repwiz::Browse(RequestOf(design), choice) == 0) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    ReportJob job;
    job.previewFrom = PreviewSource::Flag;
    DecidePreview(job);
    const std::string setId = songs ? "SONGS" : "ALBUMS";
    rt::querywiz::FieldsQueue queue;
    rt::Long queryError = 0;
    QueryFieldSetUp(queue, queryError, songs ? SongFieldsDescriptor() : AlbumFieldsDescriptor(),
                    setId);
    tdp::CallRequest = 0;
    tdp::CallResponse = 0;
    rt::DataFile& file = songs ? Tunedeck : Album;
    tdp::FileUse files{&file};
    files.Open();
    // Stays empty when the user answers No, which leaves the view without a query.
    std::string filter;
    if (rt::Message("Would you like to apply a query to this report?", "Query Wizard",
                    rt::Icon::Question, rt::ButtonYes | rt::ButtonNo,
                    rt::ButtonYes) == rt::ButtonYes)
        rt::querywiz::QueryWizard(queue, setId, filter, 0);
    // Only an order the chooser offered reaches the view; any other reads in key order.
    const std::string order =
        rt::repwiz::ViewOrder(choice.sortOrder, design.sortOrders).value_or(std::string());

    job.model = design.model;
    // Taken once and captured by value, so a run that passes midnight keeps one date on its pages.
    const rt::Date today = rt::Today();
    job.open = [order, filter, songs, today] {
        return OpenWizardRecords(songs, order, filter, today);
    };
    // design and choice are captured by reference, so the job must run before this function
    // returns, as it does below.
    job.onOpen = [&design, &choice](rt::print::ReportModel& m) {
        // Date pictures are replaced while the band still holds the designed columns, so LayOut
        // starts from pictures in the user's date format.
        rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
        rt::repwiz::LayOut(m, choice, design.spec);
    };
    scope.Respond(RunReportJob(job));
}

} // namespace

std::unique_ptr<RecordSource> OpenWizardRecords(bool songs, const std::string& order,
                                                const std::string& filter, rt::Date runDate) {
    // The constructor opens the view, so the file must be open already. A source is returned even
    // when that fails; it then yields no records.
    return std::make_unique<WizardRecords>(songs ? Tunedeck : Album,
                                           songs ? TUN_SongsByArtist : ALB_KEYALBUM, order, filter,
                                           songs, runDate);
}

void ReportWizardAlbums() {
    RunListWizard(false);
}

void ReportWizardSongs() {
    RunListWizard(true);
}

void ReportWizardPlaylist() {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    WizardReportDesign design = PlaylistWizardDesign();
    rt::repwiz::Choice choice;
    if (rt::repwiz::Browse(RequestOf(design), choice) == 0) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    ReportJob job;
    job.previewFrom = PreviewSource::Ask;
    // Unlike in the albums and songs reports, the preview decision can cancel the run here, still
    // before this function opens its files.
    if (!DecidePreview(job)) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    tdp::CallRequest = 0;
    tdp::CallResponse = 0;
    tdp::FileUse files{&Tunedeck, &PlaylistDetails, &PlaylistMaster};
    files.Open();
    const std::string order =
        rt::repwiz::ViewOrder(choice.sortOrder, design.sortOrders).value_or(std::string());
    job.model = design.model;
    const rt::Date today = rt::Today();
    job.open = [order, today] {
        return OpenPlaylistEntries(PlaylistReportKind::Wizard, today, order);
    };
    job.onOpen = [&design, &choice](rt::print::ReportModel& m) {
        rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
        rt::repwiz::LayOut(m, choice, design.spec);
    };
    scope.Respond(RunReportJob(job));
}

} // namespace tdp
