// The flap and binder page reports: requests, the run, its progress window
// and its end.
#include "labels/album_page_runs.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/report_globals.h"
#include "core/settings.h"
#include "core/start.h"
#include "labels/preview_pages.h"
#include "reports/display_strings.h"
#include "reports/progress_window.h"
#include "reports/report_frame.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace tdp {

namespace {

// The numeric value of a text, as a number field would take it: its leading number.
double NumericValue(std::string_view text) {
    // The copy gives strtod the terminated string it needs, which a view does not promise. " -1 "
    // gives -1, "12A" gives 12, and blank or non-numeric text gives 0.
    const std::string t(rt::Trim(text));
    return std::strtod(t.c_str(), nullptr);
}

// Despite the name the line shows a count of albums, not a percentage.
std::string PercentLine(int albums) {
    return rt::Format(rt::Value(albums), "N3") + " Records Completed";
}

// An album page run in the progress window: a slice of albums a tick. Its
// texts are its own, not the report texts.
class PagesRun : public ProgressRun {
public:
    // Holds a reference, so the run must outlive this object; RunWithProgress keeps it just for
    // the call.
    explicit PagesRun(AlbumPageRun& run) : run_(run) {}
    bool Tick() override { return run_.Tick(kTickSlice); }
    bool Done() const override { return run_.Done(); }
    int Percent() const override { return run_.Percent(); }
    // The tdp:: is needed: the bare name would find this method, which takes no argument.
    std::string PercentLine() const override { return tdp::PercentLine(run_.AlbumsPrinted()); }
    // Returns true when there are pages that could be previewed, which leaves the choice between
    // PreviewPartial and StopCancelled open. A run meant for the printer, or one without pages, is
    // stopped here at once and shows nothing. Slow() comes first, so from now on a tick prints a
    // single album.
    bool ConfirmCancel() override {
        run_.Slow();
        if (run_.Request().preview && !run_.Pages().empty())
            return true;
        StopCancelled();
        return false;
    }
    // Ends the run but leaves show_ true, so the pages made so far go on to Finish. StopCancelled
    // ends it the same way and drops them.
    void PreviewPartial() override { run_.Stop(); }
    void StopCancelled() override {
        run_.Stop();
        show_ = false;
    }
    bool Show() const { return show_; }

private:
    AlbumPageRun& run_;
    bool show_ = true;
};

// The progress window. False when the user stopped the run with nothing to
// show.
bool RunWithProgress(AlbumPageRun& run) {
    ProgressTexts texts;
    texts.title = "Generating Report";
    texts.percentLine = "0 Completed";
    texts.sureTitle = "Question";
    texts.sureText = "Are you sure you want to CANCEL this Report?";
    texts.partialTitle = "Question";
    texts.partialText = "Report Cancellation Requested!| |Preview Report generated so far?";
    PagesRun pages(run);
    RunProgressWindow(texts, pages);
    return pages.Show();
}

void Note(const char* text) {
    rt::Message(text, "NOTE...", rt::Icon::Exclamation, rt::ButtonOk);
}

// The end of a run: the preview, the printer or a note. The response left
// for the caller.
rt::Long Finish(const AlbumPageRun& run, std::string_view title, bool completed) {
    const rt::print::Pages& pages = run.Pages();
    // Tested first, so neither the preview nor the printer is handed a report without pages.
    if (pages.empty()) {
        Note(run.Request().preview ? "Nothing to Preview." : "Nothing to Print.");
        return ResponseCancelled;
    }
    if (run.Request().preview)
        return ShowPreviewPages(pages, std::string(title), true);
    PrintReportPages(pages, std::string(title), 1, false);
    return completed ? ResponseCompleted : ResponseCancelled;
}

rt::Long RunAlbumPages(const AlbumPageRequest& request) {
    // With id 0 the buffer holds no album to print. The test comes before the files are opened and
    // any page is made.
    if (request.currentAlbum && ALB.AlbumID == 0) {
        rt::Message("A file number is required to select an album.", "Error", rt::Icon::Exclamation,
                    rt::ButtonOk);
        return ResponseCancelled;
    }
    // The report texts only for the printer's warnings: the run's own are fixed.
    PrepareReportTexts();
    FileUse files{&Tunedeck, &Album};
    files.Open();
    Album.Send("QUICKSCAN=on");
    Tunedeck.Send("QUICKSCAN=on");
    AlbumPageRun run(request);
    bool show = true;
    // One tick prints the single album and finishes the run, so it needs no progress window and
    // show stays true.
    if (request.currentAlbum)
        run.Tick(kTickSlice);
    else
        show = RunWithProgress(run);
    // Switched off before the early return below, so a cancelled run does not leave the mode on.
    Album.Send("QUICKSCAN=off");
    Tunedeck.Send("QUICKSCAN=off");
    if (!show)
        return ResponseCancelled;
    const std::string_view title =
        request.style == AlbumPageStyle::Flap ? kFlapPagesTitle : kBinderPagesTitle;
    return Finish(run, title, run.Done());
}

} // namespace

// Blank bounds, or a start of -1, mean the album in the buffer. The report goes straight to the
// printer when both bounds are equal and ForcePreview is off: "5" to "5" prints, "5" to "9" is
// previewed. Two blank bounds are equal too, so the current album prints unless ForcePreview is
// set.
AlbumPageRequest FlapPagesRequest() {
    AlbumPageRequest r;
    r.style = AlbumPageStyle::Flap;
    r.start = StartingFileNumber.str();
    r.end = EndingFileNumber.str();
    const bool blank = rt::RTrim(r.start).empty() && rt::RTrim(r.end).empty();
    r.currentAlbum = blank || NumericValue(r.start) == -1;
    r.preview = !(r.start == r.end && !ForcePreview);
    return r;
}

// currentAlbum keeps its default of false, so blank bounds are not a request for the album in the
// buffer here.
AlbumPageRequest BinderPagesRequest() {
    AlbumPageRequest r;
    r.style = AlbumPageStyle::Binder;
    r.start = StartingFileNumber.str();
    r.end = EndingFileNumber.str();
    r.preview = true;
    return r;
}

// A comparison of text, not of numbers: "9" lies beyond "10" because '9' sorts after '1'. "b2 "
// and "B2" count as equal, so the end itself belongs to the range.
bool BeyondEnd(std::string_view fileNumber, std::string_view end) {
    return rt::Upper(std::string(rt::RTrim(fileNumber))) > rt::Upper(std::string(rt::RTrim(end)));
}

bool Reversed(std::string_view start, std::string_view end) {
    auto whole = [](std::string_view t) -> std::optional<long long> {
        t = rt::Trim(t);
        long long v = 0;
        const auto [at, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole text must be one number that fits. Blank text, "12A" or a value too large for
        // long long gives none, and the bounds are then compared as text.
        if (t.empty() || ec != std::errc() || at != t.data() + t.size())
            return std::nullopt;
        return v;
    };
    const auto a = whole(start), b = whole(end);
    if (a && b)
        return *a > *b;
    return BeyondEnd(start, end);
}

// The printer takes its style from request_, since the parameter has been moved from by then. This
// relies on request_ being declared before printer_.
AlbumPageRun::AlbumPageRun(AlbumPageRequest request)
    : request_(std::move(request)), printer_(request_.style) {}

AlbumPageRun::~AlbumPageRun() = default;

// Moves to the next album of the range and leaves it in ALB; false means the range or the file has
// ended. The first call positions the file at the start, later calls return to the place Tick
// saved.
bool AlbumPageRun::NextAlbum() {
    if (!started_) {
        started_ = true;
        // Counts the whole file, not the range, so a run over 10 of 1000 albums ends at 1 percent.
        total_ = static_cast<long>(Album.Records());
        if (Reversed(request_.start, request_.end))
            return false;
        Album.Clear();
        // The bounds may have 30 characters; at most the first 20 go into the key field.
        ALB.FileNumber = request_.start.substr(0, std::min<size_t>(request_.start.size(), 20));
        Album.SetAt(ALB_KEYFILENUMBER);
    } else {
        // Other windows may have read the file meanwhile: back to the last album.
        Album.Reset(ALB_KEYFILENUMBER, position_);
        // After the reset this reads the last printed album again, and the read further down moves
        // past it. If the pointer differs, that album is gone and the record just read is already
        // the next one; reading once more would skip it.
        if (Album.Next() != 0)
            return false;
        if (Album.Pointer() != pointer_)
            return !BeyondEnd(ALB.FileNumber.str(), request_.end); // the last one is gone
    }
    if (Album.Next() != 0)
        return false;
    return !BeyondEnd(ALB.FileNumber.str(), request_.end);
}

bool AlbumPageRun::Tick(std::chrono::nanoseconds slice) {
    // Stop() sets this flag too, so a tick after a cancel prints nothing more.
    if (done_)
        return true;
    if (request_.currentAlbum) {
        // The remainder gives a colour from 1 to 15: pointer 31 leaves 1 and so takes colour 2. It
        // depends on the record, not on the order of printing.
        const int colour = static_cast<int>(Album.Pointer() % 15) + 1;
        printer_.PrintAlbum(colour);
        percent_ = 100;
        done_ = true;
        return true;
    }
    // The time is looked at after an album is printed, so a tick handles at least one even when
    // the slice is zero.
    const auto until = std::chrono::steady_clock::now() + slice;
    do {
        if (!NextAlbum()) {
            done_ = true;
            break;
        }
        // Both are saved for the next tick: the position to return to, the pointer to tell whether
        // the same album is still there. The position must be taken in the key that NextAlbum
        // resets.
        position_ = Album.Position(ALB_KEYFILENUMBER);
        pointer_ = Album.Pointer();
        // PrintAlbum raises the count itself, so this is the number of the album about to be
        // printed. Binder colours follow it: album 15 takes colour 15, album 16 starts again at 1.
        const int n = printer_.AlbumsPrinted() + 1;
        const int colour = request_.style == AlbumPageStyle::Flap
                               ? static_cast<int>(pointer_ % 15) + 1
                               : (n - 1) % 15 + 1;
        printer_.PrintAlbum(colour);
        // The fifth album of 40 gives 500 / 40, so 12. An empty count gives 100 instead of a
        // division by zero, and the cap covers albums added while the run goes on.
        if (percent_ < 100)
            percent_ =
                total_ <= 0
                    ? 100
                    : static_cast<int>(std::min<long>(100, static_cast<long>(n) * 100 / total_));
    } while (!slow_ && std::chrono::steady_clock::now() < until);
    return done_;
}

void ReportCDFlapPages() {
    ProcedureScope scope;
    scope.Respond(RunAlbumPages(FlapPagesRequest()));
}

void ReportCDBinderPages() {
    ProcedureScope scope;
    scope.Respond(RunAlbumPages(BinderPagesRequest()));
}

} // namespace tdp
