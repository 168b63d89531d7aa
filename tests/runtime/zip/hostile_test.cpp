// Archives made to do harm: nothing is written outside the chosen folder and
// a damaged archive is refused before any data file is touched.
#include "zip_fixture.h"

using namespace zipfix;

namespace {

// Writes an archive with python's zipfile: (name, data, unix mode) members.
void PyZip(const std::string& archive, const std::string& members) {
    const std::string script = "import zipfile\n"
                               "z = zipfile.ZipFile('" +
                               archive +
                               "', 'w')\n"
                               "for name, data, mode in [" +
                               members +
                               "]:\n"
                               "    i = zipfile.ZipInfo(name)\n"
                               "    i.external_attr = mode << 16\n"
                               "    z.writestr(i, data)\n"
                               "z.close()\n";
    WriteFile("make.py", script);
    ASSERT_EQ(Sh("python3 make.py").code, 0);
    fs::remove("make.py");
}

} // namespace

TEST_F(ZipDir, HostileNamesRefuseTheWholeArchive) {
    const char* hostile[] = {
        "('../evil', 'x', 0o100644)",        "('/tmp/tdpzip-evil-abs', 'x', 0o100644)",
        "('sub/../../evil', 'x', 0o100644)", "('..\\\\evil', 'x', 0o100644)",
        "('C:\\\\evil', 'x', 0o100644)",     "('link', '/etc/passwd', 0o120777)",
    };
    fs::create_directory("dest");
    for (const char* bad : hostile) {
        PyZip("h.zip", std::string("('good.tps', 'fine', 0o100644), ") + bad);
        EXPECT_EQ(Unpack("h.zip", "dest"), rt::zerr::ArchiveError) << bad;
        EXPECT_TRUE(fs::is_empty("dest")) << bad;
    }
    EXPECT_FALSE(fs::exists("evil"));
    EXPECT_FALSE(fs::exists("/tmp/tdpzip-evil-abs"));
    EXPECT_EQ(Names(Dir()), (std::vector<std::string>{"dest", "h.zip"}));
}

TEST_F(ZipDir, LinkInTheFolderIsNeverFollowed) {
    // A folder of the archive that is a link in the destination: the member
    // would land wherever the link points.
    fs::create_directories("dest");
    fs::create_directories("outside");
    fs::create_directory_symlink(Dir() / "outside", "dest/sub");
    PyZip("h.zip", "('sub/x.tps', 'x', 0o100644)");
    EXPECT_EQ(Unpack("h.zip", "dest"), rt::zerr::CreateFile);
    EXPECT_TRUE(fs::is_empty("outside"));
}

TEST_F(ZipDir, DamagedArchivesAreRefusedAndChangeNothing) {
    WriteFile("tdpdata.tps", SomeBytes(200000, 5));
    WriteFile("tdpcat.tps", SomeBytes(20000, 6));
    ASSERT_EQ(Pack("good.zip", "*.tps"), 0);
    const std::string good = ReadFile("good.zip");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[good.size() / 3] ^= 0x20; // inside the first member's data
    std::string flippedDir = good;
    flippedDir[good.size() - 60] ^= 0x01; // inside the central directory
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated end", good.substr(0, good.size() - 10)},
        {"flipped data byte", flipped},
        {"flipped directory byte", flippedDir},
    };
    WriteFile("dest/tdpdata.tps", "current data");
    for (const Case& c : cases) {
        WriteFile("bad.zip", c.bytes);
        EXPECT_LT(Unpack("bad.zip", "dest", rt::uzop::Test), 0) << c.what;
        Unpack("bad.zip", "dest");
        EXPECT_EQ(ReadFile("dest/tdpdata.tps"), "current data") << c.what;
        for (const std::string& n : Names("dest"))
            EXPECT_TRUE(n == "tdpdata.tps" || n == "tdpcat.tps") << c.what << ": " << n;
    }
}
