// The login: refused and accepted logins, the reply and the session each makes.
#include "access/session_store.h"
#include "daemon_harness.h"
#include "req_codes.h"
#include "text_shape.h"
#include "user_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the login request as a CGI call against a root folder and daemon of its own, then checks
// three results: the exact reply text, the session in the store and the entries the daemon
// journalled. The accounts are written before the daemon starts, and each test posts JSON
// credentials against them. Tests that need the session id parse it from the reply and look it up
// in the store under the same root. The journal is read only after the daemon has been stopped, so
// that check comes last in a test.
const char kLoginText[] = "Content-type: text/plain\r\n\r\n";

class Login : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A make_user call with a last argument of 0 is accepted with the right hash, while the
        // viewer's 3 leads to reply type -2.
        seed_user(root, make_user(0, "admin", kHash, 0));
        seed_user(root, make_user(1, "viewer", kHash, 3));
        user gone = make_user(2, "gone");
        // A disabled account must be refused with -1, exactly like a name that does not exist,
        // even when its hash is right.
        gone.enable = 0;
        seed_user(root, gone);
        seed_user(root, make_user(3, "nohash", ""));
        seed_user(root, make_user(4, "", ""));
        // The stored text and the posted text are equal here, so a plain comparison would let this
        // user in; only a check for hex digits refuses it.
        seed_user(root, make_user(5, "badhex", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"));
        ASSERT_TRUE(daemon.start());
    }
    // The variable belongs to the whole test process, so it is removed here to keep one test's
    // root from reaching the next.
    void TearDown() override { unsetenv("NVR_ROOT"); }

    CgiResult login(const std::string &body, const std::string &cookie = "")
    {
        return cgi_run(root, json_post("/1000", body, cookie));
    }
    // Ends the daemon for the rest of the test, so requests that need it must be made before this
    // call.
    std::vector<JournalEntry> stop_daemon()
    {
        daemon.stop();
        return daemon.journal();
    }
    // Asks the session store directly in the test process instead of through a request. The root
    // has to be entered first, so that the store looks in this test's folders.
    bool live(const std::string &id)
    {
        root.enter();
        return session_store_is_live(id.c_str());
    }

    // Must stay declared before the daemon, which is built from it. Members are destroyed in
    // reverse order, so the daemon also goes before its root.
    TestRoot root;
    DaemonHarness daemon{root};
};

TEST_F(Login, RefusedLoginsAnswerTheTypeAlone)
{
    // Used with the name ADMIN. An upper-case hash alone is accepted, as the next test shows, so
    // that row is refused for the case of the user name.
    std::string upper = kHash;
    for (char &c : upper)
        c = static_cast<char>(toupper(c));
    // The viewer gets -2 with the right hash and with "x" alike, so that answer does not depend on
    // the password. The 31-character row is a correct hash without its last digit and must not
    // pass as a prefix.
    struct Case {
        std::string body;
        std::string out;
    } cases[] = {
        {R"({"userName":"nobody","md5":""})", "{ \"type\": -1 }"},
        {R"({"userName":"gone","md5":")" + std::string(kHash) + "\"}", "{ \"type\": -1 }"},
        {R"({"userName":"admin","md5":")" + std::string(kOtherHash) + "\"}", "{ \"type\": -1 }"},
        {R"({"userName":"admin","md5":")" + std::string(kHash).substr(0, 31) + "\"}",
         "{ \"type\": -1 }"},
        {R"({"userName":"admin"})", "{ \"type\": -1 }"},
        {R"({"userName":"viewer","md5":")" + std::string(kHash) + "\"}", "{ \"type\": -2 }"},
        {R"({"userName":"viewer","md5":"x"})", "{ \"type\": -2 }"},
        // Empty credentials and stored texts that are no hash never log in.
        {R"({"userName":"","md5":""})", "{ \"type\": -1 }"},
        {R"({"md5":""})", "{ \"type\": -1 }"},
        {R"({"userName":"nohash","md5":""})", "{ \"type\": -1 }"},
        {R"({"userName":"nohash"})", "{ \"type\": -1 }"},
        {R"({"userName":"badhex","md5":"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"})", "{ \"type\": -1 }"},
        {R"({"userName":"ADMIN","md5":")" + upper + "\"}", "{ \"type\": -1 }"},
    };
    for (const Case &c : cases) {
        CgiResult r = login(c.body);
        EXPECT_EQ(0, r.status);
        // Compares the whole output, so any further field, such as a session id, in a refused
        // reply fails the test.
        EXPECT_EQ(kLoginText + c.out, r.out) << c.body;
    }
    // Without a body, or with one that is not JSON, nothing at all.
    EXPECT_EQ("", cgi_run(root, get_request("/1000")).out);
    EXPECT_EQ("", login("{\"userName\":").out);
    EXPECT_EQ("", login("userName=admin&md5=x").out);

    EXPECT_TRUE(root.list("/var/run/websession").size() <= 1);   // at most its lock file
    // Refused logins leave no log entry with the daemon.
    EXPECT_TRUE(stop_daemon().empty());
}

TEST_F(Login, AcceptedLoginCarriesTheAccountAndANewSession)
{
    std::string upper = kHash;
    for (char &c : upper)
        c = static_cast<char>(toupper(c));
    // The log names the user of the request, not a cookie left from earlier.
    CgiResult r = login(R"({"userName":"admin","md5":")" + upper + "\"}", "userName=mallory");
    // Searching backwards from position 0 can only match at the very start, so 0 means the reply
    // begins with the header.
    ASSERT_EQ(0, r.out.rfind(kLoginText, 0)) << r.out;
    JsonPtr reply(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(reply) << r.out;

    // The order matters twice: the reply must list its keys in this order, and the loop below
    // picks permissions by index.
    const std::vector<std::string> keys = {
        "type", "userName", "permission", "localLiveView", "localPlayback", "localRetrieve",
        "localSmartAnalysis", "localEvent", "localCamera", "localStorage", "localSettings",
        "localStatus", "localShutdown", "localliveview", "localplayback", "remotePermisson",
        "remoteLiveView", "remotePlayback", "remoteRetrieve", "remoteSmartAnalysis", "remoteEvent",
        "remoteCamera", "remoteStorage", "remoteSettings", "remoteStatus", "remoteShutdown",
        "remoteliveview", "remoteplayback", "sessionId", "failoverMode", "sameChannel",
        "hardwareVersion", "softwareVersion", "model"};
    ASSERT_EQ(34u, keys.size());
    EXPECT_EQ(keys, json_keys(reply.get()));

    json_object *o = reply.get();
    EXPECT_EQ(0, member_int(o, "type"));
    EXPECT_EQ("admin", member_text(o, "userName"));
    EXPECT_EQ(77, member_int(o, "permission"));
    EXPECT_EQ(88, member_int(o, "remotePermisson"));
    // Each of the 20 permissions has its own value, so two swapped fields show up. For i = 9 the
    // key is index 12, localShutdown, with 109; for i = 10 it is index 16, remoteLiveView, with
    // 110, which steps over the three keys between the groups.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(100 + i, member_int(o, keys[i < 10 ? 3 + i : 16 + (i - 10)].c_str())) << i;
    EXPECT_EQ("1100", member_text(o, "localliveview"));
    EXPECT_EQ("0110", member_text(o, "localplayback"));
    EXPECT_EQ("0011", member_text(o, "remoteliveview"));
    EXPECT_EQ("1001", member_text(o, "remoteplayback"));
    EXPECT_EQ(0, member_int(o, "failoverMode"));
    EXPECT_EQ(0, member_int(o, "sameChannel"));
    EXPECT_EQ("V1.1", member_text(o, "hardwareVersion"));
    EXPECT_EQ("7x.7.0.9", member_text(o, "softwareVersion"));
    EXPECT_EQ("", member_text(o, "model"));
    std::string id = member_text(o, "sessionId");
    EXPECT_TRUE(matches_shape(id, "{digit*32}")) << id;
    EXPECT_TRUE(live(id));
    // The stored hash must not be sent back to the client in any part of the reply.
    EXPECT_FALSE(r.out.find(kHash) != std::string::npos);

    auto journal = stop_daemon();
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(REQ_LOG_WRITE, journal[0].code);
    op_log_record log = log_record(journal[0].payload);
    EXPECT_EQ(4, log.mainType);
    EXPECT_EQ(201, log.subType);
    EXPECT_EQ(900, log.parameter);
    EXPECT_STREQ("admin", log.user);
    EXPECT_STREQ("192.168.1.20", log.ip);
}

TEST_F(Login, ReplyParameters)
{
    // Only the stored text "2" gives 1; both "1" and "0" give 0.
    struct Case {
        const char *same_channel;
        int same;
    } cases[] = {{"1", 0}, {"2", 1}, {"0", 0}};
    DbSeed db(root);
    db.param("failover_mode", 3);
    // Longer than the reply allows: the expected text below is its first 31 characters.
    db.param("hardware_version", "H2.0-with-a-long-tail-beyond-31-characters");
    db.param("software_version", "8.1.2");
    db.param("model", "NVR-16");
    for (const Case &c : cases) {
        // Set again on each turn in the same database, so every login must read the value afresh,
        // while the other four parameters stay as set above.
        db.param("same_channel_exist", c.same_channel);
        CgiResult r = login(R"({"userName":"admin","md5":")" + std::string(kHash) + "\"}");
        JsonPtr reply(json_tokener_parse(r.body().c_str()));
        ASSERT_TRUE(reply) << r.out;
        EXPECT_EQ(c.same, member_int(reply.get(), "sameChannel")) << c.same_channel;
        EXPECT_EQ(3, member_int(reply.get(), "failoverMode"));
        EXPECT_EQ("H2.0-with-a-long-tail-beyond-31", member_text(reply.get(), "hardwareVersion"));
        EXPECT_EQ("8.1.2", member_text(reply.get(), "softwareVersion"));
        EXPECT_EQ("NVR-16", member_text(reply.get(), "model"));
    }
}

TEST_F(Login, EachLoginItsOwnSessionUntilLogout)
{
    std::string body = R"({"userName":"admin","md5":")" + std::string(kHash) + "\"}";
    JsonPtr first(json_tokener_parse(login(body).body().c_str()));
    JsonPtr second(json_tokener_parse(login(body).body().c_str()));
    ASSERT_TRUE(first && second);
    std::string a = member_text(first.get(), "sessionId");
    std::string b = member_text(second.get(), "sessionId");
    EXPECT_NE(a, b);
    EXPECT_TRUE(live(a));
    EXPECT_TRUE(live(b));

    // The cookie names another user on purpose; the log check at the end shows that this name is
    // not used.
    CgiResult out = cgi_run(root, get_request("/1014", "userName=someone; sessionId=" + a));
    EXPECT_EQ(std::string(kLoginText) + "OK", out.out);
    EXPECT_FALSE(live(a));
    EXPECT_TRUE(live(b));
    // The ended session is not served any more, the login page still is.
    EXPECT_EQ("", cgi_run(root, get_request("/6070", "sessionId=" + a)).out);
    EXPECT_EQ("", cgi_run(root, get_request("/1014", "sessionId=" + a)).out);
    EXPECT_NE("", cgi_run(root, get_request("/6070", "sessionId=" + b)).out);

    auto journal = stop_daemon();
    // Two logins and one logout. The requests made with the ended session add nothing, so the
    // logout is at index 2.
    ASSERT_EQ(3u, journal.size());
    op_log_record log = log_record(journal[2].payload);
    EXPECT_EQ(202, log.subType);
    EXPECT_EQ(900, log.parameter);
    // The user the session was issued for, not the cookie's claim.
    EXPECT_STREQ("admin", log.user);
}

TEST_F(Login, CertificateFoldersAreMadeOnTheWay)
{
    root.link_tool("mkdir");
    // The login itself is refused, so the folder is made whether or not the account is accepted.
    login(R"({"userName":"nobody","md5":""})");
    EXPECT_TRUE(root.exists("/mnt/nand/ssl/tmp"));
}

TEST_F(Login, SessionThatCannotBeRecordedFailsTheLogin)
{
    // A plain file where the session folder belongs makes it impossible to store a session. The
    // correct credentials must then give an error and no log entry, not a reply with an unusable
    // session id.
    root.write_file("/var/run/websession", "not a folder");
    CgiResult r = login(R"({"userName":"admin","md5":")" + std::string(kHash) + "\"}");
    EXPECT_EQ(std::string(kLoginText) + "CGI ERROR", r.out);
    EXPECT_TRUE(stop_daemon().empty());
}

} // namespace
