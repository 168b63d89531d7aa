// The layout editor started from the designer's frame and from "Select design to print": both
// stay live, and what the editor makes or deletes shows in the selection when it refreshes.
#include "core/calling.h"
#include "core/procedures.h"
#include "designer/designer_data.h"
#include "designer/designer_frame.h"
#include "designer/designer_start.h"
#include "designer/select_design.h"
#include "runtime/base/message.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_list.h"
#include "runtime/engine/design_name_dialog.h"
#include "runtime/engine/report_designer.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QComboBox>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using uitest::Click;
using uitest::Titled;
using uitest::WaitFor;

const std::string kEditor(rt::engine::kReportDesignerTitle);

// The tests work in a scratch directory made the current one, so the relative file names they use
// land there and vanish with it in TearDown.
class LayoutEditorStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        old_ = fs::current_path();
        // The process id keeps two runs of the test program apart. A directory left under a reused
        // id is removed first, so old designs cannot turn up in the lists.
        dir_ = fs::temp_directory_path() / ("layout_editor_start_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        // The first test calls SelectDesign directly, without the frame that would register the
        // editor, so the fixture registers the real one here.
        tdp::RegisterProcedure("THEREPORTDESIGNER", THEREPORTDESIGNER);
    }
    void TearDown() override {
        // These files are globals that outlive the test, so they are closed before their directory
        // goes; the next test then opens its own files.
        for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
            f->Close();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // Reads column 0 of each row in the order shown. Blanks around the text are trimmed so that
    // the results compare with plain names, and a list without a model gives an empty vector.
    static std::vector<std::string> Listed(rt::Window* w, int list) {
        std::vector<std::string> out;
        const rt::ListModel* m = w->Model(list);
        for (int r = 0; m && r < m->rowCount(); ++r)
            out.push_back(m->data(m->index(r, 0)).toString().trimmed().toStdString());
        return out;
    }

    // Answers the name window the editor opens.
    static void Name(const std::string& name) {
        // A failed ASSERT leaves only this helper. The caller goes on, and its next wait then
        // reports that the new design is missing.
        rt::Window* n = uitest::WaitWindow("New Design");
        ASSERT_NE(n, nullptr);
        n->SetText(rt::engine::kNameEntry, name);
        Click(n, rt::engine::kNameOk);
    }

    fs::path old_, dir_;
};

// Two threads take part: the started lambda plays the user, while the program body below calls
// SelectDesign as a report would. The selection window stays open through the editor's whole life,
// and the lists gathered on the way are compared after the program ends.
TEST_F(LayoutEditorStartTest, SelectDesignsDesignerOpensTheEditorAndListsItsChangesOnRefresh) {
    rt::engine::ClearDesignFiles();
    // Songs is not the first type: the editor opens on the type the selection lists.
    rt::engine::SetReportTypes({{"Albums", 3, {}}, {"Songs", 3, {}}});
    Glo_Layoutfile_Name = "r_layout.tps";
    SETRPTDESFILENAMES();
    // The names are added out of alphabetical order, so the expected "Bold, Plain, Wide" shows
    // that the window sorts them and does not just repeat the order of entry.
    for (const char* name : {"Plain", "Wide", "Bold"})
        ASSERT_EQ(rt::engine::NewDesign("Songs", name), "");

    rt::ScriptedMessages messages({rt::ButtonYes});
    std::vector<std::string> before, after, inEditor;
    rt::Long response = 0;
    uitest::RunProgram([&] {
        // The user's part is started first, because SelectDesign returns only when its window has
        // closed and nobody else would close it.
        rt::Start([&] {
            rt::Window* s = uitest::WaitWindow(std::string(tdp::kSelectDesignTitle));
            ASSERT_NE(s, nullptr);
            WaitFor([&] { return uitest::RowCount(s, tdp::kSelectDesignList) == 3; }, "rows");
            before = Listed(s, tdp::kSelectDesignList);
            Click(s, tdp::kSelectDesignDesigner);
            rt::Window* e = uitest::WaitWindow(kEditor);
            ASSERT_NE(e, nullptr);
            WaitFor([&] { return uitest::RowCount(e, rt::engine::kEdDesigns) == 3; }, "designs");
            // A new design, then "Wide" deleted, while the selection stays open.
            Click(e, rt::engine::kEdNew);
            Name("Added Here");
            WaitFor([&] { return uitest::RowCount(e, rt::engine::kEdDesigns) == 4; }, "the new");
            const auto names = Listed(e, rt::engine::kEdDesigns);
            // Choices count from 1 and the vector from 0. In "Added Here, Bold, Plain, Wide" the
            // name sits at index 3, so the choice is 4.
            const int wide =
                static_cast<int>(std::find(names.begin(), names.end(), "Wide") - names.begin()) + 1;
            e->SetChoice(rt::engine::kEdDesigns, wide);
            // SetChoice only moves the highlight from code, so the event that a user's click
            // brings is posted as well. The yields after it give the editor time to handle the
            // event before Delete is pressed; Delete should act on "Wide", not on the line
            // highlighted before.
            rt::Post(rt::Event::NewSelection, rt::engine::kEdDesigns, e->OwnerThread());
            for (int i = 0; i < 20; ++i)
                rt::Yield();
            Click(e, rt::engine::kEdDelete);
            WaitFor([&] { return uitest::RowCount(e, rt::engine::kEdDesigns) == 3; }, "deleted");
            inEditor = Listed(e, rt::engine::kEdDesigns);
            Click(e, rt::engine::kEdClose);
            WaitFor([] { return !Titled(kEditor); }, "the editor closed");
            // The selection reads its list again when it gains the focus. One design was added and
            // one deleted, so the row count is 3 before and after; the wait therefore compares the
            // names and not the count.
            rt::Post(rt::Event::GainFocus, 0, s->OwnerThread());
            WaitFor([&] { return Listed(s, tdp::kSelectDesignList) != before; }, "the refresh");
            after = Listed(s, tdp::kSelectDesignList);
            // Typed in lower case on purpose: the check ignores case, and the buffer ends up with
            // the name as stored, "Added Here".
            uitest::Type(s, tdp::kSelectDesignName, "added here");
            Click(s, tdp::kSelectDesignOk);
        });
        // The caller's side of the protocol: look the type up by name, then put its number into
        // the design buffer, where SelectDesign finds the type to list. The response is copied at
        // once, before another call can replace it.
        ASSERT_EQ(R_Types.Open(), 0);
        R_Types.Clear();
        R_T.TypeName = "Songs";
        ASSERT_EQ(R_Types.Get(R_T_TypeNameKey), 0);
        R_Design.Clear();
        R_D.TypeNumber = R_T.TypeNumber;
        tdp::CallRequest = tdp::SelectRequest;
        tdp::SelectDesign();
        response = tdp::CallResponse;
        R_Types.Close();
    });
    EXPECT_EQ(before, (std::vector<std::string>{"Bold", "Plain", "Wide"}));
    EXPECT_EQ(inEditor, (std::vector<std::string>{"Added Here", "Bold", "Plain"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Added Here", "Bold", "Plain"}));
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text, "Delete the design \"Wide\"?");
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(rt::RTrim(R_D.DesignName.str()), "Added Here");
}

// Here the main program is the designer itself. The started lambda drives the frame by posting
// menu events to its thread, and the last of them ends DesignerStart.
TEST_F(LayoutEditorStartTest, TheFramesDesignerOpensEditorsAsChildrenAndTheFrameStaysLive) {
    // The frame registers the real editor itself.
    tdp::RegisterProcedure("THEREPORTDESIGNER", {});
    rt::ScriptedMessages messages;
    int editors = 0;
    std::string typesShown;
    uitest::RunProgram([&] {
        rt::Start([&] {
            if (!WaitFor([] { return rt::FrameWindow() != nullptr; }, "the frame"))
                return;
            const rt::Long frame = rt::FrameWindow()->OwnerThread();
            for (int i = 0; i < 2; ++i)
                rt::Post(rt::Event::Accepted, tdp::designer::MenuDesigner, frame);
            WaitFor(
                [&] {
                    // The condition is polled repeatedly, so the count starts from zero each time;
                    // otherwise one editor seen in two polls would pass for two.
                    editors = 0;
                    // An editor counts only when it runs on a thread other than the frame's, which
                    // is what leaves the frame free to take its menu.
                    for (const rt::WindowInfo& w : rt::OpenWindows())
                        editors += w.title == kEditor && w.thread != frame;
                    return editors == 2;
                },
                "two editors");
            // Each lists the report types the designer handed the engine.
            if (auto* types =
                    qobject_cast<QComboBox*>(Titled(kEditor)->Widget(rt::engine::kEdType)))
                for (int i = 0; i < types->count(); ++i)
                    typesShown += types->itemText(i).toStdString() + " ";
            // The frame still takes its menu while the editors are open.
            rt::Post(rt::Event::Accepted, tdp::designer::MenuExit, frame);
        });
        tdp::ClearDesignerData();
        tdp::DesignerStart();
    });
    EXPECT_EQ(editors, 2);
    // A blank follows each name, the last one included, which is why the expected text ends with
    // one. The order is that of the drop-down, not alphabetical.
    EXPECT_EQ(typesShown, "Songs Covers Albums Categories Media Playlist ");
    EXPECT_TRUE(messages.Asked().empty()) << "the close-down asks nothing";
    EXPECT_TRUE(tdp::IsRegistered("THEREPORTDESIGNER"));
}

} // namespace
