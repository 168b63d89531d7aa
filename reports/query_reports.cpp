// The query reports and the songs of one album: their records and procedures.
#include "reports/query_reports.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/query_fields.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/query_report_layouts.h"
#include "reports/report_fonts.h"
#include "reports/report_frame.h"
#include "reports/view_source.h"
#include "runtime/base/text.h"
#include "runtime/querywiz/wizard.h"

namespace tdp {

namespace {

// Describes the song reports as data and runs them. RunQueryReport offers the report's fields to
// the query wizard, then lets the job open a ViewSource from a ViewSpec that names the file,
// order, joins, filter and worked-out texts; the songs of one album take the same way with a fixed
// filter and no wizard. The texts are functions that read the shared TUN buffer when called, so
// they speak of the row read last. Their names must match those the layouts use.
std::vector<ViewSpec::Computed> SongTexts(QueryReport report) {
    std::vector<ViewSpec::Computed> out;
    if (report == QueryReport::DJLog) {
        out.push_back(
            {std::string(kYearTextField), [] { return rt::Value(YearText(TUN.ReleaseDate)); }});
        return out;
    }
    out.push_back(
        {std::string(kTimeTextField), [] { return rt::Value(MinutesText(TUN.Time) + "   "); }});
    if (report == QueryReport::PaperSaverByArtist)
        out.push_back({std::string(kTitleTextField), [] {
                           // The display title works on a copy: the song's own skips flag is
                           // not the report's to change.
                           rt::Byte skips = TUN.Skips;
                           return rt::Value(std::string(rt::CutChars(
                               SongDisplayTitle(TUN.Title.str(), TUN.Mix.str(), skips), 60)));
                       }});
    return out;
}

// The custom-font key part of a report; blank for the DJ log, which has none.
std::string FontPart(QueryReport report) {
    switch (report) {
    case QueryReport::PaperSaverByArtist:
        return "PaperSaver";
    case QueryReport::PaperSaverByTitle:
        return "PaperSaverTitle";
    case QueryReport::AlbumsWithSongs:
        return "ByFileNumber";
    case QueryReport::DJLog:
        break;
    }
    return "";
}

// The albums case leaves the switch so that the function ends in a return on every path.
rt::print::ReportModel LayoutOf(QueryReport report) {
    switch (report) {
    case QueryReport::DJLog:
        return DJLogLayout(tdp::NotesLabel.str());
    case QueryReport::PaperSaverByArtist:
    case QueryReport::PaperSaverByTitle:
        return PaperSaverLayout(report == QueryReport::PaperSaverByArtist, tdp::UDKPrompt.str());
    case QueryReport::AlbumsWithSongs:
        break;
    }
    return AlbumsWithSongsLayout();
}

} // namespace

// Takes a stored value that is either a bare year or a full date number. Zero gives " --", 1998 is
// below 3000 and prints as "1998", and from 3000 up the value counts as a date whose year is
// taken.
std::string YearText(rt::Long releaseDate) {
    if (releaseDate == 0)
        return " --";
    if (releaseDate >= 3000)
        return std::to_string(rt::YearOf(releaseDate));
    return std::to_string(releaseDate);
}

const std::string& QueryReportFields(QueryReport report) {
    switch (report) {
    case QueryReport::DJLog:
        return CategorySongFieldsDescriptor();
    case QueryReport::AlbumsWithSongs:
        return AlbumSongFieldsDescriptor();
    // Both paper savers share the plain song fields.
    default:
        break;
    }
    return SongFieldsDescriptor();
}

// The spec keeps only the address of `offered`, so the queue must outlive the source returned. The
// model is handed to the source before anything is read from it.
std::unique_ptr<RecordSource> OpenQueryReport(QueryReport report, const std::string& query,
                                              const rt::querywiz::FieldsQueue& offered,
                                              rt::Date runDate,
                                              const rt::print::ReportModel& model) {
    ViewSpec spec;
    spec.query = query;
    spec.offered = &offered;
    spec.runDate = runDate;
    spec.computed = SongTexts(report);
    spec.readSubject = "Tunedeck";
    switch (report) {
    case QueryReport::DJLog:
        spec.file = &Tunedeck;
        spec.order = TUN_SongsByMedia;
        spec.bound = {&Tunedeck, &Categories};
        // Brings in the song's category for the CAT:Category column; this is the only one of these
        // reports that needs the Categories file open.
        spec.joins = {{&Categories, CAT_KeyCategoryID, {"CategoryID"}}};
        break;
    case QueryReport::PaperSaverByArtist:
    case QueryReport::PaperSaverByTitle:
        spec.file = &Tunedeck;
        // The order follows the first printed column, so the lines come sorted by what stands at
        // the left.
        spec.order =
            report == QueryReport::PaperSaverByArtist ? TUN_SongsByArtist : TUN_SongsByTitle;
        spec.bound = {&Tunedeck};
        spec.skipRule = true;
        spec.selectField = "TUN:Artist";
        break;
    case QueryReport::AlbumsWithSongs:
        // Every album in file-number order, each with its songs by side and track.
        spec.file = &Album;
        // The layout starts a group at each change of ALB:FileNumber, so this order keeps an
        // album's songs together.
        spec.order = ALB_KEYFILENUMBER;
        spec.bound = {&Album, &Tunedeck};
        spec.joins = {{&Tunedeck, TUN_KeyAlbumID, {"AlbumID"}, true}};
        spec.skipRule = true;
        spec.selectField = "ALB:FileNumber";
        // Replaces the "Tunedeck" set above, since here the view runs over the albums.
        spec.readSubject = "Album";
        break;
    }
    auto source = std::make_unique<ViewSource>(std::move(spec));
    source->Keep(model);
    return source;
}

std::unique_ptr<RecordSource> OpenSongsOfAlbum(const rt::print::ReportModel& model) {
    ViewSpec spec;
    spec.file = &Tunedeck;
    spec.order = TUN_SongsByAlbum;
    // Album is bound but not joined: the filter needs its field name, while the record itself must
    // already be in the buffer when the report starts.
    spec.bound = {&Tunedeck, &Album};
    // The album stays in the album buffer: the filter reads it there.
    spec.filter = "TUN:AlbumID = ALB:AlbumID";
    spec.readSubject = "Tunedeck";
    auto source = std::make_unique<ViewSource>(std::move(spec));
    source->Keep(model);
    return source;
}

void RunQueryReport(QueryReport report) {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    // Declared before the job and kept to the end of the function, because the opening function
    // and the source made by it refer to this queue without copying it.
    rt::querywiz::FieldsQueue fields;
    rt::Long fieldsError = 0;
    QueryFieldSetUp(fields, fieldsError, QueryReportFields(report), kSongQuerySet);
    ReportJob job;
    job.model = LayoutOf(report);
    // The albums with songs take the criteria's last choice; the others ask, before any
    // file is taken or the wizard shown.
    job.previewFrom =
        report == QueryReport::AlbumsWithSongs ? PreviewSource::Flag : PreviewSource::Ask;
    // A cancel here returns before the files are opened and the wizard is shown.
    if (!DecidePreview(job)) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    // Tunedeck is used by every report; Categories and Album are added just for the report that
    // joins them.
    tdp::FileUse files;
    if (report == QueryReport::DJLog)
        files.Add(Categories);
    if (report == QueryReport::AlbumsWithSongs)
        files.Add(Album);
    files.Add(Tunedeck);
    files.Open();
    // Left without a query, the wizard leaves the filter blank: every record prints.
    std::string query;
    rt::querywiz::SetSavedQueryFile(tdp::QueryWizardFileName.str());
    // Has to come before job.open is set, which copies the query as it stands at that moment.
    rt::querywiz::QueryWizard(fields, kSongQuerySet, query, 1);
    const rt::Date today = rt::Today();
    const rt::print::ReportModel& model = job.model;
    // The report, query and date are copied in, while the fields and the model are held by
    // reference. Both are locals of this function, so the job must run before it returns, as it
    // does below.
    job.open = [report, query, &fields, today, &model] {
        return OpenQueryReport(report, query, fields, today, model);
    };
    const std::string part = FontPart(report);
    job.onOpen = [part](rt::print::ReportModel& m) {
        rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
        // The key is "Print" and the part together, such as "PrintByFileNumber". The DJ log's
        // blank part skips this and keeps the layout's fonts.
        if (ReportCustomFont && !part.empty())
            ChooseCustomFont(m, "Print" + part);
    };
    scope.Respond(RunReportJob(job));
}

// Prints the album now in the Album buffer, so the caller has to load that record first. There is
// no wizard, and the layout's fonts and date pictures stay as they are because onOpen is not set.
void ReportSongsOfAlbum() {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    ReportJob job;
    job.model = SongsOfAlbumLayout();
    job.previewFrom = PreviewSource::Ask;
    if (!DecidePreview(job)) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    tdp::FileUse files{&Album, &Tunedeck};
    files.Open();
    const rt::print::ReportModel& model = job.model;
    // The reference leads to job.model, which lives until the run below has ended.
    job.open = [&model] { return OpenSongsOfAlbum(model); };
    scope.Respond(RunReportJob(job));
}

} // namespace tdp
