// Archives past the classic zip limits: more than 65,535 members and a member
// over 4 GiB, both written by the kit and checked with Info-ZIP.
#include "zip_fixture.h"

#include <fcntl.h>
#include <unistd.h>

using namespace zipfix;

TEST_F(ZipDir, SeventyThousandMembers) {
    fs::create_directory("many");
    for (int i = 0; i < 70000; ++i) {
        const std::string name = "many/m" + std::to_string(i) + ".tps";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, name.data(), name.size()), static_cast<ssize_t>(name.size()));
        ::close(fd);
    }
    ASSERT_EQ(Pack("many.zip", "many/*.tps", rt::zflag::FullPath, 1), 0);
    EXPECT_EQ(Sh("unzip -tq many.zip").code, 0);
    EXPECT_EQ(Sh("zipinfo -1 many.zip | wc -l").out, "70000\n");
    // The count is read whole, not as a 16-bit number.
    ASSERT_TRUE(rt::LSUZ_ZIPNAME("many.zip"));
    EXPECT_EQ(rt::LSUZ_EXECUTE(rt::uzop::Count, 0), 70000);
    rt::LSUZ_RESET();
    EXPECT_EQ(Unpack("many.zip", "out", rt::uzop::Test), 0);
    EXPECT_EQ(Progress().items.size(), 2 * 70000u);
}

TEST_F(ZipDir, SparseMemberOverFourGiB) {
    const off_t size = (off_t{4} << 30) + 12345;
    {
        const int fd = ::open("big.tps", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, size - 4), 4);
        ::close(fd);
    }
    ASSERT_EQ(Pack("big.zip", "big.tps", rt::zflag::FullPath, 1), 0);
    EXPECT_EQ(Sh("unzip -tq big.zip").code, 0);
    EXPECT_NE(Sh("zipinfo big.zip big.tps").out.find("4294979641"), std::string::npos);
    EXPECT_EQ(Unpack("big.zip", "out", rt::uzop::Test), 0);
}
