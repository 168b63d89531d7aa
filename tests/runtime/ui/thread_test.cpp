// Cooperative threads: posting, per-thread storage, yielding, halting and exits.
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "ui_harness.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace rt;
using uitest::RunProgram;
using uitest::WaitFor;
using uitest::WaitWindow;

namespace {

// Threads talk only by posting: a ping-pong between two threads, each with a
// window, with per-thread storage that each thread sees on its own.
TEST(Threads, PostingBetweenThreadsAndPerThreadStorage) {
    std::vector<std::string> log;
    PerThread<std::string> line; // like the comma-separated work line
    Long ponger = 0;
    Long pinger = 0;
    std::size_t askedStack = 0;
    const int code = RunProgram([&] {
        pinger = Thread();
        *line = "main";
        ponger = Start(
            [&] {
                *line = "ponger";
                Window w("Ponger", 80, 40);
                w.Open();
                while (auto ev = w.Accept()) {
                    if (ev->event == Event::Accepted) {
                        log.push_back("pong " + std::to_string(ev->control) + " " + *line);
                        Post(Event::Accepted, ev->control + 1, pinger);
                    }
                }
                log.push_back("ponger closed");
            },
            25000);
        askedStack = RequestedStack(ponger);
        Window w("Pinger", 80, 40);
        w.Open();
        while (auto ev = w.Accept()) {
            switch (ev->event) {
            case Event::OpenWindow:
                Post(Event::Accepted, 1, ponger);
                break;
            case Event::Accepted:
                log.push_back("ping " + std::to_string(ev->control) + " " + *line);
                if (ev->control < 4)
                    Post(Event::Accepted, ev->control + 1, ponger);
                else
                    Post(Event::CloseWindow, 0, ponger);
                break;
            default:
                break;
            }
            if (!ThreadAlive(ponger))
                w.Post(Event::CloseWindow);
        }
        // Posting to a thread that has ended does nothing.
        Post(Event::Accepted, 99, ponger);
        const Long next = Start([] {});
        log.push_back(next > ponger ? "fresh number" : "reused number");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(askedStack, 25000u);
    EXPECT_EQ(log, (std::vector<std::string>{"pong 1 ponger", "ping 2 main", "pong 3 ponger",
                                             "ping 4 main", "ponger closed", "fresh number"}));
}

// Yield lets a long loop share the processor: two counting loops interleave.
TEST(Threads, YieldInterleavesLongLoops) {
    std::string trace;
    RunProgram([&] {
        const Long other = Start([&] {
            for (int i = 0; i < 3; ++i) {
                trace += 'b';
                Yield();
            }
        });
        for (int i = 0; i < 3; ++i) {
            trace += 'a';
            Yield();
        }
        WaitFor([&] { return !ThreadAlive(other); });
    });
    EXPECT_EQ(trace, "ababab");
}

// Work run beside the threads: they and the screen go on while it runs (the work below
// ends only once another thread and a timer of the screen have run), and the caller
// resumes only after it has ended. On the main fiber it simply runs.
TEST(Threads, RunBesideKeepsTheOtherThreadsAndTheScreenRunning) {
    std::atomic<bool> otherRan{false}, timerFired{false}, sawBoth{false}, ended{false};
    bool endedWhenBack = false;
    RunProgram([&] {
        Start([&] { otherRan = true; });
        QTimer::singleShot(0, [&] { timerFired = true; });
        RunBeside([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!(otherRan && timerFired) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawBoth = otherRan && timerFired;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = true;
        });
        endedWhenBack = ended;
    });
    EXPECT_TRUE(sawBoth);
    EXPECT_TRUE(endedWhenBack);

    bool ran = false;
    RunBeside([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Halt ends the program at once: the stop text is shown, other threads are
// unwound (their objects destroyed) but their close routines never run.
TEST(Threads, HaltEndsEveryThreadWithoutCloseRoutines) {
    ScriptedMessages messages;
    bool closeRoutineRan = false;
    bool windowDestroyed = false;
    bool afterHalt = false;
    struct Flag {
        bool* f;
        ~Flag() { *f = true; }
    };
    const int code = RunProgram([&] {
        Start([&] {
            Flag destroyed{&windowDestroyed};
            Window w("Victim", 60, 30);
            w.Open();
            while (w.Accept()) {
            }
            closeRoutineRan = true;
        });
        WaitFor([] { return uitest::Titled("Victim") != nullptr; });
        Halt("Cannot go on", 3);
        afterHalt = true;
    });
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(Halted());
    EXPECT_EQ(HaltText(), "Cannot go on");
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].icon, Icon::Stop);
    EXPECT_FALSE(afterHalt);
    EXPECT_FALSE(closeRoutineRan);
    EXPECT_TRUE(windowDestroyed);
    EXPECT_TRUE(OpenWindows().empty());
}

// A procedure that fails with an exception does not vanish quietly: the
// program halts and says why, whatever was thrown.
TEST(Threads, AnExceptionHaltsTheProgramWithItsText) {
    struct Case {
        std::function<void()> fail;
        std::string shown;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("disk full"); }, "The program cannot go on: disk full"},
        {[] { throw 42; }, "The program cannot go on: an unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ScriptedMessages messages;
        bool mainWentOn = false;
        const int code = RunProgram([&] {
            Start(c.fail);
            for (int i = 0; i < 100; ++i)
                Yield();
            mainWentOn = true;
        });
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(mainWentOn);
        ASSERT_EQ(messages.Asked().size(), 1u);
        EXPECT_EQ(messages.Asked()[0].text, c.shown);
    }
}

// Qt runs event loops of its own (a context menu, a file dialog's question)
// from inside a widget's event handler. A thread resumed there could destroy
// the window whose widget is still handling the event, so threads wait until
// the nested loop has ended, and go on at once when it has.
TEST(Threads, ThreadsWaitWhileQtRunsANestedLoop) {
    std::vector<std::string> log;
    const int code = RunProgram([&] {
        const Long worker = Start([&] {
            Window w("Worker", 80, 40);
            w.Open();
            while (auto ev = w.Accept())
                if (ev->event == Event::Accepted) {
                    log.push_back("worker took its event");
                    w.Post(Event::CloseWindow);
                }
        });
        WaitWindow("Worker");
        // What QMenu::exec does, here from the main loop. Started from a timer,
        // as from an input event: the nested loop then also delivers the
        // posted events that wake the threads.
        QTimer::singleShot(1, [&] {
            Post(Event::Accepted, 1, worker);
            QEventLoop nested;
            QTimer::singleShot(20, &nested, [&] {
                log.push_back("nested loop ends");
                nested.quit();
            });
            nested.exec();
        });
        WaitFor([&] { return !ThreadAlive(worker); }, "the worker to end");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"nested loop ends", "worker took its event"}));
}

// exit() in the middle of a run (the toolkit calls it from the event loop when
// the display goes away) ends the process with its code while threads still
// wait in their windows: nothing unwinds them against a toolkit being torn
// down.
TEST(ThreadsDeathTest, ExitWhileThreadsWaitEndsWithItsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto program = [] {
        RunProgram([] {
            Start([] {
                Window w("Child", 80, 40);
                w.Open();
                while (w.Accept()) {
                }
            });
            Window w("Main", 80, 40);
            w.Open();
            WaitFor([] { return uitest::Titled("Child") != nullptr; });
            QTimer::singleShot(0, [] { std::exit(5); });
            while (w.Accept()) {
            }
        });
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(5), "");
}

} // namespace
