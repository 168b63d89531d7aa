// The report display texts read from the reports' settings file.
#include "reports/display_strings.h"
#include "runtime/ini/ini.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tdp {
namespace {

namespace fs = std::filesystem;

// Bare INI names live in the config folder: give the test its own.
class DisplayStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time apart.
        dir_ = fs::temp_directory_path() / ("tdp-texts-" + std::to_string(::getpid()));
        // A directory left by an earlier run under the same process id would bring its INI files
        // along, and the test without a file would then read them.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DisplayStringsTest, NoFileGivesTheDefaultsAndTheCallerTexts) {
    PrepareReportTexts();
    EXPECT_EQ(ReportTexts.AskPrvwDialogTitle.str(), "Preview");
    EXPECT_EQ(ReportTexts.AskPrvwDialogText.str(), "Do you wish to PREVIEW this Report?");
    EXPECT_EQ(ReportTexts.ProgWinUsrText.str(), "");
    EXPECT_EQ(ReportTexts.NothingToPrvwText.str(), "Nothing to Preview.");
    EXPECT_EQ(ReportTexts.NothingToPrntTitle.str(), "NOTE...");
    EXPECT_EQ(ReportTexts.CancelPrvwPartialText.str(),
              "Report Cancellation Requested!||Preview Report generated so far?");
    EXPECT_EQ(ReportTexts.DynLblErrText2.str(), "||Does not support paper type:");
}

TEST_F(DisplayStringsTest, ValuesAreReadAndCutToTheirCapacity) {
    // Holds 60 x's despite its name: 2 accented letters + 60 + 10 make the 72 characters below.
    const std::string seventy(60, 'x');
    const std::string longText = "Éé" + seventy + "abcdefghij"; // 72 characters
    ASSERT_TRUE(
        rt::PutIni("CPCSRPTS.INI", "display strings 2.0", "CancelAreYouSureText", longText));
    // Section and key are written in another letter case than above and in ReportTexts; both must
    // still be found.
    ASSERT_TRUE(
        rt::PutIni("CPCSRPTS.INI", "DISPLAY STRINGS 2.0", "progwintitleprvw", "Erzeuge Bericht"));
    PrepareReportTexts();
    // 63 characters are kept: 2 + 60 + the "a". The cut counts characters, since each accented
    // letter takes two bytes in UTF-8 and a cut at 63 bytes would keep 61.
    EXPECT_EQ(ReportTexts.CancelAreYouSureText.str(), "Éé" + seventy + "a");
    EXPECT_EQ(ReportTexts.ProgWinTitlePrvw.str(), "Erzeuge Bericht");
    // Has no key in the file, so the default stays beside the values read.
    EXPECT_EQ(ReportTexts.ProgWinTitlePrnt.str(), "Printing Report");
}

TEST_F(DisplayStringsTest, BlankFileNameReadsWinIni) {
    ASSERT_TRUE(rt::PutIni("WIN.INI", "DISPLAY STRINGS 2.0", "NothingToPrntText", "Rien."));
    LoadReportDisplayStrings("   ", "user", "T", "Q?");
    EXPECT_EQ(ReportTexts.NothingToPrntText.str(), "Rien.");
    // WIN.INI holds no such key here, so the caller's argument shows through.
    EXPECT_EQ(ReportTexts.ProgWinUsrText.str(), "user");
}

} // namespace
} // namespace tdp
