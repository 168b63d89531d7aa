// The backup assistant's directory list over archives made by Info-ZIP and python3: members,
// folders and comments, archives behind a stub, bad archives, and the names New Archive takes.
#include "backup/archive_contents.h"
#include "backup_fixture.h"
#include "runtime/ui/dialogs.h"

#include <QLocale>
#include <fstream>
#include <sstream>

using namespace bkfix;

namespace {

// Builds archives with outside tools, lists them through the one shared archive object, and
// compares its queue, totals, display rows and message boxes with known values. Helpers run shell
// commands and read or write whole files in the test's own current directory, so relative names
// are enough. A test first makes its files, then points the shared object at one by name, and then
// lists it, which fills the queue that the rows and information texts are checked against.
// Messages pile up in the fixture until a test collects them.
int Sh(const std::string& command) {
    // The command goes through a script file so that its quotes and here-documents reach the shell
    // unchanged. The temporary stream closes at the end of this statement, before the shell reads
    // the file.
    std::ofstream("run.sh") << command << "\n";
    // The outer redirection hides output, but one inside the command, such as "> totals.txt",
    // still takes effect. The result is the raw status from system, so callers test only for 0.
    const int code = std::system("sh run.sh >/dev/null 2>&1");
    fs::remove("run.sh");
    return code;
}

// Binary mode keeps every byte for before-and-after comparisons. A file that cannot be opened
// gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces an existing file, and closes it before returning, so a following command sees the full
// contents.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An archive as python3's zipfile writes it: a file, a folder, a member in the folder with
// a comment, dated 2 January 2024 13:04:06, and an archive comment.
void MakeCommentedArchive(const std::string& path) {
    // The members hold 6000, 0 and 3 bytes. Only a.txt asks for deflate; the others keep ZipInfo's
    // default of stored. A failed assertion leaves this helper, not the calling test.
    ASSERT_EQ(Sh("python3 - <<'EOF'\n"
                 "import zipfile\n"
                 "z = zipfile.ZipFile('" +
                 path +
                 "', 'w')\n"
                 "i = zipfile.ZipInfo('a.txt', (2024, 1, 2, 13, 4, 6))\n"
                 "i.compress_type = zipfile.ZIP_DEFLATED\n"
                 "z.writestr(i, 'hello ' * 1000)\n"
                 "z.writestr(zipfile.ZipInfo('sub/', (2024, 1, 2, 13, 4, 6)), '')\n"
                 "i = zipfile.ZipInfo('sub/b.TXT', (2024, 1, 2, 13, 4, 6))\n"
                 "i.comment = b'note'\n"
                 "z.writestr(i, 'abc')\n"
                 "z.comment = b'Archive note'\n"
                 "z.close()\n"
                 "EOF"),
              0);
}

// Closes whatever an earlier use left open before setting the name; listing is left to the caller.
// Every call returns the same object, so a second call also changes what an earlier reference
// sees.
tdp::LSZipArchive& Named(const std::string& name) {
    uitest::App(); // the busy cursor of a listing
    tdp::LSZipArchive& a = tdp::Archive();
    a.Init("");
    a.CloseArchive();
    a.ZIPARCHIVENAME = name;
    return a;
}

} // namespace

TEST_F(BackupDir, ListingShowsMembersFoldersCommentsAndColumns) {
    MakeCommentedArchive("c.zip");
    tdp::LSZipArchive& a = Named("c.zip");
    ASSERT_EQ(a.ListDirectory(), 1);
    ASSERT_EQ(a.LSZQ->size(), 3u);
    EXPECT_EQ(a.ARCHIVECOMMENT.str(), "Archive note");
    EXPECT_EQ(a.S_ZIPMEMBERS, 3);
    // 6000 for a.txt, 0 for the folder and 3 for sub/b.TXT.
    EXPECT_EQ(a.S_OSIZE, 6003u);
    EXPECT_GT(a.S_CRATIO, 90);

    // Dates, times and digit grouping follow the default locale, so it is fixed for the display
    // checks and reset afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const tdp::DirectoryRows rows(a);
    ASSERT_EQ(rows.RowCount(), 3);
    auto cell = [&](int row, int field) { return rows.Field(row, field).ToText(); };
    // Seq, name, date, size, ratio, packed, method, CRC, attributes, comment.
    EXPECT_EQ(cell(0, 1), "1");
    EXPECT_EQ(cell(0, 2), "a.txt");
    EXPECT_EQ(cell(0, 3), "1/2/24");
    // 13:04:06 shows on a twelve-hour clock; whatever follows the seconds is left unchecked.
    EXPECT_EQ(cell(0, 4).substr(0, 7), "1:04:06");
    EXPECT_EQ(cell(0, 5), "6,000");
    EXPECT_EQ(cell(0, 8), "Deflated");
    EXPECT_EQ(cell(1, 2), "sub/");
    EXPECT_NE(cell(1, 10).find('D'), std::string::npos);
    EXPECT_EQ(cell(2, 1), "3");
    EXPECT_EQ(cell(2, 6), "0%");
    EXPECT_EQ(cell(2, 8), "Stored");
    EXPECT_EQ(cell(2, 9), "352441C2"); // CRC-32 of "abc"
    EXPECT_EQ(cell(2, 11), "note");
    EXPECT_EQ(rows.Field(3, 2).ToText(), ""); // a row the list no longer has
    EXPECT_EQ(tdp::SizeText(5368709120ull).toStdString(), "5,368,709,120");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(BackupDir, BadArchivesGiveTheKitsErrorBoxAnEmptyListAndStayAsTheyWere) {
    MakeCommentedArchive("good.zip");
    const std::string good = Bytes("good.zip");
    Write("foreign.zip", "This is not a zip archive at all.\n");
    // A zip's end record sits at the tail, so the first half lacks it.
    Write("truncated.zip", good.substr(0, good.size() / 2));
    std::string damaged = good;
    damaged[damaged.size() - 10] ^= 0x5a; // inside the end record
    damaged[damaged.size() - 30] ^= 0x5a; // inside the central directory
    Write("damaged.zip", damaged);
    fs::create_directory("folder.zip");
    fs::create_symlink("foreign.zip", "link.zip");
    for (const char* name :
         {"foreign.zip", "truncated.zip", "damaged.zip", "folder.zip", "link.zip"}) {
        // A folder has no bytes to compare. For link.zip the read follows the link and gives the
        // contents of foreign.zip.
        const std::string before = fs::is_directory(name) ? "" : Bytes(name);
        tdp::LSZipArchive& a = Named(name);
        EXPECT_EQ(a.ListDirectory(), 0) << name;
        EXPECT_TRUE(a.LSZQ->empty()) << name;
        // Collecting the messages also clears them, so each turn counts only its own box.
        const std::vector<std::string> shown = Shown();
        ASSERT_EQ(shown.size(), 1u) << name;
        // A reverse search starting at position 0 can match only there, which makes this a prefix
        // test.
        EXPECT_EQ(shown[0].rfind("Could Not Load Archive: ", 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find(std::string("Archive: ") + name), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("Error -"), std::string::npos) << shown[0];
        if (!fs::is_directory(name)) {
            EXPECT_EQ(Bytes(name), before) << name;
        }
    }
    // An archive not yet written (a new one) lists empty, without a box.
    EXPECT_EQ(Named("new.zip").ListDirectory(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("new.zip"));
}

TEST_F(BackupDir, ArchiveBehindAStubOpensAsAnSfxArchive) {
    Write("a.txt", "some text to pack\n");
    ASSERT_EQ(Sh("zip -q plain.zip a.txt"), 0);
    Write("stub.bin", std::string(3000, 'M'));
    // Joining the files shifts the zip data by 3000 bytes; "zip -A" then adjusts the stored
    // offsets to match.
    ASSERT_EQ(Sh("cat stub.bin plain.zip > self.exe && zip -qA self.exe"), 0);
    tdp::LSZipArchive& a = Named("self.exe");
    ASSERT_EQ(a.ListDirectory(), 1);
    ASSERT_EQ(a.LSZQ->size(), 1u);
    EXPECT_EQ((*a.LSZQ)[0].name, "a.txt");
    // A program with no zip behind it is no archive.
    Write("tool.exe", std::string(4000, '\x7f'));
    EXPECT_EQ(Named("tool.exe").ListDirectory(), 0);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Error -2:  ZIP format error"), std::string::npos) << shown[0];
}

TEST_F(BackupDir, FortyThousandMembersAreNumberedApart) {
    ASSERT_EQ(Sh("python3 - <<'EOF'\n"
                 "import zipfile\n"
                 "z = zipfile.ZipFile('many.zip', 'w')\n"
                 "for i in range(40000):\n"
                 "    z.writestr('m%05d.txt' % i, str(i))\n"
                 "z.close()\n"
                 "EOF"),
              0);
    tdp::LSZipArchive& a = Named("many.zip");
    ASSERT_EQ(a.ListDirectory(), 1);
    ASSERT_EQ(a.LSZQ->size(), 40000u);
    const tdp::DirectoryRows rows(a);
    EXPECT_EQ(rows.Field(39999, 1).ToText(), "40000");
    EXPECT_EQ(rows.Field(39999, 2).ToText(), "m39999.txt");
    // Rows count from 0 and sequence numbers from 1, so this row shows the first number too large
    // for a signed 16-bit integer.
    EXPECT_EQ(rows.Field(32767, 1).ToText(), "32768");
    EXPECT_EQ(a.S_ZIPMEMBERS, 40000);
}

TEST_F(BackupDir, NewArchiveReplacesOnlyAnOldZip) {
    MakeDataFile("tdpdata.tps", 5);
    const std::string data = Bytes("tdpdata.tps");
    MakeCommentedArchive("old.zip");
    fs::create_directory("folder.zip");
    fs::create_symlink("tdpdata.tps", "link.zip");
    struct Case {
        std::string typed, result;
        bool refused;
    };
    // A refused name leaves current.zip in place. "fresh" has no dot and gains ".ZIP", while
    // "fresh." already ends in one and stays as typed.
    const Case cases[] = {
        {"tdpdata.tps", "current.zip", true}, {"folder.zip", "current.zip", true},
        {"link.zip", "current.zip", true},    {"old.zip", "old.zip", false},
        {"fresh", "fresh.ZIP", false},        {"fresh.", "fresh.", false},
    };
    for (const Case& c : cases) {
        tdp::LSZipArchive& a = Named("current.zip");
        rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, c.typed}});
        EXPECT_EQ(a.NewArchiveDialog(), c.result) << c.typed;
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Asked()[0].kind, rt::DialogKind::FileSave);
        EXPECT_EQ(dialogs.Asked()[0].title, "New ZIP archive");
        EXPECT_EQ(dialogs.Asked()[0].filter, "ZIP archives|*.ZIP");
        EXPECT_EQ(dialogs.Asked()[0].value, "*.ZIP");
        EXPECT_EQ(Shown().size(), c.refused ? 1u : 0u) << c.typed;
    }
    // link.zip pointed at this data file, so unchanged bytes show that the refusal did not reach
    // through the link.
    EXPECT_EQ(Bytes("tdpdata.tps"), data);
    EXPECT_TRUE(fs::is_directory("folder.zip"));
    EXPECT_TRUE(fs::is_symlink("link.zip"));
    // The accepted old archive is gone once the dialog call returns, although nothing new has been
    // written yet.
    EXPECT_FALSE(fs::exists("old.zip"));

    // Cancelled, both dialogs give back the archive already open.
    tdp::LSZipArchive& a = Named("current.zip");
    rt::ScriptedDialogs none;
    EXPECT_EQ(a.NewArchiveDialog(), "current.zip");
    EXPECT_EQ(a.OpenArchiveDialog(), "current.zip");
    ASSERT_EQ(none.Asked().size(), 2u);
    // Entry 0 is the save dialog from NewArchiveDialog, so the open dialog is entry 1.
    EXPECT_EQ(none.Asked()[1].kind, rt::DialogKind::FileOpen);
    EXPECT_EQ(none.Asked()[1].title, "Open ZIP archive");
    EXPECT_EQ(none.Asked()[1].filter, "ZIP archives|*.ZIP|SFX archives|*.EXE");
}

TEST_F(BackupDir, InformationAgreesWithZipinfo) {
    MakeCommentedArchive("c.zip");
    // c.zip itself becomes a member of plain.zip, next to a long run of one letter that packs very
    // small.
    Write("a.txt", std::string(20000, 'a'));
    ASSERT_EQ(Sh("zip -q plain.zip a.txt c.zip"), 0);
    for (const char* name : {"c.zip", "plain.zip"}) {
        ASSERT_EQ(Sh(std::string("zipinfo -t ") + name + " > totals.txt"), 0);
        // "3 files, 6003 bytes uncompressed, 52 bytes compressed:  99.1%"
        long files = 0, packed = 0;
        // "%*d" reads the uncompressed size without storing it, so only the file count and packed
        // size are filled.
        std::sscanf(Bytes("totals.txt").c_str(), "%ld files, %*d bytes uncompressed, %ld", &files,
                    &packed);
        tdp::LSZipArchive& a = Named(name);
        ASSERT_EQ(a.ListDirectory(), 1) << name;
        // The C locale writes numbers without group separators, so they match std::to_string.
        QLocale::setDefault(QLocale::c());
        const tdp::LSZipArchive::Information info = a.InformationTexts();
        EXPECT_EQ(info.files, std::to_string(files)) << name;
        EXPECT_EQ(info.compressedSize, std::to_string(packed)) << name;
        EXPECT_EQ(info.archiveSize, std::to_string(fs::file_size(name))) << name;
        EXPECT_EQ(info.comment, std::string(name) == "c.zip" ? "YES" : "NO") << name;
        EXPECT_EQ(info.compression, std::to_string(a.S_CRATIO) + "%") << name;
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}
