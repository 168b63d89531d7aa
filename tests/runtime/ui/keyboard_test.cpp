// The keyboard across windows: Alt and a letter between a child window and
// the frame's menu, and Esc as the close box.
#include "runtime/base/value.h"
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

} // namespace
