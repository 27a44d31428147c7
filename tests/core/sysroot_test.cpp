// The path root: paths, programs and the time scale with and without NVR_ROOT.
#include "sysroot.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks how NVR_ROOT redirects paths and program names, how commands run under it, and how
// NVR_TIME_SCALE is read. With a root set, an absolute path gets the root in front, while a
// program keeps only its last component, under the root's bin/. The tests unset the variables at
// the end, since the environment is shared by the whole process.
TEST(Sysroot, PathsAndProgramsFollowTheRoot)
{
    unsetenv("NVR_ROOT");
    EXPECT_EQ("/mnt/nand/app/kxdb.db", sysroot_path("/mnt/nand/app/kxdb.db"));
    EXPECT_EQ("reboot", sysroot_program("reboot"));
    setenv("NVR_ROOT", "/r/", 1);
    EXPECT_EQ("/r/mnt/nand/app/kxdb.db", sysroot_path("/mnt/nand/app/kxdb.db"));
    EXPECT_EQ("relative", sysroot_path("relative"));
    EXPECT_EQ("/r/bin/reboot", sysroot_program("reboot"));
    EXPECT_EQ("/r/bin/flash_eraseall", sysroot_program("/usr/sbin/flash_eraseall"));
    unsetenv("NVR_ROOT");
}

TEST(Sysroot, RootedRunsNeverReachTheMachinesTools)
{
    TestRoot root;
    root.enter();
    // "uname" exists on the machine but not in the root's bin/.
    EXPECT_EQ(127, sysroot_run({"uname"}));
    EXPECT_EQ(127, sysroot_shell("uname 2>/dev/null"));
    root.link_tool("echo");
    std::string out;
    // The output keeps "a b" as one argument and $HOME unexpanded, which shows that no shell is
    // involved, unlike sysroot_shell below.
    EXPECT_EQ(0, sysroot_run({"echo", "a b", "$HOME"}, &out));
    EXPECT_EQ("a b $HOME\n", out);
    EXPECT_EQ(0, sysroot_shell("echo hi", &out));
    EXPECT_EQ("hi\n", out);
    unsetenv("NVR_ROOT");
}

TEST(Sysroot, TimeScale)
{
    struct Case {
        const char *value;
        double scale;
    } cases[] = {{nullptr, 1.0}, {"0.01", 0.01}, {"2", 2.0}, {"x", 1.0}, {"-1", 1.0}, {"", 1.0}};
    for (const Case &c : cases) {
        if (c.value)
            setenv("NVR_TIME_SCALE", c.value, 1);
        else
            unsetenv("NVR_TIME_SCALE");
        EXPECT_DOUBLE_EQ(c.scale, sysroot_time_scale()) << (c.value ? c.value : "unset");
    }
    unsetenv("NVR_TIME_SCALE");
}

} // namespace
