// One changing run at a time: a run that erases or writes the flash or saves
// the boot environment holds the update lock from before it loads the
// environment to its end; a second one is refused at once and changes
// nothing, the first run's log included. Reading runs go on beside it and
// save nothing.
#include "update_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kUpfwLogPath = "/mnt/nand/upfw.log";
const char *const kLock = "/var/run/update.lock";
const char *const kEarlierLog = "0\nupdate success!\n";
using LockArgs = std::vector<std::string>;

bool mentions(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A recorder with an image to install and the log of an earlier run; both
// pairs hold a system, so that a switch is possible.
struct LockedRoot {
    LockedRoot()
    {
        root.put_image(root.release());
        root.write_flash("ker2", 0, root.p.old_ker);
        root.write_flash("fs2", 0, root.p.old_fs);
        root.write_file(kUpfwLogPath, kEarlierLog);
    }
    UpdateRoot root;
};

// The lock as another run holds it, until the end of the scope.
class HeldLock {
public:
    explicit HeldLock(const TestRoot &root) : fd_(open(root.path(kLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_EQ(0, flock(fd_, LOCK_EX | LOCK_NB));
    }
    ~HeldLock() { close(fd_); }

private:
    int fd_;
};

TEST(UpdateLock, AChangingRunBesideAnotherIsRefusedAndChangesNothing)
{
    const std::vector<LockArgs> changing = {
        {"-u"}, {"-a"}, {"-e"}, {"-a", "-u"}, {"-e", "-u"}, {"-D", "7"}, {"-S", "2"}, {"-S", "0"},
        {"--uboot_ver", "72.1.1.30"}, {"-N", "SN2"}, {"-B", "1"}, {"-C", "console=ttyS0"},
        {"-E", "00:11:22:33:44:55"}, {"--auto_boot", "1"}, {"-l", "-D", "7"}, {"--show", "-N", "SN2"},
    };
    for (const LockArgs &args : changing) {
        SCOPED_TRACE(args[0] + " " + args.back());
        LockedRoot l;
        UpdateRoot &root = l.root;
        const std::vector<std::string> before = root.snapshot();
        RunResult r;
        {
            HeldLock held(root);
            r = root.run(args);
        }
        EXPECT_EQ(255, r.status);
        EXPECT_EQ("another update is running\n", r.err);
        EXPECT_EQ("", r.out);
        EXPECT_TRUE(before == root.snapshot()) << "the flash changed";
        EXPECT_EQ(kEarlierLog, root.read_file(kUpfwLogPath));
        EXPECT_FALSE(root.exists("/dev/shm/update"));
        EXPECT_FALSE(root.exists("/tmp/reboot.log"));
        EXPECT_FALSE(root.exists("/tmp/sync.log"));
    }
    // Once the other run has ended the same run goes ahead.
    LockedRoot l;
    RunResult r = l.root.run({"-D", "7"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("7", l.root.env("bootdelay"));
}

TEST(UpdateLock, ReadingRunsNeedNoLock)
{
    const std::vector<LockArgs> reading = {{"--show"}, {"-l"}, {"--version"}, {"--help"}};
    for (const LockArgs &args : reading) {
        SCOPED_TRACE(args[0]);
        LockedRoot l;
        HeldLock held(l.root);
        RunResult r = l.root.run(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_FALSE(mentions(r.err, "another update is running"));
    }
}

// A boot loader record of memory variant 0 while "ver" holds a version:
// every read of the table completes the record from "ver" and saves it. A
// listing saves it only under the lock; beside another run it lists the
// same table and leaves the environment as it was, since its save could
// fall between the other run's load and save.
TEST(UpdateLock, ListingsBesideAnotherRunSaveNothing)
{
    const std::string stored = record("uboot", 0x48010019, 0x30000);
    const std::string completed = record("uboot", 0x4801001A, 0x30000); // 72.1.0.26
    // The record last, where a save puts it: the listings then differ only
    // in its text.
    const auto seed = [&](const UpdateRoot &root) {
        std::vector<std::string> e = root.env_for(1, {"ver=U-Boot 2010.06 (Mar 01 2024) 72.1.0.26"});
        e.erase(std::remove_if(e.begin(), e.end(), [](const std::string &x) { return x.rfind("uboot=", 0) == 0; }),
                e.end());
        e.push_back(stored);
        root.seed_env(e);
    };
    for (const LockArgs &args : {LockArgs{"--show"}, LockArgs{"--version"}}) {
        SCOPED_TRACE(args[0]);
        RunResult saved;
        {
            UpdateRoot alone;
            seed(alone);
            saved = alone.run(args);
            ASSERT_EQ(0, saved.status) << saved.err;
            EXPECT_EQ(completed.substr(6), alone.env("uboot")) << "a run alone saves the completed record";
            EXPECT_TRUE(mentions(saved.out, "uboot:\n\tversion = 72.1.0.26\n")) << saved.out;
        }
        UpdateRoot beside;
        seed(beside);
        const std::string env0 = beside.read_env(0), env1 = beside.read_env(1);
        RunResult listed;
        {
            HeldLock held(beside);
            listed = beside.run(args);
        }
        EXPECT_EQ(0, listed.status) << listed.err;
        EXPECT_EQ(saved.err, listed.err);
        // The same listing; the whole environment that --show prints holds
        // the record as stored.
        std::string expected = saved.out;
        const std::string::size_type at = expected.find(completed);
        if (at != std::string::npos)
            expected.replace(at, completed.size(), stored);
        EXPECT_EQ(expected, listed.out);
        EXPECT_TRUE(env0 == beside.read_env(0) && env1 == beside.read_env(1)) << "the environment changed";
    }
}

// The second run starts while the first one writes (at its syncs, the
// first of which comes before its first erase) and is refused every time;
// the first run ends as it would alone.
TEST(UpdateLock, ARunHoldsTheLockToItsEnd)
{
    for (const LockArgs &second : {LockArgs{"-D", "7"}, LockArgs{"-u"}}) {
        SCOPED_TRACE(second[0]);
        LockedRoot l;
        UpdateRoot &root = l.root;
        root.run_at_sync(second);
        RunResult r = root.run({"-u"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(kEarlierLog, root.read_file(kUpfwLogPath));
        ASSERT_TRUE(root.exists("/tmp/during.status"));
        const std::string statuses = root.read_file("/tmp/during.status");
        EXPECT_NE("", statuses);
        EXPECT_EQ(std::string::npos, statuses.find_first_not_of("255\n")) << statuses;
        EXPECT_TRUE(mentions(root.read_file("/tmp/during.err"), "another update is running\n"));
        EXPECT_EQ(2, root.boot_pair());
        EXPECT_TRUE(root.holds("fs2", root.p.fs));
        EXPECT_EQ("1", root.env("bootdelay"));
    }
}

// A lock file that cannot be made or locked refuses the run as a held lock
// does; nothing is written through a link at its path.
TEST(UpdateLock, ALockFileThatCannotBeMadeRefusesTheRun)
{
    struct Case {
        const char *what;
        void (*change)(const TestRoot &);
    } cases[] = {
        {"a folder at its path", [](const TestRoot &r) { mkdir(r.path(kLock).c_str(), 0755); }},
        {"a link at its path",
         [](const TestRoot &r) { symlink(r.path("/tmp/elsewhere").c_str(), r.path(kLock).c_str()); }},
        {"no /var/run", [](const TestRoot &r) { rmdir(r.path("/var/run").c_str()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LockedRoot l;
        UpdateRoot &root = l.root;
        c.change(root);
        const std::vector<std::string> before = root.snapshot();
        RunResult r = root.run({"-D", "7"});
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(mentions(r.err, "/var/run/update.lock: ")) << r.err;
        EXPECT_TRUE(before == root.snapshot()) << "the flash changed";
        EXPECT_FALSE(root.exists("/tmp/elsewhere"));
    }
}

} // namespace
