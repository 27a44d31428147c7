// Image compatibility: the rule list as a table, and the check on images.
#include "capture.h"
#include "fw_env.h"
#include "update_root.h"
#include "version_check.h"

#include <gtest/gtest.h>

namespace {

using D = upfw_rule_decision;

// Each row feeds one input to upfw_apply_rules and checks which rule decided, the decision, the
// exact text and whether the board was asked about. The order of the rules is part of what is
// tested: in the third row, build 3 and PHY 0 do not matter, because rule 1 accepts an OEM update
// from 7 to 7 before the build and PHY checks of rule 5 are reached.
TEST(VersionRules, FirstRuleThatAppliesDecides)
{
    struct Case {
        const char *what;
        unsigned nmaj, nmin, nbuild, cmaj;
        bool oem, special;
        // A phy of -1 stands for a unit without PHY, which rule 5 refuses just as it does another
        // PHY (0x4C). The poe value turns up in the text of rule 7 in hex, so 0xE3 gives "0xe3".
        int phy, poe;
        bool new_board;
        int rule;
        D decision;
        const char *text;
        // True just for the rows that rules 8, 9 and 10 decide; an earlier rule has to decide
        // without the board query.
        bool board_asked;
    };
    // Several rows sit on either side of a limit: with PoE e3 or 44, build 9 is refused and build
    // 10 passes; on a new board 9.0.9 is refused and 9.0.10 passes, while an old board takes 9.0.9
    // too.
    const Case cases[] = {
        {"OEM 7 to 7", 7, 1, 9, 7, true, false, 0x4D, 0, false, 1, D::accept, "", false},
        {"OEM special 7 to 7.0", 7, 0, 9, 7, true, true, 0x4D, 0, false, 1, D::refuse,
         "OEM special do not support update 7.0.x ", false},
        {"OEM 7 to 7, old build and bad PHY: rule 1 first", 7, 1, 3, 7, true, false, 0, 0, false, 1, D::accept, "",
         false},
        {"OEM 7 to 8 without marker", 8, 0, 5, 7, true, false, 0x4D, 0, false, 2, D::refuse,
         "OEM do not support update 7.x to 8.x ", false},
        {"OEM 7 to 8 with marker", 8, 0, 5, 7, true, true, 0x4D, 0, true, 2, D::accept, "", false},
        {"OEM 8 to 7", 7, 3, 12, 8, true, true, 0x4D, 0, false, 3, D::refuse,
         "OEM do not support update 8.x to 7.x ", false},
        {"OEM 8 to 9 without marker", 9, 0, 10, 8, true, false, 0x4D, 0, false, 4, D::refuse,
         "OEM do not support update 8.x to 9.x ", false},
        {"OEM 8 to 9 with marker", 9, 0, 10, 8, true, true, 0x4D, 0, false, 4, D::accept, "", false},
        {"7.x.8 on another PHY", 7, 2, 8, 7, false, false, 0x4C, 0, false, 5, D::refuse,
         "OEM do not support update < 7.x.9 ", false},
        {"7.x.8 without PHY", 7, 2, 8, 7, false, false, -1, 0, false, 5, D::refuse,
         "OEM do not support update < 7.x.9 ", false},
        {"9 back to 8", 8, 1, 20, 9, false, false, 0x4D, 0, false, 6, D::refuse,
         "do not support back to < 9.0.1 form 9.0.x. ", false},
        {"7.x.8 on the PHY, PoE e3", 7, 2, 8, 7, false, false, 0x4D, 0xE3, false, 7, D::refuse,
         "do not support update < 8.x.10 0xe3\n", false},
        {"7.x.9, PoE 44", 7, 2, 9, 7, false, false, 0x4D, 0x44, false, 7, D::refuse,
         "do not support update < 8.x.10 0x44\n", false},
        {"7.x.10, PoE e3", 7, 2, 10, 7, false, false, 0x4D, 0xE3, false, 10, D::accept, "", true},
        {"new board 9.0.9", 9, 0, 9, 9, false, false, 0x4D, 0, true, 8, D::refuse,
         "new 6943 do not support update < 9.x.10 ", true},
        {"new board 9.0.10", 9, 0, 10, 9, false, false, 0x4D, 0, true, 10, D::accept, "", true},
        {"old board 9.0.9", 9, 0, 9, 9, false, false, 0x4D, 0, false, 10, D::accept, "", true},
        {"7 to 9.0.19", 9, 0, 19, 7, false, false, 0x4D, 0, false, 9, D::accept_and_mark, "", true},
        {"8 to 8", 8, 1, 2, 8, false, false, 0x4D, 0, false, 10, D::accept, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        upfw_rule_input in;
        in.new_major = c.nmaj;
        in.new_minor = c.nmin;
        in.new_build = c.nbuild;
        in.cur_major = c.cmaj;
        in.oem = c.oem;
        in.special = c.special;
        in.phy = c.phy;
        in.poe = c.poe;
        int asked = 0;
        // The board type is handed over as a callback, not a value, so the row can count how often
        // the rules ask for it.
        upfw_rule_result r = upfw_apply_rules(in, [&] {
            ++asked;
            return c.new_board;
        });
        EXPECT_EQ(c.rule, r.rule);
        EXPECT_EQ(c.decision, r.decision);
        EXPECT_EQ(c.text, r.text);
        // Asking twice fails as well: the count has to be exactly one or zero.
        EXPECT_EQ(c.board_asked ? 1 : 0, asked);
    }
}

// A recorder running 9.0.19 (unless the records say otherwise).
struct Check {
    UpdateRoot root;
    // Starts at a value none of the tests expects, so a check that never ran cannot pass for a
    // result.
    int status = 1;
    Output o;

    // Writes the image, loads the environment, runs the check and unloads again, so one Check can
    // run several times with a changed builder or changed files. Records have to be seeded before
    // the call. The output stays in o for the caller to look at.
    int run(const ImageBuilder &b)
    {
        root.put_image(b);
        // Kept outside the capture, so that o holds nothing but what the version check prints.
        EXPECT_EQ(0, quiet([] { return env_init(); }));
        o = capture([&] { status = UPFW_version_check(kImagePath); });
        env_deinit();
        return status;
    }
};

// Between the two runs only the top byte of slot 6 changes, from 0x47 to 0x48. Slot 0 keeps its
// 0x47, so the second run passes on slot 6 alone.
TEST(VersionCheck, PlatformOfTheLoaderSlotsMustMatch)
{
    Check c;
    ImageBuilder b = c.root.release();
    b.slot(0, {"bld", c.root.p.bld, 0x4701011B, kNewDate});
    b.slot(6, {"bld2", c.root.p.bld2, 0x4701021B, kNewDate});
    EXPECT_EQ(-1, c.run(b));
    EXPECT_EQ("version = 9.0.20\nplatform dismatch !\n", c.o.out);
    // One loader slot of the platform is enough.
    b.slot(6, {"bld2", c.root.p.bld2, 0x4801021B, kNewDate});
    EXPECT_EQ(0, c.run(b)) << c.o.out;
}

// Both files are empty, so their presence alone counts: oem.db makes the unit a branded one, and
// special_oem.cfg turns the refusal of rule 2 into an acceptance. The low three bytes of a version
// are major, minor and build: 0x48070309 runs 7.3.9, and 0x48080005 offers 8.0.5.
TEST(VersionCheck, BrandedUnitWithAndWithoutTheMarker)
{
    Check c;
    c.root.seed_env(c.root.env_for(1, {record("fs1", 0x48070309, 4096)}));
    c.root.write_file("/mnt/nand2/oem.db", "");
    ImageBuilder b = c.root.release();
    b.slot(2, {"fs", c.root.p.fs, 0x48080005, kNewDate, 1});
    EXPECT_EQ(-1, c.run(b));
    EXPECT_NE(std::string::npos, c.o.out.find("OEM do not support update 7.x to 8.x \n"));
    c.root.write_file("/opt/app/bin/special_oem.cfg", "");
    EXPECT_EQ(0, c.run(b)) << c.o.out;
}

// Going from the recorded 7.3.9 to the release image is the accept_and_mark case of the rule
// table; the marker file is its visible effect.
TEST(VersionCheck, UpdateFromSevenLeavesTheMarker)
{
    Check c;
    c.root.link_tool("touch");
    c.root.seed_env(c.root.env_for(1, {record("fs1", 0x48070309, 4096)}));
    EXPECT_EQ(0, c.run(c.root.release())) << c.o.out;
    EXPECT_TRUE(c.root.exists("/mnt/nand/updb.cfg"));
}

TEST(VersionCheck, RunningSystemIsTheRecordOfItsPair)
{
    // Pair 2 is the running one, so the 7.3.9 record of fs1 must be ignored.
    Check c;
    // fs2 runs 9.x, fs1's record says 7.x: going back to 8 is refused.
    c.root.seed_env(c.root.env_for(2, {record("fs1", 0x48070309, 4096)}));
    ImageBuilder b = c.root.release();
    // 0x48080114 is 8.1.20. Measured against 7.x it would not be a step back, so the refusal shows
    // that 9.x was taken as the running version.
    b.slot(2, {"fs", c.root.p.fs, 0x48080114, kNewDate, 1});
    EXPECT_EQ(-1, c.run(b));
    EXPECT_NE(std::string::npos, c.o.out.find("do not support back to < 9.0.1 form 9.0.x. \n"));
}

// Calls the check directly for the first two cases, since run() would put a whole image in place
// of the short one. A bad image gives -1 and a bad partition table -4, so callers can tell them
// apart.
TEST(VersionCheck, UnreadableImageOrTable)
{
    Check c;
    // One byte short of 2048, which already counts as a failed read.
    c.root.write_file(kImagePath, std::string(2047, '\0'));
    EXPECT_EQ(0, quiet([] { return env_init(); }));
    int rc = 0;
    Output o = capture([&] { rc = UPFW_version_check(kImagePath); });
    EXPECT_EQ(-1, rc);
    EXPECT_NE(std::string::npos, o.err.find("read output imager"));
    o = capture([&] { rc = UPFW_version_check("/dev/shm/missing.bin"); });
    EXPECT_EQ(-1, rc);
    EXPECT_NE(std::string::npos, o.err.find("open output imager"));
    env_deinit();
    // run() still expects env_init to succeed with this overlong value; the failure shows only
    // when the check asks for the partition table.
    c.root.seed_env(c.root.env_for(1, {"bootcmd=" + std::string(512, 'k')}));
    EXPECT_EQ(-4, c.run(c.root.release()));
    EXPECT_NE(std::string::npos, c.o.err.find("flprog_get_part_table faild!\n"));
}

} // namespace
