// Single settings of a camera's own web interface: the request record, the
// answers of the get and the set, and the pause of a rate-control change.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "page/ipc_param.h"
#include "req_codes.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using CameraParams = ScriptedPageTest;

camera_http_param_req expected(int id, const char *pagename, const char *key, const std::string &value,
                               int flag)
{
    camera_http_param_req r;
    memset(&r, 0, sizeof r);
    r.id = id;
    snprintf(r.pagename, sizeof r.pagename, "%s", pagename);
    snprintf(r.httpname, sizeof r.httpname, "vsetting.html");
    snprintf(r.key, sizeof r.key, "%s", key);
    snprintf(r.value, sizeof r.value, "%s", value.c_str());
    r.flag = flag;
    return r;
}

TEST_F(CameraParams, GetAndSetSendTheNamesAndOnlyAGetWithoutPageFlagsIt)
{
    ASSERT_TRUE(daemon.start());
    const std::string value(200, 'v');
    const std::string body = R"({"id":3,"httpname":"vsetting.html","key":"bitrate","value":")" + value + "\"}";
    EXPECT_EQ(R"({"id":3,"pagename":"","httpname":"vsetting.html","key":"bitrate","value":"1"})",
              plain_json(run(page_post("/2023", body))));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2024", body)).out);
    const std::string paged = R"({"id":3,"pagename":"video.html","httpname":"vsetting.html","key":"bitrate"})";
    EXPECT_NE("", run(page_post("/2023", paged)).out);
    for (const char *bad : {"", "id=3"}) {
        EXPECT_EQ("", run(page_post("/2023", bad)).out) << bad;
        EXPECT_EQ("", run(page_post("/2024", bad)).out) << bad;
    }
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_GET_IPC_PARAM, REQ_SET_IPC_PARAM, REQ_GET_IPC_PARAM}), journal_codes(j));
    EXPECT_EQ(record_bytes(expected(3, "", "bitrate", "", 1)), j[0].payload);
    EXPECT_EQ(record_bytes(expected(3, "", "bitrate", std::string(127, 'v'), 0)), j[1].payload);
    EXPECT_EQ(record_bytes(expected(3, "video.html", "bitrate", "", 0)), j[2].payload);
}

TEST_F(CameraParams, SetAnswersByTheDaemonsResult)
{
    const char body[] = R"({"id":1,"httpname":"h","key":"k","value":"v"})";
    EXPECT_EQ(TEXT_HEADER "OK",
              run_with(DaemonScript().reply(REQ_SET_IPC_PARAM, int_bytes<int32_t>(0)), page_post("/2024", body)).out);
    EXPECT_EQ(TEXT_HEADER "ERROR",
              run_with(DaemonScript().reply(REQ_SET_IPC_PARAM, int_bytes<int32_t>(-1)), page_post("/2024", body)).out);
}

TEST_F(CameraParams, AShortGetReplyIsNoReply)
{
    // 200 bytes hold the id and some names, not the value.
    CgiRequest req = page_post("/2023", R"({"id":1,"key":"k"})");
    req.env.emplace_back("NVR_TIME_SCALE", "1");
    EXPECT_EQ(TEXT_ERROR, run_with(DaemonScript().reply(REQ_GET_IPC_PARAM, Bytes(200, 'a')), req).out);
}

TEST(IpcParam, FillCutsTheTextsToTheirFields)
{
    camera_http_param_req r;
    memset(&r, 0x5a, sizeof r);
    const std::string long_key(300, 'k');
    cgi_fill_ipc_param(r, 7, nullptr, "vsetting.html", long_key.c_str(), "3", false);
    EXPECT_EQ(7, r.id);
    EXPECT_STREQ("", r.pagename);
    EXPECT_EQ(std::string(127, 'k'), r.key);
    EXPECT_STREQ("3", r.value);
    EXPECT_EQ(0, r.flag);
    EXPECT_EQ(std::string(sizeof r.pagename, '\0'), std::string(r.pagename, sizeof r.pagename));
}

// Real time: the pause is 2 s on the device. That other keys do not wait is
// shown with the pause scaled to 200 s, far beyond the request's limit, so a
// loaded machine cannot make it pass or fail.
TEST_F(CameraParams, RateControlWaitsTwoSeconds)
{
    ASSERT_TRUE(daemon.start());
    using clock = std::chrono::steady_clock;
    auto request = [&](const char *key, const char *scale) {
        CgiRequest req = page_post("/2024", std::string(R"({"id":1,"httpname":"h","value":"1","key":")") + key + "\"}");
        req.env.emplace_back("NVR_TIME_SCALE", scale);
        return req;
    };
    for (const char *key : {"ratecontrol2", "ratecontrol1"}) {
        const auto start = clock::now();
        EXPECT_EQ(TEXT_HEADER "OK", run(request(key, "1")).out) << key;
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count(), 2000)
            << key;
    }
    CgiRequest plain = request("ratecontrol", "100");
    plain.time_limit_ms = 60000;
    const CgiResult r = run(plain);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
}

} // namespace
