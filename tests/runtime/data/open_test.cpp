// Opening and creating data files: what is not a data file of ours stays untouched and says
// so, the stored record count is set right at open, and a refused creation names its cause.
#include "fixture.h"
#include "tests/support/sql.h"
#include "tests/support/unprivileged.h"

#include <cerrno>
#include <fstream>
#include <sqlite3.h>
#include <sstream>

namespace {

using fixture::SongRec;

// Each test drives one Songs file through its record buffer SNG, while Sql and Bytes look at the
// same path from outside. AddSongs leaves the file closed, so a test can change what is stored and
// then see what the next Open makes of it.
class OpenTest : public fixture::TempDir {
public:
    SongRec SNG;
    rt::DataFile Songs{fixture::SongDecl(), &SNG};

    // A failed ASSERT here returns from this helper only; the calling test still runs on.
    void AddSongs(int n) {
        ASSERT_EQ(Songs.Create(), 0) << rt::FileErrorText();
        ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
        for (int i = 1; i <= n; ++i) {
            Songs.Clear();
            SNG.Artist = "Artist " + std::to_string(i);
            SNG.ID = i;
            ASSERT_EQ(Songs.Add(), 0);
        }
        ASSERT_EQ(Songs.Close(), 0);
    }
    // Runs SQL on the file as another program would; the first column of the first row.
    std::string Sql(const std::string& query) { return fixture::SqlValue(Songs.Path(), query); }
    // Binary mode keeps the bytes exact. A file that can't be opened gives an empty string, just
    // as an empty file does.
    std::string Bytes() {
        std::ifstream in(Songs.Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(OpenTest, WhatIsNotOneOfOurFilesIsInvalidAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::function<void(OpenTest&)> make;
    } cases[] = {
        {"empty file", [](OpenTest& t) { std::ofstream(t.Songs.Path()); }},
        {"text file",
         [](OpenTest& t) {
             std::ofstream(t.Songs.Path()) << "Artist;Title\nAbba;Waterloo\n"
                                           << std::string(200, '-');
         }},
        {"database of another program",
         [](OpenTest& t) {
             t.Sql("CREATE TABLE notes (id INTEGER, text TEXT); "
                   "INSERT INTO notes VALUES (1, 'keep me')");
         }},
        {"another program's table named records",
         [](OpenTest& t) {
             // The columns carry names that song fields have too, so neither the table's name nor
             // these columns may be enough for Open to accept the file.
             t.Sql("CREATE TABLE records (Artist TEXT, ID INTEGER); "
                   "INSERT INTO records VALUES ('Abba', 1)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a free path: CREATE TABLE could not run on the text file left by the
        // case before. Removing a file that isn't there is no error.
        std::filesystem::remove(Songs.Path());
        c.make(*this);
        const std::string before = Bytes();
        EXPECT_EQ(Songs.Open(), rt::ErrInvalidFile);
        EXPECT_EQ(rt::ErrorText(), "Invalid Data File");
        EXPECT_EQ(rt::ErrorFileLabel(), "Songs");
        EXPECT_FALSE(Songs.IsOpen());
        EXPECT_EQ(Songs.Create(), rt::ErrAccessDenied); // still never overwritten
        // Compared after both the refused Open and the refused Create, so a write by either would
        // show.
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(OpenTest, TheStoredRecordCountIsSetRightAtOpen) {
    AddSongs(3);
    // Counts that another program left wrong, the empty-looking one included.
    for (const char* stored : {"7", "0", "-2"}) {
        SCOPED_TRACE(stored);
        Sql(std::string("UPDATE _meta SET records = ") + stored);
        ASSERT_EQ(Songs.Open(), 0) << rt::FileErrorText();
        EXPECT_EQ(Songs.Records(), 3);
        ASSERT_EQ(Songs.Close(), 0);
        // Read from the file after Close, which shows that the corrected count was stored and not
        // just reported by Records.
        EXPECT_EQ(Sql("SELECT records FROM _meta"), "3");
    }
    // The corrected count goes on from there.
    Sql("UPDATE _meta SET records = 10");
    ASSERT_EQ(Songs.Open(), 0);
    Songs.Clear();
    SNG.ID = 4;
    ASSERT_EQ(Songs.Add(), 0);
    // Stored 10, three real records, one added: 4. Counting on from the stored value would give
    // 11.
    EXPECT_EQ(Songs.Records(), 4);
    Songs.Close();
}

TEST_F(OpenTest, ACreationTheFolderRefusesSaysAccessDenied) {
    fixture::MakeReachable(dir_);
    const std::string ro = dir_ + "/read-only";
    std::filesystem::create_directory(ro);
    // Read and search permission without write: the folder can be entered and listed, but no file
    // can be made in it.
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    struct Case {
        const char* what;
        std::string path;
        int error;
        const char* text;
    } cases[] = {
        {"read-only folder", ro + "/songs", rt::ErrAccessDenied, "Access Denied"},
        {"missing folder", dir_ + "/missing/songs", rt::ErrNoFile, "File Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Songs already exists, yet its next Create goes to the path set here.
        fixture::SongsName() = c.path;
        // Permission bits don't hold back a superuser, so the refusal shows only without those
        // rights. Code, text and label are joined inside the call and come back as one string.
        const std::string result = fixture::RunUnprivileged([&] {
            int e = Songs.Create();
            return std::to_string(e) + " " + rt::ErrorText() + " " + rt::ErrorFileLabel();
        });
        EXPECT_EQ(result, std::to_string(c.error) + " " + c.text + " Songs");
    }
    EXPECT_TRUE(std::filesystem::is_empty(ro)); // nothing left behind
}

} // namespace
