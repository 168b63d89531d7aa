// Windows on threads: open, event loop and close, message boxes, nested calls, close-down.
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/msgbox.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/resizer.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "ui_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace rt;
using uitest::Click;
using uitest::RunProgram;
using uitest::Type;
using uitest::WaitFor;
using uitest::WaitWindow;

namespace {

// ---------------------------------------------------------------------------
// The example: how a window procedure is written on this layer. A record form
// with one entry, OK and Cancel: open routine, event loop, close routine.

FixedText<30> Category; // the record buffer field the form edits
std::vector<std::string> FormLog;

enum { kPrompt = 1, kCategory, kOk, kCancel };

int UpdateCategory() {
    int response = 2; // cancelled unless OK completes
    // Open routine.
    Window w("Update Category", 168, 55);
    w.Prompt(kPrompt, "&Category:", {4, 8, 40, 10});
    w.Entry(kCategory, Category, "@s30", {48, 8, 110, 10});
    w.Button(kOk, "&Ok", {60, 34, 45, 14}).Default();
    w.Button(kCancel, "Cancel", {110, 34, 45, 14});
    w.Open();
    // Event loop.
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case Event::OpenWindow:
            w.Select(kCategory);
            break;
        case Event::Accepted:
            if (ev->control == kCategory && !ev->inAcceptAll)
                FormLog.push_back("typed " + Category.str());
            if (ev->control == kCategory && ev->inAcceptAll && Category.empty()) {
                FormLog.push_back("blank refused");
                w.Select(kCategory); // a failing check ends the pass
            }
            if (ev->control == kOk)
                w.AcceptAll();
            if (ev->control == kCancel)
                w.Post(Event::CloseWindow);
            break;
        case Event::Rejected:
            Beep();
            w.Display(ev->control);
            w.Select(ev->control);
            break;
        case Event::Completed:
            FormLog.push_back("completed " + Category.str());
            response = 1;
            w.Post(Event::CloseWindow);
            break;
        default:
            break;
        }
    }
    // Close routine.
    FormLog.push_back("closed");
    return response;
}

TEST(Window, ExampleProcedureOpenLoopClose) {
    FormLog.clear();
    Category = "Rock";
    int first = 0, second = 0;
    RunProgram([&] {
        Start([&] {
            Window* w = WaitWindow("Update Category");
            EXPECT_EQ(w->GetText(kCategory), "Rock");
            Type(w, kCategory, "");
            WaitFor([] { return !FormLog.empty(); });
            Click(w, kOk); // the blank is refused: the form stays
            WaitFor([] { return FormLog.size() >= 2; });
            Type(w, kCategory, "Jazz Fusion");
            Click(w, kOk);
        });
        first = UpdateCategory();
        Start([] { Click(WaitWindow("Update Category"), kCancel); });
        second = UpdateCategory();
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Category, "Jazz Fusion");
    EXPECT_EQ(FormLog, (std::vector<std::string>{"typed ", "blank refused", "typed Jazz Fusion",
                                                 "completed Jazz Fusion", "closed", "closed"}));
}

// ---------------------------------------------------------------------------
// Controls bound to variables: the variables show on screen (display refresh)
// and what the user does goes back into them, each kind with its own values.

// Two threads with windows open at once, each waiting in a message box while
// the other keeps working; each box holds only its own thread's window.
TEST(Window, TwoThreadsEachWaitInAMessageBox) {
    std::vector<std::string> log;
    int answerA = 0, answerB = 0;
    RunProgram([&] {
        auto procedure = [&](std::string name, int* answer) {
            Window w(name, 100, 40);
            w.Button(1, "&Ask", {4, 4, 40, 14});
            w.Open();
            while (auto ev = w.Accept()) {
                if (ev->Is(Event::Accepted, 1)) {
                    MessageRequest r;
                    r.caption = "Question " + name;
                    r.text = "Proceed?|Really";
                    r.icon = Icon::Question;
                    r.custom = "&Proceed|Skip|Cancel";
                    r.defaultButton = 2;
                    *answer = Message(r);
                    log.push_back(name + " answered " + std::to_string(*answer));
                }
                if (ev->event == Event::Timer)
                    log.push_back(name + " tick");
                if (ev->event == Event::Timer)
                    w.SetTimer(0);
            }
        };
        const Long a = Start([&] { procedure("A", &answerA); });
        const Long b = Start([&] { procedure("B", &answerB); });
        Window* wa = WaitWindow("A");
        Window* wb = WaitWindow("B");
        Click(wa, 1);
        Window* boxA = WaitWindow("Question A");
        EXPECT_TRUE(wa->Held());  // modal to its thread
        EXPECT_FALSE(wb->Held()); // the other thread goes on
        EXPECT_EQ(boxA->GetText(kMessageTextControl), "Proceed?\nReally");
        Click(wb, 1);
        Window* boxB = WaitWindow("Question B");
        wa->SetTimer(1); // A's window is held, its events wait
        wb->SetTimer(1);
        Click(boxB, 1); // "&Proceed"
        WaitFor([&] { return answerB != 0; });
        WaitFor([&] { return log.size() >= 2; });
        EXPECT_EQ(answerA, 0); // A still waits in its box
        Click(boxA, 3);        // "Cancel"
        WaitFor([&] { return answerA != 0; });
        WaitFor([&] { return log.size() >= 4; });
        Post(Event::CloseWindow, 0, a);
        Post(Event::CloseWindow, 0, b);
        WaitFor([&] { return !ThreadAlive(a) && !ThreadAlive(b); });
    });
    EXPECT_EQ(answerA, 3);
    EXPECT_EQ(answerB, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"B answered 1", "B tick", "A answered 3", "A tick"}));
}

// Standard and custom button sets: captions, order and the result of each.
TEST(Window, MessageButtonSets) {
    struct Case {
        int buttons;
        const char* custom;
        std::vector<std::string> captions;
        std::vector<int> results;
    };
    const Case cases[] = {
        {ButtonOk, "", {"OK"}, {1}},
        {ButtonYes | ButtonNo, "", {"&Yes", "&No"}, {2, 4}},
        {ButtonYes | ButtonNo | ButtonCancel, "", {"&Yes", "&No", "Cancel"}, {2, 4, 64}},
        {ButtonAbort | ButtonRetry | ButtonIgnore,
         "",
         {"&Abort", "&Retry", "&Ignore"},
         {8, 16, 32}},
        {ButtonOk,
         "Side/Disc|File Number|Cancel",
         {"Side/Disc", "File Number", "Cancel"},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        MessageRequest r;
        r.buttons = c.buttons;
        r.custom = c.custom;
        std::vector<std::string> captions;
        std::vector<int> results;
        for (const MessageButton& b : MessageButtons(r)) {
            captions.push_back(b.caption);
            results.push_back(b.result);
        }
        EXPECT_EQ(captions, c.captions) << c.custom;
        EXPECT_EQ(results, c.results) << c.custom;
    }
    EXPECT_EQ(MessageText("a|b\r\nc\rd"), "a\nb\nc\nd");
}

// A called procedure runs on the caller's thread; the caller's window waits
// (it is held) and goes on with its own events after the call returns.
TEST(Window, NestedCallReturnsToCaller) {
    std::vector<std::string> log;
    RunProgram([&] {
        Window w("Browse", 100, 40);
        w.Button(1, "&Change", {4, 4, 40, 14});
        w.Open();
        Start([&] {
            Window* browse = WaitWindow("Browse");
            Click(browse, 1);
            Window* form = WaitWindow("Update Category");
            EXPECT_TRUE(browse->Held());
            browse->Post(Event::Accepted, 77); // waits until the form has returned
            Click(form, kCancel);
            WaitFor([&] { return log.size() >= 3; });
            browse->Post(Event::CloseWindow);
        });
        FormLog.clear();
        while (auto ev = w.Accept()) {
            if (ev->Is(Event::Accepted, 1)) {
                log.push_back("call");
                log.push_back("returned " + std::to_string(UpdateCategory()));
            }
            if (ev->Is(Event::Accepted, 77))
                log.push_back("browse event after the call");
        }
        EXPECT_FALSE(w.Held());
    });
    EXPECT_EQ(log, (std::vector<std::string>{"call", "returned 2", "browse event after the call"}));
}

// Close-down: the frame's close first closes every child thread's windows
// (innermost first on each thread), each running its close routine, and only
// then the frame runs its own. The same whether the user closes the frame or
// the session ends (close-down posted to the frame's thread).
// However the program is told to end, every window runs its close routine,
// the other threads' windows before the frame.
TEST(Window, CloseDownClosesEveryWindowInOrder) {
    enum class Ending { CloseBox, CloseDown, SessionQuit, AppExit };
    struct Case {
        Ending ending;
        const char* name;
        int code; // what Run returns
    };
    const Case cases[] = {
        {Ending::CloseBox, "close box", 0},
        {Ending::CloseDown, "close-down posted", 0},
        {Ending::SessionQuit, "session manager's quit", 0},
        {Ending::AppExit, "QCoreApplication::exit", 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> log;
        auto child = [&](std::string name, bool withForm) {
            return [&log, name, withForm] {
                Window w(name, 100, 40);
                w.Open();
                while (auto ev = w.Accept()) {
                    if (ev->event == Event::OpenWindow && withForm) {
                        Window form(name + " form", 60, 30);
                        form.Open();
                        while (auto fe = form.Accept())
                            if (fe->event == Event::CloseDown)
                                log.push_back(name + " form close-down");
                        log.push_back(name + " form closed");
                    }
                    if (ev->event == Event::CloseDown)
                        log.push_back(name + " close-down");
                }
                log.push_back(name + " closed");
            };
        };
        const int code = RunProgram([&] {
            Window frame("Tunedeck", 300, 200);
            frame.Frame();
            frame.Open();
            CloseDownOnSessionEnd();
            Start(child("Songs", true));
            Start(child("Albums", false));
            const Long frameThread = Thread();
            Start([&] {
                WaitWindow("Songs form");
                WaitWindow("Albums");
                EXPECT_EQ(OpenWindows().size(), 4u);
                EXPECT_TRUE(uitest::Titled("Songs")->Root()->parentWidget() != nullptr);
                switch (k.ending) {
                case Ending::CloseBox:
                    frame.Post(Event::CloseWindow); // as the close box or Exit does
                    break;
                case Ending::CloseDown:
                    Post(Event::CloseDown, 0, frameThread);
                    break;
                case Ending::SessionQuit: {
                    QEvent quit(QEvent::Quit); // what the session manager sends at the end
                    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
                    break;
                }
                case Ending::AppExit:
                    QCoreApplication::exit(3);
                    break;
                }
            });
            while (auto ev = frame.Accept())
                if (ev->event == Event::CloseDown)
                    log.push_back("frame close-down");
            log.push_back("frame closed");
        });
        EXPECT_EQ(code, k.code);
        EXPECT_TRUE(Threads().empty());
        EXPECT_TRUE(OpenWindows().empty());
        std::vector<std::string> expected{"Songs form close-down", "Songs form closed",
                                          "Songs close-down",      "Songs closed",
                                          "Albums close-down",     "Albums closed"};
        if (k.ending != Ending::CloseBox)
            expected.push_back("frame close-down");
        expected.push_back("frame closed");
        EXPECT_EQ(log, expected);
        if (k.ending == Ending::AppExit) {
            // Qt runs no event loop after exit() until exec() has run once.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }
}

// Without a frame the session manager's quit is none of ours: the toolkit
// asks the windows to close, and a window decides for itself.
TEST(Window, SessionQuitWithoutAFrameAsksTheWindowsToClose) {
    std::vector<Event> seen;
    RunProgram([&] {
        CloseDownOnSessionEnd();
        CloseDownOnSessionEnd(); // a second call adds nothing
        Window w("Alone", 100, 40);
        w.Open();
        while (auto ev = w.Accept()) {
            if (ev->event == Event::OpenWindow) {
                EXPECT_FALSE(SessionEnds());
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            }
            if (ev->event != Event::GainFocus && ev->event != Event::LoseFocus &&
                ev->event != Event::Moved && ev->event != Event::Sized)
                seen.push_back(ev->event);
        }
    });
    EXPECT_EQ(seen, (std::vector<Event>{Event::OpenWindow, Event::CloseWindow}));
}

// Arrange Icons lines minimized children up along the frame's bottom in the
// order they opened, starting a row above when one is full.
TEST(Window, ArrangeIconsLinesMinimizedChildrenUp) {
    struct Case {
        int perRow;                // minimized children the frame is wide enough for
        std::vector<QPoint> cells; // column, row from the bottom, per child
    };
    const Case cases[] = {
        {3, {{0, 0}, {1, 0}, {2, 0}}},
        {2, {{0, 0}, {1, 0}, {0, 1}}},
        {1, {{0, 0}, {0, 1}, {0, 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.perRow);
        RunProgram([&] {
            Window frame("Frame", 300, 200);
            frame.Frame().Resizable();
            frame.Open();
            std::vector<Window*> children;
            for (const char* name : {"One", "Two", "Three", "Open"})
                Start([name] {
                    Window w(name, 80, 30);
                    w.Open();
                    while (w.Accept()) {
                    }
                });
            for (const char* name : {"One", "Two", "Three", "Open"})
                children.push_back(WaitWindow(name));
            for (int i = 0; i < 3; ++i)
                children[i]->Root()->showMinimized();
            auto* mdi = qobject_cast<QMdiArea*>(frame.MainWindow()->centralWidget());
            ASSERT_NE(mdi, nullptr);
            const QSize icon = children[0]->Root()->size();
            const QSize extra = frame.MainWindow()->size() - mdi->viewport()->size();
            frame.MainWindow()->resize(icon.width() * k.perRow + icon.width() / 2 + extra.width(),
                                       frame.MainWindow()->height());
            WaitFor([&] { return mdi->viewport()->width() < icon.width() * (k.perRow + 1); },
                    "the frame to narrow");
            for (int i = 0; i < 3; ++i)
                children[i]->Root()->move(37 * i, 11); // anywhere
            const QPoint open = children[3]->Root()->pos();
            ArrangeIcons();
            const int bottom = mdi->viewport()->height();
            for (int i = 0; i < 3; ++i) {
                const QPoint want(k.cells[i].x() * icon.width(),
                                  bottom - (k.cells[i].y() + 1) * icon.height());
                EXPECT_EQ(children[i]->Root()->pos(), want) << "child " << i;
            }
            EXPECT_EQ(children[3]->Root()->pos(), open) << "a window not minimized stays";
            frame.Post(Event::CloseWindow);
            while (frame.Accept()) {
            }
        });
    }
}

// A timer-driven loop (a progress process) keeps every other window live.
TEST(Window, TimerLoopKeepsOtherWindowsLive) {
    int ticks = 0;
    int clicks = 0;
    std::set<int> ticksSeen;
    RunProgram([&] {
        const Long process = Start([&] {
            Window w("Progress", 100, 30);
            w.Progress(1, {4, 4, 90, 10});
            w.SetTimer(1);
            w.Open();
            while (auto ev = w.Accept()) {
                if (ev->event != Event::Timer)
                    continue;
                w.SetProgress(1, ++ticks);
                if (ticks == 20)
                    w.Post(Event::CloseWindow);
            }
        });
        Window w("Other", 100, 30);
        w.Button(1, "&Go", {4, 4, 40, 14});
        w.Open();
        int seenAt = -1;
        while (auto ev = w.Accept()) {
            if (ev->event == Event::OpenWindow)
                Click(&w, 1);
            if (ev->Is(Event::Accepted, 1)) {
                ++clicks;
                ticksSeen.insert(ticks);
                if (clicks == 1)
                    seenAt = ticks;
                if (ThreadAlive(process)) {
                    Click(&w, 1);
                    Yield();
                } else {
                    w.Post(Event::CloseWindow);
                }
            }
        }
        EXPECT_LT(seenAt, 20);
    });
    EXPECT_EQ(ticks, 20);
    EXPECT_GT(ticksSeen.size(), 5u); // clicks were handled all through the run
}

// ---------------------------------------------------------------------------
// Menus, popups, sheets, lists.

// Songs dragged from a list on one thread onto a list on another: the source
// gives the value on Drag, the target receives it on Drop; lists with another
// drop id take nothing.
TEST(Window, DragAndDropBetweenThreads) {
    std::vector<std::string> log;
    RunProgram([&] {
        const Long target = Start([&] {
            Window w("Playlist", 100, 60);
            w.List(1, {2, 2, 90, 50}).DropId("Songs");
            w.List(2, {2, 2, 90, 50}).DropId("Albums");
            w.Open();
            while (auto ev = w.Accept())
                if (ev->event == Event::Drop)
                    log.push_back("drop " + std::to_string(ev->control) + " " + ev->dragId + " " +
                                  ev->text);
        });
        Window w("Songs", 100, 60);
        w.List(1, {2, 2, 90, 50}).DragId("Songs");
        w.Open();
        Window* playlist = WaitWindow("Playlist");
        DragBetween(w, 1, *playlist, 2); // wrong id: nothing happens
        DragBetween(w, 1, *playlist, 1);
        while (auto ev = w.Accept()) {
            if (ev->event == Event::Drag) {
                log.push_back("drag " + ev->dragId);
                w.SetDropValue("1234");
                WaitFor([&] { return log.size() >= 2; });
                Post(Event::CloseWindow, 0, target);
                w.Post(Event::CloseWindow);
            }
        }
    });
    EXPECT_EQ(log, (std::vector<std::string>{"drag Songs", "drop 1 Songs 1234"}));
}

// A standard dialog waits on its thread without a nested loop: the caller's
// window is held, other threads go on, and the answer comes back.
TEST(Window, FileDialogWaitsOnItsThreadOnly) {
    std::string file = "start.txt";
    const std::string chosen = testing::TempDir() + "chosen.csv";
    std::fclose(std::fopen(chosen.c_str(), "w"));
    bool ok = false;
    int otherEvents = 0;
    QStringList filters;
    RunProgram([&] {
        const Long other = Start([&] {
            Window w("Other", 60, 30);
            w.Open();
            while (auto ev = w.Accept())
                if (ev->Is(Event::Accepted, 5))
                    ++otherEvents;
        });
        Start([&] {
            QFileDialog* dialog = nullptr;
            WaitFor([&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* f = qobject_cast<QFileDialog*>(t); f && f->isVisible())
                        dialog = f;
                return dialog != nullptr;
            });
            if (!dialog)
                return;
            filters = dialog->nameFilters();
            EXPECT_TRUE(uitest::Titled("Caller")->Held());
            Post(Event::Accepted, 5, other);
            WaitFor([&] { return otherEvents == 1; });
            dialog->selectFile(QString::fromStdString(chosen));
            static_cast<QDialog*>(dialog)->accept();
        });
        Window w("Caller", 60, 30);
        w.Open();
        ok = FileDialog("Choose a File", file, "All Files|*.*|Text|*.txt;*.text");
        EXPECT_FALSE(w.Held());
        Post(Event::CloseWindow, 0, other);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(file, chosen);
    EXPECT_EQ(otherEvents, 1);
    EXPECT_EQ(filters, (QStringList{"All Files (*)", "Text (*.txt *.text)"}));
}

// The window list names this program's windows with their threads; the
// clipboard carries text both ways.
TEST(Window, WindowListAndClipboard) {
    std::vector<std::string> listed;
    std::string pasted;
    Long mainThread = 0, t = 0;
    RunProgram([&] {
        mainThread = Thread();
        Window w("Main", 60, 30);
        w.Open();
        t = Start([&] {
            Window x("Player", 60, 30);
            x.Open();
            while (x.Accept()) {
            }
        });
        uitest::WaitWindow("Player");
        std::set<std::uint32_t> handles;
        for (const WindowInfo& i : OpenWindows()) {
            listed.push_back(i.title + "@" + std::to_string(i.thread));
            handles.insert(i.handle);
        }
        EXPECT_EQ(handles.size(), 2u);
        EXPECT_EQ(handles.count(0), 0u);
        SetClipboardText("Artist\tTitle");
        pasted = ClipboardText();
        Post(Event::CloseWindow, 0, t);
        WaitFor([&] { return !ThreadAlive(t); });
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"Main@" + std::to_string(mainThread),
                                                "Player@" + std::to_string(t)}));
    EXPECT_EQ(pasted, "Artist\tTitle");
}

} // namespace

namespace {

// The window is what the resizer works on: doubling a form's width with the
// default strategies widens the entry in proportion and keeps the button's
// size and its distance from the nearer (right) edge; back at the designed
// size everything is where it was designed.
TEST(Window, ResizerMovesTheWindowsControls) {
    RunProgram([] {
        std::string text;
        Window w("Form", 200, 100);
        w.Resizable();
        w.Entry(1, text, "@s20", {10, 10, 100, 10});
        w.Button(2, "&Ok", {150, 80, 40, 14});
        w.Check(3, "Flag", text, {10, 40, 40, 10});
        w.Open();
        WindowResizer r;
        InitResizer(r, w, 2);
        w.SetWindowRect({0, 0, 400, 100});
        ResizeControls(r, w);
        EXPECT_EQ(w.Position(1), (Rect{20, 10, 200, 10}));
        EXPECT_EQ(w.Position(2), (Rect{350, 80, 40, 14}));
        EXPECT_EQ(w.Position(3), (Rect{20, 40, 40, 10}));
        w.SetWindowRect({0, 0, 200, 100});
        ResizeControls(r, w);
        EXPECT_EQ(w.Position(1), (Rect{10, 10, 100, 10}));
        EXPECT_EQ(w.Position(2), (Rect{150, 80, 40, 14}));
        FreeResizer(r);
    });
}

} // namespace

namespace {

// A message box on the frame's thread holds the frame's menu, not the child
// windows inside it: they belong to other threads and keep working.
TEST(Window, BoxOnTheFrameLeavesChildWindowsLive) {
    int childEvents = 0;
    int answer = 0;
    RunProgram([&] {
        Window frame("Frame", 300, 200);
        frame.Frame();
        const int file = frame.Menu(0, "&File").Number();
        frame.Item(-26, "E&xit", file);
        frame.Open();
        const Long child = Start([&] {
            Window w("Child", 100, 40);
            w.Open();
            while (auto ev = w.Accept())
                if (ev->Is(Event::Accepted, 9))
                    ++childEvents;
        });
        Start([&] {
            Window* box = WaitWindow("Housekeeping");
            Window* c = WaitWindow("Child");
            EXPECT_TRUE(frame.Held());
            EXPECT_FALSE(frame.MainWindow()->menuBar()->isEnabled());
            EXPECT_TRUE(c->Root()->isEnabled());
            EXPECT_TRUE(c->Root()->isEnabledTo(frame.MainWindow()));
            Post(Event::Accepted, 9, child);
            WaitFor([&] { return childEvents == 1; });
            Click(box, 2); // "&No"
        });
        answer = Message("Are you sure?", "Housekeeping", Icon::Question, ButtonYes | ButtonNo,
                         ButtonNo);
        EXPECT_FALSE(frame.Held());
        EXPECT_TRUE(frame.MainWindow()->menuBar()->isEnabled());
    });
    EXPECT_EQ(answer, ButtonNo);
    EXPECT_EQ(childEvents, 1);
}

} // namespace

namespace {

// The mouse: pressing on a list that drags "Songs", moving and letting go over
// a list on another thread's window that takes "Songs" drops there.
TEST(Window, MouseDragBetweenWindows) {
    std::string dropped;
    RunProgram([&] {
        const Long target = Start([&] {
            Window w("Playlist", 100, 60);
            w.List(1, {2, 2, 90, 50}).DropId("Songs");
            w.Open();
            w.SetWindowRect({300, 10, 100, 60});
            while (auto ev = w.Accept())
                if (ev->event == Event::Drop)
                    dropped = ev->text;
        });
        Window w("Songs", 100, 60);
        w.List(1, {2, 2, 90, 50}).DragId("Songs");
        w.SetItems(1, {"1234", "5678"});
        w.Open();
        w.SetWindowRect({10, 10, 100, 60});
        Window* playlist = WaitWindow("Playlist");
        WaitFor([&] { return playlist->GetWindowRect().x == 300; });
        auto* from = qobject_cast<QTreeView*>(w.Widget(1))->viewport();
        QWidget* to = qobject_cast<QTreeView*>(playlist->Widget(1))->viewport();
        const QPoint start(5, 5);
        const QPoint end = to->mapToGlobal(to->rect().center());
        auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(from->mapFromGlobal(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(from, &e);
        };
        send(QEvent::MouseButtonPress, from->mapToGlobal(start), Qt::LeftButton);
        send(QEvent::MouseMove, from->mapToGlobal(start + QPoint(30, 0)), Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
        while (auto ev = w.Accept()) {
            if (ev->event == Event::Drag) {
                w.SetDropValue("1234");
                WaitFor([&] { return !dropped.empty(); });
                Post(Event::CloseWindow, 0, target);
                w.Post(Event::CloseWindow);
            }
        }
    });
    EXPECT_EQ(dropped, "1234");
}

} // namespace

namespace {

// The window is what the position store works on: a resizable window closed
// at one place and size opens there again next time.
TEST(Window, PositionStoreRestoresTheWindow) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "ui_positions_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    WindowPlacement saved, restored;
    RunProgram([&] {
        {
            Window w("Browse", 200, 100);
            w.Resizable();
            w.Open();
            w.SetNormalGeometry({40, 50, 500, 300});
            saved = w.NormalGeometry();
            SaveWindowPosition(w, ".\\POSITION.INI", "BrowseCategories");
        }
        Window w("Browse", 200, 100);
        w.Resizable();
        w.Open();
        RestoreWindowPosition(w, ".\\POSITION.INI", "BrowseCategories");
        restored = w.NormalGeometry();
    });
    std::filesystem::current_path(previous);
    EXPECT_EQ(saved, (WindowPlacement{40, 50, 500, 300}));
    EXPECT_EQ(restored, saved);
}

} // namespace
