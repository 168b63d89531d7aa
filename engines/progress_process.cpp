// The progress-process engine: the window, the walk, the time-sliced ticks and the end.
#include "engines/progress_process.h"

#include "core/calling.h"
#include "core/procedures.h"
#include "core/start.h"
#include "core/warnings.h"
#include "runtime/data/commit_carrier.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/view.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

namespace tdp {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds g_slice{10000};
ProgressProbe g_probe;

// A batch that has changed this much commits between two slices (see BatchBytes).
std::int64_t g_batchCommit = std::int64_t{10} << 20;

// A walk by ranges of record pointers sizes each range for a few milliseconds of reading.
constexpr std::int64_t kFirstRange = 4096, kLeastRange = 512, kMostRange = 65536;
constexpr auto kRangeWorkLow = std::chrono::milliseconds(2);
constexpr auto kRangeWorkHigh = std::chrono::milliseconds(6);

// What another fiber that wants the committing connection does meanwhile.
void WaitForCommitBeside() {
    if (rt::Thread() != 0)
        rt::Yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// An event other than a timer tick waits for the window (a button, the close box, a
// close-down): the tick ends so it is handled at once.
bool UserEventWaits(const rt::Window& w) {
    const auto* queue = rt::detail::Queue(rt::Thread());
    if (!queue)
        return false;
    for (const auto& item : *queue)
        if ((item.window == &w || item.window == nullptr) && item.record.event != rt::Event::Timer)
            return true;
    return false;
}

bool AnyEventWaits(const rt::Window& w) {
    const auto* queue = rt::detail::Queue(rt::Thread());
    if (!queue)
        return false;
    return std::any_of(queue->begin(), queue->end(), [&](const auto& item) {
        return item.window == &w || item.window == nullptr;
    });
}

class ProgressRun {
public:
    explicit ProgressRun(const ProgressMember& m) : m_(m), file_(m.file) {}

    rt::Long Run();

private:
    // False when the member's transaction could not begin (told): the run does not start.
    bool Prepare();
    void BuildWindow();
    void StartWalk();
    void Tick();
    // Record: the next record is in the buffer; Later: a walk by ranges found none before
    // the deadline (the next tick goes on); End: the walk has ended (the run is finished).
    enum class Read { Record, Later, End };
    Read ReadNext(Clock::time_point deadline);
    // The present range of pointers is walked: its records the walk did not give count as
    // processed, and the next range is set; false after the last.
    bool RangeDone();
    void SetRange();
    // Applies the rule to the waiting record; false when that ended the run.
    bool Apply();
    void Count(std::int64_t amount);
    // False when a batch's commit failed (told): the run has ended.
    bool CommitLargeBatches();
    void Finish(bool completed);
    bool CommitBuffered();
    void Wrap();
    std::string Title() const { return m_.title.empty() ? kProgressTitle : m_.title; }

    const ProgressMember& m_;
    rt::DataFile* file_; // null for a member that walks its own items
    std::unique_ptr<rt::Window> w_;
    std::unique_ptr<rt::Bindings> names_;
    std::unique_ptr<rt::View> view_;
    ProgressCounter counter_;
    std::int64_t unit_ = 1; // what one record counts for
    std::int64_t handled_ = 0;
    rt::Long response_ = ResponseCancelled;
    bool reading_ = false;  // the walk goes on
    bool waiting_ = false;  // a record waits for the rule
    bool finished_ = false; // the walk has ended (completed, stopped or cancelled)
    bool failed_ = false;   // a warning stopped the run
    std::string pending_;   // the waiting record's position, kept between ticks
    // The walk by ranges of pointers (a member with candidates): the range (after_, last_],
    // the highest pointer known, and what the present range has given and cost so far.
    bool ranges_ = false;
    std::int64_t after_ = 0, last_ = 0, top_ = 0, width_ = kFirstRange;
    std::int64_t inRange_ = 0;
    std::int64_t unread_ = 0; // records passed without reading (not candidates)
    Clock::duration rangeWork_{};
};

bool ProgressRun::Prepare() {
    // Files the process writes batch their writes for the run; some members hold a
    // transaction instead.
    if (!m_.transactionFiles.empty()) {
        if (rt::BeginTransaction(std::chrono::seconds(1), m_.transactionFiles) != 0) {
            ShowWarning(34, m_.transactionFiles.front()->Label(), "Update");
            return false;
        }
    } else if (m_.transaction) {
        rt::BeginTransaction(std::chrono::seconds(1), {file_}); // outcome not looked at
    }
    for (rt::DataFile* f : m_.buffered)
        f->Stream();
    if (file_)
        file_->Send("QUICKSCAN=on");

    std::int64_t total = 0;
    if (m_.amount) {
        total = m_.amount();
    } else if (file_) {
        total = file_->Records();
        if (m_.countBy == CountBy::Bytes)
            total *= RecordBytes(*file_);
    }
    unit_ = m_.countBy == CountBy::Bytes && file_ ? RecordBytes(*file_) : 1;
    counter_ = ProgressCounter(total);
    return true;
}

void ProgressRun::BuildWindow() {
    w_ = std::make_unique<rt::Window>(Title(), 142, 59);
    rt::Window& w = *w_;
    w.SetFont("MS Sans Serif", 8);
    w.Centered();
    w.Progress(kProgressBar, {15, 15, 111, 12}).Range(0, 100);
    w.String(kProgressStatus, m_.status, {0, 3, 141, 10});
    w.String(kProgressPercent, ProgressCounter::Text(0), {0, 30, 141, 10});
    w.Button(kProgressCancel, "Cancel", {45, 42, 50, 15});
    // The percent line tells the figure; the bar itself shows none.
    if (auto* bar = qobject_cast<QProgressBar*>(w.Widget(kProgressBar)))
        bar->setTextVisible(false);
    for (int n : {kProgressStatus, kProgressPercent})
        if (auto* label = qobject_cast<QLabel*>(w.Widget(n)))
            label->setAlignment(Qt::AlignCenter);
    w.SetTimer(1);
}

void ProgressRun::StartWalk() {
    if (m_.next) {
        if (m_.begin)
            m_.begin();
        if (ReadNext(Clock::now() + g_slice) == Read::Record)
            reading_ = waiting_ = true;
        return;
    }
    view_ = std::make_unique<rt::View>(*file_);
    if (m_.order.index >= 0)
        view_->Order(m_.order);
    ranges_ = !m_.candidates.empty() && m_.order.index < 0 && m_.filter.empty();
    const std::string& filter = ranges_ ? m_.candidates : m_.filter;
    int rc = 0;
    if (!filter.empty()) {
        names_ = std::make_unique<rt::Bindings>(m_.names);
        rt::BindFields(*names_, *file_);
        rc = view_->Filter(filter, *names_);
    }
    if (ranges_) {
        top_ = file_->LastPointer();
        SetRange();
    }
    if (rc == 0)
        rc = view_->Open();
    if (rc != 0)
        ShowWarningPlain(36);
    if (m_.begin)
        m_.begin();
    const Read got = ReadNext(Clock::now() + g_slice);
    if (got == Read::End)
        return;
    reading_ = true;
    waiting_ = got == Read::Record;
    if (waiting_)
        pending_ = file_->Position();
}

void ProgressRun::SetRange() {
    last_ = std::min(after_ + width_, top_);
    inRange_ = 0;
    rangeWork_ = {};
    view_->Within(after_, std::max<std::int64_t>(last_, 1));
}

bool ProgressRun::RangeDone() {
    const std::int64_t held = file_->RecordsWithin(after_, last_);
    if (rt::ErrorCode() != 0)
        return false;
    const std::int64_t unread = std::max<std::int64_t>(held - inRange_, 0);
    unread_ += unread;
    Count(unread * unit_);
    if (rangeWork_ < kRangeWorkLow && width_ < kMostRange)
        width_ *= 2;
    else if (rangeWork_ > kRangeWorkHigh && width_ > kLeastRange)
        width_ /= 2;
    if (last_ >= top_) {
        // Records added meanwhile are walked too.
        top_ = file_->LastPointer();
        if (last_ >= top_)
            return false;
    }
    after_ = last_;
    SetRange();
    view_->Reset();
    return true;
}

void ProgressRun::Count(std::int64_t amount) {
    if (counter_.Add(amount)) {
        w_->SetProgress(kProgressBar, counter_.Percent());
        w_->SetText(kProgressPercent, ProgressCounter::Text(counter_.Percent()));
    }
}

ProgressRun::Read ProgressRun::ReadNext(Clock::time_point deadline) {
    if (m_.next) {
        const std::int64_t got = m_.next();
        if (got > 0) {
            response_ = ResponseCompleted;
            Count(got);
            return Read::Record;
        }
        if (got < 0)
            failed_ = true;
        Finish(got == 0 && handled_ > 0);
        return Read::End;
    }
    for (;;) {
        const Clock::time_point t0 = Clock::now();
        const int rc = view_->Next();
        rangeWork_ += Clock::now() - t0;
        if (rc == 0) {
            response_ = ResponseCompleted;
            ++inRange_;
            Count(unit_);
            return Read::Record;
        }
        if (rc == rt::ErrNoRecord && !ranges_) {
            // The end of the file: completed, unless there was no record at all.
            Finish(handled_ > 0);
            return Read::End;
        }
        if (rc == rt::ErrNoRecord && RangeDone()) {
            if (Clock::now() >= deadline)
                return Read::Later;
            continue;
        }
        if (rc == rt::ErrNoRecord && rt::ErrorCode() == 0) {
            Finish(handled_ + unread_ > 0);
            return Read::End;
        }
        break;
    }
    ShowWarningFor(35, m_.readErrorSubject.empty() ? file_->Label() : m_.readErrorSubject);
    failed_ = true;
    Finish(false);
    return Read::End;
}

bool ProgressRun::Apply() {
    waiting_ = false;
    if (m_.rule && m_.rule() && file_ && file_->Put() != 0) {
        ShowWarning(31, "Process:View", "Put");
        failed_ = true;
        Finish(false);
        return false;
    }
    if (m_.stopped && m_.stopped()) {
        failed_ = true;
        Finish(false);
        return false;
    }
    ++handled_;
    if (g_probe)
        g_probe(handled_);
    return !finished_;
}

void ProgressRun::Tick() {
    if (!reading_ || finished_)
        return;
    // Other windows ran since the last tick and may have used the record buffer (or changed
    // the record): the waiting record is read again; gone meanwhile, the walk goes on with
    // the next one.
    if (waiting_ && !m_.next && !pending_.empty() && file_->Reget(pending_) != 0)
        waiting_ = false;
    const Clock::time_point deadline = Clock::now() + g_slice;
    {
        // A tick's records are read in one read transaction, a batch per statement; a write
        // or a box for the user gives the lock back.
        rt::ReadScope reads;
        bool applied = false;
        for (;;) {
            if (!waiting_) {
                const Read got = ReadNext(deadline);
                if (got == Read::End)
                    return;
                if (got == Read::Later)
                    break;
                waiting_ = true;
                if (applied && (Clock::now() >= deadline || UserEventWaits(*w_)))
                    break;
            }
            if (!Apply())
                return;
            applied = true;
        }
    }
    if (!CommitLargeBatches())
        return;
    if (waiting_ && !m_.next)
        pending_ = file_->Position();
    // Let the screen and the other threads run, then go on at once unless something waits.
    rt::Yield();
    if (!finished_ && !AnyEventWaits(*w_))
        w_->Post(rt::Event::Timer);
}

// A batch that has grown large commits now, beside the windows, and the next begins: kept
// on, SQLite would soon write its pages out mid-batch and sync the journal inside a slice.
bool ProgressRun::CommitLargeBatches() {
    for (rt::DataFile* f : m_.buffered) {
        if (f->BatchBytes() < g_batchCommit)
            continue;
        if (f->Flush() != 0) {
            ShowWarning(31, "Process:View", "Put");
            failed_ = true;
            Finish(false);
            return false;
        }
        f->Stream();
    }
    return true;
}

// Commits the buffered writes. A failed commit loses the writes of the run: it is told with
// the write warning and the run counts as cancelled.
bool ProgressRun::CommitBuffered() {
    bool ok = true;
    for (rt::DataFile* f : m_.buffered) {
        // A file closed under the run committed its batch when it closed.
        if (f->IsOpen() && f->Flush() != 0 && ok) {
            ok = false;
            ShowWarning(31, "Process:View", "Put");
        }
    }
    return ok;
}

void ProgressRun::Finish(bool completed) {
    if (finished_)
        return;
    finished_ = true;
    reading_ = false;
    response_ = completed && !failed_ ? ResponseCompleted : ResponseCancelled;
    w_->SetTimer(0);
    if (response_ == ResponseCompleted)
        w_->SetText(kProgressPercent, kProcessCompleted);
    w_->Post(rt::Event::CloseWindow);
}

void ProgressRun::Wrap() {
    if (view_)
        view_->Close();
    if (!m_.transactionFiles.empty() && rt::InTransaction()) {
        // A failed commit has rolled the whole run back.
        if (rt::CommitTransaction() != 0) {
            ShowWarning(31, "Process:View", "Put");
            response_ = ResponseCancelled;
        }
    } else if (m_.transaction && rt::InTransaction()) {
        rt::CommitTransaction();
    }
    if (m_.flushAtEnd && !CommitBuffered())
        response_ = ResponseCancelled;
    if (file_)
        file_->Send("QUICKSCAN=off");
}

rt::Long ProgressRun::Run() {
    // The run's batches and its transaction commit on a thread of the system while this
    // fiber lets the others and the screen run: every window stays live through the disk's
    // syncs, and the commit is waited for to its end.
    const rt::CommitCarrier carrier(rt::RunBeside, WaitForCommitBeside);
    FileUse files;
    if (m_.uses.empty() && file_)
        files.Add(*file_);
    for (rt::DataFile* f : m_.uses)
        files.Add(*f);
    files.Open();
    if (!Prepare()) {
        files.Release();
        return ResponseCancelled;
    }
    BuildWindow();
    w_->Open();
    while (auto ev = w_->Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w_->SetTitle(Title());
            StartWalk();
            break;
        case rt::Event::Timer:
            Tick();
            break;
        case rt::Event::Accepted:
            if (ev->control == kProgressCancel) {
                // What was written stays written.
                finished_ = true;
                reading_ = false;
                response_ = ResponseCancelled;
                w_->Post(rt::Event::CloseWindow);
            }
            break;
        case rt::Event::CloseWindow:
        case rt::Event::CloseDown:
            // Closed before the end (close box, Esc, the program closing down): cancelled.
            if (!finished_) {
                finished_ = true;
                reading_ = false;
                response_ = ResponseCancelled;
            }
            break;
        default:
            break;
        }
    }
    w_->Close();
    Wrap();
    if (m_.end)
        m_.end();
    files.Release();
    return response_;
}

} // namespace

bool ProgressCounter::Add(std::int64_t amount) {
    processed_ += amount;
    if (percent_ < 100) {
        const std::int64_t p = total_ > 0 ? processed_ * 100 / total_ : 100;
        percent_ = static_cast<int>(std::min<std::int64_t>(p, 100));
    }
    if (percent_ == shown_)
        return false;
    shown_ = percent_;
    return true;
}

std::string ProgressCounter::Text(int percent) {
    std::string number = std::to_string(percent);
    if (number.size() < 3)
        number.insert(0, 3 - number.size(), ' ');
    return number + "% Completed";
}

std::int64_t RecordBytes(const rt::DataFile& file) {
    std::int64_t bytes = 0;
    for (const rt::FieldDesc& f : file.Decl().fields) {
        switch (f.type) {
        case rt::FieldType::Text:
            bytes += f.width;
            break;
        case rt::FieldType::Byte:
            bytes += 1;
            break;
        case rt::FieldType::Long:
            bytes += 4;
            break;
        case rt::FieldType::Decimal:
            bytes += f.width / 2 + 1;
            break;
        case rt::FieldType::Memo:
            break;
        }
    }
    return std::max<std::int64_t>(bytes, 1);
}

std::chrono::microseconds SetProgressSlice(std::chrono::microseconds slice) {
    return std::exchange(g_slice, slice);
}

std::int64_t SetProgressBatchCommit(std::int64_t bytes) {
    return std::exchange(g_batchCommit, bytes);
}

ProgressProbe SetProgressProbe(ProgressProbe probe) {
    return std::exchange(g_probe, std::move(probe));
}

rt::Long RunProgressProcess(const ProgressMember& member) {
    if (member.confirm && !member.confirm())
        return ResponseCancelled;
    ProcedureScope scope;
    ProgressRun run(member);
    const rt::Long response = run.Run();
    scope.Respond(response);
    return response;
}

} // namespace tdp
