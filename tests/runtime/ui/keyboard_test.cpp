// The keyboard across windows: Alt and a letter between a child window and
// the frame's menu, and Esc as the close box.
#include "runtime/base/value.h"
#include "runtime/ui/msgbox.h"
#include "runtime/ui/window.h"
#include "ui_harness.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

using namespace rt;
using uitest::RunProgram;
using uitest::WaitFor;
using uitest::WaitWindow;

namespace {

enum { kEntry = 1, kButton, kOther };

// Alt and a letter: the focused child window's own mnemonic comes before the
// frame menu's; the menu's works when the window has none for that letter
// (or only on a control that is disabled).
TEST(Keyboard, AWindowsMnemonicComesBeforeTheFrameMenus) {
    struct Case {
        const char* button;
        bool disabled;
        bool buttonFires;
        bool menuOpens;
    };
    const Case cases[] = {
        {"&Return to Tunedeck Pro", false, true, false},
        {"&Close", false, false, true},
        {"&Return to Tunedeck Pro", true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + (k.disabled ? ", disabled" : ""));
        std::vector<int> accepted;
        bool menuOpened = false;
        RunProgram([&] {
            Window frame("Frame", 400, 300);
            frame.Frame().Resizable();
            frame.Menu(0, "&File");
            const int reports = frame.Menu(-44, "&Reports").Number();
            frame.Item(-66, "&DJ Log", reports);
            frame.Open();
            const Long child = Start([&] {
                FixedText<10> text;
                Window w("About", 160, 60);
                w.Entry(kEntry, text, "@s10", {4, 4, 60, 10});
                w.Button(kButton, k.button, {4, 30, 100, 14}).Disable(k.disabled);
                w.Button(kOther, "&Ok", {110, 30, 40, 14});
                w.Open();
                while (auto ev = w.Accept()) {
                    if (ev->event == Event::OpenWindow)
                        w.Select(kEntry);
                    if (ev->event == Event::Accepted)
                        accepted.push_back(ev->control);
                }
            });
            Window* about = WaitWindow("About");
            QApplication::setActiveWindow(frame.MainWindow());
            WaitFor([&] { return about->Focus() == kEntry; }, "the entry's focus");
            QMenu* menu = frame.MainWindow()->menuBar()->actions().value(1)->menu();
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
            for (int i = 0; i < 20; ++i)
                Yield();
            menuOpened = menu->isVisible();
            menu->hide();
            Post(Event::CloseWindow, 0, child);
            WaitFor([&] { return !ThreadAlive(child); });
        });
        EXPECT_EQ(accepted, k.buttonFires ? std::vector<int>{kButton} : std::vector<int>{});
        EXPECT_EQ(menuOpened, k.menuOpens);
    }
}

// A child window's menus are shown in the frame's menu bar while it is active: Alt and the
// letter of one opens it there, under its title, and not in the child's own hidden bar.
TEST(Keyboard, AChildsJoinedMenuOpensInTheFramesBar) {
    QMenuBar* activeIn = nullptr;
    bool framesBar = false;
    RunProgram([&] {
        Window frame("Frame", 400, 300);
        frame.Frame().Resizable();
        frame.Menu(0, "&File");
        frame.Menu(-22, "&Help");
        frame.Open();
        QAction* sort = nullptr;
        const Long child = Start([&] {
            FixedText<10> text;
            Window w("Contents", 160, 60);
            w.Menu(-40, "So&rt");
            w.Item(-41, "&Name", -40);
            w.Entry(kEntry, text, "@s10", {4, 4, 60, 10});
            w.Open();
            for (QAction* a : frame.MainWindow()->menuBar()->actions())
                if (a->text() == "So&rt")
                    sort = a;
            while (auto ev = w.Accept())
                if (ev->event == Event::OpenWindow)
                    w.Select(kEntry);
        });
        Window* contents = WaitWindow("Contents");
        QApplication::setActiveWindow(frame.MainWindow());
        WaitFor([&] { return contents->Focus() == kEntry && sort; }, "the entry's focus");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        for (int i = 0; i < 20; ++i)
            Yield();
        for (QMenuBar* bar : QApplication::activeWindow()->findChildren<QMenuBar*>())
            if (bar->activeAction() == sort)
                activeIn = bar;
        if (activeIn)
            activeIn->setActiveAction(nullptr);
        framesBar = activeIn == frame.MainWindow()->menuBar();
        Post(Event::CloseWindow, 0, child);
        WaitFor([&] { return !ThreadAlive(child); });
    });
    EXPECT_NE(activeIn, nullptr);
    EXPECT_TRUE(framesBar);
}

// Esc closes a window as its close box does, and the last key is then Esc;
// a window, or the focused control, that alerts Esc gets the key instead.
TEST(Keyboard, EscClosesTheWindowUnlessItAlertsEsc) {
    enum Alert { None, OnWindow, OnEntry };
    struct Case {
        const char* what;
        bool inFrame;
        Alert alert;
        Event want;
        int wantControl;
    };
    const Case cases[] = {
        {"child window of the frame", true, None, Event::CloseWindow, 0},
        {"window of its own", false, None, Event::CloseWindow, 0},
        {"window alerting Esc", true, OnWindow, Event::AlertKey, 0},
        {"entry alerting Esc", false, OnEntry, Event::AlertKey, kEntry},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::pair<Event, int>> got;
        int lastKey = 0;
        RunProgram([&] {
            Window frame("Frame", 400, 300);
            if (k.inFrame) {
                frame.Frame().Resizable();
                frame.Open();
            }
            const Long child = Start([&] {
                FixedText<10> text;
                Window w("Form", 160, 60);
                w.Entry(kEntry, text, "@s10", {4, 4, 60, 10});
                w.Button(kOther, "&Ok", {110, 30, 40, 14});
                if (k.alert == OnWindow)
                    w.SetAlert(0, key::Escape);
                if (k.alert == OnEntry)
                    w.SetAlert(kEntry, key::Escape);
                w.Open();
                while (auto ev = w.Accept()) {
                    if (ev->event == Event::OpenWindow)
                        w.Select(kEntry);
                    if (ev->event == Event::CloseWindow || ev->event == Event::AlertKey) {
                        got.push_back({ev->event, ev->control});
                        lastKey = KeyCode();
                    }
                }
            });
            Window* form = WaitWindow("Form");
            SetKeyCode(0);
            QTest::keyClick(form->Widget(kEntry), Qt::Key_Escape);
            for (int i = 0; i < 20; ++i)
                Yield();
            Post(Event::CloseWindow, 0, child);
            WaitFor([&] { return !ThreadAlive(child); });
        });
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), std::make_pair(k.want, k.wantControl));
        EXPECT_EQ(lastKey, key::Escape);
        if (k.want == Event::AlertKey) {
            EXPECT_EQ(got.size(), 2u) << "the window stays open until told to close";
        }
    }
}

} // namespace

namespace {

// Esc on a message box with buttons of its own answers its "Cancel" button when it has one
// (never the default, which may start work nobody asked for), else the default.
TEST(Keyboard, EscOnACustomMessageBoxAnswersItsCancelButton) {
    struct Case {
        const char* custom;
        int defaultButton;
        int answer;
    };
    const Case cases[] = {
        {"Side/Disc|File Number|Cancel", 1, 3},
        {"&Proceed|&Cancel", 1, 2},
        {"&Yes|&No", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        int answer = 0;
        RunProgram([&] {
            Start([&] {
                Window* box = WaitWindow("Custom");
                if (box)
                    QTest::keyClick(box->Widget(1), Qt::Key_Escape);
            });
            MessageRequest r;
            r.caption = "Custom";
            r.text = "Which?";
            r.custom = c.custom;
            r.defaultButton = c.defaultButton;
            answer = ShowMessageBox(r);
        });
        EXPECT_EQ(answer, c.answer);
    }
}

} // namespace

namespace {

// A message box takes a button's underlined letter typed alone, as desktop message boxes do
// (it has nothing to type into); a letter no button has does nothing.
TEST(Keyboard, AMessageBoxTakesAButtonsLetterTypedAlone) {
    struct Case {
        int buttons;
        const char* custom;
        Qt::Key key;
        int answer;
    };
    const Case cases[] = {
        {ButtonYes | ButtonNo, "", Qt::Key_N, ButtonNo},
        {ButtonYes | ButtonNo, "", Qt::Key_Y, ButtonYes},
        {ButtonYes | ButtonNo | ButtonCancel, "", Qt::Key_N, ButtonNo},
        {0, "&Proceed|S&kip|Cancel", Qt::Key_K, 2},
        // A blank still presses the button with the focus (the default).
        {ButtonYes | ButtonNo, "", Qt::Key_Space, ButtonYes},
        // Z is no button's: the box stays until Esc, which gives Cancel.
        {ButtonYes | ButtonNo | ButtonCancel, "", Qt::Key_Z, ButtonCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.custom) + " key " + std::to_string(int(c.key)));
        int answer = 0;
        RunProgram([&] {
            Start([&] {
                Window* box = WaitWindow("Letters");
                if (!box)
                    return;
                QTest::keyClick(box->Widget(1), c.key);
                for (int i = 0; i < 50; ++i)
                    Yield();
                if (uitest::Titled("Letters"))
                    QTest::keyClick(box->Widget(1), Qt::Key_Escape);
            });
            MessageRequest r;
            r.caption = "Letters";
            r.text = "Which?";
            r.buttons = c.buttons;
            r.custom = c.custom;
            r.defaultButton = c.custom[0] ? 1 : ButtonYes;
            answer = ShowMessageBox(r);
        });
        EXPECT_EQ(answer, c.answer);
    }
}

} // namespace
