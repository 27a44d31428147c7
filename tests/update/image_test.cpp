// Upgrade images: header reads, listing, verification, extraction, creation.
#include "capture.h"
#include "flash_root.h"
#include "upfw_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

// Checks the upgrade image code from both sides: images made by ImageBuilder go through header
// reading, listing, verification and extraction, and an image made by the creator is read back.
// Most tests build an image, alter either the builder or the finished bytes, store the file under
// a fresh FlashRoot, and compare return code, output and files. Altering the bytes leaves the
// header as it was and so imitates damage, while altering the builder and building again gives a
// header that describes the change.
const char *const kImageFile = "/dev/shm/updateFM.bin";

// The cmd payload comes last, so cutting the file shortens it without touching the other slots.
// Slot 7 has a name and a version but no payload, and slots 4 to 6 stay unnamed.
ImageBuilder typical_image()
{
    ImageBuilder b;
    b.slot(0, {"bld", pattern(3000, 1), 0x4801011A});
    b.slot(1, {"ker", pattern(5000, 2), 0x4801000A});
    b.slot(2, {"fs", pattern(4096, 3), 0x48090013, 0x07EA0516, 1});
    b.slot(3, {"cmd", "#!/bin/sh\necho tool\n", 0x00010001, 0x07EA0516, 1});
    SlotSpec tool{"tool", "", 0x00000100};
    tool.present = false;
    b.slot(7, tool);
    return b;
}

TEST(UpgradeImage, ListingPrintsNamedSlots)
{
    FlashRoot root;
    ImageBuilder b;
    b.slot(0, {"bld", pattern(3000, 1), 0x4801011A});
    SlotSpec tool{"tool", "", 0x00000100};
    tool.present = false;
    b.slot(7, tool);
    root.write_file(kImageFile, b.build());
    // Neither success (0) nor failure (-1), so a call that did not set the code cannot pass.
    int rc = -2;
    Output o = capture([&] { rc = UPFW_list_intfo(kImageFile); });
    EXPECT_EQ(0, rc);
    char crc[32];
    snprintf(crc, sizeof crc, "0x%08X", zcrc(pattern(3000, 1)));
    EXPECT_EQ(std::string("Image info: \n"
                          "bld: \n"
                          "offset  = 0x00000800\n"
                          "size    = 2 K\n"
                          "addr    = 0x00000000\n"
                          "flag    = 0x00000000\n"
                          "date    = 2026/5/22\n"
                          "crc32   = ") +
                  crc +
                  "\n"
                  "version = 72.1.1.26\n"
                  "tool: \n"
                  "version = 0.0.1.0\n",
              o.out);
}

TEST(UpgradeImage, HeaderSizeDecides)
{
    struct Case {
        const char *what;
        size_t size; // bytes of the image file; 0: no file
        int rc;
        const char *err;
    } cases[] = {
        {"exactly a header", 2048, 0, ""},
        {"one byte short", 2047, -1, "Bad size: \"/dev/shm/updateFM.bin\" is no valid image\n"},
        {"no file", 0, -1, "open output imager"},
    };
    for (const Case &c : cases) {
        FlashRoot root;
        ImageBuilder b;
        SlotSpec named{"ker", "", 0x4801000A};
        // Without a payload the header is the entire image, so 2048 bytes are enough and a single
        // byte less is refused.
        named.present = false;
        b.slot(1, named);
        if (c.size)
            root.write_file(kImageFile, b.build().substr(0, c.size));
        // The three operations must agree on what counts as a valid header, so each runs on the
        // same file and has to give the same code and message.
        for (const auto &op : std::vector<std::function<int()>>{[] { return UPFW_list_intfo(kImageFile); },
                                                                 [] { return UPFW_verify(kImageFile, nullptr); },
                                                                 [] { return UPFW_analysis_img(kImageFile, 0); }}) {
            int rc = -2;
            Output o = capture([&] { rc = op(); });
            EXPECT_EQ(c.rc, rc) << c.what;
            EXPECT_NE(std::string::npos, o.err.find(c.err)) << c.what << ": " << o.err;
        }
        upfw_header h;
        EXPECT_EQ(c.rc, quiet([&] { return upfw_read_header(kImageFile, &h); })) << c.what;
        // At most the image itself may be there, and in the case without a file nothing.
        EXPECT_TRUE(root.list("/dev/shm").size() <= 1) << c.what << ": nothing extracted";
    }
}

TEST(UpgradeImage, ListingShowsNamedAbsentSlotWithVersionOnly)
{
    FlashRoot root;
    ImageBuilder b;
    SlotSpec named{"ker", "", 0x4801000A};
    named.present = false;
    b.slot(1, named);
    root.write_file(kImageFile, b.build());
    Output o = capture([] { UPFW_list_intfo(kImageFile); });
    // The version bytes 0x48, 0x01, 0x00 and 0x0A print as 72.1.0.10. Offset, size, date and CRC
    // are left out because the slot has no payload.
    EXPECT_EQ("Image info: \nker: \nversion = 72.1.0.10\n", o.out);
}

TEST(UpgradeImage, Verification)
{
    using Mutate = std::function<void(ImageBuilder &, std::string &)>;
    struct Case {
        const char *what;
        Mutate mutate;
        int rc;
        const char *err;
        // Verification prints a slot before it checks its payload and stops at the first failure,
        // so on an error the last slot printed is the one at fault.
        const char *last_printed; // the last slot printed
    } cases[] = {
        {"all payloads good", [](ImageBuilder &, std::string &) {}, 0, "", "cmd: "},
        {"flipped byte in fs",
         [](ImageBuilder &b, std::string &img) { img[b.offset(2) + 100] ^= 0x40; }, -1,
         "check_img_crc fs failed\n", "fs: "},
        {"header CRC of ker off by one",
         [](ImageBuilder &b, std::string &img) {
             SlotSpec s{"ker", pattern(5000, 2), 0x4801000A};
             // Here the payload is intact and the header wrong, the reverse of the case before.
             s.crc_delta = 1;
             b.slot(1, s);
             img = b.build();
         },
         -1, "check_img_crc ker failed\n", "ker: "},
        // The end of the file is the cause, not an error of an earlier call.
        {"payload cut off by the end of the file",
         [](ImageBuilder &b, std::string &img) { img.resize(b.offset(3) + 5); }, -1,
         "read output imager: Input/output error\n", "cmd: "},
        {"image cut inside the kernel",
         [](ImageBuilder &b, std::string &img) { img.resize(b.offset(1) + 100); }, -1,
         "read output imager: Input/output error\n", "ker: "},
        {"size not a multiple of 1024 (ker: 5000)", [](ImageBuilder &, std::string &) {}, 0, "", "cmd: "},
        {"named slot without offset is skipped",
         [](ImageBuilder &b, std::string &img) {
             SlotSpec s{"cmd", "", 1};
             // Verification passes over a slot without payload and does not even print its name,
             // unlike the listing. That is why "cmd: " comes last in the good case although slot 7
             // is named "tool".
             s.present = false;
             b.slot(3, s);
             img = b.build();
         },
         0, "", "fs: "},
        {"unnamed slot is skipped whatever its CRC",
         [](ImageBuilder &b, std::string &img) {
             SlotSpec s{"", pattern(10, 9), 1};
             s.crc_delta = 5;
             b.slot(5, s);
             img = b.build();
         },
         0, "", "cmd: "},
    };
    for (const Case &c : cases) {
        FlashRoot root;
        ImageBuilder b = typical_image();
        std::string img = b.build();
        c.mutate(b, img);
        root.write_file(kImageFile, img);
        int rc = -2;
        Output o = capture([&] { rc = UPFW_verify(kImageFile, nullptr); });
        EXPECT_EQ(c.rc, rc) << c.what;
        EXPECT_NE(std::string::npos, o.err.find(c.err)) << c.what << ": " << o.err;
        std::string::size_type last = o.out.rfind(": \n");
        // Only headings end in ": " before the line break, as field lines use " = ". With "cmd: "
        // starting at 100, `last` is 103 and `start` becomes 100, so the length is 103 + 3 - 100 -
        // 1 = 5, the heading without its line break.
        std::string::size_type start = o.out.rfind('\n', last - 1);
        start = start == std::string::npos ? 0 : start + 1;
        EXPECT_EQ(c.last_printed, o.out.substr(start, last + 3 - start - 1)) << c.what << "\n" << o.out;
    }
}

TEST(UpgradeImage, VerificationPrintsTheSizeInHexAndK)
{
    FlashRoot root;
    root.write_file(kImageFile, typical_image().build());
    Output o = capture([] { UPFW_verify(kImageFile, nullptr); });
    // The bld payload ends at 2048 + 3000 = 5048 and the next slot begins at the following
    // multiple of 2048, which is 6144 or 0x1800. The size 5000 is 0x1388, and 4 K after dropping
    // the rest.
    EXPECT_NE(std::string::npos, o.out.find("ker: \noffset  = 0x00001800\nsize    = 0x00001388 (4 K)\n")) << o.out;
}

TEST(UpgradeImage, NameFieldsAreReadWithinTheirBytes)
{
    FlashRoot root;
    ImageBuilder b;
    // 52 name bytes without a NUL, then the CRC word; and a name that looks
    // like a format.
    b.slot(0, {std::string(52, 'N'), pattern(100, 1), 1});
    // The name has to be printed as data. Used as a format string, it would make printf read
    // arguments that do not exist and, for %n, write through one of them.
    b.slot(1, {"%s%n%x", pattern(100, 2), 2});
    root.write_file(kImageFile, b.build());
    Output o = capture([] { UPFW_list_intfo(kImageFile); });
    // A line break before and the colon directly after the name prove that exactly 52 characters
    // are printed and none of the CRC word behind them.
    EXPECT_NE(std::string::npos, o.out.find("\n" + std::string(52, 'N') + ": \noffset")) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("\n%s%n%x: \n")) << o.out;
}

mode_t mode_of(const std::string &path)
{
    struct stat st;
    // Keeps the permission, set-id and sticky bits and drops the file type. A missing file gives
    // 0, which cannot equal the expected 0755.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(UpgradeImage, ToolCopyExtraction)
{
    using Mutate = std::function<void(ImageBuilder &, std::string &)>;
    const std::string tool = "#!/bin/sh\necho tool\n";
    struct Case {
        const char *what;
        Mutate mutate;
        int rc;
        bool extracted;
        const char *err;
    } cases[] = {
        {"good copy", [](ImageBuilder &, std::string &) {}, 0, true, ""},
        {"bad CRC",
         [](ImageBuilder &b, std::string &img) { img[b.offset(3) + 3] ^= 1; }, -1, false,
         "write /dev/shm/update faild\n"},
        {"short copy: the image ends inside the payload",
         [](ImageBuilder &b, std::string &img) { img.resize(b.offset(3) + 4); }, -1, false,
         "write /dev/shm/update faild\n"},
        {"no cmd slot",
         [](ImageBuilder &b, std::string &img) {
             ImageBuilder nb;
             nb.slot(0, {"bld", pattern(100, 1), 1});
             // Replaces the whole builder by one with just a bld slot. Having no tool to extract
             // counts as success.
             b = nb;
             img = b.build();
         },
         0, false, ""},
    };
    for (const Case &c : cases) {
        FlashRoot root;
        ImageBuilder b = typical_image();
        std::string img = b.build();
        c.mutate(b, img);
        root.write_file(kImageFile, img);
        // An older tool is in place from the start, so the test can tell whether a failed
        // extraction overwrote or removed it.
        root.write_file("/dev/shm/update", "old tool");
        int rc = -2;
        Output o = capture([&] { rc = UPFW_analysis_img(kImageFile, 0); });
        EXPECT_EQ(c.rc, rc) << c.what;
        EXPECT_NE(std::string::npos, o.err.find(c.err)) << c.what << ": " << o.err;
        EXPECT_EQ(c.extracted ? tool : "old tool", root.read_file("/dev/shm/update")) << c.what;
        if (c.extracted) {
            EXPECT_EQ(0755u, mode_of(root.path("/dev/shm/update"))) << c.what;
            EXPECT_NE(std::string::npos, o.out.find("Create file: /dev/shm/update \n")) << c.what;
        }
        // The exact list catches a partly written copy left under another name, on success as well
        // as on failure.
        EXPECT_EQ((std::vector<std::string>{"update", "updateFM.bin"}), root.list("/dev/shm"))
            << c.what << ": no temporary file left";
    }
}

TEST(UpgradeImage, ExtractionOfAllSlotsZeroToThree)
{
    FlashRoot root;
    ImageBuilder b = typical_image();
    // Slot 4 lies just outside the extracted range, so its payload must not turn up as a file.
    b.slot(4, {"param", pattern(300, 4), 1});
    root.write_file(kImageFile, b.build());
    // With 1 as second argument slots 0 to 3 are all extracted, with 0 only the tool. The fs
    // payload becomes ubifs.bin and cmd becomes update.
    EXPECT_EQ(0, quiet([] { return UPFW_analysis_img(kImageFile, 1); }));
    EXPECT_EQ(pattern(3000, 1), root.read_file("/dev/shm/bld.bin"));
    EXPECT_EQ(pattern(5000, 2), root.read_file("/dev/shm/ker.bin"));
    EXPECT_EQ(pattern(4096, 3), root.read_file("/dev/shm/ubifs.bin"));
    EXPECT_EQ("#!/bin/sh\necho tool\n", root.read_file("/dev/shm/update"));
    EXPECT_FALSE(root.exists("/dev/shm/param"));
}

TEST(UpgradeImage, CreatorWritesAnImageTheReaderAccepts)
{
    FlashRoot root;
    // The sizes cover the edges of the 2048-byte filling: an exact multiple, a single byte, one
    // byte short of a multiple, and an empty file in slot 4. Slot 7 has no input path at all.
    const size_t sizes[8] = {3000, 2048, 5000, 20, 0, 1, 4095, 0};
    std::string inputs[8];
    for (int i = 0; i < 7; ++i) {
        inputs[i] = pattern(sizes[i], 10 + i);
        img_file[i] = root.path("/tmp/in" + std::to_string(i));
        root.write_file("/tmp/in" + std::to_string(i), inputs[i]);
    }
    img_file[7] = "";
    // The input and output paths are globals that outlive the test, and they are given with the
    // root already in front, whereas the reading functions take the plain kImageFile.
    upfw_creat_output = root.path("/dev/shm/updateFM.bin");
    Output o = capture([] { EXPECT_EQ(0, UPFW_creat_img()); });
    EXPECT_NE(std::string::npos, o.out.find("Copy data to image!!!")) << o.out;

    std::string img = root.read_file(kImageFile);
    upfw_header h;
    ASSERT_EQ(0, quiet([&] { return upfw_read_header(kImageFile, &h); }));
    EXPECT_EQ("9.0.19-r9-c1", std::string(h.fw_version));
    int y, mo, d, hh, mi, s;
    EXPECT_EQ(6, sscanf(h.build_time, "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &hh, &mi, &s)) << h.build_time;
    uint64_t next = 2048;
    for (int i = 0; i < 8; ++i) {
        const upfw_entry &e = h.entry[i];
        // Name and version are compared before the test for an empty slot, since slots without
        // payload must carry them too.
        EXPECT_EQ(img_name[i], upfw_entry_name(e)) << i;
        EXPECT_EQ(ver_hex[i], e.version) << i;
        if (sizes[i] == 0) {
            EXPECT_FALSE(upfw_entry_present(e)) << i;
            continue;
        }
        // The outer remainder turns a filling of 2048 into 0 for exact multiples. For 3000 bytes,
        // 3000 % 2048 is 952, so 1096 bytes of 0xFF are added and the slot takes 4096.
        std::string padded = inputs[i] + std::string((2048 - sizes[i] % 2048) % 2048, '\xFF');
        EXPECT_EQ(padded, root.read_file("/tmp/in" + std::to_string(i))) << i << ": input filled up in place";
        // Payloads follow each other without gaps: 2048, 6144, 8192, 14336, 16384 and 18432, where
        // the empty slot 4 takes no room. The image ends at 22528.
        EXPECT_EQ(next, e.offset) << i;
        EXPECT_EQ(padded.size(), e.size) << i;
        // Size and CRC in the header cover the filled-up payload, not the original input.
        EXPECT_EQ(zcrc(padded), e.crc32) << i;
        EXPECT_EQ(load_flag[i], e.flag) << i;
        EXPECT_EQ(0x07EA0516u, e.date) << i;
        EXPECT_EQ(padded, img.substr(e.offset, e.size)) << i;
        next += e.size;
    }
    EXPECT_EQ(next, img.size());
    EXPECT_EQ(0, quiet([] { return UPFW_verify(kImageFile, nullptr); }));
}

TEST(UpgradeImage, CreatorFailsOnAMissingInput)
{
    FlashRoot root;
    for (int i = 0; i < 8; ++i)
        img_file[i] = "";
    img_file[2] = root.path("/tmp/missing");
    upfw_creat_output = root.path("/dev/shm/updateFM.bin");
    EXPECT_EQ(-1, quiet([] { return UPFW_creat_img(); }));
    // A failed run must not leave a file that could be taken for a finished image.
    EXPECT_FALSE(root.exists(kImageFile));
}

} // namespace
