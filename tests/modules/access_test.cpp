// The access check through webcgi: an administrator (type 0) and an operator
// (type 2) whose remote rights each case sets; refused requests get no
// output, change nothing, send nothing and leave a line in the debug log.
#include "page_requests.h"
#include "registry_rows.h"
#include "user_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kLog[] = "/mnt/nand/cgi_log.txt";

// The operator with each of its twenty rights set to `value`.
user operator_with_rights(int32_t value)
{
    user u = make_user(2, "op", kHash, 2);
    int32_t *rights = &u.localLiveView;
    for (int i = 0; i < 20; ++i)
        rights[i] = value;
    return u;
}

// The operator with every right 0 but the one given (nullptr: none).
user make_operator(int32_t user::*right = nullptr)
{
    user u = operator_with_rights(0);
    if (right)
        u.*right = 1;
    return u;
}

struct AccessRun {
    CgiResult result;
    std::vector<JournalEntry> journal;
    std::string log;
    bool body_untouched;
};

// A fresh root holding the administrator (id 0) and `op` (when given), the
// fake profile tool and a running daemon.
struct AccountsRoot {
    explicit AccountsRoot(const user *op)
    {
        seed_user(root, make_user(0, "admin", kHash, 0));
        if (op)
            seed_user(root, *op);
        root.add_fake("kxprofile");
        EXPECT_TRUE(daemon.start());
    }
    // `req` with the session cookie of `as`.
    CgiRequest as(const std::string &name, CgiRequest req) const
    {
        req.cookie = session_cookie(root, name);
        return req;
    }

    TestRoot root;
    DaemonHarness daemon{root};
};

// One request in a fresh AccountsRoot; the session is the one of `as`.
AccessRun run_as(const user &op, const std::string &as, CgiRequest req,
           const std::vector<std::pair<std::string, std::string>> &headers = {})
{
    AccountsRoot a(&op);
    TestRoot &root = a.root;
    DaemonHarness &daemon = a.daemon;
    req = a.as(as, req);
    // What the pages wait for does not matter here, only whether they run.
    req.env.emplace_back("NVR_TIME_SCALE", kSilentWaits);
    for (const auto &h : headers)
        req.env.push_back(h);
    AccessRun r;
    r.result = cgi_run(root, req);
    r.body_untouched = r.result.stdin_untouched(req);
    daemon.stop();
    r.journal = daemon.journal();
    r.log = root.exists(kLog) ? root.read_file(kLog) : "";
    return r;
}

bool refused(const AccessRun &r)
{
    return r.result.out.empty() && r.journal.empty() && r.log.find("refused") != std::string::npos;
}

CgiRequest upload(const std::string &path)
{
    return page_upload(path, "file.bin", "data");
}

// What each right of a row is held by: the account's remote right (nullptr:
// administrators alone).
const struct {
    web_access access;
    int32_t user::*right;
} kRights[] = {
    {WEB_ADMIN, nullptr},
    {WEB_RIGHT_SHUTDOWN, &user::remoteShutdown},
    {WEB_RIGHT_SETTINGS, &user::remoteSettings},
    {WEB_RIGHT_CAMERA, &user::remoteCamera},
    {WEB_RIGHT_EVENT, &user::remoteEvent},
    {WEB_RIGHT_SMART_ANALYSIS, &user::remoteSmartAnalysis},
    {WEB_RIGHT_STORAGE, &user::remoteStorage},
    {WEB_RIGHT_LIVE_VIEW, &user::remoteLiveView},
    {WEB_RIGHT_PLAYBACK, &user::remotePlayback},
    {WEB_RIGHT_RETRIEVE, &user::remoteRetrieve},
};

// The paths of the registry's rows that need `access`.
std::vector<std::string> rows_needing(web_access access)
{
    std::vector<std::string> paths;
    for (const web_res *row : registered_rows())
        if (web_res_access(*row) == access)
            paths.push_back(row->path);
    return paths;
}

// The access check comes before the body is read: any request of the row
// is judged alike, and a page that is served reads "{}".
CgiRequest any_request(const std::string &path)
{
    return page_post(path, "{}");
}

// The access check's own line for a refused row.
std::string refusal_of(const std::string &path)
{
    return "refused " + path + ": the account lacks the right";
}

// Every row that needs `access` refuses an operator that holds every right
// but the row's own (changing nothing, sending nothing, reading no body),
// and serves an operator holding that right alone, or for an
// administrator's row the administrator.
void expect_rows_need(web_access access)
{
    const auto held = std::find_if(std::begin(kRights), std::end(kRights),
                                   [&](const auto &r) { return r.access == access; });
    ASSERT_NE(std::end(kRights), held);
    const std::vector<std::string> paths = rows_needing(access);
    ASSERT_FALSE(paths.empty());
    // Refused requests change nothing, so one root serves every row.
    AccountsRoot a(nullptr);
    TestRoot &root = a.root;
    user op = operator_with_rights(1);
    if (held->right)
        op.*held->right = 0;
    seed_user(root, op);
    for (const std::string &path : paths) {
        const CgiRequest req = a.as("op", any_request(path));
        const size_t log_before = root.exists(kLog) ? root.read_file(kLog).size() : 0;
        CgiResult r = cgi_run(root, req);
        const std::string log = root.exists(kLog) ? root.read_file(kLog).substr(log_before) : "";
        EXPECT_EQ("", r.out) << path;
        EXPECT_NE(std::string::npos, log.find(refusal_of(path))) << path << ": " << log;
        EXPECT_TRUE(r.stdin_untouched(req)) << path;
    }
    a.daemon.stop();
    EXPECT_TRUE(a.daemon.journal().empty());
    EXPECT_FALSE(root.exists("/tmp/kxprofile.log"));
    for (const std::string &path : paths) {
        AccessRun r = held->right ? run_as(make_operator(held->right), "op", any_request(path))
                                  : run_as(make_operator(), "admin", any_request(path));
        EXPECT_EQ(std::string::npos, r.log.find("refused " + path)) << path << ": " << r.log;
    }
}

// Each right's rows are tried below; the other rows need nothing, a
// session (their site is tried below), or are an account's own.
TEST(Access, EveryRowsRightIsTried)
{
    for (const web_res *row : registered_rows()) {
        const web_access access = web_res_access(*row);
        const bool tried = std::any_of(std::begin(kRights), std::end(kRights),
                                       [&](const auto &r) { return r.access == access; });
        EXPECT_TRUE(tried || access == WEB_PUBLIC || access == WEB_SESSION || access == WEB_OWN_ACCOUNT)
            << row->path << " needs " << web_access_name(access);
    }
}

// One test per right: each stays well within the time-out of a loaded
// sanitizer run.
TEST(Access, AdministratorRowsNeedAnAdministrator)
{
    expect_rows_need(WEB_ADMIN);
}

TEST(Access, ShutdownRowsNeedTheShutdownRight)
{
    expect_rows_need(WEB_RIGHT_SHUTDOWN);
}

TEST(Access, SettingsRowsNeedTheSettingsRight)
{
    expect_rows_need(WEB_RIGHT_SETTINGS);
}

TEST(Access, CameraRowsNeedTheCameraRight)
{
    expect_rows_need(WEB_RIGHT_CAMERA);
}

TEST(Access, EventRowsNeedTheEventRight)
{
    expect_rows_need(WEB_RIGHT_EVENT);
}

TEST(Access, AnalyticsRowsNeedTheSmartAnalysisRight)
{
    expect_rows_need(WEB_RIGHT_SMART_ANALYSIS);
}

TEST(Access, StorageRowsNeedTheStorageRight)
{
    expect_rows_need(WEB_RIGHT_STORAGE);
}

TEST(Access, LiveViewRowsNeedTheLiveViewRight)
{
    expect_rows_need(WEB_RIGHT_LIVE_VIEW);
}

TEST(Access, PlaybackRowsNeedThePlaybackRight)
{
    expect_rows_need(WEB_RIGHT_PLAYBACK);
}

TEST(Access, RetrieveRowsNeedTheRetrieveRight)
{
    expect_rows_need(WEB_RIGHT_RETRIEVE);
}

TEST(Access, RightsAreReadAtEveryRequest)
{
    const user op = make_operator();
    AccountsRoot a(&op);
    const CgiRequest req = a.as("op", page_get("/1004"));
    EXPECT_EQ("", cgi_run(a.root, req).out);
    seed_user(a.root, make_operator(&user::remoteShutdown));
    EXPECT_EQ(TEXT_HEADER "OK", cgi_run(a.root, req).out);
}

// Each kind of escalation an operator holding every remote right might try.
TEST(Access, OperatorCannotRaiseItself)
{
    const user op = operator_with_rights(1);
    struct Case {
        const char *what;
        CgiRequest request;
    } cases[] = {
        {"adds an administrator",
         page_post("/6071", R"({"name":"boss","password":")" + std::string(kOtherHash) +
                                R"(","type":0,"permission":0,"remotePermission":0})")},
        {"raises its own type", page_post("/6072", R"({"id":2,"type":0})")},
        {"raises its own rights", page_post("/6072", R"({"id":2,"remoteShutdown":5})")},
        {"sets its password and type at once",
         page_post("/6072", R"({"id":2,"type":0,"password":")" + std::string(kOtherHash) + "\"}")},
        {"changes another's password",
         page_post("/6072", R"({"id":0,"password":")" + std::string(kOtherHash) + "\"}")},
        {"imports a configuration", upload("/1008")},
    };
    for (const Case &c : cases) {
        AccountsRoot a(&op);
        const TestRoot &root = a.root;
        EXPECT_EQ("", cgi_run(root, a.as("op", c.request)).out) << c.what;
        a.daemon.stop();
        EXPECT_TRUE(a.daemon.journal().empty()) << c.what;
        DbSeed db(root);
        EXPECT_EQ(0, db.read<user>("user", 0)->type) << c.what;
        EXPECT_STREQ(kHash, db.read<user>("user", 0)->password) << c.what;
        EXPECT_EQ(2, db.read<user>("user", 2)->type) << c.what;
        EXPECT_EQ(1, db.read<user>("user", 2)->remoteShutdown) << c.what;
        EXPECT_STREQ(kHash, db.read<user>("user", 2)->password) << c.what;
        EXPECT_FALSE(db.read<user>("user", 1)) << c.what;
        EXPECT_FALSE(root.exists("/tmp/kxprofile.log")) << c.what;
    }
}

TEST(Access, OperatorChangesItsOwnPassword)
{
    const user op = make_operator();
    // Alone, or in the whole object as the account list shows it.
    std::string whole = R"({"id":2,"enable":1,"name":"op","password":")" + std::string(kOtherHash) +
                        R"(","type":2,"permission":77,"remotePermission":88,"localLiveView":0,)"
                        R"("remoteliveview":"0011","remoteShutdown":0})";
    for (const std::string &body :
         {R"({"id":2,"password":")" + std::string(kOtherHash) + "\"}", whole}) {
        AccountsRoot a(&op);
        EXPECT_EQ(TEXT_HEADER "OK", cgi_run(a.root, a.as("op", page_post("/6072", body))).out) << body;
        std::optional<user> stored = DbSeed(a.root).read<user>("user", 2);
        ASSERT_TRUE(stored);
        EXPECT_STREQ(kOtherHash, stored->password);
        EXPECT_EQ(2, stored->type);
    }
}

TEST(Access, SessionOfAClearedAccountEnds)
{
    const user op = make_operator();
    AccountsRoot a(&op);
    const TestRoot &root = a.root;
    const CgiRequest req = a.as("op", page_get("/6070"));
    EXPECT_NE("", cgi_run(root, req).out);
    user cleared;
    memset(&cleared, 0, sizeof cleared);
    cleared.id = 2;
    seed_user(root, cleared);   // as a restore or an import leaves it
    EXPECT_EQ("", cgi_run(root, req).out);
    EXPECT_EQ(1u, root.list("/var/run/websession").size()) << "only the lock is left";
    // The session is gone: an account of that name made later does not revive it.
    seed_user(root, make_operator());
    EXPECT_EQ("", cgi_run(root, req).out);
}

// The check decides on the account as it is stored now, whoever stored it
// (a page, a restore, an import): a session holds while its account keeps
// the name and password it was issued for and may still log in. A session
// of an account made type 3 or given a new password was once served on.
TEST(Access, SessionHoldsWhileTheLoginWouldAcceptItsAccount)
{
    const user op = make_operator();
    user other_rights = op, type_1 = op, upper_hash = op, type_3 = op, new_password = op;
    other_rights.remoteEvent = 1;
    type_1.type = 1;
    for (char &c : upper_hash.password)
        c = static_cast<char>(toupper(c));
    type_3.type = 3;
    snprintf(new_password.password, sizeof new_password.password, "%s", kOtherHash);
    const struct Case {
        const char *what;
        const user &stored;
        bool served;
    } cases[] = {
        {"other rights", other_rights, true},
        {"type 1", type_1, true},
        {"the hash in upper case", upper_hash, true},
        {"type 3", type_3, false},
        {"a new password", new_password, false},
    };
    AccountsRoot a(&op);
    const TestRoot &root = a.root;
    for (const Case &c : cases) {
        seed_user(root, op);
        const CgiRequest req = a.as("op", page_get("/6070"));
        seed_user(root, c.stored);
        EXPECT_EQ(c.served, cgi_run(root, req).out != "") << c.what;
        // An ended session stays ended when the account is as it was.
        seed_user(root, op);
        EXPECT_EQ(c.served, cgi_run(root, req).out != "") << c.what;
    }
}

// A database that cannot be read says nothing of the account: the request
// is refused and the session lives on. A busy or damaged database fails at
// the look-up of the accounts' table ("lookup").
TEST(Access, AFailedAccountReadKeepsTheSession)
{
    AccountsRoot a(nullptr);
    const TestRoot &root = a.root;
    const CgiRequest req = a.as("admin", page_get("/6070"));
    for (const char *fault : {"read", "lookup:user"}) {
        CgiRequest failing = req;
        failing.env.emplace_back("NVR_KXDB_FAULT", fault);
        EXPECT_EQ("", cgi_run(root, failing).out) << fault;
        const std::string log = root.exists(kLog) ? root.read_file(kLog) : "";
        EXPECT_NE(std::string::npos, log.find("the session's account cannot be read")) << fault << log;
        EXPECT_EQ(std::string::npos, log.find("ended")) << fault << log;
        EXPECT_NE("", cgi_run(root, req).out) << fault;
    }
}

// A database that is missing for a moment, is empty or has lost its
// accounts' table says nothing of the account either: the request is
// refused, makes no database, and the session is served again once the
// database is back. The request once made an empty database in its place
// and ended the session.
TEST(Access, AnUnreadableDatabaseKeepsTheSessionAndMakesNoDatabase)
{
    AccountsRoot a(nullptr);
    const TestRoot &root = a.root;
    const std::string db = root.path(KXDB_PATH);
    auto move_files = [&](const std::string &from, const std::string &to) {
        for (const char *part : {"", "-wal", "-shm"})
            rename((from + part).c_str(), (to + part).c_str());
    };
    const std::string away = db + ".away";
    const struct Case {
        const char *what;
        std::function<void()> make, put_back;
    } cases[] = {
        {"no database", [&] { move_files(db, away); }, [&] { move_files(away, db); }},
        {"an empty file",
         [&] {
             move_files(db, away);
             root.write_file(KXDB_PATH, "");
         },
         [&] {
             unlink(db.c_str());
             move_files(away, db);
         }},
        {"no accounts' table",
         [&] {
             sqlite3 *h = nullptr;
             ASSERT_EQ(SQLITE_OK, sqlite3_open(db.c_str(), &h));
             EXPECT_EQ(SQLITE_OK, sqlite3_exec(h, "DROP TABLE user", nullptr, nullptr, nullptr));
             sqlite3_close(h);
         },
         [&] { seed_user(root, make_user(0, "admin", kHash, 0)); }},
    };
    for (const Case &c : cases) {
        const CgiRequest req = a.as("admin", page_get("/6070"));
        const size_t logged = root.exists(kLog) ? root.read_file(kLog).size() : 0;
        c.make();
        struct stat before, after;
        const bool was_there = stat(db.c_str(), &before) == 0;
        EXPECT_EQ("", cgi_run(root, req).out) << c.what;
        const bool is_there = stat(db.c_str(), &after) == 0;
        EXPECT_EQ(was_there, is_there) << c.what << ": the request made a database";
        if (was_there && is_there) {
            EXPECT_EQ(before.st_size, after.st_size) << c.what;
        }
        const std::string log = root.exists(kLog) ? root.read_file(kLog).substr(logged) : "";
        EXPECT_NE(std::string::npos, log.find("the session's account cannot be read")) << c.what << log;
        EXPECT_EQ(std::string::npos, log.find("ended")) << c.what << log;
        c.put_back();
        EXPECT_NE("", cgi_run(root, req).out) << c.what;
    }
}

TEST(Access, ChangingRequestsFromAnotherSiteAreRefused)
{
    const CgiRequest change = page_post("/1017", R"({"logRetention":0,"photoRetention":0})");
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> headers;
        bool served;
    } cases[] = {
        {"no such header", {}, true},
        {"matching Origin", {{"HTTP_ORIGIN", "http://192.168.1.10"}}, true},
        {"matching Origin with the default port", {{"HTTP_ORIGIN", "http://192.168.1.10:80"}}, true},
        {"matching Referer", {{"HTTP_REFERER", "http://192.168.1.10/html/index.html"}}, true},
        {"same origin", {{"HTTP_SEC_FETCH_SITE", "same-origin"}, {"HTTP_ORIGIN", "http://192.168.1.10"}},
         true},
        {"foreign Origin", {{"HTTP_ORIGIN", "http://evil.example"}}, false},
        {"Origin null", {{"HTTP_ORIGIN", "null"}}, false},
        {"Origin of another port", {{"HTTP_ORIGIN", "http://192.168.1.10:8080"}}, false},
        {"Origin of another scheme", {{"HTTP_ORIGIN", "https://192.168.1.10"}}, false},
        {"host as a prefix", {{"HTTP_ORIGIN", "http://192.168.1.100"}}, false},
        {"foreign Referer", {{"HTTP_REFERER", "http://evil.example/?http://192.168.1.10"}}, false},
        {"foreign Origin beats a matching Referer",
         {{"HTTP_ORIGIN", "http://evil.example"}, {"HTTP_REFERER", "http://192.168.1.10/"}}, false},
        {"cross-site fetch", {{"HTTP_SEC_FETCH_SITE", "cross-site"}}, false},
        {"same-site fetch", {{"HTTP_SEC_FETCH_SITE", "same-site"}}, false},
    };
    for (const Case &c : cases) {
        AccessRun r = run_as(make_operator(), "admin", change, c.headers);
        if (c.served) {
            EXPECT_EQ(TEXT_HEADER "OK", r.result.out) << c.what;
        } else {
            EXPECT_TRUE(refused(r)) << c.what << ": " << r.result.out;
        }
    }
}

// Pages that only read act too: /7081 repairs the HTTPS switch, /2008 and
// /1005 rewrite rows, /2006 starts a scan. No row with a session answers
// another site; the recorder's own pages are of this site.
TEST(Access, SessionRowsFromAnotherSiteAreRefused)
{
    const CgiRequest rows[] = {page_get("/1016"), page_get("/7081"), page_get("/2008"),
                               page_get("/1005"), page_post("/2006", "{}")};
    for (const CgiRequest &req : rows) {
        AccessRun foreign = run_as(make_operator(), "op", req, {{"HTTP_ORIGIN", "http://evil.example"}});
        EXPECT_TRUE(refused(foreign)) << req.path_info << ": " << foreign.result.out;
        AccessRun own = run_as(make_operator(), "op", req, {{"HTTP_ORIGIN", "http://192.168.1.10"}});
        EXPECT_EQ(std::string::npos, own.log.find("refused")) << req.path_info << own.log;
    }
}

TEST(Access, WritingKeywordOptionsNeedAnAdministratorOfThisSite)
{
    struct Case {
        const char *what;
        std::string as;
        std::string query;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string want;
    } cases[] = {
        {"operator reads the version", "op", "softversion", {}, TEXT_HEADER "7x.7.0.9"},
        {"operator sets an option", "op", "decode=1", {}, ""},
        {"operator reads, then sets", "op", "softversion=1&decode=1", {}, ""},
        {"operator resets the branding", "op", "oemclean", {}, ""},
        {"administrator sets an option", "admin", "decode=1", {}, TEXT_HEADER "OK"},
        {"administrator from another site", "admin", "decode=1",
         {{"HTTP_ORIGIN", "http://evil.example"}}, ""},
    };
    for (const Case &c : cases) {
        AccessRun r = run_as(operator_with_rights(1), c.as, page_get("/vb.htm", c.query), c.headers);
        EXPECT_EQ(c.want, r.result.out) << c.what;
        EXPECT_TRUE(r.journal.empty()) << c.what;
    }
}

} // namespace
