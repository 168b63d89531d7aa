// The exchange windows offscreen: marking in both field lists, the empty-choice messages, the
// picture check and the import dialog's loop past empty files.
#include "exchange/csv_file.h"
#include "exchange/enter_picture.h"
#include "exchange/export_csv.h"
#include "exchange/import_csv.h"
#include "runtime/base/message.h"
#include "runtime/ui/dialogs.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/window_fit.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace tdp;

// Gives null when the control is not an item view. The helpers below use the result without
// checking it, so pass them list controls.
QAbstractItemView* View(rt::Window* w, int list) {
    return qobject_cast<QAbstractItemView*>(w->Widget(list));
}

// Waits until the row has a valid rectangle that starts inside the viewport, because a click sent
// before the list is laid out would miss it. The rectangle from the last poll is the one clicked.
void ClickRow(rt::Window* w, int list, int row, Qt::KeyboardModifiers mods = {}) {
    QAbstractItemView* v = View(w, list);
    QRect r;
    uitest::WaitFor([&] {
        r = v->visualRect(v->model()->index(row, 0));
        return v->isVisible() && r.isValid() && r.top() >= 0;
    }, "the row on screen");
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
    // itself.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, r.center());
    rt::Yield();
}

// Keys go to the view, where a mouse click has to go to its viewport. The yield gives the program
// a turn before the caller reads the list.
void Key(rt::Window* w, int list, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(View(w, list), key, mods);
    rt::Yield();
}

// Marked rows as the list draws them: in the marking colours.
std::vector<int> Drawn(rt::Window* w, int list) {
    std::vector<int> rows;
    QAbstractItemModel* m = View(w, list)->model();
    // Rows are counted from 0 and collected in ascending order, so tests can compare the result
    // with a literal vector.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 0), Qt::BackgroundRole).isValid())
            rows.push_back(r);
    return rows;
}

// Starts with every field already chosen, so the export list opens full and the test can empty it
// first.
ExportLists SongLists() {
    ExportLists lists;
    lists.all = SongExportFields();
    lists.chosen = lists.all;
    return lists;
}

TEST(ExchangeWindows, MarkingByClickCtrlShiftAndKeysThenAddAndRemove) {
    rt::ScriptedMessages messages;
    ExportLists lists = SongLists();
    bool header = true, ran = true;
    std::vector<int> afterClicks, afterKeys;
    // ChooseExportFields holds its caller until the window closes. The script that works the
    // window therefore has to be started before that call, and it finds the window by its title.
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Choose Fields for Export...");
            if (!w)
                return;
            // Export list: everything marked from the first row with Shift+End, then removed.
            ClickRow(w, kExportList, 0);
            Key(w, kExportList, Qt::Key_End, Qt::ShiftModifier);
            // Shift+End stretches the mark from the clicked row 0 to the last row, which covers
            // the 31 song fields.
            EXPECT_EQ(Drawn(w, kExportList).size(), 31u);
            uitest::Click(w, kRemoveButton);
            rt::Yield();
            EXPECT_EQ(uitest::RowCount(w, kExportList), 0);
            // OK with nothing chosen: the message, and the window stays.
            uitest::Click(w, kOkButton);
            rt::Yield();
            // All list: a click, a Ctrl click, a Shift click from the anchor.
            ClickRow(w, kAllList, 0);
            ClickRow(w, kAllList, 5, Qt::ControlModifier); // anchor 5
            ClickRow(w, kAllList, 7, Qt::ShiftModifier);   // 5..7 alone
            // The click marks 0, the Ctrl click makes it 0 and 5, and the Shift click replaces
            // both with the span from anchor 5 to row 7. Row 0 is gone, leaving 5, 6 and 7.
            afterClicks = Drawn(w, kAllList);
            ClickRow(w, kAllList, 1, Qt::ControlModifier);  // adds 1, anchor 1
            Key(w, kAllList, Qt::Key_Down, Qt::ShiftModifier); // 1..2 alone
            Key(w, kAllList, Qt::Key_Space);                    // turns 2 off
            // The Ctrl click gives 1, 5, 6, 7, Shift+Down cuts that to the span 1 to 2, and Space
            // takes 2 out again. Row 1 is what Add then works on.
            afterKeys = Drawn(w, kAllList);
            uitest::Click(w, kAddButton);
            rt::Yield();
            // This second OK finds one field chosen, so it closes the window and lets
            // ChooseExportFields return.
            uitest::Click(w, kOkButton);
        });
        ran = ChooseExportFields(ExportKind::Songs, lists, header);
    });
    // Stops the test here if no message came, since the next lines read the first entry.
    ASSERT_FALSE(messages.Asked().empty());
    EXPECT_EQ(messages.Asked()[0].caption, "No Fields Selected for Export!");
    EXPECT_EQ(messages.Asked()[0].text, "You must select one or more fields to export.");
    EXPECT_EQ(afterClicks, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(afterKeys, (std::vector<int>{1}));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(header);
    ASSERT_EQ(lists.chosen.size(), 1u);
    // Row 1 of the All list is TUN:Title, the one row still marked when Add was clicked.
    EXPECT_EQ(lists.chosen[0].name, "TUN:Title");
}

TEST(ExchangeWindows, ListEditingAddsOnceAndShifts) {
    ExportLists lists;
    lists.all = {{"A", "@s1"}, {"B", "@n3"}, {"C", "@d17-"}};
    // B stands in both lists with different pictures, so the test can tell whether adding it again
    // matches by name and which picture survives.
    lists.chosen = {{"B", "@n9"}};
    // Add returns where each field now stands in the chosen list: A is appended at 1, B was
    // already at 0, and C is appended at 2.
    EXPECT_EQ(lists.Add({0, 1, 2}), (std::vector<int>{1, 0, 2}));
    ASSERT_EQ(lists.chosen.size(), 3u);
    EXPECT_EQ(lists.chosen[0].picture, "@n9") << "one it had keeps its picture";
    // A shift past either end leaves the row in place and returns its old position; here row 0
    // goes up and row 2 goes down in a list of three.
    EXPECT_EQ(lists.Shift(0, -1), 0);
    EXPECT_EQ(lists.Shift(2, 1), 2);
    // B changes places with A, so the order becomes A, B, C.
    EXPECT_EQ(lists.Shift(0, 1), 1);
    EXPECT_EQ(lists.chosen[1].name, "B");
    // Both positions refer to the list as it was before the call. Taking out 0 first moves C from
    // 2 to 1, so a removal that didn't allow for this would miss C.
    lists.Remove({0, 2});
    ASSERT_EQ(lists.chosen.size(), 1u);
    EXPECT_EQ(lists.chosen[0].name, "B");
    // The letter after the at sign decides, in either case: s is alpha-numeric and n is numeric.
    // Other pictures, such as the date picture below, come back as they are.
    EXPECT_EQ(PictureKindText("@s20"), "Alpha-numeric");
    EXPECT_EQ(PictureKindText("@N30.9"), "Numeric");
    EXPECT_EQ(PictureKindText("@d17-"), "@d17-");
}

TEST(ExchangeWindows, APictureWithoutItsAtSignIsRefused) {
    rt::ScriptedMessages messages;
    // Both start as "x" so that the empty string expected from Cancel can be told from a variable
    // that was not written.
    std::string answer = "x", cancelled = "x";
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Enter Picture...");
            if (!w)
                return;
            uitest::Type(w, kPictureEntry, "s20");
            uitest::Click(w, kPictureOk);
            rt::Yield();
            // The same window pointer serves again because the refused picture left the window
            // open. The answer "@s20" also shows that typing replaces the entry's text and does
            // not add to it.
            uitest::Type(w, kPictureEntry, "@s20");
            uitest::Click(w, kPictureOk);
        });
        answer = EnterPicture("@s50");
        // Started after the first EnterPicture has returned, so this script can't pick up the
        // first window, which has the same title.
        rt::Start([&] {
            if (rt::Window* w = uitest::WaitWindow("Enter Picture..."))
                uitest::Click(w, kPictureCancel);
        });
        cancelled = EnterPicture("@s50");
    });
    EXPECT_EQ(answer, "@s20");
    EXPECT_EQ(cancelled, "");
    ASSERT_FALSE(messages.Asked().empty());
    EXPECT_EQ(messages.Asked()[0].caption, "Invalid Picture!");
    EXPECT_EQ(messages.Asked()[0].text, "Pictures must begin with \"@\"");
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::Information);
}

TEST(ExchangeWindows, TheImportDialogAsksAgainAfterAnEmptyFile) {
    const auto dir = std::filesystem::temp_directory_path() / "tdp-exchange-dialog";
    std::filesystem::create_directories(dir);
    const std::string empty = (dir / "empty.csv").string(), good = (dir / "good.csv").string();
    std::ofstream(empty).close();
    // Binary mode keeps the line end as written: a quoted letter plus CR and LF makes 5 bytes, the
    // number OpenImport has to return below.
    std::ofstream(good, std::ios::binary) << "\"a\"\r\n";
    rt::ScriptedMessages messages;
    // The answers are used in order: the first dialog picks the empty file and the second picks
    // the good one.
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, empty}, rt::DialogAnswer{true, good}});
    CsvExchangeFile csv;
    EXPECT_EQ(csv.OpenImport(""), 5);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Import File");
    EXPECT_EQ(dialogs.Asked()[0].filter, "Import Files|*.CSV|All Files|*.*");
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].caption, "Attention!");
    EXPECT_EQ(messages.Asked()[0].text, "That file is empty!  Please pick another file.");
    // Cancelling the export dialog opens nothing.
    CsvExchangeFile out;
    // Both scripted answers are used up by now, so this third dialog has none to take and
    // OpenExport reports false.
    EXPECT_FALSE(out.OpenExport(""));
    EXPECT_EQ(dialogs.Asked().back().title, "Export File");
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST(ExchangeWindows, AutoAssignsByHeaderAndSwitchesTheHeaderOff) {
    const auto dir = std::filesystem::temp_directory_path() / "tdp-exchange-assign";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "in.csv").string();
    // Title stands in column 1 and Artist in column 3, while the targets list Artist first.
    // Assigning by position would therefore give different results from assigning by header name.
    std::ofstream(file, std::ios::binary) << "\"TUN:Title\",\"x\",\"TUN:Artist\"\r\n\"T\",1,\"A\"\r\n";
    rt::ScriptedMessages messages;
    CsvExchangeFile csv;
    ASSERT_GT(csv.OpenImport(file), 0);
    ImportMapping map;
    // Builds the mapping from the opened file, so it has to come after OpenImport and before the
    // window is shown.
    ASSERT_TRUE(map.Prepare(csv));
    bool ran = false;
    std::string shownAssigned;
    windowfit::Faults faults;
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow("Assign fields for Import...");
            if (!w)
                return;
            // The checks below measure what is on screen, so they wait until the window has
            // settled.
            uitest::WaitSettled(w);
            windowfit::CheckWindow(w, "AssignImportFields", faults);
            windowfit::CheckMnemonics(w, "AssignImportFields", faults);
            // The song fields it assigns to, each named whole beside the field assigned.
            if (auto* targets = qobject_cast<QTreeView*>(w->Widget(2)))
                windowfit::CheckWholeTexts(targets, "AssignImportFields targets", faults);
            // OK is refused while no field is assigned. The window stays open, which is why the
            // script can go on using the same pointer.
            uitest::Click(w, 11); // "&OK" with nothing assigned
            rt::Yield();
            uitest::Click(w, 8); // "A&uto"
            rt::Yield();
            // Read while the window is still open, because the model is reached through it. Column
            // index 2 of the target list shows the assigned field.
            shownAssigned = w->Model(2)->CellText(0, 2).toStdString();
            uitest::Click(w, 11);
        });
        ran = AssignImportFields(csv, map);
    });
    EXPECT_TRUE(ran);
    // The faults were gathered while the window was up and are reported here, each as a failure of
    // its own.
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    // No click in the script is aimed at the header setting, yet it has to be on once Auto has
    // matched the names in the first line.
    EXPECT_TRUE(map.stripHeader);
    EXPECT_EQ(shownAssigned, "Field_3");
    // Target 0 is the artist, found in the third column of the file, and target 1 is the title,
    // found in the first.
    EXPECT_EQ(map.targets[0].assigned, "Field_3");
    EXPECT_EQ(map.targets[1].assigned, "Field_1");
    ASSERT_FALSE(messages.Asked().empty());
    EXPECT_EQ(messages.Asked()[0].caption, "No Fields Selected for Import!");
    // Closed before the folder is removed, since Windows refuses to delete a file that is open.
    csv.CloseImport();
    std::filesystem::remove_all(dir);
}

} // namespace
