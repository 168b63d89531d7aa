// Menus in one font: the drop-down menus of a menu bar, their submenus and
// popup menus show in the font of the window and its menu bar.
#include "runtime/ui/window.h"
#include "ui_harness.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <vector>

using namespace rt;
using uitest::RunProgram;
using uitest::WaitFor;

namespace {

// Family and size as text, so that a failed comparison prints both fonts readably. Qt reports a
// point size of -1 for a font sized in pixels, so two such fonts are compared by family alone.
std::string Describe(const QFont& f) {
    return f.family().toStdString() + " " + std::to_string(f.pointSizeF());
}

TEST(Menus, DropDownAndPopupMenusUseTheWindowsFont) {
    RunProgram([&] {
        Window frame("Frame", 300, 200);
        frame.Frame();
        // The number is read back from the menu, not assumed to be the 0 passed in, because the
        // entries below name their parent by it.
        const int file = frame.Menu(0, "&File").Number();
        const int tools = frame.Menu(-3, "&Tools", file).Number();
        frame.Item(-4, "Setup &Wizard", tools);
        frame.Item(-26, "E&xit", file);
        frame.Open();
        const std::string font = Describe(frame.MainWindow()->font());
        QMenuBar* bar = frame.MainWindow()->menuBar();
        EXPECT_EQ(Describe(bar->font()), font);
        QMenu* fileMenu = bar->actions().value(0)->menu();
        // A failed ASSERT returns from the lambda only, not from the test, so code after
        // RunProgram would still run.
        ASSERT_NE(fileMenu, nullptr);
        QMenu* toolsMenu = fileMenu->actions().value(0)->menu();
        ASSERT_NE(toolsMenu, nullptr);
        EXPECT_EQ(Describe(fileMenu->font()), font) << "drop-down menu";
        EXPECT_EQ(Describe(toolsMenu->font()), font) << "submenu";

        // Popup returns the choice made, so it runs in a thread of its own while this one looks
        // for the open menu and reads its font.
        Start([] { Popup("&Insert|~&Change|-|&Select"); });
        QWidget* popup = nullptr;
        // The assignment inside the condition is meant: it keeps the widget that ended the wait
        // for the checks below.
        WaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, "popup");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Describe(popup->font()), font) << "popup menu";
        popup->hide();
    });
}

// In the first text Add is 1, by Index 2, by Name 3 and Zap 4; the caption Sort and the separators
// take no number. An item marked with ~ still takes one, so in the last text by Name is 3 as well.
TEST(Menus, PopupSubmenusCountTheirItemsInLine) {
    // Choices count past separators and submenu captions: "by &Name" is the third.
    const struct {
        const char* text;
        std::vector<std::string> path; // captions to follow
        int chosen;
    } cases[] = {
        {"&Add|-|&Sort{by &Index|by &Name}|-|&Zap", {"&Sort", "by &Name"}, 3},
        {"&Add|-|&Sort{by &Index|by &Name}|-|&Zap", {"&Zap"}, 4},
        {"&Sort{by &Index|by &Name}|&After", {"&After"}, 3},
        {"&Add|&Sort{~by &Index|by &Name}", {"&Sort", "by &Name"}, 3},
    };
    for (const auto& c : cases) {
        // Stands for no answer yet. The started thread overwrites it when Popup returns, and the
        // last wait below watches for that.
        int result = -1;
        RunProgram([&] {
            Start([&] { result = Popup(c.text); });
            QWidget* popup = nullptr;
            WaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; },
                    "popup");
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            QAction* target = nullptr;
            for (const std::string& caption : c.path) {
                // Cleared at each level, so that a caption that is not found fails the check below
                // instead of passing with the previous level's action.
                target = nullptr;
                for (QAction* a : menu->actions())
                    if (a->text().toStdString() == caption)
                        target = a;
                ASSERT_NE(target, nullptr) << c.text << " " << caption;
                // A caption with a submenu leads one level down; the last one has none and stays
                // as the target.
                if (target->menu())
                    menu = target->menu();
            }
            // Fires the action directly, so the submenu holding it need not be opened on screen
            // first.
            target->trigger();
            WaitFor([&] { return result != -1; }, "the choice");
        });
        EXPECT_EQ(result, c.chosen) << c.text;
    }
}

} // namespace

namespace {

// Takes any widget with actions, so it serves the menu bar and the drop-down menus alike.
// Separators come out as "-", and the & marks stay in the captions.
std::vector<std::string> Captions(const QWidget* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions())
        out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

} // namespace

// A child window's menu named like one of the frame's joins that menu while the child is
// active: the bar shows one "File", whose drop-down holds the child's items above the
// frame's; when the child goes the frame's menu is as it was.
TEST(Menus, AChildsMenuJoinsTheFramesMenuOfTheSameName) {
    RunProgram([&] {
        Window frame("Frame", 400, 300);
        frame.Frame().Resizable();
        const int file = frame.Menu(0, "&File").Number();
        frame.Item(-3, "Print &Setup", file);
        frame.Item(-4, "E&xit", file);
        frame.Menu(-22, "&Help");
        frame.Open();
        QMenuBar* bar = frame.MainWindow()->menuBar();
        // Taken before the child starts, to compare with the menu once the child has gone.
        const std::vector<std::string> own = Captions(bar->actions().value(0)->menu());
        const Long child = Start([&] {
            Window w("Report Preview", 200, 100);
            w.Resizable();
            w.Menu(-40, "&File");
            w.Item(-41, "&Print", -40);
            w.Item(-42, "E&xit", -40);
            w.Menu(-43, "&View");
            w.Open();
            while (w.Accept()) {
            }
        });
        // The frame brings two menus of its own, so a third caption shows that the child's have
        // been added.
        WaitFor([&] { return Captions(bar).size() > 2; }, "the child's menus in the bar");
        EXPECT_EQ(Captions(bar), (std::vector<std::string>{"&File", "&View", "&Help"}));
        // Only the menus are merged, not their items: both E&xit entries stay, with a separator
        // between the child's part and the frame's.
        EXPECT_EQ(Captions(bar->actions().value(0)->menu()),
                  (std::vector<std::string>{"&Print", "E&xit", "-", "Print &Setup", "E&xit"}));
        Post(Event::CloseWindow, 0, child);
        // The child's window lives in that thread's function, so the bar is compared only after
        // the thread has ended.
        WaitFor([&] { return !ThreadAlive(child); });
        EXPECT_EQ(Captions(bar), (std::vector<std::string>{"&File", "&Help"}));
        EXPECT_EQ(Captions(bar->actions().value(0)->menu()), own);
    });
}
