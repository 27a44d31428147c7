// The session store: ids, look-up, idle ends, removal, concurrent adds, rows the check exempts.
#include "access/access.h"
#include "access/dispatchreq.h"
#include "access/session_store.h"
#include "db_seed.h"
#include "request/cgi_env.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

class SessionStore : public ::testing::Test {
protected:
    void SetUp() override { root_.enter(); }
    void TearDown() override
    {
        unsetenv("NVR_ROOT");
        cgiCookie = "";
        cgiPathInfo = "";
    }
    TestRoot root_;
};

TEST_F(SessionStore, IdsAre32DigitsAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        char id[SESSION_ID_LEN + 1];
        ASSERT_EQ(0, get_session_id(id));
        ASSERT_EQ(32u, strlen(id));
        for (char c : std::string(id))
            ASSERT_TRUE(c >= '0' && c <= '9') << id;
        seen.insert(id);
    }
    EXPECT_EQ(50u, seen.size());
}

TEST_F(SessionStore, AddLookUpRemove)
{
    char a[33], b[33];
    ASSERT_EQ(0, get_session_id(a));
    ASSERT_EQ(0, get_session_id(b));
    EXPECT_FALSE(session_store_is_live(a));
    ASSERT_EQ(0, session_store_add(a, "admin"));
    ASSERT_EQ(0, session_store_add(b, "admin"));
    EXPECT_TRUE(session_store_is_live(a));
    EXPECT_TRUE(session_store_is_live(b));
    char user[64];
    ASSERT_EQ(0, session_store_user(a, user, sizeof user));
    EXPECT_STREQ("admin", user);

    EXPECT_EQ(0, session_store_remove(a));
    EXPECT_FALSE(session_store_is_live(a));
    EXPECT_TRUE(session_store_is_live(b));
    EXPECT_EQ(0, session_store_remove(a));  // no error when absent

    struct stat st;
    ASSERT_EQ(0, stat(root_.path("/var/run/websession").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(SessionStore, OnlyWholeDigitIdsAreEverLive)
{
    char id[33];
    ASSERT_EQ(0, get_session_id(id));
    ASSERT_EQ(0, session_store_add(id, "u"));
    std::string s = id;
    for (const std::string &bad :
         {std::string(""), std::string("0"), s.substr(0, 31), s + "0", std::string(".lock"),
          std::string("../websession/") + s, std::string(64, '1')})
        EXPECT_FALSE(session_store_is_live(bad.c_str())) << bad;
    EXPECT_FALSE(session_store_is_live(nullptr));
    EXPECT_EQ(-1, session_store_add("../../etc/x", "u"));
}

TEST_F(SessionStore, IdleSessionsEnd)
{
    char id[33];
    ASSERT_EQ(0, get_session_id(id));
    ASSERT_EQ(0, session_store_add(id, "u"));
    std::string file = root_.path("/var/run/websession/") + id;
    struct utimbuf old = {time(nullptr) - SESSION_IDLE_SECONDS - 5,
                          time(nullptr) - SESSION_IDLE_SECONDS - 5};
    ASSERT_EQ(0, utime(file.c_str(), &old));
    EXPECT_FALSE(session_store_is_live(id));
    EXPECT_FALSE(root_.exists(std::string("/var/run/websession/") + id));
}

// Logins without logouts once left a file each in /var/run, and idle ones
// stayed until they were looked up.
TEST_F(SessionStore, LoginsEndIdleSessionsAndKeepTheStoreBounded)
{
    auto add = [] {
        char id[SESSION_ID_LEN + 1];
        EXPECT_EQ(0, get_session_id(id));
        EXPECT_EQ(0, session_store_add(id, "u"));
        return std::string(id);
    };
    const std::string dir = "/var/run/websession/";
    std::vector<std::string> idle;
    for (int i = 0; i < 5; ++i)
        idle.push_back(add());
    const std::string fresh = add();
    const time_t back = time(nullptr) - SESSION_IDLE_SECONDS - 60;
    const struct utimbuf old = {back, back};
    for (const std::string &id : idle)
        ASSERT_EQ(0, utime(root_.path(dir + id).c_str(), &old));
    add();
    for (const std::string &id : idle)
        EXPECT_FALSE(root_.exists(dir + id)) << "an idle session outlived a login";
    EXPECT_TRUE(root_.exists(dir + fresh));

    // A few thousand logins; one session stays in use all along.
    std::vector<std::string> added;
    for (int i = 0; i < 2000; ++i) {
        added.push_back(add());
        if (i % 16 == 0) {
            EXPECT_TRUE(session_store_is_live(fresh.c_str())) << "a session in use ended at login " << i;
        }
    }
    std::set<std::string> expected(added.end() - (SESSION_STORE_MAX - 1), added.end());
    expected.insert(fresh);
    expected.insert(".lock");
    const std::vector<std::string> names = root_.list(dir);
    EXPECT_EQ(expected, std::set<std::string>(names.begin(), names.end()));
}

TEST_F(SessionStore, RemoveUserEndsAllItsSessions)
{
    char a[33], b[33], c[33];
    get_session_id(a);
    get_session_id(b);
    get_session_id(c);
    session_store_add(a, "alice");
    session_store_add(b, "alice");
    session_store_add(c, "bob");
    EXPECT_EQ(0, session_store_remove_user("alice"));
    EXPECT_FALSE(session_store_is_live(a));
    EXPECT_FALSE(session_store_is_live(b));
    EXPECT_TRUE(session_store_is_live(c));
}

TEST_F(SessionStore, ConcurrentAddsFromSeveralProcessesAllLand)
{
    const int procs = 4, per = 25;
    for (int p = 0; p < procs; ++p) {
        if (fork() == 0) {
            for (int i = 0; i < per; ++i) {
                char id[33];
                get_session_id(id);
                if (session_store_add(id, "u") != 0 || !session_store_is_live(id))
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (int p = 0; p < procs; ++p) {
        int st = 0;
        wait(&st);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    auto names = root_.list("/var/run/websession");
    EXPECT_EQ(static_cast<size_t>(procs * per + 1), names.size());  // and .lock
}

int served_handler(char *)
{
    return 0;
}

// The check reads the row's flags: public rows pass without a cookie, the
// others need a live session of an enabled account.
TEST_F(SessionStore, CheckExemptsOnlyPublicRows)
{
    const web_res_registry saved = g_web_res_registry;
    memset(&g_web_res_registry, 0, sizeof g_web_res_registry);
    const web_res rows[] = {
        {"/1000", served_handler, WEB_PUBLIC},
        {"/1018", served_handler, WEB_PUBLIC},
        {"/json", served_handler, WEB_PUBLIC},
        {"/6100", served_handler, WEB_SESSION},
    };
    ASSERT_EQ(0, WebResRegister(rows, 4));
    user admin;
    memset(&admin, 0, sizeof admin);
    admin.enable = 1;
    snprintf(admin.name, sizeof admin.name, "%s", "admin");
    DbSeed(root_).record("user", 0, admin);
    char id[33];
    get_session_id(id);
    session_store_add(id, "admin");
    std::string live = std::string("userName=admin; sessionId=") + id + "; language=en";
    std::string last = std::string("sessionId=") + id;
    std::string prefixed = std::string("xsessionId=") + id;
    struct Case {
        const char *path;
        std::string cookie;
        bool served;
    } cases[] = {
        {"/1000", "", true},
        {"/1018", "", true},
        {"/json", "", true},
        {"/json2", "", false},
        {"/jso", "", false},
        {"/6100", "", false},
        {"/6100", live, true},
        {"/6100", last, true},
        {"/6100", prefixed, false},
        {"/6100", "sessionId=", false},
        {"/6100", "sessionId=0", false},
        {"/6100", "sessionId=" + std::string(64, '1'), false},
        {"/10000", "", false},
    };
    for (const Case &c : cases) {
        cgiPathInfo = c.path;
        cgiCookie = c.cookie.c_str();
        EXPECT_EQ(c.served, cgiCheckSession()) << c.path << " " << c.cookie;
    }
    g_web_res_registry = saved;
}

} // namespace
