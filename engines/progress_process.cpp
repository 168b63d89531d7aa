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
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace tdp {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds g_slice{10000};
ProgressProbe g_probe;

// A commit carried out on a thread of the system while this fiber lets the others and the
// screen run: the run's window and every other window stay live through the disk's syncs.
// The commit is waited for to its end whatever happens meanwhile (it cannot be broken off).
void CommitBeside(const std::function<void()>& commit) {
    if (rt::Thread() == 0) {
        commit();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        commit();
        done = true;
    });
    struct Join {
        std::thread& worker;
        ~Join() {
            if (worker.joinable())
                worker.join();
        }
    } join{worker};
    while (!done) {
        rt::Yield();
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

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
    // Reads the next record; false when the walk has ended (the run is then finished).
    bool ReadNext();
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
    bool reading_ = false;  // a record waits for the rule
    bool finished_ = false; // the walk has ended (completed, stopped or cancelled)
    bool failed_ = false;   // a warning stopped the run
    std::string pending_;   // the waiting record's position, kept between ticks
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
        if (ReadNext())
            reading_ = true;
        return;
    }
    view_ = std::make_unique<rt::View>(*file_);
    if (m_.order.index >= 0)
        view_->Order(m_.order);
    int rc = 0;
    if (!m_.filter.empty()) {
        names_ = std::make_unique<rt::Bindings>(m_.names);
        rt::BindFields(*names_, *file_);
        rc = view_->Filter(m_.filter, *names_);
    }
    if (rc == 0)
        rc = view_->Open();
    if (rc != 0)
        ShowWarningPlain(36);
    if (m_.begin)
        m_.begin();
    if (ReadNext()) {
        reading_ = true;
        pending_ = file_->Position();
    }
}

bool ProgressRun::ReadNext() {
    if (m_.next) {
        const std::int64_t got = m_.next();
        if (got > 0) {
            response_ = ResponseCompleted;
            if (counter_.Add(got)) {
                w_->SetProgress(kProgressBar, counter_.Percent());
                w_->SetText(kProgressPercent, ProgressCounter::Text(counter_.Percent()));
            }
            return true;
        }
        if (got < 0)
            failed_ = true;
        Finish(got == 0 && handled_ > 0);
        return false;
    }
    const int rc = view_->Next();
    if (rc == 0) {
        response_ = ResponseCompleted;
        if (counter_.Add(unit_)) {
            w_->SetProgress(kProgressBar, counter_.Percent());
            w_->SetText(kProgressPercent, ProgressCounter::Text(counter_.Percent()));
        }
        return true;
    }
    if (rc == rt::ErrNoRecord) {
        // The end of the file: completed, unless there was no record at all.
        Finish(handled_ > 0);
        return false;
    }
    ShowWarningFor(35, m_.readErrorSubject.empty() ? file_->Label() : m_.readErrorSubject);
    failed_ = true;
    Finish(false);
    return false;
}

void ProgressRun::Tick() {
    if (!reading_ || finished_)
        return;
    // Other windows ran since the last tick and may have used the record buffer (or changed
    // the record): the waiting record is read again.
    if (!m_.next && !pending_.empty() && file_->Reget(pending_) != 0) {
        if (!ReadNext())
            return; // gone meanwhile: go on with the next one
    }
    const Clock::time_point deadline = Clock::now() + g_slice;
    // A tick's records are read in one read transaction, a batch per statement; a write or a
    // box for the user gives the lock back.
    rt::ReadScope reads;
    for (;;) {
        if (m_.rule && m_.rule() && file_ && file_->Put() != 0) {
            ShowWarning(31, "Process:View", "Put");
            failed_ = true;
            Finish(false);
            return;
        }
        if (m_.stopped && m_.stopped()) {
            failed_ = true;
            Finish(false);
            return;
        }
        ++handled_;
        if (g_probe)
            g_probe(handled_);
        if (!ReadNext())
            return;
        if (Clock::now() >= deadline || UserEventWaits(*w_))
            break;
    }
    if (!m_.next)
        pending_ = file_->Position();
    // Let the screen and the other threads run, then go on at once unless something waits.
    rt::Yield();
    if (!finished_ && !AnyEventWaits(*w_))
        w_->Post(rt::Event::Timer);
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
    // The run's batches and its transaction commit beside the windows.
    const rt::CommitCarrier carrier(CommitBeside, WaitForCommitBeside);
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
