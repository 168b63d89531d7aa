// The page-loaded browse engine over a real data file, with a list surface that only counts
// its visible rows: the row logic of scrolling, locating, the thumb and the form calls.
#include "core/calling.h"
#include "engines/browse_engine.h"
#include "runtime/base/message.h"
#include "runtime/data/datafile.h"
#include "runtime/expr/binding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using tdp::BrowseScroll;

struct CatRec {
    rt::Decimal<11> CategoryID;
    rt::FixedText<30> Category;
    bool operator==(const CatRec&) const = default;
};

CatRec CAT;
// The file object is built once, but it asks for its name through a function. Each test can
// therefore point it at a new directory, as long as this is set before Create or Open.
std::string catName;

// The name key allows duplicates and the number key does not, so records of the same name can be
// told apart by number.
rt::DataFile& Categories() {
    static rt::DataFile f(
        rt::Declare<CatRec>("Categories", "CAT")
            .NameFrom([] { return catName; })
            .Field("CategoryID", &CatRec::CategoryID)
            .Field("Category", &CatRec::Category)
            .Key("KeyCategoryID", {"CategoryID"}, rt::Unique | rt::Optional | rt::Primary)
            .Key("KeyCategory", {"Category"}, rt::Duplicates)
            .Build(),
        &CAT);
    return f;
}

// A record with a numeric key, for the locator and thumb steps that count numbers instead of
// comparing text.
struct TipRec {
    rt::FixedText<60> TIP;
    rt::Long ID = 0;
    bool operator==(const TipRec&) const = default;
};

TipRec TIP;
std::string tipName;

rt::DataFile& Tips() {
    static rt::DataFile f(rt::Declare<TipRec>("TDPTips", "TIP")
                              .NameFrom([] { return tipName; })
                              .Field("TIP", &TipRec::TIP)
                              .Field("ID", &TipRec::ID)
                              .Key("KEYID", {"ID"}, rt::Unique | rt::Primary)
                              .Build(),
                          &TIP);
    return f;
}

// The list: a height in rows, and what the engine last showed on it.
struct FakeList : tdp::BrowseSurface {
    int visible = 10;
    std::vector<tdp::BrowseRow> shown;
    int highlighted = 0;
    // The menu item to answer with, counted from 1 without the separator: in
    // "&Insert|&Change|&Delete|-|&Select" the answer 4 is Select. 0 chooses nothing.
    int popupAnswer = 0;
    std::string popupText;
    bool closeRequested = false;
    bool changeDeleteEnabled = false;
    int VisibleRows() const override { return visible; }
    void ShowRows(const std::vector<tdp::BrowseRow>& rows, int h) override {
        shown = rows;
        highlighted = h;
    }
    // Ignored, because the tests read the thumb from the engine itself.
    void SetThumb(int, bool) override {}
    void EnableChangeDelete(bool e) override { changeDeleteEnabled = e; }
    int PopupMenu(const std::string& text) override {
        popupText = text;
        return popupAnswer;
    }
    // Only notes the request. The window stays, and the test calls Close itself, as a real window
    // would on its way out.
    void RequestClose() override { closeRequested = true; }
};

// A category form that does what the test tells it: add, rename or delete the record in
// the buffer, or cancel. It follows the calling protocol.
struct FakeForm {
    enum class Does { Cancel, Add, Rename, Delete } does = Does::Cancel;
    std::string name;
    std::vector<rt::Long> requests;
    void operator()() {
        // The request is taken and set back to 0, so a later call cannot read it by mistake. The
        // log lets a test check which calls reached the form.
        rt::Long request = tdp::CallRequest;
        tdp::CallRequest = 0;
        tdp::CallResponse = 0;
        requests.push_back(request);
        auto& f = Categories();
        // Stays -1 when the form is cancelled, so a cancel and a failed file operation both answer
        // ResponseCancelled.
        int rc = -1;
        switch (does) {
        case Does::Cancel:
            break;
        case Does::Add:
            CAT.Category = name;
            // The request is already logged here, so the first added record gets 1001, above the
            // numbers from 1 upward that Fill gives out. The number key is unique and would refuse
            // a clash.
            CAT.CategoryID = rt::Decimal<11>(static_cast<std::int64_t>(1000 + requests.size()));
            rc = f.Add();
            break;
        case Does::Rename:
            // Changes the name in the buffer and writes it back. The engine must have the
            // highlighted record in the buffer by now, or another one would be renamed.
            CAT.Category = name;
            rc = f.Put();
            break;
        case Does::Delete:
            rc = f.Delete();
            break;
        }
        tdp::CallResponse = rc == 0 ? tdp::ResponseCompleted : tdp::ResponseCancelled;
    }
};

// Holds the fake list and form, the browse's description and the engine under test. Every test
// starts from an empty, open category file in a directory of its own.
class Browse : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/tdpbrowse-XXXXXX";
        dir_ = mkdtemp(pattern);
        catName = dir_ + "/cats";
        tipName = dir_ + "/tips";
        ASSERT_EQ(Categories().Create(), 0);
        ASSERT_EQ(Categories().Open(), 0);
        // The call variables are global, so values left by an earlier test are cleared here.
        tdp::CallRequest = 0;
        tdp::CallResponse = 0;
    }
    void TearDown() override {
        // The engine goes first, as it works on the files closed below. Some tests also run
        // TearDown and SetUp by hand to begin again with a new file.
        engine_.reset();
        Categories().Close();
        Tips().Close();
        std::filesystem::remove_all(dir_);
    }
    // Adds the names with numbers counting from 1 in the given order. When the names are in key
    // order, a record's number is also its place in the list.
    void Fill(const std::vector<std::string>& names) {
        auto& f = Categories();
        f.Stream();
        for (std::size_t i = 0; i < names.size(); ++i) {
            f.Clear();
            CAT.CategoryID = rt::Decimal<11>(static_cast<std::int64_t>(i + 1));
            CAT.Category = names[i];
            ASSERT_EQ(f.Add(), 0);
        }
        f.Flush();
    }
    // A plain browse over the name key with a step locator and a text thumb. Tests that need
    // something else build a description of their own.
    tdp::BrowseMember CategoriesMember() {
        tdp::BrowseMember m;
        m.name = "BrowseCategories";
        m.file = &Categories();
        m.title = "Categories";
        m.sortOrders = {{"CAT:KeyCategory", "CAT:KeyCategory", "", "", tdp::BrowseLocator::Step,
                         "CAT:Category", tdp::BrowseThumb::TextSteps, "CAT:Category", 30, 1}};
        m.pageFields = {"CAT:Category", "CAT:CategoryID"};
        m.listFormat = "80L(2)|M~Category~L(2)@s30@";
        // Reaches the form through the fixture at the time of the call, so a FakeForm assigned
        // later is the one that runs.
        m.form = [this] { form_(); };
        m.quickScan = true;
        // Only permits selecting. The engine is in select mode when, in addition, it was started
        // with SelectRequest.
        m.selectMode = true;
        return m;
    }
    // Opens a browse as a caller would. The request has to be in place before the engine is made,
    // because the engine takes it over at entry. An engine from an earlier Start is destroyed
    // here, so references to it end.
    tdp::BrowseEngine& Start(tdp::BrowseMember m, rt::Long request = 0) {
        member_ = std::move(m);
        tdp::CallRequest = request;
        engine_ = std::make_unique<tdp::BrowseEngine>(member_, list_);
        engine_->Open();
        engine_->OpenedWindow();
        return *engine_;
    }
    // The page as "a|b|c", the highlighted row's name.
    std::string Page() const {
        std::string out;
        for (const auto& r : engine_->Rows())
            out += (out.empty() ? "" : "|") + std::string(rt::RTrim(r.values[0].ToText()));
        return out;
    }
    std::string Highlighted() const {
        // Rows count from 1 and the vector from 0; row 0 means that nothing is highlighted and
        // gives an empty name.
        int c = engine_->CurrentRow();
        return c ? std::string(rt::RTrim(engine_->Rows()[c - 1].values[0].ToText())) : "";
    }

    std::string dir_;
    FakeList list_;
    FakeForm form_;
    tdp::BrowseMember member_;
    // Declared last so that it is destroyed first, before the list, form and description it was
    // given.
    std::unique_ptr<tdp::BrowseEngine> engine_;
};

// "c01".."cNN": names in key order.
std::vector<std::string> Numbered(int n, const char* stem = "c") {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        char buf[16];
        // Three digits with leading zeros make text order equal number order: without them "c10"
        // would sort before "c2".
        std::snprintf(buf, sizeof buf, "%s%03d", stem, i);
        out.push_back(buf);
    }
    return out;
}

// Joins the names from `from` up to but not including `to`, stopping at the end of the vector.
// Join(c13, 3, 13) is c004 to c013.
std::string Join(const std::vector<std::string>& v, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < v.size(); ++i)
        out += (out.empty() ? "" : "|") + v[i];
    return out;
}

// One scenario: the file's contents, how the browse is opened, what the user does, and the page
// and highlight that must result.
struct Case {
    const char* name;
    std::vector<std::string> file;
    int visible;
    rt::Long request; // SelectRequest: the buffer holds `selectKey` first
    const char* selectKey;
    std::function<void(tdp::BrowseEngine&, FakeList&, FakeForm&)> act;
    std::string page;        // expected page
    std::string highlighted; // expected highlighted name
};

TEST_F(Browse, RowLogicEdgeCases) {
    const auto c13 = Numbered(13), c15 = Numbered(15), c20 = Numbered(20), c12 = Numbered(12);
    const std::vector<std::string> genres = {"Acid Jazz", "Blues", "Rap",  "Reggae",
                                             "Rock",      "Salsa", "Soul", "Zydeco"};
    auto none = [](tdp::BrowseEngine&, FakeList&, FakeForm&) {};
    const std::vector<Case> cases = {
        {"fewer rows than lines: page down goes to the last row", Numbered(3), 10, 0, "",
         [](auto& e, auto&, auto&) {
             e.Scroll(BrowseScroll::PageDown);
             e.Scroll(BrowseScroll::LineDown);
         },
         "c001|c002|c003", "c003"},
        {"page down with 3 more after a full page, highlight on row 3", c13, 10, 0, "",
         [](auto& e, auto&, auto&) {
             // Only c011 to c013 follow the first page, so the page moves by three and stays full.
             // The highlight goes to the last record and does not keep row 3.
             e.NewSelection(3);
             e.Scroll(BrowseScroll::PageDown);
         },
         Join(c13, 3, 13), "c013"},
        {"page up at the top moves the highlight to the first row", c13, 10, 0, "",
         [](auto& e, auto&, auto&) {
             e.NewSelection(6);
             e.Scroll(BrowseScroll::PageUp);
         },
         Join(c13, 0, 10), "c001"},
        {"line down on the last row moves the page by one", c13, 10, 0, "",
         [](auto& e, auto&, auto&) {
             e.NewSelection(10);
             e.Scroll(BrowseScroll::LineDown);
         },
         Join(c13, 1, 11), "c011"},
        {"line up on the first row after the end reads one back", c13, 10, 0, "",
         [](auto& e, auto&, auto&) {
             // Bottom shows c004 to c013. From its first row, one record is read backward: c003
             // comes in at the top and c013 drops out.
             e.Scroll(BrowseScroll::Bottom);
             e.NewSelection(1);
             e.Scroll(BrowseScroll::LineUp);
         },
         Join(c13, 2, 12), "c003"},
        {"select mode beyond the last record fills backward from the end", c15, 10,
         tdp::SelectRequest, "zzz", none, Join(c15, 5, 15), "c015"},
        {"select mode at an existing key puts it on top", c15, 10, tdp::SelectRequest, "C004", none,
         Join(c15, 3, 13), "c004"},
        {"select mode near the end keeps a full page", c15, 10, tdp::SelectRequest, "c012", none,
         Join(c15, 5, 15), "c012"},
        {"typing the letter of the last R record jumps back to the first R", genres, 4, 0, "",
         [](auto& e, auto&, auto&) {
             // The first three strokes go to Rap, Reggae and Rock. After Rock comes Salsa, which
             // does not begin with the letter, so the fourth stroke starts again at Rap.
             for (int i = 0; i < 4; ++i)
                 e.Typed("r");
         },
         "Rap|Reggae|Rock|Salsa", "Rap"},
        {"typing the same letter walks its records", genres, 4, 0, "",
         [](auto& e, auto&, auto&) {
             // The case of the letter does not matter: "r", "R", "r" go to Rap, Reggae and Rock.
             e.Typed("r");
             e.Typed("R");
             e.Typed("r");
         },
         "Rap|Reggae|Rock|Salsa", "Rock"},
        {"typing a letter nothing begins with goes to the next key", genres, 4, 0, "",
         [](auto& e, auto&, auto&) { e.Typed("q"); }, "Rap|Reggae|Rock|Salsa", "Rap"},
        {"typing a blank does nothing", genres, 4, 0, "",
         [](auto& e, auto&, auto&) {
             e.NewSelection(2);
             e.Typed(" ");
         },
         "Acid Jazz|Blues|Rap|Reggae", "Blues"},
        {"thumb to the bottom and back to the top", c20, 10, 0, "",
         [](auto& e, auto&, auto&) {
             e.ThumbDragged(100);
             e.ThumbDragged(0);
         },
         Join(c20, 0, 10), "c001"},
        {"thumb to the bottom shows the last page", c20, 10, 0, "",
         [](auto& e, auto&, auto&) { e.ThumbDragged(100); }, Join(c20, 10, 20), "c020"},
        {"deleting the last record highlights the new last", c12, 10, 0, "",
         [](auto& e, auto&, auto& f) {
             // Bottom shows c003 to c012 with c012 highlighted. Once it is gone, c002 is read in
             // at the top so that the page stays full.
             e.Scroll(BrowseScroll::Bottom);
             f.does = FakeForm::Does::Delete;
             e.PressDelete();
         },
         Join(c12, 1, 11), "c011"},
        {"deleting a middle record highlights its follower", c12, 10, 0, "",
         [](auto& e, auto&, auto& f) {
             e.NewSelection(4);
             f.does = FakeForm::Does::Delete;
             e.DeleteKey();
         },
         "c001|c002|c003|c005|c006|c007|c008|c009|c010|c011", "c005"},
        {"inserting after all others fills backward, new record last", c15, 10, 0, "",
         [](auto& e, auto&, auto& f) {
             // The new name sorts after c015, so nothing follows it. Nine records are read
             // backward, c007 to c015, to fill the ten lines.
             f.does = FakeForm::Does::Add;
             f.name = "zz top";
             e.PressInsert();
         },
         Join(c15, 6, 15) + "|zz top", "zz top"},
        {"a changed record is located and highlighted on top", c15, 10, 0, "",
         [](auto& e, auto&, auto& f) {
             // Row 2 is c002. Its new name "c0045" sorts between c004 and c005, so the page starts
             // at the record's new place and not at the old one.
             e.NewSelection(2);
             f.does = FakeForm::Does::Rename;
             f.name = "c0045";
             e.PressChange();
         },
         "c0045|c005|c006|c007|c008|c009|c010|c011|c012|c013", "c0045"},
        {"cancelling a change keeps the top row and the highlighted row", c15, 10, 0, "",
         [](auto& e, auto&, auto& f) {
             // The line down from row 10 moves the page to c002 to c011, and row 4 is then c005.
             // The top differs from the file's first record, so a reload from the start would be
             // noticed.
             e.Scroll(BrowseScroll::LineDown);
             e.NewSelection(10);
             e.Scroll(BrowseScroll::LineDown);
             e.NewSelection(4);
             f.does = FakeForm::Does::Cancel;
             e.CtrlEnter();
         },
         Join(c15, 1, 11), "c005"},
        {"resizing reloads with the highlighted record on top", c20, 10, 0, "",
         [](auto& e, auto& l, auto&) {
             e.NewSelection(5);
             l.visible = 4;
             e.Resized();
         },
         "c005|c006|c007|c008", "c005"},
        {"growing near the end fills backward", c20, 10, 0, "",
         [](auto& e, auto& l, auto&) {
             // Bottom shows c011 to c020, with c018 in row 8. From c018 on there are just three
             // records for 15 lines, so twelve more are read backward, down to c006.
             e.Scroll(BrowseScroll::Bottom);
             e.NewSelection(8);
             l.visible = 15;
             e.Resized();
         },
         Join(c20, 5, 20), "c018"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new file and engine, so the fixture is run by hand. The first round
        // takes down what the framework has just set up.
        TearDown();
        SetUp();
        Fill(c.file);
        list_ = FakeList{};
        list_.visible = c.visible;
        form_ = FakeForm{};
        // In select mode the browse starts from the key the caller left in the buffer, so it must
        // be there before Start. The other cases put an empty name there.
        Categories().Clear();
        CAT.Category = c.selectKey;
        auto& e = Start(CategoriesMember(), c.request);
        c.act(e, list_, form_);
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(Highlighted(), c.highlighted);
        // The list shows what the engine holds, and the buffer holds the highlighted row.
        EXPECT_EQ(list_.shown.size(), e.Rows().size());
        EXPECT_EQ(list_.highlighted, e.CurrentRow());
        // Compares just the length of the expected name, so padding after it in the buffer does
        // not matter.
        EXPECT_EQ(std::string(CAT.Category.str()).substr(0, c.highlighted.size()), c.highlighted);
    }
}

// Without a row to act on, scrolling, typing, double click, change and delete must do nothing, and
// the popup greys their items with "~". The test then adds one record and deletes it, to see the
// state change both ways.
TEST_F(Browse, EmptyFileAllowsOnlyInsert) {
    auto& e = Start(CategoriesMember());
    EXPECT_TRUE(e.Rows().empty());
    EXPECT_EQ(e.CurrentRow(), 0);
    EXPECT_FALSE(list_.changeDeleteEnabled);
    EXPECT_FALSE(e.ScrollBarVisible());
    EXPECT_EQ(e.PopupText(), "&Insert|~&Change|~&Delete|-|~&Select");
    for (auto s : {BrowseScroll::LineDown, BrowseScroll::PageDown, BrowseScroll::Bottom})
        e.Scroll(s);
    e.Typed("a");
    e.DoubleClick();
    e.CtrlEnter();
    e.DeleteKey();
    e.ThumbDragged(50);
    // None of the keys and clicks above may have called the form, since there is no record to hand
    // it.
    EXPECT_TRUE(form_.requests.empty());
    EXPECT_TRUE(e.Rows().empty());

    // Insert through the popup's first item.
    form_.does = FakeForm::Does::Add;
    form_.name = "Jazz";
    list_.popupAnswer = 1;
    e.RightClick();
    EXPECT_EQ(list_.popupText, "&Insert|~&Change|~&Delete|-|~&Select");
    ASSERT_EQ(form_.requests, std::vector<rt::Long>{tdp::InsertRequest});
    EXPECT_EQ(Page(), "Jazz");
    EXPECT_EQ(e.CurrentRow(), 1);
    EXPECT_TRUE(list_.changeDeleteEnabled);
    EXPECT_EQ(e.PopupText(), "&Insert|&Change|&Delete|-|~&Select");

    // Deleting the only record empties the page again.
    form_.does = FakeForm::Does::Delete;
    e.PressDelete();
    EXPECT_EQ(form_.requests.back(), tdp::DeleteRequest);
    EXPECT_TRUE(e.Rows().empty());
    EXPECT_FALSE(list_.changeDeleteEnabled);
    EXPECT_EQ(CAT.Category.str(), "") << "an empty page leaves a cleared record";
}

TEST_F(Browse, SelectAndCloseAnswerTheCaller) {
    Fill({"Blues", "Jazz", "Rock"});
    auto& e = Start(CategoriesMember(), tdp::SelectRequest);
    EXPECT_TRUE(e.InSelectMode());
    EXPECT_EQ(tdp::CallRequest, 0) << "the request is taken over at entry";
    EXPECT_EQ(e.PopupText(), "&Insert|&Change|&Delete|-|&Select");
    e.NewSelection(2);
    // Spoils the buffer on purpose: Close has to read the highlighted record again, and must not
    // hand the caller whatever the buffer happens to hold.
    CAT.Category = "scribbled";
    list_.popupAnswer = 4; // the popup's Select
    e.RightClick();
    EXPECT_TRUE(list_.closeRequested);
    e.Close();
    EXPECT_EQ(tdp::CallResponse, tdp::ResponseCompleted);
    EXPECT_EQ(CAT.Category.str(), "Jazz") << "the whole record is read again";
    EXPECT_EQ(CAT.CategoryID.Scaled(), 2);

    // The first half left closeRequested set, so the list starts anew. The Start below also
    // replaces the engine, and `e` must not be used after it.
    list_ = FakeList{};
    auto& e2 = Start(CategoriesMember());
    EXPECT_FALSE(e2.InSelectMode());
    e2.NewSelection(3);
    e2.PressSelect(); // no Select outside select mode
    list_.popupAnswer = 4;
    e2.RightClick();
    EXPECT_EQ(list_.popupText, "&Insert|&Change|&Delete|-|~&Select");
    EXPECT_FALSE(list_.closeRequested) << "a greyed Select does nothing";
    e2.DoubleClick(); // outside select mode: double click changes
    // One request only: neither the Select button nor the greyed popup item called the form.
    EXPECT_EQ(form_.requests, std::vector<rt::Long>{tdp::ChangeRequest});
    EXPECT_EQ(e2.CurrentRow(), 3);
    e2.PressClose();
    EXPECT_TRUE(list_.closeRequested);
    e2.Close();
    EXPECT_EQ(tdp::CallResponse, tdp::ResponseCancelled);
    EXPECT_EQ(CAT.Category.str(), "Rock");
}

// Five records share one key, so finding "Pop" by key alone would land on number 2. A reload has
// to return to the very record that was highlighted, here number 4.
TEST_F(Browse, RefreshKeepsTheHighlightedDuplicate) {
    Fill({"Folk", "Pop", "Pop", "Pop", "Pop", "Pop", "Rock"});
    list_.visible = 4;
    auto& e = Start(CategoriesMember());
    e.NewSelection(4); // the third "Pop", number 4
    // The reload puts the highlighted record on top, so row 4 becomes row 1 while the record stays
    // the same.
    e.GainedFocus();
    EXPECT_EQ(e.CurrentRow(), 1) << "the highlighted record becomes the top row";
    EXPECT_EQ(e.Rows()[0].values[1].ToInt(), 4);
    EXPECT_EQ(CAT.CategoryID.Scaled(), 4) << "not the first record of the same key";
    form_.does = FakeForm::Does::Cancel;
    e.PressChange();
    EXPECT_EQ(form_.requests, std::vector<rt::Long>{tdp::ChangeRequest});
    EXPECT_EQ(e.Rows()[0].values[1].ToInt(), 4);
    EXPECT_EQ(CAT.CategoryID.Scaled(), 4);
}

// The 120 names are spread over 100 steps. A drag goes to the step of that number, and the thumb
// then reads back about the same place.
TEST_F(Browse, ThumbFollowsTheStepsAndDragsToThem) {
    std::vector<std::string> names; // "Aa".."Xe": letters only, as the steps count them
    for (char a = 'A'; a <= 'X'; ++a)
        for (char b = 'a'; b <= 'e'; ++b)
            names.push_back(std::string{a, b});
    Fill(names);
    auto& e = Start(CategoriesMember());
    auto steps = e.StepTable();
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps.front(), "aa") << "steps compare folded, as the keys do";
    EXPECT_EQ(e.Thumb(), 0);
    e.ThumbDragged(50);
    // The page starts at the first key equal to or greater than step 50.
    std::size_t first = 0;
    // Thumb positions count from 1 and the table from 0, so position 50 is steps[49]. The
    // comparison ignores case because the steps are folded.
    while (rt::CompareFolded(names[first], steps[49]) < 0)
        ++first;
    EXPECT_EQ(Page(), Join(names, first, first + 10));
    EXPECT_EQ(e.CurrentRow(), 1);
    // A range and not an exact value, because the page starts at a record near the step, not on
    // it.
    EXPECT_GE(e.Thumb(), 45);
    EXPECT_LE(e.Thumb(), 55);
    e.Scroll(BrowseScroll::Bottom);
    EXPECT_EQ(e.Thumb(), 100) << "the last key is the last step";
}

// Names that run past the letters a-z, and file numbers: the thumb follows the list, and
// a drag to the middle shows the middle.
TEST_F(Browse, ThumbMovesOverKeysOfAnyCharacters) {
    std::vector<std::string> names = {"Ann Bernard"};
    for (char initial = 'B'; initial <= 'Z'; ++initial)
        for (const char* rest : {"ach Kim", "elle Ode", "ira Lund", "oro Hale"})
            names.push_back(initial + std::string(rest));
    names.push_back("Łukasz Ødegaard");
    std::vector<std::string> fileNumbers;
    for (int i = 0; i <= 100; ++i) {
        char buf[16];
        // Spreads 101 numbers evenly from F000001 to F083334: for i = 50, 50 * 83333 / 100 is
        // 41666, which gives F041667.
        std::snprintf(buf, sizeof buf, "F%06d", 1 + i * 83333 / 100);
        fileNumbers.push_back(buf);
    }
    // Both sets are listed in key order, which shownAt needs: it takes a name's place in the
    // vector for its place in the file.
    for (const auto* keys : {&names, &fileNumbers}) {
        SCOPED_TRACE(keys->front() + " .. " + keys->back());
        TearDown();
        SetUp();
        Fill(*keys);
        list_ = FakeList{};
        auto& e = Start(CategoriesMember());
        const int last = static_cast<int>(keys->size()) - 1;
        // A name's place in the list from 0 to 100. Of the 102 names the last index is 101, so
        // index 50 gives 5000 / 101 = 49.
        auto shownAt = [&](const std::string& name) {
            auto at = std::find(keys->begin(), keys->end(), name);
            return static_cast<int>(at - keys->begin()) * 100 / last;
        };
        const auto steps = e.StepTable();
        ASSERT_EQ(steps.size(), 100u);
        // Repeated steps would leave the thumb standing still over part of the list, so all 100
        // must differ.
        EXPECT_EQ(std::set<std::string>(steps.begin(), steps.end()).size(), 100u);
        EXPECT_EQ(e.Thumb(), 0);

        // Five pages of ten rows reach about record 50 of 101 or 102. The next line asserts this
        // first, because the thumb can only be judged against a known place.
        for (int i = 0; i < 5; ++i)
            e.Scroll(BrowseScroll::PageDown);
        ASSERT_NEAR(shownAt(Highlighted()), 50, 5) << Highlighted();
        EXPECT_NEAR(e.Thumb(), shownAt(Highlighted()), 8) << Highlighted();

        e.Scroll(BrowseScroll::Top);
        e.ThumbDragged(50);
        EXPECT_NEAR(shownAt(Highlighted()), 50, 8) << Highlighted();
        EXPECT_NEAR(e.Thumb(), 50, 8);
        e.ThumbDragged(25);
        EXPECT_NEAR(shownAt(Highlighted()), 25, 8) << Highlighted();
        e.Scroll(BrowseScroll::Bottom);
        EXPECT_EQ(e.Thumb(), 100);
    }
}

// Limits the records read per action in a file of 500 with ten lines shown. The actions run one
// after another on the same browse, so each starts where the one before it ended and their order
// matters.
TEST_F(Browse, ReadsOnlyWhatItShows) {
    Fill(Numbered(500));
    auto& e = Start(CategoriesMember());
    struct Op {
        const char* name;
        std::function<void()> run;
        int most;
    };
    const std::vector<Op> ops = {
        {"line down inside the page", [&] { e.Scroll(BrowseScroll::LineDown); }, 0},
        {"page down", [&] { e.Scroll(BrowseScroll::PageDown); }, 11},
        {"line down on the last row",
         [&] {
             // The highlight is put on the last row first, so the line down has to fetch a record
             // and cannot just move within the page.
             e.NewSelection(10);
             e.Scroll(BrowseScroll::LineDown);
         },
         2},
        {"page up", [&] { e.Scroll(BrowseScroll::PageUp); }, 11},
        {"bottom", [&] { e.Scroll(BrowseScroll::Bottom); }, 10},
        {"top", [&] { e.Scroll(BrowseScroll::Top); }, 10},
        {"thumb drag", [&] { e.ThumbDragged(40); }, 11},
        {"typed letter", [&] { e.Typed("x"); }, 12},
        // Near the end the anchor is read again when the page is filled backward.
        {"gain of focus", [&] { e.GainedFocus(); }, 16},
    };
    for (const auto& op : ops) {
        // Starts the count anew for each action, so the reads of opening and of earlier actions
        // are not charged to it.
        e.ResetReadCount();
        op.run();
        EXPECT_LE(e.ReadCount(), op.most) << op.name;
        // A low count must not come from a short page: ten rows are expected after every action.
        EXPECT_EQ(e.Rows().size(), 10u) << op.name;
    }
}

TEST_F(Browse, ReadErrorWarnsAndCloses) {
    Fill(Numbered(30));
    // In place before the browse starts, so the warning is recorded here and does not wait for a
    // user.
    rt::ScriptedMessages answers;
    auto& e = Start(CategoriesMember());
    {
        // Another station breaks the file under the browse: its reads now fail.
        sqlite3* db = nullptr;
        // The rows are kept in a table named "records". Renaming it through a second connection
        // leaves the file open for the browse but makes its next read fail.
        ASSERT_EQ(sqlite3_open((catName + ".tps").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE records RENAME TO gone", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    e.Scroll(BrowseScroll::PageDown);
    EXPECT_TRUE(list_.closeRequested);
    EXPECT_TRUE(e.Closing());
    EXPECT_EQ(e.Rows().size(), 10u) << "the page keeps what it had";
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_NE(answers.Asked().back().text.find("Categories"), std::string::npos);
}

TEST_F(Browse, NumberKeysStepLocatorAndThumb) {
    ASSERT_EQ(Tips().Create(), 0);
    ASSERT_EQ(Tips().Open(), 0);
    // The gaps between the numbers matter: most typed digits and thumb steps fall between two keys
    // and must go on to the next higher one.
    for (int id : {1, 2, 4, 7, 11, 15, 23, 31, 32, 40}) {
        Tips().Clear();
        TIP.ID = id;
        TIP.TIP = "tip " + std::to_string(id);
        ASSERT_EQ(Tips().Add(), 0);
    }
    tdp::BrowseMember m;
    m.name = "BrowseTDPTips";
    m.file = &Tips();
    m.sortOrders = {{"Tips", "TIP:KEYID", "", "", tdp::BrowseLocator::Step, "TIP:ID",
                     tdp::BrowseThumb::NumberSteps, "TIP:ID", 0, 0}};
    m.pageFields = {"TIP:TIP", "TIP:ID"};
    m.popupUpdate = m.popupUpdateEmpty = "";
    m.form = [] {};
    list_.visible = 3;
    // Three lines over ten numbers, so each step of the locator shows as a different page. The
    // text after "@" in ids() is the highlighted row.
    auto& e = Start(m);
    EXPECT_EQ(e.PopupText(), "") << "an empty popup text shows no popup";
    auto ids = [&] {
        std::string out;
        for (const auto& r : e.Rows())
            out += (out.empty() ? "" : ",") + r.values[1].ToText();
        return out + " @" + std::to_string(e.CurrentRow());
    };
    e.Typed("7"); // the first number 7 or above
    EXPECT_EQ(ids(), "7,11,15 @1");
    // The highlighted 7 does not begin with 3, so the search starts from the top: the first number
    // of at least 3 is 4.
    e.Typed("3");
    EXPECT_EQ(ids(), "4,7,11 @1");
    e.NewSelection(3);
    e.Typed("1"); // the highlighted 11 begins with 1: one line down, to 15
    EXPECT_EQ(ids(), "7,11,15 @3");
    e.Typed("1"); // 23 follows: back to the first number 1 or above
    EXPECT_EQ(ids(), "1,2,4 @1");
    auto steps = e.StepTable();
    EXPECT_EQ(steps.front(), "1");
    EXPECT_EQ(steps.back(), "40");
    e.ThumbDragged(60); // step 60 = 1 + 39 * 59 / 99 = 24.2 -> 24
    EXPECT_EQ(steps[59], "24");
    // No number between 24 and 30 exists, so the page starts at 31, the first key at or above the
    // step.
    EXPECT_EQ(ids(), "31,32,40 @1");
}

TEST(BrowseFormat, DatePicturesTakeTheSetting) {
    // The setting's trailing blank is dropped, and only the date picture changes: "@19R(2)@" and
    // the number picture "@n3@" stay as they are.
    EXPECT_EQ(tdp::ApplyDateFormat("46R(2)|M~Date~C(0)@d2@19R(2)@n3@", "d17 "),
              "46R(2)|M~Date~C(0)@d17@19R(2)@n3@");
    // A capital D counts too, and a picture is replaced whole, together with the "-" after its
    // number.
    EXPECT_EQ(tdp::ApplyDateFormat("@D2@|@d6-@", "d1"), "@d1@|@d1@");
    EXPECT_EQ(tdp::ApplyDateFormat("80L(2)|M~Category~L(2)@s30@", "d17"),
              "80L(2)|M~Category~L(2)@s30@");
    // A fresh catalogue has no setting yet: the designed pictures stay.
    EXPECT_EQ(tdp::ApplyDateFormat("46R(2)|M~Date~C(0)@d2@", ""), "46R(2)|M~Date~C(0)@d2@");
    // A setting of blanks counts as no setting.
    EXPECT_EQ(tdp::ApplyDateFormat("46R(2)|M~Date~C(0)@d2@", "   "), "46R(2)|M~Date~C(0)@d2@");
}

} // namespace

namespace {

struct SongRec {
    rt::FixedText<20> Artist;
    rt::FixedText<20> Title;
    rt::Long CategoryID = 0;
    bool operator==(const SongRec&) const = default;
};

SongRec SNG;
rt::Long category = 0; // a window local that a range limit follows

// The name builds on catName, so this file lies in the test's directory and goes with it. In
// ByCategory the artist follows the number, so the songs of one category are listed by artist.
rt::DataFile& Songs() {
    static rt::DataFile f(rt::Declare<SongRec>("Songs", "SNG")
                              .NameFrom([] { return catName + "-songs"; })
                              .Field("Artist", &SongRec::Artist)
                              .Field("Title", &SongRec::Title)
                              .Field("CategoryID", &SongRec::CategoryID)
                              .Key("ByArtist", {"Artist", "Title"}, rt::Duplicates)
                              .Key("ByCategory", {"CategoryID", "Artist"}, rt::Duplicates)
                              .Build(),
                          &SNG);
    return f;
}

// Adds the title and locator texts, which the plain fake list leaves to the surface's defaults.
struct TitledList : FakeList {
    std::string title, locator;
    void SetTitle(const std::string& t) override { title = t; }
    void ShowLocator(const std::string& t) override { locator = t; }
};

TEST_F(Browse, TabsIncrementalLocatorRangeLimitAndCountTitle) {
    ASSERT_EQ(Songs().Create(), 0);
    ASSERT_EQ(Songs().Open(), 0);
    // Categories alternate along the artists: 1 holds Abba, Bowie and Dylan, 2 holds Beatles, Cher
    // and Eno. A page that ignored the range limit would mix them.
    const std::vector<std::tuple<const char*, const char*, int>> songs = {
        {"Abba", "Waterloo", 1}, {"Beatles", "Help", 2},    {"Bowie", "Heroes", 1},
        {"Cher", "Believe", 2},  {"Dylan", "Hurricane", 1}, {"Eno", "Ascent", 2}};
    for (const auto& [artist, title, cat] : songs) {
        Songs().Clear();
        SNG.Artist = artist;
        SNG.Title = title;
        SNG.CategoryID = cat;
        ASSERT_EQ(Songs().Add(), 0);
    }
    rt::Bindings locals;
    // Ties the name used in the sort order's range limit to the variable itself, so assigning
    // `category` later is enough for the browse to see the new value.
    locals.Bind("GLO:Category", category);
    tdp::BrowseMember m;
    m.name = "SongsByTab";
    m.file = &Songs();
    m.countTitle = "Songs - ";
    m.sortOrders = {{"Artist", "SNG:ByArtist", "", "", tdp::BrowseLocator::Incremental,
                     "SNG:Artist", tdp::BrowseThumb::Fixed, "", 0, 0},
                    {"Category", "SNG:ByCategory",
                     "SNG:CategoryID = BRW1::Sort2:Reset:GLO:Category", "GLO:Category",
                     tdp::BrowseLocator::None, "", tdp::BrowseThumb::Fixed, "", 0, 0}};
    m.pageFields = {"SNG:Artist", "SNG:CategoryID"};
    m.names = &locals;
    TitledList list;
    list.visible = 3;
    tdp::CallRequest = 0;
    // This test makes its own engine, because the fixture's Start works on the plain fake list.
    // The engine comes after the description and list it uses, so it is destroyed before them.
    tdp::BrowseEngine e(m, list);
    e.Open();
    e.OpenedWindow();
    auto page = [&] {
        std::string out;
        for (const auto& r : e.Rows())
            out += (out.empty() ? "" : "|") + std::string(rt::RTrim(r.values[0].ToText()));
        return out + " @" + std::to_string(e.CurrentRow());
    };
    EXPECT_EQ(list.title, "Songs - 6 entries");
    EXPECT_EQ(page(), "Abba|Beatles|Bowie @1");

    e.Typed("b");
    EXPECT_EQ(page(), "Beatles|Bowie|Cher @1");
    // The second letter is added to the first: the search text is "bO", which passes Beatles and
    // finds Bowie, whatever the case.
    e.Typed("O");
    EXPECT_EQ(page(), "Bowie|Cher|Dylan @1");
    EXPECT_EQ(list.locator, "bO");
    // The backspace takes one letter off and searches again with the "b" that is left.
    e.Typed("\b");
    EXPECT_EQ(page(), "Beatles|Bowie|Cher @1");
    EXPECT_EQ(e.LocatorText(), "b");
    e.Scroll(BrowseScroll::Bottom); // every scroll clears the locator
    EXPECT_EQ(e.LocatorText(), "");
    EXPECT_EQ(page(), "Cher|Dylan|Eno @3");
    // A fixed thumb does not measure the position: it stands in the middle even on the last page,
    // until a scroll finds nothing more.
    EXPECT_EQ(e.Thumb(), 50);
    e.Scroll(BrowseScroll::LineDown); // nothing follows: the fixed thumb goes to the end
    EXPECT_EQ(e.Thumb(), 100);

    // The second tab shows only the category the window local names.
    category = 1;
    // Eno was highlighted and belongs to category 2. The new range does not contain it, and the
    // page ends up on its last row, Dylan.
    e.TabChosen(1);
    EXPECT_EQ(e.SortOrder(), 1);
    EXPECT_EQ(page(), "Abba|Bowie|Dylan @3");
    // The local changes: the next refresh starts the range again from its top.
    category = 2;
    // Choosing a row makes the browse notice the changed local. The choice of row 2 is lost, as
    // the list now shows other records and starts at row 1.
    e.NewSelection(2);
    EXPECT_EQ(page(), "Beatles|Cher|Eno @1");
    EXPECT_EQ(list.title, "Songs - 6 entries") << "the file's count, not the range's";
    e.TabChosen(0);
    EXPECT_EQ(page(), "Beatles|Bowie|Cher @1") << "the highlighted record stays highlighted";
    e.Close();
    // TearDown closes only the category and tip files, so this one is closed here before its
    // directory is removed.
    Songs().Close();
}

} // namespace
