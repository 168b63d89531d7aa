// One report run without its windows: records in, pages out.
#include "reports/report_run.h"

#include "core/release_dates.h"

namespace tdp {

// An empty result leaves the value to the control's own picture; only release date fields get
// their text here. A source that overrides this replaces the release date handling too, unless it
// calls this version.
std::optional<std::string> RecordSource::Formatted(const rt::print::Control& c,
                                                   const rt::Value& v) {
    return IsReleaseDateField(c.field) ? ReleaseDateText(v, c.picture) : std::nullopt;
}

ReportRun::ReportRun(rt::print::ReportModel& model, RecordSource& source, bool preview,
                     std::function<void(rt::print::ReportModel&)> onOpen)
    : model_(model), source_(source), preview_(preview), onOpen_(std::move(onOpen)) {}

ReportRun::~ReportRun() = default;

void ReportRun::Advance() {
    ++read_;
    // Once at 100 the percentage stays there, while read_ goes on counting. With 200 records
    // counted at the start, the 50th read gives 50 * 100 / 200 = 25.
    if (percent_ >= 100)
        return;
    // A count of 0 taken at the start (records added meanwhile) is 100%.
    percent_ = total_ <= 0 ? 100 : static_cast<int>(std::min<long>(100, read_ * 100 / total_));
}

// Fetches until a record the filter accepts; false when reading is over.
void ReportRun::Step() {
    haveRecord_ = false;
    // Filtered records count towards the percentage as well, so the bar moves during a long
    // search. Stop ends the run just as the end of the data does, and both count as completed.
    while (source_.Fetch()) {
        Advance();
        const RecordStatus status = source_.Classify();
        if (status == RecordStatus::Stop)
            break;
        if (status == RecordStatus::Ok) {
            haveRecord_ = true;
            return;
        }
    }
    completed_ = true;
    done_ = true;
}

bool ReportRun::Tick(std::chrono::nanoseconds slice) {
    if (done_)
        return true;
    // The deadline is set before the first fetch, so the time spent opening comes out of the first
    // slice.
    const auto until = std::chrono::steady_clock::now() + slice;
    if (!started_) {
        started_ = true;
        total_ = source_.Total();
        Step();
        // Without an accepted record the run ends unopened: onOpen_ is not called and no writer
        // exists, which is why the later methods test writer_ first.
        if (done_ && !source_.AcceptsAny())
            return true;
        opened_ = true;
        if (onOpen_)
            onOpen_(model_);
        writer_ = std::make_unique<rt::print::ReportWriter>(
            model_, [this](std::string_view f) { return source_.Field(f); });
        writer_->SetFormatter([this](const rt::print::Control& c, const rt::Value& v) {
            return source_.Formatted(c, v);
        });
        if (done_)
            return true; // opened with nothing to print
    }
    // The body runs before the clock is looked at, so each pass handles the record already
    // fetched, even with a slice of 0. Step comes last because the writer reads its fields from
    // the source's current record.
    do {
        if (source_.PrintTest()) {
            source_.BeforeDetail(model_);
            writer_->PrintDetail();
        }
        Step();
    } while (!done_ && !slow_ && std::chrono::steady_clock::now() < until);
    return done_;
}

bool ReportRun::ConfirmCancel() {
    // Ends the loop in Tick after one record, so reading crawls on if the user chooses to
    // continue.
    slow_ = true;
    if (preview_ && writer_ && writer_->PageCount() > 0)
        return true;
    StopCancelled();
    return false;
}

// Counts as completed although records remain, so Finish shows the pages instead of taking the
// cancelled branch.
void ReportRun::PreviewPartial() {
    partial_ = true;
    completed_ = true;
    done_ = true;
}

void ReportRun::StopCancelled() {
    completed_ = false;
    done_ = true;
}

Ending ReportRun::Finish() {
    done_ = true;
    // finished_ keeps a second call from closing the writer again.
    if (writer_ && !finished_)
        writer_->Close();
    finished_ = true;
    const bool pages = writer_ && writer_->PageCount() > 0;
    if (!completed_ && !partial_) {
        // A confirmed cancel: a note only when nothing was ever opened.
        if (opened_)
            return Ending::Nothing;
        return preview_ ? Ending::NothingToPreview : Ending::NothingToPrint;
    }
    // A preview needs a page, but printing needs a printed detail: a page without any detail can
    // be previewed yet is not sent to the printer.
    if (preview_)
        return pages ? Ending::Preview : Ending::NothingToPreview;
    // An empty job is no normal end: say so rather than print nothing.
    return writer_ && writer_->DetailsPrinted() > 0 ? Ending::Print : Ending::NothingToPrint;
}

const rt::print::Pages& ReportRun::Pages() const {
    // Static, so the reference returned stays valid when the run has no writer.
    static const rt::print::Pages kNone;
    return writer_ ? writer_->PagesSoFar() : kNone;
}

rt::print::Pages ReportRun::TakePages() {
    return writer_ ? writer_->TakePages() : rt::print::Pages{};
}

} // namespace tdp
