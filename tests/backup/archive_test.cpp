// The archive object's own arithmetic: names, options and the progress figures.
#include "backup/lszip_archive.h"

#include <gtest/gtest.h>

TEST(LSZipArchive, ArchiveNamesGetZipOnlyWithoutAnExtension) {
    // A dot counts just in the last part of a path, so "dir.v2/Backup" still gets ".ZIP", while
    // the bare dot in "Backup." is enough to leave that name alone.
    const std::pair<const char*, const char*> cases[] = {
        {"Backup", "Backup.ZIP"},
        {"Backup.zip", "Backup.zip"},
        {"Backup.", "Backup."},
        {"", ".ZIP"},
        {"a:backup", "a:backup.ZIP"},
        {"dir.v2/Backup", "dir.v2/Backup.ZIP"},
        {"C:\\DATA.1\\SAVE", "C:\\DATA.1\\SAVE.ZIP"},
    };
    for (const auto& [typed, stored] : cases) {
        tdp::LSZipArchive a;
        EXPECT_EQ(a.SetArchiveName(typed), stored) << typed;
    }
    tdp::LSZipArchive a;
    EXPECT_FALSE(a.SetFileSpec("*.TPS")); // no archive name yet
    a.SetArchiveName("x");
    EXPECT_TRUE(a.SetFileSpec("*.TPS  "));
    EXPECT_EQ(a.FILESPEC.str(), "*.TPS");
}

TEST(LSZipArchive, DefaultsGiveTheUsualBackupOptions) {
    tdp::LSZipArchive a;
    auto o = a.EncodeOptions();
    EXPECT_EQ(o.method, 2);
    EXPECT_EQ(o.level, 6);
    EXPECT_EQ(o.flags, 0x80);
    a.CREATEMULTIPLEVOLUME = 1;
    a.ACTION = 3;
    a.COMPRESSIONLEVELSWITCH = 4;
    a.LATESTDATE = 1;
    o = a.EncodeOptions();
    EXPECT_EQ(o.method, 3);
    EXPECT_EQ(o.level, 0);
    // 0x80 is set under both groups of settings; the changed switches add 0x4000 and 0x400 to it.
    EXPECT_EQ(o.flags, 0x4000 + 0x400 + 0x80);
}

TEST(LSZipArchive, ProgressFigures) {
    tdp::LSZipArchive a;
    a.ITEMSTODO = 5;
    std::vector<int> overall;
    for (int i = 0; i < 5; ++i) {
        a.progress.Item("f");
        overall.push_back(a.PROGRESSB.THERMOMETER);
    }
    // Five items are worth 20 points each, less one: 1 * 100 / 5 - 1 = 19, up to 5 * 100 / 5 - 1 =
    // 99.
    EXPECT_EQ(overall, (std::vector<int>{19, 39, 59, 79, 99}));
    // Nothing counted: two per item, never past 99.
    a.ITEMSTODO = 0;
    // The first run counted five items, and the second has to start from zero for its first figure
    // to be 2.
    a.ITEMSDONE = 0;
    overall.clear();
    for (int i = 0; i < 51; ++i) {
        a.progress.Item("f");
        overall.push_back(a.PROGRESSB.THERMOMETER);
    }
    EXPECT_EQ(overall[0], 2);
    EXPECT_EQ(overall[48], 98);
    // The 49th item gives 2 * 49 = 98; the 50th would give 100 and is held at 99.
    EXPECT_EQ(overall[49], 99);
    EXPECT_EQ(overall[50], 99);
    a.progress.Percent(7);
    EXPECT_EQ(a.PROGRESSA.THERMOMETER, 7);
}
