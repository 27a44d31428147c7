// Boot parameters: the A/B switch, the reboot after it, memory size, boot
// state and the setters.
#include "boot_params.h"
#include "capture.h"
#include "flash_root.h"
#include "fw_env.h"
#include "part_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

using Entries = std::vector<std::string>;

// Pair 1 comes first, then pair 2; the order also fixes which seed each partition gets below.
const char *const kPairParts[] = {"ker1", "fs1", "ker2", "fs2"};

// Both pairs hold an image, as after their first updates.
void write_both_pairs(const FlashRoot &root)
{
    // The seeds run from 40 for ker1 to 43 for fs2, so each partition gets a page made from its
    // own seed.
    unsigned seed = 40;
    for (const char *part : kPairParts)
        root.write_flash(part, 0, pattern(kNandPage, seed++));
}

// A switch is refused when the target pair holds no image, so both pairs are filled before the
// environment is loaded. Copy 0 gets counter 1 and copy 1 counter 0, which makes copy 0 the
// current one; the counter checks in the tests build on these two numbers. The ASSERT only leaves
// this helper when it fails, and the calling test runs on.
void load_env(const FlashRoot &root, const Entries &entries)
{
    write_both_pairs(root);
    root.write_env(0, env_copy(entries, 1));
    root.write_env(1, env_copy(entries, 0));
    ASSERT_EQ(0, env_init());
}

// Reads the loaded environment, not the flash. An absent variable becomes "(none)", because a
// std::string must not be built from a null pointer.
std::string value(const char *name)
{
    const char *v = hs_getenv(name);
    return v ? v : "(none)";
}

// What bootargs becomes on a switch to pair 2 when it has no ubi.mtd= to edit: the whole text is
// replaced, so even the old console= setting is dropped.
const std::string kDefaultFs2 =
    "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs2 root=ubi0:rootfs rw rootfstype=ubifs mmz=ddr,0,0,150M";

// Start values, the requested id and what is expected of it. Id 0 toggles, 1 and 2 name a pair,
// and other ids are refused. In refused rows after_cmd and after_args repeat the start values.
struct SwitchCase {
    const char *bootcmd, *bootargs;
    int id, rc;
    std::string after_cmd, after_args;
    const char *out;
};

// The digits after ker and fs are handled separately. Starting from ker2 with fs1, id 1 changes
// only the kernel and gives ker1 with fs1. A digit other than 1 or 2, as in ker3 or fs9, is
// refused even when the id itself is valid, and text around the digit is kept.
const SwitchCase kSwitchCases[] = {
    {"nand read ker1; bootm", "mem=1024M ubi.mtd=fs1 rw", 0, 0, "nand read ker2; bootm", "mem=1024M ubi.mtd=fs2 rw",
     "\tFilesys will switch to fs2 after reboot!\n"},
    {"ker2", "ubi.mtd=fs2", 0, 0, "ker1", "ubi.mtd=fs1", "\tFilesys will switch to fs1 after reboot!\n"},
    {"ker2", "ubi.mtd=fs1", 1, 0, "ker1", "ubi.mtd=fs1", "\tFilesys will switch to fs1 after reboot!\n"},
    {"ker1", "console=ttyAMA0", 2, 0, "ker2", kDefaultFs2, "\tFilesys will switch to fs2 after reboot!\n"},
    {"ker1", "ubi.mtd=fs1", 3, -1, "ker1", "ubi.mtd=fs1", "Unknown fs index, please choose 1 or 2\n"},
    {"ker1", "ubi.mtd=fs1", -1, -1, "ker1", "ubi.mtd=fs1", "Unknown fs index, please choose 1 or 2\n"},
    {"ker3", "ubi.mtd=fs1", 0, -1, "ker3", "ubi.mtd=fs1", "  unknow bootcmd!\n"},
    {"ker1", "ubi.mtd=fs9", 1, -1, "ker1", "ubi.mtd=fs9", "unknow fs partition!\n"},
    {"bootm", "ubi.mtd=fs1", 1, -1, "bootm", "ubi.mtd=fs1", "Can't find kernel partition!\n"},
};

// Checks the stored values and also how often the environment was saved. Two separate saves, one
// for each variable, would raise the counter of copy 0 past 3 and fail here, although the final
// values would be right.
TEST(BootParams, SwitchSetsBothDigitsInOneSave)
{
    for (const SwitchCase &c : kSwitchCases) {
        SCOPED_TRACE(testing::Message() << c.bootcmd << " | " << c.bootargs << " | " << c.id);
        FlashRoot root;
        load_env(root, {std::string("bootcmd=") + c.bootcmd, std::string("bootargs=") + c.bootargs});
        std::string before = root.read_env(0);
        int rc = 0;
        Output o = capture([&] { rc = set_env_boot(c.id); });
        EXPECT_EQ(c.rc, rc);
        EXPECT_EQ(c.out, o.out);
        // Loads the environment again, so the values compared below come from flash and not from
        // what the switch left in memory.
        ASSERT_EQ(0, env_init());
        EXPECT_EQ(c.after_cmd, value("bootcmd"));
        EXPECT_EQ(c.after_args, value("bootargs"));
        // One save: copy 0 (current, counter 1) is at 3, copy 1 at 2.
        EXPECT_EQ(c.rc == 0 ? 3u : 1u, env_counter(root.read_env(0)));
        // A refused switch must leave copy 0 the same byte for byte, not merely with the same two
        // variables.
        if (c.rc != 0) {
            EXPECT_EQ(before, root.read_env(0));
        }
    }
}

// Runs the same table through set_switch_filesys, which adds the reboot. The reboot command is a
// substitute that logs its calls, so the number of log lines is the number of reboots: one for a
// good switch, none for a refused one.
TEST(BootParams, RebootOnlyAfterAGoodSwitch)
{
    for (const SwitchCase &c : kSwitchCases) {
        SCOPED_TRACE(testing::Message() << c.bootcmd << " | " << c.bootargs << " | " << c.id);
        FlashRoot root;
        load_env(root, {std::string("bootcmd=") + c.bootcmd, std::string("bootargs=") + c.bootargs});
        // Starts at 1, which no row expects, so a result that was never assigned cannot pass.
        int rc = 1;
        capture([&] { rc = set_switch_filesys(c.id); });
        EXPECT_EQ(c.rc, rc);
        EXPECT_EQ(c.rc == 0 ? 1u : 0u, root.tool_log("reboot").size());
    }
    // A failed save is no switch either.
    FlashRoot root;
    load_env(root, {"bootcmd=ker1", "bootargs=ubi.mtd=fs1"});
    // Set after load_env, so the environment is already loaded when the write fault takes effect
    // and only the save of the switch meets it.
    setenv("NVR_MTD_FAULT", "write:1", 1);
    EXPECT_EQ(-1, quiet([] { return set_switch_filesys(0); }));
    EXPECT_TRUE(root.tool_log("reboot").empty());
}

// A kernel or root file system whose record is there with size 0 is what a
// failed write leaves: no switch boots such a pair. A pair without records
// switches as ever.
TEST(BootParams, SwitchRefusesAHalfWrittenPair)
{
    // Builds a record entry in the form the environment stores, such as "ker2=name:ker2" followed
    // by version, size and date, separated by tabs and ending in a blank. Only the name and size
    // vary. Even a ten-digit size fits into the 96 bytes.
    auto rec = [](const char *part, uint32_t size) {
        char buf[96];
        snprintf(buf, sizeof buf, "%s=name:%s\tver:0x4801000b\tsize:%u\tdate:0x07ea0601 ", part, part, size);
        return std::string(buf);
    };
    struct Case {
        const char *what;
        const char *bootcmd, *bootargs;
        int id;
        Entries records;
        bool switched;
    };
    // Only the records of the pair being switched to count. In the mixed rows the start is ker2
    // with fs1, and id 0 flips each digit on its own, giving ker1 with fs2. A cleared ker1
    // therefore blocks the switch, while cleared records of ker2 and fs1, the two being left, do
    // not.
    const std::vector<Case> cases = {
        {"no records", "ker1", "ubi.mtd=fs1", 2, {}, true},
        {"whole pair", "ker1", "ubi.mtd=fs1", 2, {rec("ker2", 100), rec("fs2", 200)}, true},
        {"root file system cleared", "ker1", "ubi.mtd=fs1", 2, {rec("ker2", 100), rec("fs2", 0)}, false},
        {"kernel cleared", "ker1", "ubi.mtd=fs1", 2, {rec("ker2", 0)}, false},
        {"toggle to a cleared pair", "ker1", "ubi.mtd=fs1", 0, {rec("fs2", 0)}, false},
        {"back to a cleared pair 1", "ker2", "ubi.mtd=fs2", 1, {rec("fs1", 0)}, false},
        {"the other pair cleared", "ker1", "ubi.mtd=fs1", 1, {rec("ker2", 0), rec("fs2", 0)}, true},
        {"toggle of mixed digits: ker1, fs2", "ker2", "ubi.mtd=fs1", 0, {rec("ker1", 0)}, false},
        {"toggle of mixed digits, whole", "ker2", "ubi.mtd=fs1", 0, {rec("ker2", 0), rec("fs1", 0)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlashRoot root;
        Entries e = {std::string("bootcmd=") + c.bootcmd, std::string("bootargs=") + c.bootargs};
        // The records are ordinary environment variables, so they are simply added behind bootcmd
        // and bootargs.
        e.insert(e.end(), c.records.begin(), c.records.end());
        load_env(root, e);
        const std::string before = root.read_env(0);
        int rc = 1;
        Output o = capture([&] { rc = set_switch_filesys(c.id); });
        EXPECT_EQ(c.switched ? 0 : -1, rc) << o.out;
        EXPECT_EQ(c.switched ? 1u : 0u, root.tool_log("reboot").size());
        // The message tells this refusal from others that also return -1. The copies are compared
        // inside EXPECT_TRUE so that a failure does not print the whole binary environment.
        if (!c.switched) {
            EXPECT_NE(std::string::npos, o.out.find("holds no whole image, not switching!\n")) << o.out;
            EXPECT_TRUE(before == root.read_env(0)) << "the environment changed";
        }
    }
}

// A pair whose kernel or root file system partition is erased where its
// writer puts an image's first page (the first page of the first good
// block) boots nothing: no switch goes there, nor when that page cannot be
// read at all. Records do not matter: a pair never written has none.
TEST(BootParams, SwitchRefusesAPairThatHoldsNoImage)
{
    struct Case {
        const char *what;
        int id; // from ker1 / fs1
        // Applied after load_env has put an image into all four partitions, so each row describes
        // only its difference from two whole pairs.
        std::function<void(const FlashRoot &)> change;
        bool switched;
    };
    // Fills the whole partition with 0xFF, the value erased NAND reads as, which removes the page
    // that load_env wrote.
    auto erase = [](const char *part) {
        return [part](const FlashRoot &r) { r.write_flash(part, 0, std::string(r.flash(part).size(), '\xFF')); };
    };
    // Reads the emulated device's geometry, lets f change it and writes it back, so the fields f
    // does not touch keep their values.
    auto geometry = [](const char *part, std::function<void(mtd_emul_geometry &)> f) {
        return [part, f](const FlashRoot &r) {
            mtd_emul_geometry g = r.geometry(part);
            f(g);
            mtd_emul_write_geometry(r.path(FlashRoot::dev(part)), g);
        };
    };
    // Runs a before b. The order matters where the first step erases a partition and the second
    // writes into it.
    auto both = [](std::function<void(const FlashRoot &)> a, std::function<void(const FlashRoot &)> b) {
        return [a, b](const FlashRoot &r) { a(r); b(r); };
    };
    // The first block bad: the image begins in the second one.
    auto first_bad_then = [&](const std::string &second) {
        // Marks block 0 of ker2 bad, clears the page load_env wrote there and puts the given bytes
        // at the start of block 1. The inner lambda copies the bytes, because it runs long after
        // this call has returned.
        return both(geometry("ker2", [](mtd_emul_geometry &g) { g.bad = {0}; }), [second](const FlashRoot &r) {
            r.write_flash("ker2", 0, std::string(kNandBlock, '\xFF'));
            r.write_flash("ker2", kNandBlock, second);
        });
    };
    const std::vector<Case> cases = {
        {"both written", 2, [](const FlashRoot &) {}, true},
        {"kernel erased", 2, erase("ker2"), false},
        {"root file system erased", 2, erase("fs2"), false},
        {"toggle to an erased pair", 0, both(erase("ker2"), erase("fs2")), false},
        {"only the pair left erased", 1, both(erase("ker2"), erase("fs2")), true},
        {"data after the first page only", 2, [](const FlashRoot &r) {
             // The first page stays 0xFF and the pattern lands in the second one. Data there does
             // not make the partition count as written.
             r.write_flash("ker2", 0, std::string(kNandPage, '\xFF') + pattern(kNandPage, 8));
         }, false},
        {"one byte written on the first page", 2, both(erase("ker2"), [](const FlashRoot &r) {
             // The single zero byte is the last one of the first page, so a check that looked only
             // at the beginning of the page would miss it.
             r.write_flash("ker2", kNandPage - 1, std::string(1, '\0'));
         }), true},
        {"first block bad, image in the next", 2, first_bad_then(pattern(kNandPage, 9)), true},
        {"first block bad, the next erased", 2, first_bad_then(std::string(kNandPage, '\xFF')), false},
        {"every block bad", 2, geometry("fs2", [](mtd_emul_geometry &g) {
             // Lists each block number from 0 to size / erasesize - 1, which leaves no good block
             // in which an image could begin.
             g.bad.clear();
             for (uint32_t b = 0; b < g.size / g.erasesize; ++b)
                 g.bad.push_back(b);
         }), false},
        {"kernel device unreadable", 2, [](const FlashRoot &r) {
             unlink(r.path(FlashRoot::dev("ker2") + ".geom").c_str());
         }, false},
        {"root file system not in /proc/mtd", 2, [](const FlashRoot &r) {
             std::string mtd = r.read_file("/proc/mtd");
             // Both names are five characters long with their quotes, so the rest of the table
             // keeps its place. If "fs2" were not listed, find would return npos and replace would
             // throw.
             mtd.replace(mtd.find("\"fs2\""), 5, "\"fsX\"");
             r.write_file("/proc/mtd", mtd);
         }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlashRoot root;
        load_env(root, {"bootcmd=nand read ker1", "bootargs=ubi.mtd=fs1 rw"});
        c.change(root);
        const std::string before = root.read_env(0);
        int rc = 1;
        Output o = capture([&] { rc = set_switch_filesys(c.id); });
        EXPECT_EQ(c.switched ? 0 : -1, rc) << o.out;
        EXPECT_EQ(c.switched ? 1u : 0u, root.tool_log("reboot").size());
        if (!c.switched) {
            // The text can be fixed because each refused row goes from pair 1 to pair 2. A refused
            // row in the other direction would need its own message.
            EXPECT_NE(std::string::npos, o.out.find("ker2 or fs2 holds no image, not switching!\n")) << o.out;
            EXPECT_TRUE(before == root.read_env(0)) << "the environment changed";
        }
    }
}

// The old and new numbers differ in length in both directions: 1024 to 256 shortens the text, and
// 64 to 148 lengthens it and moves " b" along. A result of 0 does not mean the argument was stored
// as given, since 512 gives mem=128M. Without mem= nothing is added and the call returns -1.
TEST(BootParams, MemorySizeReplacesTheWholeNumber)
{
    struct Case {
        const char *bootargs;
        int mb, rc;
        const char *after;
    } cases[] = {
        {"mem=1024M console=ttyAMA0", 256, 0, "mem=256M console=ttyAMA0"},
        {"a mem=64M b", 148, 0, "a mem=148M b"},
        {"mem=1024M", 512, 0, "mem=128M"},
        {"console=ttyAMA0", 256, -1, "console=ttyAMA0"},
    };
    for (const Case &c : cases) {
        FlashRoot root;
        load_env(root, {std::string("bootargs=") + c.bootargs, "bootcmd=ker1"});
        EXPECT_EQ(c.rc, quiet([&] { return set_cmdline_memory(c.mb); })) << c.bootargs;
        EXPECT_EQ(c.after, value("bootargs")) << c.bootargs;
    }
}

// Zero stands for None and other numbers for Done, as 7 shows. A value that already matches is not
// saved again, which spares a flash write, and an absent variable is not created. Both cases still
// return 0, so only the counter tells them from a save.
TEST(BootParams, BootState)
{
    struct Case {
        const char *stored; // null: absent
        int state;
        const char *after;
        unsigned counter; // of copy 0 afterwards: 1 unchanged, 3 saved
    } cases[] = {
        {"None", 1, "Done", 3}, {"Done", 1, "Done", 1}, {nullptr, 1, "(none)", 1},
        {"Done", 0, "None", 3}, {"None", 0, "None", 1}, {"xNonex", 7, "Done", 3},
    };
    for (const Case &c : cases) {
        FlashRoot root;
        Entries e = {"a=1"};
        if (c.stored)
            e.push_back(std::string("bootState=") + c.stored);
        load_env(root, e);
        EXPECT_EQ(0, set_boot_state(c.state));
        EXPECT_EQ(c.after, value("bootState"));
        EXPECT_EQ(c.counter, env_counter(root.read_env(0)));
    }
}

// Each setter is paired with the variable it writes. The values differ from row to row, so a
// setter that wrote to another row's variable would show up.
TEST(BootParams, Setters)
{
    FlashRoot root;
    load_env(root, {"a=1"});
    struct Case {
        int (*set)(const char *);
        const char *name, *value;
    } cases[] = {
        {set_ptb_cmdline, "bootargs", "console=ttyAMA0 ubi.mtd=fs1"},
        {set_ptb_sn, "sn", "value of sn"},
        {set_ptb_pri_file, "bootfile", "value of bootfile"},
        {set_ptb_tftpd_ip, "serverip", "10.0.0.1"},
        {set_ptb_eth_mac, "ethaddr", "00:11:22:33:44:55"},
        {set_ptb_eth_ip, "ipaddr", "10.0.0.2"},
        {set_ptb_eth_netmask, "netmask", "255.0.0.0"},
        {set_ptb_eth_gateway, "gateway", "10.0.0.3"},
        {set_ptb_wifi_mac, "wifimac", "00:11:22:33:44:56"},
        {set_ptb_wifi_ip, "wifiip", "10.0.1.2"},
        {set_ptb_wifi_netmask, "wifinm", "255.255.0.0"},
        {set_ptb_wifi_gateway, "wifigw", "10.0.1.3"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(0, c.set(c.value));
        EXPECT_EQ(c.value, value(c.name));
    }
    // The delay is kept in eight bits: 300 - 256 = 44. The setter does not refuse the larger
    // number.
    EXPECT_EQ(0, set_ptb_bootdelay(300));
    EXPECT_EQ("44", value("bootdelay"));
    EXPECT_EQ(0, set_ptb_autoboot(1));
    EXPECT_EQ(0, set_ptb_autodownload(1));
    EXPECT_EQ(0, set_ptb_pri_addr(0x80000000ul));

    // Each part of the version becomes one byte: 72, 1, 2 and 26 are 0x48, 0x01, 0x02 and 0x1a.
    // There was no uboot record before, so size and date are filled with zeros.
    EXPECT_EQ(0, set_ptb_uboot_version("72.1.2.26"));
    EXPECT_STREQ("name:uboot\tver:0x4801021a\tsize:0\tdate:0x00000000 ", hs_getenv("uboot"));
    // Two parts instead of four are refused, and the record made above must survive the failed
    // call.
    Output o = capture([] { EXPECT_EQ(-1, set_ptb_uboot_version("72.1")); });
    EXPECT_EQ("uboot version format invalid, eg: xx.xx.xx.xx\n", o.out);
    EXPECT_STREQ("name:uboot\tver:0x4801021a\tsize:0\tdate:0x00000000 ", hs_getenv("uboot"));
    // Without a loaded environment every setter fails.
    env_deinit();
    EXPECT_EQ(-1, set_ptb_sn("x"));
}

} // namespace
