// Which child window of the frame gets the keyboard back when another
// window closes: the one that opened it on the same thread, on the control
// that had the focus; else the one active most recently.
#include "runtime/base/message.h"
#include "runtime/base/value.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "ui_harness.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>

using namespace rt;
using uitest::RunProgram;
using uitest::Titled;
using uitest::WaitFor;
using uitest::WaitWindow;

namespace {

enum { kFirst = 1, kSecond, kClose };
enum { kCallWindow = 90, kCallMessage, kCallDialog, kCallCheck };

// A plain form: two entries, the focus on the second, Esc closes it.
void Form(const std::string& title) {
    FixedText<10> a, b;
    Window w(title, 160, 60);
    w.Entry(kFirst, a, "@s10", {4, 4, 60, 10});
    w.Entry(kSecond, b, "@s10", {4, 18, 60, 10});
    w.Button(kClose, "&Close", {110, 40, 40, 14});
    w.Open();
    while (auto ev = w.Accept()) {
        if (ev->event == Event::OpenWindow)
            w.Select(kSecond);
        if (ev->Is(Event::Accepted, kCallWindow))
            Form("Mass Modifications");
        if (ev->Is(Event::Accepted, kCallMessage))
            Message("Done.", "Notice");
        if (ev->Is(Event::Accepted, kCallCheck)) {
            Message("Not so.", "Notice");
            w.Select(kFirst);
        }
        if (ev->Is(Event::Accepted, kCallDialog)) {
            std::string file;
            FileDialog("Choose a File", file, "All Files|*.*");
        }
    }
}

void Settle() {
    for (int i = 0; i < 30; ++i)
        Yield();
}

QWidget* VisibleTopLevel(const char* className) {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->inherits(className))
            return t;
    return nullptr;
}

// The window manager gives the frame the keyboard back once a box of its
// own has gone.
void FrameRegainsActivation(Window& frame) {
    Settle();
    QApplication::setActiveWindow(frame.MainWindow());
    Settle();
}

TEST(Activation, ClosingAWindowReturnsTheKeyboardToTheWindowBelowIt) {
    struct Step {
        const char* what;
        int call;
        int focus; // the control that has it afterwards
    };
    const Step steps[] = {
        {"a window called on the same thread", kCallWindow, kSecond},
        {"a message box", kCallMessage, kSecond},
        {"a file dialog", kCallDialog, kSecond},
        {"a box, then the program selects a control", kCallCheck, kFirst},
    };
    RunProgram([&] {
        Window frame("Frame", 600, 400);
        frame.Frame().Resizable();
        frame.Open();
        auto* area = qobject_cast<QMdiArea*>(frame.MainWindow()->centralWidget());
        ASSERT_NE(area, nullptr);
        const Long songs = Start([] { Form("Songs"); });
        WaitWindow("Songs");
        const Long artists = Start([] { Form("Artists"); });
        Window* artistsWindow = WaitWindow("Artists");
        const Long prefs = Start([] { Form("Preferences"); });
        Window* prefsWindow = WaitWindow("Preferences");
        QApplication::setActiveWindow(frame.MainWindow());
        WaitFor([&] { return QApplication::focusWidget() == prefsWindow->Widget(kSecond); },
                "the focus on the preferences");

        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            Post(Event::Accepted, s.call, prefs);
            if (s.call == kCallWindow) {
                Window* called = WaitWindow("Mass Modifications");
                WaitFor([&] { return QApplication::focusWidget() == called->Widget(kSecond); },
                        "the focus on the called window");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                WaitFor([] { return !Titled("Mass Modifications"); }, "the called window gone");
                Settle();
            } else if (s.call == kCallMessage || s.call == kCallCheck) {
                Window* box = WaitWindow("Notice");
                QTest::keyClick(box->Widget(1), Qt::Key_Escape);
                WaitFor([] { return !Titled("Notice"); }, "the box gone");
                FrameRegainsActivation(frame);
            } else {
                QWidget* dialog = nullptr;
                WaitFor([&] { return (dialog = VisibleTopLevel("QFileDialog")) != nullptr; },
                        "the file dialog");
                static_cast<QDialog*>(dialog)->reject();
                WaitFor([&] { return !prefsWindow->Held(); }, "the dialog gone");
                FrameRegainsActivation(frame);
            }
            EXPECT_EQ(area->activeSubWindow(), prefsWindow->Root());
            EXPECT_EQ(QApplication::focusWidget(), prefsWindow->Widget(s.focus));
        }
        prefsWindow->Select(kSecond);

        // With nothing below it on its thread, the window active before it
        // takes over, not the first one opened.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        WaitFor([&] { return !ThreadAlive(prefs); }, "the preferences gone");
        Settle();
        EXPECT_EQ(area->activeSubWindow(), artistsWindow->Root());
        EXPECT_EQ(QApplication::focusWidget(), artistsWindow->Widget(kSecond));

        for (Long t : {songs, artists})
            Post(Event::CloseWindow, 0, t);
        WaitFor([&] { return !ThreadAlive(songs) && !ThreadAlive(artists); });
    });
}

// A window of its own gets the focus back on its control too, once the
// window manager activates it again after the box.
TEST(Activation, AWindowOfItsOwnGetsItsControlBackAfterABox) {
    RunProgram([&] {
        const Long form = Start([] { Form("Songs"); });
        Window* songs = WaitWindow("Songs");
        QApplication::setActiveWindow(songs->MainWindow());
        WaitFor([&] { return QApplication::focusWidget() == songs->Widget(kSecond); },
                "the focus on the form");
        Post(Event::Accepted, kCallMessage, form);
        Window* box = WaitWindow("Notice");
        QTest::keyClick(box->Widget(1), Qt::Key_Escape);
        WaitFor([] { return !Titled("Notice"); }, "the box gone");
        Settle();
        QApplication::setActiveWindow(songs->MainWindow());
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), songs->Widget(kSecond));
        Post(Event::CloseWindow, 0, form);
        WaitFor([&] { return !ThreadAlive(form); });
    });
}

} // namespace
