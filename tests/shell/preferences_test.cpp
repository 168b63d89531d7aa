// The preferences window: every tab bound live to the settings, OK and Cancel, the date
// format, the logo file, the housekeeping tools and the way back into the setup wizard.
#include "runtime/ui/dialogs.h"
#include "shell/date_format_list.h"
#include "shell/preferences.h"
#include "tests/shell/startup_harness.h"

#include <QRadioButton>

using namespace tdp;
using namespace startuptest;

namespace {

// The tests play the user: Drive starts a window procedure while a lambda waits for the window,
// turns to a tab, and types or clicks. Put writes the starting values to the settings file,
// LoadSettings brings them into the globals, and after the window has closed the checks compare
// those globals with what Ini reads back. Scripted messages and file dialogs have to exist before
// Drive, because the window asks for their answers while it runs. The tools that ran are gathered
// in calls_, which loops clear before a new case. The fixture marks the setup wizard as finished,
// since Preferences would otherwise run the wizard in place of its window.
class PreferencesTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Put("SetupWizardComplete", "1");
        LoadSettings();
    }
    // Tab constants are control numbers counted on from the sheet's own number, so the difference
    // is the choice the sheet takes. A new tab constant must keep to that numbering.
    static void ShowTab(rt::Window* w, int tab) { w->SetChoice(kPrefSheet, tab - kPrefSheet); }
};

TEST_F(PreferencesTest, EveryTabChangesTheSettingAtOnceAndOkKeepsIt) {
    rt::ScriptedMessages messages;
    // File and global disagree on purpose. One click on kPrefAlbums must end at "0", which happens
    // only if the box opened ticked from the file's 1; starting from the global's 0, the click
    // would give "1".
    Put("SU_Albums", "1");
    SU_Albums = 0; // the window takes the start-up choices from the file
    // Each change with what it must leave in its global while the window is still open.
    struct Change {
        int tab;
        int control;
        const char* typed; // nullptr: a click
        // A function rather than a value, because the global has to be read again after the
        // control was used.
        std::function<std::string()> global;
        const char* key;
        const char* value;
    };
    // Both helpers capture the global by reference, so each call sees its present content. A copy
    // taken here would stay at the value from before the window opened.
    auto byte = [](rt::Byte& b) { return [&b] { return std::to_string(b); }; };
    auto text = [](auto& t) { return [&t] { return t.str(); }; };
    // Each row needs a value that differs from the one in force when its turn comes, or the wait
    // below is over before the control has done anything. Rows expecting "0" are boxes that start
    // ticked, such as ShowTips; the delimiter row clicks the third button, first + 2, and expects
    // ">".
    const std::vector<Change> changes = {
        {kPrefTabGeneral, kPrefExplorer, nullptr, text(Interface), "Interface", "Explorer"},
        {kPrefTabGeneral, kPrefKeyField, "Mood", text(UDKPrompt), "UDKPrompt", "Mood"},
        {kPrefTabGeneral, kPrefNotes, "Remarks", text(NotesLabel), "NotesLabel", "Remarks"},
        {kPrefTabStartUp, kPrefAlbums, nullptr, byte(SU_Albums), "SU_Albums", "0"},
        {kPrefTabStartUp, kPrefSongs, nullptr, byte(SU_Songs), "SU_Songs", "1"},
        {kPrefTabStartUp, kPrefLabels, nullptr, byte(SU_Labels), "SU_Labels", "1"},
        {kPrefTabStartUp, kPrefPlaylists, nullptr, byte(SU_Playlists), "SU_Playlists", "1"},
        {kPrefTabStartUp, kPrefShowTips, nullptr, byte(ShowTips), "ShowTips", "0"},
        {kPrefTabStartUp, kPrefSaveLastTab, nullptr, byte(SaveLastTab), "SaveLastTab", "0"},
        {kPrefTabAdding, kPrefAddSingleArtist, nullptr, text(AddMode), "AddMode", "Single Artist"},
        {kPrefTabAdding, kPrefWizardCompilation, nullptr, byte(DefaultWizardCompilation),
         "DefaultWizardCompilation", "1"},
        {kPrefTabAdding, kPrefAutoAdd, nullptr, text(AutoAddToAlbums), "AutoAddToAlbums", "0"},
        {kPrefTabLabels, kPrefTitleArtist, nullptr, text(LabelArtistTitleOrder),
         "LabelArtistTitleOrder", "Title - Artist"},
        {kPrefTabLabels, kPrefDelimiterFirst + 2, nullptr, text(GLO_Delimiter), "GLO:Delimiter",
         ">"},
        {kPrefTabLabels, kPrefAltCassette, nullptr, byte(AltCasFmt), "AltCasFmt", "1"},
        {kPrefTabLabels, kPrefForcePreview, nullptr, byte(ForcePreview), "ForcePreview", "1"},
        {kPrefTabCddb, kPrefCddbAutomatic, nullptr, byte(CDDBAutomaticMode), "CDDBAutomaticMode",
         "1"},
        {kPrefTabHousekeeping, kPrefUseLog, nullptr, byte(UseLog), "UseLog", "1"},
        {kPrefTabLogo, kPrefLogo, "/tmp/logo.png", text(Logo), "Logo", "/tmp/logo.png"},
    };
    // Filled while the window is open and compared after it has closed. This separates a setting
    // changed at once from one that OK alone would have set.
    std::vector<std::string> live;
    Drive(Preferences, [&] {
        rt::Window* w = WaitWindow("Preferences");
        for (const Change& c : changes) {
            ShowTab(w, c.tab);
            if (c.typed)
                Type(w, c.control, c.typed);
            else
                Click(w, c.control);
            // The change arrives some time after the click, so the value is polled. The key serves
            // as the label of the wait.
            WaitFor([&] { return c.global() == c.value; }, c.key);
            live.push_back(c.global());
        }
        Click(w, kPrefOk);
    });

    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].key);
        EXPECT_EQ(live[i], changes[i].value);
        EXPECT_EQ(Ini(changes[i].key), changes[i].value);
    }
    // The automatic CDDB choice also ends up in a second file, under another key and as "Y"
    // instead of "1". Both copies have to agree.
    EXPECT_EQ(rt::GetIni(".\\DISCAIDE.INI", "Default", "AutomaticMode"), "Y");
    EXPECT_EQ(Ini("Setup"), "1");
    EXPECT_TRUE(messages.Asked().empty());

    // Kept: the next opening shows what was saved.
    bool explorer = false, songs = false;
    std::string key;
    Drive(Preferences, [&] {
        rt::Window* w = WaitWindow("Preferences");
        // The casts are there for isChecked, which a plain widget does not have. QAbstractButton
        // is enough for kPrefSongs, whatever kind of button it is.
        explorer = qobject_cast<QRadioButton*>(w->Widget(kPrefExplorer))->isChecked();
        songs = qobject_cast<QAbstractButton*>(w->Widget(kPrefSongs))->isChecked();
        key = w->GetText(kPrefKeyField);
        Click(w, kPrefCancel);
    });
    EXPECT_TRUE(explorer);
    EXPECT_TRUE(songs);
    // RTrim drops trailing blanks, so an entry padded to its field length still compares equal.
    EXPECT_EQ(rt::RTrim(key), "Mood");
}

TEST_F(PreferencesTest, CancelReloadsTheSettingsAndOtherClosesKeepTheEdits) {
    Put("UDKPrompt", "Custom");
    Put("ShowTips", "1");
    LoadSettings();
    struct Case {
        bool cancel; // else the close box
        const char* prompt;
        rt::Byte showTips;
    };
    // Both rounds type "Mood" and clear ShowTips. Cancel puts the globals back to "Custom" and 1;
    // the close box leaves "Mood" and 0 in them.
    for (const Case& c : {Case{true, "Custom", 1}, Case{false, "Mood", 0}}) {
        SCOPED_TRACE(c.cancel ? "Cancel" : "close box");
        Drive(Preferences, [&] {
            rt::Window* w = WaitWindow("Preferences");
            Type(w, kPrefKeyField, "Mood");
            ShowTab(w, kPrefTabStartUp);
            Click(w, kPrefShowTips);
            // Closing before the click has been handled would test a window without edits.
            WaitFor([] { return ShowTips == 0; }, "the tick");
            if (c.cancel)
                Click(w, kPrefCancel);
            else
                rt::Post(rt::Event::CloseWindow, 0, w->OwnerThread());
        });
        EXPECT_EQ(UDKPrompt.str(), c.prompt);
        EXPECT_EQ(ShowTips, c.showTips);
        // The file keeps its old values either way, so edits kept by the close box live in memory
        // only.
        EXPECT_EQ(Ini("UDKPrompt"), "Custom");
        EXPECT_EQ(Ini("ShowTips"), "1");
        // After the close box the globals still hold the edits; reloading gives a further case the
        // stored values again.
        LoadSettings();
    }
}

TEST_F(PreferencesTest, DateFormatChangeInformsAndYearOnlyAsksEvenWithoutAFormat) {
    struct Case {
        const char* stored;
        const char* pick; // nullptr: left as preselected
        std::vector<std::string> asked;
        const char* written;
    };
    // A message depends on the code changing: d17 to d6 informs, while n4b picked over n4b stays
    // silent. From an empty format, "Year Only" brings both messages and writes n4b. The code d9
    // has no list entry, so nothing is preselected, and it must survive OK unchanged.
    const std::vector<Case> cases = {
        {"d17", "Windows Default", {}, "d17"},
        {"d17", "31/10/1959", {"Information"}, "d6"},
        {"", "Year Only", {"Information", "Basic Format Changed"}, "n4b"},
        {"n4b", "Year Only", {}, "n4b"},
        {"d9", nullptr, {}, "d9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + (c.pick ? c.pick : "(kept)"));
        Put("DateFormat", c.stored);
        LoadSettings();
        calls_.clear();
        // Answers are used in order: OK for "Information", then No for "Basic Format Changed". A
        // fresh script in each round keeps unused answers from reaching the next case.
        rt::ScriptedMessages messages({rt::ButtonOk, rt::ButtonNo});
        Drive(Preferences, [&] {
            rt::Window* w = WaitWindow("Preferences");
            if (c.pick)
                Pick(w, kPrefDate, c.pick);
            Click(w, kPrefOk);
        });
        std::vector<std::string> asked;
        for (const rt::MessageRequest& r : messages.Asked())
            asked.push_back(r.caption);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Ini("DateFormat"), c.written);
        EXPECT_TRUE(calls_.empty()) << "No converts nothing";
    }
}

TEST_F(PreferencesTest, ChosenLogoIsTakenWholeOrRefusedNeverCut) {
    const std::string longPath = "/music/" + std::string(120, 'a') + "/" + std::string(100, 'b') +
                                 "/logo.png"; // 236 characters
    // 1 + 260 + 4 = 265 characters, more than the setting takes, so the old logo must stay as a
    // whole.
    const std::string tooLong = "/" + std::string(260, 'c') + ".png";
    struct Case {
        rt::DialogAnswer answer;
        const char* message; // caption of the message, "" none
        std::string logo;
    };
    // The flag in the answer tells whether a file was chosen. With false the path that comes along
    // must be ignored, and no message appears.
    const std::vector<Case> cases = {
        {{true, longPath}, "", longPath},
        {{true, tooLong}, "Logo", "/old/logo.gif"},
        {{false, "/ignored.png"}, "", "/old/logo.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value.size());
        Put("Logo", "/old/logo.gif");
        LoadSettings();
        rt::ScriptedMessages messages;
        rt::ScriptedDialogs dialogs({c.answer});
        std::string shown;
        Drive(Preferences, [&] {
            rt::Window* w = WaitWindow("Preferences");
            ShowTab(w, kPrefTabLogo);
            Click(w, kPrefLogoBrowse);
            // In the two cases that keep the old logo the entry already shows the expected text,
            // so the last wait alone would pass at once. Waiting for the dialog and then the
            // message first makes sure the browse button has been dealt with before OK.
            WaitFor([&] { return !dialogs.Asked().empty(); }, "the file dialog");
            WaitFor([&] { return c.message[0] == 0 || !messages.Asked().empty(); }, "message");
            WaitFor([&] { return rt::RTrim(w->GetText(kPrefLogo)) == c.logo; }, "the logo");
            Click(w, kPrefOk);
        });
        // An assertion that stops the test, because the next lines index the first request.
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].title, "Choose a File");
        EXPECT_EQ(dialogs.Asked()[0].filter, "All Files|*.*");
        // The dialog starts from the logo in force.
        EXPECT_EQ(dialogs.Asked()[0].value, "/old/logo.gif");
        EXPECT_EQ(messages.Asked().empty() ? "" : messages.Asked()[0].caption, c.message);
        EXPECT_EQ(Logo.str(), c.logo);
        EXPECT_EQ(Ini("Logo"), c.logo);
    }
}

TEST_F(PreferencesTest, HousekeepingButtonsAskAndRunTheirTools) {
    struct Case {
        int button;
        int answer; // 0: nothing asked
        std::vector<std::string> ran;
    };
    // For the mass modifications the answer is the position in "Side/Disc|File Number|Cancel": 1
    // runs SetSideDiscToOne, 2 runs PadSongFileNumbers and 3 runs nothing. The other questions use
    // Yes and No, and the file manager starts without one.
    const std::vector<Case> cases = {
        {kPrefCreateAlbums, rt::ButtonYes, {"CreateAlbumsFromSongs"}},
        {kPrefCreateAlbums, rt::ButtonNo, {}},
        {kPrefTestLinks, rt::ButtonYes, {"TestLinkIntegrity"}},
        {kPrefTestLinks, rt::ButtonNo, {}},
        {kPrefMassModifications, 1, {"SetSideDiscToOne"}},
        {kPrefMassModifications, 2, {"PadSongFileNumbers"}},
        {kPrefMassModifications, 3, {}},
        {kPrefFileManager, 0, {"FileManager"}},
    };
    for (const Case& c : cases) {
        // Button and answer folded into one number, which tells apart the rows that share a
        // button.
        SCOPED_TRACE(c.button * 10 + c.answer);
        calls_.clear();
        rt::ScriptedMessages messages({c.answer});
        Drive(Preferences, [&] {
            rt::Window* w = WaitWindow("Preferences");
            ShowTab(w, kPrefTabHousekeeping);
            Click(w, c.button);
            WaitFor([&] { return c.answer == 0 || !messages.Asked().empty(); }, "question");
            Click(w, kPrefCancel);
        });
        EXPECT_EQ(calls_, c.ran);
        ASSERT_EQ(messages.Asked().size(), c.answer == 0 ? 0u : 1u);
        if (c.answer == 0)
            continue;
        const rt::MessageRequest& r = messages.Asked()[0];
        if (c.button == kPrefMassModifications) {
            EXPECT_EQ(r.caption, "Mass Modifications");
            EXPECT_EQ(r.custom, "Side/Disc|File Number|Cancel");
            EXPECT_EQ(r.defaultButton, 1);
        } else {
            EXPECT_EQ(r.caption, "Housekeeping");
            // No is the default where a tool works on the whole collection, so pressing Enter does
            // not start it.
            EXPECT_EQ(r.defaultButton, rt::ButtonNo);
        }
    }
}

TEST_F(PreferencesTest, SetupWizardTakesOverUntilItHasBeenFinished) {
    // Stands in for the real wizard under the name it is called by, leaving just a record in
    // calls_.
    RegisterProcedure("SetupWizard", [this] { Record("SetupWizard"); });
    // Never finished: the wizard instead of the window.
    SetupWizardComplete = 0;
    // The lambda is empty because no preferences window is expected; Drive merely has to come
    // back.
    Drive(Preferences, [] {});
    EXPECT_EQ(calls_, std::vector<std::string>{"SetupWizard"});

    // From the window: a change request, and the window closes without writing.
    calls_.clear();
    requests_.clear();
    SetupWizardComplete = 1;
    bool preferencesSeen = false;
    Drive(Preferences, [&] {
        rt::Window* w = WaitWindow("Preferences");
        preferencesSeen = w != nullptr;
        Type(w, kPrefKeyField, "Mood");
        Click(w, kPrefUseWizard);
    });
    EXPECT_TRUE(preferencesSeen);
    EXPECT_EQ(calls_, std::vector<std::string>{"SetupWizard"});
    EXPECT_EQ(requests_, std::vector<rt::Long>{ChangeRequest});
    // "<missing>" is what Ini gives for a key that is not in the file, so the typed "Mood" was
    // never written.
    EXPECT_EQ(Ini("UDKPrompt"), "<missing>");
}

} // namespace

namespace {

// A settings file that cannot be written: the user hears of it instead of believing the
// choices were saved, and they stay in effect for this run.
TEST_F(PreferencesTest, SavingToAnUnwritableFileSaysSo) {
    // A plain file takes the place of a folder, so no path below it can be opened, whatever rights
    // the user running the test has.
    std::ofstream(dir_ / "not-a-folder") << "x";
    struct Case {
        const char* name;
        std::function<void()> procedure;
        std::function<void(rt::Window*)> finish;
        const char* title;
        int keyField;
    };
    const std::vector<Case> cases = {
        {"preferences", Preferences, [](rt::Window* w) { Click(w, kPrefOk); }, "Preferences",
         kPrefKeyField},
        {"setup wizard", SetupWizard,
         [](rt::Window* w) {
             // Finish is shown on the last page only, so the pages are walked one at a time, each
             // click waiting for its page.
             for (int page = 2; page <= kWizardPages; ++page) {
                 Click(w, kWizardNext);
                 WaitFor([&] { return w->Choice(kWizardSheet) == page; }, "the page");
             }
             Click(w, kWizardFinish);
         },
         "Setup Wizard", kWizardKeyField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFileName = (dir_ / "not-a-folder" / "DIDod98.INI").string();
        LoadSettings();
        // Loading from a path without a file cannot supply this flag, and without it Preferences
        // would turn to the wizard.
        SetupWizardComplete = 1;
        rt::ScriptedMessages messages;
        Drive(c.procedure, [&] {
            rt::Window* w = WaitWindow(c.title);
            Type(w, c.keyField, "Mood");
            c.finish(w);
        });
        // Put back before the first assertion, which may leave the test early and would otherwise
        // pass the unusable path on to later tests.
        SettingsFileName = kSettingsFile;
        ASSERT_EQ(messages.Asked().size(), 1u);
        EXPECT_EQ(messages.Asked()[0].caption, "Settings Not Saved");
        EXPECT_NE(messages.Asked()[0].text.find("not-a-folder"), std::string::npos);
        EXPECT_EQ(UDKPrompt.str(), "Mood");
    }
}

} // namespace
