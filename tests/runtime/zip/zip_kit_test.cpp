// Archives written and read by the kit, checked against Info-ZIP's tools.
#include "zip_fixture.h"

#include <sqlite3.h>
#include <zip.h>
#include <sys/stat.h>

using namespace zipfix;

namespace {

void MakeCatalogue() {
    WriteFile("tdpdata.tps", SomeBytes(300000, 1));
    WriteFile("TDPConf.tps", SomeBytes(1000, 2));
    WriteFile("tdpalbum.TPS", SomeBytes(70000, 3));
    WriteFile("empty.tps", "");
    WriteFile("notes.txt", "not a data file");
    WriteFile(".hidden.tps", "hidden");
}

} // namespace

TEST_F(ZipDir, RoundTripIsReadByInfoZip) {
    MakeCatalogue();
    ASSERT_EQ(Pack("Backup.ZIP", "*.TPS"), 0);
    EXPECT_EQ(Sh("unzip -tq Backup.ZIP").code, 0);
    EXPECT_EQ(Sh("zipinfo -1 Backup.ZIP").out,
              "TDPConf.tps\nempty.tps\ntdpalbum.TPS\ntdpdata.tps\n");
    EXPECT_EQ(Progress().items, (std::vector<std::string>{"TDPConf.tps", "empty.tps",
                                                          "tdpalbum.TPS", "tdpdata.tps"}));
    // Info-ZIP's extract and ours give back the same bytes.
    ASSERT_EQ(Sh("unzip -q Backup.ZIP -d theirs").code, 0);
    ASSERT_EQ(Unpack("Backup.ZIP", "ours"), 0);
    for (const char* f : {"tdpdata.tps", "TDPConf.tps", "tdpalbum.TPS", "empty.tps"}) {
        EXPECT_EQ(Sh(std::string("cmp ") + f + " theirs/" + f).code, 0) << f;
        EXPECT_EQ(Sh(std::string("cmp ") + f + " ours/" + f).code, 0) << f;
    }
    EXPECT_FALSE(fs::exists("ours/notes.txt"));
}

TEST_F(ZipDir, AddReplacesMembersAndKeepsTheOthers) {
    WriteFile("a.tps", "one");
    WriteFile("b.tps", "two");
    ASSERT_EQ(Pack("b.zip", "*.tps"), 0);
    fs::remove("b.tps");
    WriteFile("a.tps", "one, changed");
    ASSERT_EQ(Pack("b.zip", "*.TPS"), 0);
    EXPECT_EQ(Sh("unzip -p b.zip a.tps").out, "one, changed");
    EXPECT_EQ(Sh("unzip -p b.zip b.tps").out, "two");
    // Delete by mask.
    ASSERT_TRUE(rt::LSZIP_INCLUDE("B.TPS"));
    ASSERT_EQ(rt::LSZIP_EXECUTE("b.zip", 1, 6, 0), 0);
    EXPECT_EQ(Sh("zipinfo -1 b.zip").out, "a.tps\n");
}

TEST_F(ZipDir, RefusalsLeaveEverythingAlone) {
    WriteFile("a.tps", "x");
    // A data file given as the archive name is neither written nor removed.
    WriteFile("tdpdata.tps", "SQLite format 3");
    EXPECT_EQ(Pack("tdpdata.tps", "a.tps"), rt::zerr::BadArchiveName);
    EXPECT_EQ(ReadFile("tdpdata.tps"), "SQLite format 3");
    EXPECT_EQ(rt::LSZIP_REMOVEARCHIVE("tdpdata.tps"), 0);
    EXPECT_TRUE(fs::exists("tdpdata.tps"));
    fs::create_directory("folder.zip");
    EXPECT_EQ(rt::LSZIP_REMOVEARCHIVE("folder.zip"), 0);
    EXPECT_TRUE(fs::exists("folder.zip"));
    // Multiple volumes cannot be written here.
    EXPECT_EQ(Pack("a.zip", "a.tps", rt::zflag::MultipleVolumes), rt::zerr::NoMultipleVolumes);
    EXPECT_FALSE(fs::exists("a.zip"));
    // Nothing matched, nothing written.
    EXPECT_EQ(Pack("a.zip", "*.nothing"), rt::zerr::NothingToDo);
    EXPECT_FALSE(fs::exists("a.zip"));
    EXPECT_EQ(rt::LSZIP_INCLUDE("  "), 0);
    // A real archive is removed.
    ASSERT_EQ(Pack("a.zip", "a.tps"), 0);
    EXPECT_EQ(rt::LSZIP_REMOVEARCHIVE("a.zip"), 1);
    EXPECT_FALSE(fs::exists("a.zip"));
    EXPECT_EQ(rt::LSZIP_REMOVEARCHIVE("a.zip"), 1);
}

TEST_F(ZipDir, InfoZipArchiveWithCommentsAndPasswordIsRead) {
    WriteFile("src/tdpdata.tps", SomeBytes(50000, 7));
    WriteFile("src/sub/x.tps", "inner");
    ASSERT_EQ(Sh("cd src && printf 'Nightly catalogue\\n' | zip -q -r -z -P s3cret ../theirs.zip "
                 "tdpdata.tps sub")
                  .code,
              0);
    ASSERT_TRUE(rt::LSUZ_ZIPNAME("theirs.zip"));
    EXPECT_EQ(rt::LSUZ_EXECUTE(rt::uzop::HasComment, 0), 1);
    std::string comment;
    rt::LSUZ_GETCMT(comment);
    EXPECT_EQ(comment, "Nightly catalogue");
    EXPECT_EQ(rt::LSUZ_EXECUTE(rt::uzop::Count, 0), 3);
    std::vector<std::string> names;
    rt::ZipEntry e;
    while (rt::LSUZ_GETNEXT(e) == 0)
        names.push_back(e.name + (e.methodFlags & 1 ? " (encrypted)" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"tdpdata.tps (encrypted)", "sub/",
                                               "sub/x.tps (encrypted)"}));
    rt::LSUZ_RESET();

    EXPECT_EQ(Unpack("theirs.zip", "out", rt::uzop::Test), rt::zerr::BadPassword);
    EXPECT_EQ(Unpack("theirs.zip", "out", rt::uzop::Test, "wrong"), rt::zerr::BadPassword);
    EXPECT_FALSE(fs::exists("out"));
    ASSERT_EQ(Unpack("theirs.zip", "out", rt::uzop::Extract, "s3cret"), 0);
    EXPECT_EQ(Sh("cmp src/tdpdata.tps out/tdpdata.tps").code, 0);
    EXPECT_EQ(ReadFile("out/sub/x.tps"), "inner");
}

// Whether libzip itself lets this password past the encryption header of the first member.
bool PassesCheckByte(const std::string& archive, const std::string& password) {
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!za)
        return false;
    zip_file_t* f = zip_fopen_index_encrypted(za, 0, 0, password.c_str());
    if (f)
        zip_fclose(f);
    zip_discard(za);
    return f != nullptr;
}

// The standard zip encryption checks a password against one byte only, so about one wrong
// password in 256 gets past that check; the garbage it then decrypts must still be reported as
// a wrong password, by testing and by extracting, not as damaged data.
TEST_F(ZipDir, EveryWrongPasswordIsReportedAsOne) {
    WriteFile("src/tdpdata.tps", SomeBytes(20000, 3));
    ASSERT_EQ(Sh("cd src && zip -q -P s3cret ../locked.zip tdpdata.tps").code, 0);
    int passedTheCheckByte = 0;
    for (int i = 0; i < 3000 && passedTheCheckByte < 3; ++i) {
        const std::string wrong = "w" + std::to_string(i);
        const int tested = Unpack("locked.zip", "out", rt::uzop::Test, wrong);
        ASSERT_EQ(tested, rt::zerr::BadPassword) << wrong;
        ASSERT_EQ(Unpack("locked.zip", "out", rt::uzop::Extract, wrong), rt::zerr::BadPassword)
            << wrong;
        ASSERT_FALSE(fs::exists("out/tdpdata.tps")) << wrong;
        // Counted only to show the loop met the case it is about.
        passedTheCheckByte += PassesCheckByte("locked.zip", wrong);
    }
    EXPECT_GT(passedTheCheckByte, 0);
}

TEST_F(ZipDir, PasswordArchiveIsReadByUnzip) {
    WriteFile("tdpdata.tps", SomeBytes(200000, 9));
    WriteFile("tdpcat.tps", Random(5000, 2));
    WriteFile("old.tps", "kept from before");
    ASSERT_EQ(Pack("p.zip", "old.tps"), 0);
    rt::LSZIP_PASSWORD("pa ss");
    rt::LSZIP_SETARCHIVECMT("catalogue of 17 Dec");
    ASSERT_EQ(Pack("p.zip", "tdp*.tps",
                   rt::zflag::FullPath | rt::zflag::Encrypt | rt::zflag::ArchiveComment),
              0);
    EXPECT_EQ(Names(Dir()),
              (std::vector<std::string>{"old.tps", "p.zip", "tdpcat.tps", "tdpdata.tps"}));
    EXPECT_EQ(Sh("unzip -tq -P 'pa ss' p.zip").code, 0);
    EXPECT_NE(Sh("unzip -tq -P wrong p.zip").code, 0);
    EXPECT_NE(Sh("unzip -z p.zip").out.find("catalogue of 17 Dec"), std::string::npos);
    EXPECT_EQ(Sh("unzip -p -P 'pa ss' p.zip tdpdata.tps | cmp - tdpdata.tps").code, 0);
    EXPECT_EQ(Sh("unzip -p -P 'pa ss' p.zip old.tps").out, "kept from before");
    ASSERT_EQ(Unpack("p.zip", "out", rt::uzop::Extract, "pa ss"), 0);
    EXPECT_EQ(Sh("cmp tdpcat.tps out/tdpcat.tps").code, 0);
    // A second encrypted run over it keeps the members already encrypted.
    WriteFile("tdpcat.tps", "changed");
    rt::LSZIP_PASSWORD("pa ss");
    ASSERT_EQ(Pack("p.zip", "tdpcat.tps", rt::zflag::Encrypt), 0);
    EXPECT_EQ(Sh("unzip -tq -P 'pa ss' p.zip").code, 0);
    EXPECT_EQ(Sh("unzip -p -P 'pa ss' p.zip tdpcat.tps").out, "changed");
    // The password is asked for each run: without it an encrypted run is refused.
    EXPECT_EQ(Pack("p.zip", "tdpcat.tps", rt::zflag::Encrypt), rt::zerr::BadPassword);
}

TEST_F(ZipDir, CancelHalfWayLeavesTheOldArchive) {
    for (int i = 0; i < 6; ++i)
        WriteFile("f" + std::to_string(i) + ".tps", SomeBytes(100000, i));
    ASSERT_EQ(Pack("c.zip", "f0.tps"), 0);
    const std::string before = ReadFile("c.zip");
    Progress().items.clear();
    Progress().stopAfter = 3;
    EXPECT_EQ(Pack("c.zip", "*.tps"), rt::zerr::Aborted);
    EXPECT_EQ(ReadFile("c.zip"), before);
    // And no temporary file is left behind.
    EXPECT_EQ(Names(Dir()).size(), 7u);
    // Cancel during a password run: the old archive again.
    Progress().items.clear();
    rt::LSZIP_PASSWORD("x");
    EXPECT_EQ(Pack("c.zip", "*.tps", rt::zflag::Encrypt), rt::zerr::Aborted);
    EXPECT_EQ(ReadFile("c.zip"), before);
    EXPECT_EQ(Names(Dir()).size(), 7u);
    // Cancel during an extract: nothing is placed, the existing file intact.
    Progress().stopAfter = -1;
    ASSERT_EQ(Pack("c.zip", "*.tps"), 0);
    fs::create_directory("out");
    WriteFile("out/f2.tps", "old f2");
    Progress().items.clear();
    Progress().stopAfter = 2;
    EXPECT_EQ(Unpack("c.zip", "out"), rt::zerr::Aborted);
    EXPECT_EQ(ReadFile("out/f2.tps"), "old f2");
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"f2.tps"}));
}

TEST_F(ZipDir, ExtractKeepsOrReplacesExistingFiles) {
    WriteFile("a.tps", "archived");
    ASSERT_EQ(Pack("e.zip", "a.tps"), 0);
    WriteFile("out/a.tps", "present");
    ASSERT_TRUE(rt::LSUZ_ZIPNAME("e.zip"));
    rt::LSUZ_EXTRACTTO("out");
    ASSERT_EQ(rt::LSUZ_EXECUTE(rt::uzop::Extract, 0), 0);
    EXPECT_EQ(ReadFile("out/a.tps"), "present");
    ASSERT_TRUE(rt::LSUZ_ZIPNAME("e.zip"));
    rt::LSUZ_EXTRACTTO("out");
    // A link where the file was is replaced itself, its target left alone.
    WriteFile("target", "elsewhere");
    fs::remove("out/a.tps");
    fs::create_symlink(Dir() / "target", "out/a.tps");
    ASSERT_EQ(rt::LSUZ_EXECUTE(rt::uzop::Extract, rt::uzop::Overwrite), 0);
    EXPECT_EQ(ReadFile("target"), "elsewhere");
    EXPECT_FALSE(fs::is_symlink("out/a.tps"));
    EXPECT_EQ(ReadFile("out/a.tps"), "archived");
    struct stat st {};
    ASSERT_EQ(::stat("out/a.tps", &st), 0);
    EXPECT_EQ(st.st_mode & 07000, 0u);
}

TEST_F(ZipDir, MissingOrBrokenArchivesAreErrors) {
    EXPECT_EQ(rt::LSUZ_ZIPNAME("nothing.zip"), 0);
    EXPECT_EQ(rt::LSUZ_EXECUTE(rt::uzop::Test, 0), rt::zerr::BadArchiveName);
    WriteFile("text.zip", "this is not an archive at all, just some text");
    EXPECT_EQ(Unpack("text.zip", "out", rt::uzop::Test), rt::zerr::Format);
}
