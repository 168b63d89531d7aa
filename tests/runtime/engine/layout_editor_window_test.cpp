// The layout editor's window offscreen: the mouse on the canvas, the properties window, the
// question on closing, a damaged design, and the preview's sample values.
#include "runtime/base/message.h"
#include "runtime/engine/control_properties.h"
#include "runtime/engine/design_list.h"
#include "runtime/engine/design_name_dialog.h"
#include "runtime/engine/design_preview.h"
#include "runtime/engine/design_store.h"
#include "runtime/engine/layout_canvas.h"
#include "runtime/engine/page_setup_dialog.h"
#include "runtime/engine/report_designer.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/window_fit.h"

#include <QComboBox>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using rt::engine::ControlKind;
using rt::engine::Design;
using rt::engine::LayoutCanvas;
using rt::print::Rect;
using uitest::Click;
using uitest::Titled;
using uitest::WaitFor;
using namespace rt::engine;

const std::string kEditor(kReportDesignerTitle);
// Band 1 of a "Songs" design: its first detail.
constexpr int kDetail1 = 1;
// The field is 200 high in a band of 300, so it can move down by at most 100 and the band can
// shrink to no less than 200. Many cases compare with this rectangle to show that nothing was
// changed.
const Rect kFieldAt{1000, 0, 2000, 200};

// Drives the layout editor as a user would, with mouse, keys and buttons, and checks what ends up
// on the screen and in the design files. Each test starts from one small saved design; RunEditor
// runs the designer while a second thread plays the user and finally closes it. Message boxes are
// answered from a list prepared before the editor starts and are recorded for checking. What was
// stored is judged after the run, by loading the design again.
class LayoutEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        old_ = fs::current_path();
        // The process number keeps test processes running at the same time out of each other's
        // folders. Anything left under that name by an earlier run is removed before use.
        dir_ = fs::temp_directory_path() / ("layout_editor_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The configuration directory is pointed in here too, so settings written during a test
        // stay out of the user's own.
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ClearDesignFiles();
        // The order of the two names matters: the properties window is expected to offer them in
        // just this order. Categories has no design at all, which the test of switching types
        // relies on.
        SetReportTypes({{"Songs", 3, {"TUN:TITLE", "TUN:ARTIST"}}, {"Categories", 1, {}}});
        Glo_Layoutfile_Name = "r_layout.tps";
        SETRPTDESFILENAMES();
        // Comes last because saving needs the registered types, the file names and the new current
        // directory.
        SaveBase();
    }
    void TearDown() override {
        for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
            f->Close();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // "Layout": one field in the first detail, 300 high.
    static void SaveBase() {
        Design d;
        d.typeName = "Songs";
        d.name = "Layout";
        // The order here sets the band indexes used on the canvas: 0 is the header, 1 to 3 the
        // details and 4 the footer. Saving again under the same name puts the starting state back,
        // which the loops over cases rely on.
        d.sections = {
            {5, 0, 600, {}}, {7, 1, 300, {}}, {7, 2, 300, {}}, {7, 3, 300, {}}, {6, 0, 400, {}}};
        d.sections[1].controls.push_back({ControlKind::Field, kFieldAt, "", "TUN:TITLE"});
        ASSERT_NE(SaveDesign(d), 0);
    }
    static Design Saved() {
        // Reads from the files and not from the editor's model, so a change that was never saved
        // does not show up here.
        auto d = LoadDesign("Songs", "Layout");
        EXPECT_TRUE(d);
        return d ? *d : Design{};
    }

    // Runs the editor as its own procedure; `user` drives it from another thread and must
    // end by closing it.
    static void RunEditor(const std::function<void(rt::Window*, LayoutCanvas*)>& user) {
        uitest::RunProgram([&] {
            // The user's thread has to be started first, because THEREPORTDESIGNER returns only
            // once its window is closed.
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow(kEditor);
                if (!w)
                    return;
                LayoutCanvas* canvas = CanvasOf(*w);
                ASSERT_NE(canvas, nullptr);
                // The window can exist before its design is loaded. Without this wait the user's
                // part could ask the canvas for controls while it still has no model.
                WaitFor([&] { return canvas->Model() != nullptr; }, "the design shown");
                user(w, canvas);
            });
            THEREPORTDESIGNER();
        });
    }

    // Lets the editor's thread take up what the user did.
    static void Settle() {
        // Yields a fixed number of times and checks nothing. Where there is a condition to wait
        // for, such as a message or a window closing, the tests use WaitFor instead.
        for (int i = 0; i < 20; ++i)
            rt::Yield();
    }

    fs::path old_, dir_;
};

TEST_F(LayoutEditorWindowTest, MouseDragsMoveSizeAndSetBandHeightsWithAndWithoutSnapping) {
    enum class What { Move, Resize, Band, Place };
    // The expected numbers follow from the scale and a grid of 50. A move by 100 pixels takes x
    // from 1000 to 2042, or 2050 when snapped; a resize by 50 pixels takes the width from 2000 to
    // 2521, or 2500. Limits come on top: 80 pixels down would be about 833, but the field stops at
    // 300 - 200 = 100.
    struct Case {
        const char* what;
        What action;
        bool snap;
        QPoint by; // pixels; 100 pixels at 100% are 1042 thousandths
        Rect field;
        int bandHeight;
    } cases[] = {
        {"move, snapped", What::Move, true, {100, 5}, {2050, 50, 2000, 200}, 300},
        {"move, free", What::Move, false, {100, 5}, {2042, 52, 2000, 200}, 300},
        {"move past the band's edge", What::Move, true, {-400, 80}, {0, 100, 2000, 200}, 300},
        {"resize, snapped", What::Resize, true, {50, 3}, {1000, 0, 2500, 250}, 300},
        {"resize, free", What::Resize, false, {50, 3}, {1000, 0, 2521, 231}, 300},
        {"band height, snapped", What::Band, true, {0, 20}, kFieldAt, 500},
        {"band height, free", What::Band, false, {0, 20}, kFieldAt, 508},
        {"band height never above its field", What::Band, true, {0, -40}, kFieldAt, 200},
        {"a field placed with a click", What::Place, true, {30, 10}, kFieldAt, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has saved its own result, so the starting design is put back first.
        SaveBase();
        rt::ScriptedMessages messages;
        RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
            // Snapping is on when the editor opens, so one click on its box turns it off.
            if (!c.snap) {
                uitest::Click(w, kEdSnap);
                Settle();
                EXPECT_FALSE(canvas->Model()->Snap());
            }
            const QRect field = canvas->ControlRect({kDetail1, 0});
            QPoint from;
            switch (c.action) {
            case What::Move:
                from = field.center();
                break;
            case What::Resize:
                // The field is selected with a click first, so that the drag from its corner
                // resizes it.
                QTest::mouseClick(canvas, Qt::LeftButton, {}, field.center());
                from = field.bottomRight();
                break;
            case What::Band:
                // The drag starts on the band's lower edge, level with the middle of the field.
                from = {field.center().x(), canvas->BandBottom(kDetail1)};
                break;
            case What::Place:
                Click(w, kEdAddField);
                Settle();
                EXPECT_TRUE(canvas->Armed());
                // The press places it; the mouse's way on after that moves nothing.
                from = canvas->ToPixels(2, 0, 0) + c.by;
                break;
            }
            QTest::mousePress(canvas, Qt::LeftButton, {}, from);
            // The movement arrives in two steps, as in a real drag. The result must still equal
            // the whole distance from the press, without adding the half-way step on top.
            QTest::mouseMove(canvas, from + c.by / 2);
            QTest::mouseMove(canvas, from + c.by);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + c.by);
            Settle();
            // Saving before closing means no question is due, and the check for an empty message
            // list below confirms that none came.
            Click(w, kEdSave);
            Settle();
            Click(w, kEdClose);
        });
        EXPECT_TRUE(messages.Asked().empty()) << messages.Asked().front().text;
        const Design d = Saved();
        ASSERT_EQ(d.sections.size(), 5u);
        ASSERT_EQ(d.sections[1].controls.size(), 1u);
        EXPECT_EQ(d.sections[1].controls[0].rect, c.field);
        EXPECT_EQ(d.sections[1].height, c.bandHeight);
        if (c.action == What::Place) {
            // Detail 2, where the click was: the field's corner there, on the grid.
            ASSERT_EQ(d.sections[2].controls.size(), 1u);
            EXPECT_EQ(d.sections[2].controls[0].kind, ControlKind::Field);
            // 30 and 10 pixels are about 312 and 104 thousandths, which the grid turns into 300
            // and 100.
            EXPECT_EQ(d.sections[2].controls[0].rect, (Rect{300, 100, 2000, 200}));
        }
    }
}

TEST_F(LayoutEditorWindowTest, ThePropertiesWindowRefusesBadValuesAndTakesGoodOnes) {
    // The limits are tried closely where possible: a height of 301 is one more than the band
    // holds. An x of 6000 is refused because the field's width of 2000 would take its right edge
    // to 8000.
    struct Case {
        int control;
        const char* typed;
        const char* said; // part of the message
    } cases[] = {
        {kPropX, "-10", "inside its band"},
        {kPropW, "-1", "negative"},
        {kPropH, "301", "inside its band"},
        {kPropX, "6000", "inside its band"},
        {kPropField, "TUN:A_NAME_LONGER_THAN_32_CHARACTERS", "32 characters"},
        {kPropPicture, "@q99", "picture"},
        {kPropPicture, "@s0", "picture"},
    };
    rt::ScriptedMessages messages;
    std::vector<std::string> said;
    bool windowStayed = true;
    RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->ControlRect({kDetail1, 0}).center());
        rt::Window* p = uitest::WaitWindow(std::string(kPropertiesTitle));
        ASSERT_NE(p, nullptr);
        Settle();
        EXPECT_EQ(p->GetText(kPropField), "TUN:TITLE");
        // The type's bindable names are offered.
        if (auto* names = qobject_cast<QComboBox*>(p->Widget(kPropField))) {
            std::string offered;
            for (int i = 0; i < names->count(); ++i)
                offered += names->itemText(i).toStdString() + " ";
            EXPECT_EQ(offered, "TUN:TITLE TUN:ARTIST ");
        }
        for (const auto& c : cases) {
            // The old value is kept and put back after the refusal, so each attempt has exactly
            // one bad entry and its message can only be about that one.
            const std::string before = p->GetText(c.control);
            p->SetText(c.control, c.typed);
            Click(p, kPropOk);
            // One message is stored per attempt, so a count above the number stored so far means
            // that the answer to this click has arrived.
            WaitFor([&] { return messages.Asked().size() > said.size(); }, c.typed);
            said.push_back(messages.Asked().back().text);
            windowStayed = windowStayed && Titled(std::string(kPropertiesTitle)) != nullptr;
            p->SetText(c.control, before);
        }
        // After all the refusals the same window must still accept good values: both changes are
        // taken with one OK, which closes it and marks the design as changed. They reach the file
        // only with the save that follows.
        p->SetText(kPropField, "TUN:ARTIST");
        p->SetText(kPropW, "1500");
        Click(p, kPropOk);
        WaitFor([] { return !Titled(std::string(kPropertiesTitle)); }, "the window closed");
        Settle();
        EXPECT_TRUE(canvas->Model()->Dirty());
        Click(w, kEdSave);
        Settle();
        Click(w, kEdClose);
    });
    // One message for each case, in the same order, which is what allows them to be compared by
    // index below.
    ASSERT_EQ(said.size(), std::size(cases));
    for (std::size_t i = 0; i < said.size(); ++i)
        EXPECT_NE(said[i].find(cases[i].said), std::string::npos) << said[i];
    EXPECT_TRUE(windowStayed);
    const Design d = Saved();
    ASSERT_EQ(d.sections[1].controls.size(), 1u);
    EXPECT_EQ(d.sections[1].controls[0].fieldName, "TUN:ARTIST");
    EXPECT_EQ(d.sections[1].controls[0].rect, (Rect{1000, 0, 1500, 200}));
}

TEST_F(LayoutEditorWindowTest, ClosingWithChangesAsksAndCloseDownKeepsTheLastSave) {
    // The answers are used up in the order the questions come. Only "Yes" may alter the stored
    // field; the other ways out must leave it where the last save put it.
    struct Case {
        const char* what;
        std::vector<int> answers; // to the question(s) asked on closing
        bool closeDown;
        int asked;
        Rect saved;
    } cases[] = {
        {"Yes saves", {rt::ButtonYes}, false, 1, {1050, 0, 2000, 200}},
        {"No lets the change go", {rt::ButtonNo}, false, 1, kFieldAt},
        {"Cancel keeps the window, No then closes it",
         {rt::ButtonCancel, rt::ButtonNo},
         false,
         2,
         kFieldAt},
        {"the close-down asks nothing and keeps the last save", {}, true, 0, kFieldAt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveBase();
        rt::ScriptedMessages messages(c.answers);
        bool openAfterCancel = false;
        RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
            QTest::mouseClick(canvas, Qt::LeftButton, {},
                              canvas->ControlRect({kDetail1, 0}).center());
            // One press of the arrow key moves the selected field by one grid step, from 1000 to
            // 1050, which is the change that closing has to ask about.
            QTest::keyClick(canvas, Qt::Key_Right);
            Settle();
            if (c.closeDown) {
                // Posted to the thread that owns the window in place of a click on Close. No
                // answers are scripted for this case, and the count of questions must stay at
                // zero.
                rt::Post(rt::Event::CloseDown, 0, w->OwnerThread());
                return;
            }
            Click(w, kEdClose);
            // Only the case with two answers gets here: its first click on Close was cancelled, so
            // the window must still be open, and a second click is needed to end the run.
            if (c.answers.size() > 1) {
                WaitFor([&] { return messages.Asked().size() == 1; }, "the question");
                Settle();
                openAfterCancel = Titled(kEditor) != nullptr;
                Click(w, kEdClose);
            }
        });
        EXPECT_EQ(static_cast<int>(messages.Asked().size()), c.asked);
        for (const auto& m : messages.Asked()) {
            EXPECT_EQ(m.text, "Save the changes to the design \"Layout\"?");
            EXPECT_EQ(m.buttons, rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel);
        }
        if (c.answers.size() > 1) {
            EXPECT_TRUE(openAfterCancel);
        }
        EXPECT_EQ(Saved().sections[1].controls.at(0).rect, c.saved);
    }
}

TEST_F(LayoutEditorWindowTest, AnotherTypeIsShownOnlyWhenTheChangesAreSettled) {
    // Cancel keeps the type and the change; No lets the change go and shows the other type.
    rt::ScriptedMessages messages({rt::ButtonCancel, rt::ButtonNo});
    std::string afterCancel, afterNo;
    bool changeKept = false, noDesign = false;
    RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ControlRect({kDetail1, 0}).center());
        QTest::keyClick(canvas, Qt::Key_Delete);
        Settle();
        for (int pass = 0; pass < 2; ++pass) {
            w->SetChoice(kEdType, 2);
            // Setting the choice from code is followed by the event that a user's selection would
            // send, so that the editor acts on the new value.
            rt::Post(rt::Event::NewSelection, kEdType, w->OwnerThread());
            // On the first pass one message must have been asked, on the second two. Comparing
            // with the pass number keeps the second wait from being satisfied by the first
            // question.
            WaitFor([&] { return static_cast<int>(messages.Asked().size()) > pass; }, "asked");
            Settle();
            (pass == 0 ? afterCancel : afterNo) = w->GetText(kEdStatus);
            if (pass == 0)
                changeKept = canvas->Model() && canvas->Model()->Dirty();
        }
        // Once the change is let go, both the canvas and the list of designs must be empty, as
        // Categories has none. Nothing is left to save, so the close that follows needs no third
        // answer.
        noDesign = canvas->Model() == nullptr && uitest::RowCount(w, kEdDesigns) == 0;
        Click(w, kEdClose);
    });
    EXPECT_EQ(afterCancel, "Songs: Layout  (changed)");
    EXPECT_TRUE(changeKept);
    EXPECT_EQ(afterNo, "No design of Categories is open: make one with New.");
    EXPECT_TRUE(noDesign);
    EXPECT_EQ(Saved().sections[1].controls.size(), 1u) << "the deletion was let go";
}

TEST_F(LayoutEditorWindowTest, ADamagedDesignOpensWithItsDamagedRowsNamed) {
    {
        // The layout file is held only for this block, so the test lets go of it before the editor
        // starts.
        HeldFile held(R_Layout);
        R_Layout.Clear();
        R_Design.Open();
        R_Design.Clear();
        R_D.TypeNumber = TypeNumberOf("Songs");
        R_D.DesignName = "Layout";
        // The row must carry the number of the stored design, so the design is looked up by its
        // type and name to obtain it.
        ASSERT_EQ(R_Design.Get(R_D_TypeKey), 0);
        R_Layout.Clear();
        R_L.DesignNumber = R_D.DesignNumber;
        R_L.Seq = 50;
        R_L.Kind = 11;
        R_L.Section = 7;
        R_L.Level = 1;
        // The negative width is the damage. The message is expected to give this reason and to
        // name the row by its sequence number, 50.
        R_L.W = -3;
        ASSERT_EQ(R_Layout.Add(), 0);
        R_Design.Close();
    }
    rt::ScriptedMessages messages;
    std::size_t shown = 0;
    RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
        // Taken while the editor is open, since the model belongs to it. The sound field must
        // still be there although the damaged row beside it was dropped.
        shown = canvas->Model()->Band(kDetail1).controls.size();
        Click(w, kEdClose);
    });
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text, "The design \"Layout\" has damaged rows, left out:|row "
                                        "50: a negative position or size");
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::Exclamation);
    EXPECT_EQ(shown, 1u) << "the rest opens";
}

// The layout file garbled, as another program or a broken disk could leave it.
void SpoilLayoutFile() {
    // Closed first, so that the next use has to open the file again and meets the spoiled
    // contents. The relative name works because the fixture has made its folder the current
    // directory.
    R_Layout.Close();
    std::ofstream("r_layout.tps", std::ios::binary | std::ios::trunc) << std::string(3000, 'x');
}

// The exact text expected for the fault, shared by the tests of loading and saving. It contains
// the file name that SetUp assigns, so the two must be changed together.
const std::string kLayoutFileFault =
    "File (r_layout.tps) could not be opened.  Error: Invalid Data File (36).";

TEST_F(LayoutEditorWindowTest, AnUnreadableLayoutFileIsNamedWhenADesignOpens) {
    SpoilLayoutFile();
    rt::ScriptedMessages messages;
    // RunEditor is not used here because it waits for the canvas to have a model, and with an
    // unreadable file no design gets shown. The script waits for the message instead.
    uitest::RunProgram([&] {
        rt::Start([&] {
            rt::Window* w = uitest::WaitWindow(kEditor);
            if (!w)
                return;
            WaitFor([&] { return !messages.Asked().empty(); }, "the message");
            Click(w, kEdClose);
        });
        THEREPORTDESIGNER();
    });
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].text, "The design \"Layout\" could not be read.|" + kLayoutFileFault);
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::Exclamation);
}

TEST_F(LayoutEditorWindowTest, ASaveThatCannotWriteTheLayoutSaysWhyAndKeepsTheChanges) {
    // Yes to the question on closing: that save fails too, and the window stays.
    rt::ScriptedMessages messages({rt::ButtonOk, rt::ButtonYes, rt::ButtonOk, rt::ButtonNo});
    bool dirtyAfterSave = false, openAfterYes = false;
    std::string status;
    RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ControlRect({kDetail1, 0}).center());
        QTest::keyClick(canvas, Qt::Key_Right);
        Settle();
        // Spoiled only after the design was loaded and changed, so it is the writing that fails
        // and not the opening.
        SpoilLayoutFile();
        Click(w, kEdSave);
        WaitFor([&] { return messages.Asked().size() == 1; }, "the save's message");
        Settle();
        // Both halves matter: the design must still count as changed, and the moved field must
        // still be in the model. Otherwise the user would lose work to a failed save.
        dirtyAfterSave = canvas->Model() && canvas->Model()->Dirty() &&
                         canvas->Model()->Band(kDetail1).controls.at(0).rect != kFieldAt;
        status = w->GetText(kEdStatus);
        Click(w, kEdClose);
        // Two more messages follow the click: the question, then the failure of the save that Yes
        // started. Waiting for the third makes sure that save has been tried before the window is
        // looked for.
        WaitFor([&] { return messages.Asked().size() == 3; }, "the question and the message");
        Settle();
        openAfterYes = Titled(kEditor) != nullptr;
        Click(w, kEdClose);
    });
    // The fourth is the question asked again by the last Close. Its answer, No, is what finally
    // lets the window go with the change unsaved.
    ASSERT_EQ(messages.Asked().size(), 4u);
    const std::string failed = "The design \"Layout\" could not be saved.|" + kLayoutFileFault;
    EXPECT_EQ(messages.Asked()[0].text, failed);
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::Exclamation);
    EXPECT_EQ(messages.Asked()[1].text, "Save the changes to the design \"Layout\"?");
    EXPECT_EQ(messages.Asked()[2].text, failed);
    EXPECT_TRUE(dirtyAfterSave);
    EXPECT_EQ(status, "Songs: Layout  (changed)");
    EXPECT_TRUE(openAfterYes);
}

// Alt and a letter must reach one control in the editor and in each window it opens.
TEST_F(LayoutEditorWindowTest, EachWindowGivesEveryMnemonicLetterToOneControl) {
    // Faults are collected while the editor runs and reported after it has closed, so one finding
    // does not stop the remaining windows from being checked.
    windowfit::Faults faults;
    // Leaves through the window's Cancel button and waits until it is gone, so the next window
    // opens from the editor again and no change is made that closing would ask about.
    auto check = [&faults](const std::string& title, int cancel) {
        rt::Window* d = uitest::WaitWindow(title);
        if (!d)
            return;
        uitest::WaitSettled(d);
        windowfit::CheckMnemonics(d, title, faults);
        windowfit::CheckWindow(d, title, faults);
        Click(d, cancel);
        WaitFor([&] { return !Titled(title); }, "the window closed");
    };
    RunEditor([&](rt::Window* w, LayoutCanvas* canvas) {
        windowfit::CheckMnemonics(w, "THEREPORTDESIGNER", faults);
        Click(w, kEdNew);
        check("New Design", kNameCancel);
        Click(w, kEdPageSetup);
        check(std::string(kPageSetupTitle), kPageCancel);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->ControlRect({kDetail1, 0}).center());
        check(std::string(kPropertiesTitle), kPropCancel);
        Settle();
        Click(w, kEdClose);
    });
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

TEST_F(LayoutEditorWindowTest, ButtonsAndPromptsFitAndThePreviewShowsEachFieldsName) {
    windowfit::Faults faults;
    RunEditor([&](rt::Window* w, LayoutCanvas*) {
        windowfit::CheckWindow(w, "THEREPORTDESIGNER", faults);
        Click(w, kEdClose);
    });
    for (const std::string& f : faults)
        ADD_FAILURE() << f;

    // The additions below stay in memory: the preview is built straight from this design, without
    // saving it.
    Design d = Saved();
    d.sections[0].controls.push_back({ControlKind::Text, {0, 0, 3000, 300}, "My Songs"});
    d.sections[4].controls.push_back({ControlKind::PageNumber, {0, 0, 1000, 200}, "", "", "@n3"});
    const rt::print::Pages pages = PreviewPages(d, 3);
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(pages[0].FindText("My Songs"));
    // The preview has no records to read, so a bound field shows its own name as the sample value.
    EXPECT_TRUE(pages[0].FindText("TUN:TITLE"));
    // The page number goes through its picture in the preview as well: page 1 with "@n3" is padded
    // to three places.
    EXPECT_TRUE(pages[0].FindText("  1"));
}

} // namespace
