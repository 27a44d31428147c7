// The access check through webcgi: an administrator (type 0) and an operator
// (type 2) whose remote rights each case sets; refused requests get no
// output, change nothing, send nothing and leave a line in the debug log.
#include "page_requests.h"
#include "user_fixture.h"

#include <gtest/gtest.h>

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

struct RowCase {
    CgiRequest request;
    int32_t user::*right;   // nullptr: administrators only
};

// Every system row that needs more than a session, with a request the page
// accepts far enough to act on it.
std::vector<RowCase> system_rows()
{
    const auto settings = &user::remoteSettings;
    return {
        {page_post("/1001", "{}"), settings},
        {page_post("/1012", R"({"hostName":"nvr","deviceId":3})"), settings},
        {page_post("/6081", "{}"), settings},
        {page_post("/1017", R"({"logRetention":0,"photoRetention":0})"), settings},
        {upload("/1019"), settings},
        {page_post("/ipc", R"({"startip":"10.0.0.1","chnNum":1,"chnFre":1})"), settings},
        {page_post("/1031", "{}"), settings},
        {page_get("/6075"), settings},
        {page_get("/6076"), settings},
        {page_post("/1033", "{}"), settings},
        {page_post("/6301", "{}"), settings},
        {upload("/6321"), settings},
        {page_post("/6322", "{}"), settings},
        {page_post("/6323", R"({"idMask":1})"), settings},
        {page_post("/6324", R"({"id":1,"name":"a"})"), settings},
        {page_post("/6325", R"({"id":1})"), settings},
        {page_get("/1004"), &user::remoteShutdown},
        {page_post("/1006", "{}"), nullptr},
        {page_get("/1007"), nullptr},
        {upload("/1008"), nullptr},
        {upload("/1010"), nullptr},
        {page_get("/1013"), nullptr},
        {page_post("/6071", R"({"name":"x","password":")" + std::string(kOtherHash) +
                                R"(","type":0,"permission":0,"remotePermission":0})"),
         nullptr},
        {page_post("/6073", R"({"id":5,"type":2})"), nullptr},
        {page_get("/6077"), nullptr},
        {upload("/oem"), nullptr},
        {upload("/6082"), nullptr},
        {page_get("/6084"), nullptr},
        {page_post("/6083", R"({"chnid":1})"), nullptr},
        {page_post("/6085", R"({"type":0,"url":"x"})"), nullptr},
        {page_post("/6086", R"({"type":0})"), nullptr},
        {page_get("/6088"), nullptr},
        {page_get("/1034"), nullptr},
        {page_get("/6310"), nullptr},
        {page_get("/6311", "/tmp/x"), nullptr},
    };
}

// Every camera row that changes a slot or a camera.
std::vector<RowCase> camera_rows()
{
    const auto camera = &user::remoteCamera;
    const std::string slot = R"({"id":1,"name":"a","enable":1,"camProtocol":7,"transmitProtocol":0})";
    const std::string test = R"({"ipAddr":"10.0.0.9","managePort":80,"camProtocol":0})";
    return {
        {page_post("/2003", slot), camera},
        {page_post("/2004", slot), camera},
        {page_post("/2005", R"({"chnid":1})"), camera},
        {page_post("/2011", R"({"macAddr":"m","oldIpcAddr":"a","newIpcAddr":"b","netmask":"n",)"
                            R"("gateway":"g","primaryDNS":"d","port":80,"username":"u","password":"p",)"
                            R"("protocol":0})"),
         camera},
        {page_post("/2014", test), camera},
        {page_post("/2015", test), camera},
        {page_post("/2017", R"({"id":1,"userName":"u","password":"p"})"), camera},
        {page_post("/2024", R"({"id":1,"httpname":"h","key":"k","value":"v"})"), camera},
        {page_post("/2031", R"({"id":1,"syncTime":1})"), camera},
        {page_post("/2032", R"({"cnt":1,"oIPCAddr":[{"macAddr":"m"}]})"), camera},
        {page_post("/2010", R"({"id":1,"mainFramerate":1,"mainBitrate":1,"subEnable":0,"audioEnable":0,)"
                            R"("mainResWidth":1,"mainResHeight":1})"),
         camera},
        {page_post("/2030", R"({"chans":[1]})"), camera},
        {page_post("/2020", R"({"channel":[1],"type":0})"), camera},
        {page_post("/2022", R"({"id":1,"type":0})"), camera},
        {page_post("/2038", R"({"channel":1,"id":0})"), camera},
        {page_post("/2040", R"({"cnt":1,"chnid":[1]})"), camera},
        {page_post("/2042", R"({"channel":[1]})"), camera},
        {page_post("/2044", R"({"channel":[1]})"), camera},
        {page_post("/2046", R"({"channel":[1]})"), camera},
        {page_post("/2047", R"({"cnt":1,"chnid":[1],"type":0})"), camera},
        {page_post("/2050", R"({"chan_id":1,"area_id":1})"), camera},
        {page_post("/2048", R"({"channel":1,"exposure":[]})"), camera},
        // Reads of the camera's own web pages: any of its URLs, under its login.
        {page_post("/2023", R"({"id":1,"pagename":"p","httpname":"h","key":"k"})"), camera},
        {page_post("/2068", R"({"chnid":1,"url":"/cgi-bin/set?reboot=1"})"), camera},
        // A command text for the local display program, and camera firmware.
        {page_post("/2026", R"({"cmd":"x"})"), nullptr},
        {page_post("/2078", R"({"chnMask":"1","resetMask":"0","fileSize":1})"), nullptr},
        {page_get("/2079"), nullptr},
        {page_post("/2080", R"({"chnAry":[1],"reset":0,"url":"http://x/f.bin"})"), nullptr},
        {page_post("/2081", R"({"stop":1})"), nullptr},
        {page_post("/2082", "{}"), nullptr},
    };
}

// The network rows that change settings.
std::vector<RowCase> network_rows()
{
    const auto settings = &user::remoteSettings;
    return {
        {page_post("/7001", R"({"ntpEnable":1,"dstEnable":0,"timeZone":"GMT","timeZoneName":"UTC",)"
                            R"("syncEnable":0,"syncInterval":0,"syncPc":0})"),
         settings},
        {page_post("/7041", R"({"mode":1})"), settings},
        {page_get("/7043"), settings},
        {page_post("/7051", R"({"enableSsh":0,"sshPort":22,"httpPort":80,"rtspPort":554,)"
                            R"("servicePort":6036,"enableMsg":0})"),
         settings},
        {page_post("/7091", "{}"), settings},
        {page_post("/7096", "{}"), settings},
        {page_post("/7034", "{}"), settings},
    };
}

// Every row refuses an operator that holds every right but the row's own.
void expect_refused_without_the_right(const std::vector<RowCase> &rows)
{
    // Refused requests change nothing, so one root serves every row.
    AccountsRoot a(nullptr);
    TestRoot &root = a.root;
    for (const RowCase &c : rows) {
        // Even holding every other right.
        user op = operator_with_rights(1);
        if (c.right)
            op.*c.right = 0;
        seed_user(root, op);
        const CgiRequest req = a.as("op", c.request);
        const size_t log_before = root.exists(kLog) ? root.read_file(kLog).size() : 0;
        CgiResult r = cgi_run(root, req);
        const std::string log = root.exists(kLog) ? root.read_file(kLog).substr(log_before) : "";
        EXPECT_EQ("", r.out) << c.request.path_info;
        EXPECT_NE(std::string::npos, log.find("refused")) << c.request.path_info;
        if (c.request.method == "POST") {
            EXPECT_TRUE(r.stdin_untouched(req)) << c.request.path_info;
        }
    }
    a.daemon.stop();
    EXPECT_TRUE(a.daemon.journal().empty());
    EXPECT_FALSE(root.exists("/tmp/kxprofile.log"));
}

// Every row serves an operator with the row's right, or the administrator.
void expect_served_with_the_right(const std::vector<RowCase> &rows)
{
    for (const RowCase &c : rows) {
        AccessRun r = c.right ? run_as(make_operator(c.right), "op", c.request)
                        : run_as(make_operator(), "admin", c.request);
        EXPECT_EQ(std::string::npos, r.log.find("refused")) << c.request.path_info << r.log;
    }
}

// One test per module and kind: each stays well within the time-out of a
// loaded sanitizer run.
TEST(Access, SystemRowsRefuseTheOperatorWithoutTheRight)
{
    expect_refused_without_the_right(system_rows());
}

TEST(Access, SystemRowsServeTheRightOrTheAdministrator)
{
    expect_served_with_the_right(system_rows());
}

TEST(Access, NetworkRowsRefuseTheOperatorWithoutTheRight)
{
    expect_refused_without_the_right(network_rows());
}

TEST(Access, NetworkRowsServeTheRightOrTheAdministrator)
{
    expect_served_with_the_right(network_rows());
}

TEST(Access, CameraRowsRefuseTheOperatorWithoutTheRight)
{
    expect_refused_without_the_right(camera_rows());
}

TEST(Access, CameraRowsServeTheRightOrTheAdministrator)
{
    expect_served_with_the_right(camera_rows());
}

// The changing rows of the alarm and video modules need remoteEvent.
TEST(Access, EventRowsNeedTheEventRight)
{
    const char *paths[] = {"/6022", "/6023", "/6025", "/6027", "/6029", "/6033", "/6062",
                           "/6063", "/6064", "/6160", "/6162", "/6163", "/6164", "/6012", "/6013",
                           "/6016", "/6017", "/6112", "/6113", "/6114", "/6117", "/6118", "/6119",
                           "/6121", "/6122", "/6123", "/6125", "/6126", "/6127", "/6152", "/6159",
                           "/6165", "/6167", "/6170", "/6175", "/6177", "/6178", "/6095"};
    AccountsRoot a(nullptr);
    user op = operator_with_rights(1);
    op.remoteEvent = 0;
    seed_user(a.root, op);
    for (const char *path : paths)
        EXPECT_EQ("", cgi_run(a.root, a.as("op", page_post(path, "{}"))).out) << path;
    a.daemon.stop();
    EXPECT_TRUE(a.daemon.journal().empty());
    AccessRun served = run_as(make_operator(&user::remoteEvent), "op",
                              page_post("/6160", R"({"type":1,"chn_id":0})"));
    EXPECT_EQ(std::string::npos, served.log.find("refused")) << served.log;
}

// Every storage row that needs more than a session, with a request the page
// acts on; each needs remoteStorage.
std::vector<CgiRequest> storage_rows()
{
    return {
        page_post("/6101", R"({"portId":1,"property":1})"),
        page_post("/6102", "3"),
        page_post("/6104", R"({"id":10,"enable":1,"level":1,"sata_cnt":2,"sata_port":6})"),
        page_post("/6105", "10"),
        page_post("/6106", R"({"port":1,"hotflag":1})"),
        page_post("/6107", R"({"diskport":1,"raidport":10})"),
        page_post("/6109", "1"),
        page_post("/6200", R"({"num":1,"port":[5]})"),
        page_post("/6201", R"({"num":1,"port":[5]})"),
        page_post("/6202", R"({"port":5,"serverAddr":"10.0.0.9"})"),
        page_post("/6203", R"({"port":5,"type":3})"),
        page_post("/6204", R"({"mode":1})"),
        page_post("/6207", R"({"port":2,"hddType":1})"),
        page_post("/6209", R"({"enable":1})"),
        page_post("/6210", R"({"group_enable":0})"),
        page_post("/6221", R"({"stopBackup":1})"),
        page_post("/6224", R"({"port":1})"),
        page_get("/6226"),
    };
}

TEST(Access, StorageRowsNeedTheStorageRight)
{
    for (const CgiRequest &req : storage_rows()) {
        user op = operator_with_rights(1);
        op.remoteStorage = 0;
        AccessRun without = run_as(op, "op", req);
        EXPECT_TRUE(refused(without)) << req.path_info << ": " << without.result.out;
        AccessRun with = run_as(make_operator(&user::remoteStorage), "op", req);
        EXPECT_EQ(std::string::npos, with.log.find("refused")) << req.path_info << with.log;
    }
}

// A packet capture hands out the network's traffic and its download
// deletes files: an operator with every right is refused, nothing runs.
TEST(Access, PacketCaptureNeedsAnAdministrator)
{
    const CgiRequest requests[] = {
        page_post("/8005", R"({"nic":"lo","mntPath":"/mnt/hdd1"})"),
        page_get("/8006"),
        page_get("/8007", "/mnt/hdd1/tqpcap-20240307090503"),
    };
    for (const CgiRequest &req : requests) {
        AccessRun r = run_as(operator_with_rights(1), "op", req);
        EXPECT_TRUE(refused(r)) << req.path_info << ": " << r.result.out;
    }
}

// The changing analytics action pages need remoteSmartAnalysis.
TEST(Access, AnalyticsActionRowsNeedTheSmartAnalysisRight)
{
    for (const CgiRequest &req : {page_post("/6149", R"({"chnid":1,"event":2,"interval":3})"),
                                  page_post("/6150", R"({"channel":1,"event":2,"type":0})")}) {
        user op = operator_with_rights(1);
        op.remoteSmartAnalysis = 0;
        AccessRun without = run_as(op, "op", req);
        EXPECT_TRUE(refused(without)) << req.path_info << ": " << without.result.out;
        AccessRun with = run_as(make_operator(&user::remoteSmartAnalysis), "op", req);
        EXPECT_EQ(std::string::npos, with.log.find("refused")) << req.path_info << with.log;
    }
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
