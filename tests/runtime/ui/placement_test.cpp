// Where windows open and how the frame arranges them: boxes and dialogs over
// the window that raised them, maximized children that keep their place,
// cascade and tile within each window's minimum size, fixed-size windows
// that never maximize.
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"
#include "tests/support/window_fit.h"
#include "ui_harness.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace rt;
using uitest::RunProgram;
using uitest::WaitFor;
using uitest::WaitWindow;

namespace {

// A child window's rectangle on the screen.
QRect OnScreen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Runs `body` on the frame's thread with a frame open and a child window
// "Child" inside it, on a thread of its own; `onEvent` handles the child's
// events in its loop.
void WithFrameAndChild(const std::function<void(Window& frame, Window* child)>& body,
                       const std::function<void(Window& self, const EventRecord& ev)>& onEvent) {
    RunProgram([&] {
        Window frame("Frame", 420, 300);
        frame.Frame().Resizable();
        frame.Open();
        Start([&] {
            Window w("Child", 120, 60);
            w.Open();
            while (auto ev = w.Accept())
                onEvent(w, *ev);
        });
        Window* child = WaitWindow("Child");
        body(frame, child);
        frame.Post(Event::CloseWindow);
        while (frame.Accept()) {
        }
    });
}

QWidget* VisibleFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(w) && w->isVisible())
            return w;
    return nullptr;
}

// A message box or a standard dialog raised by a child window of the frame
// opens centred over that window and wholly on screen (clamped near the
// screen's edges), as a transient of the frame's window.
TEST(Placement, BoxesAndDialogsOpenCentredOverTheWindowThatRaisedThem) {
    struct Case {
        const char* what;
        QPoint frameAt;  // frame on the screen
        QPoint childAt;  // child in the frame's workspace
        bool fileDialog; // else a message box
    };
    const Case cases[] = {
        {"box over a child in the middle", {40, 30}, {150, 120}, false},
        {"box over a child at the screen's top-left", {0, 0}, {0, 0}, false},
        {"box over a child at the screen's bottom-right", {330, 250}, {320, 240}, false},
        {"file dialog over a child", {40, 30}, {150, 120}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        bool answered = false;
        WithFrameAndChild(
            [&](Window& frame, Window* child) {
                frame.MainWindow()->move(k.frameAt);
                child->Root()->move(k.childAt);
                const QRect owner = OnScreen(child->Root());
                child->Post(Event::Accepted, 1);
                QWidget* box = nullptr;
                if (k.fileDialog) {
                    WaitFor([&] { return (box = VisibleFileDialog()) != nullptr; }, "dialog");
                } else {
                    Window* w = WaitWindow("Duplicate Key");
                    box = w ? w->Root() : nullptr;
                }
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(box->isWindow());
                ASSERT_NE(box->windowHandle(), nullptr);
                EXPECT_EQ(box->windowHandle()->transientParent(),
                          frame.MainWindow()->windowHandle());
                const QRect area = box->screen()->availableGeometry();
                const QRect got = box->frameGeometry();
                EXPECT_TRUE(area.contains(got)) << "box at " << got.x() << "," << got.y() << " "
                                                << got.width() << "x" << got.height();
                // Centred, then pushed on screen as little as it takes.
                QRect want(QPoint(0, 0), got.size());
                want.moveCenter(owner.center());
                want.moveLeft(std::clamp(want.left(), area.left(),
                                         area.left() + area.width() - want.width()));
                want.moveTop(
                    std::clamp(want.top(), area.top(), area.top() + area.height() - want.height()));
                EXPECT_LE((got.topLeft() - want.topLeft()).manhattanLength(), 4)
                    << "box at " << got.x() << "," << got.y() << ", want " << want.x() << ","
                    << want.y();
                if (k.fileDialog)
                    static_cast<QDialog*>(box)->reject();
                else
                    uitest::Click(WaitWindow("Duplicate Key"), 1);
                WaitFor([&] { return answered; }, "the child to get its answer");
            },
            [&](Window&, const EventRecord& ev) {
                if (!ev.Is(Event::Accepted, 1))
                    return;
                if (k.fileDialog) {
                    std::string file;
                    FileDialog("Open", file, "All Files|*.*");
                } else {
                    Message("Record already exists", "Duplicate Key", Icon::Exclamation);
                }
                answered = true;
            });
    }
}

// A thread with no window of its own raises its box over the frame.
TEST(Placement, ABoxOfAThreadWithoutAWindowOpensOverTheFrame) {
    RunProgram([&] {
        Window frame("Frame", 420, 300);
        frame.Frame().Resizable();
        frame.Open();
        frame.MainWindow()->move(60, 40);
        bool answered = false;
        Start([&] {
            Message("The help file is not installed.", "Help");
            answered = true;
        });
        Window* box = WaitWindow("Help");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->Root()->windowHandle(), nullptr);
        EXPECT_EQ(box->Root()->windowHandle()->transientParent(),
                  frame.MainWindow()->windowHandle());
        const QPoint off =
            box->Root()->frameGeometry().center() - frame.MainWindow()->frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
        uitest::Click(box, 1);
        WaitFor([&] { return answered; });
        frame.Post(Event::CloseWindow);
        while (frame.Accept()) {
        }
    });
}

// A question asked from a progress window stays above that window, and a window opened over
// a form above the form, from the moment it shows; a window of the thread that is hidden owns
// nothing.
TEST(Placement, ABoxIsTheTransientOfTheShownWindowThatAsksFromTheStart) {
    for (bool hideTop : {false, true}) {
        SCOPED_TRACE(hideTop ? "the thread's uppermost window hidden" : "all shown");
        windowfit::ShownOwners shown;
        QWindow* want = nullptr;
        RunProgram([&] {
            Window frame("Frame", 420, 300);
            frame.Frame().Resizable();
            frame.Open();
            bool answered = false;
            Start([&] {
                Window progress("Generating Report", 162, 64);
                progress.Dialog().Centered();
                progress.Open();
                want = progress.Root()->windowHandle();
                Window hidden("Working", 100, 40);
                if (hideTop) {
                    hidden.Dialog();
                    hidden.Open();
                    hidden.Root()->hide();
                }
                Message("Are you sure you want to CANCEL this Report?", "Question",
                        Icon::Question, ButtonYes | ButtonNo, ButtonNo);
                answered = true;
            });
            Window* box = WaitWindow("Question");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Root()->windowHandle()->transientParent(), want);
            uitest::Click(box, 2);
            WaitFor([&] { return answered; });
            frame.Post(Event::CloseWindow);
            while (frame.Accept()) {
            }
        });
        ASSERT_EQ(shown.byTitle.count("Question"), 1u);
        EXPECT_EQ(shown.byTitle["Question"], want) << "not the progress window's transient when shown";
        ASSERT_EQ(shown.byTitle.count("Generating Report"), 1u);
        EXPECT_NE(shown.byTitle["Generating Report"], nullptr) << "the progress window owns no parent";
    }
}

// The window manager frames a window as it maps it: only a window fixed in size by then goes
// without a resize handle and cannot be maximized. A box and a fixed window of its own are fixed
// from the first show, at the size they keep (a menu bar's room included); a resizable one is not.
TEST(Placement, FixedWindowsOfTheirOwnShowFixedInSize) {
    struct Case {
        const char* title;
        bool dialog, menu, resizable;
    };
    const Case cases[] = {
        {"Fixed Dialog", true, false, false},
        {"Fixed With Menu", false, true, false},
        {"Resizable Dialog", true, false, true},
    };
    uitest::App();
    windowfit::ShownOwners shown;
    std::map<std::string, QSize> kept, design;
    std::map<std::string, Qt::WindowFlags> flags;
    RunProgram([&] {
        for (const Case& c : cases) {
            Window w(c.title, 160, 60);
            if (c.dialog)
                w.Dialog();
            if (c.menu) {
                w.Menu(1, "&File");
                w.Menu(2, "E&xit", 1);
            }
            w.Resizable(c.resizable);
            w.Open();
            Yield();
            kept[c.title] = w.Root()->size();
            design[c.title] = QSize(w.PixelsX(160), w.PixelsY(60));
            flags[c.title] = w.Root()->windowFlags();
            if (!c.resizable) {
                EXPECT_EQ(w.Root()->minimumSize(), w.Root()->maximumSize()) << c.title;
                EXPECT_EQ(w.MainWindow()->centralWidget()->size(), design[c.title]) << c.title;
            }
            w.Close();
        }
        bool answered = false;
        Start([&] {
            Message("The help file is not installed.", "Help", Icon::Information, ButtonOk, ButtonOk);
            answered = true;
        });
        Window* box = WaitWindow("Help");
        ASSERT_NE(box, nullptr);
        kept["Help"] = box->Root()->size();
        flags["Help"] = box->Root()->windowFlags();
        EXPECT_EQ(box->Root()->minimumSize(), box->Root()->maximumSize());
        uitest::Click(box, 1);
        WaitFor([&] { return answered; });
    });
    for (const char* title : {"Fixed Dialog", "Fixed With Menu", "Help"}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(shown.fixedByTitle.count(title), 1u);
        EXPECT_TRUE(shown.fixedByTitle[title]) << "resizable as it first showed";
        EXPECT_FALSE(flags[title] & Qt::WindowMaximizeButtonHint);
    }
    EXPECT_FALSE(flags["Help"] & Qt::WindowMinimizeButtonHint) << "a box minimizes";
    EXPECT_FALSE(flags["Fixed Dialog"] & Qt::WindowMinimizeButtonHint) << "a dialog minimizes";
    ASSERT_EQ(shown.fixedByTitle.count("Resizable Dialog"), 1u);
    EXPECT_FALSE(shown.fixedByTitle["Resizable Dialog"]);
}

// A box is wide enough for its whole title beside the title bar's buttons,
// however short its text.
TEST(Placement, MessageBoxesAreWideEnoughForTheirTitle) {
    uitest::App();
    const QString program = QApplication::applicationName();
    // A box without a caption is titled with the program's name.
    QApplication::setApplicationName(QStringLiteral("Tunedeck Pro Report Designer"));
    for (const char* caption : {"Disk Error", "File Creation Error!", "Album Database Empty", ""}) {
        SCOPED_TRACE(caption);
        int width = 0;
        QString shown;
        RunProgram([&] {
            Start([&] {
                Window* box = WaitWindow(caption);
                width = box->Root()->width();
                shown = box->Root()->windowHandle()->title();
                uitest::Click(box, 1);
            });
            Message("x", caption, Icon::Stop);
        });
        QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        title.setBold(true);
        const QFontMetrics fm(title);
        const QString bar = *caption ? QString::fromUtf8(caption) : QApplication::applicationDisplayName();
        // The title and at least the close, maximize and minimize buttons.
        EXPECT_GE(width, fm.horizontalAdvance(bar) + 3 * fm.height()) << shown.toStdString();
    }
    QApplication::setApplicationName(program);
}

// A window closed while maximized keeps its normal place beside the flag,
// and reopens maximized over that place: a child window of the frame as
// well as a window of its own.
TEST(Placement, AMaximizedWindowKeepsItsNormalPlace) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "ui_placement_maximized";
    const std::filesystem::path previous = std::filesystem::current_path();
    for (bool inFrame : {true, false}) {
        SCOPED_TRACE(inFrame ? "child window of the frame" : "window of its own");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        const WindowPlacement place{30, 40, 300, 200};
        bool reopenedMaximized = false;
        WindowPlacement reopened;
        RunProgram([&] {
            Window frame("Frame", 420, 300);
            if (inFrame) {
                frame.Frame().Resizable();
                frame.Open();
            }
            {
                Window w("Browse", 120, 80);
                w.Resizable();
                w.Open();
                w.SetNormalGeometry(place);
                w.SetMaximized(true);
                Yield();
                EXPECT_TRUE(w.Maximized());
                SaveWindowPosition(w, ".\\POSITION.INI", "BrowseCategories");
            }
            Window w("Browse", 120, 80);
            w.Resizable();
            w.Open();
            RestoreWindowPosition(w, ".\\POSITION.INI", "BrowseCategories");
            Yield();
            reopenedMaximized = w.Maximized();
            w.SetMaximized(false);
            Yield();
            reopened = w.NormalGeometry();
        });
        EXPECT_EQ(GetIni(".\\POSITION.INI", "BrowseCategories", "Maximize"), "Yes");
        EXPECT_EQ(GetIni(".\\POSITION.INI", "BrowseCategories", "XPosit"), "30");
        EXPECT_EQ(GetIni(".\\POSITION.INI", "BrowseCategories", "YPosit"), "40");
        EXPECT_EQ(GetIni(".\\POSITION.INI", "BrowseCategories", "Width"), "300");
        EXPECT_EQ(GetIni(".\\POSITION.INI", "BrowseCategories", "Height"), "200");
        EXPECT_TRUE(reopenedMaximized);
        EXPECT_EQ(reopened, place);
        std::filesystem::current_path(previous);
    }
}

// Cascade stacks the windows one step apart, each keeping its size (a
// window that would run out of the workspace gives up what it must, never
// below its minimum); tile never makes a window smaller than its minimum.
// A window that cannot be resized keeps its size either way.
TEST(Placement, CascadeAndTileKeepEachWindowsMinimumSize) {
    enum Arrange { Cascade, Tile };
    struct Case {
        const char* what;
        Arrange arrange;
        Rect frame; // design size of the frame
    };
    const Case cases[] = {
        {"cascade", Cascade, {0, 0, 500, 340}},
        {"cascade in a small frame", Cascade, {0, 0, 200, 130}},
        {"tile", Tile, {0, 0, 500, 340}},
    };
    struct Child {
        const char* title;
        Rect design;
        Rect minimum; // empty: cannot be resized
    };
    const Child children[] = {
        {"Update Category", {0, 0, 160, 60}, {0, 0, 160, 60}},
        {"Categories", {0, 0, 200, 120}, {0, 0, 50, 50}},
        {"Compile Information", {0, 0, 184, 118}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Rect> got;
        std::vector<QPoint> at;
        RunProgram([&] {
            Window frame("Frame", k.frame.w, k.frame.h);
            frame.Frame().Resizable();
            frame.Open();
            std::vector<std::unique_ptr<Window>> open;
            for (const Child& c : children) {
                auto w = std::make_unique<Window>(c.title, c.design.w, c.design.h);
                if (c.minimum.w > 0) {
                    w->Resizable();
                    w->SetMinimumSize(c.minimum.w, c.minimum.h);
                }
                w->Open();
                w->Root()->move(5, 5); // all in one place
                open.push_back(std::move(w));
            }
            if (k.arrange == Cascade)
                CascadeWindows();
            else
                TileWindows();
            Yield();
            for (auto& w : open) {
                got.push_back(w->GetWindowRect());
                at.push_back(w->Root()->pos());
            }
        });
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Child& c = children[i];
            SCOPED_TRACE(c.title);
            if (c.minimum.w == 0) {
                EXPECT_EQ(got[i].w, c.design.w);
                EXPECT_EQ(got[i].h, c.design.h);
                continue;
            }
            EXPECT_GE(got[i].w, c.minimum.w);
            EXPECT_GE(got[i].h, c.minimum.h);
            if (k.arrange == Cascade && k.frame.w >= 500) {
                EXPECT_EQ(got[i].w, c.design.w) << "keeps its size";
                EXPECT_EQ(got[i].h, c.design.h) << "keeps its size";
            }
        }
        if (k.arrange == Cascade)
            for (std::size_t i = 1; i < at.size(); ++i) {
                EXPECT_GT(at[i].x(), at[i - 1].x());
                EXPECT_GT(at[i].y(), at[i - 1].y());
            }
    }
}

// Tile and cascade arrange the windows inside the workspace and never touch the frame: seven
// windows whose minimum sizes cannot share the workspace leave a normal frame at its size and
// a maximized one maximized (a frame grown past the screen is saved that way for the next
// start).
TEST(Placement, TileAndCascadeNeverResizeTheFrame) {
    for (const bool maximized : {false, true})
        for (const bool tile : {true, false}) {
            SCOPED_TRACE(std::string(tile ? "tile" : "cascade") +
                         (maximized ? ", maximized frame" : ""));
            QSize before, after;
            bool stillMaximized = false;
            RunProgram([&] {
                Window frame("Frame", 300, 200);
                frame.Frame().Resizable();
                frame.Open();
                if (maximized)
                    frame.SetMaximized(true);
                Yield();
                std::vector<std::unique_ptr<Window>> open;
                for (int i = 0; i < 7; ++i) {
                    auto w = std::make_unique<Window>("Browse " + std::to_string(i), 200, 120);
                    w->Resizable();
                    w->SetMinimumSize(180, 110);
                    w->Open();
                    open.push_back(std::move(w));
                }
                Yield();
                before = frame.Root()->size();
                tile ? TileWindows() : CascadeWindows();
                Yield();
                after = frame.Root()->size();
                stillMaximized = frame.Maximized();
            });
            EXPECT_EQ(after, before);
            EXPECT_EQ(stillMaximized, maximized);
        }
}

// A saved frame place from a larger screen is brought onto this one, whole: the title bar and
// its buttons stay in reach.
TEST(Placement, ASavedFrameLargerThanTheScreenComesBackOnIt) {
    QRect got, avail;
    RunProgram([&] {
        Window frame("Frame", 300, 200);
        frame.Frame().Resizable();
        frame.Open();
        avail = frame.Root()->screen()->availableGeometry();
        frame.SetNormalGeometry({-40, 30, avail.width() + 226, avail.height() + 50});
        Yield();
        got = frame.Root()->frameGeometry();
    });
    EXPECT_TRUE(avail.contains(got))
        << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
}

// A child window opens inside the frame's workspace: one designed larger than the workspace,
// or brought back to a place saved in a larger frame, gives up what it must (never below its
// minimum) and moves in; a place that fits is kept as saved, and a window that cannot be
// resized keeps its size, its top-left corner in the workspace.
TEST(Placement, AChildWindowOpensInsideTheWorkspace) {
    struct Case {
        const char* what;
        Rect design;
        bool resizable;
        QRect saved;   // empty: none
        QSize minimum; // dialog units
    };
    const Case cases[] = {
        {"designed larger than the workspace", {0, 0, 300, 260}, true, {}, {}},
        {"saved in a larger frame", {0, 0, 120, 80}, true, {400, 300, 700, 500}, {}},
        {"saved place that fits", {0, 0, 120, 80}, true, {20, 30, 250, 150}, {}},
        {"larger than the workspace, not resizable", {0, 0, 300, 260}, false, {500, 400, 0, 0}, {}},
        {"minimum above the workspace", {0, 0, 120, 80}, true, {10, 10, 900, 900}, {260, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QRect workspace, got;
        QSize designed, minimum;
        RunProgram([&] {
            Window frame("Frame", 240, 150);
            frame.Frame().Resizable();
            frame.Open();
            Window w("Child", k.design.w, k.design.h);
            if (k.resizable)
                w.Resizable();
            w.Open();
            if (k.minimum.isValid())
                w.SetMinimumSize(k.minimum.width(), k.minimum.height());
            designed = w.Root()->size();
            if (!k.saved.isNull())
                w.SetNormalGeometry({k.saved.x(), k.saved.y(),
                                     k.saved.width() ? k.saved.width() : designed.width(),
                                     k.saved.height() ? k.saved.height() : designed.height()});
            Yield();
            workspace = QRect(QPoint(0, 0), w.Root()->parentWidget()->size());
            got = w.Root()->geometry();
            minimum = w.Root()->minimumSizeHint().expandedTo(w.Root()->minimumSize());
        });
        const std::string place = std::to_string(got.x()) + "," + std::to_string(got.y()) + " " +
                                  std::to_string(got.width()) + "x" + std::to_string(got.height()) +
                                  " in " + std::to_string(workspace.width()) + "x" +
                                  std::to_string(workspace.height());
        if (k.minimum.isValid()) {
            EXPECT_EQ(got.topLeft(), QPoint(0, 0)) << place;
            EXPECT_GE(got.width(), minimum.width()) << place;
            EXPECT_GE(got.height(), minimum.height()) << place;
        } else if (!k.resizable) {
            EXPECT_EQ(got.size(), designed) << place;
            EXPECT_TRUE(workspace.contains(got.topLeft())) << place;
        } else if (!k.saved.isNull() && workspace.contains(k.saved)) {
            EXPECT_EQ(got, k.saved) << place;
        } else {
            EXPECT_TRUE(workspace.contains(got)) << place;
        }
    }
}

// A window that cannot be resized offers no maximize button, and none of the
// workspace's ways to maximize it does: asked directly, through the title
// bar, or activated while another child window is maximized.
TEST(Placement, AFixedSizeWindowIsNeverMaximized) {
    RunProgram([&] {
        Window frame("Frame", 400, 300);
        frame.Frame().Resizable();
        frame.Open();
        Window fixed("Compile Information", 184, 118);
        fixed.Open();
        Window browse("Browse", 160, 120);
        browse.Resizable();
        browse.Open();
        auto* sub = qobject_cast<QMdiSubWindow*>(fixed.Root());
        ASSERT_NE(sub, nullptr);
        EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(browse.Root()->windowFlags() & Qt::WindowMaximizeButtonHint);
        const QSize size = sub->size();

        fixed.SetMaximized(true);
        Yield();
        EXPECT_FALSE(fixed.Maximized()) << "asked by the program";
        sub->showMaximized();
        Yield();
        EXPECT_FALSE(fixed.Maximized()) << "through the title bar";
        browse.SetMaximized(true);
        Yield();
        ASSERT_TRUE(browse.Maximized());
        sub->mdiArea()->setActiveSubWindow(sub);
        Yield();
        EXPECT_FALSE(fixed.Maximized()) << "activated beside a maximized window";
        EXPECT_EQ(sub->size(), size);
    });
}

// A window called from a maximized one (a select list from a browse, a small dialog from the
// preview) opens normal, with its title bar and its own size, and the caller stays maximized.
TEST(Placement, AWindowCalledFromAMaximizedOneOpensNormalOverIt) {
    for (const bool resizable : {false, true}) {
        SCOPED_TRACE(resizable ? "resizable called window" : "fixed-size called window");
        bool callerMaximized = false, calledMaximized = true;
        int titleBar = 0;
        QSize calledSize, designSize;
        RunProgram([&] {
            Window frame("Frame", 400, 300);
            frame.Frame().Resizable();
            frame.Open();
            Window browse("Browse", 160, 120);
            browse.Resizable();
            browse.Open();
            browse.SetMaximized(true);
            Yield();
            Window called("Jump to a Report Page", 120, 48);
            if (resizable)
                called.Resizable();
            called.Open();
            Yield();
            auto* sub = qobject_cast<QMdiSubWindow*>(called.Root());
            ASSERT_NE(sub, nullptr);
            sub->mdiArea()->setActiveSubWindow(sub);
            Yield();
            callerMaximized = browse.Maximized();
            calledMaximized = called.Maximized();
            titleBar = sub->widget()->mapTo(sub, QPoint(0, 0)).y();
            const Rect r = called.GetWindowRect();
            calledSize = QSize(r.w, r.h);
            designSize = QSize(120, 48);
        });
        EXPECT_TRUE(callerMaximized);
        EXPECT_FALSE(calledMaximized);
        EXPECT_GT(titleBar, 8) << "the called window has its title bar";
        EXPECT_EQ(calledSize, designSize);
    }
}

// A window of its own that cannot be resized tells the window manager which
// title bar buttons it has, and maximize is not among them.
TEST(Placement, AFixedSizeWindowOfItsOwnOffersNoMaximize) {
    RunProgram([&] {
        Window fixed("Compile Information", 184, 118);
        fixed.Open();
        Window box("Disk Error", 120, 40);
        box.Dialog();
        box.Open();
        Window tool("Tool", 120, 40);
        tool.Resizable();
        tool.Open();
        for (Window* w : {&fixed, &box}) {
            const Qt::WindowFlags flags = w->Root()->windowFlags();
            EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << w->Title();
            EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << w->Title();
        }
        EXPECT_TRUE(tool.Root()->windowFlags() & Qt::WindowMaximizeButtonHint);
        fixed.Root()->showMaximized();
        Yield();
        EXPECT_FALSE(fixed.Maximized());
    });
}

} // namespace
