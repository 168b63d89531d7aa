// The backup programs' error texts and failure boxes.
#include "backup/error_text.h"

#include <gtest/gtest.h>

// Tables of literal strings pin the wording of the error lookup, the general failure box and the
// box for data files held open by other programs. Texts are compared whole, so a changed space,
// line break or full stop fails a case. The first test feeds single numbers, the second combines
// caption, message, archive and number, and the third passes lists of files with their holders.
// The tests need no fixture and share no state, so they can run in any order.
TEST(BackupErrorText, TextsKeepTheirWordingAndUnknownNumbersSaySo) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {-30, "Operation aborted"},
        {-157, "Cannot support multiple volumes on this device"},
        {-169, "Creat file error"},
        {-189, "Replave archive error"},
        {-61, "Bad or missing decryption key"},
        {-200, "Unknown error #-200"},
        {5, "Unknown error #5"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(tdp::ErrorText(n), text) << n;
}

TEST(BackupErrorText, FailureBoxes) {
    struct Case {
        const char* caption;
        const char* message;
        int error;
        const char* wantCaption;
        const char* wantText;
    } cases[] = {
        {"Backup Failed", "Error in Wildcard specification:  *.TPS.", 0, "Backup Failed",
         "Error in Wildcard specification:  *.TPS.\r\n\r\nArchive: Backup.zip\r\n"},
        {"", "Could not restore from archive.", -30, "Operation Failed",
         "Could not restore from archive.\r\n\r\nArchive: Backup.zip\r\nError -30:  Operation "
         "aborted\r\n"},
        {"", "   ", -200, "Operation Failed",
         "Archive: Backup.zip\r\nError -200:  Unknown error #-200\r\n"},
    };
    // The rows show which parts drop out: error 0 leaves off the "Error" line, an empty caption
    // becomes "Operation Failed", and a message of blanks goes together with the empty line after
    // it.
    for (const Case& c : cases) {
        const tdp::FailureBox box = tdp::FailureBoxFor(c.caption, c.message, "Backup.zip", c.error);
        EXPECT_EQ(box.caption, c.wantCaption);
        EXPECT_EQ(box.text, c.wantText);
    }
    // Both inputs exceed their limits: the message alone has 3000 characters, yet the finished
    // text stops at 2048, and the 300-character caption stops at 255.
    EXPECT_EQ(tdp::FailureBoxFor(std::string(300, 'c'), std::string(3000, 'm'), "a", 0).text.size(),
              2048u);
    EXPECT_EQ(tdp::FailureBoxFor(std::string(300, 'c'), "", "a", 0).caption.size(), 255u);
}

TEST(BackupErrorText, HeldFilesBoxNamesTheProgramsToClose) {
    struct Case {
        std::vector<tdp::HeldFile> held;
        const char* wantText;
    } cases[] = {
        {{{"tdpdata.tps", {"Tunedeck Pro"}}},
         "The archive cannot be restored while these data files are open:\r\n\r\n"
         "    tdpdata.tps (Tunedeck Pro)\r\n\r\n"
         "Close Tunedeck Pro, then restore again.  No file has been restored."},
        {{{"a.tps", {"RD4TDP", "Tunedeck Pro"}}, {"b.tps", {"tpsfix"}}},
         "The archive cannot be restored while these data files are open:\r\n\r\n"
         "    a.tps (RD4TDP, Tunedeck Pro)\r\n    b.tps (tpsfix)\r\n\r\n"
         "Close RD4TDP, Tunedeck Pro and tpsfix, then restore again.  No file has been "
         "restored."},
        // A holder this user may not see: no program is named as the only one to close.
        {{{"a.tps", {"Tunedeck Pro"}}, {"b.tps", {}}},
         "The archive cannot be restored while these data files are open:\r\n\r\n"
         "    a.tps (Tunedeck Pro)\r\n    b.tps\r\n\r\n"
         "Close the programs that have them open, then restore again.  No file has been "
         "restored."},
    };
    // The closing sentence gathers programs across files: two from a.tps and one from b.tps read
    // "RD4TDP, Tunedeck Pro and tpsfix". One file without a known holder switches the whole
    // sentence to the general wording.
    for (const Case& c : cases) {
        const tdp::FailureBox box = tdp::HeldFilesBox(c.held);
        EXPECT_EQ(box.caption, "Data Files in Use");
        EXPECT_EQ(box.text, c.wantText);
    }
    // Only "tdpi" is translated here; the other two names come back unchanged.
    EXPECT_EQ(tdp::ProgramTitle("tdpi"), "Tunedeck Pro");
    EXPECT_EQ(tdp::ProgramTitle("RD4TDP"), "RD4TDP");
    EXPECT_EQ(tdp::ProgramTitle("sqlite3"), "sqlite3");
}
