// The setup wizard: its pages and buttons, what Finish writes and in which order, the
// "Year Only" question, and what Cancel leaves behind.
#include "shell/date_format_list.h"
#include "shell/setup_wizard.h"
#include "tests/shell/startup_harness.h"

using namespace tdp;
using namespace startuptest;

namespace {

// These tests walk through the wizard's five pages and compare the keys in the settings file,
// their order and values, and the matching globals with what Finish or Cancel should leave. Page
// changes go through GoTo, inside the lambda that Drive runs beside the wizard. Finish writes in
// two steps, all other keys first and the date format last, with the "Year Only" question in
// between. The date format list is also checked by itself, since the cases here depend on which
// codes it holds.
class SetupWizardTest : public SettingsTest {};

// Walks to the page `to` by the page buttons.
void GoTo(rt::Window* w, int to) {
    while (w->Choice(kWizardSheet) != to) {
        // The page is remembered so the wait can tell that the click had an effect. Clicking on
        // without waiting could overshoot the target.
        const int from = w->Choice(kWizardSheet);
        Click(w, from < to ? kWizardNext : kWizardBack);
        // Gives up when a button leads nowhere, instead of looping for ever. The caller is then
        // still on the old page, and its own checks have to notice.
        if (!WaitFor([&] { return w->Choice(kWizardSheet) != from; }, "the next page"))
            return;
    }
}

TEST(DateFormatList, EntriesAndCodesMapBothWays) {
    EXPECT_EQ(DateFormatTexts().size(), 15u);
    EXPECT_EQ(DateFormatTexts()[1], "Year Only");
    EXPECT_EQ(DateFormatTextFor("d6"), "31/10/1959");
    // A code read from a padded field carries trailing blanks, which must not hide its entry.
    EXPECT_EQ(DateFormatTextFor("n4b "), "Year Only");
    EXPECT_EQ(DateFormatTextFor("d9"), std::nullopt);
    EXPECT_EQ(DateFormatTextFor(""), std::nullopt);
    // Going through the whole list also guards against two entries sharing a text, as one of them
    // would get the other's code.
    for (const DateFormatEntry& e : kDateFormatList)
        EXPECT_EQ(DateFormatCodeFor(e.text), std::string(e.code));
    // Texts and codes are separate: a code handed in as a text finds nothing.
    EXPECT_EQ(DateFormatCodeFor("d6"), std::nullopt);
}

TEST_F(SetupWizardTest, PagesLeadToFinishWhichWritesEveryKeyInItsOrder) {
    rt::ScriptedMessages messages;
    struct Buttons {
        bool back, next, finishShown;
        // Lets the two vectors of button states be compared in one go.
        bool operator==(const Buttons&) const = default;
    };
    std::vector<Buttons> seen;
    Drive(SetupWizard, [&] {
        rt::Window* w = WaitWindow("Setup Wizard");
        auto note = [&] {
            seen.push_back(
                {!w->Disabled(kWizardBack), !w->Disabled(kWizardNext), !w->Hidden(kWizardFinish)});
        };
        // Six notes are taken: page 1 here, pages 2 to 5 in the loop, and page 4 again after going
        // back.
        note();
        for (int page = 2; page <= kWizardPages; ++page) {
            GoTo(w, page);
            note();
            if (page == 3)
                Type(w, kWizardKeyField, "Mood");
            if (page == 4)
                Click(w, kWizardSongs);
        }
        // Going back must undo the last page's state. The fifth note has Next disabled and Finish
        // shown, the sixth has Next enabled and Finish hidden again.
        GoTo(w, 4);
        note();
        GoTo(w, 5);
        Click(w, kWizardFinish);
    });

    const std::vector<Buttons> expected = {
        {false, true, false}, {true, true, false}, {true, true, false},
        {true, true, false},  {true, false, true}, {true, true, false},
    };
    EXPECT_EQ(seen, expected);
    const std::vector<std::string> order = {"AutoAddToAlbums",
                                            "AddMode",
                                            "LabelArtistTitleOrder",
                                            "GLO:Delimiter",
                                            "UDKPrompt",
                                            "NotesLabel",
                                            "Setup",
                                            "Interface",
                                            "SU_Albums",
                                            "SU_Songs",
                                            "SU_Playlists",
                                            "SU_Labels",
                                            "ShowTips",
                                            "Logo",
                                            "DefaultWizardCompilation",
                                            "SetupWizardComplete",
                                            "DateFormat"};
    // The complete list is compared, so an additional key fails as well as a changed order.
    // DateFormat comes after SetupWizardComplete because it has to wait for the answer to the
    // question.
    EXPECT_EQ(KeysInFile(), order);
    // Keys the pages do not show are written as loaded, so a new file gets the defaults.
    EXPECT_EQ(Ini("AutoAddToAlbums"), "1");
    EXPECT_EQ(Ini("GLO:Delimiter"), ".");
    EXPECT_EQ(Ini("NotesLabel"), "Notes");
    EXPECT_EQ(Ini("Interface"), "Standard");
    EXPECT_EQ(Ini("UDKPrompt"), "Mood");
    EXPECT_EQ(Ini("SU_Songs"), "1");
    EXPECT_EQ(Ini("SU_Albums"), "0");
    EXPECT_EQ(Ini("ShowTips"), "1");
    EXPECT_EQ(Ini("SetupWizardComplete"), "1");
    EXPECT_EQ(SetupWizardComplete, 1);
    // No date format yet: "Year Only" is preselected and taken without a question.
    EXPECT_EQ(Ini("DateFormat"), "n4b");
    EXPECT_TRUE(messages.Asked().empty());
    EXPECT_TRUE(calls_.empty());
}

TEST_F(SetupWizardTest, YearOnlyIsOfferedOnlyWhenItChangesARealDateFormat) {
    struct Case {
        const char* stored;
        const char* pick; // nullptr: the preselected entry stays
        int answer;
        const char* shown;
        bool asked;
        const char* written;
        bool converted;
    };
    // The answer decides about converting, not about the format: from d17 to "Year Only", Yes and
    // No both write n4b, but only Yes runs the two conversions, songs before albums. Choosing
    // "10/59" over the unlisted d9 writes d13 without asking.
    const Case cases[] = {
        {"d6", nullptr, 0, "31/10/1959", false, "d6", false},
        {"", nullptr, 0, "Year Only", false, "n4b", false},
        {"n4b", "Year Only", 0, "Year Only", false, "n4b", false},
        {"d17", "Year Only", rt::ButtonNo, "Windows Default", true, "n4b", false},
        {"d17", "Year Only", rt::ButtonYes, "Windows Default", true, "n4b", true},
        {"d9", nullptr, 0, "", false, "d9", false}, // not in the list: kept as it is
        {"d9", "10/59", 0, "", false, "d13", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + (c.pick ? c.pick : "(kept)"));
        Put("DateFormat", c.stored);
        // Reset for each case, because the previous Finish left a 1 that would make the check on
        // the writing order pass by itself.
        Put("SetupWizardComplete", "0");
        calls_.clear();
        std::vector<std::string> asked;
        std::string storedWhenAsked;
        // A handler of its own instead of scripted messages, as the file must be read at the very
        // moment of the question. It refers to locals of this round, so the previous handler has
        // to be back before they go out of scope.
        auto previous = rt::SetMessageHandler([&](const rt::MessageRequest& r) {
            asked.push_back(r.caption);
            storedWhenAsked = Ini("DateFormat") + "/" + Ini("SetupWizardComplete");
            EXPECT_EQ(r.defaultButton, rt::ButtonYes);
            return c.answer;
        });
        std::string shown;
        Drive(SetupWizard, [&] {
            rt::Window* w = WaitWindow("Setup Wizard");
            GoTo(w, 2);
            shown = Shown(w, kWizardDate);
            if (c.pick)
                Pick(w, kWizardDate, c.pick);
            GoTo(w, 5);
            Click(w, kWizardFinish);
        });
        rt::SetMessageHandler(previous);

        EXPECT_EQ(shown, c.shown);
        const std::vector<std::string> question = {"Basic Format Changed"};
        EXPECT_EQ(asked, c.asked ? question : std::vector<std::string>{});
        if (c.asked) { // every other key is written before, the date format after
            // For the d17 rows this reads "d17/1": the wizard is already marked finished while the
            // old format is still stored.
            EXPECT_EQ(storedWhenAsked, std::string(c.stored) + "/1");
        }
        EXPECT_EQ(Ini("DateFormat"), c.written);
        EXPECT_EQ(DateFormat.str(), c.written);
        const std::vector<std::string> conversions = {"ConvertSongDates", "ConvertAlbumDates"};
        EXPECT_EQ(calls_, c.converted ? conversions : std::vector<std::string>{});
    }
}

TEST_F(SetupWizardTest, CancelKeepsTheEditsForThisRunButWritesNothing) {
    rt::ScriptedMessages messages;
    // The box starts ticked from the stored 1, so one click makes the global 0 while the file
    // keeps its 1.
    Put("SU_Songs", "1");
    Drive(SetupWizard, [&] {
        rt::Window* w = WaitWindow("Setup Wizard");
        GoTo(w, 4);
        Click(w, kWizardSongs);
        Click(w, kWizardCancel);
    });
    EXPECT_EQ(SU_Songs, 0);
    // The one key is the one the test stored itself; any key written by Cancel would show up here.
    EXPECT_EQ(KeysInFile(), std::vector<std::string>{"SU_Songs"});
    EXPECT_EQ(Ini("SU_Songs"), "1");
    // Never finished: the wizard comes back at the next start.
    EXPECT_EQ(SetupWizardComplete, 0);
    EXPECT_TRUE(messages.Asked().empty());
}

TEST_F(SetupWizardTest, KeyFieldNameTakesTwentyCharactersButALongerStoredOneStaysWhole) {
    struct Case {
        const char* typed; // nullptr: left alone
        const char* written;
    };
    // The stored name has 24 characters and must pass through Finish untouched although the entry
    // takes 20. The typed one has 30 and loses its last ten.
    const Case cases[] = {
        {nullptr, "Twenty-four characters!!"},
        {"A name much longer than twenty", "A name much longer t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(left alone)");
        // Stored anew each time, since Finish has rewritten the key in the round before.
        Put("UDKPrompt", "Twenty-four characters!!");
        Drive(SetupWizard, [&] {
            rt::Window* w = WaitWindow("Setup Wizard");
            GoTo(w, 3);
            if (c.typed)
                Type(w, kWizardKeyField, c.typed);
            GoTo(w, 5);
            Click(w, kWizardFinish);
        });
        EXPECT_EQ(Ini("UDKPrompt"), c.written);
        EXPECT_EQ(UDKPrompt.str(), c.written);
    }
}

} // namespace

namespace {

// Started from the frame's menu the wizard opens in the middle of the workspace, as it does
// over the screen at the first start.
TEST_F(SetupWizardTest, OpensCentredInTheFramesWorkspace) {
    // Far off on purpose: an assertion inside the lambda leaves only the lambda, and the final
    // check then still fails.
    QPoint off(999, 999);
    uitest::RunProgram([&] {
        rt::Window frame("Tunedeck Pro", 600, 400);
        frame.Frame().Resizable();
        frame.Open();
        // The wizard runs in a thread of its own, so this one is free to find its window and
        // measure it.
        const rt::Long wizard = rt::Start([] { SetupWizard(); });
        rt::Window* w = WaitWindow("Setup Wizard");
        ASSERT_NE(w, nullptr);
        QWidget* area = w->Root()->parentWidget();
        ASSERT_NE(area, nullptr);
        // A child's geometry is given in its parent's coordinates, so both centres can be
        // subtracted directly.
        off = w->Root()->geometry().center() - area->rect().center();
        Click(w, kWizardCancel);
        // The wizard must be gone before the frame that holds it is closed.
        WaitFor([&] { return !rt::ThreadAlive(wizard); }, "the wizard to close");
        frame.Post(rt::Event::CloseWindow);
        // The frame handles the posted close in its own event loop, which ends when Accept returns
        // false.
        while (frame.Accept()) {
        }
    });
    // The two distances are added, allowing for rounding: (2, -2) gives 4 and passes, (3, 2) gives
    // 5 and fails.
    EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
}

} // namespace
