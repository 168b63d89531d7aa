// The album lists' records and procedures.
#include "reports/album_lists.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/view_source.h"

namespace tdp {

namespace {

// Takes an album list from the user's choices to the finished run. ReportAlbumList asks for the
// category and the criteria where needed, builds the model, settles the preview, opens the files
// and gives RunReportJob a callback that makes the record source through OpenAlbumList. The
// windows answer through shared globals, and the chosen category travels in the categories' record
// buffer, which therefore has to stay untouched from the choice until the records are read.
const rt::Key& KeyOf(AlbumListOrder order) {
    switch (order) {
    case AlbumListOrder::Artist:
        return ALB_KEYARTIST;
    case AlbumListOrder::Album:
        return ALB_KEYALBUM;
    case AlbumListOrder::FileNumber:
        return ALB_KEYFILENUMBER;
    case AlbumListOrder::Category:
        break;
    }
    return ALB_KEYCATEGORYARTIST;
}

// The field the criteria's selection is applied to. The list by category uses the artist, since
// the filter already fixes the category and its key goes on by artist.
const char* LeadField(AlbumListOrder order) {
    switch (order) {
    case AlbumListOrder::Album:
        return "ALB:Album";
    case AlbumListOrder::FileNumber:
        return "ALB:FileNumber";
    default:
        break;
    }
    return "ALB:Artist";
}

// The briefs by artist and by category ask again although their twin's criteria window
// chose; the others keep that choice.
PreviewSource PreviewFrom(AlbumListOrder order, bool brief) {
    if (brief && (order == AlbumListOrder::Artist || order == AlbumListOrder::Category))
        return PreviewSource::Ask;
    return PreviewSource::Flag;
}

} // namespace

// Completes the prompt of ReportCriteria: "file numbers" shows as "Select file numbers that start
// with:". It has to name the same field as LeadField, hence artists for the list by category.
std::string AlbumListNoun(AlbumListOrder order) {
    switch (order) {
    case AlbumListOrder::Album:
        return "albums";
    case AlbumListOrder::FileNumber:
        return "file numbers";
    case AlbumListOrder::Artist:
        return "artist";
    default:
        break;
    }
    return "artists";
}

std::unique_ptr<RecordSource> OpenAlbumList(AlbumListOrder order, rt::Date runDate,
                                            const rt::print::ReportModel& model) {
    ViewSpec spec;
    spec.file = &Album;
    spec.order = KeyOf(order);
    spec.bound = {&Album};
    if (order == AlbumListOrder::Category) {
        // The chosen category stays in the categories' buffer: the filter reads it there.
        spec.bound.push_back(&Categories);
        spec.filter = "ALB:CategoryID = CAT:CategoryID";
    }
    spec.selectField = LeadField(order);
    spec.readSubject = "Album";
    spec.runDate = runDate;
    auto source = std::make_unique<ViewSource>(std::move(spec));
    source->Keep(model);
    return source;
}

void ReportAlbumList(AlbumListOrder order, bool brief) {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    if (!brief) {
        if (order == AlbumListOrder::Category) {
            // The request is passed in a global, so it is set directly before the call that reads
            // it.
            tdp::CallRequest = tdp::SelectRequest;
            tdp::CallProcedure(tdp::kBrowseCategories);
            if (tdp::CallResponse != tdp::ResponseCompleted) {
                scope.Respond(tdp::ResponseCancelled);
                return;
            }
        }
        tdp::CallRequest = tdp::SelectRequest;
        if (!ReportCriteria(AlbumListNoun(order))) {
            scope.Respond(tdp::ResponseCancelled);
            return;
        }
        // The twin runs as a nested call with brief set, which skips this whole block; the
        // recursion is thus one level deep and the twin uses the category and criteria just
        // chosen.
        if (tdp::ReportStyle == std::string_view("Brief")) {
            ReportAlbumList(order, true);
            scope.Respond(tdp::ResponseCancelled);
            return;
        }
    }
    ReportJob job;
    job.model = brief ? BriefAlbumList(order) : StandardAlbumList(order);
    if (order == AlbumListOrder::Category) {
        // The category the user picked, as the buffer holds it now.
        job.model.title = AlbumCategoryTitle(CAT.Category.str());
        // The header text was made from the earlier title, so changing model.title alone would
        // leave "Albums by Category" on the page. Band 0, control 0 is where both layout builders
        // put it.
        job.model.bands[0].controls[0].text = job.model.title;
    }
    job.previewFrom = PreviewFrom(order, brief);
    if (!DecidePreview(job)) {
        scope.Respond(tdp::ResponseCancelled);
        return;
    }
    // The files are opened only after the last question, so a cancelled report has opened none of
    // them here.
    tdp::FileUse files;
    if (order == AlbumListOrder::Category)
        files.Add(Categories);
    files.Add(Album);
    files.Open();
    const rt::Date today = rt::Today();
    const rt::print::ReportModel& model = job.model;
    // The model is captured by reference and lives in job, so the callback must not be used after
    // this function returns. The date is captured by value, which gives the whole run one date.
    job.open = [order, today, &model] { return OpenAlbumList(order, today, model); };
    // Only the release date follows the date setting; the run date keeps "d4".
    job.onOpen = [](rt::print::ReportModel& m) {
        rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
    };
    scope.Respond(RunReportJob(job));
}

} // namespace tdp
