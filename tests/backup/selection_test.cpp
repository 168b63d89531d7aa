// The contents window's selection rules over the directory list, as one table of gestures.
#include "backup/archive_selection.h"
#include "backup/lszip_archive.h"
#include "runtime/ui/mark_display.h"

#include <QKeyCombination>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace tdp::selkey;

// One step of a user's input: a key in the codes of `selkey` and the row, counted from 1, that the
// gesture lands on. Both go to `OnNewSelection` as they stand.
struct Gesture {
    int key;
    int row;
};

// Starts on a fresh list of ten rows, applies the gestures in order, and compares the marked rows
// and `MARKSSHOWN` only after the last one.
struct Case {
    const char* name;
    std::vector<Gesture> gestures;
    std::vector<int> marked; // rows from 1
    bool shown;
};

// Names run backwards from j.txt while sizes grow by 100 a row: with ten rows, row 1 is j.txt with
// size 0 and row 10 is a.txt with size 900. Sorting by name, or by size with the largest first,
// therefore has to move entries. Beyond ten rows the names would run below the letter a.
tdp::LSZipArchive Listed(int rows) {
    tdp::LSZipArchive a;
    a.LSZQ = std::make_unique<std::vector<tdp::LSZEntry>>();
    for (int i = 0; i < rows; ++i) {
        tdp::LSZEntry e;
        e.index = static_cast<std::uint32_t>(i);
        e.name = std::string(1, static_cast<char>('j' - i)) + ".txt"; // reverse name order
        e.size = static_cast<std::uint64_t>(i) * 100;
        a.LSZQ->push_back(e);
    }
    return a;
}

// Rows come back in ascending order whatever the order of the clicks, so expected lists must be
// written in ascending order too.
std::vector<int> Marked(const tdp::LSZipArchive& a) {
    std::vector<int> rows;
    for (size_t i = 0; i < a.LSZQ->size(); ++i)
        if ((*a.LSZQ)[i].MARKED)
            rows.push_back(static_cast<int>(i) + 1);
    return rows;
}

} // namespace

// A Shift gesture rebuilds the range from the last plain selection rather than adding to it. Click
// 3 and Shift click 6 mark 3 to 6; Shift Up landing on 5 and then on 4 shrinks that to 3 to 5 and
// then to 3 and 4.
TEST(Selection, GesturesMarkTheRowsTheyShould) {
    constexpr int Click = MouseLeft;
    const Case cases[] = {
        {"click", {{Click, 3}}, {3}, false},
        {"Shift click below", {{Click, 3}, {ShiftMouseLeft, 6}}, {3, 4, 5, 6}, true},
        {"Shift Up twice rebuilds the range",
         {{Click, 3}, {ShiftMouseLeft, 6}, {Shift + Up, 5}, {Shift + Up, 4}},
         {3, 4},
         true},
        {"Shift click above", {{Click, 6}, {ShiftMouseLeft, 2}}, {2, 3, 4, 5, 6}, true},
        {"Shift End", {{Click, 8}, {Shift + End, 10}}, {8, 9, 10}, true},
        {"Shift key alone", {{Click, 4}, {ShiftAlone, 4}}, {4}, true},
        {"click after a range", {{Click, 3}, {ShiftMouseLeft, 6}, {Click, 8}}, {8}, false},
        {"key after a range", {{Click, 3}, {ShiftMouseLeft, 6}, {Down, 7}}, {7}, false},
        {"Ctrl click", {{Click, 3}, {CtrlMouseLeft, 7}}, {3, 7}, true},
        {"Ctrl clicks add and turn over",
         {{Click, 3}, {CtrlMouseLeft, 7}, {CtrlMouseLeft, 9}, {CtrlMouseLeft, 7}},
         {3, 9},
         true},
        {"Ctrl key, then Ctrl click",
         {{Click, 3}, {CtrlAlone, 3}, {CtrlMouseLeft, 5}},
         {3, 5},
         true},
        {"click after Ctrl clicks", {{Click, 3}, {CtrlMouseLeft, 7}, {Click, 2}}, {2}, false},
        {"Ctrl double click changes nothing", {{Click, 3}, {CtrlMouseLeft2, 3}}, {3}, false},
        {"right button keeps the marks",
         {{Click, 3}, {CtrlMouseLeft, 7}, {MouseRight, 5}},
         {3, 7},
         true},
        // Shift before any plain selection: the range starts at the first row.
        {"Shift first", {{ShiftMouseLeft, 4}}, {1, 2, 3, 4}, true},
        // A row the list does not have is no gesture at all.
        {"row past the end", {{Click, 3}, {Click, 11}, {ShiftMouseLeft, 0}}, {3}, false},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no anchor or mark carries over from the case before.
        tdp::LSZipArchive a = Listed(10);
        for (const Gesture& g : c.gestures)
            a.OnNewSelection(g.key, g.row);
        EXPECT_EQ(Marked(a), c.marked) << c.name;
        EXPECT_EQ(a.MARKSSHOWN, c.shown) << c.name;
    }
}

TEST(Selection, StalePositionsAfterReloadOrSortReadNoMissingEntry) {
    // A range anchored on row 9, and the list then reloaded with five rows.
    tdp::LSZipArchive a = Listed(10);
    a.OnNewSelection(MouseLeft, 9);
    // Shrinks the list behind the object's back, so the remembered row 9 now points past the last
    // entry.
    a.LSZQ->resize(5);
    a.OnNewSelection(ShiftMouseLeft, 2);
    // The anchor is held to the last row there is: from 9 it becomes 5, and the range to row 2
    // covers 2 to 5.
    EXPECT_EQ(Marked(a), (std::vector<int>{2, 3, 4, 5}));
    tdp::LSZipArchive c = Listed(10);
    c.OnNewSelection(MouseLeft, 9);
    c.LSZQ->resize(3);
    c.OnNewSelection(MouseLeft, 1); // the previous row (9) lies past the end
    EXPECT_EQ(Marked(c), std::vector<int>{1});

    // Sorting by name leaves only the current row marked, the marks hidden.
    tdp::LSZipArchive b = Listed(10);
    b.OnNewSelection(MouseLeft, 2);
    b.OnNewSelection(ShiftMouseLeft, 5);
    // The last argument is the row, in the new order, that stays marked. Rows 2 to 5 held i.txt to
    // f.txt before the sort; afterwards row 5 holds e.txt, which was not marked, so the mark
    // follows the position and not the entry.
    b.SortDirectory(tdp::kByName, false, 5);
    EXPECT_EQ((*b.LSZQ)[0].name, "a.txt");
    EXPECT_EQ((*b.LSZQ)[9].name, "j.txt");
    EXPECT_EQ(Marked(b), std::vector<int>{5});
    EXPECT_FALSE(b.MARKSSHOWN);
    // The next range starts at the row the sort left marked, not at the old anchor.
    b.OnNewSelection(Shift + Down, 6);
    // Had the anchor stayed on row 2, this would give rows 2 to 6.
    EXPECT_EQ(Marked(b), (std::vector<int>{5, 6}));
    b.SortDirectory(tdp::kByOriginalSize, true, 1);
    EXPECT_EQ((*b.LSZQ)[0].size, 900u);
    EXPECT_EQ(Marked(b), std::vector<int>{1});
}

TEST(Selection, SelectAllAndDeselectAll) {
    tdp::LSZipArchive a = Listed(4);
    a.SelectAll();
    EXPECT_EQ(Marked(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(a.MARKSSHOWN);
    EXPECT_EQ(a.MULTISELECT, 1);
    // The argument names the row that keeps its mark, so one row stays selected after the rest are
    // cleared.
    a.DeselectAll(2);
    EXPECT_EQ(Marked(a), std::vector<int>{2});
    EXPECT_FALSE(a.MARKSSHOWN);
    EXPECT_EQ(a.MULTISELECT, 0);
}

// Down is 40 alone and 296 with Shift, so Shift adds 256 to a key's code. A key without a part in
// selecting, such as A, gives 0.
TEST(Selection, GestureCodes) {
    // Qt keeps modifiers in bits apart from the key number, so a plain OR builds the combined
    // code.
    const int shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier);
    const struct {
        int reported, expected;
    } cases[] = {
        {rt::key::MouseLeft, MouseLeft},
        {rt::key::ShiftMouseLeft, 257},
        {rt::key::CtrlMouseLeft, 513},
        {rt::key::CtrlMouseLeft2, 517},
        {rt::key::MouseRight, 2},
        {Qt::Key_Shift | shift, 272},
        {Qt::Key_Control | ctrl, 529},
        {Qt::Key_PageUp | shift, 289},
        {Qt::Key_PageDown | shift, 290},
        {Qt::Key_End | shift, 291},
        {Qt::Key_Home | shift, 292},
        {Qt::Key_Up | shift, 294},
        {Qt::Key_Down | shift, 296},
        {Qt::Key_Down, 40},
        {Qt::Key_A, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tdp::SelectionKey(c.reported), c.expected) << std::hex << c.reported;
}
