// The account pages: list, add, change and delete, and the last administrator.
#include "access/session_store.h"
#include "daemon_harness.h"
#include "page_requests.h"
#include "req_codes.h"
#include "user_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sends account requests under an administrator's session and follows their effects in four
// places: the answer, the stored user row, the session store and the daemon's journal. The fixture
// stores three accounts, opens the session and starts the daemon; the tests then post to the pages
// and read rows straight from the database, so a page's own answer is never the only evidence. A
// refusal is mostly an empty output, without even a header, and has to leave rows and journal
// untouched. Environment variables given to single requests make reads, writes or commits fail,
// hold a login midway or trace its reads. The last test calls the user library directly, from
// several threads.
const char kText[] = "Content-type: text/plain\r\n\r\n";
const char kJson[] = "Content-type: application/json\r\n\r\n";

// A complete account body of the add page.
std::string add_body(const std::string &name, const std::string &password = kHash,
                     const std::string &extra = "")
{
    return R"({"name":")" + name + R"(","password":")" + password +
           R"(","type":1,"permission":5,"remotePermission":-1)" + extra + "}";
}

// The seeded ids 0, 2 and 5 leave slot 1 as the lowest free one and 3 as the next, which is why
// the adds below expect id=1 and then id=3. Only admin has type 0, so it starts as the last
// administrator.
class Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed_user(root, make_user(0, "admin", kHash, 0));
        seed_user(root, make_user(2, "op"));
        seed_user(root, make_user(5, "guest"));
        cookie = session_cookie(root, "admin");
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // its daemon.
        ASSERT_TRUE(daemon.start());
    }
    // The variable belongs to the whole process and would otherwise still be set when the next
    // test begins.
    void TearDown() override { unsetenv("NVR_ROOT"); }

    // Acts as admin, by the session opened in SetUp. A test that needs another account's session
    // calls cgi_run itself.
    CgiResult post(const std::string &path, const std::string &body)
    {
        return cgi_run(root, json_post(path, body, cookie));
    }
    // Opens the database anew for each call, so it sees what the page's run stored. An empty
    // result means that no row is stored, which differs from a freed slot: that one has a row with
    // enable 0.
    std::optional<user> row(int id) { return DbSeed(root).read<user>("user", id); }
    // Comes after a test's last request, since the journal is read once the daemon has stopped.
    std::vector<JournalEntry> stop_daemon()
    {
        daemon.stop();
        return daemon.journal();
    }
    // Asks the session store in this process, which needs the root entered first. The id is all
    // that follows "sessionId=", ten characters on, so it has to be the last part of the cookie
    // text.
    bool live(const std::string &session_cookie_text)
    {
        root.enter();
        std::string id = session_cookie_text.substr(session_cookie_text.find("sessionId=") + 10);
        return session_store_is_live(id.c_str());
    }
    // Sends no cookie, as a login has none yet. The reply's type tells the outcome: the account's
    // own type on success, -1 for an unknown name or password, -2 for an account of type 3.
    std::string login(const std::string &name, const std::string &md5)
    {
        return cgi_run(root, json_post("/1000", R"({"userName":")" + name + R"(","md5":")" + md5 +
                                                    "\"}"))
            .body();
    }

    TestRoot root;
    DaemonHarness daemon{root};
    std::string cookie;
};

// The disabled account in slot 7 is stored but must not appear, so three entries are expected from
// four rows.
TEST_F(Users, ListShowsEnabledAccountsWithoutTheirHash)
{
    user gone = make_user(7, "gone");
    gone.enable = 0;
    seed_user(root, gone);
    CgiResult r = cgi_run(root, get_request("/6070", cookie));
    ASSERT_EQ(0, r.out.rfind(kJson, 0)) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find(kHash));
    JsonPtr list(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(json_object_is_type(list.get(), json_type_array)) << r.out;
    ASSERT_EQ(3u, json_object_array_length(list.get()));

    const std::vector<std::string> keys = {
        "id", "enable", "name", "password", "type", "permission", "localLiveView",
        "localPlayback", "localRetrieve", "localSmartAnalysis", "localEvent", "localCamera",
        "localStorage", "localSettings", "localStatus", "localShutdown", "localliveview",
        "localplayback", "remotePermission", "remoteLiveView", "remotePlayback", "remoteRetrieve",
        "remoteSmartAnalysis", "remoteEvent", "remoteCamera", "remoteStorage", "remoteSettings",
        "remoteStatus", "remoteShutdown", "remoteliveview", "remoteplayback"};
    const int ids[] = {0, 2, 5};
    const char *names[] = {"admin", "op", "guest"};
    for (size_t i = 0; i < 3; ++i) {
        json_object *o = json_object_array_get_idx(list.get(), i);
        // Compares the order of the keys too. Names that differ only in case, such as
        // localLiveView and localliveview, are separate members: a number and a channel string.
        EXPECT_EQ(keys, json_keys(o));
        EXPECT_EQ(ids[i], member_int(o, "id"));
        EXPECT_EQ(names[i], member_text(o, "name"));
        EXPECT_EQ("", member_text(o, "password"));
        EXPECT_EQ(77, member_int(o, "permission"));
        EXPECT_EQ(88, member_int(o, "remotePermission"));
        // The first and the last of the twenty rights have values of their own, 100 and 119, so a
        // shift between the fields would show.
        EXPECT_EQ(100, member_int(o, "localLiveView"));
        EXPECT_EQ(119, member_int(o, "remoteShutdown"));
        EXPECT_EQ("1001", member_text(o, "remoteplayback"));
    }
}

// Slot 1 is the lowest free id between the seeded 0 and 2. The extra members set some rights and
// three of the four channel strings, so given and absent members are checked in one row.
TEST_F(Users, AddStoresTheAccountAndAnnouncesIt)
{
    std::string all(64, '1');
    std::string extra = R"(,"localLiveView":1,"remoteShutdown":9,"localliveview":")" + all +
                        R"(","localplayback":"1010","remoteliveview":"0x1")";
    CgiResult r = post("/6071", add_body("carol", kOtherHash, extra));
    EXPECT_EQ(std::string(kText) + "id=1", r.out);

    std::optional<user> u = row(1);
    ASSERT_TRUE(u);
    EXPECT_EQ(1, u->id);
    EXPECT_EQ(1, u->enable);
    EXPECT_STREQ("carol", u->name);
    EXPECT_STREQ(kOtherHash, u->password);
    EXPECT_EQ(1, u->type);
    EXPECT_EQ(5, u->permission);
    EXPECT_EQ(-1, u->remotePermission);
    EXPECT_EQ(1, u->localLiveView);
    EXPECT_EQ(0, u->localPlayback);   // absent rights stay 0
    EXPECT_EQ(9, u->remoteShutdown);
    EXPECT_EQ(all, u->localliveview);
    EXPECT_STREQ("", u->remoteplayback);
    EXPECT_STREQ("0", u->short_text);
    // Bit i for character i equal to '1', channels 0-31 only.
    EXPECT_EQ(0xffffffffu, u->channel_masks[0]);
    // "1010" has its ones at characters 0 and 2, so 1 + 4 = 5. In "0x1" below, the x only counts
    // as not set and the 1 behind it still gives bit 2, so 4. The fourth string was not sent, so
    // its mask is 0.
    EXPECT_EQ(0x5u, u->channel_masks[1]);
    EXPECT_EQ(0x4u, u->channel_masks[2]);
    EXPECT_EQ(0u, u->channel_masks[3]);

    EXPECT_NE(std::string::npos, login("carol", kOtherHash).find("\"type\": 1"));
    auto journal = stop_daemon();
    // Only the first two entries are fixed, because the login just above ran against the same
    // daemon.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(REQ_USERS_CHANGED, journal[0].code);
    // An add sends no id with its notice, while a change and a delete send theirs.
    EXPECT_EQ(0u, journal[0].size);
    EXPECT_EQ(REQ_LOG_WRITE, journal[1].code);
    op_log_record log = log_record(journal[1].payload);
    EXPECT_EQ(204, log.subType);
    EXPECT_EQ(921, log.parameter);
    // The log names the account whose session made the request, not the one that was added.
    EXPECT_STREQ("admin", log.user);
}

// Each body spoils a single point of an otherwise usable account: a hash of 31 or 33 characters,
// 32 characters that are not hexadecimal, a type of 4 or -1, a permission of -2, or a member left
// out.
TEST_F(Users, AddRejectsBodiesWithoutAUsableAccount)
{
    const std::string bodies[] = {
        "not json",
        R"({"password":")" + std::string(kHash) + R"(","type":1,"permission":0,"remotePermission":0})",
        add_body(""),
        // By its first NUL the name would be empty, and by its fit the
        // password would be whole.
        add_body("\\u0000x"),
        add_body("dave", std::string(kHash) + "\\u0000"),
        add_body("dave", ""),
        add_body("dave", std::string(kHash).substr(0, 31)),
        add_body("dave", std::string(kHash) + "0"),
        add_body("dave", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"),
        R"({"name":"dave","type":1,"permission":0,"remotePermission":0})",
        R"({"name":"dave","password":")" + std::string(kHash) +
            R"(","type":4,"permission":0,"remotePermission":0})",
        R"({"name":"dave","password":")" + std::string(kHash) +
            R"(","type":-1,"permission":0,"remotePermission":0})",
        R"({"name":"dave","password":")" + std::string(kHash) +
            R"(","type":"x","permission":0,"remotePermission":0})",
        R"({"name":"dave","password":")" + std::string(kHash) +
            R"(","type":1,"permission":-2,"remotePermission":0})",
        R"({"name":"dave","password":")" + std::string(kHash) + R"(","type":1,"permission":0})",
        R"({"name":"dave","password":")" + std::string(kHash) + R"(","type":1,"remotePermission":0})",
    };
    for (const std::string &b : bodies)
        EXPECT_EQ("", post("/6071", b).out) << b;
    EXPECT_EQ("", cgi_run(root, get_request("/6071", cookie)).out);
    // Slot 1 is where a wrongly accepted account would have landed.
    EXPECT_FALSE(row(1));
    EXPECT_TRUE(stop_daemon().empty());
}

// The slots run from 0 to 99. The loop overwrites op and guest as well, so the name clash has to
// be tried before it.
TEST_F(Users, AddFullOrSameNameChangesNothing)
{
    EXPECT_EQ(std::string(kText) + "SAMEUSER", post("/6071", add_body("op")).out);
    // Slot 0 stays the administrator whose session adds.
    for (int id = 1; id < 100; ++id)
        seed_user(root, make_user(id, "u" + std::to_string(id)));
    // Full is answered before the body is looked at.
    EXPECT_EQ(std::string(kText) + "FAILED_FULL", post("/6071", "not json").out);
    EXPECT_EQ(std::string(kText) + "FAILED_FULL", post("/6071", add_body("zed")).out);
    EXPECT_TRUE(stop_daemon().empty());
}

// A name of 40 characters is stored whole but compared by its first 31, so 31 equal characters
// with another ending clash, while the same letter 30 times does not. That last one gets id=3, as
// op holds slot 2.
TEST_F(Users, LongNamesClashOnTheirFirst31Characters)
{
    std::string forty(40, 'n');
    EXPECT_EQ(std::string(kText) + "id=1", post("/6071", add_body(forty)).out);
    EXPECT_EQ(forty, row(1)->name);
    EXPECT_EQ(std::string(kText) + "SAMEUSER", post("/6071", add_body(forty)).out);
    EXPECT_EQ(std::string(kText) + "SAMEUSER",
              post("/6071", add_body(forty.substr(0, 31) + "other")).out);
    EXPECT_EQ(std::string(kText) + "id=3", post("/6071", add_body(forty.substr(0, 30))).out);
    // A new name is cut to its first 31 characters, its own account is no
    // clash.
    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":1,"name":")" + forty + "x\"}").out);
    // The request carried 41 characters. Unlike the add, a change to a new name stores only 31 of
    // them.
    EXPECT_EQ(forty.substr(0, 31), row(1)->name);
}

// The name an account has, sent back as it is stored, is no change: a long
// one that the add stored whole was once cut, which ended the account's
// sessions and left it without a login under its name.
TEST_F(Users, NameSentAsStoredIsNoChange)
{
    // Both names are longer than the 31 characters a new name is cut to, with 33 and 63.
    for (const std::string &name : {std::string("operator.with.a.long.name@site-01"), std::string(63, 'n')}) {
        EXPECT_EQ(std::string(kText) + "id=1", post("/6071", add_body(name)).out) << name;
        // Opened before the change and used after it: a change taken for a rename would have ended
        // it.
        const std::string session = session_cookie(root, name);
        EXPECT_EQ(std::string(kText) + "OK",
                  post("/6072", R"({"id":1,"name":")" + name + R"(","remoteSettings":1})").out)
            << name;
        EXPECT_EQ(name, row(1)->name);
        EXPECT_EQ(1, row(1)->remoteSettings);
        EXPECT_NE("", cgi_run(root, get_request("/6070", session)).out) << name;
        EXPECT_NE(std::string::npos, login(name, kHash).find("\"type\": 1")) << name;
        // Frees slot 1 again, since the next round expects id=1 as well.
        EXPECT_EQ(std::string(kText) + "OK", post("/6073", R"({"id":1,"type":1})").out);
    }
}

// Members that are sent replace stored ones and the others stay, with two exceptions: an empty
// password means no new one, and the two permission words are ignored.
TEST_F(Users, ChangeReplacesWhatTheRequestCarries)
{
    // The name guest belongs to slot 5. The clash is found before anything is stored, so op keeps
    // its name.
    EXPECT_EQ(std::string(kText) + "SAMEUSER", post("/6072", R"({"id":2,"name":"guest"})").out);
    EXPECT_STREQ("op", row(2)->name);
    CgiResult r = post("/6072", R"({"id":2,"name":"op","password":"","type":2,"permission":1,)"
                                R"("remotePermission":2,"localCamera":7,"remoteplayback":"111"})");
    EXPECT_EQ(std::string(kText) + "OK", r.out);
    std::optional<user> u = row(2);
    ASSERT_TRUE(u);
    EXPECT_STREQ("op", u->name);
    EXPECT_STREQ(kHash, u->password);   // an empty password keeps the stored one
    EXPECT_EQ(2, u->type);
    EXPECT_EQ(77, u->permission);       // the words are not changed here
    EXPECT_EQ(88, u->remotePermission);
    EXPECT_EQ(7, u->localCamera);
    EXPECT_EQ(101, u->localPlayback);
    EXPECT_STREQ("111", u->remoteplayback);
    // Only remoteplayback was sent, "111" for 1 + 2 + 4 = 7, yet all masks have to fit their
    // strings afterwards, including those whose strings stayed.
    EXPECT_EQ(0x7u, u->channel_masks[3]);
    EXPECT_EQ(0x3u, u->channel_masks[0]);   // "1100", from the stored string
    EXPECT_NE(std::string::npos, login("op", kHash).find("\"type\": 2"));

    // The list's empty password sent back keeps the login working.
    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":0,"password":""})").out);
    EXPECT_NE(std::string::npos, login("admin", kHash).find("\"type\": 0"));

    auto journal = stop_daemon();
    std::vector<Bytes> changed;
    for (const JournalEntry &e : journal) {
        EXPECT_NE(REQ_LOG_WRITE_MASK, e.code);
        if (e.code == REQ_USERS_CHANGED)
            changed.push_back(e.payload);
    }
    // The payload is the changed id as four bytes, lowest first: account 2, then account 0. The
    // name clash at the start sent no notice.
    EXPECT_EQ((std::vector<Bytes>{{2, 0, 0, 0}, {0, 0, 0, 0}}), changed);
}

// A change is checked as an addition is; a refused one answers nothing and
// changes nothing.
TEST_F(Users, ChangeRefusesWhatAnAdditionWouldRefuse)
{
    const std::optional<user> before = row(2);
    for (const char *body : {R"({"id":2,"type":7})", R"({"id":2,"type":-1})", R"({"id":2,"type":"x"})",
                             R"({"id":2,"password":"secret"})", R"({"id":2,"password":5})",
                             R"({"id":2,"name":""})", R"({"id":2,"name":[]})", R"({"id":2,"name":"\u0000x"})",
                             R"({"id":2,"name":"op","password":"0123456789abcdef0123456789abcdeg"})"}) {
        EXPECT_EQ("", post("/6072", body).out) << body;
        const std::optional<user> after = row(2);
        ASSERT_TRUE(after);
        // Compares the entire record, so a member the request never named cannot change unnoticed
        // either.
        EXPECT_EQ(0, memcmp(&*before, &*after, sizeof(user))) << body;
    }
    EXPECT_TRUE(stop_daemon().empty());
}

// Type 0 is the administrator. Both ways to lose the last one are tried: a change of its type and
// its deletion.
TEST_F(Users, LastAdministratorStays)
{
    EXPECT_EQ("", post("/6072", R"({"id":0,"type":3})").out);
    EXPECT_EQ("", post("/6073", R"({"id":0,"type":0})").out);
    EXPECT_EQ(0, row(0)->type);
    EXPECT_EQ(1, row(0)->enable);
    // With a second one either may go.
    seed_user(root, make_user(3, "boss", kHash, 0));
    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":0,"type":2})").out);
    EXPECT_EQ(2, row(0)->type);
    // Admin has type 2 by now, which leaves boss as the only administrator, so deleting it is
    // refused.
    EXPECT_EQ("", post("/6073", R"({"id":3,"type":0})").out);
}

// The account's row is gone once the delete is done, yet the log entry still needs its name. The
// name must come from the session's account: the cookie says mallory, the log says boss.
TEST_F(Users, AccountDeletingItselfIsNamedInTheLog)
{
    seed_user(root, make_user(3, "boss", kHash, 0));
    std::string own = session_cookie(root, "boss");
    // The cookie's own name is the browser's to set.
    own.replace(own.find("userName=boss"), strlen("userName=boss"), "userName=mallory");
    EXPECT_EQ(std::string(kText) + "OK",
              cgi_run(root, json_post("/6073", R"({"id":3,"type":0})", own)).out);
    std::vector<JournalEntry> journal = stop_daemon();
    ASSERT_EQ(2u, journal.size());
    EXPECT_STREQ("boss", log_record(journal[1].payload).user);
}

// Slot 3 has a stored row with enable 0, slot 7 has no row at all. Only the first can be brought
// back by a change, and only with a usable name and a full hash in the same request; slot 7 stays
// without a row.
TEST_F(Users, FreeSlotComesBackOnlyWithNameAndPassword)
{
    user freed;
    memset(&freed, 0, sizeof freed);
    freed.id = 3;
    seed_user(root, freed);
    const std::string refused[] = {
        R"({"id":7})",
        R"({"id":3})",
        R"({"id":3,"name":"eve"})",
        R"({"id":3,"password":")" + std::string(kHash) + "\"}",
        R"({"id":3,"name":"","password":")" + std::string(kHash) + "\"}",
        R"({"id":3,"name":"eve","password":"short"})",
        R"({"id":100,"name":"eve","password":")" + std::string(kHash) + "\"}",
        R"({"id":-1,"name":"eve","password":")" + std::string(kHash) + "\"}",
        R"({"id":"x","name":"eve","password":")" + std::string(kHash) + "\"}",
        "not json",
    };
    for (const std::string &b : refused)
        EXPECT_EQ("", post("/6072", b).out) << b;
    EXPECT_FALSE(row(7));
    EXPECT_EQ(0, row(3)->enable);
    // A freed row has an empty name and an empty hash, so a login with both empty would match it
    // if free slots were not passed over.
    EXPECT_EQ("{ \"type\": -1 }", login("", ""));

    EXPECT_EQ(std::string(kText) + "OK",
              post("/6072", R"({"id":3,"name":"eve","password":")" + std::string(kOtherHash) +
                                R"(","type":2})")
                  .out);
    EXPECT_EQ(1, row(3)->enable);
    EXPECT_NE(std::string::npos, login("eve", kOtherHash).find("\"type\": 2"));
}

// A change after which the login refuses the account ends its sessions;
// one the login takes no notice of keeps them. Type 3 once left them live.
TEST_F(Users, SessionsEndWhenTheLoginWouldRefuseTheAccount)
{
    std::string op = session_cookie(root, "op");
    std::string guest = session_cookie(root, "guest");
    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":5,"type":2,"remoteEvent":0})").out);
    EXPECT_TRUE(live(guest));
    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":5,"type":3})").out);
    EXPECT_FALSE(live(guest));
    EXPECT_TRUE(live(op));
    EXPECT_EQ("{ \"type\": -2 }", login("guest", kHash));
    // Its own type again does not bring the ended session back.
    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":5,"type":1})").out);
    // The account may log in again with type 1, but the old cookie stays refused.
    EXPECT_EQ("", cgi_run(root, get_request("/6070", guest)).out);

    // A second session of the same account, to see that a new password ends all of them and not
    // just one.
    std::string op_again = session_cookie(root, "op");
    guest = session_cookie(root, "guest");
    // The same hash again is no change.
    EXPECT_EQ(std::string(kText) + "OK",
              post("/6072", R"({"id":2,"password":")" + std::string(kHash) + "\"}").out);
    EXPECT_TRUE(live(op));
    EXPECT_EQ(std::string(kText) + "OK",
              post("/6072", R"({"id":2,"password":")" + std::string(kOtherHash) + "\"}").out);
    EXPECT_FALSE(live(op));
    EXPECT_FALSE(live(op_again));
    EXPECT_TRUE(live(guest));
    EXPECT_TRUE(live(cookie));

    EXPECT_EQ(std::string(kText) + "OK", post("/6072", R"({"id":5,"name":"visitor"})").out);
    EXPECT_FALSE(live(guest));

    std::string op_new = session_cookie(root, "op");
    EXPECT_EQ(std::string(kText) + "OK", post("/6073", R"({"id":2,"type":1})").out);
    EXPECT_FALSE(live(op_new));
    EXPECT_TRUE(live(cookie));
}

// The login reads the account and then adds its session; a new password
// stored between the two, with the sessions it ended, once left the login's
// session of the old password live. The login is held there
// (NVR_KXDB_HOLD_READ: before its first read of the settings, which follows
// the account's) while the change is made.
TEST_F(Users, LoginDuringANewPasswordKeepsNoSessionOfTheOldOne)
{
    const std::string hold = root.dir() + "/hold";
    ASSERT_EQ(0, mkdir(hold.c_str(), 0700));
    // Built without a cookie, with the hold set for this request alone, so the password change
    // below runs unhindered.
    CgiRequest held = json_post("/1000", R"({"userName":"op","md5":")" + std::string(kHash) + "\"}");
    held.env = {{"NVR_KXDB_HOLD", hold}, {"NVR_KXDB_HOLD_READ", "param"}};
    // Lets the wait below end early when the login finishes without being held. The login's result
    // itself is read only after the join, so it needs no lock.
    std::atomic<bool> done{false};
    CgiResult logged_in;
    std::thread t([&] {
        logged_in = cgi_run(root, held);
        done = true;
    });
    // Waits until the login reports that it is held, for at most 4000 times 5 ms, about 20
    // seconds.
    for (int i = 0; i < 4000 && !done && !root.exists("/hold/held"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before the release, because afterwards the login finishes in either case. It is
    // asserted only after the join: leaving the test with the thread still running would end the
    // whole process.
    const bool was_held = !done;
    EXPECT_EQ(std::string(kText) + "OK",
              post("/6072", R"({"id":2,"password":")" + std::string(kOtherHash) + "\"}").out);
    root.write_file("/hold/go", "");
    t.join();
    ASSERT_TRUE(was_held) << "the login was not held";

    JsonPtr reply(json_tokener_parse(logged_in.body().c_str()));
    ASSERT_TRUE(reply) << logged_in.out;
    // The login read the old password before the change, so it still answers success with a
    // session id. What counts is that this session is of no use afterwards.
    ASSERT_EQ(1, member_int(reply.get(), "type")) << logged_in.out;
    const std::string old_session = "sessionId=" + member_text(reply.get(), "sessionId");
    EXPECT_EQ("", cgi_run(root, get_request("/6070", old_session)).out);
    EXPECT_FALSE(live(old_session));
    // The new password logs in as before.
    EXPECT_NE(std::string::npos, login("op", kOtherHash).find("\"type\": 1"));
}

// Sessions may end only together with a stored change. A page that ended them before its commit
// would log the account out although its password and name are still the old ones.
TEST_F(Users, SessionsOfAChangeThatIsNotStoredStayAndNoOkIsSent)
{
    // The change's commit fails (a full disk): the account stays as it was,
    // so its sessions stay too, and the page answers nothing.
    std::string op = session_cookie(root, "op");
    const user before = *row(2);
    for (const char *body : {R"({"id":2,"password":"0123456789abcdef0123456789abcdef"})",
                             R"({"id":2,"name":"operator"})"}) {
        CgiRequest req = json_post("/6072", body, cookie);
        // Set for this request only; the checks in between and the next runs see a working
        // database.
        req.env.emplace_back("NVR_KXDB_FAULT", "commit");
        EXPECT_EQ("", cgi_run(root, req).out) << body;
        EXPECT_TRUE(live(op)) << body;
        const user after = *row(2);
        EXPECT_EQ(0, memcmp(&before, &after, sizeof before)) << body;
    }
    CgiRequest del = json_post("/6073", R"({"id":2,"type":1})", cookie);
    del.env.emplace_back("NVR_KXDB_FAULT", "commit");
    EXPECT_EQ("", cgi_run(root, del).out);
    EXPECT_TRUE(live(op));
    const user after = *row(2);
    EXPECT_EQ(0, memcmp(&before, &after, sizeof before));
    // The daemon may not be told of changes that were never stored, for the two changes as for the
    // delete.
    EXPECT_TRUE(sent(stop_daemon(), REQ_USERS_CHANGED).empty());
}

// A delete needs an id from 0 to 99 and a type the page accepts: 4 and a missing one are refused.
TEST_F(Users, DeleteFreesTheSlot)
{
    const std::string refused[] = {
        R"({"id":100,"type":1})", R"({"id":-1,"type":1})", R"({"id":2,"type":4})",
        R"({"id":2})",            R"({"type":1})",          "not json",
    };
    for (const std::string &b : refused)
        EXPECT_EQ("", post("/6073", b).out) << b;
    EXPECT_EQ(1, row(2)->enable);

    EXPECT_EQ(std::string(kText) + "OK", post("/6073", R"({"id":2,"type":1})").out);
    // A freed slot keeps its row, all zeros apart from the id. Comparing the whole record shows
    // that no name, hash or right is left behind.
    user want;
    memset(&want, 0, sizeof want);
    want.id = 2;
    std::optional<user> u = row(2);
    ASSERT_TRUE(u);
    EXPECT_EQ(0, memcmp(&want, &*u, sizeof want));
    std::string list = cgi_run(root, get_request("/6070", cookie)).body();
    EXPECT_EQ(std::string::npos, list.find("\"op\""));
    EXPECT_EQ("{ \"type\": -1 }", login("op", kHash));

    auto journal = stop_daemon();
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(REQ_USERS_CHANGED, journal[0].code);
    // The id of the freed slot as four bytes, lowest first.
    EXPECT_EQ((Bytes{2, 0, 0, 0}), journal[0].payload);
    op_log_record log = log_record(journal[1].payload);
    EXPECT_EQ(204, log.subType);
    // A delete is logged under the same subType 204 as an add but with parameter 922, where the
    // add has 921.
    EXPECT_EQ(922, log.parameter);
}

TEST_F(Users, NoticeAndDefaultAccounts)
{
    EXPECT_EQ(std::string(kText) + "OK", cgi_run(root, get_request("/6077", cookie)).out);
    // Without a branding database nothing, and none is made.
    EXPECT_EQ("", cgi_run(root, get_request("/6074", cookie)).out);
    EXPECT_FALSE(root.exists(KXDB_OEM_PATH));

    // Has to stay behind the check above, which relies on the branding database not existing yet.
    DbSeed oem(root, KXDB_OEM_PATH);
    user_oem rows[3];
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < 3; ++i) {
        rows[i].id = i;
        // Row 1 is disabled, so the expected list goes from id 0 straight to id 2.
        rows[i].enable = i != 1;
        snprintf(rows[i].name, sizeof rows[i].name, "oem%d", i);
        snprintf(rows[i].password, sizeof rows[i].password, "%s", kHash);
        rows[i].type = i;
        rows[i].permission = 10 + i;
        rows[i].remotePermission = 20 + i;
        oem.record("user_oem", i, rows[i]);
    }
    CgiResult r = cgi_run(root, get_request("/6074", cookie));
    EXPECT_EQ(std::string(kJson) +
                  R"([ { "id": 0, "enable": 1, "name": "oem0", "password": "", "type": 0, )"
                  R"("permission": 10, "remotePermission": 20 }, { "id": 2, "enable": 1, )"
                  R"("name": "oem2", "password": "", "type": 2, "permission": 12, )"
                  R"("remotePermission": 22 } ])",
              r.out);

    auto journal = stop_daemon();
    // The single notice comes from /6077. Both requests for the default accounts only read and
    // send nothing.
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(REQ_USERS_CHANGED, journal[0].code);
    EXPECT_EQ(0u, journal[0].size);
}

// The reads of a request's run, as its NVR_KXDB_TRACE names them.
size_t traced_reads(const TestRoot &root, CgiRequest req, const std::string &fault = "")
{
    const std::string trace = root.path("/reads");
    // Removes the trace of an earlier run, whose reads would be counted again.
    unlink(trace.c_str());
    // The request was passed by value, so the caller's copy stays free of trace and fault.
    req.env.emplace_back("NVR_KXDB_TRACE", trace);
    if (!fault.empty())
        req.env.emplace_back("NVR_KXDB_FAULT", fault);
    cgi_run(root, req);
    size_t reads = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        reads += !line.empty() && line != "commit" && line.rfind("write:", 0) != 0;
    return reads;
}

// First counts how many reads a page makes, then runs it once for each of them with just that read
// failing. A read whose error the page ignored would show as a normal answer or a changed table.
TEST_F(Users, EachReadOfThePagesThatFailsAnswersTheirFailure)
{
    DbSeed oem(root, KXDB_OEM_PATH);
    user_oem preset;
    memset(&preset, 0, sizeof preset);
    preset.enable = 1;
    snprintf(preset.name, sizeof preset.name, "oem0");
    oem.record("user_oem", 0, preset);
    // The session check reads first: a path without a page shows how often.
    const size_t session = traced_reads(root, get_request("/dw.cgi", cookie));
    ASSERT_GE(session, 1u);
    const struct Case {
        CgiRequest request;
        std::string failure;
    } cases[] = {
        {get_request("/6070", cookie), ""},
        {get_request("/6074", cookie), ""},
        {json_post("/6071", add_body("carol"), cookie), std::string(kText) + "FAILED_FULL"},
        {json_post("/6072", R"({"id":2,"name":"operator"})", cookie), ""},
        {json_post("/6073", R"({"id":2,"type":1})", cookie), ""},
    };
    // One snapshot serves all runs, since none of them may change the table.
    const std::string users = DbSeed(root).table_snapshot("user");
    for (const Case &c : cases) {
        // With its writes failing a run reads what a stored one reads up to
        // its write, and stores nothing.
        const size_t reads = traced_reads(root, c.request, "write");
        // Without reads of its own the page would skip the loop below and pass untested.
        EXPECT_GT(reads, session) << c.request.path_info;
        // Starts behind the session check's reads. With 2 of those and 5 in all, the runs would
        // fail read 3, 4 and 5 in turn.
        for (size_t k = session + 1; k <= reads; ++k) {
            const std::string fault = "read:" + std::to_string(k);
            CgiRequest req = c.request;
            req.env.emplace_back("NVR_KXDB_FAULT", fault);
            EXPECT_EQ(c.failure, cgi_run(root, req).out) << c.request.path_info << " " << fault;
            EXPECT_EQ(users, DbSeed(root).table_snapshot("user")) << c.request.path_info << " " << fault;
        }
    }
    EXPECT_TRUE(sent(stop_daemon(), REQ_USERS_CHANGED).empty());
}

// Covers the lookup by name, the count and adding, called in this process instead of through a
// page. Ids 0 and 3 are enabled, 1 is disabled and 2 was never stored.
TEST(UserLibrary, LookUpsAndConcurrentAdds)
{
    TestRoot root;
    root.enter();
    seed_user(root, make_user(0, "admin"));
    user gone = make_user(1, "gone");
    gone.enable = 0;
    seed_user(root, gone);
    seed_user(root, make_user(3, std::string(63, 'x')));

    user found;
    memset(&found, 0, sizeof found);
    // A marker to show that the three lookups without a match leave the caller's record alone.
    found.id = -1;
    EXPECT_EQ(KXDB_NO_ROW, read_user_by_name(KXDB_PATH, &found, "gone"));   // a free slot has no name
    EXPECT_EQ(KXDB_NO_ROW, read_user_by_name(KXDB_PATH, &found, "admi"));
    // One character more than the stored name of 63. It must not be cut to fit and then match.
    EXPECT_EQ(KXDB_NO_ROW, read_user_by_name(KXDB_PATH, &found, std::string(64, 'x').c_str()));
    EXPECT_EQ(-1, found.id);
    EXPECT_EQ(0, read_user_by_name(KXDB_PATH, &found, std::string(63, 'x').c_str()));
    EXPECT_EQ(3, found.id);
    // Only enabled rows count, so the disabled one in slot 1 is left out.
    EXPECT_EQ(2, read_user_count(KXDB_PATH));

    // Each add takes a slot of its own, the freed one and the unused ones first.
    std::vector<int> ids(8, -1);
    std::vector<std::thread> adders;
    for (int i = 0; i < 8; ++i) {
        adders.emplace_back([&ids, i] {
            user u = make_user(-1, "t" + std::to_string(i));
            if (add_user(KXDB_PATH, &u) == 0)
                ids[static_cast<size_t>(i)] = u.id;
        });
    }
    for (std::thread &t : adders)
        t.join();
    // Eight distinct ids prove that no two adds took the same slot: the disabled 1, the unused 2,
    // then 4 to 9 past the occupied 3.
    EXPECT_EQ((std::set<int>{1, 2, 4, 5, 6, 7, 8, 9}), std::set<int>(ids.begin(), ids.end()));
    // The two enabled accounts from before and the eight added ones.
    EXPECT_EQ(10, read_user_count(KXDB_PATH));
    for (int id : ids)
        EXPECT_EQ(id, DbSeed(root).read<user>("user", id)->id);
    unsetenv("NVR_ROOT");
}

} // namespace
