// Regional people counting: the camera's settings through the daemon and
// the actions of each region, stored per (channel, region) and copied.
#include "alarm_fixture.h"
#include "base/text_field.h"
#include "regional_pcnt_records.h"

#include <string>
#include <vector>

namespace {

// The tests post settings to /6097 and read them through /6096, then check both places they end up
// in: the action records in the database and the requests in the daemon's journal. Each entry of
// the "action" array belongs to the region of its index, while the other keys describe the camera
// and travel to the daemon. A "copyChn" text names further channels that receive the same region
// actions.
class RegionalCounting : public AlarmRows {
protected:
    // Regions are the outer part of the key, so action(2, 3) reads key 3 * 64 + 2 = 194. The
    // channel has to stay below 64, or the key would belong to the next region.
    regional_pcnt_event action(int chn, int region)
    {
        return row<regional_pcnt_event>("regional_pcnt_event", region * 64 + chn);
    }

    // A set of channel `chn` with the given "action" array (and more keys).
    std::string set(int chn, const std::string &actions, const std::string &more = "")
    {
        return run(page_post("/6097", "{\"chnid\":" + std::to_string(chn) + ",\"action\":" + actions +
                                          (more.empty() ? "" : "," + more) + "}"))
            .out;
    }

    // Entry r carries interval 10 + r, so the value found in a record tells which array entry it
    // came from: n = 2 gives intervals 10 and 11, and n = 0 gives an empty array.
    static std::string actions_with_interval(int n)
    {
        std::string s = "[";
        for (int r = 0; r < n; ++r)
            s += (r ? "," : "") + std::string("{\"interval\":") + std::to_string(10 + r) + "}";
        return s + "]";
    }
};

const char kTaken[] = JSON_HEADER "{ \"res\": 0 }";

TEST_F(RegionalCounting, ActionsGoToTheFirstFourRegionsAndTheSettingsToTheCamera)
{
    ASSERT_TRUE(daemon.start());
    // Region 3 of channel 2 gets a value of its own first, so that the two-entry set below can
    // show that it is left alone.
    regional_pcnt_event kept = action(2, 3);
    kept.interval = 77;
    db.record("regional_pcnt_event", 3 * 64 + 2, kept);

    // Six entries: regions 0-3 only.
    EXPECT_EQ(kTaken, set(1, actions_with_interval(6), R"("sensitivity":7,"maxObjHeight":300)"));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(10 + r, action(1, r).interval) << r;
    // Two entries: regions 0 and 1; regions 2 and 3 stay as they were.
    EXPECT_EQ(kTaken, set(2, actions_with_interval(2)));
    // 10 and 11 come from the array, 0 is region 2 as it was and 77 is the value stored above.
    EXPECT_EQ((std::vector<int>{10, 11, 0, 77}),
              (std::vector<int>{action(2, 0).interval, action(2, 1).interval, action(2, 2).interval,
                                action(2, 3).interval}));

    // Each set sends one record, in the order of the posts, even the second one, which has no
    // camera settings in its body.
    std::vector<regional_pcnt_req> sent_reqs = sent_records<regional_pcnt_req>(journal(), REQ_SET_REGIONAL_PCNT);
    ASSERT_EQ(2u, sent_reqs.size());
    EXPECT_EQ((std::vector<int>{0, 1, 7, 300}), (std::vector<int>{sent_reqs[0].result, sent_reqs[0].chnid,
                                                                 sent_reqs[0].sensitivity, sent_reqs[0].maxObjHeight}));
}

TEST_F(RegionalCounting, AnEmptyActionRewritesTheRegionAndCopiesItToCopyChn)
{
    ASSERT_TRUE(daemon.start());
    regional_pcnt_event src = action(5, 0);
    src.interval = 9;
    copy_field(src.triChannels, "01");
    db.record("regional_pcnt_event", 5, src);
    // One digit per channel, with the position as the channel number: five zeros, ones at 5 and 6,
    // zeros for 7 to 62, and a one at 63. The source channel 5 is marked as well, which must do no
    // harm to its own record.
    const std::string copy_chn = "\"copyChn\":\"" + std::string(5, '0') + "11" + std::string(56, '0') + "1\"";
    // The empty object names no field, so interval 9 and triChannels "01" come from the stored
    // record and not from defaults.
    EXPECT_EQ(kTaken, set(5, "[{}]", copy_chn));
    // A copy takes the source's values but keeps the target's own chnid: channel 63 reads back as
    // {63, 9}.
    for (int chn : {5, 6, 63}) {
        const regional_pcnt_event got = action(chn, 0);
        EXPECT_EQ((std::vector<int>{chn, 9}), (std::vector<int>{got.chnid, got.interval})) << chn;
        EXPECT_STREQ("01", got.triChannels) << chn;
    }
    // Channel 7 has a zero in the text and gets no copy.
    EXPECT_EQ(0, action(7, 0).interval);
    EXPECT_EQ(7, action(7, 0).chnid);
    // The array had one entry, so only region 0 is copied and region 1 of a marked channel keeps
    // its interval.
    EXPECT_EQ(0, action(6, 1).interval);
}

TEST_F(RegionalCounting, SchedulesRowsAndTriggersAreStoredAndCopiedByRegion)
{
    ASSERT_TRUE(daemon.start());
    const std::string sched = schedule_body("08:00", "09:00", 1);
    // Region 1 of channel 40: PTZ rows of a channel above 15 are stored.
    EXPECT_EQ(kTaken,
              set(40, "[{},{\"audible\":" + sched + ",\"warnLight\":" + sched + ",\"httpSche\":" + sched +
                          R"(,"ptzParams":[{"acto_ptz_channel":3,"acto_ptz_type":1,"acto_ptz_preset":4}],)"
                          R"("whiteInfo":[{"chnid":2,"mode":1,"time":30}],"warnLightInfo":[{"chnid":4,"time":20}],)"
                          R"("httpParams":{"url":"http://h/x","username":"u","password":"pw"},)"
                          R"("triChannels":"1001","triChnAlarms":["10","01"],"triAlarms":3,"ptz_interval":6}])",
                  "\"copyChn\":\"" + std::string(41, '0') + "1\""));
    // The copy text has 41 zeros and a one, so channel 41 is the only target although the text is
    // shorter than 64 digits. Source and copy must then read back alike.
    for (int chn : {40, 41}) {
        schedule s;
        memset(&s, 0, sizeof s);
        // The record readers are called in this process and not through a page, so they need the
        // test's root entered first. The unsetenv at the end of the pass undoes it before the next
        // page runs.
        root.enter();
        EXPECT_EQ(0, read_regional_pcnt_schedule(KXDB_PATH, REGIONAL_PCNT_SCHEDULE_AUDIBLE, &s, chn, 1)) << chn;
        EXPECT_EQ("08:00-09:00/1", first_period(s)) << chn;
        EXPECT_EQ(0, read_regional_pcnt_schedule(KXDB_PATH, REGIONAL_PCNT_SCHEDULE_WARNING_LIGHT, &s, chn, 1));
        // Region 0 was sent as an empty object, and a schedule that is not in the body creates no
        // row, not even a blank one.
        EXPECT_EQ(KXDB_NO_ROW, read_regional_pcnt_schedule(KXDB_PATH, REGIONAL_PCNT_SCHEDULE_AUDIBLE, &s, chn, 0));
        ptz_params ptz[PTZ_PARAMS_ROWS];
        int count = 0;
        // The regions have consecutive PTZ types, so region 1 is the base type plus 1. The id in
        // the row is rewritten for a copy: channel 41 expects {41, 3, 4}.
        ASSERT_EQ(0, read_ptz_params(KXDB_PATH, ptz, PTZ_TYPE_REGIONAL_PCNT + 1, chn, &count)) << chn;
        EXPECT_EQ((std::vector<int>{chn, 3, 4}), (std::vector<int>{ptz[0].id, ptz[0].acto_ptz_channel, ptz[0].acto_ptz_preset}));
        http_notification_params http;
        // Here the region is part of the table name and the key is the channel alone.
        ASSERT_EQ(0, read_http_notification_params(KXDB_PATH, &http, "regional_pcnt1_http_notification_params", chn));
        EXPECT_STREQ("pw", http.password);
        const regional_pcnt_event got = action(chn, 1);
        EXPECT_EQ((std::vector<int>{3, 6}), (std::vector<int>{got.triAlarms, got.ptz_interval}));
        // The mask is built from the text, with position n as bit n: "1001" sets bits 0 and 3,
        // which is 1 + 8 = 9.
        EXPECT_EQ(uint64_t(0x9), got.triChannelsMask);
        EXPECT_STREQ("01", got.triChnAlarms[1]);
        unsetenv("NVR_ROOT");
    }
    // An empty password keeps the stored one; the get reply shows none of it.
    EXPECT_EQ(kTaken, set(40, R"([{},{"httpParams":{"url":"http://h/y","username":"u","password":""}}])"));
    JsonPtr o = reply_object(run(page_post("/6096", R"({"chnid":40})")));
    json_object *region1 = nth(at(o.get(), "action"), 1);
    EXPECT_EQ(R"({"chnId":40,"url":"http:\/\/h\/y","username":"u","password":""})", text_of(at(region1, "httpParams")));
    // The second set named only httpParams, so the white light rows, trigger alarms, PTZ rows and
    // audible schedule must still be those of the first set.
    EXPECT_EQ(R"({"chnid":2,"mode":1,"time":30})", text_of(nth(at(region1, "whiteInfo"), 0)));
    EXPECT_EQ(R"(["10","01"])", text_of(at(region1, "triChnAlarms")));
    EXPECT_EQ("1", text_of(at(nth(at(region1, "ptzParams"), 0), "acto_ptz_type")));
    EXPECT_EQ(R"({"startTime":"08:00","endTime":"09:00","actionType":1})", text_of(nth(nth(at(region1, "audible"), 0), 0)));
    // The reply shows an empty password in either case, so only the stored record can tell whether
    // "pw" was kept.
    root.enter();
    http_notification_params http;
    ASSERT_EQ(0, read_http_notification_params(KXDB_PATH, &http, "regional_pcnt1_http_notification_params", 40));
    unsetenv("NVR_ROOT");
    EXPECT_STREQ("pw", http.password);
}

TEST_F(RegionalCounting, TheGetReplyShowsTheReportedChannelsActions)
{
    regional_pcnt_req reply;
    memset(&reply, 0, sizeof reply);
    reply.result = 1;
    // The daemon answers for channel 5 although the request below asks for channel 1. The actions
    // have to follow the channel of the reply, so they are stored under key 3 * 64 + 5 = 197.
    reply.chnid = 5;
    reply.maxObjWidth = 200;
    copy_field(reply.regional[2].polygonX, "1,2,3");
    reply.regional[2].maxStayTimeValue = 60;
    copy_field(reply.effective.day[1].periods[0].startTime, "07:00");
    copy_field(reply.effective.day[1].periods[0].endTime, "19:00");
    reply.effective.day[1].wholedayEnable = 1;
    regional_pcnt_event acts = action(5, 3);
    acts.email_interval = 33;
    acts.warning_light_interval = 44;
    db.record("regional_pcnt_event", 3 * 64 + 5, acts);
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_REGIONAL_PCNT, reply)));

    JsonPtr o = reply_object(run(page_post("/6096", R"({"chnid":1})")));
    // The vectors are compared element by element, so a moved, missing or extra key fails the
    // test.
    EXPECT_EQ((std::vector<std::string>{"result", "chnid", "sensitivity", "minObjX", "minObjY", "minObjWidth",
                                        "minObjHeight", "maxObjX", "maxObjY", "maxObjWidth", "maxObjHeight",
                                        "regional", "effective", "action"}),
              keys_of(o.get()));
    EXPECT_EQ(R"({"enable":0,"polygonX":"1,2,3","polygonY":"","maxStayEnable":0,"maxStayValue":0,)"
              R"("minStayEnable":0,"minStayValue":0,"maxStayTimeEnable":0,"maxStayTimeValue":60})",
              text_of(nth(at(o.get(), "regional"), 2)));
    EXPECT_EQ(R"({"startTime":"07:00","endTime":"19:00"})", text_of(nth(nth(at(o.get(), "effective"), 1), 0)));
    // A day without periods is still listed, with empty times.
    EXPECT_EQ(R"({"startTime":"","endTime":""})", text_of(nth(nth(at(o.get(), "effective"), 0), 0)));
    json_object *region3 = nth(at(o.get(), "action"), 3);
    // The record has a warning_light_interval of 44, but this key list has no warning light
    // member.
    EXPECT_EQ((std::vector<std::string>{"audible", "interval", "audioId", "email", "email_interval",
                                        "email_pic_enable", "tri_channels_pic", "ptz", "ptz_interval", "ptzParams",
                                        "white", "whiteInfo", "white_interval", "httpSche", "httpParams",
                                        "http_notification_interval", "alarmout_interval", "triAlarms",
                                        "triChannels", "triChnAlarms"}),
              keys_of(region3));
    EXPECT_EQ("33", text_of(at(region3, "email_interval")));
    // One entry per region, although only region 3 was given values here.
    EXPECT_EQ(4u, json_object_array_length(at(o.get(), "action")));
    // The daemon was asked for the channel of the request, so the 5 can only have come from its
    // reply.
    EXPECT_EQ((std::vector<int>{1}), sent_ints(journal(), REQ_GET_REGIONAL_PCNT));
}

TEST_F(RegionalCounting, TheCameraFormScheduleGoesOutAsSent)
{
    ASSERT_TRUE(daemon.start());
    // The schedule has eight days where seven are taken, and both texts are 70 characters long, so
    // each of them shows what happens to the surplus. The empty "action" array leaves every region
    // out.
    EXPECT_EQ(kTaken, set(3, "[]",
                          R"("effective":[[["08:00","18:00"],["20:00","22:00"]],[],[],[],[],[],[["01:00","02:00"]],[["09:00","10:00"]]],)"
                          R"("regional":[{"enable":1,"polygonX":")" + std::string(70, '7') + R"(","maxStayValue":4}],)"
                          R"("copyChn":")" + std::string(70, '1') + "\""));
    std::vector<regional_pcnt_req> reqs = sent_records<regional_pcnt_req>(journal(), REQ_SET_REGIONAL_PCNT);
    ASSERT_EQ(1u, reqs.size());
    const schedule &e = reqs[0].effective;
    // This form has only a start and an end per period, so the action type stays 0.
    EXPECT_EQ("08:00-18:00/0", first_period(e));
    EXPECT_STREQ("20:00", e.day[0].periods[1].startTime);
    EXPECT_STREQ("01:00", e.day[6].periods[0].startTime);
    EXPECT_STREQ("", e.day[7].periods[0].startTime);
    // wholedayEnable is set for days 0 and 6, which have periods. Day 7 had a period too, but it
    // lies past the last day that is read.
    EXPECT_EQ((std::vector<int>{1, 1, 0}),
              (std::vector<int>{e.day[0].wholedayEnable, e.day[6].wholedayEnable, e.day[7].wholedayEnable}));
    // Of the 70 characters 63 are kept.
    EXPECT_EQ(std::string(63, '7'), reqs[0].regional[0].polygonX);
    EXPECT_EQ((std::vector<int>{1, 4, 0}), (std::vector<int>{reqs[0].regional[0].enable, reqs[0].regional[0].maxStayValue,
                                                            reqs[0].regional[1].enable}));
    // This text is cut to 64 digits, one for each channel.
    EXPECT_EQ(std::string(64, '1'), reqs[0].copyChn);
}

TEST_F(RegionalCounting, BadRequestsStoreAndSendNothing)
{
    ASSERT_TRUE(daemon.start());
    const std::string before = db.table_snapshot("regional_pcnt_event");
    // The bodies with channel 64 and -1 have a valid interval, so a range check made after the
    // store would show up in the snapshot.
    for (const char *body : {"", "not json", R"({"chnid":64,"action":[{"interval":1}]})",
                             R"({"chnid":-1,"action":[{"interval":1}]})"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/6097", body)).out) << body;
    // The get page answers such bodies with no output, where the set page gives the JSON error.
    for (const char *body : {"", "not json"})
        EXPECT_EQ("", run(page_post("/6096", body)).out) << body;
    EXPECT_EQ(before, db.table_snapshot("regional_pcnt_event"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(RegionalCounting, AFailingReadOfAnyRegionStoresNoRegionOfTheRequest)
{
    // Two regions of channel 22, copied to channel 24: the k-th read of the
    // request fails (region 1's record among them, read after region 0 and
    // its copy were taken). A request that answers the failure has stored
    // no region and no copy.
    ASSERT_TRUE(daemon.start());
    // Taken once, before the first request. A request that succeeds changes the table, so the
    // comparison in the loop holds only while no failing k follows a successful one.
    const std::string before = db.table_snapshot("regional_pcnt_event");
    const std::string body =
        R"({"chnid":22,"copyChn":"0000000000000000000000001","action":[{"interval":5},{"interval":6}]})";
    int page_failures = 0;
    // Each pass makes another read of the same request fail, which moves the failure step by step
    // from the session check into the page.
    for (int k = 1; k <= 8; ++k) {
        CgiRequest req = page_post("/6097", body);
        req.env.emplace_back("NVR_KXDB_FAULT", "read:" + std::to_string(k));
        const std::string out = run(req).out;
        // This request succeeded despite the fault setting and has stored its regions, so there is
        // nothing to compare.
        if (out == kTaken)
            continue;
        // Only the page's own error text is counted. Any other failing reply still has its
        // snapshot compared.
        page_failures += out == JSON_ERROR;
        EXPECT_EQ(before, db.table_snapshot("regional_pcnt_event")) << "read " << k << " failed: " << out;
    }
    // The session check's reads fail before the page; at least one failing
    // read is the page's own.
    EXPECT_GE(page_failures, 1);
}

} // namespace
