// The sweep's private temporary folders: a checkout under /tmp stays readable
// at its own path, and nothing else of the machine's /tmp shows.
#include "machine_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_all(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` in a child, whose mount namespace ends with it; its exit
// status is the number of failed checks.
int in_child(int (*body)(const std::string &), const std::string &arg)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body(arg));
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int private_view(const std::string &kept)
{
    MachineFolders machine({kept + "/checkout"});
    if (!machine.ready())
        return 50;
    const std::string name = kept.substr(std::string("/tmp/").size());
    int failed = 0;
    failed += read_all(kept + "/checkout/file") != "kept";
    failed += names_in("/tmp") != std::vector<std::string>{name};
    failed += names_in(kept) != std::vector<std::string>{"checkout"};
    failed += !names_in("/dev/shm").empty();
    failed += machine.kept_names("/tmp") != std::vector<std::string>{name};
    return failed;
}

} // namespace

TEST(SweepMachine, CheckoutUnderTmpStaysReachableAndNothingElseShows)
{
    char tmpl[] = "/tmp/sweep-keep.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = tmpl;
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "/checkout' && echo -n kept > '" + dir +
                         "/checkout/file' && touch '" + dir + "/beside'")
                            .c_str()));
    char other[] = "/tmp/sweep-other.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(other));
    EXPECT_EQ(0, in_child(private_view, dir)) << "50: no private mount namespace (needs root)";
    // The machine's folders are as they were.
    EXPECT_EQ("kept", read_all(dir + "/checkout/file"));
    system(("rm -rf '" + dir + "' '" + other + "'").c_str());
}
