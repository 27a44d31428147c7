// The request registry: registration, removal, look-up and dispatch.
#include "access/dispatchreq.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises the request registry through its own global, g_web_res_registry, checking both what
// the calls return and which slots they fill. Each test starts from a zeroed registry and an
// entered TestRoot; SetUp keeps the earlier registry contents and TearDown puts them back. The
// rows point at record_handler, which leaves its argument in g_called, so a test can tell from
// that string whether a dispatch reached a row.
std::string g_called;

// Copies the argument, so the record outlives the caller's buffer. An empty g_called means "not
// reached" only while tests pass a non-empty argument.
int record_handler(char *arg)
{
    g_called = arg;
    return 0;
}

// A table of n distinct paths "/p<prefix><i>".
std::vector<web_res> make_table(int n, const char *prefix)
{
    std::vector<web_res> t(n);
    for (int i = 0; i < n; ++i) {
        snprintf(t[i].path, sizeof t[i].path, "/%s%d", prefix, i);
        t[i].handler = record_handler;
    }
    return t;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole registry is saved by value. Rows registered before the test would shift the
        // counts and slot numbers, which the tests check as absolute values, such as rows[7].
        saved_ = g_web_res_registry;
        memset(&g_web_res_registry, 0, sizeof g_web_res_registry);
        root_.enter();
        g_called.clear();
    }
    void TearDown() override
    {
        g_web_res_registry = saved_;
        // The environment outlives the fixture, so a root left set here would still apply to the
        // next test.
        unsetenv("NVR_ROOT");
    }
    web_res_registry saved_;
    TestRoot root_;
};

TEST_F(Registry, FillsTo511RowsAndRefusesTheNextTableWithALogLine)
{
    auto a = make_table(500, "a");
    auto b = make_table(11, "b");
    auto c = make_table(1, "c");
    EXPECT_EQ(0, WebResRegister(a.data(), 500));
    EXPECT_EQ(0, WebResRegister(b.data(), 11));
    EXPECT_EQ(511, g_web_res_registry.count);
    // 511 rows are in; one more would make 512, which is refused, and the count must stay as it
    // was.
    EXPECT_EQ(-1, WebResRegister(c.data(), 1));
    EXPECT_EQ(511, g_web_res_registry.count);
    std::string log = root_.read_file("/mnt/nand/cgi_log.txt");
    EXPECT_NE(std::string::npos,
              log.find("dispatchreq:")) << log;
    EXPECT_NE(std::string::npos,
              log.find(" in : [cgi debug] WEBREQ exceeded maximum value(MAX_WEBREQ_COUNT)\n"))
        << log;
}

// 500 + 12 = 512, one row over what fits. Eleven of the twelve would still have room, but a table
// goes in whole or not at all, which the unchanged count and the missing /b0 show.
TEST_F(Registry, TableEndingAtExactly512IsRefusedWhole)
{
    auto a = make_table(500, "a");
    auto b = make_table(12, "b");
    ASSERT_EQ(0, WebResRegister(a.data(), 500));
    EXPECT_EQ(-1, WebResRegister(b.data(), 12));
    EXPECT_EQ(500, g_web_res_registry.count);
    EXPECT_EQ(nullptr, FindWebRes("/b0"));
}

TEST_F(Registry, RefusesNullAndEmptyTables)
{
    auto a = make_table(1, "a");
    EXPECT_EQ(-1, WebResRegister(nullptr, 1));
    // The pointer is valid here, so it is the count of 0 alone that causes the refusal.
    EXPECT_EQ(-1, WebResRegister(a.data(), 0));
    EXPECT_EQ(-1, WebResUnregister(nullptr, 1));
    EXPECT_EQ(-1, WebResUnregister(a.data(), 0));
}

TEST_F(Registry, FreedSlotsAreFilledFirstLowestFirst)
{
    auto a = make_table(3, "a");
    auto b = make_table(4, "b");
    auto c = make_table(3, "c");
    auto d = make_table(5, "d");
    ASSERT_EQ(0, WebResRegister(a.data(), 3));
    ASSERT_EQ(0, WebResRegister(b.data(), 4));
    ASSERT_EQ(0, WebResRegister(c.data(), 3));
    // Before this call a holds slots 0-2, b 3-6 and c 7-9. Removing b leaves a hole of four, one
    // fewer than the five rows of d.
    ASSERT_EQ(0, WebResUnregister(b.data(), 4));
    EXPECT_EQ(6, g_web_res_registry.count);
    ASSERT_EQ(0, WebResRegister(d.data(), 5));
    // d0-d3 take slots 3-6, d4 the first free slot after c (slot 10).
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(d[i].path, g_web_res_registry.rows[3 + i].path);
    // Removal does not close the gap: c stays in the slots it was given.
    EXPECT_STREQ("/c0", g_web_res_registry.rows[7].path);
    EXPECT_STREQ("/d4", g_web_res_registry.rows[10].path);
}

// Removal takes every row in use whose path is one of the table's, whichever
// table registered it, and compares whole paths exactly.
TEST_F(Registry, RemovalTakesTheTablesPathsExactly)
{
    web_res mine[] = {{"/1000", record_handler, WEB_SESSION}, {"/6100", record_handler, WEB_SESSION},
                      {"/vb.htm", record_handler, WEB_SESSION}, {"", record_handler, WEB_SESSION}};
    // Bytes after the NUL are no part of the path.
    memcpy(mine[3].path, "/7000\0xy", sizeof mine[3].path);
    // Two rows repeat paths of the first table; the other three are near misses that differ in
    // case, by one character less and by one character more.
    web_res others[] = {{"/6100", record_handler, WEB_SESSION}, {"/VB.HTM", record_handler, WEB_SESSION},
                        {"/610", record_handler, WEB_SESSION}, {"/61000", record_handler, WEB_SESSION},
                        {"/7000", record_handler, WEB_SESSION}};
    ASSERT_EQ(0, WebResRegister(mine, 4));
    ASSERT_EQ(0, WebResRegister(others, 5));
    ASSERT_EQ(0, WebResUnregister(mine, 4));
    // 4 + 5 = 9 rows went in and 6 go: the four of mine, and the second /6100 and /7000, which the
    // other table registered.
    EXPECT_EQ(3, g_web_res_registry.count);
    struct Case {
        const char *path;
        bool left;
    } cases[] = {
        {"/1000", false}, {"/6100", false}, {"/vb.htm", false}, {"/7000", false},
        {"/VB.HTM", true}, {"/610", true},  {"/61000", true},
    };
    for (const Case &c : cases) {
        const web_res *row = FindWebRes(c.path);
        // The slot number is the row's distance from the start of the array. A row that is found
        // counts as left only if its slot is also marked used.
        const bool in_use = row && g_web_res_registry.used[row - g_web_res_registry.rows];
        EXPECT_EQ(c.left, in_use) << c.path;
    }
    // Registered with bytes after its NUL, removed by its path alone.
    ASSERT_EQ(0, WebResRegister(&mine[3], 1));
    web_res plain[] = {{"/7000", record_handler, WEB_SESSION}};
    ASSERT_EQ(0, WebResUnregister(plain, 1));
    EXPECT_EQ(3, g_web_res_registry.count);
}

// A table as large as the registry takes, and the empty path, which as a
// key is 0: each table loses its own rows and no other.
TEST_F(Registry, RemovalOfLargeTablesAndTheEmptyPathTakesOnlyTheirRows)
{
    auto a = make_table(500, "a");
    auto b = make_table(10, "b");
    web_res empty[] = {{"", record_handler, WEB_SESSION}};
    ASSERT_EQ(0, WebResRegister(a.data(), 500));
    ASSERT_EQ(0, WebResRegister(b.data(), 10));
    // 500 + 10 + 1 = 511, so the registry is full when the removals start.
    ASSERT_EQ(0, WebResRegister(empty, 1));
    ASSERT_EQ(0, WebResUnregister(b.data(), 10));
    EXPECT_EQ(501, g_web_res_registry.count);
    ASSERT_EQ(0, WebResUnregister(a.data(), 500));
    EXPECT_EQ(1, g_web_res_registry.count);
    // The count alone would not tell which row survived, so each used slot is checked for the
    // empty path.
    for (int i = 0; i < MAX_WEBREQ_COUNT; ++i) {
        if (g_web_res_registry.used[i]) {
            EXPECT_STREQ("", g_web_res_registry.rows[i].path) << i;
        }
    }
    ASSERT_EQ(0, WebResRegister(b.data(), 10));
    // The opposite case: the empty path goes while other rows stay, and must not take any of them
    // along.
    ASSERT_EQ(0, WebResUnregister(empty, 1));
    EXPECT_EQ(10, g_web_res_registry.count);
    for (const web_res &row : b)
        EXPECT_NE(nullptr, FindWebRes(row.path)) << row.path;
}

TEST_F(Registry, DispatchMatchesWholePathsExactly)
{
    web_res t[] = {{"/vb.htm", record_handler, WEB_SESSION}, {"/6100", record_handler, WEB_SESSION}};
    ASSERT_EQ(0, WebResRegister(t, 2));
    struct Case {
        const char *path;
        bool reached;
    } cases[] = {
        {"/vb.htm", true}, {"/VB.HTM", false}, {"/6100", true},
        {"/6100/", false}, {"/610", false},    {"", false},
    };
    for (const Case &c : cases) {
        g_called.clear();
        // The handler takes a char pointer to writable memory, so each pass gets a fresh array and
        // not a literal.
        char arg[] = "x=1";
        DispatchWebReq(c.path, arg);
        EXPECT_EQ(c.reached ? "x=1" : "", g_called) << c.path;
    }
    g_called.clear();
    char arg[] = "y";
    DispatchWebReq(nullptr, arg);
    EXPECT_EQ("", g_called);
}

TEST_F(Registry, FindLooksAtRowsWhateverTheirFlags)
{
    web_res t[] = {{"/1000", record_handler, WEB_SESSION}};
    ASSERT_EQ(0, WebResRegister(t, 1));
    // The first row of a zeroed registry lands in slot 0. Comparing addresses shows that the
    // result points into the registry and not at the caller's table.
    EXPECT_EQ(&g_web_res_registry.rows[0], FindWebRes("/1000"));
    EXPECT_EQ(nullptr, FindWebRes("/1001"));
    EXPECT_EQ(nullptr, FindWebRes(nullptr));
}

} // namespace
