// The submission wizard driven as a user does: the default album, the steps and their
// buttons, the category preset and mapping, the refused entries, the CD check and what
// Finish writes.
#include "core/calling.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "entry/read_cd_information.h"
#include "entry/send_mci_command.h"
#include "entry/submission_wizard.h"
#include "submission_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <cstdlib>
#include <functional>

namespace {

using namespace tdp;
using namespace subtest;
using uitest::Click;
using uitest::Type;
using uitest::WaitFor;

// Lets the other threads run until `ready` holds or `ms` have passed; the mailer takes its
// time.
bool WaitUpTo(const std::function<bool()>& ready, const char* what, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        // A time-out marks the test as failed but does not stop it, so the caller goes on and can
        // still cancel the wizard.
        if (t.elapsed() > ms) {
            ADD_FAILURE() << "timed out waiting for " << what;
            return false;
        }
        rt::Yield();
    }
    return true;
}

// Adds a category with id 1 and a replacement for the album list to the catalogue, and offers a
// user's actions as small static helpers on the open window. Run opens the wizard and calls the
// test's function beside it, which is where the helpers belong.
class Wizard : public SubmissionDir {
protected:
    void SetUp() override {
        SubmissionDir::SetUp();
        fs::create_directories("config");
        ::setenv("XDG_CONFIG_HOME", (fs::current_path() / "config").c_str(), 1);
        SettingsFileName = kSettingsFile;
        PositionFileName = kPositionFile;
        FileUse use{&Categories};
        use.Open();
        Categories.Clear();
        CAT.CategoryID = 1;
        CAT.Category = "Jazz";
        ASSERT_EQ(Categories.Add(), 0);
        // The lambda reads pick_ when the list is called, so a test may change it before each
        // click on the select button.
        RegisterProcedure(kSelectAlbum, [this] { SelectAlbumStandIn(); });
    }

    // The album list stand-in: picks album `pick_`, or is cancelled when it is 0.
    void SelectAlbumStandIn() {
        ProcedureScope scope;
        // Returning without the completed response is what makes the call look cancelled; ALB is
        // left as it was.
        if (pick_ == 0)
            return;
        Album.Clear();
        ALB.AlbumID = pick_;
        ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        scope.Respond(ResponseCompleted);
    }

    // The identifier of the disc in the drive.
    std::string DiscIdentifier() {
        // The quick read leaves its result in ALB, from where the identifier is copied. The album
        // buffer is overwritten by this, so it is called before the albums are added.
        std::string id;
        uitest::RunProgram([&] {
            ReadCDInformation(kSilentQuickRead, 0);
            id = ALB.CDIdentifier.str();
        });
        // Taking the messages empties the list, so those of this read do not count in the test's
        // own checks.
        Shown();
        return id;
    }
    // Reads the whole record before changing one field, so Put writes the other fields back as
    // they were. The album stays in ALB afterwards.
    void SetIdentifier(rt::Long album, const std::string& identifier) {
        FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = album;
        ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        ALB.CDIdentifier = identifier;
        ASSERT_EQ(Album.Put(), 0);
    }

    // Runs the wizard while `user` drives it; a wizard still open when `user` is done is
    // cancelled and fails the test.
    void Run(std::function<void(rt::Window*)> user) {
        uitest::RunProgram([&] {
            // Started before the wizard, because CDDBSubmissionWizard returns only when its window
            // has closed; the function then finds the window by its title.
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("Update Album");
                if (!w)
                    return;
                user(w);
                // A click on Finish or Cancel takes some turns of the other threads to close the
                // window, so it gets up to 500 before it counts as still open.
                for (int i = 0; i < 500 && uitest::Titled("Update Album") == w; ++i)
                    rt::Yield();
                if (uitest::Titled("Update Album") == w) {
                    ADD_FAILURE() << "the wizard is still open";
                    // Without this the wizard would go on waiting for a user and the test would
                    // never end.
                    Click(w, kSubmissionCancel);
                }
            });
            CDDBSubmissionWizard();
        });
    }
    static int Step(rt::Window* w) { return w->Choice(kSubmissionSheet); }
    static void Next(rt::Window* w) {
        Click(w, kSubmissionNext);
        rt::Yield();
    }
    // Goes one step at a time with Next or Back. A wizard that refuses to leave a step uses up the
    // 8 tries and fails the check instead of looping for ever. ASSERT returns from this helper
    // only, so the calling test goes on.
    static void GoTo(rt::Window* w, int step) {
        for (int tries = 0; Step(w) != step && tries < 8; ++tries) {
            Click(w, Step(w) < step ? kSubmissionNext : kSubmissionBack);
            rt::Yield();
        }
        ASSERT_EQ(Step(w), step);
    }
    // Setting the index from code does not send activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand after the index is set.
    static void Pick(rt::Window* w, const std::string& text) {
        auto* drop = qobject_cast<QComboBox*>(w->Widget(kSubmissionCategory));
        ASSERT_NE(drop, nullptr);
        const int i = drop->findText(QString::fromStdString(text));
        ASSERT_GE(i, 0) << text;
        drop->setCurrentIndex(i);
        emit drop->activated(i);
    }
    static std::string Category(rt::Window* w) {
        auto* drop = qobject_cast<QComboBox*>(w->Widget(kSubmissionCategory));
        return drop ? drop->currentText().toStdString() : "<no drop list>";
    }
    // The window closes only after the mailer is done, hence the long wait instead of a few
    // yields.
    static void Finish(rt::Window* w) {
        Click(w, kSubmissionFinish);
        WaitUpTo([&] { return uitest::Titled("Update Album") != w; }, "the wizard to close");
    }
    // Fills step 2 with usable entries.
    static void Addresses(rt::Window* w, const std::string& email = "me@example.org",
                          const std::string& server = "smtp.example.org") {
        GoTo(w, 2);
        Type(w, kSubmissionEmail, email);
        Type(w, kSubmissionServer, server);
    }

    // Returns the whole "key=value" lines of the [Settings] section in file order, so a comparison
    // covers the values and the order of writing too. A file that does not exist gives an empty
    // list.
    static std::vector<std::string> Keys(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> keys;
        bool settings = false;
        for (std::string line; std::getline(in, line);) {
            // getline splits at LF and leaves the CR on the line, which would spoil the comparison
            // with "[Settings]" and the values.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Every section line sets the flag anew, so keys of a section after [Settings] are
            // left out.
            if (!line.empty() && line[0] == '[')
                settings = line == "[Settings]";
            else if (settings && line.find('=') != std::string::npos)
                keys.push_back(line);
        }
        return keys;
    }
    static fs::path SettingsPath() { return rt::IniFilePath(kSettingsFile); }

    rt::Long pick_ = 0;
};

// The wizard opens with the album whose identifier is that of the disc in the drive, and without a
// disc with the one added last. A cancelled choice keeps the album shown.
TEST_F(Wizard, DefaultAlbumAndTheChoiceOfAnother) {
    const std::string disc = DiscIdentifier();
    AddAlbum(1, "Disc Artist", "On The Disc");
    AddAlbum(2, "Last Artist", "Last Added");
    AddAlbum(3, "Picked Artist", "Picked");
    // The match is the album added first, so it cannot be mistaken for the default without a disc,
    // which is the third.
    SetIdentifier(1, disc);

    struct Case {
        const char* name;
        bool discInDrive;
        rt::Long pick; // then "Select a Different Album" picks this one (0: cancels)
        std::string first, second;
    };
    const Case cases[] = {
        {"disc in the drive", true, 3, "On The Disc", "Picked"},
        {"no disc", false, 0, "Picked", "Picked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drive().SetToc(c.discInDrive ? std::optional(cdtest::Disc({"04:00:00", "03:00:00"}))
                                     : std::nullopt);
        pick_ = c.pick;
        std::string first, second;
        // The texts are read while the window is open and compared once it is closed.
        Run([&](rt::Window* w) {
            first = w->GetText(kSubmissionAlbum);
            Click(w, kSubmissionSelectAlbum);
            rt::Yield();
            second = w->GetText(kSubmissionAlbum);
            Click(w, kSubmissionCancel);
        });
        EXPECT_EQ(rt::RTrim(first), c.first);
        EXPECT_EQ(rt::RTrim(second), c.second);
        EXPECT_TRUE(Shown().empty()) << "the silent read says nothing";
        // "Cancel" writes nothing
        EXPECT_FALSE(fs::exists(SettingsPath()));
        EXPECT_FALSE(fs::exists(kSubmissionFile.data()));
    }
}

// Without an album the wizard shows two messages and closes by itself, with no click from the
// user.
TEST_F(Wizard, EmptyAlbumFileClosesTheWizard) {
    bool opened = false;
    uitest::RunProgram([&] {
        rt::Start([&] {
            // The wizard is gone before the user could do anything.
            for (int i = 0; i < 200 && !opened; ++i) {
                // The window may be gone before it is seen, so not seeing it is no failure; once
                // seen, it has to close.
                opened = uitest::Titled("Update Album") != nullptr;
                if (opened)
                    WaitFor([] { return uitest::Titled("Update Album") == nullptr; }, "close");
                rt::Yield();
            }
        });
        CDDBSubmissionWizard();
    });
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    // Only the fixed parts of the messages are compared; what stands between them is left open.
    EXPECT_EQ(shown[0].rfind("Error ", 0), 0u);
    EXPECT_NE(shown[0].find(": No albums in database.\r"), std::string::npos);
    EXPECT_NE(shown[1].find(": Error retrieving default album.\r"), std::string::npos);
}

// Goes through the four steps forwards, back once and forwards again. Finish must be enabled on
// the last step only, and both settings files must hold their keys in the order given.
TEST_F(Wizard, StepsButtonsPresetAndFinishWritesInOrder) {
    // Adding 2 skips the leading ".\" and leaves the plain name in the current folder.
    fs::remove(kLookupIniFile.data() + 2); // ".\DISCAIDE.INI" as a fresh file
    struct Case {
        const char* category; // the album's; nullptr: one that is not in the file
        const char* preset;
        const char* chosen; // nullptr: the preset stays
        const char* mapped;
    };
    // The preset is the album's category in the album's own letter case, as "JAZZ" shows. A
    // category the list does not offer, or a missing record, gives "Rock".
    const Case cases[] = {
        {"Jazz", "Jazz", "New Age", "newage"},
        {"JAZZ", "JAZZ", "Misc", "misc"},
        {"Polka", "Rock", nullptr, "rock"},
        {nullptr, "Rock", "Jazz", "jazz"},
    };
    rt::Long album = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category ? c.category : "none");
        fs::remove(SettingsPath());
        // SetUp put keys of its own in this file. With it gone, the list compared below holds the
        // wizard's keys alone, in the wizard's order.
        fs::remove(kLookupIniFile.data() + 2);
        fs::remove("ran.txt");
        // There is one category record, and it is given the case's name, so the albums of these
        // cases can use id 1 throughout.
        if (c.category) {
            FileUse use{&Categories};
            use.Open();
            CAT.CategoryID = 1;
            ASSERT_EQ(Categories.Get(CAT_KeyCategoryID), 0);
            CAT.Category = c.category;
            ASSERT_EQ(Categories.Put(), 0);
        }
        ++album;
        // Category 9 is never added, which makes the album point to a missing record.
        AddAlbum(album, "Smith, John", "Album " + std::to_string(album), "1001d002 1 150 466",
                 c.category ? 1 : 9);
        AddSongs(album, {{1, "One"}});
        std::vector<bool> finishEnabled;
        std::string preset;
        Run([&](rt::Window* w) {
            finishEnabled.push_back(!w->Disabled(kSubmissionFinish));
            EXPECT_TRUE(w->Disabled(kSubmissionBack));
            Addresses(w, "me@example.org", "smtp.example.org");
            finishEnabled.push_back(!w->Disabled(kSubmissionFinish));
            GoTo(w, 3);
            finishEnabled.push_back(!w->Disabled(kSubmissionFinish));
            preset = Category(w);
            if (c.chosen)
                Pick(w, c.chosen);
            GoTo(w, 4);
            finishEnabled.push_back(!w->Disabled(kSubmissionFinish));
            EXPECT_TRUE(w->Disabled(kSubmissionNext));
            // Going back from the last step must disable Finish again; this is the fifth reading.
            GoTo(w, 3);
            finishEnabled.push_back(!w->Disabled(kSubmissionFinish));
            GoTo(w, 4);
            auto* spin = qobject_cast<QSpinBox*>(w->Widget(kSubmissionRevision));
            ASSERT_NE(spin, nullptr);
            // A number other than the 0 of SetUp, so its place in the settings file and in the
            // sent header must come from this control.
            spin->setValue(3);
            Finish(w);
        });
        EXPECT_EQ(finishEnabled, (std::vector<bool>{false, false, false, true, false}));
        EXPECT_EQ(preset, c.preset);
        const std::string shown = c.chosen ? c.chosen : c.preset;
        // The user's settings keep the category as shown, such as "New Age", while DISCAIDE.INI
        // gets the database's word, "newage", and the revision.
        EXPECT_EQ(Keys(SettingsPath()),
                  (std::vector<std::string>{"CDDBCategory=" + shown, "EmailAddress=me@example.org",
                                            "SMTPServer=smtp.example.org"}));
        EXPECT_EQ(
            Keys("DISCAIDE.INI"),
            (std::vector<std::string>{"EmailAddress=me@example.org", "SMTPServer=smtp.example.org",
                                      std::string("CDDBCategory=") + c.mapped, "Revision=3"}));
        EXPECT_EQ(MailerRuns(), 1);
        const auto sent = FileLines("sent.txt");
        EXPECT_NE(std::find(sent.begin(), sent.end(),
                            std::string("Subject: cddb ") + c.mapped + " 1001d002"),
                  sent.end());
        EXPECT_NE(std::find(sent.begin(), sent.end(), "# Revision: 3"), sent.end());
        EXPECT_TRUE(Shown().empty());
    }
}

// A refused entry brings the wizard back to step 2 with the focus on that entry, before any
// settings are written or the mailer is started.
TEST_F(Wizard, EntriesThatCannotGoOutKeepTheWizardOpen) {
    AddAlbum(1, "Smith, John", "Album", "1001d002 1 150 466");
    AddSongs(1, {{1, "One"}});
    struct Case {
        const char* email;
        const char* server;
        int focus; // 0: accepted
    };
    // The placeholder is found inside a longer text but only in capitals, so "changeme" passes. A
    // server of blanks counts as empty, and an address may hold no blank, angle bracket or control
    // character.
    const Case cases[] = {
        {"me@example.org", "smtp.CHANGEME.example.invalid", kSubmissionServer},
        {"CHANGEME@example.invalid", "smtp.example.org", kSubmissionEmail},
        {"me@example.org", "   ", kSubmissionServer},
        {"", "smtp.example.org", kSubmissionEmail},
        {"me @example.org", "smtp.example.org", kSubmissionEmail},
        {"<me@example.org>", "smtp.example.org", kSubmissionEmail},
        {"me@example.org\x01", "smtp.example.org", kSubmissionEmail},
        // A mail header and the mail server's commands carry ASCII only.
        {"jos\xC3\xA9@example.org", "smtp.example.org", kSubmissionEmail},
        {"changeme@example.org", "smtp.Changeme.example.org", 0}, // other letter case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email + std::string(" / ") + c.server);
        fs::remove(SettingsPath());
        fs::remove("ran.txt");
        int focus = -1, step = 0;
        bool open = false;
        Run([&](rt::Window* w) {
            Addresses(w, c.email, c.server);
            // Next lets the entry through, so the last step is reached with a bad one too; the
            // check comes with Finish.
            GoTo(w, 4);
            Click(w, kSubmissionFinish);
            // Refused, the wizard shows the entry's step; accepted, it closes.
            WaitUpTo([&] { return uitest::Titled("Update Album") != w || Step(w) == 2; },
                     "an answer to Finish");
            open = uitest::Titled("Update Album") == w;
            if (open) {
                focus = w->Focus();
                step = Step(w);
                // A refused wizard stays open, and Run would report that as a failure of its own.
                Click(w, kSubmissionCancel);
            }
        });
        if (c.focus) {
            EXPECT_TRUE(open);
            EXPECT_EQ(focus, c.focus);
            EXPECT_EQ(step, 2);
            // The file was removed before this case, so finding it would mean that this Finish
            // wrote it.
            EXPECT_FALSE(fs::exists(SettingsPath())) << "nothing written";
            EXPECT_EQ(MailerRuns(), 0);
        } else {
            EXPECT_FALSE(open);
            EXPECT_EQ(MailerRuns(), 1);
        }
    }
    // The defaults hold the placeholder: a wizard left as it opened sends nothing.
    fs::remove(SettingsPath());
    bool open = false;
    Run([&](rt::Window* w) {
        GoTo(w, 4);
        Click(w, kSubmissionFinish);
        WaitUpTo([&] { return uitest::Titled("Update Album") != w || Step(w) == 2; }, "step 2");
        open = uitest::Titled("Update Album") == w;
        // Once the wizard has closed, its window must not be used any more; the check after Run
        // then reports the failure.
        if (!open)
            return;
        EXPECT_EQ(w->GetText(kSubmissionServer), kPlaceholderServer);
        EXPECT_EQ(w->GetText(kSubmissionEmail), kPlaceholderAddress);
        Click(w, kSubmissionCancel);
    });
    EXPECT_TRUE(open);
}

// Covers three outcomes of the disc check on step 1: another disc keeps the wizard there, a
// missing disc lets it go on with the album's own data, and the matching disc supplies the id,
// offsets and length.
TEST_F(Wizard, CdCheckAnotherDiscNoDiscAndTheAlbumsOwnDisc) {
    const std::string disc = DiscIdentifier();
    // No query text: the check reads the disc.
    AddAlbum(1, "Smith, John", "Album");
    AddSongs(1,
             {{1, "One", "Smith, John", "", 1, "150"}, {2, "Two", "Smith, John", "", 1, "18150"}});
    // Differs from the identifier of the disc in the drive, which is what the first Next must
    // notice.
    SetIdentifier(1, "other disc id");
    {
        FileUse use{&Album};
        use.Open();
        ALB.AlbumID = 1;
        ASSERT_EQ(Album.Get(ALB_KEYALBUMID), 0);
        // The id and the total time differ from those of the disc in the drive, so values taken
        // from the disc by mistake would show up.
        ALB.XCCD = "aaaa0001";
        ALB.TotalTime = 41850;
        ASSERT_EQ(Album.Put(), 0);
    }
    AddAlbum(2, "Someone Else", "Other Album", "bbbb0002 1 150 100");

    // Another disc: back on step 1, and nothing of that disc stays in the album buffer.
    std::vector<int> steps;
    AlbumRecord after;
    Run([&](rt::Window* w) {
        pick_ = 1;
        Click(w, kSubmissionSelectAlbum);
        rt::Yield();
        Next(w);
        steps.push_back(Step(w));
        // Copied at once, because ALB is shared and the reads further down overwrite it.
        after = ALB;
        // No disc at all: the read's message, then on to step 2; the songs give the offsets.
        Drive().SetToc(std::nullopt);
        Next(w);
        steps.push_back(Step(w));
        Addresses(w);
        // Another window reads another album into the shared buffer meanwhile.
        Album.Clear();
        // Finish has to send album 1 although the buffer now holds album 2; the lines checked
        // after the run carry the id and title of album 1.
        ALB.AlbumID = 2;
        Album.Get(ALB_KEYALBUMID);
        GoTo(w, 4);
        Finish(w);
    });
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(after.CDIdentifier, "other disc id");
    EXPECT_EQ(after.XCCD, "aaaa0001");
    EXPECT_EQ(after.TotalTime, 41850);
    EXPECT_TRUE(after.CDDBSTRING.empty());
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Information Required: To submit this CD, more information is "
                           "required.  Insert the selected CD, and press the Next button again.",
                           "Error: CD player not ready."}));
    auto sent = FileLines("sent.txt");
    // Holds sent by reference, so it looks at the new lines once sent is read again in the second
    // half.
    auto has = [&](const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    };
    EXPECT_TRUE(has("DISCID=aaaa0001"));
    EXPECT_TRUE(has("DTITLE=John Smith / Album"));
    EXPECT_TRUE(has("#  18150"));
    // The total time of 41850 is 418.5 seconds; the whole part plus 2 gives 420.
    EXPECT_TRUE(has("# Disc length: 420 seconds"));

    // The album's own disc: its id, offsets and length go out, though the album was never
    // saved with them.
    SetIdentifier(1, disc);
    // Tracks of four and three minutes: at 75 frames a second the second one starts at 150 + 240 *
    // 75 = 18150, and 420 seconds plus the 2 before the first track make 422. In the id 0a01a402,
    // 01a4 is 420 in hex and 02 the number of tracks.
    Drive().SetToc(cdtest::Disc({"04:00:00", "03:00:00"}));
    // Otherwise the copy from the first run could be read again if the mailer did not start.
    fs::remove("sent.txt");
    Run([&](rt::Window* w) {
        pick_ = 1;
        Click(w, kSubmissionSelectAlbum);
        rt::Yield();
        Next(w);
        EXPECT_EQ(Step(w), 2);
        Addresses(w);
        GoTo(w, 4);
        Finish(w);
    });
    EXPECT_TRUE(Shown().empty());
    sent = FileLines("sent.txt");
    EXPECT_TRUE(has("DISCID=0a01a402"));
    EXPECT_TRUE(has("#  18150"));
    EXPECT_TRUE(has("# Disc length: 422 seconds"));
}

// The wizard reads the disc on Next. If the device was open before that, the wizard must leave it
// open, since closing it would take it away from the player.
TEST_F(Wizard, DeviceHeldByThePlayerStaysOpen) {
    AddAlbum(1, "Smith, John", "Album");
    ASSERT_EQ(SendMCICommand("open cdaudio shareable"), "1"); // the player's
    Run([&](rt::Window* w) {
        Next(w);
        Click(w, kSubmissionCancel);
    });
    // The device answers with its 2 tracks only while it is open. The test opened it, so the test
    // closes it afterwards.
    EXPECT_EQ(SendMCICommand("status cdaudio number of tracks"), "2") << "still open";
    SendMCICommand("close cdaudio");
}

// Letter case does not matter, "New Age" is known with and without its blank, and both the short
// and the long form of "Misc" give "misc". An unknown or empty category also becomes "misc",
// unlike the wizard's preset, which falls back to "Rock".
TEST(SubmissionCategories, DatabaseNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Rock", "rock"},      {"Soundtrack", "soundtrack"},
        {"Misc", "misc"},      {"miscellaneous", "misc"},
        {"New Age", "newage"}, {"NEWAGE", "newage"},
        {"Jazz", "jazz"},      {"Folk", "folk"},
        {"Polka", "misc"},     {"", "misc"},
    };
    for (auto [chosen, written] : cases)
        EXPECT_EQ(DatabaseCategory(chosen), written) << chosen;
}

} // namespace
