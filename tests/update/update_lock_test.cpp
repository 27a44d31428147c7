// One changing run at a time: a run that erases or writes the flash or saves
// the boot environment holds the update lock from before it loads the
// environment to its end; a second one is refused at once and changes
// nothing, the first run's log included. Reading runs go on beside it.
#include "update_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kUpfwLogPath = "/mnt/nand/upfw.log";
const char *const kLock = "/var/run/update.lock";
const char *const kEarlierLog = "0\nupdate success!\n";
using Args = std::vector<std::string>;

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
    const std::vector<Args> changing = {
        {"-u"}, {"-a"}, {"-e"}, {"-a", "-u"}, {"-e", "-u"}, {"-D", "7"}, {"-S", "2"}, {"-S", "0"},
        {"--uboot_ver", "72.1.1.30"}, {"-N", "SN2"}, {"-B", "1"}, {"-C", "console=ttyS0"},
        {"-E", "00:11:22:33:44:55"}, {"--auto_boot", "1"}, {"-l", "-D", "7"}, {"--show", "-N", "SN2"},
    };
    for (const Args &args : changing) {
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
    const std::vector<Args> reading = {{"--show"}, {"-l"}, {"--version"}, {"--help"}};
    for (const Args &args : reading) {
        SCOPED_TRACE(args[0]);
        LockedRoot l;
        HeldLock held(l.root);
        RunResult r = l.root.run(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_FALSE(mentions(r.err, "another update is running"));
    }
}

// The second run starts while the first one writes (at its syncs, the
// first of which comes before its first erase) and is refused every time;
// the first run ends as it would alone.
TEST(UpdateLock, ARunHoldsTheLockToItsEnd)
{
    for (const Args &second : {Args{"-D", "7"}, Args{"-u"}}) {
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
