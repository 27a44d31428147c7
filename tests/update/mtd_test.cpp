// The emulated MTD partitions: flash semantics, bad blocks, power cuts.
#include "flash_root.h"
#include "mtd.h"
#include "sysroot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

struct Dev {
    int fd;
    explicit Dev(const std::string &path) : fd(mtd_open(path.c_str(), O_RDWR)) {}
    ~Dev()
    {
        if (fd >= 0)
            mtd_close(fd);
    }
};

TEST(Mtd, InfoComesFromTheSideFile)
{
    FlashRoot root;
    Dev nor(FlashRoot::dev("uboot")), nand(FlashRoot::dev("ker1"));
    ASSERT_GE(nor.fd, 0);
    ASSERT_GE(nand.fd, 0);
    mtd_info_user info;
    ASSERT_EQ(0, mtd_get_info(nor.fd, &info));
    EXPECT_EQ(MTD_NORFLASH, info.type);
    EXPECT_EQ(4 * kNorBlock, info.size);
    EXPECT_EQ(kNorBlock, info.erasesize);
    ASSERT_EQ(0, mtd_get_info(nand.fd, &info));
    EXPECT_EQ(MTD_NANDFLASH, info.type);
    EXPECT_EQ(16 * kNandBlock, info.size);
    EXPECT_EQ(kNandPage, info.writesize);
    EXPECT_EQ(64u, info.oobsize);
    // A file without a side file is no flash.
    root.write_file("/dev/mtd20", "x");
    EXPECT_EQ(-1, mtd_open("/dev/mtd20", O_RDWR));
}

// A partition of at least 2 MiB is reached through a mapping of its file, a
// smaller one with pread and pwrite: the rules hold on both. Sizes in NOR
// blocks (256 KiB and 2 MiB) and NAND blocks (64 KiB and 2 MiB).
const uint32_t kNorSizes[] = {4, 32};
const uint32_t kNandSizes[] = {4, 128};

TEST(Mtd, WritesOnlyClearBitsUntilErased)
{
    for (uint32_t blocks : kNorSizes) {
        SCOPED_TRACE(blocks);
        FlashRoot root;
        root.set_partition(0, nor_geometry(blocks));
        Dev d(FlashRoot::dev("uboot"));
        ASSERT_EQ(1, mtd_pwrite(d.fd, "\xF0", 1, 10));
        ASSERT_EQ(1, mtd_pwrite(d.fd, "\x3C", 1, 10));
        unsigned char b = 0;
        ASSERT_EQ(1, mtd_pread(d.fd, &b, 1, 10));
        EXPECT_EQ(0x30, b);
        // A read-only descriptor sees the same cells and programs none.
        int ro = mtd_open(FlashRoot::dev("uboot").c_str(), O_RDONLY);
        ASSERT_GE(ro, 0);
        b = 0;
        EXPECT_EQ(1, mtd_pread(ro, &b, 1, 10));
        EXPECT_EQ(0x30, b);
        EXPECT_EQ(-1, mtd_pwrite(ro, "\x00", 1, 10));
        mtd_close(ro);
        EXPECT_EQ(-1, mtd_erase(d.fd, 1, kNorBlock)) << "unaligned erase";
        EXPECT_EQ(-1, mtd_erase(d.fd, 0, (blocks + 1) * kNorBlock)) << "beyond the device";
        ASSERT_EQ(0, mtd_erase(d.fd, 0, kNorBlock));
        ASSERT_EQ(1, mtd_pread(d.fd, &b, 1, 10));
        EXPECT_EQ(0xFF, b);
        // Position-based calls follow the file position.
        ASSERT_EQ(5, mtd_lseek(d.fd, 5, SEEK_SET));
        ASSERT_EQ(3, mtd_write(d.fd, "abc", 3));
        ASSERT_EQ(8, mtd_lseek(d.fd, 0, SEEK_CUR));
        EXPECT_EQ("abc", root.flash("uboot").substr(5, 3));
        EXPECT_EQ(-1, mtd_pwrite(d.fd, "z", 1, blocks * kNorBlock));
        EXPECT_EQ(ENOSPC, errno);
    }
}

TEST(Mtd, NandRulesAndBadBlocks)
{
    for (uint32_t blocks : kNandSizes) {
        SCOPED_TRACE(blocks);
        FlashRoot root;
        mtd_emul_geometry g = nand_geometry(blocks);
        g.bad = {2};
        g.corrupt = {3};
        root.set_partition(4, g);
        Dev d(FlashRoot::dev("ker1"));
        std::string page(kNandPage, 'p');
        EXPECT_EQ(-1, mtd_pwrite(d.fd, page.data(), 100, 0)) << "part of a page";
        EXPECT_EQ(EINVAL, errno);
        EXPECT_EQ(-1, mtd_pwrite(d.fd, page.data(), kNandPage, 2 * kNandBlock)) << "bad block";
        EXPECT_EQ(-1, mtd_erase(d.fd, kNandBlock, 2 * kNandBlock)) << "range holds a bad block";
        EXPECT_EQ(0, mtd_get_bad_block(d.fd, 0));
        EXPECT_EQ(1, mtd_get_bad_block(d.fd, 2 * kNandBlock + 5));
        // A corrupt block reads back with flipped bits.
        ASSERT_EQ(static_cast<ssize_t>(kNandPage), mtd_pwrite(d.fd, page.data(), kNandPage, 3 * kNandBlock));
        std::string back(kNandPage, '\0');
        ASSERT_EQ(static_cast<ssize_t>(kNandPage), mtd_pread(d.fd, &back[0], kNandPage, 3 * kNandBlock));
        EXPECT_NE(page, back);
        // A new mark reaches other descriptors and the side file.
        Dev other(FlashRoot::dev("ker1"));
        ASSERT_EQ(0, mtd_set_bad_block(d.fd, kNandBlock));
        EXPECT_EQ(1, mtd_get_bad_block(other.fd, kNandBlock));
        EXPECT_EQ((std::vector<uint32_t>{2, 1}), root.geometry("ker1").bad);
        EXPECT_EQ(-1, mtd_set_bad_block(Dev(FlashRoot::dev("uboot")).fd, 0)) << "NOR has no bad blocks";
    }
}

TEST(Mtd, PowerCutStopsTheKthOperationHalfWay)
{
    struct Case {
        const char *fault;
        int good_ops; // operations that complete before the cut
        bool power_cut;
    } cases[] = {{"write:1", 0, true}, {"write:3", 2, true}, {"erase:2", 1, true}, {"write:2:once", 1, false}};
    for (uint32_t blocks : kNorSizes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(blocks);
            FlashRoot root;
            root.set_partition(0, nor_geometry(blocks));
            Dev d(FlashRoot::dev("uboot"));
            setenv("NVR_MTD_FAULT", c.fault, 1);
            bool erase = std::string(c.fault).rfind("erase", 0) == 0;
            std::string data(1000, '\0');
            int done = 0;
            for (int i = 0; i < 4; ++i) {
                int rc = erase ? mtd_erase(d.fd, static_cast<uint32_t>(i) * kNorBlock, kNorBlock)
                               : static_cast<int>(mtd_pwrite(d.fd, data.data(), data.size(), i * 1000));
                if (rc < 0)
                    break;
                ++done;
            }
            EXPECT_EQ(c.good_ops, done) << c.fault;
            std::string flash = root.flash("uboot");
            if (!erase) {
                size_t cut = static_cast<size_t>(c.good_ops) * 1000;
                EXPECT_EQ(std::string(cut + 500, '\0'), flash.substr(0, cut + 500)) << c.fault;
                EXPECT_EQ(std::string(500, '\xFF'), flash.substr(cut + 500, 500)) << c.fault;
            }
            // Once the power is gone nothing is written any more...
            EXPECT_EQ(c.power_cut ? -1 : 0, mtd_erase(d.fd, 3 * kNorBlock, kNorBlock)) << c.fault;
            // ...until a new fault setting starts a new count.
            unsetenv("NVR_MTD_FAULT");
            EXPECT_EQ(0, mtd_erase(d.fd, 3 * kNorBlock, kNorBlock)) << c.fault;
        }
    }
}

TEST(Mtd, PowerCutDuringEraseLeavesTheBlockHalfErased)
{
    for (uint32_t blocks : kNorSizes) {
        SCOPED_TRACE(blocks);
        FlashRoot root;
        root.set_partition(0, nor_geometry(blocks));
        Dev d(FlashRoot::dev("uboot"));
        std::string zeros(kNorBlock, '\0');
        ASSERT_EQ(static_cast<ssize_t>(kNorBlock), mtd_pwrite(d.fd, zeros.data(), zeros.size(), 0));
        setenv("NVR_MTD_FAULT", "erase:1", 1);
        EXPECT_EQ(-1, mtd_erase(d.fd, 0, kNorBlock));
        std::string flash = root.flash("uboot");
        EXPECT_EQ(std::string(kNorBlock / 2, '\xFF'), flash.substr(0, kNorBlock / 2));
        EXPECT_EQ(std::string(kNorBlock / 2, '\0'), flash.substr(kNorBlock / 2, kNorBlock / 2));
    }
}

// The erase tool, a process of its own, counts its erases (one per
// partition) in the same sequence as the process that runs it: a cut can
// fall into the erase of a NAND partition, and after it nothing erases.
TEST(Mtd, EraseToolSharesThePowerCutCount)
{
    struct Case {
        const char *fault;
        bool tool_ok;     // the tool's erase, after one erase here
        bool erased_half; // else untouched or whole
        int after;        // an erase here afterwards
    } cases[] = {
        {"erase:2", false, true, -1},
        {"erase:1", false, false, -1}, // the cut came here: the tool finds the power gone
        {"erase:3", true, false, -1},
        {"erase:2:once", false, true, 0},
        {"write:1", true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        FlashRoot root;
        const std::string ker = root.path(FlashRoot::dev("ker1"));
        root.write_flash("ker1", 0, std::string(16 * kNandBlock, '\0'));
        Dev d(FlashRoot::dev("uboot"));
        setenv("NVR_MTD_FAULT", c.fault, 1);
        mtd_erase(d.fd, 0, kNorBlock);
        EXPECT_EQ(c.tool_ok ? 0 : 1, sysroot_run({"/usr/sbin/flash_eraseall", ker}));
        std::string flash = root.flash("ker1");
        size_t erased = flash.find_first_not_of('\xFF');
        if (erased == std::string::npos)
            erased = flash.size();
        size_t expect = c.erased_half ? flash.size() / 2 : c.tool_ok ? flash.size() : 0;
        EXPECT_EQ(expect, erased);
        EXPECT_EQ(c.after, mtd_erase(d.fd, kNorBlock, kNorBlock));
        unsetenv("NVR_MTD_FAULT");
    }
}

} // namespace
