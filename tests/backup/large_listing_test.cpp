// A member past 4 GiB in the backup assistant's directory list: its true size, not the low
// 32 bits of it.
#include "backup/archive_contents.h"
#include "backup_fixture.h"

#include <QLocale>
#include <fcntl.h>
#include <unistd.h>

using namespace bkfix;

// Packs a file just over 4 GiB, lists the archive and follows the size from the queue entry
// through the total to the displayed column.
TEST_F(BackupDir, SparseMemberOverFourGiBShowsItsTrueSize) {
    const off_t size = (off_t{4} << 30) + 12345;
    {
        const int fd = ::open("big.tps", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Writing only the first and last four bytes leaves a hole between them, so the length is
        // 4294967296 + 12345 = 4294979641 with little data written.
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, size - 4), 4);
        ::close(fd);
    }
    ASSERT_EQ(std::system("python3 -c \"import zipfile; z = zipfile.ZipFile('big.zip', 'w', "
                          "zipfile.ZIP_DEFLATED, compresslevel=1); z.write('big.tps'); "
                          "z.close()\""),
              0);
    fs::remove("big.tps");
    uitest::App();
    tdp::LSZipArchive& a = tdp::Archive();
    a.Init("");
    a.CloseArchive();
    a.ZIPARCHIVENAME = "big.zip";
    ASSERT_EQ(a.ListDirectory(), 1);
    ASSERT_EQ(a.LSZQ->size(), 1u);
    // A size cut to 32 bits would read 12345 here.
    EXPECT_EQ((*a.LSZQ)[0].size, 4294979641u);
    EXPECT_EQ(a.S_OSIZE, 4294979641u);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(tdp::DirectoryRows(a).Field(0, 5).ToText(), "4,294,979,641");
    // The default locale belongs to the whole process, so it is put back for later tests.
    QLocale::setDefault(QLocale::c());
}
