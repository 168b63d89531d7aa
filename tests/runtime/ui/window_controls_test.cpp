// The controls of a window: bound values, entries, default buttons, menus and popups, sheets,
// lists, dialog units, buttons with icons and pictures.
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/msgbox.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/push_button.h"
#include "runtime/ui/resizer.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/support/window_fit.h"
#include "ui_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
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

TEST(Window, BoundControlsRoundTrip) {
    // The bound variables live outside RunProgram because the controls write to them while the
    // window runs, and the checks read them after it has gone.
    FixedText<10> name("Abba");
    Long count = 42;
    Byte flag = 1;
    std::string yesNo = "No";
    std::string mode = "Single Artist";
    Byte side = 3;
    std::string media = "LP";
    std::string result;
    RunProgram([&] {
        Window w("Bound", 200, 120);
        w.Entry(1, name, "@s10", {4, 4, 60, 10});
        w.Entry(2, count, "@n6", {4, 16, 60, 10});
        w.Check(3, "Flag", flag, {4, 28, 60, 10});
        // Values names the text stored for on and for off, so this check box is bound to a string
        // and not to a number.
        w.Check(4, "Yes?", yesNo, {4, 40, 60, 10}).Values("Yes", "No");
        // The option holds the value and the radios point to it by its number, 5. The radio whose
        // text matches the variable starts out checked, here the second one.
        w.Option(5, "Mode", mode, {80, 4, 100, 50});
        w.Radio(6, 5, "&Compilation", {84, 14, 80, 10});
        w.Radio(7, 5, "&Single Artist", {84, 26, 80, 10});
        w.Spin(8, side, 0, 99, {4, 52, 40, 10}).Picture("@n02");
        w.DropList(9, Bind(media), {4, 64, 60, 10});
        w.SetItems(9, {"CD", "LP", "EP"});
        w.Open();
        // The user is a second cooperative thread. It gets its turn while the main thread waits in
        // Accept, and may use the locals by reference because the main thread stays in that loop
        // until the close is posted.
        Start([&] {
            Window* x = WaitWindow("Bound");
            // The window can be found by its title before its entries are filled, so reading at
            // once could give empty text.
            WaitFor([&] { return !x->GetText(1).empty(); });
            auto* check3 = qobject_cast<QCheckBox*>(x->Widget(3));
            auto* check4 = qobject_cast<QCheckBox*>(x->Widget(4));
            auto* radio6 = qobject_cast<QRadioButton*>(x->Widget(6));
            auto* radio7 = qobject_cast<QRadioButton*>(x->Widget(7));
            auto* spin = qobject_cast<QSpinBox*>(x->Widget(8));
            auto* drop = qobject_cast<QComboBox*>(x->Widget(9));
            // The second entry reads "    42": the picture @n6 pads the number to six places.
            result += x->GetText(1) + "|" + x->GetText(2) + "|";
            result += std::string(check3->isChecked() ? "on" : "off") + "|";
            result += std::string(check4->isChecked() ? "on" : "off") + "|";
            result += std::string(radio7->isChecked() ? "single" : "?") + "|";
            result += spin->text().toStdString() + "|" + drop->currentText().toStdString();
            // The user changes everything.
            Type(x, 1, "Beatles");
            // The grouping comma is accepted on input and dropped from the value, which becomes
            // 1234.
            Type(x, 2, "1,234");
            check3->click();
            check4->click();
            radio6->click();
            spin->setValue(7);
            drop->setCurrentIndex(0);
            // Qt emits activated only when a user picks an item, not for setCurrentIndex, so the
            // choice has to be announced by hand.
            emit drop->activated(0);
            // Posted after all the changes, so that their events are queued ahead of the close.
            x->Post(Event::CloseWindow);
        });
        // The body is empty because the test needs nothing from the events themselves: Accept
        // handles them, and returns nothing once the window closes.
        while (auto ev = w.Accept()) {
        }
    });
    EXPECT_EQ(result, "Abba|    42|on|off|single|03|LP");
    EXPECT_EQ(name, "Beatles");
    EXPECT_EQ(count, 1234);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(yesNo, "Yes");
    EXPECT_EQ(mode, "Compilation"); // the radio's text without its mnemonic
    EXPECT_EQ(side, 7);
    EXPECT_EQ(media, "CD");
}

// An entry refuses a text its picture does not take: Rejected, and the
// variable keeps its value.
TEST(Window, EntryRefusesTextThatDoesNotFit) {
    struct Case {
        const char* picture;
        const char* typed;
        bool taken;
        // What the variable must hold afterwards. In the refused cases this is 5, the value it
        // started with.
        std::int64_t value;
    };
    const Case cases[] = {
        {"@n6", "123", true, 123},       {"@n6", "12x", false, 5},
        {"@n-7.2", "-3.5", true, -3}, // a LONG takes the whole part
        {"@d6", "31/02/2020", false, 5}, {"@d6", "01/03/1959", true, 57771},
    };
    for (const Case& c : cases) {
        // No typed text in the table yields 5, so finding it afterwards proves the variable was
        // not touched. For -3.5 the fraction is cut off towards zero, giving -3 and not -4.
        Long v = 5;
        std::vector<Event> events;
        RunProgram([&] {
            Window w("Entry", 100, 30);
            w.Entry(1, v, c.picture, {4, 4, 60, 10});
            w.Open();
            Start([&] {
                Window* x = WaitWindow("Entry");
                Type(x, 1, c.typed);
                x->Post(Event::CloseWindow);
            });
            // Events that don't belong to the entry, such as those of the window opening and
            // closing, are left out of the count.
            while (auto ev = w.Accept())
                if (ev->control == 1)
                    events.push_back(ev->event);
        });
        SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
        // One entry gives exactly one answer, Accepted or Rejected but not both. The assertion
        // also protects the read of events[0].
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], c.taken ? Event::Accepted : Event::Rejected);
        EXPECT_EQ(v, c.value);
    }
}

// Enter in an entry completes the entry, then presses the default button; Ctrl+Enter and
// Enter in a window without a default button press nothing.
TEST(Window, EnterInAnEntryPressesTheDefaultButton) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool withDefault;
        // The order matters: the entry's Accepted comes before the button's, so code behind the
        // button already sees the new value.
        std::vector<std::pair<Event, int>> expected;
    };
    const Case cases[] = {
        {Qt::NoModifier, true, {{Event::Accepted, 1}, {Event::Accepted, 2}}},
        {Qt::ControlModifier, true, {{Event::Accepted, 1}}},
        {Qt::NoModifier, false, {{Event::Accepted, 1}}},
    };
    for (const Case& c : cases) {
        std::string v;
        std::vector<std::pair<Event, int>> events;
        RunProgram([&] {
            Window w("Enter", 120, 40);
            w.Entry(1, v, "@s20", {4, 4, 80, 10});
            auto ok = w.Button(2, "&OK", {4, 20, 40, 14});
            // Without this the button still exists, and Enter must leave it alone.
            if (c.withDefault)
                ok.Default();
            w.Open();
            Start([&] {
                Window* x = WaitWindow("Enter");
                auto* e = qobject_cast<QLineEdit*>(x->Widget(1));
                e->setFocus();
                e->setText("Jazz");
                // setText clears Qt's modified flag, so it is set again to make the text count as
                // typed by the user.
                e->setModified(true);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, c.modifiers);
                // Sent straight to the entry, so the result does not depend on the offscreen
                // platform giving the window the keyboard focus.
                QApplication::sendEvent(e, &press);
                WaitFor([&] { return !events.empty(); }, "the entry's Accepted");
                // The first event is in; these rounds leave time for a second one. Closing at once
                // could hide a button press that should not have happened.
                for (int i = 0; i < 20; ++i)
                    rt::Yield();
                x->Post(Event::CloseWindow);
            });
            while (auto ev = w.Accept())
                if (ev->event == Event::Accepted)
                    events.emplace_back(ev->event, ev->control);
        });
        EXPECT_EQ(events, c.expected);
        // The entry is completed in all three cases, Ctrl+Enter included; only the button press
        // differs.
        EXPECT_EQ(v, "Jazz");
    }
}

// Enter on a button that has the focus presses that button, not the default one, as a
// keyboard user expects; Enter elsewhere presses the default.
TEST(Window, EnterPressesTheFocusedButton) {
    struct Case {
        int focus;
        int pressed;
    };
    // Control 3 is the entry: Enter there goes to the default button, 2. Focus on button 1 must
    // press 1 and not also 2.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        std::string v;
        std::vector<int> pressed;
        RunProgram([&] {
            Window w("Buttons", 160, 40);
            w.Button(1, "&Add", {4, 4, 40, 14});
            w.Button(2, "OK", {50, 4, 40, 14}).Default();
            w.Entry(3, v, "@s20", {4, 22, 80, 10});
            w.Open();
            Start([&] {
                Window* x = WaitWindow("Buttons");
                x->Widget(c.focus)->setFocus();
                QTest::keyClick(x->Widget(c.focus), Qt::Key_Return);
                // Gives a wrong second press the time to arrive before the window closes.
                for (int i = 0; i < 20; ++i)
                    rt::Yield();
                x->Post(Event::CloseWindow);
            });
            // The entry's own Accepted may come along with the press when it has the focus. Only
            // the buttons count here.
            while (auto ev = w.Accept())
                if (ev->event == Event::Accepted && ev->control != 3)
                    pressed.push_back(ev->control);
        });
        EXPECT_EQ(pressed, std::vector<int>{c.pressed});
    }
}

// ---------------------------------------------------------------------------
// Threads and windows together.

TEST(Window, PopupMenuFromTextNumbersItemsWithoutSeparators) {
    struct Case {
        const char* text;
        const char* pick; // caption to choose; null: close the menu
        // The number of the item counted from 1 without separators: "&Select" is the fifth piece
        // of the text but item 4. Closing the menu without a choice gives 0.
        int expected;
        // Whether the item is enabled; a leading "~" in the text disables it. Checked only when
        // there is a caption to pick, so its value in the last case has no effect.
        bool pickable;
    };
    const Case cases[] = {
        {"&Insert|&Change|&Delete|-|&Select", "&Select", 4, true},
        {"&Insert|&Change|&Delete|-|&Select", "&Insert", 1, true},
        {"&Insert|~&Change|~&Delete|-|~&Select", "&Change", 0, false},
        {"&Insert|~&Change|~&Delete|-|~&Select", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        // Popup returns 0 for no choice, so -1 tells a call that never returned from a closed
        // menu.
        int chosen = -1;
        bool enabled = false;
        RunProgram([&] {
            Window w("Popup", 60, 30);
            w.Open();
            // Popup does not return until the menu is done with, so the thread that plays the user
            // has to be started before it.
            Start([&] {
                QMenu* menu = nullptr;
                WaitFor([&] {
                    // An open menu is a top-level widget of its own and not a child of the window,
                    // so the search goes through the application. Menus that are not visible are
                    // passed over.
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (auto* m = qobject_cast<QMenu*>(t); m && m->isVisible())
                            menu = m;
                    return menu != nullptr;
                });
                // WaitFor has already recorded the failure; this only avoids using a null menu.
                if (!menu)
                    return;
                // Captions keep their "&" in the action's text but not the "~", so the names in
                // the table are written the same way.
                for (QAction* a : menu->actions())
                    if (c.pick && a->text() == c.pick) {
                        enabled = a->isEnabled();
                        if (enabled)
                            a->trigger();
                    }
                // Closes the menu in each case. Where no item was triggered, this is what makes
                // Popup return 0.
                menu->hide();
            });
            chosen = Popup(c.text);
        });
        EXPECT_EQ(chosen, c.expected) << c.text;
        if (c.pick) {
            EXPECT_EQ(enabled, c.pickable) << c.text;
        }
    }
    // A script answers popups in tests of the procedures.
    ScriptedDialogs script({DialogAnswer{true, {}, 3}});
    int scripted = 0;
    // No user thread is needed: the script supplies the answer 3, and the request is recorded as a
    // popup.
    RunProgram([&] { scripted = Popup("&Insert|&Change|-|&Delete"); });
    EXPECT_EQ(scripted, 3);
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].kind, DialogKind::Popup);
}

TEST(Window, MenusToolbarAndControlTypes) {
    std::vector<int> accepted;
    std::vector<std::pair<int, int>> types;
    RunProgram([&] {
        Window w("Frame", 200, 100);
        w.Frame();
        // Number 0 lets the library choose one. Number() reads it back, because the items below
        // name their menu by it.
        const int file = w.Menu(0, "&File").Number();
        w.Item(-2, "&Setup", file).Hint("Options and settings").Shortcut("F10");
        w.MenuSeparator(file);
        w.Item(-26, "E&xit", file).Hint("Exit this application");
        w.ToolButton(-77, "Songs", "NOTE.ICO");
        w.Open();
        // The numbers come in ascending order, and neither the menu nor its separator is among
        // them: only the tool button, type 9, and the two items, type 20.
        for (int n : w.ControlNumbers())
            types.push_back({n, static_cast<int>(w.Type(n))});
        Start([&] {
            Window* f = WaitWindow("Frame");
            // This one is addressed to the thread and the next to the window. Both arrive in the
            // same Accept loop, in the order they were posted.
            Post(Event::Accepted, -77, f->OwnerThread()); // as the splash posts commands
            f->Post(Event::Accepted, -2);
            f->Post(Event::CloseWindow);
        });
        while (auto ev = w.Accept())
            if (ev->event == Event::Accepted)
                accepted.push_back(ev->control);
    });
    EXPECT_EQ(accepted, (std::vector<int>{-77, -2}));
    EXPECT_EQ(types, (std::vector<std::pair<int, int>>{{-77, 9}, {-26, 20}, {-2, 20}}));
}

TEST(Window, SheetShowsOnlyTheCurrentTabsControls) {
    std::vector<std::string> seen;
    RunProgram([&] {
        Window w("Sheet", 200, 100);
        w.Sheet(1, {2, 2, 196, 96});
        w.Tab(2, 1, "&General");
        w.Tab(3, 1, "&Adding");
        w.Button(4, "On general", {10, 20, 50, 14}).In(2);
        w.Button(5, "On adding", {10, 20, 50, 14}).In(3);
        w.Open();
        // The chosen tab's number followed by v or h for each button: "1vh" means tab 1 with
        // button 4 visible and button 5 hidden.
        auto state = [&] {
            return std::to_string(w.Choice(1)) + (w.Hidden(4) ? "h" : "v") +
                   (w.Hidden(5) ? "h" : "v");
        };
        seen.push_back(state());
        // The choice is the tab's position on the sheet and not its control number, so 2 selects
        // the tab that is control 3.
        w.SetChoice(1, 2);
        seen.push_back(state());
        w.SetTabBold(2, true);
        w.SetTabCaption(2, "&Main");
        seen.push_back(w.GetText(2));
        // Hiding the sheet hides the controls on its current tab too, but the choice remains:
        // "2hh".
        w.Hide(1);
        seen.push_back(state());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1vh", "2hv", "&Main", "2hh"}));
}

// Print Setup shows the chosen printer's name whole ("Print to File (PDF)" where there is no
// printer).
TEST(Window, PrintSetupShowsThePrinterNameWhole) {
    windowfit::Faults faults;
    bool seen = false;
    RunProgram([&] {
        // PrinterSetupDialog waits for its user, so the thread that finds, checks and closes the
        // dialog is started first.
        Start([&] {
            QPrintDialog* d = nullptr;
            WaitFor([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if ((d = qobject_cast<QPrintDialog*>(top)) && d->isVisible())
                        return true;
                return false;
            });
            if (!d)
                return;
            seen = true;
            // As the user sees it, once the dialog has laid itself out.
            for (int i = 0; i < 20; ++i)
                Yield();
            // Drop lists the dialog itself keeps hidden are skipped, since the user never sees how
            // their text fits.
            for (QComboBox* c : d->findChildren<QComboBox*>())
                if (c->isVisibleTo(d))
                    windowfit::CheckDropList(c, "Print Setup", faults);
            // Ends the dialog as Cancel does, which lets PrinterSetupDialog return.
            d->reject();
        });
        PrinterSetupDialog();
    });
    // Without this the test would pass with an empty fault list when the dialog was never found.
    EXPECT_TRUE(seen);
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

// A group's header text spans its columns on a header line of its own, above its
// columns' headers; the same list without the group text draws nothing there.
TEST(Window, ListGroupHeaderSpansItsColumns) {
    // The brackets enclose the group's two columns, 10 and 24 units wide, and the text after them,
    // ~Track~, is the group's header. List 2 differs only in lacking that text, and list 3 has no
    // group at all, which gives the height of a single header line.
    const std::string designed = "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@";
    int plain = 0, grouped = 0;
    QImage withText, without;
    QRect groupLine;
    std::string format;
    RunProgram([&] {
        Window w("Groups", 300, 200);
        w.List(1, {2, 2, 290, 60}, designed);
        w.List(2, {2, 64, 290, 60}, "[10L|@p(<)p@24L(1)|M@n3@](25)|M80L(2)|M~Artist~@s30@");
        w.List(3, {2, 126, 290, 60}, "80L(2)|M~Artist~@s30@");
        w.Open();
        Start([&] {
            Window* x = WaitWindow("Groups");
            auto header = [&](int n) { return qobject_cast<QTreeView*>(x->Widget(n))->header(); };
            plain = header(3)->height();
            grouped = header(1)->height();
            withText = header(1)->grab().toImage();
            without = header(2)->grab().toImage();
            // The upper half of the header over sections 0 and 1, the two columns of the group.
            groupLine =
                QRect(0, 0, header(1)->sectionSize(0) + header(1)->sectionSize(1), grouped / 2);
            format = x->Format(1);
            x->Post(Event::CloseWindow);
        });
        while (w.Accept()) {
        }
    });
    // Narrow as they are, the group's columns keep their designed widths.
    EXPECT_EQ(format, designed);
    // Two header lines are expected; two pixels of difference are allowed.
    EXPECT_GE(grouped, plain * 2 - 2);
    // The pixel loops use the same coordinates in both images, so the sizes must agree first.
    ASSERT_EQ(withText.size(), without.size());
    int differing = 0;
    // Counts the pixels that differ on the group's line. As the lists differ only in the group
    // text, more than ten such pixels mean that the text was drawn.
    for (int y = groupLine.top(); y <= groupLine.bottom(); ++y)
        for (int x = groupLine.left(); x <= groupLine.right(); ++x)
            differing += withText.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(differing, 10) << "no group text on the upper header line";
    // Below it the two headers are alike: the group's columns have no headers of their own.
    for (int y = grouped / 2 + 2; y < grouped - 2; ++y)
        for (int x = groupLine.left() + 2; x < groupLine.right() - 2; ++x)
            ASSERT_EQ(withText.pixel(x, y), without.pixel(x, y)) << x << "," << y;
}

// A list whose format names no header text shows no header line, as a plain list box;
// one header anywhere, or a format set later with one, shows it.
TEST(Window, AListWithoutHeaderTextsShowsNoHeaderLine) {
    // Indexed by control number, so element 0 is unused.
    bool shown[4] = {};
    RunProgram([&] {
        Window w("Headers", 300, 200);
        w.List(1, {2, 2, 290, 40}, "80L(2)|M@s30@");
        w.List(2, {2, 44, 290, 40}, "80L(2)|M@s30@80L(2)|M~Artist~@s30@");
        w.List(3, {2, 86, 290, 40}, "80L(2)|M@s30@");
        w.Open();
        Start([&] {
            Window* x = WaitWindow("Headers");
            // List 3 opens with the same format as list 1. Its header line can therefore only come
            // from this change.
            x->SetFormat(3, "80L(2)|M~Title~@s30@");
            for (int n = 1; n <= 3; ++n)
                shown[n] = !qobject_cast<QTreeView*>(x->Widget(n))->isHeaderHidden();
            x->Post(Event::CloseWindow);
        });
        while (w.Accept()) {
        }
    });
    EXPECT_FALSE(shown[1]);
    EXPECT_TRUE(shown[2]);
    EXPECT_TRUE(shown[3]);
}

// An immediate-mode list leaves scrolling to the program: keys and the scroll
// bar become scroll events; a right click reports a new selection with the
// right-button flag.
TEST(Window, ImmediateListReportsScrollEvents) {
    std::vector<std::string> events;
    RunProgram([&] {
        Window w("List", 200, 100);
        // The alerts ask for keys to be reported as AlertKey events: a typed character comes with
        // its text, Insert with its key code.
        w.List(1, {2, 2, 190, 90}, "80L(2)|M~Category~L(2)@s30@")
            .Immediate()
            .Alert(key::AnyCharacter)
            .Alert(key::Insert);
        w.SetItems(1, {"Blues", "Jazz", "Rock"});
        w.Open();
        Start([&] {
            Window* x = WaitWindow("List");
            auto* view = qobject_cast<QTreeView*>(x->Widget(1));
            // The same order as the first six expected events: Down gives ScrollDown, Page Up
            // gives PageUp, Home gives ScrollTop, and so on.
            for (int k : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_PageDown),
                          int(Qt::Key_PageUp), int(Qt::Key_Home), int(Qt::Key_End)}) {
                QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
                QApplication::sendEvent(view, &press);
            }
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, "r");
            QApplication::sendEvent(view, &typed);
            QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
            QApplication::sendEvent(view, &insert);
            // The model counts rows from 0 and Choice from 1, so row 1, "Jazz", is reported below
            // as 2.
            const QRect row = view->visualRect(view->model()->index(1, 0));
            QMouseEvent right(QEvent::MouseButtonPress, QPointF(row.center()),
                              QPointF(view->viewport()->mapToGlobal(row.center())), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            // Item views take their mouse events on the viewport, and visualRect gives viewport
            // coordinates, so the press goes there and not to the view itself.
            QApplication::sendEvent(view->viewport(), &right);
            // Qt's section 0 is reported as column 1, in the event's keyCode.
            emit view->header()->sectionClicked(0);
            x->Post(Event::CloseWindow);
        });
        while (auto ev = w.Accept()) {
            // Plain Selected events are dropped, leaving the scroll, key, header and new-selection
            // events to compare.
            if (ev->control != 1 || ev->event == Event::Selected)
                continue;
            std::string e = EventName(ev->event);
            // Choice is read while the event is being handled, which shows that the selection has
            // already moved to the clicked row.
            if (ev->rightButton)
                e += " right " + std::to_string(w.Choice(1));
            if (ev->event == Event::HeaderPressed)
                e += " " + std::to_string(ev->keyCode);
            if (ev->event == Event::AlertKey)
                e += ev->keyCode == key::Insert ? " Insert" : " " + ev->text;
            events.push_back(e);
        }
        // The window has closed but w is still in scope, so its list can still be asked.
        // Untouched, the format comes back exactly as it was designed.
        EXPECT_EQ(w.Format(1), "80L(2)|M~Category~L(2)@s30@");
        // The user widens the column: the present format says so.
        auto* view = qobject_cast<QTreeView*>(w.Widget(1));
        // The header works in pixels and the format in dialog units, hence PixelsX. Only the width
        // in the format changes, from 80 to 100.
        view->header()->resizeSection(0, w.PixelsX(100));
        EXPECT_EQ(w.Format(1), "100L(2)|M~Category~L(2)@s30@");
        w.SetItems(1, {"Soul"}); // a reload keeps what the user did
        EXPECT_EQ(w.Format(1), "100L(2)|M~Category~L(2)@s30@");
    });
    EXPECT_EQ(events,
              (std::vector<std::string>{"ScrollDown", "ScrollUp", "PageDown", "PageUp", "ScrollTop",
                                        "ScrollBottom", "AlertKey r", "AlertKey Insert",
                                        "NewSelection right 2", "HeaderPressed 1"}));
}

// Dialog units follow the window font: the design font maps to a fixed
// substitute, and units convert to pixels and back without drift.
TEST(Window, DialogUnitsAndPositions) {
    EXPECT_EQ(DesignFont("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(DesignFont("Courier New"), "Liberation Mono");
    // A font that is not a design font with a substitute keeps its own name.
    EXPECT_EQ(DesignFont("DejaVu Sans"), "DejaVu Sans");
    RunProgram([&] {
        Window w("Units", 168, 115);
        w.Resizable();
        w.Button(1, "&Ok", {60, 34, 45, 14});
        w.Open();
        // Each pixel count must convert back to the very unit it came from. A rounding loss would
        // make a layout creep each time it is saved and restored.
        for (int dlu : {0, 1, 4, 45, 168, 313})
            EXPECT_EQ(w.UnitsX(w.PixelsX(dlu)), dlu) << dlu;
        EXPECT_EQ(w.Position(1), (Rect{60, 34, 45, 14}));
        const Rect r = w.GetWindowRect();
        EXPECT_EQ(r.w, 168);
        EXPECT_EQ(r.h, 115);
        w.SetWindowRect({10, 12, 249, 137});
        EXPECT_EQ(w.GetWindowRect().w, 249);
        EXPECT_EQ(w.GetWindowRect().h, 137);
        const auto controls = w.Controls();
        // The list holds the button alone; the window itself is not one of its controls.
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0].type, 9);
    });
}

} // namespace

namespace {

// A caption next to its icon that no longer fits the designed width (our fonts are wider than
// the designed ones) keeps the caption whole and leaves the icon out; a wide button keeps both.
TEST(Window, ANarrowButtonDropsItsIconBeforeItsCaption) {
    const char* source = std::getenv("TDP_TEST_SOURCE_DIR");
    AddImageFolder(std::string(source ? source : ".") + "/art");
    // Each flag starts at the opposite of what is expected, so the test also fails if the program
    // stops before setting them.
    bool narrowFits = true, wideFits = false, narrowKeepsIcon = false;
    RunProgram([&] {
        Window w("Buttons", 240, 60);
        w.Button(1, "Single Artist Wi&zard", {8, 8, 40, 14}).Icon("CLOSE.ICO");
        w.Button(2, "Single Artist Wi&zard", {8, 28, 200, 14}).Icon("CLOSE.ICO");
        w.Open();
        auto* narrow = dynamic_cast<rt::PushButton*>(w.Widget(1));
        auto* wide = dynamic_cast<rt::PushButton*>(w.Widget(2));
        // A failed ASSERT leaves only the lambda and not the test, so the checks after RunProgram
        // still run.
        ASSERT_TRUE(narrow && wide);
        narrowFits = narrow->IconFits();
        wideFits = wide->IconFits();
        narrowKeepsIcon = !narrow->icon().isNull(); // only the painting leaves it out
        // There is no user thread here: the window posts its own close, and the loop below takes
        // the queued events until it arrives.
        w.Post(Event::CloseWindow);
        while (w.Accept()) {
        }
    });
    EXPECT_FALSE(narrowFits);
    EXPECT_TRUE(wideFits);
    EXPECT_TRUE(narrowKeepsIcon);
}

// A button with only an icon keeps it at any designed size: the small move and toolbar
// buttons are narrower than an icon plus the style's margins, so the icon shrinks instead.
TEST(Window, AnIconOnlyButtonAlwaysShowsItsIcon) {
    const char* source = std::getenv("TDP_TEST_SOURCE_DIR");
    AddImageFolder(std::string(source ? source : ".") + "/art");
    // In dialog units. The last one, 8 x 8, leaves the least room for the icon.
    const std::vector<Rect> sizes = {
        {8, 8, 14, 14}, {30, 8, 16, 14}, {50, 8, 20, 16}, {80, 8, 8, 8}};
    std::vector<QSize> painted;
    QSize buttonSize;
    RunProgram([&] {
        Window w("Buttons", 120, 40);
        // Control numbers start at 1, so button i + 1 has the size at index i.
        for (size_t i = 0; i < sizes.size(); ++i)
            w.Button(int(i) + 1, "", sizes[i]).Icon("vsmoveup.ico");
        w.Open();
        for (size_t i = 0; i < sizes.size(); ++i) {
            auto* b = dynamic_cast<rt::PushButton*>(w.Widget(int(i) + 1));
            ASSERT_TRUE(b);
            painted.push_back(b->PaintedIconSize());
            if (i == 0)
                buttonSize = b->size();
        }
        w.Post(Event::CloseWindow);
        while (w.Accept()) {
        }
    });
    // Catches a program that ended early, for instance at the ASSERT in the loop, before each
    // button was measured.
    ASSERT_EQ(painted.size(), sizes.size());
    for (size_t i = 0; i < painted.size(); ++i) {
        EXPECT_TRUE(painted[i].isValid() && !painted[i].isEmpty()) << "button " << i + 1;
        // The icon may shrink to fit but is not painted wider than 16 pixels, even on the widest
        // button.
        EXPECT_LE(painted[i].width(), 16) << "button " << i + 1;
    }
    EXPECT_LT(painted[0].width(), buttonSize.width());
}

// Pictures and icons named as the designs name them ("close.ico", "LOGO.GIF",
// "FINISH.BMP") are found whatever the case of the file; a picture can be
// changed at run time and clicked.
TEST(Window, ImagesFromFileNamesAtRunTime) {
    const char* source = std::getenv("TDP_TEST_SOURCE_DIR");
    AddImageFolder(std::string(source ? source : ".") + "/art");
    std::vector<int> accepted;
    // missing starts as true and the others as false, so that each has to be changed by the
    // program for the test to pass.
    bool logo = false, bitmap = false, icon = false, missing = true;
    RunProgram([&] {
        Window w("Splash", 200, 100);
        w.Image(1, "logo.gif", {0, 0, 100, 60});
        w.Button(2, "Cl&ose", {120, 70, 50, 14}).Icon("CLOSE.ICO");
        // A picture that can't be found is no error: the control is created and its label simply
        // has no pixmap.
        w.Image(3, "no such picture.gif", {120, 0, 20, 20});
        w.Open();
        auto pixmapOf = [&](int n) {
            auto* l = qobject_cast<QLabel*>(w.Widget(n));
            return l && !l->pixmap().isNull();
        };
        logo = pixmapOf(1);
        missing = pixmapOf(3);
        // Replaces the picture of the open window's control. Checking the same control again shows
        // that the new file was loaded.
        w.SetImage(1, "finish.bmp");
        bitmap = pixmapOf(1);
        icon = !qobject_cast<QAbstractButton*>(w.Widget(2))->icon().isNull();
        Start([&] {
            Window* x = WaitWindow("Splash");
            QWidget* image = x->Widget(1);
            // A press without a release is enough for the picture to report Accepted.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                              QPointF(image->mapToGlobal(QPoint(5, 5))), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(image, &press);
            x->Post(Event::CloseWindow);
        });
        while (auto ev = w.Accept())
            if (ev->event == Event::Accepted)
                accepted.push_back(ev->control);
    });
    EXPECT_TRUE(logo);
    EXPECT_TRUE(bitmap);
    EXPECT_TRUE(icon);
    EXPECT_FALSE(missing);
    // Only the picture was clicked, so neither the button nor the empty picture may appear here.
    EXPECT_EQ(accepted, (std::vector<int>{1}));
}

} // namespace

namespace {

} // namespace
