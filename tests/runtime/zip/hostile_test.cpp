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

TEST_F(ZipDir, DamageFoundLateTakesAwayTheNewFilesWrittenBeforeIt) {
    // New files are written before the whole archive is known to be sound: a member's local
    // header that disagrees with the directory (its data intact), or the last member's data
    // damaged, leaves the folder as it was.
    struct Case {
        const char* what;
        const char* patch; // python, over the archive's bytes `b`
    };
    const Case cases[] = {
        {"local header disagrees", "i = b.find(b'last.tps'); b[i] = ord('q')"},
        {"last data damaged", "i = b.find(b'LASTDATA'); b[i] ^= 0x20"},
    };
    for (const Case& c : cases) {
        WriteFile("dest/tdpdata.tps", "current data");
        WriteFile("make.py", std::string("import zipfile\n"
                                         "z = zipfile.ZipFile('h.zip', 'w')\n"
                                         "for n in ['new1.tps', 'sub/new2.tps', 'tdpdata.tps']:\n"
                                         "    z.writestr(n, 'restored ' + n)\n"
                                         "z.writestr('last.tps', 'LASTDATA' * 10)\n"
                                         "z.close()\n"
                                         "b = bytearray(open('h.zip', 'rb').read())\n") +
                                 c.patch + "\nopen('h.zip', 'wb').write(b)\n");
        ASSERT_EQ(Sh("python3 make.py").code, 0);
        EXPECT_LT(Unpack("h.zip", "dest"), 0) << c.what;
        EXPECT_EQ(ReadFile("dest/tdpdata.tps"), "current data") << c.what;
        EXPECT_EQ(Names("dest"), std::vector<std::string>{"tdpdata.tps"}) << c.what;
        fs::remove_all("dest");
    }
}

TEST_F(ZipDir, NameClashesRefuseTheArchiveBeforeAnyFileIsReplaced) {
    // A name that is a file and also a folder of another member, or that is
    // there twice: whichever lands first, the other cannot follow it.
    const char* clashes[] = {
        "('x.tps', 'file', 0o100644), ('x.tps/inner.tps', 'inner', 0o100644)",
        "('x.tps/inner.tps', 'inner', 0o100644), ('x.tps', 'file', 0o100644)",
        "('x.tps', 'one', 0o100644), ('x.tps', 'two', 0o100644)",
        "('sub/x.tps', 'one', 0o100644), ('sub\\\\x.tps', 'two', 0o100644)",
    };
    for (const char* clash : clashes) {
        WriteFile("dest/tdpdata.tps", "current data");
        PyZip("h.zip", std::string("('tdpdata.tps', 'restored', 0o100644), ") + clash);
        EXPECT_EQ(Unpack("h.zip", "dest"), rt::zerr::RepeatedName) << clash;
        EXPECT_EQ(ReadFile("dest/tdpdata.tps"), "current data") << clash;
        EXPECT_EQ(Names("dest"), std::vector<std::string>{"tdpdata.tps"}) << clash;
        fs::remove_all("dest");
    }
}

TEST_F(ZipDir, FailedPlacingPutsBackTheFilesAlreadyReplaced) {
    // The last target turns into a folder between writing and placing: the
    // files placed before it get their old contents back.
    WriteFile("dest/a.tps", "old a");
    PyZip("h.zip", "('a.tps', 'new a', 0o100644), ('b.tps', 'new b', 0o100644), "
                   "('sub/c.tps', 'new c', 0o100644), ('z.tps', 'new z', 0o100644)");
    rt::SetZipReplaceHook([](const fs::path& target, bool replacing) {
        if (replacing && target.filename() == "z.tps")
            fs::create_directory(target);
        return 0;
    });
    EXPECT_EQ(Unpack("h.zip", "dest"), rt::zerr::CreateFile);
    rt::SetZipReplaceHook({});
    EXPECT_EQ(ReadFile("dest/a.tps"), "old a");
    EXPECT_EQ(Names("dest"), (std::vector<std::string>{"a.tps", "z.tps"}));
    EXPECT_TRUE(fs::is_empty("dest/z.tps"));
}

TEST_F(ZipDir, CancelWhilePlacingPutsBackWhatWasPlaced) {
    // Cancel comes once the second file has taken its place: the first keeps its old contents,
    // the new file and the folder the run made go again.
    WriteFile("dest/a.tps", "old a");
    PyZip("h.zip", "('a.tps', 'new a', 0o100644), ('b.tps', 'new b', 0o100644), "
                   "('sub/c.tps', 'new c', 0o100644), ('z.tps', 'new z', 0o100644)");
    struct CancelOnceBIsPlaced : rt::ZipProgress {
        void Item(const std::string&) override {}
        void Percent(int) override {}
        bool Abort() override { return fs::exists("dest/b.tps"); }
    } cancel;
    rt::LSUZ_INIT(&cancel);
    EXPECT_EQ(Unpack("h.zip", "dest"), rt::zerr::Aborted);
    rt::LSUZ_INIT(&Progress());
    EXPECT_EQ(ReadFile("dest/a.tps"), "old a");
    EXPECT_EQ(Names("dest"), std::vector<std::string>{"a.tps"});
}

namespace {

// One deflated member whose headers declare `declared` bytes while its data
// inflates to `real` bytes.
void PyBomb(const std::string& archive, int declared, int real) {
    const std::string script =
        "import struct, zlib\n"
        "real = b'\\0' * " +
        std::to_string(real) +
        "\n"
        "c = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
        "data = c.compress(real) + c.flush()\n"
        "crc = zlib.crc32(real[:" +
        std::to_string(declared) +
        "])\n"
        "size = " +
        std::to_string(declared) +
        "\n"
        "name = b'tdpdata.tps'\n"
        "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(data),"
        " size, len(name), 0) + name\n"
        "central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc,"
        " len(data), size, len(name), 0, 0, 0, 0, 0o100644 << 16, 0) + name\n"
        "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central),"
        " len(local) + len(data), 0)\n"
        "open('" +
        archive + "', 'wb').write(local + data + central + end)\n";
    WriteFile("make.py", script);
    ASSERT_EQ(Sh("python3 make.py").code, 0);
    fs::remove("make.py");
}

} // namespace

TEST_F(ZipDir, MemberThatInflatesPastItsSizeStopsThere) {
    // 1,000 bytes declared, 8 MB inside: nothing past the declared size is
    // written or even inflated.
    PyBomb("bomb.zip", 1000, 8 << 20);
    WriteFile("dest/tdpdata.tps", "current data");
    EXPECT_EQ(Unpack("bomb.zip", "dest", rt::uzop::Test), rt::zerr::Structure);
    EXPECT_LE(Progress().percents, 2);
    EXPECT_EQ(Unpack("bomb.zip", "dest"), rt::zerr::Structure);
    EXPECT_EQ(ReadFile("dest/tdpdata.tps"), "current data");
    EXPECT_EQ(Names("dest"), std::vector<std::string>{"tdpdata.tps"});
}
