// "Select design to print": the list of one type's designs and the check of "&OK".
#include "core/calling.h"
#include "core/procedures.h"
#include "designer/select_design.h"
#include "runtime/base/message.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_store.h"
#include "tests/runtime/ui/ui_harness.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using uitest::Click;
using uitest::Titled;
using uitest::Type;
using uitest::WaitFor;

// Three types are set up, one with three designs, one with a single design and one with none. The
// layout editor is replaced by a counter, so these tests cover the selection window alone.
class SelectDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("select_design_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        rt::engine::ClearDesignFiles();
        rt::engine::SetReportTypes({{"Songs", 3, {}}, {"Albums", 3, {}}, {"Covers", 3, {}}});
        Glo_Layoutfile_Name = "r_layout.tps";
        SETRPTDESFILENAMES();
        // Saved out of alphabetical order, so a sorted list can be told from one in the order of
        // saving.
        for (const char* name : {"Plain", "Wide", "Bold"})
            Save("Songs", name);
        // A design of another type, which the Songs window must neither list nor accept when its
        // name is typed.
        Save("Albums", "Albums Only");
        tdp::RegisterProcedure("THEREPORTDESIGNER", [this] { ++editors_; });
    }
    void TearDown() override {
        tdp::RegisterProcedure("THEREPORTDESIGNER",
                               [] { tdp::NotAvailableYet("THEREPORTDESIGNER"); });
        for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
            f->Close();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // Stores a design that has just a type and a name. SaveDesign answers 0 on failure, and the
    // check leaves only this helper, not the test.
    static void Save(const char* type, const char* name) {
        rt::engine::Design d;
        d.typeName = type;
        d.name = name;
        ASSERT_NE(rt::engine::SaveDesign(d), 0);
    }

    // Calls SelectDesign as a report does, for `type`, while `user` drives the window; the
    // response and the design left in the buffer.
    std::pair<rt::Long, std::string> Select(const char* type,
                                            std::function<void(rt::Window*)> user) {
        // These defaults are what the test gets when a check inside the program body fails, since
        // ASSERT there leaves the lambda and not Select.
        rt::Long response = 0;
        std::string chosen;
        uitest::RunProgram([&] {
            // The user waits on a thread of its own for the window that SelectDesign opens further
            // down. If the window does not come, `user` is not called.
            rt::Start([&] {
                if (rt::Window* w = uitest::WaitWindow(std::string(tdp::kSelectDesignTitle)))
                    user(w);
            });
            ASSERT_EQ(R_Types.Open(), 0);
            R_Types.Clear();
            R_T.TypeName = type;
            ASSERT_EQ(R_Types.Get(R_T_TypeNameKey), 0);
            R_Design.Clear();
            // The type reaches SelectDesign through the design buffer. The rest of that buffer was
            // cleared, so a name read from it afterwards was put there by the call.
            R_D.TypeNumber = R_T.TypeNumber;
            tdp::CallRequest = tdp::SelectRequest;
            tdp::SelectDesign();
            response = tdp::CallResponse;
            // Copied out while the buffer still holds the answer, with the padding of the
            // fixed-length name removed.
            chosen = std::string(rt::RTrim(R_D.DesignName.str()));
            R_Types.Close();
        });
        return {response, chosen};
    }

    static std::vector<std::string> Listed(rt::Window* w) {
        std::vector<std::string> out;
        const rt::ListModel* m = w->Model(tdp::kSelectDesignList);
        for (int r = 0; m && r < m->rowCount(); ++r)
            out.push_back(m->data(m->index(r, 0)).toString().trimmed().toStdString());
        return out;
    }

    fs::path old_, dir_;
    int editors_ = 0;
};

// Each case types a name and presses "&OK". A good name closes the window and fills the buffer; a
// refused one brings a box, clears the entry and leaves the window open, and the test then cancels
// it.
TEST_F(SelectDesignTest, OkAcceptsOnlyADesignOfTheWindowsOwnType) {
    struct Case {
        const char* typed;
        rt::Long response;
        const char* chosen;
        std::vector<std::string> said; // caption: text of each box
    } cases[] = {
        {"",
         tdp::ResponseCancelled,
         "",
         {"Open Existing Design: Please select an existing design"}},
        {"Albums Only",
         tdp::ResponseCancelled,
         "",
         {"Open Existing Design: Albums Only|This design does not exist.  Please select an "
          "existing design"}},
        {"wide", tdp::ResponseCompleted, "Wide", {}},
        {"Nothing Like It",
         tdp::ResponseCancelled,
         "",
         {"Open Existing Design: Nothing Like It|This design does not exist.  Please select an "
          "existing design"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        rt::ScriptedMessages messages;
        std::vector<std::string> listed;
        // A value that no entry holds: if the refusal branch below is not reached, the check for
        // an empty entry fails instead of passing by accident.
        std::string entryAfter = "<unset>";
        const auto [response, chosen] = Select("Songs", [&](rt::Window* w) {
            WaitFor([&] { return uitest::RowCount(w, tdp::kSelectDesignList) == 3; }, "rows");
            listed = Listed(w);
            Type(w, tdp::kSelectDesignName, c.typed);
            Click(w, tdp::kSelectDesignOk);
            // Either outcome ends the wait: acceptance closes the window, refusal asks a message.
            // Waiting for just one of them would hang on the other half of the cases.
            WaitFor(
                [&] {
                    return !Titled(std::string(tdp::kSelectDesignTitle)) ||
                           !messages.Asked().empty();
                },
                "an answer");
            // A window still open means a refusal. The yields let it finish clearing the entry
            // after the box, and Cancel then ends the call, which gives the expected
            // ResponseCancelled.
            if (Titled(std::string(tdp::kSelectDesignTitle))) {
                for (int i = 0; i < 20; ++i)
                    rt::Yield();
                entryAfter = w->GetText(tdp::kSelectDesignName);
                Click(w, tdp::kSelectDesignCancel);
            }
        });
        EXPECT_EQ(listed, (std::vector<std::string>{"Bold", "Plain", "Wide"}));
        EXPECT_EQ(response, c.response);
        // The buffer is compared only when a design was accepted; after a refusal it is the entry
        // that counts.
        if (c.response == tdp::ResponseCompleted)
            EXPECT_EQ(chosen, c.chosen);
        else
            EXPECT_EQ(rt::RTrim(entryAfter), "") << "the entry is cleared after a refusal";
        std::vector<std::string> said;
        for (const auto& m : messages.Asked()) {
            said.push_back(m.caption + ": " + m.text);
            EXPECT_EQ(m.icon, rt::Icon::Exclamation);
        }
        EXPECT_EQ(said, c.said);
    }
}

// The editor opened from the window must not end the selection, so after the "designer" button the
// same window still takes a choice and answers the caller.
TEST_F(SelectDesignTest, DoubleClickChoosesTheLineAndDesignerLeavesTheWindowOpen) {
    const auto [response, chosen] = Select("Songs", [&](rt::Window* w) {
        WaitFor([&] { return uitest::RowCount(w, tdp::kSelectDesignList) == 3; }, "rows");
        Click(w, tdp::kSelectDesignDesigner);
        WaitFor([&] { return editors_ == 1; }, "the editor");
        // The list refreshes when the window has the focus again; the user picks after that.
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        // The user picks the second line and double-clicks it.
        w->SetChoice(tdp::kSelectDesignList, 2);
        // The two events go in the order a real double click brings them: first the line becomes
        // the selected one, then the mouse key acts on it. The second line of "Bold, Plain, Wide"
        // is "Plain".
        rt::Post({rt::Event::NewSelection, tdp::kSelectDesignList}, w->OwnerThread());
        rt::EventRecord dbl{rt::Event::AlertKey, tdp::kSelectDesignList, rt::key::MouseLeft2};
        rt::Post(dbl, w->OwnerThread());
    });
    EXPECT_EQ(editors_, 1);
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(chosen, "Plain");
}

TEST_F(SelectDesignTest, TheFramesToolbarButtonsMoveInTheListAndSelect) {
    const auto [response, chosen] = Select("Songs", [&](rt::Window* w) {
        WaitFor([&] { return uitest::RowCount(w, tdp::kSelectDesignList) == 3; }, "rows");
        // The highlight goes to Wide, Plain, Bold and back to Plain. The events are queued on the
        // window's own thread, so they are handled in this order, with the select button last.
        for (int button : {2004, 2009, 2009, 2008}) // last, up, up, down: the second line
            rt::Post(rt::Event::Accepted, button, w->OwnerThread());
        rt::Post(rt::Event::Accepted, 2003, w->OwnerThread()); // select
    });
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(chosen, "Plain");
}

// The type buffer is shared between windows. The selection has to remember the type it was opened
// for, because the buffer may hold another one by the time the list is read again or "&OK" is
// pressed.
TEST_F(SelectDesignTest, KeepsItsTypeWhenAnotherWindowReadsTypesAndShowsNewDesigns) {
    std::vector<std::string> afterSave;
    rt::ScriptedMessages messages;
    const auto [response, chosen] = Select("Songs", [&](rt::Window* w) {
        WaitFor([&] { return uitest::RowCount(w, tdp::kSelectDesignList) == 3; }, "rows");
        // Another report reads its own type into the shared buffer...
        R_Types.Clear();
        R_T.TypeName = "Albums";
        ASSERT_EQ(R_Types.Get(R_T_TypeNameKey), 0);
        // ... and the layout editor saves a design of this window's type.
        Save("Songs", "Added Later");
        rt::Post(rt::Event::GainFocus, 0, w->OwnerThread());
        WaitFor([&] { return uitest::RowCount(w, tdp::kSelectDesignList) == 4; }, "the new row");
        // The refresh ends by showing the highlighted line's name; the user types after it.
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        afterSave = Listed(w);
        // "Albums Only" does exist for the type now in the shared buffer, so accepting it would
        // show that the window had switched types.
        Type(w, tdp::kSelectDesignName, "Albums Only");
        Click(w, tdp::kSelectDesignOk);
        // The refusal clears the entry, so the next name is typed only after the box has been
        // asked.
        WaitFor([&] { return !messages.Asked().empty(); }, "the refusal");
        Type(w, tdp::kSelectDesignName, "added later");
        Click(w, tdp::kSelectDesignOk);
    });
    EXPECT_EQ(afterSave, (std::vector<std::string>{"Added Later", "Bold", "Plain", "Wide"}));
    EXPECT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(chosen, "Added Later");
}

// A type with no design yet: the one made meanwhile in the editor is highlighted when the list
// is read again, and the empty entry shows it, so that "&OK" takes what the list shows.
TEST_F(SelectDesignTest, AnEmptyEntryTakesTheDesignHighlightedWhenTheListFillsAgain) {
    // Holds the entry as the window filled it by itself; this test types no name.
    std::string entry;
    rt::ScriptedMessages messages;
    const auto [response, chosen] = Select("Covers", [&](rt::Window* w) {
        // With no design there is no row to wait for, so the test waits for the window to come to
        // rest before it checks that the list is empty.
        uitest::WaitSettled(w);
        EXPECT_EQ(uitest::RowCount(w, tdp::kSelectDesignList), 0);
        Save("Covers", "First Cover");
        rt::Post(rt::Event::GainFocus, 0, w->OwnerThread());
        WaitFor([&] { return uitest::RowCount(w, tdp::kSelectDesignList) == 1; }, "the new row");
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        entry = std::string(rt::RTrim(w->GetText(tdp::kSelectDesignName)));
        Click(w, tdp::kSelectDesignOk);
        WaitFor(
            [&] {
                return !Titled(std::string(tdp::kSelectDesignTitle)) || !messages.Asked().empty();
            },
            "an answer");
        // Reached with the window open only when "&OK" was refused. Cancelling then lets the
        // program end, and the checks below report the failure.
        if (Titled(std::string(tdp::kSelectDesignTitle)))
            Click(w, tdp::kSelectDesignCancel);
    });
    EXPECT_EQ(entry, "First Cover");
    EXPECT_TRUE(messages.Asked().empty());
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(chosen, "First Cover");
}

} // namespace
