// The boot environment: choosing the current copy, changes, saves, power cuts.
#include "capture.h"
#include "flash_root.h"
#include "fw_env.h"

#include <gtest/gtest.h>

#include <mtd/mtd-user.h>

namespace {

using EnvEntries = std::vector<std::string>;

// A whole entry, name included, because it is compared with the first raw entry of a saved default
// environment. The ${...} parts are literal text that must be stored unexpanded.
const char *const kDefaultBootcmd =
    "bootcmd=bootp; setenv bootargs root=/dev/nfs nfsroot=${serverip}:${rootpath} "
    "ip=${ipaddr}:${serverip}:${gatewayip}:${netmask}:${hostname}::off; bootm";

// Turns a null result into "(none)", so that a missing variable compares as a string and stays
// distinct from one set to "".
std::string env_value(const char *name)
{
    const char *v = hs_getenv(name);
    return v ? v : "(none)";
}

// One change rewrites both copies. The copy that is not current gets the current counter plus 1
// and the current one plus 2, so the latter is still newest afterwards: 7/8 makes copy 1 current
// and ends as 9/10. The counter is one byte and wraps, so 0 counts as newer than 255. Equal
// counters choose copy 0.
TEST(BootEnv, CurrentCopyAndCountersAfterASave)
{
    struct Case {
        unsigned c0;
        bool valid0;
        unsigned c1;
        bool valid1;
        int current;        // -1: default environment
        // With both CRCs bad the count still goes on from copy 0: 0x20 gives 0x21 in copy 1 and
        // 0x22 in copy 0.
        unsigned after0, after1;
    } cases[] = {
        {7, true, 8, true, 1, 9, 10},      {8, true, 7, true, 0, 10, 9},    {255, true, 0, true, 1, 1, 2},
        {0, true, 255, true, 0, 2, 1},     {5, true, 5, true, 0, 7, 6},     {3, false, 1, true, 1, 2, 3},
        {3, true, 9, false, 0, 5, 4},      {254, true, 253, true, 0, 0, 255}, {0x20, false, 4, false, -1, 0x22, 0x21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "counters " << c.c0 << "/" << c.c1);
        FlashRoot root;
        root.write_env(0, env_copy({"which=0", "keep=yes"}, c.c0, c.valid0));
        root.write_env(1, env_copy({"which=1", "keep=yes"}, c.c1, c.valid1));
        Output o = capture([] { ASSERT_EQ(0, env_init()); });
        if (c.current < 0) {
            EXPECT_EQ("Warning: Bad CRC, using default environment\n", o.err);
            // Neither stored copy has a bootdelay, so this value can come only from the built-in
            // defaults.
            EXPECT_EQ("5", env_value("bootdelay"));
        } else {
            EXPECT_EQ("", o.err);
            EXPECT_EQ(std::to_string(c.current), env_value("which"));
        }
        ASSERT_EQ(0, hs_setenv("added", "v"));
        // Read straight after the change: hs_setenv saves by itself, without a separate call.
        std::string copy0 = root.read_env(0), copy1 = root.read_env(1);
        EXPECT_TRUE(env_crc_ok(copy0));
        EXPECT_TRUE(env_crc_ok(copy1));
        EXPECT_EQ(c.after0, env_counter(copy0));
        EXPECT_EQ(c.after1, env_counter(copy1));
        EXPECT_EQ(env_entries(copy0), env_entries(copy1));
        // When the defaults were loaded, nothing of the bad copies may survive, not even "keep",
        // which both of them held.
        EnvEntries expected = c.current < 0
                                  ? EnvEntries{kDefaultBootcmd, "bootdelay=5", "baudrate=115200", "added=v"}
                                  : EnvEntries{"which=" + std::to_string(c.current), "keep=yes", "added=v"};
        EXPECT_EQ(expected, env_entries(copy0));
        // The current copy stays current.
        ASSERT_EQ(0, env_init());
        EXPECT_EQ("v", env_value("added"));
    }
}

TEST(BootEnv, ChangesInTheLoadedEnvironment)
{
    FlashRoot root;
    root.write_env(0, env_copy({"a=1", "b=2", "c=3"}, 1));
    // The bad CRC rules this copy out, so the entries of copy 0 are the ones loaded.
    root.write_env(1, env_copy({}, 0, false));
    ASSERT_EQ(0, env_init());
    // A name with its "=" must not match the start of "a=1", and an empty name must match nothing.
    EXPECT_EQ("(none)", env_value("a="));
    EXPECT_EQ("(none)", env_value(""));
    ASSERT_EQ(0, hs_setenv("b", "two"));
    ASSERT_EQ(0, hs_setenv("empty", ""));
    EXPECT_EQ("", env_value("empty"));
    // A changed variable loses its old place and goes to the end, which is why b now follows c. An
    // empty value is kept as "empty=" and does not delete the variable.
    EXPECT_EQ((EnvEntries{"a=1", "c=3", "b=two", "empty="}), env_entries(root.read_env(0)));
    Output o = capture([] { EXPECT_EQ(0, hs_printenv()); });
    EXPECT_EQ("a=1\nc=3\nb=two\nempty=\n", o.out);
    EXPECT_EQ(0, kx_setenv("k", "x"));
    EXPECT_STREQ("x", kx_getenv("k"));
}

// A name may stand in the environment more than once (an older tool, a
// hand edit): a change removes every entry of it, or the first one left
// would still be what every reader finds.
TEST(BootEnv, AChangeRemovesEveryEntryOfItsName)
{
    // The repeated name stands first, in the middle and last, with other entries between, so
    // removal is tried at both ends and must leave a and b in order.
    const EnvEntries thrice = {"bootargs=old 1", "a=1", "bootargs=old 2", "b=2", "bootargs=old 3"};
    struct Case {
        const char *what;
        std::vector<std::string> command; // fw_setenv arguments
        EnvEntries after;
        const char *value; // of bootargs in the loaded environment
    } cases[] = {
        {"set", {"fw_setenv", "bootargs", "new"}, {"a=1", "b=2", "bootargs=new"}, "new"},
        {"delete", {"fw_setenv", "bootargs"}, {"a=1", "b=2"}, "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlashRoot root;
        root.write_env(0, env_copy(thrice, 1));
        root.write_env(1, env_copy(thrice, 0));
        // The commands take writable char pointers, so the arguments are copied. The pointers stay
        // valid because args is not resized after they are taken.
        std::vector<std::string> args = c.command;
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        EXPECT_EQ(0, fw_setenv(static_cast<int>(argv.size()), argv.data()));
        EXPECT_EQ(c.value, value("bootargs"));
        // Both copies are compared, as either may be the one loaded next time.
        EXPECT_EQ(c.after, env_entries(root.read_env(0)));
        EXPECT_EQ(c.after, env_entries(root.read_env(1)));
    }
}

TEST(BootEnv, RefusedChangeLeavesTheEnvironmentAsItWas)
{
    FlashRoot root;
    // Entries and their closing NUL may use 65531 bytes: "k=" + value + NUL +
    // the closing NUL.
    const size_t room = 65531 - 4;
    root.write_env(0, env_copy({"keep=1"}, 1));
    root.write_env(1, env_copy({"keep=1"}, 0));
    ASSERT_EQ(0, env_init());
    // "keep=1" and its NUL take 7 bytes, so the longest value of k is 65527 - 7 = 65520. Then 7 +
    // 2 + 65520 + 1 + 1 bytes make exactly 65531.
    const size_t keep = std::string("keep=1").size() + 1;
    ASSERT_EQ(0, quiet([&] { return hs_setenv("k", std::string(room - keep, 'v').c_str()); })) << "fits exactly";
    // Taken after the save that fits, so the refused change is measured against a full
    // environment.
    std::string before0 = root.read_env(0), before1 = root.read_env(1);
    // One byte too many. Setting k replaces its entry, so the old value must not be lost when the
    // new one is refused.
    Output o = capture([&] { EXPECT_EQ(-1, hs_setenv("k", std::string(room - keep + 1, 'v').c_str())); });
    EXPECT_NE(std::string::npos, o.err.find("Error: environment overflow, \"k\"")) << o.err;
    EXPECT_EQ(room - keep, env_value("k").size());
    EXPECT_EQ(before0, root.read_env(0));
    EXPECT_EQ(before1, root.read_env(1));
    // A later save in the same run still holds the variable.
    ASSERT_EQ(0, hs_setenv("keep", "2"));
    // Loads again from flash, so the checks below see what was saved and not what was left in
    // memory. The new value of keep is as long as the old one, so the full environment still fits.
    ASSERT_EQ(0, env_init());
    EXPECT_EQ(room - keep, env_value("k").size());
    EXPECT_EQ("2", env_value("keep"));
}

// A save writes the copy that is not current first. A fault in the first erase or write therefore
// leaves the old current copy whole, and a fault in the second comes when the other copy already
// holds the new value. In both cases one good copy remains to load.
TEST(BootEnv, PowerCutAtEachWriteLeavesALoadableEnvironment)
{
    struct Case {
        const char *fault;
        const char *after; // value of x after reloading
    } cases[] = {
        {"erase:1", "old"}, {"write:1", "old"}, {"erase:2", "new"}, {"write:2", "new"},
        // A failure of the first write alone must not go on to the copy
        // that is still whole.
        {"write:1:once", "old"}, {"erase:1:once", "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        FlashRoot root;
        // Counters 10 and 9 make copy 0 current, so copy 1 is the first to be written.
        root.write_env(0, env_copy({"x=old", "y=1"}, 10));
        root.write_env(1, env_copy({"x=old", "y=1"}, 9));
        ASSERT_EQ(0, env_init());
        std::string current = root.read_env(0);
        // Set only after loading, and removed before the reload, so that the fault touches nothing
        // but this one save.
        setenv("NVR_MTD_FAULT", c.fault, 1);
        Output o = capture([] { EXPECT_EQ(-1, hs_setenv("x", "new")); });
        EXPECT_NE(std::string::npos, o.err.find("Error: can't write fw_env to flash\n")) << o.err;
        unsetenv("NVR_MTD_FAULT");
        // For the "new" cases copy 0 is the one being rewritten when the fault comes, so its bytes
        // can't be compared.
        if (std::string(c.after) == "old") {
            EXPECT_EQ(current, root.read_env(0)) << "the current copy is untouched";
        }
        ASSERT_EQ(0, env_init());
        EXPECT_EQ(c.after, env_value("x"));
        EXPECT_EQ("1", env_value("y"));
        // And the next save mends both copies.
        ASSERT_EQ(0, hs_setenv("z", "2"));
        EXPECT_TRUE(env_crc_ok(root.read_env(0)));
        EXPECT_TRUE(env_crc_ok(root.read_env(1)));
    }
}

TEST(BootEnv, NandCopies)
{
    mtd_emul_geometry g;
    g.type = MTD_NANDFLASH;
    // Two erase blocks, one for each copy and none to spare. That is why a single bad block
    // already makes loading fail.
    g.size = 0x20000;
    g.erasesize = 0x10000;
    g.writesize = 2048;
    g.oobsize = 64;
    struct Case {
        const char *what;
        // Block numbers, which here equal copy numbers as each copy fills one block.
        std::vector<uint32_t> bad, corrupt;
        int rc;
        const char *which;
        const char *err;
    } cases[] = {
        {"both good", {}, {}, 0, "0", ""},
        {"copy 0 reads back wrong", {}, {0}, 0, "1", ""},
        {"copy 1 in a bad block", {1}, {}, -1, "", "Too few good blocks within range\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlashRoot root;
        // g is shared by all cases, so both lists are assigned anew each time and nothing carries
        // over from the case before.
        g.bad = c.bad;
        g.corrupt = c.corrupt;
        root.set_partition(1, g);
        // Copy 0 has the higher counter and wins whenever it reads back right; "which" then shows
        // when loading fell back to copy 1.
        root.write_env(0, env_copy({"which=0"}, 2));
        root.write_env(1, env_copy({"which=1"}, 1));
        int rc = 0;
        Output o = capture([&] { rc = env_init(); });
        EXPECT_EQ(c.rc, rc);
        EXPECT_EQ(c.err, o.err);
        if (rc == 0) {
            EXPECT_EQ(c.which, env_value("which"));
            EXPECT_EQ(0, hs_setenv("n", "1"));
        }
    }
}

TEST(BootEnv, WithoutALoadedEnvironmentNothingIsWritten)
{
    FlashRoot root;
    // Without its device file the partition can't be opened. The change below must fail without
    // creating that file again.
    unlink(root.path("/dev/mtd1").c_str());
    Output o = capture([] { EXPECT_EQ(-1, env_init()); });
    EXPECT_NE(std::string::npos, o.err.find("Cannot access MTD device /dev/mtd1: ")) << o.err;
    EXPECT_EQ(nullptr, hs_getenv("bootcmd"));
    EXPECT_EQ(-1, hs_setenv("a", "b"));
    EXPECT_EQ("", capture([] { hs_printenv(); }).out);
    EXPECT_FALSE(root.exists("/dev/mtd1"));
}

TEST(BootEnv, UnterminatedEnvironmentIsRefused)
{
    FlashRoot root;
    // 65531 characters fill bytes 4 to 65534 and leave no NUL before the counter byte. The CRC is
    // right, so env_init accepts the copy and the refusal comes only when the entries are walked.
    std::string full = env_copy({std::string(65531, 'a')}, 1);
    root.write_env(0, full);
    root.write_env(1, full);
    ASSERT_EQ(0, env_init());
    Output o = capture([] {
        EXPECT_EQ(-1, hs_printenv());
        EXPECT_EQ(-1, hs_setenv("a", "b"));
    });
    EXPECT_NE(std::string::npos, o.err.find("## Error: environment not terminated\n")) << o.err;
    EXPECT_EQ(nullptr, hs_getenv("a"));
    EXPECT_EQ(full, root.read_env(0));
}

// Takes args by value to have writable strings. The closing null pointer is not counted in argc,
// as with the argv of main.
int call(int (*f)(int, char **), std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return f(static_cast<int>(args.size()), argv.data());
}

// No env_init here: the fw_ commands have to load the environment themselves.
TEST(BootEnv, SelfLoadingCommands)
{
    FlashRoot root;
    root.write_env(0, env_copy({"serial#=S1", "a=1", "b=2"}, 1));
    root.write_env(1, env_copy({"serial#=S1", "a=1", "b=2"}, 0));
    // Variables come out in the order asked for, not the stored order. An undefined name makes the
    // result -1 but does not stop the names after it from being printed.
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char *out;
        const char *err;
    } print_cases[] = {
        {{"fw_printenv"}, 0, "serial#=S1\na=1\nb=2\n", ""},
        {{"fw_printenv", "b", "a"}, 0, "b=2\na=1\n", ""},
        {{"fw_printenv", "-n", "a"}, 0, "1\n", ""},
        {{"fw_printenv", "-n", "a", "b"}, -1, "", "## Error: `-n' option requires exactly one argument\n"},
        {{"fw_printenv", "nope", "a"}, -1, "a=1\n", "## Error: \"nope\" not defined\n"},
    };
    for (const Case &c : print_cases) {
        int rc = 0;
        Output o = capture([&] { rc = call(fw_printenv, c.args); });
        EXPECT_EQ(c.rc, rc) << c.args.back();
        EXPECT_EQ(c.out, o.out) << c.args.back();
        EXPECT_EQ(c.err, o.err) << c.args.back();
    }
    EXPECT_STREQ("2", fw_getenv("b"));
    // Several value arguments are joined by single spaces, while spaces inside an argument are
    // kept: "c=x y  z".
    EXPECT_EQ(0, call(fw_setenv, {"fw_setenv", "c", "x", "y  z"}));
    // A name without a value deletes the variable; no name at all is an error.
    EXPECT_EQ(0, call(fw_setenv, {"fw_setenv", "a"}));
    EXPECT_EQ(-1, call(fw_setenv, {"fw_setenv"}));
    // serial# already has a value and can't be changed, so S1 must still be in flash below.
    Output o = capture([] { EXPECT_EQ(-1, call(fw_setenv, {"fw_setenv", "serial#", "S2"})); });
    EXPECT_EQ("Can't overwrite \"serial#\"\n", o.err);
    EXPECT_EQ((EnvEntries{"serial#=S1", "b=2", "c=x y  z"}), env_entries(root.read_env(0)));
}

} // namespace
