// The session store: ids, look-up, idle ends, removal, concurrent adds, rows the check exempts,
// the stamps' digest.
#include "access/access.h"
#include "access/dispatchreq.h"
#include "access/session_store.h"
#include "db_seed.h"
#include "request/cgi_env.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// Tests the session store on files in a temporary root, where each session is a file named by its
// id in /var/run/websession, next to a .lock file. A test typically draws an id, adds it for an
// account, then looks it up, sets its file times back or removes it. A session is also tied to its
// account by a stamp, which is checked against the account as it is now. The request check takes
// its input from the globals cgiPathInfo and cgiCookie, which TearDown resets.
const char kHash[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";

// An account as a login finds it.
user account(const char *name, int id = 1)
{
    user u;
    // Zeroed first, so the rights start at 0 and a test can change one field at a time from a
    // known account.
    memset(&u, 0, sizeof u);
    u.id = id;
    u.enable = 1;
    u.type = 1;
    snprintf(u.name, sizeof u.name, "%s", name);
    snprintf(u.password, sizeof u.password, "%s", kHash);
    return u;
}

// Accounts added this way all have id 1, so only the name tells them apart. The store's result is
// passed on, so refusals can be checked too.
int add(const char *id, const char *name)
{
    return session_store_add(id, account(name));
}

class SessionStore : public ::testing::Test {
protected:
    void SetUp() override { root_.enter(); }
    void TearDown() override
    {
        unsetenv("NVR_ROOT");
        // A test may have pointed cgiCookie into one of its own strings, which is gone by now; a
        // literal stays valid.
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
    // A repeated id would be held once in the set and leave it below 50.
    EXPECT_EQ(50u, seen.size());
}

TEST_F(SessionStore, AddLookUpRemove)
{
    char a[33], b[33];
    ASSERT_EQ(0, get_session_id(a));
    ASSERT_EQ(0, get_session_id(b));
    // Drawing an id stores nothing; it is live only after the add.
    EXPECT_FALSE(session_store_is_live(a));
    ASSERT_EQ(0, add(a, "admin"));
    // A second login of the same account leaves the first session live.
    ASSERT_EQ(0, add(b, "admin"));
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
    // The file names are the session ids, so a folder that others could list would give away live
    // ids. The mask drops the file type bits from st_mode.
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(SessionStore, OnlyWholeDigitIdsAreEverLive)
{
    char id[33];
    ASSERT_EQ(0, get_session_id(id));
    ASSERT_EQ(0, add(id, "u"));
    // The bad ids below include ones that name existing files: .lock, and a path that leads back
    // to the live session's own file. Testing only whether the file exists would accept both.
    std::string s = id;
    for (const std::string &bad :
         {std::string(""), std::string("0"), s.substr(0, 31), s + "0", std::string(".lock"),
          std::string("../websession/") + s, std::string(64, '1')})
        EXPECT_FALSE(session_store_is_live(bad.c_str())) << bad;
    EXPECT_FALSE(session_store_is_live(nullptr));
    // An id becomes a file name, so the add must refuse one with path parts, or it would write
    // outside the session folder.
    EXPECT_EQ(-1, add("../../etc/x", "u"));
}

TEST_F(SessionStore, IdleSessionsEnd)
{
    char id[33];
    ASSERT_EQ(0, get_session_id(id));
    ASSERT_EQ(0, add(id, "u"));
    std::string file = root_.path("/var/run/websession/") + id;
    // Both the access and the modification time go back, to 5 seconds past the idle limit.
    struct utimbuf old = {time(nullptr) - SESSION_IDLE_SECONDS - 5,
                          time(nullptr) - SESSION_IDLE_SECONDS - 5};
    ASSERT_EQ(0, utime(file.c_str(), &old));
    EXPECT_FALSE(session_store_is_live(id));
    // The look-up that finds a session idle also deletes its file.
    EXPECT_FALSE(root_.exists(std::string("/var/run/websession/") + id));
}

// Logins without logouts once left a file each in /var/run, and idle ones
// stayed until they were looked up. The bound is each account's: a guest's
// logins beyond it once ended an administrator's session.
TEST_F(SessionStore, LoginsEndIdleSessionsAndKeepTheStoreBounded)
{
    auto add_for = [](const char *name) {
        char id[SESSION_ID_LEN + 1];
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a lambda that
        // returns a string cannot do.
        EXPECT_EQ(0, get_session_id(id));
        EXPECT_EQ(0, add(id, name));
        return std::string(id);
    };
    // From here on add() means this lambda and hides the file's add(id, name). The lambda above
    // still calls the file's function, since this name was not yet declared there.
    auto add = [&add_for] { return add_for("u"); };
    const std::string dir = "/var/run/websession/";
    std::vector<std::string> idle;
    for (int i = 0; i < 5; ++i)
        idle.push_back(add());
    const std::string fresh = add();
    const time_t back = time(nullptr) - SESSION_IDLE_SECONDS - 60;
    const struct utimbuf old = {back, back};
    for (const std::string &id : idle)
        ASSERT_EQ(0, utime(root_.path(dir + id).c_str(), &old));
    // This login is what clears out the idle files; none of them is looked up first. Its own id is
    // not kept, because the later logins push it out.
    add();
    for (const std::string &id : idle)
        EXPECT_FALSE(root_.exists(dir + id)) << "an idle session outlived a login";
    EXPECT_TRUE(root_.exists(dir + fresh));

    // A few thousand logins; one session stays in use all along, and one of
    // another account is not used at all.
    const std::string other = add_for("admin");
    std::vector<std::string> added;
    for (int i = 0; i < 2000; ++i) {
        added.push_back(add());
        // A look-up counts as use. One every 16 logins keeps this session among the account's
        // newest, as long as SESSION_USER_MAX stays above that interval.
        if (i % 16 == 0) {
            EXPECT_TRUE(session_store_is_live(fresh.c_str())) << "a session in use ended at login " << i;
        }
    }
    EXPECT_TRUE(session_store_is_live(other.c_str())) << "another account's session ended";
    // The session in use fills one of the account's SESSION_USER_MAX places, so only the last
    // SESSION_USER_MAX - 1 of the 2000 logins remain. The other account's session does not count
    // towards this bound.
    std::set<std::string> expected(added.end() - (SESSION_USER_MAX - 1), added.end());
    expected.insert(fresh);
    expected.insert(other);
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
    add(a, "alice");
    add(b, "alice");
    // Bob's account has the same id as alice's here, so his session surviving shows that removal
    // goes by name.
    add(c, "bob");
    EXPECT_EQ(0, session_store_remove_user("alice"));
    EXPECT_FALSE(session_store_is_live(a));
    EXPECT_FALSE(session_store_is_live(b));
    EXPECT_TRUE(session_store_is_live(c));
}

// A session holds while its account keeps the credential it was issued
// for and the login would still take the account; the entry does not hold
// the hash.
TEST_F(SessionStore, SessionHoldsForTheCredentialItWasIssuedFor)
{
    const user alice = account("alice");
    char id[33], other[33];
    ASSERT_EQ(0, get_session_id(id));
    ASSERT_EQ(0, get_session_id(other));
    ASSERT_EQ(0, session_store_add(id, alice));
    EXPECT_EQ(std::string::npos, root_.read_file(std::string("/var/run/websession/") + id).find(kHash));

    // Each copy differs from the account in one respect only, so a wrong result points at the
    // field behind it.
    user upper = alice, type_2 = alice, rights = alice, first = alice, last = alice, name = alice,
         slot = alice, type_3 = alice, disabled = alice;
    // toupper leaves the digits as they are, so only the letters of the hash change.
    for (char &c : upper.password)
        c = static_cast<char>(toupper(c));
    type_2.type = 2;
    rights.remoteSettings = 1;
    // The first digit goes from 5 to 6 and, below, the last from 9 to 8. Changes at both ends show
    // that the stamp covers more than a part of the hash.
    first.password[0] = '6';
    last.password[31] = '8';
    // Only the case changes, so names must match exactly, unlike the hash.
    name.name[0] = 'A';
    slot.id = 2;
    type_3.type = 3;
    disabled.enable = 0;
    const struct Case {
        const char *what;
        const user &now;
        bool holds;
    } cases[] = {
        {"the same account", alice, true},
        {"the hash in upper case", upper, true},
        {"type 2", type_2, true},
        {"other rights", rights, true},
        {"a new first hash digit", first, false},
        {"a new last hash digit", last, false},
        {"another name", name, false},
        {"another slot", slot, false},
        {"type 3", type_3, false},
        {"disabled", disabled, false},
    };
    char user_name[USER_NAME_LEN], stamp[SESSION_STAMP_LEN + 1];
    // Reads the name and the stamp back from the stored entry; the cases then hold that stamp
    // against the account in its changed forms.
    ASSERT_EQ(0, session_store_user(id, user_name, sizeof user_name, stamp));
    for (const Case &c : cases)
        EXPECT_EQ(c.holds, session_store_issued_for(id, stamp, c.now)) << c.what;
    // The stamp is keyed by its session's id.
    EXPECT_FALSE(session_store_issued_for(other, stamp, alice));
}

TEST_F(SessionStore, ConcurrentAddsFromSeveralProcessesAllLand)
{
    // An account per process, each below its bound.
    const int procs = 4, per = 25;
    // If an account reached its bound, its older sessions would be ended and the file count at the
    // end would fall short.
    static_assert(per < SESSION_USER_MAX, "every session stays");
    for (int p = 0; p < procs; ++p) {
        if (fork() == 0) {
            const std::string name = "u" + std::to_string(p);
            for (int i = 0; i < per; ++i) {
                char id[33];
                get_session_id(id);
                // A failed expectation in a child would not reach the parent's test result, so the
                // child reports through its exit status.
                if (add(id, name.c_str()) != 0 || !session_store_is_live(id))
                    _exit(1);
            }
            // _exit runs no destructors or exit handlers, so a child does not tear down the
            // fixture that the parent still uses.
            _exit(0);
        }
    }
    for (int p = 0; p < procs; ++p) {
        int st = 0;
        wait(&st);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    auto names = root_.list("/var/run/websession");
    // 4 * 25 sessions and the lock file make 101 names.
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
    // This fixture does not save the registry, so the test does it here and puts it back at the
    // end.
    const web_res_registry saved = g_web_res_registry;
    memset(&g_web_res_registry, 0, sizeof g_web_res_registry);
    const web_res rows[] = {
        {"/1000", served_handler, WEB_PUBLIC},
        {"/1018", served_handler, WEB_PUBLIC},
        {"/json", served_handler, WEB_PUBLIC},
        {"/6100", served_handler, WEB_SESSION},
    };
    ASSERT_EQ(0, WebResRegister(rows, 4));
    const user admin = account("admin", 0);
    // A live session is not enough: the check also needs the account in the database. The record
    // goes into slot 0 to agree with the account's id of 0, since a session does not hold for
    // another slot.
    DbSeed(root_).record("user", 0, admin);
    char id[33];
    get_session_id(id);
    session_store_add(id, admin);
    // Three cookies with the same valid id: in the middle of others, at the end without a
    // semicolon, and under a longer name that merely ends in sessionId. The last must not pass, so
    // a plain substring search would be wrong.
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
        // The pointer goes into the case's own string, which lives until the test returns.
        cgiCookie = c.cookie.c_str();
        EXPECT_EQ(c.served, cgiCheckSession()) << c.path << " " << c.cookie;
    }
    g_web_res_registry = saved;
}

// SipHash-2-4 against the reference vectors of its paper: the key 00 01 .. 0f
// and the messages 00 01 02 .. of 0 to 63 bytes. Stamps are compared only
// with stamps of the same code, which a wrong round or padding passes.
TEST_F(SessionStore, StampDigestGivesTheReferenceVectors)
{
    static const uint64_t expected[64] = {
        0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL,
        0xcf2794e0277187b7ULL, 0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL,
        0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL, 0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL,
        0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL, 0xa129ca6149be45e5ULL,
        0x3f2acc7f57c29bdbULL, 0x699ae9f52cbe4794ULL, 0x4bc1b3f0968dd39cULL, 0xbb6dc91da77961bdULL,
        0xbed65cf21aa2ee98ULL, 0xd0f2cbb02e3b67c7ULL, 0x93536795e3a33e88ULL, 0xa80c038ccd5ccec8ULL,
        0xb8ad50c6f649af94ULL, 0xbce192de8a85b8eaULL, 0x17d835b85bbb15f3ULL, 0x2f2e6163076bcfadULL,
        0xde4daaaca71dc9a5ULL, 0xa6a2506687956571ULL, 0xad87a3535c49ef28ULL, 0x32d892fad841c342ULL,
        0x7127512f72f27cceULL, 0xa7f32346f95978e3ULL, 0x12e0b01abb051238ULL, 0x15e034d40fa197aeULL,
        0x314dffbe0815a3b4ULL, 0x027990f029623981ULL, 0xcadcd4e59ef40c4dULL, 0x9abfd8766a33735cULL,
        0x0e3ea96b5304a7d0ULL, 0xad0c42d6fc585992ULL, 0x187306c89bc215a9ULL, 0xd4a60abcf3792b95ULL,
        0xf935451de4f21df2ULL, 0xa9538f0419755787ULL, 0xdb9acddff56ca510ULL, 0xd06c98cd5c0975ebULL,
        0xe612a3cb9ecba951ULL, 0xc766e62cfcadaf96ULL, 0xee64435a9752fe72ULL, 0xa192d576b245165aULL,
        0x0a8787bf8ecb74b2ULL, 0x81b3e73d20b49b6fULL, 0x7fa8220ba3b2eceaULL, 0x245731c13ca42499ULL,
        0xb78dbfaf3a8d83bdULL, 0xea1ad565322a1a0bULL, 0x60e61c23a3795013ULL, 0x6606d7e446282b93ULL,
        0x6ca4ecb15c5f91e1ULL, 0x9f626da15c9625f3ULL, 0xe51b38608ef25f57ULL, 0x958a324ceb064572ULL,
    };
    // The key bytes are read as two little-endian words: byte 00 is the lowest of k0 and byte 08
    // the lowest of k1.
    const uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    std::string message;
    for (size_t n = 0; n < 64; ++n) {
        // The digest is taken before the next byte is added, so at n the message holds bytes 0 to
        // n-1 and expected[0] belongs to the empty message. The lengths 0 to 63 cover each
        // possible remainder of an 8-byte block.
        EXPECT_EQ(expected[n], session_store_siphash(k0, k1, message)) << n << " bytes";
        message += static_cast<char>(n);
    }
}

} // namespace
