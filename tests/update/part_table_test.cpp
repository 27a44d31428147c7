// Partition records in the boot environment, /proc/mtd look-ups, listings.
#include "capture.h"
#include "flash_root.h"
#include "fw_env.h"
#include "part_table.h"

#include <gtest/gtest.h>

namespace {

using EnvList = std::vector<std::string>;

// Both copies hold the same entries, but copy 0 has counter 1 against 0, so it is the current one.
// A failed ASSERT here returns only from this helper; the calling test carries on.
void seed_env(const FlashRoot &root, const EnvList &entries)
{
    root.write_env(0, env_copy(entries, 1));
    root.write_env(1, env_copy(entries, 0));
    ASSERT_EQ(0, env_init());
}

TEST(PartRecords, ReadAndSave)
{
    FlashRoot root;
    // "fs1=garbage" is a record that does not parse: the table is still read with status 0, and
    // that partition's fields stay zero, as they do for ker2, which has no record.
    seed_env(root, {"ker1=name:ker1\tver:0x4801000a\tsize:1234\tdate:0x07ea0516 ", "bootargs=mem=1024M ubi.mtd=fs1",
                    "bootcmd=nand read ker1", "fs1=garbage"});
    part_table t;
    ASSERT_EQ(0, get_env_mtd_table(&t));
    EXPECT_STREQ("ker1", t.part[PART_KER1].name);
    // Versions pack one number per byte, so 0x4801000A is 72.1.0.10. Dates hold the year in the
    // upper half: 0x07EA0516 is 2026, month 5, day 0x16 = 22.
    EXPECT_EQ(0x4801000Au, t.part[PART_KER1].version);
    EXPECT_EQ(1234u, t.part[PART_KER1].size);
    EXPECT_EQ(0x07EA0516u, t.part[PART_KER1].date);
    EXPECT_EQ(0u, t.part[PART_FS1].size);
    EXPECT_EQ(0u, t.part[PART_KER2].version);
    EXPECT_STREQ("mem=1024M ubi.mtd=fs1", t.bootargs);
    EXPECT_STREQ("nand read ker1", t.bootcmd);

    part_record row = {};
    row.size = 77;
    row.version = 0x48090013;
    row.date = 0x07EA0516;
    ASSERT_EQ(0, set_env_partition(PART_FS2, &row));
    // The row was passed without a name; saving fills it in from the partition index. The stored
    // text ends with a space, which is part of the record format.
    EXPECT_STREQ("fs2", row.name);
    EXPECT_STREQ("name:fs2\tver:0x48090013\tsize:77\tdate:0x07ea0516 ", hs_getenv("fs2"));
    EXPECT_EQ(-1, set_env_partition(11, &row));
}

TEST(PartRecords, BootParametersMustFitTheirFields)
{
    // The limit is the same for both strings: 511 characters are accepted, which with the
    // terminator makes 512 bytes, and 512 are refused rather than cut short.
    struct Case {
        size_t bootargs, bootcmd;
        int rc;
    } cases[] = {{511, 511, 0}, {512, 10, -1}, {10, 512, -1}};
    for (const Case &c : cases) {
        FlashRoot root;
        seed_env(root, {"bootargs=" + std::string(c.bootargs, 'a'), "bootcmd=" + std::string(c.bootcmd, 'c')});
        part_table t;
        EXPECT_EQ(c.rc, get_env_mtd_table(&t)) << c.bootargs << "/" << c.bootcmd;
    }
}

TEST(PartRecords, BootLoaderVersionFromVer)
{
    struct Case {
        const char *record; // the "uboot" variable, or null
        const char *ver;
        uint32_t version;
        bool saved;
    } cases[] = {
        {nullptr, "U-Boot 2010.06 (72.1.1.26)", 0x4801011A, true},
        {"name:uboot\tver:0x48010000\tsize:5\tdate:0x00000000 ", "72.1.2.26", 0x4801021A, true},
        {"name:uboot\tver:0x48010200\tsize:5\tdate:0x00000000 ", "72.1.1.26", 0x48010200, false},
        {nullptr, "71.1.1.26", 0, false},
        {nullptr, "72.x", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ver);
        FlashRoot root;
        EnvList e = {std::string("ver=") + c.ver};
        if (c.record)
            e.push_back(std::string("uboot=") + c.record);
        seed_env(root, e);
        part_table t;
        quiet([&] { return get_env_mtd_table(&t); });
        EXPECT_EQ(c.version, t.part[PART_UBOOT].version);
        // Taken before the environment is loaded again, and later compared only with null, so it
        // does not matter whether the string itself outlives that reload.
        const char *stored = hs_getenv("uboot");
        part_table again;
        ASSERT_EQ(0, env_init());
        quiet([&] { return get_env_mtd_table(&again); });
        EXPECT_EQ(c.saved ? c.version : (c.record ? c.version : 0u), again.part[PART_UBOOT].version);
        EXPECT_EQ(c.saved || c.record, stored != nullptr);
    }
}

TEST(PartRecords, BootParametersAreSavedInOneSave)
{
    FlashRoot root;
    seed_env(root, {"bootargs=a", "bootcmd=b"});
    part_table t;
    ASSERT_EQ(0, get_env_mtd_table(&t));
    // These two writes change only the table in memory; set_env_cmdline is what carries both to
    // the environment.
    snprintf(t.bootargs, sizeof t.bootargs, "ubi.mtd=fs2");
    snprintf(t.bootcmd, sizeof t.bootcmd, "ker2");
    ASSERT_EQ(0, set_env_cmdline(&t));
    // The copies start at counters 1 and 0. One save gives the other copy 2 and then the current
    // copy 3; saving each variable separately would end at 5 and 4.
    EXPECT_EQ(3u, env_counter(root.read_env(0)));
    EXPECT_EQ(2u, env_counter(root.read_env(1)));
    EXPECT_EQ((EnvList{"bootargs=ubi.mtd=fs2", "bootcmd=ker2"}), env_entries(root.read_env(0)));
}

TEST(PartRecords, DevicesFromProcMtdByExactName)
{
    FlashRoot root;
    // fs10 is listed before fs1 and xfs2 before fs2, so a prefix or substring match would pick
    // mtd5 or mtd7. The entry mtd12 checks that a device number of two digits is taken whole.
    root.write_file("/proc/mtd",
                    "dev:    size   erasesize  name\n"
                    "mtd0: 00040000 00010000 \"uboot\"\n"
                    "mtd5: 00040000 00004000 \"fs10\"\n"
                    "mtd6: 00040000 00004000 \"fs1\"\n"
                    "mtd7: 00040000 00004000 \"xfs2\"\n"
                    "mtd12: 00040000 00004000 \"fs2\"\n");
    mtd_part_info rows[PART_COUNT];
    ASSERT_EQ(0, get_mtd_info(rows));
    struct Case {
        int index;
        const char *dev;
    } cases[] = {{PART_UBOOT, "/dev/mtd0"}, {PART_FS1, "/dev/mtd6"}, {PART_FS2, "/dev/mtd12"}, {PART_RSD, "/dev/"}};
    // A partition that is not listed, here rsd, is no error: its row keeps its name, and its
    // device stays the bare "/dev/".
    for (const Case &c : cases) {
        EXPECT_STREQ(c.dev, rows[c.index].dev) << g_part_str[c.index];
        EXPECT_STREQ(g_part_str[c.index], rows[c.index].part);
        EXPECT_EQ(0u, rows[c.index].offset);
    }
    unlink(root.path("/proc/mtd").c_str());
    EXPECT_EQ(-1, quiet([&] { return get_mtd_info(rows); }));
}

TEST(PartRecords, Listings)
{
    // The kernel mark comes from bootcmd, the root file system mark from "ubi.mtd=" in bootargs.
    // Without that, both fs rows are marked nfs and neither is current. Sizes appear in hex and in
    // K: 5120 is 0x1400, or 5 K.
    struct Case {
        const char *bootargs;
        const char *show;
    } cases[] = {
        {"mem=1024M ubi.mtd=fs1 root=ubi0:rootfs",
         "Vantrelle update version: 1.0.1 \n"
         "ker1:(current)\n\tversion = 72.1.0.10\n\tsize    = 0x00001400 (5 K)\n\tdate    = 2026/5/22\n"
         "fs1:(current)\n\tversion = 72.9.0.19\n\tsize    = 0x00000800 (2 K)\n\tdate    = 2026/5/22\n"
         "fs2:\n\tversion = 72.9.0.18\n\tsize    = 0x00000800 (2 K)\n\tdate    = 2026/5/21\n"},
        {"root=/dev/nfs",
         "Vantrelle update version: 1.0.1 \n"
         "ker1:(current)\n\tversion = 72.1.0.10\n\tsize    = 0x00001400 (5 K)\n\tdate    = 2026/5/22\n"
         "fs1:(nfs)\n\tversion = 72.9.0.19\n\tsize    = 0x00000800 (2 K)\n\tdate    = 2026/5/22\n"
         "fs2:(nfs)\n\tversion = 72.9.0.18\n\tsize    = 0x00000800 (2 K)\n\tdate    = 2026/5/21\n"},
    };
    for (const Case &c : cases) {
        FlashRoot root;
        seed_env(root, {std::string("bootargs=") + c.bootargs, "bootcmd=nand read ker1",
                        "ker1=name:ker1\tver:0x4801000a\tsize:5120\tdate:0x07ea0516 ",
                        "fs1=name:fs1\tver:0x48090013\tsize:2048\tdate:0x07ea0516 ",
                        "fs2=name:fs2\tver:0x48090012\tsize:2048\tdate:0x07ea0515 ",
                        "logo=name:logo\tver:0x48010002\tsize:0\tdate:0x07ea0515 "});
        // Compared as a whole, so this also proves that the logo record, though present in the
        // environment, is left out of this listing.
        EXPECT_EQ(c.show, capture([] { show_partition_info(); }).out);
        Output v = capture([] { print_version_info(); });
        // Position 0 pins the start of the output only; what follows the logo entry is not
        // checked. A size of zero prints as "0 K" without the hex form.
        EXPECT_EQ(0u, v.out.find("Vantrelle update version: 0.1.0.1\nlogo:\n\tversion = 72.1.0.2\n\tsize    = 0 K\n"))
            << v.out;
        Output d = capture([] { EXPECT_EQ(0, display_info()); });
        EXPECT_NE(std::string::npos, d.out.find("\nMore details:\nMtd information: \ndev:    size   erasesize  name\n"
                                                "mtd0: 00040000 00010000 \"uboot\"\n"))
            << d.out;
        EXPECT_NE(std::string::npos, d.out.find("\nbootcmd=nand read ker1\n")) << d.out;
    }
}

TEST(PartRecords, PartitionNames)
{
    char name[32];
    // Index 10 is the last valid one; 11 is refused, as it is by set_env_partition.
    EXPECT_EQ(0, get_part_name(10, name));
    EXPECT_STREQ("rsd", name);
    EXPECT_EQ(-1, get_part_name(11, name));
    EXPECT_EQ(PART_FS1, part_name_index("fs1"));
    EXPECT_EQ(-1, part_name_index("all"));
    // The look-up needs the whole name: "fs10" must not be taken for fs1.
    EXPECT_EQ(-1, part_name_index("fs10"));
}

} // namespace
