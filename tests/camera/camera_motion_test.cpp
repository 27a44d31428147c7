// The camera's own motion detection and auto tracking, its PTZ support and
// model, and the camera type query: what goes to the daemon and how its
// replies print.
#include "camera_feature_records.h"
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraMotion = ScriptedPageTest;

uint64_t bits(std::initializer_list<int> list)
{
    uint64_t m = 0;
    for (int b : list)
        m |= uint64_t{1} << b;
    return m;
}

TEST_F(CameraMotion, SetSendsTheRecordTheCameraScheduleAndTheCopyMask)
{
    ASSERT_TRUE(daemon.start());
    const std::string grid(350, '1');
    const std::string body = R"({"chnid":40,"enable":1,"sensitivity":7,"minsize":3,"mintime":2,"adaptability":1,)"
                             R"("map_mask":")" + grid + R"(","isNtPlatform":5,"copyChn":[1,2,33],"copyCnt":2,)"
                             R"("effective":[[["08:00","18:00"]],[],[],[],[],[],[["01:00","02:00"]],[["03:00","04:00"]]]})";
    EXPECT_EQ(JSON_HEADER R"({ "res": 0 })", run(page_post("/2052", body)).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_IPC_MOTION}), journal_codes(j));
    const ipc_motion_set_req req = journal_record<ipc_motion_set_req>(j[0]);
    // copyCnt 2 takes the first two; the own channel is added.
    EXPECT_EQ(bits({1, 2, 40}), req.channel_mask);
    EXPECT_EQ(40, req.motion.chnid);
    EXPECT_EQ(7, req.motion.sensitivity);
    EXPECT_EQ(1, req.motion.adaptability);
    EXPECT_EQ(std::string(299, '1'), req.motion.map_mask);
    EXPECT_EQ(0, req.motion.isNtPlatform);
    EXPECT_STREQ("08:00", req.motion.effective.day[0].periods[0].startTime);
    EXPECT_STREQ("01:00", req.motion.effective.day[6].periods[0].startTime);
    EXPECT_EQ(1, req.motion.effective.day[6].wholedayEnable);
    // The camera form has 7 days.
    EXPECT_STREQ("", req.motion.effective.day[7].periods[0].startTime);
    EXPECT_EQ(0, req.motion.effective.day[7].wholedayEnable);
}

TEST_F(CameraMotion, GetPrintsTheRecordWithTheCameraSchedule)
{
    ipc_motion m;
    memset(&m, 0, sizeof m);
    m.chnid = 3;
    m.enable = 1;
    m.sensitivity = 9;
    m.minsize = 4;
    m.mintime = 2;
    m.adaptability = 1;
    memset(m.map_mask, 'z', sizeof m.map_mask);   // no NUL: printed within the field
    m.isNtPlatform = 1;
    m.effective.day[0].wholedayEnable = 1;
    snprintf(m.effective.day[0].periods[0].startTime, 32, "06:00");
    snprintf(m.effective.day[0].periods[0].endTime, 32, "07:00");
    snprintf(m.effective.day[1].periods[0].startTime, 32, "09:00");   // day not enabled: blank
    const std::string got = plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_MOTION, m),
                                                page_post("/2051", R"({"chnid":3})")));
    const std::string head = R"({"chnid":3,"enable":1,"sensitivity":9,"minsize":4,"mintime":2,"adaptability":1,"map_mask":")" +
                             std::string(300, 'z') + R"(","effective":[[{"startTime":"06:00","endTime":"07:00"},)";
    EXPECT_EQ(head, got.substr(0, head.size()));
    EXPECT_NE(std::string::npos, got.find(R"(}],[{"startTime":"","endTime":""},)")) << got;
    EXPECT_EQ(R"(,"isNtPlatform":1})", got.substr(got.size() - 18));
}

TEST_F(CameraMotion, AutoTrackingSetMasksTheChannelsTextAndTheOwnChannel)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char *extra;
        uint64_t mask;
    } cases[] = {
        {R"("channels":"1010")", bits({0, 2, 5})},
        {R"("channels":"")", bits({5})},
        {R"("channels":")" "0000000000000000000000000000000000000000000000000000000000000001" R"(1")", bits({5, 63})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSON_HEADER R"({ "res": 0 })",
                  run(page_post("/2055", std::string(R"({"chnid":5,"enable":1,"reportMotion":1,"area":"a1",)") + c.extra + "}")).out);
    const std::string sched = R"({"chnid":5,"zoom_number":4,"schedule":[[["00:00","24:00",1]]]})";
    EXPECT_EQ(JSON_HEADER R"({ "res": 0 })", run(page_post("/2055", sched)).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(4u, j.size());
    for (size_t i = 0; i < 3; ++i) {
        const auto_tracking_set_req req = journal_record<auto_tracking_set_req>(j[i]);
        EXPECT_EQ(cases[i].mask, req.channel_mask) << cases[i].extra;
        EXPECT_EQ(1, req.tracking.reportMotion);
        EXPECT_STREQ("a1", req.tracking.area);
        EXPECT_STREQ("", req.tracking.sched.day[0].periods[0].startTime);
    }
    const auto_tracking_set_req last = journal_record<auto_tracking_set_req>(j[3]);
    EXPECT_EQ(4, last.tracking.zoom_number);
    EXPECT_STREQ("24:00", last.tracking.sched.day[0].periods[0].endTime);
    EXPECT_EQ(1, last.tracking.sched.day[0].periods[0].actionType);
}

TEST_F(CameraMotion, AutoTrackingGetReadsReportMotionAsAByte)
{
    auto_tracking t;
    memset(&t, 0, sizeof t);
    t.chnid = 2;
    t.zoom_mode = 3;
    snprintf(t.area, sizeof t.area, "0,0,10,10");
    t.trackingObject = 2;
    t.reportMotion = 0x7f7f7f01;
    const std::string got = plain_json(run_with(DaemonScript().reply_record(REQ_GET_AUTO_TRACKING, t),
                                                page_post("/2054", R"({"chnid":2})")));
    const std::string head = R"({"chnid":2,"enable":0,"show":0,"sensitivity":0,"time":0,"manual_tracking":0,)"
                             R"("zoom_mode":3,"zoom_number":0,"area":"0,0,10,10","humanVehicleSupport":0,)"
                             R"("trackingObject":2,"reportMotion":1,"schedule":[[{"startTime":"","endTime":"","actionType":0})";
    EXPECT_EQ(head, got.substr(0, head.size()));
}

TEST_F(CameraMotion, TypeQueryPrintsTheReplyBytesByTheirLength)
{
    const std::string ten = "IPC-B2;v=3";
    const std::string with_nul("ab\0cd", 5);
    for (const std::string &text : {ten, with_nul}) {
        EXPECT_EQ(TEXT_HEADER + text,
                  run_with(DaemonScript().reply(REQ_IPC_TYPE_QUERY, Bytes(text.begin(), text.end())),
                           page_post("/2053", R"({"chnid":1,"mainType":2,"subType":3,"time":"2024-05-01"})")).out);
    }
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(2u, j.size());
    const ipc_type_query_req req = journal_record<ipc_type_query_req>(j[0]);
    EXPECT_EQ(1, req.chnid);
    EXPECT_EQ(2, req.mainType);
    EXPECT_EQ(3, req.subType);
    EXPECT_STREQ("2024-05-01", req.time);
}

// Every page of a camera setting takes chnid 0-63 only, and sends nothing
// otherwise.
TEST_F(CameraMotion, PagesRefuseABodyWithoutAChannelOfZeroToSixtyThree)
{
    ASSERT_TRUE(daemon.start());
    struct Page {
        const char *path;
        const char *error;
    } pages[] = {
        {"/2051", JSON_ERROR}, {"/2052", JSON_ERROR}, {"/2053", TEXT_ERROR}, {"/2054", JSON_ERROR},
        {"/2055", JSON_ERROR}, {"/2056", JSON_ERROR}, {"/2057", JSON_ERROR}, {"/2058", JSON_ERROR},
        {"/2059", JSON_ERROR}, {"/2060", JSON_ERROR}, {"/2061", JSON_ERROR}, {"/2062", JSON_ERROR},
        {"/2063", JSON_ERROR}, {"/2064", ""},         {"/2065", JSON_ERROR},
    };
    for (const Page &p : pages)
        for (const char *body : {"", "chnid=1", R"({})", R"({"chnid":64})", R"({"chnid":-1})", R"({"chnid":"one"})"})
            EXPECT_EQ(p.error, run(page_post(p.path, body)).out) << p.path << " " << body;
    EXPECT_EQ(0u, journal().size());
}

TEST_F(CameraMotion, PtzSupportAndModelPrintTheirReplies)
{
    channel_model_reply m;
    memset(&m, 0, sizeof m);
    m.chnid = 6;
    snprintf(m.ipaddr, sizeof m.ipaddr, "10.0.0.6");
    snprintf(m.model, sizeof m.model, "PTZ-9");
    memset(m.fwversion, 'v', sizeof m.fwversion);
    EXPECT_EQ(R"({"chnid":6,"ipaddr":"10.0.0.6","model":"PTZ-9","fwversion":")" + std::string(64, 'v') + "\"}",
              plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_TYPE, m), page_post("/2057", R"({"chnid":6})"))));
    EXPECT_EQ(R"({"res":1})", plain_json(run_with(DaemonScript().reply(REQ_GET_PTZ_SUPPORT, int_bytes<int32_t>(1)),
                                                  page_post("/2056", R"({"chnid":6})"))));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_GET_IPC_TYPE, REQ_GET_PTZ_SUPPORT}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(6), j[0].payload);
}

} // namespace
