// The label windows offscreen: the wizard's steps, Finish, Cancel and close-down, the label
// form's type switch, picture group and position defaults, and the label browse.
#include "core/calling.h"
#include "core/files.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "labels/label_form_parts.h"
#include "labels/label_windows.h"
#include "labels/label_wizard.h"
#include "runtime/ui/dialogs.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using uitest::Click;
using uitest::WaitFor;
using uitest::WaitWindow;

// The helpers open the label file themselves, so a test can seed rows before a window runs and
// read them back once it has closed. Rows pass through the shared LAB buffer, so calling a helper
// overwrites whatever a test had put there.
class LabelWindows : public fixture::CatalogueDir {
protected:
    // Walks the file in LabelID order until Next returns non-zero and turns each row into one
    // string, id|type|description|XxY, as in "2|Cassette|Nytt omslag|6792x8052". A file without
    // rows gives an empty vector, which the cancel tests rely on.
    static std::vector<std::string> Designs() {
        tdp::FileUse use{&Labels};
        use.Open();
        std::vector<std::string> rows;
        Labels.Set(LAB_KeyLabelID);
        while (Labels.Next() == 0)
            rows.push_back(std::to_string(LAB.LabelID.Scaled()) + "|" + LAB.LABELTYPE.str() + "|" +
                           LAB.LABELDESCRIPTION.str() + "|" + std::to_string(LAB.IMAGEPOSITIONX) +
                           "x" + std::to_string(LAB.IMAGEPOSITIONY));
        return rows;
    }
    // Fills a cassette field and a CD field whatever the type, so that a test can tell whether
    // text of the type not in use survives a switch or a copy. The picture position is not set
    // here and reads back as 0x0.
    static void SeedDesign(rt::Long id, const char* type, const char* description) {
        tdp::FileUse use{&Labels};
        use.Open();
        Labels.Clear();
        LAB.LabelID = id;
        LAB.LABELTYPE = type;
        LAB.LABELDESCRIPTION = description;
        LAB.CassetteContentsA = "side A text";
        LAB.CDSPINE = "spine text";
        // ASSERT_EQ leaves only this helper when it fails; the calling test is marked as failed
        // but runs on.
        ASSERT_EQ(Labels.Add(), 0);
    }
    // One album and one track tied together by AlbumID 5. The artist is stored surname first,
    // which lets the wizard test see the name being turned round.
    static void SeedAlbum() {
        tdp::FileUse use{&Album, &Tunedeck};
        use.Open();
        Album.Clear();
        ALB.AlbumID = 5;
        ALB.Album = "Sånger";
        ALB.Artist = "Åberg, Jöns";
        ASSERT_EQ(Album.Add(), 0);
        Tunedeck.Clear();
        TUN.AlbumID = 5;
        TUN.Title = "Första";
        TUN.Artist = "Åberg, Jöns";
        TUN.TrackNumber = 1;
        TUN.Side = 1;
        ASSERT_EQ(Tunedeck.Add(), 0);
    }
    // Runs the wizard as the program's main thread; `user` acts on its window.
    rt::Long Wizard(rt::Long request, std::function<void(rt::Window*)> user) {
        rt::Long response = 0;
        // The acting thread has to be started first: LabelWizard comes back only when its window
        // has closed, and CallResponse is read straight after it.
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = WaitWindow("Add Label Wizard");
                if (w)
                    user(w);
            });
            tdp::CallRequest = request;
            tdp::LabelWizard();
            response = tdp::CallResponse;
        });
        return response;
    }
};

// Goes forward through all four steps and back again for each type. Both types share steps 1 and
// 2; then a CD goes on to 3 and 4, a cassette to 5 and 6.
TEST_F(LabelWindows, WizardStepSequences) {
    struct Case {
        const char* type;
        std::vector<int> steps;
    };
    for (const Case& c : {Case{"CD", {1, 2, 3, 4}}, Case{"Cassette", {1, 2, 5, 6}}}) {
        SCOPED_TRACE(c.type);
        std::vector<int> forward, backward;
        bool finishOnlyLast = true;
        // Reads the step before the click and waits until it differs, so the same helper serves
        // Next and Back. Without the wait the loop could record the old step a second time.
        const auto press = [](rt::Window* w, int button) {
            const int before = tdp::LabelWizardStep();
            Click(w, button);
            WaitFor([&] { return tdp::LabelWizardStep() != before; }, "the next step");
        };
        Wizard(tdp::InsertRequest, [&](rt::Window* w) {
            Click(w, std::string(c.type) == "CD" ? tdp::kLabTypeCd : tdp::kLabTypeCassette);
            for (int i = 0; i < 4; ++i) {
                forward.push_back(tdp::LabelWizardStep());
                // Finish must be hidden for i = 0, 1 and 2 and shown for i = 3; one wrong step
                // turns the flag false for good.
                finishOnlyLast &= w->Hidden(tdp::kLabFinish) == (i < 3);
                if (i < 3)
                    press(w, tdp::kLabNext);
            }
            for (int i = 0; i < 4; ++i) {
                // Inserting at the front turns the visiting order round: a cassette visited as 6,
                // 5, 2, 1 is stored as 1, 2, 5, 6 and can be compared with the same list as the
                // forward walk.
                backward.insert(backward.begin(), tdp::LabelWizardStep());
                if (i < 3)
                    press(w, tdp::kLabBack_);
            }
            Messages().Push(rt::ButtonYes); // a CD label is a change: warning 23
            Click(w, tdp::kLabCancel);
        });
        EXPECT_EQ(forward, c.steps);
        EXPECT_EQ(backward, c.steps);
        EXPECT_TRUE(finishOnlyLast);
    }
    // Both runs ended with Cancel, so the insert request must leave no row behind.
    EXPECT_TRUE(Designs().empty());
}

// With id 1 taken, the new design must get id 2. No type is clicked, so the expected "Cassette" is
// the wizard's own default, and so is the position 6792x8052; only the description is typed. Three
// Next clicks lead to the fourth step, the one that shows Finish.
TEST_F(LabelWindows, WizardFinishWritesTheReservedDesign) {
    SeedDesign(1, "CD", "Old");
    const rt::Long response = Wizard(tdp::InsertRequest, [](rt::Window* w) {
        uitest::Type(w, tdp::kLabDescription, "Nytt omslag");
        for (int i = 0; i < 3; ++i)
            Click(w, tdp::kLabNext);
        Click(w, tdp::kLabFinish);
    });
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(Designs(),
              (std::vector<std::string>{"1|CD|Old|0x0", "2|Cassette|Nytt omslag|6792x8052"}));
}

TEST_F(LabelWindows, WizardCancelAsksOnlyAfterChanges) {
    struct Case {
        const char* name;
        bool change;
        std::vector<int> answers; // to warning 23
        std::size_t asked;
        bool closed; // by the first Cancel
    };
    const std::vector<Case> cases = {
        {"unchanged: no question", false, {}, 0, true},
        {"changed, Yes", true, {rt::ButtonYes}, 1, true},
        {"changed, No stays open", true, {rt::ButtonNo}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message recorder outlives a single case, so it is emptied here; otherwise the counts
        // below would include earlier questions.
        Messages().ClearAsked();
        for (int a : c.answers)
            Messages().Push(a);
        bool closed = false;
        Wizard(tdp::InsertRequest, [&](rt::Window* w) {
            if (c.change)
                uitest::Type(w, tdp::kLabDescription, "Ändrad");
            Click(w, tdp::kLabCancel);
            if (c.asked)
                WaitFor([&] { return Messages().Asked().size() >= c.asked; }, "warning 23");
            // A window that stays open gives no event to wait for, so the other threads get 50
            // turns before the title is looked up.
            for (int i = 0; i < 50; ++i)
                rt::Yield();
            closed = uitest::Titled("Add Label Wizard") == nullptr;
            // After a No the wizard is still there and has to be closed with a second Cancel, this
            // time answered Yes; otherwise LabelWizard would not return and the test would hang.
            if (!closed) {
                Messages().Push(rt::ButtonYes);
                Click(w, tdp::kLabCancel);
            }
        });
        EXPECT_EQ(closed, c.closed);
        // At least, not exactly: in the No case the clean-up Cancel can add a second question to
        // the one expected.
        ASSERT_GE(Messages().Asked().size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(Messages().Asked()[0].text.find("Are you sure you want to cancel?") !=
                          std::string::npos,
                      true)
                << Messages().Asked()[0].text;
        } else {
            EXPECT_TRUE(Messages().Asked().empty());
        }
        EXPECT_TRUE(Designs().empty());
    }
}

// The roles are swapped here: the wizard runs on a started thread and the program's main function
// only looks on. When that function returns with the wizard still open, the close-down begins.
// Request 0 takes the place of InsertRequest.
TEST_F(LabelWindows, ForcedWizardComposesFromTheAlbumAndCloseDownNeverAsks) {
    SeedAlbum();
    std::string spine;
    uitest::RunProgram([&] {
        rt::Start([] {
            ALB.AlbumID = 5;
            ALB.Album = "Sånger";
            ALB.Artist = "Åberg, Jöns";
            tdp::CallRequest = 0;
            tdp::LabelWizard();
        });
        WaitWindow("Add Label Wizard");
        // The spine is copied while the wizard is still open, because the close-down follows as
        // soon as this function returns.
        spine = LAB.CDSPINE.str();
    }); // the main thread ends: the wizard is closed down
    // The album title comes first, then the artist with the part after the comma moved to the
    // front: "Åberg, Jöns" becomes "Jöns Åberg".
    EXPECT_EQ(spine, "Sånger - Jöns Åberg");
    // Composed, so changed, yet the close-down asked nothing beyond the composition's box.
    ASSERT_EQ(Messages().Asked().size(), 1u);
    EXPECT_EQ(Messages().Asked()[0].caption, "Processing Complete");
    EXPECT_TRUE(Designs().empty());
}

TEST_F(LabelWindows, FormTypeSwitchPictureGroupAndPositions) {
    SeedDesign(1, "Cassette", "Band");
    // Holds three readings in order: side A tab shown for the cassette (false), picture group
    // hidden without a picture (true), side A tab hidden after the switch to CD (true).
    std::vector<bool> seen;
    std::string sideA;
    uitest::RunProgram([&] {
        tdp::FileUse use{&Labels};
        // The row is fetched into LAB before UpdateLabels is called, since a change request works
        // on the record already in the buffer.
        use.Open();
        LAB.LabelID = 1;
        ASSERT_EQ(Labels.Get(LAB_KeyLabelID), 0);
        rt::Start([&] {
            rt::Window* w = WaitWindow("Changing a Label");
            if (!w)
                return;
            seen.push_back(w->Hidden(tdp::kLabTabSideA));
            seen.push_back(w->Hidden(tdp::kLabImageGroup)); // no picture: hidden
            Click(w, tdp::kLabTypeCd);
            // The tabs change some time after the click, so the next reading waits for the front
            // tab to appear.
            WaitFor([&] { return !w->Hidden(tdp::kLabTabFront); }, "the CD tabs");
            seen.push_back(w->Hidden(tdp::kLabTabSideA));
            uitest::Type(w, tdp::kLabImage, "/pics/bild.gif");
            w->SetChoice(tdp::kLabSheet, 4); // the picture group stands on "Position"
            WaitFor([&] { return !w->Hidden(tdp::kLabImageGroup); }, "the picture group");
            // Going back to the cassette completes a round trip, so the text checks below cover
            // contents that were hidden and shown again.
            Click(w, tdp::kLabTypeCassette);
            WaitFor([&] { return !w->Hidden(tdp::kLabTabSideA); }, "the cassette tabs");
            Click(w, tdp::kLabOk);
        });
        tdp::CallRequest = tdp::ChangeRequest;
        tdp::UpdateLabels();
        EXPECT_EQ(tdp::CallResponse, tdp::ResponseCompleted);
    });
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
    // The hidden contents stayed; the opening placed the picture at the form's default.
    tdp::FileUse use{&Labels};
    // The row is read again by key, so the checks see what OK wrote to the file.
    use.Open();
    LAB.LabelID = 1;
    ASSERT_EQ(Labels.Get(LAB_KeyLabelID), 0);
    EXPECT_EQ(LAB.CassetteContentsA, "side A text");
    EXPECT_EQ(LAB.CDSPINE.str(), "spine text");
    EXPECT_EQ(LAB.IMAGENAME.str(), "/pics/bild.gif");
    EXPECT_EQ(LAB.IMAGEPOSITIONX, 3771);
    EXPECT_EQ(LAB.IMAGEPOSITIONY, 8438);
}

// The first name has 1 + 250 + 4 = 255 characters and is taken whole. The second has 305: it is
// refused with one message and the earlier "/kept.gif" stays, not a shortened name. The third
// shows that a blank and a non-ASCII letter pass unchanged.
TEST_F(LabelWindows, FormKeepsAPictureNameWholeOrNotAtAll) {
    struct Case {
        std::string chosen;
        std::string kept;
        std::size_t messages;
    };
    const std::string fits = "/" + std::string(250, 'x') + ".gif"; // 255 characters
    const std::string tooLong = "/" + std::string(300, 'x') + ".gif";
    for (const Case& c : {Case{fits, fits, 0}, Case{tooLong, "/kept.gif", 1},
                          Case{"/bilder/omslag ö.jpg", "/bilder/omslag ö.jpg", 0}}) {
        SCOPED_TRACE(c.chosen.size());
        Messages().ClearAsked();
        std::string name;
        uitest::RunProgram([&] {
            rt::DialogAnswer a;
            a.value = c.chosen;
            rt::ScriptedDialogs dialogs({a});
            tdp::FileUse use{&Labels};
            use.Open();
            Labels.Clear();
            // This is the name the form opens with, and the one that must still stand after a
            // refusal.
            LAB.IMAGENAME = "/kept.gif";
            rt::Start([&] {
                rt::Window* w = WaitWindow("Adding a Label");
                if (!w)
                    return;
                Click(w, tdp::kLabTypeCd);
                Click(w, tdp::kLabImageFile);
                WaitFor([&] { return !dialogs.Asked().empty(); }, "the file dialog");
                // The dialog is recorded as asked before the form has dealt with its answer, so
                // the form gets 20 turns before the field is read.
                for (int i = 0; i < 20; ++i)
                    rt::Yield();
                name = w->GetText(tdp::kLabImage);
                Click(w, tdp::kLabCancel);
            });
            tdp::CallRequest = tdp::InsertRequest;
            tdp::UpdateLabels();
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_EQ(dialogs.Asked()[0].title, "Choose a File");
        });
        EXPECT_EQ(rt::RTrim(name), c.kept);
        // Counted after Cancel, so a zero also shows that leaving this form raised no question.
        EXPECT_EQ(Messages().Asked().size(), c.messages);
        EXPECT_TRUE(Designs().empty());
    }
}

// With no row to act on, Copy, Change and Delete must be disabled while Insert stays usable. The
// browse runs on a started thread, which leaves the main function free to act as the user.
TEST_F(LabelWindows, BrowseOfAnEmptyFileDisablesTheEditButtons) {
    std::vector<bool> disabled;
    uitest::RunProgram([&] {
        rt::Start([] { tdp::BrowseLabels(); });
        rt::Window* w = WaitWindow("Browse Labels");
        if (!w)
            return;
        WaitFor([&] { return w->Disabled(tdp::kBrowseChange); }, "the disabled buttons");
        for (int n : {static_cast<int>(tdp::kLabelsCopy), static_cast<int>(tdp::kBrowseChange),
                      static_cast<int>(tdp::kBrowseDelete), static_cast<int>(tdp::kBrowseInsert)})
            disabled.push_back(w->Disabled(n));
        Click(w, tdp::kBrowseClose);
        // Waits for the window to go, so that the browse ends through its Close button and not
        // through the end of the program.
        WaitFor([] { return uitest::Titled("Browse Labels") == nullptr; });
    });
    EXPECT_EQ(disabled, (std::vector<bool>{true, true, true, false}));
}

} // namespace

namespace {

// A list of a fixed number of rows that draws nothing.
class Page : public tdp::BrowseSurface {
public:
    // Five rows are enough for the four designs seeded below, so the search by description finds
    // each of them without scrolling.
    int VisibleRows() const override { return 5; }
    void ShowRows(const std::vector<tdp::BrowseRow>&, int) override {}
    void SetThumb(int, bool) override {}
};

TEST_F(LabelWindows, TabsKeepTheHighlightedDesign) {
    SeedDesign(1, "CD", "Älg");
    SeedDesign(2, "Cassette", "Björn");
    SeedDesign(3, "CD", "Cirkus");
    SeedDesign(4, "Cassette", "Örn");
    // Declared before the engine and therefore destroyed after it, so the file use outlasts the
    // engine that reads through it.
    tdp::FileUse use{&Labels};
    use.Open();
    Page page;
    tdp::BrowseEngine e(tdp::BrowseLabelsMember(), page);
    e.Open();
    e.OpenedWindow();
    // Gives an empty string when no row is highlighted, so a lost highlight shows up as a failed
    // comparison and not as a null access.
    const auto highlighted = [&] {
        return e.HighlightedRow() ? e.HighlightedRow()->values[0].ToText() : std::string();
    };
    for (const char* description : {"Björn", "Cirkus", "Örn"}) {
        SCOPED_TRACE(description);
        // NewSelection counts rows from 1 while Rows() is indexed from 0, hence row - 1.
        for (int row = 1; row <= static_cast<int>(e.Rows().size()); ++row)
            if (e.Rows()[row - 1].values[0].ToText() == description)
                e.NewSelection(row);
        // Makes sure the design was found and selected; without this the tab checks would start
        // from some other row.
        ASSERT_EQ(highlighted(), description);
        e.TabChosen(1);
        EXPECT_EQ(highlighted(), description);
        e.TabChosen(0);
        EXPECT_EQ(highlighted(), description);
    }
    e.Close();
}

// The cases build on each other: the first adds a second design, and the second, refused, must
// leave the count at 2. "omslag" collides with "Omslag", so the description key ignores case,
// while a blank description is accepted.
TEST_F(LabelWindows, CopyOfACdLabelAndDuplicateDescriptions) {
    SeedDesign(1, "CD", "Omslag");
    struct Case {
        const char* name;
        const char* description; // typed before OK
        rt::Long response;
        std::size_t designs;
    };
    for (const Case& c :
         {Case{"a copy with a blank description", "", tdp::ResponseCompleted, 2},
          Case{"a copy named like the original", "omslag", tdp::ResponseCancelled, 2}}) {
        SCOPED_TRACE(c.name);
        Messages().ClearAsked();
        rt::Long response = 0;
        uitest::RunProgram([&] {
            tdp::FileUse use{&Labels};
            use.Open();
            LAB.LabelID = 1;
            ASSERT_EQ(Labels.Get(LAB_KeyLabelID), 0);
            // The size values are set to something other than the expected Thumbnail and 1000 x
            // 1000, so the test can see the form replace them. The font id 7 must come through
            // untouched.
            LAB.IMAGESIZE = "Actual";
            LAB.IMAGESIZEX = 0;
            LAB.IMAGESIZEY = "0";
            LAB.CDSPINEFONTID = 7;
            rt::Start([&] {
                rt::Window* w = WaitWindow("Adding a Label");
                if (!w)
                    return;
                uitest::Type(w, tdp::kLabDescription, c.description);
                Click(w, tdp::kLabOk);
                // A refused OK leaves the form open, so it has to be cancelled before UpdateLabels
                // can return with ResponseCancelled.
                if (c.response == tdp::ResponseCancelled) {
                    WaitFor([&] { return !Messages().Asked().empty(); }, "warning 24");
                    Click(w, tdp::kLabCancel);
                }
            });
            tdp::CallRequest = tdp::InsertRequest;
            tdp::UpdateLabels();
            response = tdp::CallResponse;
        });
        EXPECT_EQ(response, c.response);
        if (c.response == tdp::ResponseCancelled) {
            ASSERT_EQ(Messages().Asked().size(), 1u);
            // The message must name the key that refused the row, which shows that the description
            // and not the id was the duplicate.
            EXPECT_NE(Messages().Asked()[0].text.find("LAB:KeyLabelDescription"),
                      std::string::npos);
        }
        ASSERT_EQ(Designs().size(), c.designs);
    }
    // The copy: a cassette label without a description, thumbnail size, the rest as copied.
    tdp::FileUse use{&Labels};
    use.Open();
    LAB.LabelID = 2;
    ASSERT_EQ(Labels.Get(LAB_KeyLabelID), 0);
    EXPECT_EQ(LAB.LABELTYPE.str(), "Cassette");
    EXPECT_EQ(LAB.LABELDESCRIPTION.str(), "");
    EXPECT_EQ(LAB.IMAGESIZE.str(), "Thumbnail");
    EXPECT_EQ(LAB.IMAGESIZEX, 1000);
    EXPECT_EQ(LAB.IMAGESIZEY.str(), "1000");
    EXPECT_EQ(LAB.CDSPINE.str(), "spine text");
    EXPECT_EQ(LAB.CassetteContentsA, "side A text");
    EXPECT_EQ(LAB.CDSPINEFONTID, 7);
}

} // namespace
