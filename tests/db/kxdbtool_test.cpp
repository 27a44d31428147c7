// kxdbtool: seeding and dumping rows and parameters, and what it refuses.
#include "db_seed.h"
#include "sysroot.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Runs the real tool binary inside a throwaway root and checks its exit status and exact output.
// The fixture links the binary into the root and enters it, so the tool and the library readers
// called directly by the test look at the same databases. One test follows data from a seed file
// through the store to each way of printing it, then into a second root. The other feeds bad seeds
// and bad commands and expects status 1 or 2.
class Kxdbtool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link goes in before the root is entered, through the path that root.path gives for
        // it. If it cannot be made, the assertion leaves SetUp early and the root is not entered.
        std::string link = root.path("/bin/kxdbtool");
        ASSERT_EQ(0, symlink(KXDBTOOL, link.c_str()));
        root.enter();
    }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    // Puts the program name in front of the arguments and hands back the status of the run.
    // Without an out pointer the output goes to a local string and is dropped.
    int tool(const std::vector<std::string> &args, std::string *out = nullptr)
    {
        std::vector<std::string> argv = {"kxdbtool"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string ignored;
        return sysroot_run(argv, out ? out : &ignored);
    }
    TestRoot root;
};

// Two lowercase digits a byte, high half first: 0x3a gives "3a". The bytes are read as unsigned,
// since a negative one would index before the digit table.
std::string hex_of(const void *p, size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<const unsigned char *>(p)[i];
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

TEST_F(Kxdbtool, SeedsAndDumpsRowsAndParameters)
{
    alarm_audio_file f = {3, 1, "door.wav"};
    std::string hex = hex_of(&f, sizeof f);
    // A comment and an empty line must be skipped. The last parameter names its own database, so
    // it must stay out of the default one read below.
    root.write_file("/tmp/seed.jsonl", "# demo\n\n"
                                       "{\"param\": \"max_cameras\", \"value\": \"16\"}\n"
                                       "{\"table\": \"alarm_audio_file\", \"id\": 3, \"hex\": \"" + hex + "\"}\n"
                                       "{\"param\": \"x\", \"value\": \"1\", \"db\": \"/mnt/nand/app/anpr.db\"}\n");
    ASSERT_EQ(0, tool({"seed", root.path("/tmp/seed.jsonl")}));

    // The second argument differs from the seeded 16, so getting it back would fail the check.
    EXPECT_EQ(16, get_param_int("max_cameras", 32));
    alarm_audio_file rows[ALARM_AUDIO_FILES] = {};
    ASSERT_EQ(0, read_alarm_audio_file(KXDB_PATH, rows));
    EXPECT_STREQ("door.wav", rows[3].name);

    std::string out;
    ASSERT_EQ(0, tool({"dump", "alarm_audio_file"}, &out));
    // Compared byte for byte: the dump has no spaces and names the database, though the seed line
    // had spaces and named none.
    std::string line = "{\"db\":\"/mnt/nand/app/kxdb.db\",\"table\":\"alarm_audio_file\",\"id\":3,\"hex\":\"" +
                       hex + "\"}\n";
    EXPECT_EQ(line, out);
    ASSERT_EQ(0, tool({"dump", "alarm_audio_file", "3"}, &out));
    EXPECT_EQ(line, out);
    ASSERT_EQ(0, tool({"hex", "alarm_audio_file", "3"}, &out));
    EXPECT_EQ(hex + "\n", out);
    ASSERT_EQ(0, tool({"param", "max_cameras"}, &out));
    EXPECT_EQ("16\n", out);
    ASSERT_EQ(0, tool({"params"}, &out));
    EXPECT_EQ("{\"param\":\"max_cameras\",\"value\":\"16\"}\n", out);
    // The parameter x shows up only with this database chosen; the params listing above had
    // max_cameras alone.
    ASSERT_EQ(0, tool({"--db", "/mnt/nand/app/anpr.db", "param", "x"}, &out));
    EXPECT_EQ("1\n", out);
    ASSERT_EQ(0, tool({"set-param", "max_cameras", "8"}));
    EXPECT_EQ(8, get_param_int("max_cameras", 32));

    // A dump seeds back into a fresh root.
    ASSERT_EQ(0, tool({"dump", "alarm_audio_file"}, &out));
    // From here on both the tool and the reader must work on the second root, which starts without
    // the seeded row, so the row can only come from the dump.
    TestRoot other;
    std::string dumped = other.path("/tmp/dump.jsonl");
    other.write_file("/tmp/dump.jsonl", out);
    ASSERT_EQ(0, symlink(KXDBTOOL, other.path("/bin/kxdbtool").c_str()));
    other.enter();
    ASSERT_EQ(0, tool({"seed", dumped}));
    // The array still holds door.wav from the first read; uncleared, it would let the last check
    // pass even if nothing was read.
    memset(rows, 0, sizeof rows);
    ASSERT_EQ(0, read_alarm_audio_file(KXDB_PATH, rows));
    EXPECT_STREQ("door.wav", rows[3].name);
}

TEST_F(Kxdbtool, RefusesWhatDoesNotFit)
{
    // Where the hex is 272 digits long, that is 136 bytes, and the fault lies elsewhere: in the
    // id, the digits or the type of the id.
    struct Case {
        std::string line;
        int status;
    } cases[] = {
        {"{\"table\": \"alarm_audio_file\", \"id\": 1, \"hex\": \"00\"}", 1},
        {"{\"table\": \"no_table\", \"id\": 1, \"hex\": \"00\"}", 1},
        {"{\"table\": \"alarm_audio_file\", \"id\": 10, \"hex\": \"" + std::string(272, '0') + "\"}", 1},
        {"{\"table\": \"alarm_audio_file\", \"id\": 1, \"hex\": \"zz" + std::string(270, '0') + "\"}", 1},
        {"{\"table\": \"alarm_audio_file\", \"id\": \"1\", \"hex\": \"" + std::string(272, '0') + "\"}", 1},
        {"{\"param\": \"k\"}", 1},
        {"[1]", 1},
        {"not json", 1},
    };
    // Each line gets a file to itself, so one refusal cannot hide that another line was accepted.
    for (const Case &c : cases) {
        root.write_file("/tmp/bad.jsonl", c.line + "\n");
        EXPECT_EQ(c.status, tool({"seed", root.path("/tmp/bad.jsonl")})) << c.line;
    }
    // Nothing was stored: not even the database was made.
    EXPECT_FALSE(root.exists(KXDB_PATH));

    // No seed has succeeded in this root, so the parameter and the row asked for are absent, which
    // counts as failure and not as empty output.
    EXPECT_EQ(1, tool({"param", "absent"}));
    EXPECT_EQ(1, tool({"hex", "alarm_audio_file", "4"}));
    EXPECT_EQ(1, tool({"dump", "no_table"}));
    EXPECT_EQ(1, tool({"seed", root.path("/tmp/missing")}));
    // Status 2 marks a malformed command line (no command, a missing id, an unknown command),
    // while 1 marks a well-formed command that failed.
    EXPECT_EQ(2, tool({}));
    EXPECT_EQ(2, tool({"hex", "alarm_audio_file"}));
    EXPECT_EQ(2, tool({"frobnicate"}));

    std::string out;
    ASSERT_EQ(0, tool({"tables"}, &out));
    // The newline in the searched text pins the end of the line, so a longer last number would not
    // match.
    EXPECT_NE(std::string::npos, out.find("motion_white_led_params 256 64\n"));
    EXPECT_NE(std::string::npos, out.find("ptz_params 1792 4096\n"));
}

} // namespace
