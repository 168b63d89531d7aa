// Cooperative threads on fibers and their scheduler.
#include "runtime/ui/thread.h"

#include "runtime/base/message.h"
#include "runtime/ui/msgbox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

// AddressSanitizer keeps its own idea of which stack the program runs on.
// Every fiber switch tells it where control goes; otherwise it takes the
// frames of one stack for stray writes into another.
#if defined(__SANITIZE_ADDRESS__)
#define TDP_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TDP_ASAN_FIBERS 1
#endif
#endif
#ifdef TDP_ASAN_FIBERS
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace rt {
namespace {

namespace ctx = boost::context;

struct HaltUnwind {};

struct StackSpan {
    const void* bottom = nullptr;
    std::size_t size = 0;
};

// Called just before a switch by the side that leaves. `fake` keeps that
// side's fake stack until it comes back; null when it never comes back.
void LeaveFor([[maybe_unused]] void** fake, [[maybe_unused]] StackSpan to) {
#ifdef TDP_ASAN_FIBERS
    __sanitizer_start_switch_fiber(fake, to.bottom, to.size);
#endif
}

// Called just after a switch by the side that arrives; gives the stack it
// came from.
StackSpan Arrived([[maybe_unused]] void* fake) {
    StackSpan from;
#ifdef TDP_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fake, &from.bottom, &from.size);
#endif
    return from;
}

// A thread's stack, with its place noted for the sanitizer. An unmapped stack
// leaves no poisoned marks behind for the next mapping at the same address.
struct NotedStack {
    ctx::protected_fixedsize_stack stacks;
    StackSpan* span;

    ctx::stack_context allocate() {
        ctx::stack_context sc = stacks.allocate();
        *span = {static_cast<char*>(sc.sp) - sc.size, sc.size};
        return sc;
    }
    void deallocate(ctx::stack_context& sc) noexcept {
#ifdef TDP_ASAN_FIBERS
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(sc.sp) - sc.size, sc.size);
#endif
        stacks.deallocate(sc);
    }
};

struct ThreadRec {
    Long number = 0;
    std::function<void()> procedure;
    std::size_t requested = 0;
    std::size_t stack = 0;
    ctx::fiber fiber;     // the thread's context while it is suspended
    ctx::fiber scheduler; // the main fiber's context while the thread runs
    StackSpan span;       // where the thread's stack lies
    void* fakeStack = nullptr;
    bool started = false;
    bool ended = false;
    bool closingDown = false;
    std::function<bool()> ready; // what the thread waits for
    long long yieldedAt = -1;    // dispatch round of a Yield, -1 when not yielding
    std::deque<detail::Queued> queue;
};

struct Scheduler {
    std::map<Long, std::unique_ptr<ThreadRec>> threads;
    Long lastNumber = 0;
    ThreadRec* current = nullptr;
    QEventLoop* loop = nullptr;
    // Threads are resumed only from this event loop level: the main loop of
    // Run, or the level Run was called from once that loop has ended.
    int baseLevel = 0;
    bool heldBack = false;                      // a dispatch waits for a nested loop to end
    QPointer<QAbstractEventDispatcher> watched; // the dispatcher HoldBack listens to
    bool dispatching = false;
    bool wakePending = false;
    StackSpan mainStack;
    void* mainFakeStack = nullptr;
    long long round = 0;
    bool halted = false;
    int haltCode = 0;
    std::string haltText;
    std::map<int, std::function<void(Long)>> endHooks;
    int nextHook = 1;
};

// Never destroyed. exit() (which the toolkit itself calls when the display
// goes away) runs static destructors while threads may still be suspended;
// destroying a suspended fiber unwinds its stack, and that would run window
// destructors against a toolkit already half torn down.
Scheduler& S() {
    static Scheduler* s = new Scheduler;
    return *s;
}

ThreadRec* Find(Long number) {
    auto it = S().threads.find(number);
    return it == S().threads.end() || it->second->ended ? nullptr : it->second.get();
}

// Switches from the thread back to the scheduler. Control comes back here when
// the thread is resumed, or with the fiber library's unwinding exception when
// the thread is destroyed while it waits.
void Suspend(ThreadRec* t) {
    struct Back {
        ThreadRec* t;
        ~Back() { S().mainStack = Arrived(t->fakeStack); }
    };
    LeaveFor(&t->fakeStack, S().mainStack);
    Back back{t};
    t->scheduler = std::move(t->scheduler).resume();
}

void Resume(ThreadRec* t) {
    Scheduler& s = S();
    ThreadRec* outer = s.current;
    s.current = t;
    t->ready = nullptr;
    t->yieldedAt = -1;
    LeaveFor(&s.mainFakeStack, t->span);
    t->fiber = std::move(t->fiber).resume();
    Arrived(s.mainFakeStack);
    s.current = outer;
}

// A procedure that fails with an exception ends the program the way Halt
// does, with the failure shown: going on without the window that vanished
// would leave the program in a state nobody designed.
void RunProcedure(ThreadRec* t) {
    std::string failure;
    try {
        t->procedure();
    } catch (const HaltUnwind&) {
    } catch (const ctx::detail::forced_unwind&) {
        throw; // the fiber library unwinding a destroyed thread
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "an unknown error";
    }
    if (failure.empty())
        return;
    std::fprintf(stderr, "thread %d failed: %s\n", static_cast<int>(t->number), failure.c_str());
    try {
        Halt("The program cannot go on: " + failure, 1);
    } catch (const HaltUnwind&) {
    }
}

void StartFiber(ThreadRec* t) {
    t->started = true;
    t->fiber = ctx::fiber(std::allocator_arg,
                          NotedStack{ctx::protected_fixedsize_stack(t->stack), &t->span},
                          [t](ctx::fiber&& scheduler) {
                              S().mainStack = Arrived(nullptr);
                              // The last switch off this stack, also when it unwinds.
                              struct Leave {
                                  ~Leave() { LeaveFor(nullptr, S().mainStack); }
                              } leave;
                              t->scheduler = std::move(scheduler);
                              RunProcedure(t);
                              t->ended = true;
                              return std::move(t->scheduler);
                          });
    Resume(t);
}

bool Ready(ThreadRec* t) {
    if (!t->started)
        return true;
    if (t->yieldedAt >= 0)
        return t->yieldedAt < S().round;
    return t->ready && t->ready();
}

void Reap() {
    Scheduler& s = S();
    for (auto it = s.threads.begin(); it != s.threads.end();) {
        if (it->second->ended) {
            const Long number = it->first;
            it = s.threads.erase(it);
            auto hooks = s.endHooks;
            for (auto& [id, hook] : hooks)
                hook(number);
        } else {
            ++it;
        }
    }
}

// Halt: unwind every suspended thread (destructors run, close routines do not).
void UnwindAll() {
    Scheduler& s = S();
    for (auto& [number, t] : s.threads) {
        if (t->ended)
            continue;
        if (t->fiber) {
            ThreadRec* outer = s.current;
            s.current = t.get();
            LeaveFor(&s.mainFakeStack, t->span);
            try {
                ctx::fiber doomed = std::move(t->fiber); // resumed to unwind
            } catch (...) {
            }
            Arrived(s.mainFakeStack);
            s.current = outer;
        }
        t->ended = true;
    }
    Reap();
}

// True while Qt runs an event loop of its own above the level threads are
// resumed from: a context menu's exec(), a file dialog's question. The widget
// that started it is still handling its event, and a thread could destroy it.
bool InNestedLoop() {
    return QThread::currentThread()->loopLevel() > S().baseLevel;
}

// A dispatch that met a nested loop goes on when a loop at the base level is
// about to wait for events again, so nothing polls while a menu is open.
void HoldBack() {
    Scheduler& s = S();
    s.heldBack = true;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || dispatcher == s.watched)
        return;
    s.watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        Scheduler& s = S();
        if (s.heldBack && !InNestedLoop()) {
            s.heldBack = false;
            detail::Wake();
        }
    });
}

void Dispatch() {
    Scheduler& s = S();
    if (s.dispatching || s.current)
        return;
    s.wakePending = false;
    if (InNestedLoop()) {
        HoldBack();
        return;
    }
    s.heldBack = false;
    s.dispatching = true;
    ++s.round;
    bool again = true;
    for (int pass = 0; again && !s.halted && pass < 1000; ++pass) {
        again = false;
        std::vector<Long> numbers;
        for (auto& [n, t] : s.threads)
            numbers.push_back(n);
        for (Long n : numbers) {
            ThreadRec* t = Find(n);
            if (!t || s.halted)
                continue;
            if (Ready(t)) {
                if (!t->started)
                    StartFiber(t);
                else
                    Resume(t);
                again = true;
            }
        }
        Reap();
    }
    if (s.halted)
        UnwindAll();
    s.dispatching = false;
    bool yielding = again;
    for (auto& [n, t] : s.threads)
        if (t->yieldedAt >= 0)
            yielding = true;
    if (yielding)
        detail::Wake();
    if (s.loop && (s.threads.empty() || s.halted))
        s.loop->quit();
}

// Runs the screen and the threads outside the main loop until `done` holds.
void PumpUntil(const std::function<bool()>& done) {
    detail::Wake();
    while (!done() && !S().halted)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// QCoreApplication::exit() ended the main loop while threads were still
// suspended. Leaving them would unwind their stacks at the end of the process,
// after the toolkit has gone, and skip every close routine. They close down
// the way a closing frame closes them: one after another in ascending order,
// each with its close routines. New event loops return at once after exit(),
// so the main fiber keeps the events going itself.
void CloseDownAfterExit() {
    Scheduler& s = S();
    for (;;) {
        const std::vector<Long> alive = Threads();
        if (alive.empty() || s.halted)
            break;
        const Long next = alive.front();
        detail::SetClosingDown(next);
        PumpUntil([next] { return !ThreadAlive(next); });
    }
    Reap();
}

} // namespace

namespace detail {

void Wake() {
    Scheduler& s = S();
    if (s.wakePending || !QCoreApplication::instance())
        return;
    s.wakePending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Dispatch(); });
}

void WaitUntil(const std::function<bool()>& ready) {
    ThreadRec* t = S().current;
    if (!t) {
        std::fprintf(stderr, "a window or dialog waited outside every thread\n");
        std::abort();
    }
    if (ready())
        return;
    t->ready = ready;
    Suspend(t);
    if (S().halted)
        throw HaltUnwind{};
}

bool ClosingDown(Long thread) {
    ThreadRec* t = Find(thread);
    return t && t->closingDown;
}

void SetClosingDown(Long thread) {
    if (ThreadRec* t = Find(thread)) {
        t->closingDown = true;
        Wake();
    }
}

std::deque<Queued>* Queue(Long thread) {
    ThreadRec* t = Find(thread);
    return t ? &t->queue : nullptr;
}

void Enqueue(Long thread, Queued item) {
    if (ThreadRec* t = Find(thread)) {
        t->queue.push_back(std::move(item));
        Wake();
    }
}

int AddThreadEndHook(std::function<void(Long)> hook) {
    const int id = S().nextHook++;
    S().endHooks[id] = std::move(hook);
    return id;
}

void RemoveThreadEndHook(int id) {
    S().endHooks.erase(id);
}

} // namespace detail

Long Start(std::function<void()> procedure, std::size_t stackBytes) {
    Scheduler& s = S();
    auto t = std::make_unique<ThreadRec>();
    t->number = ++s.lastNumber;
    t->procedure = std::move(procedure);
    t->requested = stackBytes;
    t->stack = std::max(stackBytes == 0 ? kDefaultStack : stackBytes, kMinimumStack);
    const Long number = t->number;
    s.threads[number] = std::move(t);
    detail::Wake();
    return number;
}

int Run(std::function<void()> main, std::size_t stackBytes) {
    Scheduler& s = S();
    s.halted = false;
    s.haltCode = 0;
    s.haltText.clear();
    InstallMessageBoxes();
    Start(
        [main = std::move(main)] {
            main();
            CloseDownOthers();
        },
        stackBytes);
    // The main fiber's own loop: it runs until every thread has ended.
    QEventLoop loop;
    QEventLoop* outer = s.loop;
    const int outerBase = s.baseLevel;
    s.loop = &loop;
    s.baseLevel = QThread::currentThread()->loopLevel() + 1;
    detail::Wake();
    int code = 0;
    if (!s.threads.empty())
        code = loop.exec();
    s.loop = outer;
    s.baseLevel = QThread::currentThread()->loopLevel(); // for the close-down below
    if (!s.halted && !s.threads.empty())
        CloseDownAfterExit();
    else
        code = 0;
    if (s.halted)
        UnwindAll();
    s.baseLevel = outerBase;
    return s.halted ? s.haltCode : code;
}

Long Thread() {
    return S().current ? S().current->number : 0;
}

bool ThreadAlive(Long thread) {
    return Find(thread) != nullptr;
}

std::size_t RequestedStack(Long thread) {
    ThreadRec* t = Find(thread);
    return t ? t->requested : 0;
}

std::vector<Long> Threads() {
    std::vector<Long> out;
    for (auto& [n, t] : S().threads)
        if (!t->ended)
            out.push_back(n);
    return out;
}

void Post(const EventRecord& record, Long thread) {
    if (thread == 0)
        thread = Thread();
    if (record.event == Event::CloseDown)
        detail::SetClosingDown(thread);
    else
        detail::Enqueue(thread, {record, nullptr});
}

bool CloseDownRequested() {
    return detail::ClosingDown(Thread());
}

void Post(Event event, int control, Long thread) {
    EventRecord r;
    r.event = event;
    r.control = control;
    Post(r, thread);
}

void Yield() {
    ThreadRec* t = S().current;
    if (!t) {
        QCoreApplication::processEvents();
        return;
    }
    t->yieldedAt = S().round;
    detail::Wake();
    Suspend(t);
    if (S().halted)
        throw HaltUnwind{};
}

void RunBeside(const std::function<void()>& work) {
    if (!S().current) {
        work();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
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
        Yield();
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Halt(std::string stopText, int code) {
    Scheduler& s = S();
    if (!stopText.empty() && s.current && !s.halted)
        Message(stopText, "", Icon::Stop);
    s.halted = true;
    s.haltCode = code;
    s.haltText = std::move(stopText);
    detail::Wake();
    if (!s.current)
        std::exit(code);
    throw HaltUnwind{};
}

bool Halted() {
    return S().halted;
}
const std::string& HaltText() {
    return S().haltText;
}

void CloseDownOthers() {
    const Long self = Thread();
    for (;;) {
        Long next = 0;
        for (Long n : Threads())
            if (n != self) {
                next = n;
                break;
            }
        if (next == 0)
            return;
        detail::SetClosingDown(next);
        detail::WaitUntil([next] { return !ThreadAlive(next); });
    }
}

const char* EventName(Event e) {
    switch (e) {
    case Event::None:
        return "None";
    case Event::Accepted:
        return "Accepted";
    case Event::Selected:
        return "Selected";
    case Event::NewSelection:
        return "NewSelection";
    case Event::Rejected:
        return "Rejected";
    case Event::AlertKey:
        return "AlertKey";
    case Event::ScrollUp:
        return "ScrollUp";
    case Event::ScrollDown:
        return "ScrollDown";
    case Event::PageUp:
        return "PageUp";
    case Event::PageDown:
        return "PageDown";
    case Event::ScrollTop:
        return "ScrollTop";
    case Event::ScrollBottom:
        return "ScrollBottom";
    case Event::ScrollDrag:
        return "ScrollDrag";
    case Event::TabChanging:
        return "TabChanging";
    case Event::Drag:
        return "Drag";
    case Event::Drop:
        return "Drop";
    case Event::OpenWindow:
        return "OpenWindow";
    case Event::CloseWindow:
        return "CloseWindow";
    case Event::CloseDown:
        return "CloseDown";
    case Event::GainFocus:
        return "GainFocus";
    case Event::LoseFocus:
        return "LoseFocus";
    case Event::Sized:
        return "Sized";
    case Event::Moved:
        return "Moved";
    case Event::Timer:
        return "Timer";
    case Event::HeaderPressed:
        return "HeaderPressed";
    case Event::Completed:
        return "Completed";
    }
    return "?";
}

} // namespace rt
