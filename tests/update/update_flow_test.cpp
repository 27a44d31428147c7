// The update flow: the other pair written and switched to, the refusals
// before any write, the slot selection and the failure statuses.
#include "capture.h"
#include "fw_env.h"
#include "part_table.h"
#include "update_flow.h"
#include "update_root.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

struct Flow {
    int status = 1;
    Output o;
};

Flow run_flow(const char *path = kImagePath)
{
    Flow f;
    EXPECT_EQ(0, quiet([] { return env_init(); }));
    f.o = capture([&] { f.status = UPFW_run_update(path); });
    env_deinit();
    return f;
}

std::string new_record(const char *part, uint32_t version, const std::string &payload)
{
    std::string r = record(part, version, static_cast<uint32_t>(payload.size()), kNewDate);
    return r.substr(r.find('=') + 1);
}

TEST(UpdateFlow, WritesTheOtherPairAndSwitchesBootToIt)
{
    for (int pair : {1, 2}) {
        SCOPED_TRACE(pair);
        UpdateRoot root(pair);
        root.put_image(root.release());
        const std::string ker = pair == 1 ? "ker2" : "ker1", fs = pair == 1 ? "fs2" : "fs1";
        const std::string old_ker = "ker" + std::to_string(pair), old_fs = "fs" + std::to_string(pair);
        Flow f = run_flow();
        ASSERT_EQ(0, f.status) << f.o.err;
        EXPECT_NE(std::string::npos, f.o.out.find("Update Success:"));
        EXPECT_TRUE(root.holds(ker, root.p.ker));
        EXPECT_TRUE(root.holds(fs, root.p.fs));
        EXPECT_TRUE(root.holds(old_ker, root.p.old_ker));
        EXPECT_TRUE(root.holds(old_fs, root.p.old_fs));
        EXPECT_EQ(3 - pair, root.boot_pair());
        EXPECT_NE(std::string::npos, root.env("bootargs").find("ubi.mtd=" + fs + " root=ubi0"));
        EXPECT_NE(std::string::npos, root.env("bootcmd").find(ker + " 0x400000"));
        EXPECT_EQ(new_record(ker.c_str(), kNewKernel, root.p.ker), root.env(ker.c_str()));
        EXPECT_EQ(new_record(fs.c_str(), kNewFs, root.p.fs), root.env(fs.c_str()));
        // Newer loader and other logo rewritten; the same base parameters not.
        EXPECT_TRUE(root.holds("uboot", root.p.bld));
        EXPECT_EQ(new_record("uboot", kNewLoader, root.p.bld), root.env("uboot"));
        EXPECT_TRUE(root.holds("logo", root.p.jpg));
        EXPECT_EQ(std::string(kNandBlock, '\xFF'), root.flash("baseparam").substr(0, kNandBlock));
        EXPECT_EQ(record("baseparam", kOldParam, kNandPage).substr(10), root.env("baseparam"));
    }
}

TEST(UpdateFlow, WriteOrderFollowsTheSlots)
{
    UpdateRoot root;
    ImageBuilder b = root.release();
    b.slot(6, {"bld2", root.p.bld2, kNewLoader2 - 0x100, kNewDate}); // variant 1 as well: written after jpg
    root.put_image(b);
    Flow f = run_flow();
    ASSERT_EQ(0, f.status) << f.o.err;
    std::vector<std::string> order;
    for (std::string::size_type at = 0; (at = f.o.out.find("Update ", at)) != std::string::npos; ++at) {
        std::string::size_type end = f.o.out.find(" partition:", at);
        if (end != std::string::npos && end - at < 20)
            order.push_back(f.o.out.substr(at + 7, end - at - 7));
    }
    EXPECT_EQ((std::vector<std::string>{"uboot", "ker2", "fs2", "logo", "uboot"}), order);
    EXPECT_TRUE(root.holds("uboot", root.p.bld2));
}

// Marks `blocks` of partition `name` bad, or every block when none are given.
void bad_blocks(UpdateRoot &r, const char *name, std::vector<uint32_t> blocks)
{
    mtd_emul_geometry g = r.geometry(name);
    for (uint32_t b = 0; blocks.empty() && b < g.size / g.erasesize; ++b)
        g.bad.push_back(b);
    g.bad.insert(g.bad.end(), blocks.begin(), blocks.end());
    mtd_emul_write_geometry(r.path(FlashRoot::dev(name)), g);
}

// Makes every block of partition `name` read back wrong (`wrong`), or right.
void corrupt_blocks(UpdateRoot &r, const char *name, bool wrong = true)
{
    mtd_emul_geometry g = r.geometry(name);
    g.corrupt.clear();
    for (uint32_t b = 0; wrong && b < g.size / g.erasesize; ++b)
        g.corrupt.push_back(b);
    mtd_emul_write_geometry(r.path(FlashRoot::dev(name)), g);
}

// Each case changes the recorder or the image; the flow must refuse with
// the status before anything on the flash changes.
TEST(UpdateFlow, RefusesBeforeAnyWrite)
{
    struct Case {
        const char *what;
        int pair;
        std::vector<std::string> env;
        std::function<void(ImageBuilder &, const Payloads &)> image;
        const char *cmdline; // rooted /proc/cmdline, or none
        int status;
        const char *message; // in standard error
        std::function<void(UpdateRoot &)> change_root = nullptr;
    };
    auto none = [](ImageBuilder &, const Payloads &) {};
    const std::vector<Case> cases = {
        {"pairs disagree", 1, {"bootcmd=nand read 0x82000000 ker2 0x400000;bootm"}, none, nullptr, -4,
         "bootargs boots fs1 but bootcmd boots ker2"},
        {"NFS root", 1, {"bootargs=root=/dev/nfs nfsroot=10.0.0.1:/nfs"}, none, nullptr, -4,
         "bootargs not find fs, maybe NFS!\n"},
        {"unknown fs digit", 1, {"bootargs=ubi.mtd=fs3 root=ubi0:rootfs"}, none, nullptr, -4,
         "unknow fs partition!\n"},
        {"no kernel in bootcmd", 1, {"bootcmd=bootm 0x82000000"}, none, nullptr, -4, " bootcmd is null!\n"},
        {"unknown kernel digit", 1, {"bootcmd=nand read 0x82000000 kerX"}, none, nullptr, -4, "  unknow bootcmd!\n"},
        {"second update before the reboot", 2, {}, none, "console=ttyAMA0 ubi.mtd=fs1 root=ubi0:rootfs", -4,
         "fs1 is the running system"},
        {"no kernel entry", 1, {}, [](ImageBuilder &b, const Payloads &) {
             b.slot(1, {"ker", "", kNewKernel, kNewDate, 0, false});
         }, nullptr, -8, "No kernel image!\n"},
        {"no root file system entry", 1, {}, [](ImageBuilder &b, const Payloads &) {
             b.slot(2, {"fs", "", kNewFs, kNewDate, 1, false});
         }, nullptr, -9, "No filesys image!\n"},
        {"named slot CRC wrong", 1, {}, [](ImageBuilder &b, const Payloads &p) {
             SlotSpec s{"jpg", p.jpg, kNewLogo, kNewDate, 1};
             s.crc_delta = 1;
             b.slot(5, s);
         }, nullptr, -2, "check_img_crc jpg failed\n"},
        {"unnamed kernel slot CRC wrong", 1, {}, [](ImageBuilder &b, const Payloads &p) {
             SlotSpec s{"", p.ker, kNewKernel, kNewDate};
             s.crc_delta = 1;
             b.slot(1, s);
         }, nullptr, -2, "check_img_crc slot 1 failed\n"},
        {"record of bootargs too long", 1, {"bootargs=ubi.mtd=fs1 " + std::string(600, 'x')}, none, nullptr, -4,
         "flprog_get_part_table faild!\n"},
        // Every target is checked before the boot loader, written first, is erased.
        {"kernel larger than its partition", 1, {}, [](ImageBuilder &b, const Payloads &) {
             b.slot(1, {"ker", pattern(16 * kNandBlock + 1, 9), kNewKernel, kNewDate});
         }, nullptr, -8, "ker2: payload of 262145 bytes does not fit into /dev/mtd5"},
        {"root file system partition not in /proc/mtd", 1, {}, none, nullptr, -9, "fs2 is not in /proc/mtd!\n",
         [](UpdateRoot &r) {
             std::string mtd = r.read_file("/proc/mtd");
             mtd.replace(mtd.find("\"fs2\""), 5, "\"fsX\"");
             r.write_file("/proc/mtd", mtd);
         }},
        {"logo device gone", 1, {}, none, nullptr, -1, "logo: /dev/mtd3 is no MTD device!\n",
         [](UpdateRoot &r) { unlink(r.path("/dev/mtd3.geom").c_str()); }},
        {"base parameters larger than their partition", 1, {}, [](ImageBuilder &b, const Payloads &) {
             b.slot(4, {"param", pattern(4 * kNandBlock + 1, 9), 0x48010009, kNewDate, 1});
         }, nullptr, -1, "baseparam: payload of 65537 bytes does not fit into /dev/mtd2"},
        // The NAND writer's geometry and its good blocks are checked up front too.
        {"kernel partition of 4096-byte pages", 1, {}, none, nullptr, -8, "ker2: Unknown flash (not normal NAND)\n",
         [](UpdateRoot &r) {
             mtd_emul_geometry g = nand_geometry(4);
             g.writesize = 4096;
             g.oobsize = 128;
             g.erasesize = 16 * 4096;
             r.set_partition(5, g);
         }},
        {"kernel: one good block too few", 1, {}, [](ImageBuilder &b, const Payloads &) {
             b.slot(1, {"ker", pattern(15 * kNandBlock + 1, 9), kNewKernel, kNewDate});
         }, nullptr, -8, "ker2: 15 good blocks in /dev/mtd5, the payload needs 16\n",
         [](UpdateRoot &r) { bad_blocks(r, "ker2", {3}); }},
        {"root file system partition all bad", 1, {}, none, nullptr, -9,
         "fs2: 0 good blocks in /dev/mtd7, the payload needs 1\n", [](UpdateRoot &r) { bad_blocks(r, "fs2", {}); }},
        {"logo partition all bad", 1, {}, none, nullptr, -1, "logo: 0 good blocks in /dev/mtd3, the payload needs 1\n",
         [](UpdateRoot &r) { bad_blocks(r, "logo", {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root(c.pair);
        if (!c.env.empty())
            root.seed_env(root.env_for(c.pair, c.env));
        ImageBuilder b = root.release();
        c.image(b, root.p);
        root.put_image(b);
        if (c.cmdline)
            root.write_file("/proc/cmdline", c.cmdline);
        if (c.change_root)
            c.change_root(root);
        std::vector<std::string> before = root.snapshot();
        Flow f = run_flow();
        EXPECT_EQ(c.status, f.status);
        EXPECT_NE(std::string::npos, f.o.err.find(c.message)) << f.o.err;
        EXPECT_TRUE(before == root.snapshot()) << "the flash changed";
        EXPECT_EQ(std::string::npos, f.o.out.find(" partition:"));
    }
}

// The CRC-32 of `n` zero bytes (a multiple of 4096), as zlib computes it.
uint32_t zeros_crc(uint64_t n)
{
    const std::string block(4096, '\0');
    uint32_t piece = zcrc(block), crc = 0;
    for (uint64_t blocks = n / 4096, len = 4096; blocks; blocks >>= 1, len *= 2) {
        if (blocks & 1)
            crc = static_cast<uint32_t>(crc32_combine(crc, piece, static_cast<z_off_t>(len)));
        piece = static_cast<uint32_t>(crc32_combine(piece, piece, static_cast<z_off_t>(len)));
    }
    return crc;
}

// A boot-loader or logo payload larger than the program may allocate, whole
// in the (sparse) image and with the right CRC: refused for its partition
// before it is read into memory, so the tool ends with the write's status
// and its log, not in a failed allocation; nothing is written.
TEST(UpdateFlow, InPlacePayloadLargerThanItsPartitionIsNeverLoaded)
{
    const uint32_t kHuge = 80u << 20;
    const size_t kMemory = 64u << 20;
    struct Case {
        int slot;
        const char *log;
    } cases[] = {
        {0, "-5\nupdate bld partition faild!\n"},
        {5, "-1\nupdate faild!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        UpdateRoot root;
        std::string image = root.release().build();
        const uint32_t offset = static_cast<uint32_t>((image.size() + 2047) / 2048 * 2048);
        const uint32_t fields[] = {offset, kHuge};
        memcpy(&image[80 * c.slot], fields, sizeof fields);
        const uint32_t crc = zeros_crc(kHuge);
        memcpy(&image[80 * c.slot + 76], &crc, sizeof crc);
        root.write_file(kImagePath, image);
        ASSERT_EQ(0, truncate(root.path(kImagePath).c_str(), off_t(offset) + kHuge));
        std::vector<std::string> before = root.snapshot();
        RunResult r = root.run({"-u"}, {}, kMemory);
        EXPECT_EQ(c.log, root.read_file("/mnt/nand/upfw.log")) << r.err;
        EXPECT_TRUE(before == root.snapshot()) << "the flash changed";
    }
}

TEST(UpdateFlow, NfsRootPrintsTheCmdline)
{
    UpdateRoot root;
    root.seed_env(root.env_for(1, {"bootargs=root=/dev/nfs nfsroot=10.0.0.1:/nfs"}));
    root.put_image(root.release());
    Flow f = run_flow();
    EXPECT_EQ(-4, f.status);
    EXPECT_NE(std::string::npos, f.o.out.find("cmdline: root=/dev/nfs nfsroot=10.0.0.1:/nfs \n"));
}

TEST(UpdateFlow, RunningPairFromProcCmdline)
{
    UpdateRoot root;
    // The pair the system started from: writing the other one is allowed.
    root.write_file("/proc/cmdline", "mem=1024M ubi.mtd=fs1 root=ubi0:rootfs\n");
    EXPECT_EQ(1, upfw_running_pair());
    root.write_file("/proc/cmdline", "root=/dev/nfs nfsroot=10.0.0.1:/nfs\n");
    EXPECT_EQ(0, upfw_running_pair());
    root.put_image(root.release());
    root.write_file("/proc/cmdline", "mem=1024M ubi.mtd=fs1 root=ubi0:rootfs\n");
    Flow f = run_flow();
    EXPECT_EQ(0, f.status) << f.o.err;
}

TEST(UpdateFlow, TheOpenImageIsWrittenEvenWhenThePathIsReplaced)
{
    UpdateRoot root;
    root.put_image(root.release());
    int fd = open(root.path(kImagePath).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ImageBuilder replaced = root.release();
    replaced.slot(1, {"ker", pattern(root.p.ker.size(), 77), kNewKernel, kNewDate});
    replaced.slot(2, {"fs", pattern(root.p.fs.size(), 78), kNewFs, kNewDate, 1});
    root.put_image(replaced, "/dev/shm/replacement.bin");
    ASSERT_EQ(0, rename(root.path("/dev/shm/replacement.bin").c_str(), root.path(kImagePath).c_str()));
    ASSERT_EQ(0, quiet([] { return env_init(); }));
    int status = 1;
    Output o = capture([&] { status = UPFW_run_update_fd(fd, kImagePath); });
    close(fd);
    env_deinit();
    ASSERT_EQ(0, status) << o.err;
    EXPECT_TRUE(root.holds("ker2", root.p.ker));
    EXPECT_TRUE(root.holds("fs2", root.p.fs));
}

// A failed write ends the flow with its status; the old pair still boots and
// what was written before stays written and recorded.
TEST(UpdateFlow, FailedWritesKeepTheOldPairBooting)
{
    struct Case {
        const char *what;
        std::function<void(UpdateRoot &)> spoil;
        int status;
        std::vector<const char *> written; // partitions that hold the new payloads
    };
    // Blocks that read back wrong are marked bad by the writer, one by one,
    // until none is left: a failure that no check before the write can see.
    const std::vector<Case> cases = {
        {"loader device unusable", [](UpdateRoot &r) { unlink(r.path("/dev/mtd0.geom").c_str()); }, -5, {}},
        {"kernel partition reads back wrong", [](UpdateRoot &r) { corrupt_blocks(r, "ker2"); }, -8, {"uboot"}},
        {"root file system reads back wrong", [](UpdateRoot &r) { corrupt_blocks(r, "fs2"); }, -9,
         {"uboot", "ker2"}},
        {"logo reads back wrong", [](UpdateRoot &r) { corrupt_blocks(r, "logo"); }, -1, {"uboot", "ker2", "fs2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        root.put_image(root.release());
        c.spoil(root);
        Flow f = run_flow();
        EXPECT_EQ(c.status, f.status);
        if (c.status == -1) {
            EXPECT_NE(std::string::npos, f.o.err.find("nand_flash_write_file unkown parttition faild!\n"));
        }
        EXPECT_EQ(1, root.boot_pair());
        EXPECT_TRUE(root.holds("ker1", root.p.old_ker));
        EXPECT_TRUE(root.holds("fs1", root.p.old_fs));
        for (const char *part : c.written)
            EXPECT_NE(std::string::npos, root.env(part).find("date:0x07ea0601")) << part;
    }
}

// The image rewritten in place (same file) once the update has verified it,
// before the first write: the in-place payloads written are the verified
// bytes; a changed kernel or root file system, even one whose CRC-32 stays
// the same, is refused before the switch and the old pair keeps booting.
TEST(UpdateFlow, PayloadsChangedAfterVerificationNeverReachTheFlash)
{
    struct Case {
        const char *what;
        std::function<std::vector<std::pair<uint32_t, std::string>>(const ImageBuilder &, const Payloads &)> change;
        int status;
        const char *refused; // the partition whose write is refused, or none
    };
    auto overwrite = [](std::vector<int> slots) {
        return [slots](const ImageBuilder &b, const Payloads &) {
            std::vector<std::pair<uint32_t, std::string>> patches;
            for (int slot : slots)
                patches.push_back({b.offset(slot), "XXXXXXXX"});
            return patches;
        };
    };
    // Byte 10 flipped, bytes 100 to 103 keeping the CRC.
    auto crc_kept = [](int slot, std::string Payloads::*payload) {
        return [slot, payload](const ImageBuilder &b, const Payloads &p) {
            const std::string changed = crc_keeping_change(p.*payload, 10, 100);
            EXPECT_EQ(zcrc(p.*payload), zcrc(changed));
            return std::vector<std::pair<uint32_t, std::string>>{{b.offset(slot) + 10, changed.substr(10, 94)}};
        };
    };
    const std::vector<Case> cases = {
        {"boot loader and logo", overwrite({0, 5}), 0, nullptr},
        {"kernel", overwrite({1}), -8, "ker2"},
        {"kernel, CRC kept", crc_kept(1, &Payloads::ker), -8, "ker2"},
        {"root file system, CRC kept", crc_kept(2, &Payloads::fs), -9, "fs2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        ImageBuilder b = root.release();
        root.put_image(b);
        root.change_image_at_sync(c.change(b, root.p));
        Flow f = run_flow();
        EXPECT_EQ(c.status, f.status) << f.o.err;
        EXPECT_NE(root.read_file(kImagePath), b.build()) << "the image was not changed";
        EXPECT_TRUE(root.holds("uboot", root.p.bld));
        EXPECT_EQ(new_record("uboot", kNewLoader, root.p.bld), root.env("uboot"));
        if (c.refused) {
            EXPECT_EQ(1, root.boot_pair());
            EXPECT_EQ(std::string::npos, root.env(c.refused).find("date:0x07ea0601"));
        } else {
            EXPECT_TRUE(root.holds("logo", root.p.jpg));
            EXPECT_TRUE(root.holds("ker2", root.p.ker));
            EXPECT_EQ(2, root.boot_pair());
        }
    }
}

// A write of a partition rewritten in place that failed is done again by the
// next ordinary update: its cleared record still names the unit's variant.
TEST(UpdateFlow, RetryAfterAFailedInPlaceWriteRewritesIt)
{
    struct Case {
        const char *what;
        bool bld2;                                  // the image also carries a 2048 MB loader
        std::function<void(UpdateRoot &)> spoil;    // before the first run
        std::vector<std::pair<std::string, std::string>> fault;
        std::function<void(UpdateRoot &)> mend;     // before the retry
        int status;                                 // of the first run
        const char *part;
    };
    auto no_change = [](UpdateRoot &) {};
    // The writer marks the blocks bad as they read back wrong: mended, the
    // partition is new flash.
    auto logo_bad = [](UpdateRoot &r) { corrupt_blocks(r, "logo"); };
    auto logo_good = [](UpdateRoot &r) {
        corrupt_blocks(r, "logo", false);
        mtd_emul_geometry g = r.geometry("logo");
        g.bad.clear();
        mtd_emul_write_geometry(r.path(FlashRoot::dev("logo")), g);
    };
    const std::vector<Case> cases = {
        {"loader write fails, image without bld2", false, no_change, {{"NVR_MTD_FAULT", "write:3:once"}}, no_change,
         -5, "uboot"},
        {"loader write fails, image with bld2", true, no_change, {{"NVR_MTD_FAULT", "write:3:once"}}, no_change, -5,
         "uboot"},
        {"logo write fails", false, logo_bad, {}, logo_good, -1, "logo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        ImageBuilder b = root.release();
        if (c.bld2)
            b.slot(6, {"bld2", root.p.bld2, kNewLoader2, kNewDate});
        root.put_image(b);
        c.spoil(root);
        RunResult r = root.run({"-u"}, c.fault);
        ASSERT_EQ(c.status & 0xFF, r.status) << r.err;
        EXPECT_EQ(1, root.boot_pair());
        c.mend(root);
        r = root.run({"-u"});
        ASSERT_EQ(0, r.status) << r.err;
        EXPECT_EQ("0\nupdate success!\n", root.read_file("/mnt/nand/upfw.log"));
        EXPECT_EQ(2, root.boot_pair());
        const std::string part = c.part;
        const std::string &payload = part == "uboot" ? root.p.bld : root.p.jpg;
        EXPECT_TRUE(root.holds(part, payload));
        EXPECT_EQ(new_record(c.part, part == "uboot" ? kNewLoader : kNewLogo, payload), root.env(c.part));
    }
}

// A power cut in the final save, which writes the other environment copy
// first and then the current one: in the first the old pair still boots, in
// the second the new pair already does. The status is -10 either way, and
// the log names the pair that boots next.
TEST(UpdateFlow, ACutInTheFinalSaveNamesThePairThatBootsNext)
{
    // The writes of a whole update, counted by the flash emulation.
    UpdateRoot counting;
    counting.put_image(counting.release());
    ASSERT_EQ(0, counting.run({"-u"}, {{"NVR_MTD_FAULT", "write:1000000"}}).status);
    std::string setting;
    int writes = 0;
    std::istringstream(counting.read_file("/tmp/.mtd_fault")) >> setting >> writes;
    ASSERT_GT(writes, 2);
    struct Case {
        const char *what;
        int cut; // the write cut
        int pair;
    } cases[] = {
        {"first copy", writes - 1, 1},
        {"second copy", writes, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        root.put_image(root.release());
        RunResult r = root.run({"-u"}, {{"NVR_MTD_FAULT", "write:" + std::to_string(c.cut)}});
        EXPECT_EQ(-10 & 0xFF, r.status) << r.err;
        const std::string d = std::to_string(c.pair);
        EXPECT_EQ("-10\nupdate cmdline faild!\nker" + d + " and fs" + d + " boot next\n",
                  root.read_file("/mnt/nand/upfw.log"));
        EXPECT_EQ(c.pair, root.boot_pair());
    }
}

// Without a loader record the memory variant is unknown: no loader is
// written, and the result log says so.
TEST(UpdateFlow, NoLoaderRecordSkipsTheLoader)
{
    UpdateRoot root;
    std::vector<std::string> env = root.env_for(1);
    env.erase(std::remove_if(env.begin(), env.end(), [](const std::string &e) { return e.rfind("uboot=", 0) == 0; }),
              env.end());
    root.seed_env(env);
    root.put_image(root.release());
    const std::string loader = root.flash("uboot");
    RunResult r = root.run({"-u"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("0\nupdate success!\nno uboot record: boot loader not updated\n", root.read_file("/mnt/nand/upfw.log"));
    EXPECT_EQ(loader, root.flash("uboot"));
    EXPECT_EQ(2, root.boot_pair());
}

// The current copy's CRC is right, but its last entry runs to the end of
// the variable area: no save can succeed. The flow refuses where it reads
// the partition table, before the first record is cleared, whichever
// partition would be written first.
TEST(UpdateFlow, AnUnterminatedEnvironmentFailsAsThePartitionTable)
{
    struct Case {
        const char *what;
        bool loader; // the image carries a newer loader, written first
    } cases[] = {{"loader first", true}, {"kernel first", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        std::vector<std::string> entries = root.env_for(1);
        size_t used = 0;
        for (const std::string &e : entries)
            used += e.size() + 1;
        entries.push_back("zz=" + std::string(env_data_size - 1 - used - 3, 'z'));
        root.write_env(0, env_copy(entries, 5));
        root.write_env(1, env_copy(root.env_for(1), 4));
        ImageBuilder b = root.release();
        if (!c.loader)
            b.slot(0, {"bld", "", kNewLoader, kNewDate, 0, false});
        root.put_image(b);
        const std::vector<std::string> before = root.snapshot();
        RunResult r = root.run({"-u"});
        EXPECT_EQ(-4 & 0xFF, r.status) << r.err;
        EXPECT_EQ("-4\nupdate ptb partition faild!\n", root.read_file("/mnt/nand/upfw.log"));
        EXPECT_NE(std::string::npos, r.err.find("## Error: environment not terminated\n")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("flprog_get_part_table faild!\n")) << r.err;
        EXPECT_TRUE(before == root.snapshot()) << "the flash changed";
    }
}

using Slots = std::vector<std::pair<int, uint32_t>>;

upfw_header header_with(const Slots &slots)
{
    upfw_header h;
    memset(&h, 0, sizeof h);
    for (const auto &s : slots) {
        h.entry[s.first].offset = 2048;
        h.entry[s.first].size = 100;
        h.entry[s.first].version = s.second;
    }
    return h;
}

TEST(UpdateFlow, SlotSelection)
{
    struct Case {
        const char *what;
        uint32_t uboot, baseparam, logo;
        Slots slots;
        std::vector<int> selected;
    };
    const std::vector<Case> cases = {
        {"loader equal to the record", kOldLoader, kOldParam, kOldLogo, {{0, kOldLoader}, {1, 1}, {2, 1}}, {1, 2}},
        {"loader newer", kOldLoader, kOldParam, kOldLogo, {{0, kNewLoader}, {1, 1}, {2, 1}}, {0, 1, 2}},
        {"loader older", kOldLoader, kOldParam, kOldLogo, {{0, kOldLoader - 1}, {1, 1}, {2, 1}}, {1, 2}},
        {"loader of the other variant", kOldLoader, kOldParam, kOldLogo, {{0, 0x4801021F}, {1, 1}, {2, 1}}, {1, 2}},
        {"2048 MB unit: only bld2", 0x4801021A, kOldParam, kOldLogo,
         {{0, 0x4801011F}, {6, 0x4801021B}, {1, 1}, {2, 1}}, {1, 2, 6}},
        {"param lower but different", kOldLoader, 0x48010105, kOldLogo, {{4, 0x48010104}, {1, 1}, {2, 1}}, {1, 2, 4}},
        {"param differing in byte 0 only", kOldLoader, 0x48010105, kOldLogo, {{4, 0x47010105}, {1, 1}, {2, 1}},
         {1, 2, 4}},
        {"param equal", kOldLoader, kOldParam, kOldLogo, {{4, kOldParam}, {1, 1}, {2, 1}}, {1, 2}},
        {"logo of another variant byte", kOldLoader, kOldParam, kOldLogo, {{5, 0x48010202}, {1, 1}, {2, 1}}, {1, 2}},
        {"logo different", kOldLoader, kOldParam, kOldLogo, {{5, 0x48010003}, {1, 1}, {2, 1}}, {1, 2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        part_table t;
        memset(&t, 0, sizeof t);
        t.part[PART_UBOOT].version = c.uboot;
        t.part[PART_BASEPARAM].version = c.baseparam;
        t.part[PART_LOGO].version = c.logo;
        upfw_header h = header_with(c.slots);
        bool selected[UPFW_SLOTS];
        ASSERT_EQ(0, upfw_select_slots(h, t, selected));
        std::vector<int> got;
        for (int i = 0; i < UPFW_SLOTS; ++i) {
            if (selected[i])
                got.push_back(i);
        }
        EXPECT_EQ(c.selected, got);
    }
}

TEST(UpdateFlow, TargetPartitions)
{
    EXPECT_EQ(PART_KER2, upfw_slot_partition(1, 2));
    EXPECT_EQ(PART_FS2, upfw_slot_partition(2, 2));
    EXPECT_EQ(PART_KER1, upfw_slot_partition(1, 1));
    EXPECT_EQ(PART_FS1, upfw_slot_partition(2, 1));
    EXPECT_EQ(PART_UBOOT, upfw_slot_partition(6, 1));
    EXPECT_EQ(-1, upfw_slot_partition(3, 1));
    EXPECT_EQ(-1, upfw_slot_partition(7, 1));
}

} // namespace
