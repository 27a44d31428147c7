// The result log when the new one cannot be written: the old log goes, so
// that no earlier outcome stands for this run's.
#include "test_root.h"
#include "upfw_log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char *const kResultLog = "/mnt/nand/upfw.log";

// A resource limit of this process lowered for one call.
class Limit {
public:
    Limit(int resource, rlim_t soft) : resource_(resource)
    {
        getrlimit(resource_, &saved_);
        const struct rlimit lowered = {soft, saved_.rlim_max};
        EXPECT_EQ(0, setrlimit(resource_, &lowered));
    }
    ~Limit() { setrlimit(resource_, &saved_); }

private:
    int resource_;
    struct rlimit saved_;
};

// The lowest descriptor free now: with that many allowed no file opens.
rlim_t descriptors_in_use()
{
    const int fd = dup(0);
    close(fd);
    return static_cast<rlim_t>(fd);
}

TEST(UpfwLog, ALogThatCannotBeWrittenLeavesNoOldOne)
{
    struct Case {
        const char *what;
        int resource;
        rlim_t (*soft)();
    } cases[] = {
        // No byte can be written, as on a full disk (EFBIG for ENOSPC).
        {"nothing can be written", RLIMIT_FSIZE, [] { return rlim_t{0}; }},
        {"no new file can be opened", RLIMIT_NOFILE, descriptors_in_use},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestRoot root;
        root.enter();
        root.write_file(kResultLog, "0\nupdate success!\n");
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        int rc = 0;
        {
            Limit limit(c.resource, c.soft());
            rc = UPFW_log(-2, "verify update firmware faild!\n");
        }
        signal(SIGXFSZ, old_handler);
        EXPECT_EQ(-1, rc);
        EXPECT_FALSE(root.exists(kResultLog));
        for (const std::string &name : root.list("/mnt/nand"))
            EXPECT_NE(0u, name.rfind("upfw.log", 0)) << "left behind: " << name;
        // The next log that can be written is there as ever.
        EXPECT_EQ(30, UPFW_log(-2, "verify update firmware faild!\n"));
        EXPECT_EQ("-2\nverify update firmware faild!\n", root.read_file(kResultLog));
        unsetenv("NVR_ROOT");
    }
}

} // namespace
