// Cooperative threads.
//
// A thread is a fiber with a stack of its own. Only the main fiber runs the Qt
// event loop; it is the scheduler: it resumes a thread when that thread has
// something to do (an event for its window, an answered dialog, a yield that
// came round) and the thread runs until it waits again. So exactly one thread
// runs program code at a time and no locks are needed. Threads are resumed
// only from that loop itself, never inside an event loop Qt runs for itself
// (a context menu, a file dialog's question): a thread could destroy the
// widget that is still handling the event. The scheduler waits until such a
// loop has ended and goes on at once when it has.
//
// A program is run by rt::Run(Main): Main runs on thread 1; when it returns,
// every other thread is told to close down, and Run returns once all of them
// have ended. A procedure started with rt::Start runs on a new thread; the
// starter does not wait. Calls of procedures are plain C++ calls: they run on
// the caller's fiber, and the caller's window waits until they return.
#pragma once

#include "runtime/base/value.h"
#include "runtime/ui/event.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rt {

// Stacks are never smaller than this, whatever size the caller asks for: the
// sizes the procedures name (25000, 50000 bytes) are far too small for the
// widget toolkit's code. The asked size is kept as information.
constexpr std::size_t kMinimumStack = 2 * 1024 * 1024;
constexpr std::size_t kDefaultStack = 4 * 1024 * 1024;

// Runs `main` as thread 1 with the Qt event loop on the calling (main) fiber.
// Returns 0, or the code given to Halt. A QApplication must exist.
// QCoreApplication::exit(code) ends the loop early: every thread still
// running is then closed down (close routines run, one thread after another)
// before Run returns `code`. Programs run once: after exit() Qt starts no
// event loop again until QCoreApplication::exec() has run, so a later Run in
// the same process would find its threads closing down as they start.
int Run(std::function<void()> main, std::size_t stackBytes = 0);

// Starts `procedure` on a new thread; returns its number (never reused).
// From outside Run, the thread waits until Run starts. A procedure that ends
// with an exception, of whatever type, halts the program with the exception's
// text ("an unknown error" when it has none).
Long Start(std::function<void()> procedure, std::size_t stackBytes = 0);

// The current thread's number; 0 on the main fiber (outside every thread).
Long Thread();
bool ThreadAlive(Long thread);
// The stack size asked for when the thread started (0: the default).
std::size_t RequestedStack(Long thread);
// Numbers of the running threads, in ascending order.
std::vector<Long> Threads();

// Posts an event to a thread (0: the current one). It goes to the window that
// is uppermost on that thread when the thread takes it. Posting to a thread
// that has ended does nothing. A posted CloseDown tells the whole thread to
// close down: every window of it gets CloseDown, the uppermost first.
void Post(Event event, int control = 0, Long thread = 0);
void Post(const EventRecord& record, Long thread = 0);

// Lets every other thread and the screen run once before going on.
void Yield();

// Runs `work` on a thread of the system and returns once it has ended, whatever happens
// meanwhile (it cannot be broken off); the current thread yields until then, so the other
// threads and the screen run. `work` must touch nothing the threads share. On the main fiber
// it simply runs.
void RunBeside(const std::function<void()>& work);

// Ends the program at once: shows the stop text (when there is one) through
// the message service, then unwinds every thread without running close
// routines; Run returns `code`.
[[noreturn]] void Halt(std::string stopText = {}, int code = 1);
bool Halted();
// True once the current thread has been told to close down: a long loop
// without a window should stop.
bool CloseDownRequested();
const std::string& HaltText();

// Tells every thread but the current one to close down, one after another in
// ascending number order, waiting until each has ended.
void CloseDownOthers();

// Per-thread storage: every thread sees its own T, made on first use and
// dropped when the thread ends.
namespace detail {
int AddThreadEndHook(std::function<void(Long)> hook);
void RemoveThreadEndHook(int id);
} // namespace detail

template <class T> class PerThread {
public:
    PerThread() : hook_(detail::AddThreadEndHook([this](Long t) { values_.erase(t); })) {}
    ~PerThread() { detail::RemoveThreadEndHook(hook_); }
    PerThread(const PerThread&) = delete;
    PerThread& operator=(const PerThread&) = delete;

    T& Get() { return values_[Thread()]; }
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

private:
    std::map<Long, T> values_;
    int hook_;
};

namespace detail {
// Suspends the current thread until `ready` holds. From the main fiber (no
// thread) it is an error: program code runs on threads.
void WaitUntil(const std::function<bool()>& ready);
// Asks the scheduler to look at the threads again soon.
void Wake();
// The thread has been told to close down (sticky until it ends).
bool ClosingDown(Long thread);
void SetClosingDown(Long thread);
// The per-thread event queue. `window` is the window an event is for;
// null means whichever window is uppermost on the thread when it is taken.
struct Queued {
    EventRecord record;
    const void* window = nullptr;
};
std::deque<Queued>* Queue(Long thread); // null when the thread has ended
void Enqueue(Long thread, Queued item); // no-op when the thread has ended
} // namespace detail

} // namespace rt
