// Flash writers on emulated NOR and NAND: written, read back, recorded.
#include "capture.h"
#include "flash_root.h"
#include "flash_writer.h"
#include "fw_env.h"
#include "part_table.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>

namespace {

// Runs the NAND and SPI flash writers on emulated partitions and checks what each run leaves
// behind: the bytes on the flash, the messages and the partition's record in the environment. A
// Writer lays down the environment copies, an image and a matching update_item; a test then alters
// the item, image or partition, calls nand() or spi(), and compares. Such changes must follow the
// construction, which sets up what they alter. Input refused at the start must leave flash and
// record as they were, while a failure from the erase onwards must leave the record cleared.
const char *const kImage = "/dev/shm/updateFM.bin";
const uint32_t kVersion = 0x4801000B;
// The upper half is the year, followed by one byte each for month and day: 0x07EA is 2026, 0x05 is
// May and 0x17 is the 23rd.
const uint32_t kDate = 0x07EA0517;
// Version and date differ from kVersion and kDate, so a record that was never updated cannot pass
// for a new one. The trailing space is part of the stored text and is compared as well.
const char *const kOldRecord = "name:%s\tver:0x48010001\tsize:4096\tdate:0x07ea0101 ";

std::string old_record(const char *part)
{
    char buf[128];
    snprintf(buf, sizeof buf, kOldRecord, part);
    return buf;
}

// A root with an environment that records `part` already, and an image
// whose slot 1 carries `payload`.
struct Writer {
    FlashRoot root;
    update_item item = {};

    // The payload sits in a slot named "ker" whatever `part` is: the writers find it through the
    // offset and size in `item`, so the same image serves uboot, fs2 and the others.
    Writer(const char *part, const std::string &payload)
    {
        std::vector<std::string> env = {"bootargs=ubi.mtd=fs1", "bootcmd=ker1",
                                         std::string(part) + "=" + old_record(part)};
        // Both copies carry the same variables and must be on the flash before env_init() loads
        // them.
        root.write_env(0, env_copy(env, 1));
        root.write_env(1, env_copy(env, 0));
        EXPECT_EQ(0, env_init());
        ImageBuilder b;
        // This filler keeps the payload from starting right behind the header, so a writer that
        // ignored item.offset would flash the wrong bytes and be noticed.
        b.slot(0, {"bld", pattern(1000, 7), 1});
        b.slot(1, {"ker", payload, kVersion, kDate});
        root.write_file(kImage, b.build());
        snprintf(item.dev, sizeof item.dev, "%s", FlashRoot::dev(part).c_str());
        snprintf(item.part, sizeof item.part, "%s", part);
        item.offset = b.offset(1);
        item.size = static_cast<uint32_t>(payload.size());
        item.version = kVersion;
        item.date = kDate;
        // Lets the NAND writer accept a payload that does not end on a page boundary; with 0 it
        // refuses one.
        item.pad = 1;
        item.crc32 = zcrc(payload);
    }

    // The writer's return code comes out through `rc`, captured by reference, because capture()
    // itself returns the printed output.
    int nand(Output *o = nullptr)
    {
        int rc = 0;
        Output out = capture([&] { rc = nand_flash_write_file(kImage, &item); });
        if (o)
            *o = out;
        return rc;
    }

    int spi(Output *o = nullptr)
    {
        int rc = 0;
        Output out = capture([&] { rc = spi_flash_write_file(kImage, &item); });
        if (o)
            *o = out;
        return rc;
    }

    // The record as stored on the flash, read afresh.
    std::string record()
    {
        // Loading the environment again matters: without it a record changed in memory but never
        // saved to flash could pass.
        EXPECT_EQ(0, env_init());
        const char *v = hs_getenv(item.part);
        return v ? v : "(none)";
    }

    std::string new_record() const
    {
        char buf[128];
        snprintf(buf, sizeof buf, "name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ", item.part, kVersion, item.size,
                 kDate);
        return buf;
    }

    // The NAND partition as a reader sees it: its good blocks in order.
    std::string good_blocks()
    {
        // The geometry is read after the write, so blocks that the writer itself marked bad are
        // left out too, not just those bad from the start.
        mtd_emul_geometry g = root.geometry(item.part);
        std::string flash = root.flash(item.part), out;
        for (uint32_t b = 0; b < g.size / g.erasesize; ++b) {
            if (std::find(g.bad.begin(), g.bad.end(), b) == g.bad.end())
                out += flash.substr(static_cast<size_t>(b) * g.erasesize, g.erasesize);
        }
        return out;
    }
};

// A failed write leaves the record cleared; the record of a partition
// rewritten in place keeps the platform and variant bytes of its version.
std::string cleared_record(const char *part)
{
    const std::string name = part;
    const bool in_place = name == "uboot" || name == "baseparam" || name == "logo";
    char buf[128];
    // For a partition rewritten in place, 0x48010001 becomes 0x48000000: the leading 0x48 stays,
    // while the second and last bytes, both 0x01, are zeroed. Elsewhere the whole version becomes
    // zero.
    snprintf(buf, sizeof buf, "name:%s\tver:0x%08x\tsize:0\tdate:0x00000000 ", part,
             in_place ? 0x48000000u : 0u); // of the old record's 0x48010001
    return buf;
}

TEST(FlashWriter, NandPadsTheLastPage)
{
    // Three full pages plus 100 bytes, so the fourth page holds 100 bytes of payload and kNandPage
    // - 100 bytes of padding.
    const std::string payload = pattern(3 * kNandPage + 100, 1);
    Writer w("ker2", payload);
    // Programming flash can only turn ones into zeros, so over these zero bytes the payload would
    // read back as zeros unless the block was erased first.
    w.root.write_flash("ker2", 0, std::string(kNandBlock, '\0')); // not erased: the writer must erase
    Output o;
    ASSERT_EQ(0, w.nand(&o)) << o.err;
    std::string flash = w.root.flash("ker2");
    EXPECT_EQ(payload, flash.substr(0, payload.size()));
    EXPECT_EQ(std::string(kNandPage - 100, '\xFF'), flash.substr(payload.size(), kNandPage - 100));
    // The page after the padded one must be in the erased state, which shows that the erase
    // reached beyond the payload.
    EXPECT_EQ(std::string(kNandPage, '\xFF'), flash.substr(4 * kNandPage, kNandPage));
    char expect[80];
    // Length and CRC are those of the payload alone; the 0xFF padding counts in neither.
    snprintf(expect, sizeof expect, "image_length = 0x%08x\nimage_crc = 0x%08x\n", w.item.size, zcrc(payload));
    EXPECT_NE(std::string::npos, o.out.find(expect)) << o.out;
    EXPECT_EQ((std::vector<std::string>{w.root.path("/dev/mtd5")}), w.root.tool_log("flash_eraseall"));
    EXPECT_FALSE(w.root.tool_log("sync").empty());
    EXPECT_EQ(w.new_record(), w.record());
}

TEST(FlashWriter, NandBadBlocks)
{
    struct Case {
        const char *what;
        // `bad` blocks are marked before the write begins. `corrupt` ones look good until a page
        // is read back, and then the writer has to mark them itself, which `bad_after` checks.
        std::vector<uint32_t> bad, corrupt;
        uint32_t blocks;    // of the partition
        size_t payload;     // bytes
        int rc;
        std::vector<uint32_t> bad_after;
        const char *err;
    } cases[] = {
        {"bad block in the middle", {1}, {}, 16, 2 * kNandBlock + 500, 0, {1},
         "Bad block at 4000, 1 block(s) from 4000 will be skipped\n"},
        {"first block bad", {0}, {}, 16, kNandBlock, 0, {0}, "Bad block at 0, 1 block(s) from 0 will be skipped\n"},
        {"page reads back wrong", {}, {1}, 16, 2 * kNandBlock + 500, 0, {1}, ""},
        {"too many bad blocks", {1, 2}, {}, 4, 2 * kNandBlock + 1, -1, {1, 2},
         "Data was only partially written due to error\n"},
        {"marked while writing, too few left", {}, {2, 3}, 4, 2 * kNandBlock + 1, -1, {2, 3},
         "Data was only partially written due to error\n"},
    };
    // A payload of two blocks and one byte needs three good blocks. With 4 blocks and 1 and 2 bad,
    // only 0 and 3 are left; with 2 and 3 corrupt, the last byte fails in both and no block
    // remains. In the first case the offset in the message is hexadecimal: block 1 of 16 KiB
    // blocks starts at 0x4000.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string payload = pattern(c.payload, 2);
        Writer w("fs2", payload);
        mtd_emul_geometry g = nand_geometry(c.blocks);
        g.bad = c.bad;
        g.corrupt = c.corrupt;
        // Partition 7 is fs2. It is replaced after the Writer is built and before the write, so
        // the writer meets the blocks of this case.
        w.root.set_partition(7, g);
        Output o;
        EXPECT_EQ(c.rc, w.nand(&o));
        // An empty `err` is found in any text, so for such a case this line checks nothing.
        EXPECT_NE(std::string::npos, o.err.find(c.err)) << o.err;
        EXPECT_EQ(c.bad_after, w.root.geometry("fs2").bad);
        if (c.rc == 0) {
            // The payload must be contiguous once bad blocks are left out, so data displaced by a
            // bad block has to continue in the next good one, in order.
            EXPECT_EQ(payload, w.good_blocks().substr(0, payload.size()));
            EXPECT_EQ(w.new_record(), w.record());
        } else {
            EXPECT_EQ(cleared_record("fs2"), w.record());
        }
    }
}

TEST(FlashWriter, SpiWritesAndErasesOnlyWhatThePayloadNeeds)
{
    // One block and 100 bytes touch two of the four NOR blocks. Those two must be erased, with
    // 0xFF after the payload, while the other two keep the zeros written below.
    const std::string payload = pattern(kNorBlock + 100, 3);
    Writer w("uboot", payload);
    w.root.write_flash("uboot", 0, std::string(4 * kNorBlock, '\0'));
    Output o;
    ASSERT_EQ(0, w.spi(&o)) << o.err;
    std::string flash = w.root.flash("uboot");
    EXPECT_EQ(payload, flash.substr(0, payload.size()));
    EXPECT_EQ(std::string(kNorBlock - 100, '\xFF'), flash.substr(payload.size(), kNorBlock - 100));
    EXPECT_EQ(std::string(2 * kNorBlock, '\0'), flash.substr(2 * kNorBlock));
    // The SPI path erases without the external tool, so its log stays empty, unlike on the NAND
    // path.
    EXPECT_TRUE(w.root.tool_log("flash_eraseall").empty());
    EXPECT_EQ(w.new_record(), w.record());
}

TEST(FlashWriter, InputIsCheckedBeforeAnythingIsErased)
{
    using Change = void (*)(Writer &);
    struct Case {
        const char *what;
        bool spi;
        Change change;
        const char *err; // in standard error or output
    } cases[] = {
        {"SPI payload one byte larger than the device", true,
         [](Writer &w) {
             // The image really holds the oversized payload, so the refusal comes from the device
             // size and not from an image that ends early. As the only slot it starts at 2048,
             // right behind the header.
             w.root.write_file(kImage, ImageBuilder().slot(1, {"ker", pattern(4 * kNorBlock + 1, 4), 1}).build());
             w.item.offset = 2048;
             w.item.size = 4 * kNorBlock + 1;
         },
         "The image length > mtd size ! "},
        {"NAND payload larger than the device", false,
         [](Writer &w) {
             w.root.write_file(kImage, ImageBuilder().slot(1, {"ker", pattern(16 * kNandBlock + 1, 4), 1}).build());
             w.item.offset = 2048;
             w.item.size = 16 * kNandBlock + 1;
         },
         "Input file does not fit into device"},
        {"SPI: unknown partition name", true, [](Writer &w) { snprintf(w.item.part, 32, "fs10"); },
         "Not valid image, exit without update ptb!\n"},
        {"NAND: unknown partition name", false, [](Writer &w) { snprintf(w.item.part, 32, "all"); },
         "Not valid image, exit without update ptb!\n"},
        {"SPI: image ends inside the payload", true, [](Writer &w) { w.item.size += 1; }, "The image ends before"},
        {"NAND: image ends inside the payload", false, [](Writer &w) { w.item.offset += 4096; },
         "The image ends before"},
        {"NAND: no image", false, [](Writer &w) { unlink(w.root.path(kImage).c_str()); }, "open input file"},
        {"SPI: no image", true, [](Writer &w) { unlink(w.root.path(kImage).c_str()); }, "Open image failed ! \n"},
        {"NAND: pages of 4096 bytes", false,
         [](Writer &w) {
             mtd_emul_geometry g = nand_geometry(4);
             g.writesize = 4096;
             g.oobsize = 128;
             g.erasesize = 16 * 4096;
             w.root.set_partition(w.item.part[2] == '1' ? 4 : 5, g);
         },
         "Unknown flash (not normal NAND)\n"},
        {"NAND: not page aligned without padding", false,
         [](Writer &w) { w.item.pad = 0; }, "Input file is not page aligned\n"},
        {"SPI: no such device", true, [](Writer &w) { snprintf(w.item.dev, 32, "/dev/"); },
         "This doesn't seem to be a valid MTD flash device! \n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *part = c.spi ? "uboot" : "ker2";
        Writer w(part, pattern(3 * kNandPage + 7, 5));
        // Content that is not 0xFF makes an erase visible; on blank flash it would leave no trace.
        w.root.write_flash(part, 0, "old content");
        c.change(w);
        // The snapshot follows the change because one case replaces the whole partition, and that
        // new state is the one to be preserved.
        std::string before = w.root.flash(part);
        std::string env_before = w.root.read_env(0);
        Output o;
        EXPECT_EQ(-1, c.spi ? w.spi(&o) : w.nand(&o));
        // Some refusals are printed to standard output and others to standard error, so both are
        // searched.
        EXPECT_NE(std::string::npos, (o.err + o.out).find(c.err)) << o.err << o.out;
        EXPECT_EQ(before, w.root.flash(part));
        EXPECT_TRUE(w.root.tool_log("flash_eraseall").empty());
        EXPECT_EQ(env_before, w.root.read_env(0)) << "record unchanged";
    }
}

sha256_digest sha256_of(const std::string &bytes)
{
    // EVP_Digest() writes 32 bytes for SHA-256, so the digest type must have room for that many.
    sha256_digest d{};
    unsigned int n = 0;
    EXPECT_EQ(1, EVP_Digest(bytes.data(), bytes.size(), d.data(), &n, EVP_sha256(), nullptr));
    return d;
}

// With the verified digest given, the bytes handed to the flash must have
// it: a block written again elsewhere counts once, any other payload is
// refused and nothing is recorded.
TEST(FlashWriter, WrittenBytesMustHaveTheVerifiedDigest)
{
    struct Case {
        const char *what;
        bool spi;
        std::vector<uint32_t> corrupt; // NAND blocks that read back wrong
        bool same;                     // the digest is the payload's
        int rc;
    } cases[] = {
        {"NAND, digest of the payload", false, {}, true, 0},
        {"NAND, a block written again", false, {1}, true, 0},
        {"NAND, other digest", false, {}, false, -1},
        {"SPI, digest of the payload", true, {}, true, 0},
        {"SPI, other digest", true, {}, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *part = c.spi ? "uboot" : "ker2";
        // Two blocks and 100 bytes, so in the case with block 1 corrupt a full block in the middle
        // of the payload is written a second time.
        const std::string payload = pattern(2 * kNandBlock + 100, 8);
        Writer w(part, payload);
        if (!c.corrupt.empty()) {
            mtd_emul_geometry g = nand_geometry(16);
            g.corrupt = c.corrupt;
            w.root.set_partition(5, g);
        }
        w.item.has_sha256 = true;
        // Only the digest is changed by the added "x"; item.crc32 still fits the payload, so the
        // refusal can come from nothing but the SHA-256 comparison.
        w.item.sha256 = sha256_of(c.same ? payload : payload + "x");
        Output o;
        EXPECT_EQ(c.rc, c.spi ? w.spi(&o) : w.nand(&o)) << o.err;
        if (c.rc == 0) {
            EXPECT_EQ(w.new_record(), w.record());
        } else {
            EXPECT_NE(std::string::npos, o.err.find("SHA-256 of the " + std::string(part) +
                                                    " payload written differs from the verified image\n"))
                << o.err;
            // The mismatch shows only once the bytes have gone to the flash, so the old record
            // must not survive it.
            EXPECT_EQ(cleared_record(part), w.record());
        }
    }
}

TEST(FlashWriter, FailedWriteClearsTheRecord)
{
    using Change = void (*)(Writer &);
    struct Case {
        const char *what;
        bool spi;
        Change change;
        const char *err;
    } cases[] = {
        {"SPI: flash reads back wrong", true,
         [](Writer &w) {
             mtd_emul_geometry g = nor_geometry(4);
             g.corrupt = {0};
             w.root.set_partition(0, g);
         },
         "File does not seem to match flash data. "},
        {"SPI: CRC of the header differs", true, [](Writer &w) { w.item.crc32 ^= 1; }, "CRC of uboot read back"},
        {"NAND: CRC of the header differs", false, [](Writer &w) { w.item.crc32 ^= 1; }, "CRC of ker2 read back"},
        {"NAND: erase tool fails", false, [](Writer &w) { w.root.write_file("/tmp/flash_eraseall.fail", ""); },
         "Fail on erase mtd device!\n"},
        // Writes 1 and 2 save the cleared record (two copies); the power
        // fails at the second page.
        {"NAND: power cut while writing", false, [](Writer &) { setenv("NVR_MTD_FAULT", "write:4", 1); }, "pwrite"},
        {"SPI: power cut while writing", true, [](Writer &) { setenv("NVR_MTD_FAULT", "write:3", 1); },
         "Write image count error"},
    };
    for (const Case &c : cases) {
        const char *part = c.spi ? "uboot" : "ker2";
        Writer w(part, pattern(3 * kNandPage + 7, 6));
        // The fault is set only after the Writer is built, so the count covers the writer's own
        // operations.
        c.change(w);
        Output o;
        EXPECT_EQ(-1, c.spi ? w.spi(&o) : w.nand(&o));
        EXPECT_NE(std::string::npos, o.err.find(c.err)) << o.err;
        // The setting belongs to the process and would otherwise cut the power in the following
        // cases too.
        unsetenv("NVR_MTD_FAULT");
        // After a power cut nothing more can be written, so this holds only if the writer saves
        // the cleared record before it touches the partition.
        EXPECT_EQ(cleared_record(part), w.record());
    }
    // The NAND partitions rewritten in place keep their variant as well.
    for (const char *part : {"logo", "baseparam"}) {
        SCOPED_TRACE(part);
        Writer w(part, pattern(3 * kNandPage + 7, 6));
        // This marker file makes the erase tool fail, so the run ends before any payload is
        // written.
        w.root.write_file("/tmp/flash_eraseall.fail", "");
        EXPECT_EQ(-1, w.nand());
        EXPECT_EQ(cleared_record(part), w.record());
    }
}

TEST(FlashWriter, CleanMemoryAndSync)
{
    FlashRoot root;
    EXPECT_EQ(0, clean_memory_and_sync());
    // On Linux, writing 3 drops the page cache together with dentries and inodes.
    EXPECT_EQ("3\n", root.read_file("/proc/sys/vm/drop_caches"));
    EXPECT_EQ(1u, root.tool_log("sync").size());
    unlink(root.path("/proc/sys/vm/drop_caches").c_str());
    Output o = capture([] { EXPECT_EQ(-1, clean_memory_and_sync()); });
    EXPECT_EQ("clean memory error!\n", o.out);
    // The log adds up over both calls, so a count still at 1 means the failed call returned
    // without running sync.
    EXPECT_EQ(1u, root.tool_log("sync").size());
}

} // namespace
