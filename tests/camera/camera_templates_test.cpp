// Image templates and scenes, areas, the camera's week schedules and the
// exposure table: the requests sent to the daemon, the pages' JSON and the
// rows stored.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "camera_image_records.h"
#include "req_codes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using CameraTemplates = ScriptedPageTest;

const char kTemplateKeys[] = R"("enable":1,"startHour":2,"startMinute":3,"endHour":4,"endMinute":5,)"
                             R"("exposureLevel":6,"minShutter":7,"maxShutter":8,"gainLevel":9,)"
                             R"("irCutLatency":10,"irCutState":11,"irLedState":12,"colorMode":13)";

image_template filled_template()
{
    return {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}

TEST_F(CameraTemplates, GetListsSevenTemplatesLongestShutterFirst)
{
    image_templates_req r;
    memset(&r, 0, sizeof r);
    r.body.t.templates[6] = filled_template();
    const std::string out = plain_json(run_with(DaemonScript().reply_record(REQ_GET_IMAGE_TEMPLATES, r),
                                                page_post("/2037", R"({"id":63})")));
    std::string expected = R"({"image":[)";
    for (int k = 0; k < 6; ++k)
        expected += R"({"id":)" + std::to_string(k) +
                    R"(,"enable":0,"startHour":0,"startMinute":0,"endHour":0,"endMinute":0,"exposureLevel":0,)"
                    R"("maxShutter":0,"minShutter":0,"gainLevel":0,"irCutLatency":0,"irCutState":0,)"
                    R"("irLedState":0,"colorMode":0},)";
    expected += R"({"id":6,"enable":1,"startHour":2,"startMinute":3,"endHour":4,"endMinute":5,)"
                R"("exposureLevel":6,"maxShutter":8,"minShutter":7,"gainLevel":9,"irCutLatency":10,)"
                R"("irCutState":11,"irLedState":12,"colorMode":13}]})";
    EXPECT_EQ(expected, out);
    ASSERT_TRUE(daemon.start());
    for (const char *body : {R"({"id":64})", R"({"id":-1})", "{}"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/2037", body)).out) << body;
    EXPECT_EQ("", run(page_post("/2037", "")).out);
    EXPECT_EQ(1u, journal().size());
}

TEST_F(CameraTemplates, OneTemplateFillsItsSlotAndRefusesOtherSlots)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2038", std::string(R"({"channel":4,"id":6,)") + kTemplateKeys + "}")).out);
    for (const char *body : {R"({"channel":4,"id":7})", R"({"channel":4,"id":-1})", R"({"channel":4})",
                             R"({"channel":64,"id":0})", R"({"id":0})"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/2038", body)).out) << body;
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(std::vector<int>{REQ_SET_IMAGE_TEMPLATES}, journal_codes(j));
    image_templates_req p;
    memset(&p, 0, sizeof p);
    p.channel = 4;
    p.body.t.templates[6] = filled_template();
    EXPECT_EQ(record_bytes(p), j[0].payload);
}

TEST_F(CameraTemplates, AllTemplatesGoToEachValidChannel)
{
    ASSERT_TRUE(daemon.start());
    std::string images = "[";
    for (int k = 0; k < 9; ++k)
        images += std::string(k ? "," : "") + "{" + kTemplateKeys + "}";
    images += "]";
    const std::string body = R"({"cnt":4,"chnid":[2,-1,70,5,6],"type":0,"hasSche":1,"image":)" + images +
                             R"(,"effective":[{"startTime":"08:00","endTime":")" + std::string(40, 't') +
                             R"(","templateId":3}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2047", body)).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_IMAGE_TEMPLATES, REQ_SET_IMAGE_TEMPLATES}), journal_codes(j));
    image_templates_req p;
    memset(&p, 0, sizeof p);
    for (image_template &t : p.body.t.templates)
        t = filled_template();
    p.body.t.hasSche = 1;
    snprintf(p.body.t.effective[0].startTime, 32, "08:00");
    memset(p.body.t.effective[0].endTime, 't', 31);
    p.body.t.effective[0].templateId = 3;
    p.channel = 2;
    EXPECT_EQ(record_bytes(p), j[0].payload);
    p.channel = 5;
    EXPECT_EQ(record_bytes(p), j[1].payload);
}

TEST_F(CameraTemplates, ScenesCarryTheSupplementLightKeysItSupports)
{
    ASSERT_TRUE(daemon.start());
    const std::string head = R"({"cnt":1,"chnid":[3],"type":1,"scenes":[[{"minShutter":1,"colorMode":2}]],)"
                             R"("isSupportSupplement":1,"supplementLight":{"type":4,"whiteLatency":5,"whiteMode":6,"irMode":7},)"
                             R"("whiteMaxBrightness":8,"whiteFarMaxBrightness":9,"irCustomBrightness":10,)"
                             R"("irFarCustomBrightness":11,"irNearMaxBrightness":12,)";
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2047", head + R"("isSupportSupplementIrNearAndFar":0,"isSupportSupplementWhiteNearAndFar":0})"))
                  .out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2047", head + R"("isSupportSupplementIrNearAndFar":1,"isSupportSupplementWhiteNearAndFar":1})"))
                  .out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2047", R"({"cnt":1,"chnid":[3],"type":5,"hasSche":1})")).out);
    for (const char *body : {R"({"cnt":1,"chnid":[3],"type":1,"scenes":[]})",
                             R"({"cnt":1,"chnid":[3],"type":1,"scenes":[{"minShutter":1}]})",
                             R"({"cnt":1,"chnid":[3],"type":1,"scenes":[[]]})", ""})
        EXPECT_EQ("", run(page_post("/2047", body)).out) << body;
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(3u, j.size());
    image_templates_req p;
    memset(&p, 0, sizeof p);
    p.channel = 3;
    p.type = 1;
    image_scenes_body &s = p.body.s;
    s.valid[0] = s.valid[1] = 1;   // the missing second scene is sent valid with zeros
    s.minShutter[0] = 1;
    s.colorMode[0] = 2;
    s.isSupportSupplement = 1;
    s.supplementType = 4;
    s.whiteLatency = 5;
    s.whiteMode = 6;
    s.irMode = 7;
    s.whiteFarMaxBrightness = 8;
    s.irFarCustomBrightness = 10;
    EXPECT_EQ(record_bytes(p), j[0].payload);
    s.isSupportSupplementIrNearAndFar = s.isSupportSupplementWhiteNearAndFar = 1;
    s.whiteFarMaxBrightness = 9;
    s.irFarCustomBrightness = 11;
    s.irNearMaxBrightness = 12;
    EXPECT_EQ(record_bytes(p), j[1].payload);
    image_templates_req bare;
    memset(&bare, 0, sizeof bare);
    bare.channel = 3;
    bare.type = 5;
    EXPECT_EQ(record_bytes(bare), j[2].payload);
}

TEST_F(CameraTemplates, AreasGoToTheValidChannelsPackedFromTheFront)
{
    ipc_areas_reply r;
    memset(&r, 0, sizeof r);
    r.enable = 1;
    snprintf(r.sdkversion, sizeof r.sdkversion, "sdk");
    r.area[15] = {1, 2, 3, 4, 5};
    const std::string out = plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_AREAS, r),
                                                page_post("/2039", R"({"id":1})")));
    EXPECT_EQ(0u, out.find(R"({"enable":1,"sdkversion":"sdk","area":[{"id":0,"enable":0,"left":0,)")) << out;
    EXPECT_NE(std::string::npos,
              out.find(R"({"id":15,"enable":1,"left":2,"top":3,"right":4,"bottom":5}]})")) << out;

    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2040", R"({"enable":1,"cnt":3,"chnid":[1,70,3,4],"area":[{"enable":1,"left":9}]})"))
                  .out);
    struct Case {
        const char *body;
        const char *answer;
    } ids[] = {
        {R"({"chan_id":63,"area_id":16})", TEXT_HEADER "OK"}, {R"({"chan_id":0,"area_id":0})", TEXT_HEADER "OK"},
        {R"({"chan_id":0,"area_id":17})", JSON_ERROR},        {R"({"chan_id":64,"area_id":1})", JSON_ERROR},
        {R"({"area_id":1})", JSON_ERROR},                     {"", JSON_ERROR},
    };
    for (const Case &c : ids)
        EXPECT_EQ(c.answer, run(page_post("/2050", c.body)).out) << c.body;
    std::vector<JournalEntry> j = sent(journal(), REQ_SET_IPC_AREAS);
    ASSERT_EQ(1u, j.size());
    ipc_areas_req p;
    memset(&p, 0, sizeof p);
    p.channels[0] = 1;
    p.channels[1] = 3;
    p.count = 2;
    p.enable = 1;
    p.area[0] = {1, 9, 0, 0, 0};
    EXPECT_EQ(record_bytes(p), j[0].payload);
    std::vector<JournalEntry> area_ids = sent(daemon.journal(), REQ_SET_IPC_AREA_ID);
    ASSERT_EQ(2u, area_ids.size());
    EXPECT_EQ(record_bytes(ipc_area_id_req{63, 16}), area_ids[0].payload);
}

TEST_F(CameraTemplates, ScheduleBShowsTwelvePeriodsAndSendsTen)
{
    std::unique_ptr<ipc_schedule_b_reply> r(new ipc_schedule_b_reply);
    memset(r.get(), 0, sizeof *r);
    ipc_schedule_b_period &last = r->day[6].period[11];
    last = {"22:00", "23:00", 1, 2, 3};
    r->day[7].period[0].actionType = 9;   // the eighth day is not shown
    const std::string out = plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_SCHEDULE_B, *r),
                                                page_post("/2043", R"({"id":2})")));
    const std::string empty = R"({"startTime":"","endTime":"","actionType":0,"exposureTime":0,"gainLevel":0})";
    std::string day = "[" + empty;
    for (int k = 1; k < 12; ++k)
        day += "," + empty;
    day += "]";
    std::string expected = R"({"schedule":[)";
    for (int d = 0; d < 6; ++d)
        expected += day + ",";
    expected += day.substr(0, day.size() - empty.size() - 1) +
                R"({"startTime":"22:00","endTime":"23:00","actionType":1,"exposureTime":2,"gainLevel":3}]]})";
    EXPECT_EQ(expected, out);

    ASSERT_TRUE(daemon.start());
    std::string week = "[";
    for (int d = 0; d < 8; ++d) {
        week += d ? ",[" : "[";
        for (int k = 0; k < 11; ++k)
            week += std::string(k ? "," : "") + R"(["01:00",")" + std::string(40, 'e') + R"(",4,5,6])";
        week += "]";
    }
    week += "]";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2044", R"({"channel":[7],"schedule":)" + week + "}")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2042", R"({"channel":[7],"schedule":[[["a","b",1,5,6],["c"]]]})")).out);
    std::vector<JournalEntry> j = journal();
    j.erase(j.begin());   // the get
    ASSERT_EQ((std::vector<int>{REQ_SET_IPC_SCHEDULE_B, REQ_SET_IPC_SCHEDULE_A}), journal_codes(j));
    std::unique_ptr<ipc_schedule_b_req> b(new ipc_schedule_b_req);
    memset(b.get(), 0, sizeof *b);
    for (int32_t &c : b->channel_list)
        c = -1;
    b->channel_list[0] = 7;
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 10; ++k) {
            ipc_schedule_b_period &p = b->day[d].period[k];
            snprintf(p.startTime, sizeof p.startTime, "01:00");
            memset(p.endTime, 'e', 31);
            p.actionType = 4;
            p.exposureTime = 5;
            p.gainLevel = 6;
        }
    EXPECT_EQ(record_bytes(*b), j[0].payload);
    std::unique_ptr<ipc_schedule_req> a(new ipc_schedule_req);
    memset(a.get(), 0, sizeof *a);
    for (int32_t &c : a->channel_list)
        c = -1;
    a->channel_list[0] = 7;
    a->day[0].period[0] = {"a", "b", 1, {}};
    snprintf(a->day[0].period[1].startTime, 32, "c");
    EXPECT_EQ(record_bytes(*a), j[1].payload);
}

TEST_F(CameraTemplates, ScheduleGetsShowTheirPeriodCountsAndRefuseOtherChannels)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char *path;
        size_t periods;
    } cases[] = {{"/2041", 10}, {"/2045", 12}};
    for (const Case &c : cases) {
        const std::string out = plain_json(run(page_post(c.path, R"({"id":1})")));
        const std::string first_day = out.substr(0, out.find("]"));
        size_t n = 0;
        for (size_t at = first_day.find("startTime"); at != std::string::npos; at = first_day.find("startTime", at + 1))
            ++n;
        EXPECT_EQ(c.periods, n) << c.path << " " << out.substr(0, 200);
        EXPECT_EQ(JSON_ERROR, run(page_post(c.path, R"({"id":64})")).out) << c.path;
    }
}

TEST_F(CameraTemplates, ExposureTableKeepsAtMost140Rows)
{
    std::string rows = "[";
    for (int i = 0; i < 150; ++i)
        rows += std::string(i ? "," : "") + R"({"exposureTime":)" + std::to_string(i) + R"(,"gainLevel":)" +
                std::to_string(i * 2) + "}";
    rows += "]";
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_ERROR, run(page_post("/2049", R"({"channel":5})")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2048", R"({"channel":5,"exposure":)" + rows + "}")).out);
    const std::string out = plain_json(run(page_post("/2049", R"({"channel":5})")));
    EXPECT_EQ(0u, out.find(R"({"exposure":[{"exposureTime":0,"gainLevel":0},{"exposureTime":1,"gainLevel":2},)"));
    EXPECT_NE(std::string::npos, out.find(R"({"exposureTime":139,"gainLevel":278}]})")) << out.substr(out.size() - 80);
    EXPECT_EQ(std::string::npos, out.find(R"("exposureTime":140)"));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2048", R"({"channel":5,"exposure":[{"exposureTime":7}]})")).out);
    EXPECT_EQ(R"({"exposure":[{"exposureTime":7,"gainLevel":0}]})", plain_json(run(page_post("/2049", R"({"channel":5})"))));
    for (const char *path : {"/2048", "/2049"})
        for (const char *body : {R"({"channel":64})", R"({"channel":-1})", "{}"})
            EXPECT_EQ(JSON_ERROR, run(page_post(path, body)).out) << path << " " << body;
    EXPECT_TRUE(journal().empty());
}

} // namespace
