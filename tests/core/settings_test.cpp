// The settings loader: defaults, number and text settings, and the report choices every load
// resets.
#include "core/settings.h"
#include "runtime/ini/ini.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, std::string>;

// Every loaded global as text, under its key.
Values Loaded() {
    using namespace tdp;
    // One helper serves the byte globals and CDTimer, which can be negative (-40 in a case below),
    // so the parameter is a signed long.
    auto n = [](long v) { return std::to_string(v); };
    // The tests compare this map whole, so a load that disturbs another setting fails as well as
    // one that misreads its own. ReportStyle, SelectedOrAll and ReportPreviewFlag are left out;
    // the reset test reads them directly.
    return {
        {"SU_Albums", n(SU_Albums)},
        {"SU_Songs", n(SU_Songs)},
        {"SU_Playlists", n(SU_Playlists)},
        {"SU_Labels", n(SU_Labels)},
        {"AutoAddToAlbums", AutoAddToAlbums.str()},
        {"AddMode", AddMode.str()},
        {"LabelArtistTitleOrder", LabelArtistTitleOrder.str()},
        {"GLO:Delimiter", GLO_Delimiter.str()},
        {"UDKPrompt", UDKPrompt.str()},
        {"NotesLabel", NotesLabel.str()},
        {"DateFormat", DateFormat.str()},
        {"Logo", Logo.str()},
        {"ForcePreview", n(ForcePreview)},
        {"UseLog", n(UseLog)},
        {"Interface", Interface.str()},
        {"CDTimer", n(CDTimer)},
        {"SetupWizardComplete", n(SetupWizardComplete)},
        {"DefaultWizardCompilation", n(DefaultWizardCompilation)},
        {"SaveLastTab", n(SaveLastTab)},
        {"AltCasFmt", n(AltCasFmt)},
        {"DbgMode", n(DbgMode)},
        {"ShowTips", n(ShowTips)},
        {"CDDBAutomaticMode", n(CDDBAutomaticMode)},
    };
}

// Holds the same keys as Loaded(): maps compare by key and value, so a setting added to one needs
// its entry in the other. Tests copy this and change the entries they write to the file.
const Values kDefaults = {
    {"SU_Albums", "0"},
    {"SU_Songs", "0"},
    {"SU_Playlists", "0"},
    {"SU_Labels", "0"},
    {"AutoAddToAlbums", "1"},
    {"AddMode", "1"},
    {"LabelArtistTitleOrder", "1"},
    {"GLO:Delimiter", "."},
    {"UDKPrompt", "Custom"},
    {"NotesLabel", "Notes"},
    {"DateFormat", ""},
    {"Logo", ""},
    {"ForcePreview", "0"},
    {"UseLog", "0"},
    {"Interface", "Standard"},
    {"CDTimer", "150"},
    {"SetupWizardComplete", "0"},
    {"DefaultWizardCompilation", "0"},
    {"SaveLastTab", "1"},
    {"AltCasFmt", "0"},
    {"DbgMode", "0"},
    {"ShowTips", "1"},
    {"CDDBAutomaticMode", "0"},
};

// Leftovers from an earlier load that a load must overwrite, every one.
void Scribble() {
    using namespace tdp;
    // 77 is neither a default nor an expected value in these tests, so a global that a load skips
    // shows up. CDTimer is set apart because the list holds pointers to rt::Byte.
    for (rt::Byte* b : {&SU_Albums, &SU_Songs, &SU_Playlists, &SU_Labels, &ForcePreview, &UseLog,
                        &SetupWizardComplete, &DefaultWizardCompilation, &SaveLastTab, &AltCasFmt,
                        &DbgMode, &ShowTips, &CDDBAutomaticMode, &ReportPreviewFlag})
        *b = 77;
    CDTimer = 77;
    AutoAddToAlbums = AddMode = LabelArtistTitleOrder = UDKPrompt = NotesLabel = "x";
    // One character fits even GLO_Delimiter, which keeps just the first of "-:" in the width test,
    // and "x" is no text default.
    GLO_Delimiter = DateFormat = Logo = Interface = "x";
    ReportStyle = SelectedOrAll = "x";
}

// A private settings folder; the settings file name as the program sets it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in the buffer itself, so the path is held in a string that
        // can be written to.
        std::string tmpl = (fs::temp_directory_path() / "tdp-settings-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        // Copied before the setenv below, which may invalidate the pointer getenv gave.
        if (const char* x = std::getenv("XDG_CONFIG_HOME"))
            oldXdg_ = x;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        // One test points this global at another file, and it outlives the fixture, so it is set
        // both before and after a test.
        tdp::SettingsFileName = tdp::kSettingsFile;
        Scribble();
    }
    // An empty oldXdg_ means there was nothing to put back, so the variable is removed instead of
    // being set to an empty text.
    void TearDown() override {
        if (oldXdg_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        tdp::SettingsFileName = tdp::kSettingsFile;
        fs::remove_all(root_);
    }
    // Writes the settings file from raw lines, replacing any earlier one.
    void WriteSettings(const std::string& text, const char* name = "DIDod98.INI") {
        // The folder is made here and not in SetUp, because the first test checks that a load
        // without a file creates no folder.
        fs::create_directories(root_ / "tunedeck");
        // The unnamed stream is closed at the end of the statement, so the text is written out
        // before a load reads it.
        std::ofstream(root_ / "tunedeck" / name, std::ios::binary) << text;
    }

    fs::path root_;
    std::string oldXdg_;
};

TEST_F(SettingsTest, FirstStartWithoutAFileGivesTheDefaultsAndWritesNothing) {
    tdp::LoadSettings();
    EXPECT_EQ(Loaded(), kDefaults);
    EXPECT_EQ(tdp::SetupWizardComplete, 0); // so the set-up wizard runs
    EXPECT_FALSE(fs::exists(root_ / "tunedeck"));

    // A file with other sections only, or an empty [Settings], is no different.
    WriteSettings("[Global Settings]\nVersion=2.04\n[Settings]\n");
    // Without this the defaults of the first load would still be in the globals, and a load that
    // set nothing would pass.
    Scribble();
    tdp::LoadSettings();
    EXPECT_EQ(Loaded(), kDefaults);
}

TEST_F(SettingsTest, NumberSettingsTakeTheLeadingNumberAndWrap) {
    struct Case {
        const char* line;
        const char* key;
        const char* loaded;
    };
    // Expected values are the number reduced to the width of its global. In a byte 256 gives 0,
    // 257 gives 1 and -1 gives 255, so SU_Albums=256 reads as off; CDTimer is wider and signed,
    // and keeps -40.
    const Case cases[] = {
        {"SU_Songs=2", "SU_Songs", "2"}, // any non-zero value opens the browse
        {"SU_Songs=abc", "SU_Songs", "0"},
        {"SU_Songs=", "SU_Songs", "0"},
        {"SU_Albums=256", "SU_Albums", "0"},
        {"SU_Albums=257", "SU_Albums", "1"},
        {"SU_Labels=-1", "SU_Labels", "255"},
        {"SU_Playlists= 3 ", "SU_Playlists", "3"},
        {"ShowTips=0", "ShowTips", "0"},
        {"ShowTips=", "ShowTips", "0"}, // present but empty: 0, not the default 1
        {"SaveLastTab=1.9", "SaveLastTab", "1"},
        {"CDTimer=12abc", "CDTimer", "12"},
        {"CDTimer=abc", "CDTimer", "0"},
        {"CDTimer=-40", "CDTimer", "-40"},
        {"CDTimer=4294967446", "CDTimer", "150"},              // 2^32 + 150
        {"setupwizardcomplete=1", "SetupWizardComplete", "1"}, // keys ignore case
    };
    for (const Case& c : cases) {
        WriteSettings(std::string("[Settings]\n") + c.line + "\n");
        Scribble();
        tdp::LoadSettings();
        // Starting from the defaults also proves that the absent keys get theirs when another key
        // is present.
        Values expected = kDefaults;
        expected[c.key] = c.loaded;
        EXPECT_EQ(Loaded(), expected) << c.line;
    }
}

TEST_F(SettingsTest, TextSettingsAreCutAtTheirWidthAndKeptAsWritten) {
    const std::string logo(300, 'L');
    // The lower-case section and delimiter key are found all the same, as names are matched
    // without regard to case, while values keep theirs.
    WriteSettings("[settings]\n"
                  "AutoAddToAlbums=123456789012345678901234\n"
                  "AddMode=c\n"
                  "glo:delimiter=-:\n"
                  "UDKPrompt=Catalogue number of the pressing\n"
                  "NotesLabel=Anmerkungen für DJ-Abende\n"
                  "DateFormat=d17-xyz\n"
                  "Interface=explorer\n"
                  "Logo=" +
                  logo + "\n");
    tdp::LoadSettings();
    Values expected = kDefaults;
    expected["AutoAddToAlbums"] = "12345678901234567890";
    expected["AddMode"] = "c";
    expected["GLO:Delimiter"] = "-";
    // The width is 24. str() leaves off the closing blank, while Padded() below still counts it.
    expected["UDKPrompt"] = "Catalogue number of the"; // the 24th is a blank
    // The width counts characters, not bytes: ü takes two bytes in UTF-8, so a cut at 20 bytes
    // would lose the final A.
    expected["NotesLabel"] = "Anmerkungen für DJ-A";   // 20 characters, 21 bytes
    expected["DateFormat"] = "d17-xy";
    expected["Logo"] = std::string(255, 'L');
    expected["Interface"] = "explorer";
    EXPECT_EQ(Loaded(), expected);
    // The frame picks the explorer views only for "Explorer" as written.
    EXPECT_FALSE(tdp::Interface == "Explorer");
    // The padded width is what reports and labels print.
    EXPECT_EQ(tdp::UDKPrompt.Padded().size(), 24u);
}

TEST_F(SettingsTest, EveryLoadResetsTheReportChoicesAndRereadsTheFileItNames) {
    WriteSettings("[Settings]\nShowTips=0\nInterface=Explorer\n");
    WriteSettings("[Settings]\nShowTips=1\nDateFormat=n4b\n", "Other.ini");

    tdp::LoadSettings();
    EXPECT_EQ(tdp::ReportStyle.str(), "Standard");
    EXPECT_EQ(tdp::SelectedOrAll.str(), "All");
    EXPECT_EQ(tdp::ReportPreviewFlag, 1);
    EXPECT_EQ(tdp::ShowTips, 0);
    EXPECT_TRUE(tdp::Interface == "Explorer");

    // A window writes its key, then reloads: the change is seen at once.
    ASSERT_TRUE(rt::PutIni(tdp::SettingsFileName.str(), tdp::kSettingsSection, "ShowTips", "1"));
    // Changed by hand so that the second load has something to reset.
    tdp::ReportStyle = "Brief";
    tdp::SelectedOrAll = "Selected";
    tdp::ReportPreviewFlag = 0;
    tdp::LoadSettings();
    EXPECT_EQ(tdp::ShowTips, 1);
    EXPECT_EQ(tdp::ReportStyle.str(), "Standard");
    EXPECT_EQ(tdp::SelectedOrAll.str(), "All");
    EXPECT_EQ(tdp::ReportPreviewFlag, 1);

    // Reads go through SettingsFileName, whatever the case of its spelling.
    tdp::SettingsFileName = "OTHER.INI";
    tdp::LoadSettings();
    EXPECT_EQ(tdp::DateFormat.str(), "n4b");
    // Other.ini has no Interface key, so the default returns instead of the Explorer read from the
    // first file.
    EXPECT_EQ(tdp::Interface.str(), "Standard");
}

TEST_F(SettingsTest, AutoAddToAlbumsIsOnUnlessBlankOrZero) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {
        {"1", true},     {"0", false},  {"", false},  {"    ", false},
        {"0   ", false}, {"Yes", true}, {"00", true}, {"No", true}, // only "0" turns it off
    };
    // The value is passed in here, so the loaded global plays no part; the calls without an
    // argument below read it.
    for (const Case& c : cases)
        EXPECT_EQ(tdp::AutoAddToAlbumsIsOn(c.value), c.on) << '"' << c.value << '"';

    tdp::LoadSettings(); // no file: the default "1"
    EXPECT_TRUE(tdp::AutoAddToAlbumsIsOn());
    WriteSettings("[Settings]\nAutoAddToAlbums=0\n");
    tdp::LoadSettings();
    EXPECT_FALSE(tdp::AutoAddToAlbumsIsOn());
    // A key that is present but empty loads as empty text and turns the option off, whereas a
    // missing key gives the default "1" and leaves it on.
    WriteSettings("[Settings]\nAutoAddToAlbums=\n");
    tdp::LoadSettings();
    EXPECT_FALSE(tdp::AutoAddToAlbumsIsOn());
}

} // namespace
