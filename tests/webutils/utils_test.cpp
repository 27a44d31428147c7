// The handlers' helpers: the program runner, file moves, locks, whole-file reads, text sections.
#include "base/web_utils.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the web helpers inside a TestRoot that SetUp enters before each WebUtils test, and clears
// NVR_ROOT afterwards so that the root does not leak into later tests of the same process. The
// helpers take paths such as /tmp/moved, and the tests check the outcome through the same root
// object. Failures are expected as -1, or as a null pointer from the whole-file read. The text
// test needs no files and so does without the fixture.
class WebUtils : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

TEST_F(WebUtils, ShellRunnerJudgesTheExitStatus)
{
    EXPECT_EQ(0, web_system("exit 0"));
    EXPECT_EQ(-1, web_system("exit 1"));
    // The shell kills itself here, so the wait status holds a signal and no exit code; that has to
    // count as a failure too.
    EXPECT_EQ(-1, web_system("kill -9 $$"));
    EXPECT_EQ(-1, web_system("no_such_tool_here"));
    EXPECT_EQ(-1, web_system(static_cast<const char *>(nullptr)));

    // The vector form looks programs up in the root's bin/, so the tools that should be found are
    // linked first.
    root.link_tool("true");
    root.link_tool("false");
    EXPECT_EQ(0, web_system(std::vector<std::string>{"true"}));
    EXPECT_EQ(-1, web_system(std::vector<std::string>{"false"}));
    EXPECT_EQ(-1, web_system(std::vector<std::string>{"uname"}));  // not in the root's bin/
    EXPECT_EQ(-1, web_system(std::vector<std::string>{}));
}

TEST_F(WebUtils, MoveAndRemovePassEachPathAsOneArgument)
{
    root.link_tool("mv");
    root.link_tool("rm");
    root.link_tool("touch");
    // A shell would split this name at the space, end the command at the semicolon and run the
    // substitution. Passed as one argument it names a single file.
    const std::string odd = "/tmp/a b;touch pwned$(touch pwned2)";
    root.write_file(odd, "data");
    // RemoveFile moves: the source comes first, the destination second.
    ASSERT_EQ(0, RemoveFile(odd.c_str(), "/tmp/moved"));
    EXPECT_EQ("data", root.read_file("/tmp/moved"));
    EXPECT_FALSE(root.exists(odd));
    EXPECT_EQ(0, DeleteFile("/tmp/moved"));
    EXPECT_FALSE(root.exists("/tmp/moved"));
    // The file is already gone, and deleting a missing file is an error.
    EXPECT_EQ(-1, DeleteFile("/tmp/moved"));
    EXPECT_EQ(-1, RemoveFile(nullptr, "/tmp/x"));
    EXPECT_EQ(-1, DeleteFile(nullptr));
    std::vector<std::string> names = root.list("/tmp");
    for (const std::string &n : names)
        EXPECT_EQ(std::string::npos, n.find("pwned")) << n;
}

TEST_F(WebUtils, LockFileSerialisesProcesses)
{
    // The lock is taken before the fork, so the child cannot get it first and write C ahead of A.
    int fd = file_lock("/tmp/cgilockfile");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(root.exists("/tmp/cgilockfile"));
    // fopen knows nothing of the root, so it needs the translated path.
    std::string log = root.path("/tmp/order");
    pid_t pid = fork();
    if (pid == 0) {
        int cfd = file_lock("/tmp/cgilockfile");
        FILE *f = fopen(log.c_str(), "a");
        fputs("C", f);
        fclose(f);
        file_unlock(cfd);
        // _exit leaves the child without running the test framework's exit handlers or flushing
        // stdio buffers copied from the parent.
        _exit(cfd >= 0 ? 0 : 1);
    }
    // The child waits for the lock while this process writes A, pauses and
    // writes B; it can only append after both.
    FILE *f = fopen(log.c_str(), "a");
    fputs("A", f);
    fclose(f);
    // 0.2 seconds give the child time to reach the lock. If the lock did not hold, C would land
    // between A and B and the file would read ACB.
    usleep(200000);
    f = fopen(log.c_str(), "a");
    fputs("B", f);
    fclose(f);
    file_unlock(fd);
    int st = 0;
    // Waiting for the child also makes sure that C is written before the file is read.
    ASSERT_EQ(pid, waitpid(pid, &st, 0));
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ("ABC", root.read_file("/tmp/order"));

    EXPECT_EQ(-1, file_lock(nullptr));
    EXPECT_EQ(-1, file_lock("/no/such/dir/lock"));
    file_unlock(-1);
}

TEST_F(WebUtils, WholeFileReadsAndWrites)
{
    // The explicit length keeps the zero byte: the four bytes are a, 0, b and 0xff, which a
    // C-string copy would cut to one.
    std::string data("a\0b\xff", 4);
    ASSERT_EQ(0, kx_wirte_file_data("/tmp/f", data.data(), data.size()));
    // The 99 shows that the call stores the size itself, on success and on failure alike.
    size_t size = 99;
    char *buf = kx_get_file_data("/tmp/f", &size);
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(4u, size);
    EXPECT_EQ(data, std::string(buf, size));
    free(buf);

    ASSERT_EQ(0, kx_wirte_file_data("/tmp/f", "", 0));
    size = 99;
    // For an empty file only the size is checked; free() accepts a null pointer as well as a
    // buffer.
    buf = kx_get_file_data("/tmp/f", &size);
    EXPECT_EQ(0u, size);
    free(buf);

    size = 99;
    EXPECT_EQ(nullptr, kx_get_file_data("/tmp/missing", &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(nullptr, kx_get_file_data(nullptr, &size));
    EXPECT_EQ(-1, kx_wirte_file_data("/no/dir/f", "x", 1));
    EXPECT_EQ(-1, kx_wirte_file_data(nullptr, "x", 1));
}

TEST_F(WebUtils, PathTests)
{
    root.write_file("/tmp/file", "x");
    // A link to a directory counts as existing but not as a directory, so the directory test must
    // not follow links.
    ASSERT_EQ(0, symlink(root.path("/tmp").c_str(), root.path("/tmp/link").c_str()));
    struct Case {
        const char *path;
        int dir, exists;
    } cases[] = {{"/tmp", 0, 0},          {"/tmp/file", -1, 0}, {"/tmp/link", -1, 0},
                 {"/tmp/none", -1, -1},   {"", -1, -1},         {nullptr, -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.dir, IsDirExisted(c.path)) << (c.path ? c.path : "null");
        EXPECT_EQ(c.exists, IsFileExisted(c.path)) << (c.path ? c.path : "null");
    }
}

TEST(WebUtilsText, SectionsAndPlateCameraTypes)
{
    struct Case {
        const char *text, *key;
        // size is the room the helper is told of, terminator included: with 4, "abcdef" gives
        // "abc". A section ends at '?' and not at '&'.
        int size, result;
        const char *out;
    } cases[] = {
        {"a=1?b=22?c", "b=", 16, 0, "22"}, {"a=1&b=22&c", "b=", 16, 0, "22&c"},
        {"x=abcdef", "x=", 4, 0, "abc"},   {"x=", "x=", 4, 0, ""},
        {"x=1", "y=", 4, -1, "keep"},      {"x=1", "", 4, -1, "keep"},
        {"x=1", "x=", 0, -1, "keep"},      {nullptr, "x=", 4, -1, "keep"},
    };
    for (const Case &c : cases) {
        // The preset text shows that a failing call leaves the buffer untouched.
        char out[16] = "keep";
        EXPECT_EQ(c.result, get_section_info(c.text, c.key, out, c.size)) << (c.text ? c.text : "null");
        EXPECT_STREQ(c.out, out) << (c.text ? c.text : "null");
    }
    for (int t = 9; t <= 16; ++t)
        EXPECT_EQ(t >= 11 && t <= 14, on_cgi_is_kx_lpr(t)) << t;
}

} // namespace
