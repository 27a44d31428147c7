// Every reply route of every module against a daemon that answers short (less
// than one record, or no payload at all) and one that stays silent: the page
// writes its error, and a short reply ends the wait at once. The short cases
// run in real time, so a page that waited out its budget instead would run
// into the test's time-out.
#include "cgi_ipc.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "network/network.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct RouteCase {
    int code;                  // the request whose reply the route prints
    CgiRequest request;        // a page that sends it
    std::string silent;        // the page's answer when the daemon stays silent
    std::string short_reply;   // ... when the reply is short
    std::vector<std::pair<std::string, std::string>> files;   // device files the page needs
};

const char kSearch[] = "{\"language\":\"en-US\",\"mainType\":4,\"subTypeArr\":[10],"
                       "\"startTime\":\"2024-01-15 08:30:00\",\"endTime\":\"2024-07-01 12:00:00\","
                       "\"curPageNum\":1,\"chnMask\":\"\",\"searchNoChn\":1}";
const char kExport[] = "{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],"
                       "\"startTime\":\"2024-01-15T08:30:00\",\"endTime\":\"2024-07-01T12:00:00\","
                       "\"curPageNum\":4,\"na\":1,\"ch\":\"0\"}";
const char kFailed[] = TEXT_HEADER "Failed";

std::vector<RouteCase> system_cases()
{
    return {
        {REQ_CHECK_ONLINE_UPGRADE, page_get("/6087"), TEXT_ERROR, JSON_ERROR, {}},
        {REQ_DOWNLOAD_ONLINE_UPGRADE, page_post("/6085", R"({"type":0,"url":"http://x/fw.bin"})"),
         TEXT_ERROR, JSON_ERROR, {}},
        {REQ_DELETE_ONLINE_UPGRADE, page_post("/6086", R"({"type":1})"), TEXT_ERROR, JSON_ERROR, {}},
        {REQ_CHANGE_POE_PASSWORD, page_get("/6075"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_UPGRADE_CAMERA, page_post("/6083", R"({"chnid":1})"), TEXT_ERROR, JSON_ERROR, {}},
        {REQ_CHECK_IPC_ONLINE_UPGRADE, page_post("/6089", R"({"ch":"1"})"), TEXT_ERROR, JSON_ERROR,
         {}},
        {REQ_GET_SYSTEM_INFO, page_get("/1009"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_LOG_DETAIL, page_post("/1021", R"({"mainTypeValue":4})"), TEXT_ERROR, TEXT_ERROR,
         {}},
        {REQ_EXPORT_LOG, page_post("/1003", kExport), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SEARCH_LOG, page_post("/1002", kSearch), JSON_ERROR, JSON_HEADER "ERROR", {}},
        {REQ_LOGIN_FROM_MAIL, page_get("/1018", "link"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_EXPORT_DIAGNOSIS, page_get("/6310"), kFailed, kFailed, {}},
        {REQ_GET_AUDIO_FILES, page_get("/6320"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_ADD_AUDIO_FILE,
         page_post("/6322", R"({"uploadName":"YWxhcm0ud2F2","name":"Door bell"})"), JSON_ERROR,
         JSON_ERROR, {{"/tmp/YWxhcm0ud2F2", "RIFF"}}},
        {REQ_DELETE_AUDIO_FILES, page_post("/6323", R"({"idMask":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_RENAME_AUDIO_FILE, page_post("/6324", R"({"id":1,"name":"a"})"), JSON_ERROR,
         JSON_ERROR, {}},
        {REQ_AUDIO_FILE_ACTION, page_post("/6325", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
    };
}

std::vector<RouteCase> network_cases()
{
    return {
        {REQ_SET_DEFAULT_ROUTE, page_post("/7096", R"({"defaultRoute":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_MULTICAST, page_post("/7034", R"({"enable":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_CHECK_IP_CONFLICT, page_post("/7070", R"({"ip":"192.168.1.30"})"), TEXT_ERROR,
         TEXT_ERROR, {}},
        {REQ_CHECK_IP_CONFLICT_DEV, page_post("/7071", R"({"dev":"eth0","ip":"192.168.1.30"})"),
         TEXT_ERROR, TEXT_ERROR, {}},
    };
}

struct ModuleRoutes {
    const char *name;
    const cgi_reply_routes &routes;
    std::vector<RouteCase> cases;
};

std::vector<ModuleRoutes> modules()
{
    return {{"system", system_reply_routes, system_cases()},
            {"network", network_reply_routes, network_cases()}};
}

TEST(ReplyRoutes, EveryRouteHasAPageCase)
{
    for (const ModuleRoutes &m : modules()) {
        std::set<int> covered;
        for (const RouteCase &c : m.cases)
            covered.insert(req_reply_code(c.code));
        for (size_t i = 0; i < m.routes.count; ++i)
            EXPECT_TRUE(covered.count(m.routes.rows[i].code)) << m.name << " route "
                                                               << m.routes.rows[i].code;
        EXPECT_EQ(m.routes.count, m.cases.size()) << m.name;
    }
}

uint32_t record_size(const cgi_reply_routes &routes, int code)
{
    for (size_t i = 0; i < routes.count; ++i)
        if (routes.rows[i].code == req_reply_code(code))
            return routes.rows[i].record_size;
    return 0;
}

class RouteRun : public PageTest {
protected:
    CgiResult run_case(const RouteCase &c, const DaemonScript &script, const char *scale)
    {
        for (const auto &f : c.files)
            root.write_file(f.first, f.second);
        EXPECT_TRUE(daemon.start(script));
        CgiRequest req = c.request;
        req.env.emplace_back("NVR_TIME_SCALE", scale);
        CgiResult r = run(req);
        daemon.stop();
        return r;
    }
};

TEST_F(RouteRun, ShortRepliesEndTheWaitWithThePagesError)
{
    for (const ModuleRoutes &m : modules()) {
        for (const RouteCase &c : m.cases) {
            const uint32_t size = record_size(m.routes, c.code);
            // One byte short of a record, and none at all.
            for (uint32_t len : {size - 1, 0u}) {
                if (len == 0 && size == 1)
                    continue;   // one byte short is no payload already
                CgiResult r = run_case(c, DaemonScript().reply(c.code, Bytes(len, 0x11)), "1");
                EXPECT_EQ(c.short_reply, r.out) << m.name << " " << c.request.path_info << " "
                                                << len << " bytes";
            }
        }
    }
}

TEST_F(RouteRun, SilentDaemonGivesThePagesError)
{
    for (const ModuleRoutes &m : modules())
        for (const RouteCase &c : m.cases)
            EXPECT_EQ(c.silent, run_case(c, DaemonScript().silent(c.code), "0.001").out)
                << m.name << " " << c.request.path_info;
}

} // namespace
