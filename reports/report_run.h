// One report run, without its windows: reads the member's records a time
// slice at a time, prints the detail band for each record that passes, and
// decides at the end what the user is shown. The progress window drives it
// (report_frame.h); tests drive it directly.
//
// The report opens at the first record the member's filter accepts (even
// when the print test then refuses it), so a run can be open and still have
// no page. What happens at the end is decided on the user's confirmed
// answers, never on the last key pressed.
#pragma once

#include "runtime/base/value.h"
#include "runtime/print/report_writer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace tdp {

enum class RecordStatus { Ok, Stop, Filtered };

// What a member reads: its view in its order, its record filter and print
// test, and the values its fields show.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Records in the main file when reading starts (may be 0, may grow).
    virtual long Total() = 0;
    // Reads the next record; false at the end of the data or after a read
    // error (the source has shown its warning).
    virtual bool Fetch() = 0;
    // Whether a record the member accepts exists although Fetch gave none: a source whose
    // reads already leave out what the print test would refuse says so, and the run then
    // opens as it would have at that record.
    virtual bool AcceptsAny() { return false; }
    // The member's record filter (skip rule); Ok when it has none.
    virtual RecordStatus Classify() { return RecordStatus::Ok; }
    // The print test (selection and the member's own conditions).
    virtual bool PrintTest() { return true; }
    // Right before the detail band prints for the record (a control that takes its
    // picture file from the record is given it here).
    virtual void BeforeDetail(rt::print::ReportModel&) {}
    virtual rt::Value Field(std::string_view name) = 0;
    // The member's own text for a field, before the control's picture. By default a release
    // date shows a bare year as that year whatever the picture (as a day number it would be a
    // day in 1806), and a day as its year under a number picture (ReleaseDateText).
    virtual std::optional<std::string> Formatted(const rt::print::Control& c, const rt::Value& v);
};

// What the end of a run shows.
enum class Ending {
    Nothing,          // cancelled: no pages and no message
    NothingToPreview, // "Nothing to Preview." note
    NothingToPrint,   // "Nothing to Print." note
    Preview,          // the pages go to the preview window
    Print,            // the pages go to the printer
};

class ReportRun {
public:
    // `model` is the member's layout as set up for this run; the run keeps a
    // reference. `onOpen` runs once at the first accepted record, before it
    // prints (date pictures, title, custom font may still change the model).
    ReportRun(rt::print::ReportModel& model, RecordSource& source, bool preview,
              std::function<void(rt::print::ReportModel&)> onOpen = {});
    ~ReportRun();

    // Reads and prints records for about `slice` (one record after a
    // confirmed cancel). True once reading is over.
    bool Tick(std::chrono::nanoseconds slice);
    bool Done() const { return done_; }

    // 0..100 of the records read against the count taken at the start; 100
    // once more records were read than were counted (or the count was 0).
    int Percent() const { return percent_; }
    long RecordsRead() const { return read_; }

    // The user confirmed Cancel: one record a tick from now on. Returns true
    // when the partial-preview question is to be asked (preview with a page).
    bool ConfirmCancel();
    // Answers to the partial-preview question (Ignore goes on reading).
    void PreviewPartial();
    // The run stops with nothing shown (No to the partial question, or Yes
    // to Cancel when there is no partial question).
    void StopCancelled();

    bool Opened() const { return opened_; }
    bool Completed() const { return completed_; }
    bool Preview() const { return preview_; }

    // Ends reading (the last page and the closing bands) and says what to
    // show; the pages are in Pages().
    Ending Finish();
    const rt::print::Pages& Pages() const;
    rt::print::Pages TakePages();

private:
    void Step();
    void Advance();

    rt::print::ReportModel& model_;
    RecordSource& source_;
    bool preview_;
    std::function<void(rt::print::ReportModel&)> onOpen_;
    std::unique_ptr<rt::print::ReportWriter> writer_;
    long total_ = 0;
    long read_ = 0;
    int percent_ = 0;
    bool started_ = false;
    bool haveRecord_ = false;
    bool opened_ = false;
    bool slow_ = false;
    bool done_ = false;
    bool completed_ = false;
    bool partial_ = false;
    bool finished_ = false;
};

} // namespace tdp
