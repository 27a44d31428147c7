// Every linked action of a channel's video loss in one exchange: the read,
// the store of a dialog, the copy to other channels and the notification.
#include "alarm_fixture.h"

namespace {

using VideolossActions = AlarmPage;

// Fills the record and three of the linked tables for channel 6, then reads them all back through
// one page. The channel number is the row key in each of them. The later tests go the other way: a
// dialog posted to /6095 is stored in such tables, copied to the chosen channels, and announced to
// the daemon as one bit mask of changed channels.
TEST_F(VideolossActions, ReadShowsRecordSchedulesAndRowsInOrderWithoutThePassword)
{
    video_loss v = row<video_loss>("video_loss", 6);
    v.interval = 8;
    v.http_notification_interval = 3;
    snprintf(v.triChnAlarms[0], sizeof v.triChnAlarms[0], "01");
    db.record("video_loss", 6, v);
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS] = {};
    light[0].chn = 6;
    light[0].chnid = 2;
    light[0].time = 40;
    db.record("video_loss_warning_light_params", 6, light);
    http_notification_params http = {};
    http.chnId = 6;
    snprintf(http.url, sizeof http.url, "http://h/v");
    snprintf(http.password, sizeof http.password, "secret");
    db.record("videoloss_http_notification_params", 6, http);
    schedule s;
    memset(&s, 0, sizeof s);
    snprintf(s.day[0].periods[0].startTime, 32, "02:00");
    db.record("videoloss_ptz_schedule", 6, s);

    const CgiResult r = run(page_post("/6094", R"({"chnid":6})"));
    // Searching the raw output catches the password under whatever key it might appear.
    EXPECT_EQ(std::string::npos, r.out.find("secret"));
    JsonPtr o = reply_object(r);
    // The names are compared in order, so moving a key in the reply fails as well as dropping one.
    EXPECT_EQ((std::vector<std::string>{
                  "chnid", "enable", "triAlarms", "interval", "email_interval", "ptz_interval",
                  "alarmout_interval", "white_interval", "http_notification_interval", "audible", "email",
                  "ptz", "triChnAlarms", "white", "whiteInfo", "warningLight", "warningLightInfo",
                  "warning_light_interval", "httpSche", "httpParams", "audioId", "audioIdMask", "ptzParams"}),
              keys_of(o.get()));
    EXPECT_EQ("6", text_of(at(o.get(), "chnid")));
    EXPECT_EQ("8", text_of(at(o.get(), "interval")));
    EXPECT_EQ("3", text_of(at(o.get(), "http_notification_interval")));
    EXPECT_EQ("\"02:00\"", text_of(at(nth(nth(at(o.get(), "ptz"), 0), 0), "startTime")));
    EXPECT_EQ(R"(["01",""])", text_of(at(o.get(), "triChnAlarms")));
    EXPECT_EQ(R"({"chnid":2,"time":40})", text_of(nth(at(o.get(), "warningLightInfo"), 0)));
    EXPECT_STREQ("http://h/v", json_object_get_string(at(at(o.get(), "httpParams"), "url")));
    EXPECT_EQ("\"\"", text_of(at(at(o.get(), "httpParams"), "password")));
}

TEST_F(VideolossActions, BothPagesRejectABadBodyWithTheJsonError)
{
    // The last body has a dialog but no chnid, so a missing channel is refused rather than taken
    // as 0.
    for (const char *path : {"/6094", "/6095"})
        for (const char *body : {"", "not json", R"({"chnid":64})", R"({"chnid":-1})", R"({"dialog":{}})"})
            EXPECT_EQ(JSON_ERROR, run(page_post(path, body)).out) << path << " " << body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(VideolossActions, DialogWithRecordKeysArmsVideoLossAndItsMail)
{
    // enable 0, ptzType 1 and ptzChnId 0 all disagree with what is expected below, which shows
    // that the page does not follow them.
    const std::string body =
        R"({"chnid":4,"dialog":{"enable":0,"interval":5,"triChnAlarms":["1"],"audible":)" +
        schedule_body("01:00", "02:00", 1) +
        R"(,"httpParams":{"url":"http://h/n","password":""},"ptzType":1,"ptzChnId":0,)"
        R"("ptzParams":[{"acto_ptz_channel":7,"acto_ptz_preset":2}]}})";
    // An empty password in the body must leave the stored one alone. The getter blanks it, so a
    // dialog sent back unchanged would otherwise erase it.
    http_notification_params old = {};
    old.chnId = 4;
    snprintf(old.password, sizeof old.password, "kept");
    db.record("videoloss_http_notification_params", 4, old);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6095", body)).out);
    video_loss v = row<video_loss>("video_loss", 4);
    // enable and email_enable both become 2, although the body has enable 0 and no email_enable;
    // the interval is the posted one.
    EXPECT_EQ((std::vector<int>{4, 2, 2, 5}), (std::vector<int>{v.id, v.enable, v.email_enable, v.interval}));
    EXPECT_STREQ("1", v.triChnAlarms[0]);
    EXPECT_EQ("01:00-02:00/1", first_period(row<schedule>("videoloss_audible_schedule", 4)));
    http_notification_params h = row<http_notification_params>("videoloss_http_notification_params", 4);
    EXPECT_STREQ("http://h/n", h.url);
    EXPECT_STREQ("kept", h.password);
    // The PTZ rows are video loss's own (type 2) of the channel.
    EXPECT_EQ(7, first_ptz(db, PTZ_TYPE_VIDEO_LOSS, 4).acto_ptz_channel);
    EXPECT_EQ(0, first_ptz(db, PTZ_TYPE_MOTION, 0).acto_ptz_channel);
    // Bit 4 stands for channel 4, so the mask is 16.
    EXPECT_EQ((std::vector<uint64_t>{1ULL << 4}), sent_records<uint64_t>(journal(), REQ_VIDEOLOSS_CHANGED_MASK));
}

TEST_F(VideolossActions, DialogWithoutRecordKeysLeavesTheRecordButStoresTables)
{
    const std::string before = db.table_snapshot("video_loss");
    // Only schedules are given, so the record is neither armed nor rewritten, unlike in the test
    // above, where enable, interval and triChnAlarms are present.
    const std::string body = R"({"chnid":9,"dialog":{"email":)" + schedule_body("03:00", "04:00", 1) +
                             R"(,"white":)" + schedule_body("05:00", "06:00", 1) + "}}";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6095", body)).out);
    EXPECT_EQ(before, db.table_snapshot("video_loss"));
    EXPECT_EQ("03:00-04:00/1", first_period(row<schedule>("videoloss_email_schedule", 9)));
    EXPECT_EQ("05:00-06:00/1", first_period(row<schedule>("videoloss_whiteled_esche", 9)));
}

// Each case on a fresh factory root, so that no copy of one shows in another.
TEST(VideolossCopy, CopyGoesToTheCountedInRangeOtherChannels)
{
    // targets is a bit mask of the channels that must receive the copy, without the source channel
    // 20. copyCnt limits how many entries are looked at, and a skipped entry still uses up its
    // turn: with count 2, [3,70,5] gives 3 alone, and so does [20,3]. A count above the array's
    // length ends with the array, and "x" is not taken as channel 0.
    struct Case {
        const char *copy;
        uint64_t targets;
    } cases[] = {
        {R"("copyCnt":2,"copyChn":[3,70,5])", 1ULL << 3},   // 70 out of range, 5 beyond the count
        {R"("copyCnt":4,"copyChn":[3])", 1ULL << 3},
        {R"("copyCnt":3,"copyChn":[1,"x",63])", (1ULL << 1) | (1ULL << 63)},
        {R"("copyCnt":2,"copyChn":[20,3])", 1ULL << 3},      // itself: not a target
        {R"("copyChn":[3])", 0},
        {R"("copyCnt":2)", 0},
    };
    for (const Case &c : cases) {
        TestRoot fresh;
        DbSeed seed(fresh);
        seed.factory_settings();
        DaemonHarness d(fresh);
        ASSERT_TRUE(d.start());
        const std::string body =
            R"({"chnid":20,"dialog":{"interval":6,"ptz":)" + schedule_body("07:00", "08:00", 1) +
            R"(,"warningLightInfo":[[4,10]],"ptzParams":[{"acto_ptz_channel":2}]},)" + c.copy + "}";
        CgiRequest req = page_post("/6095", body);
        // No fixture is used here, so the request brings its own session for the fresh root.
        req.cookie = session_cookie(fresh, "admin");
        EXPECT_EQ(TEXT_HEADER "OK", cgi_run(fresh, req).out) << c.copy;
        // These are the channels the lists name besides 20 and 70, so both a lost copy and a stray
        // one show.
        for (int t : {1, 3, 5, 63}) {
            const bool target = (c.targets >> t) & 1;
            std::optional<video_loss> v = seed.read<video_loss>("video_loss", t);
            ASSERT_TRUE(v);
            EXPECT_EQ(target ? 6 : 0, v->interval) << c.copy << " " << t;
            // A copied record must carry the target's own id, not the source's 20.
            EXPECT_EQ(t, v->id);
            // The factory database has no row for these channels in the two tables, so presence
            // alone tells a copy.
            EXPECT_EQ(target, seed.bytes("videoloss_ptz_schedule", t).has_value()) << c.copy << " " << t;
            EXPECT_EQ(target, seed.bytes("video_loss_warning_light_params", t).has_value()) << c.copy << " " << t;
            EXPECT_EQ(target ? 2 : 0, first_ptz(seed, PTZ_TYPE_VIDEO_LOSS, t).acto_ptz_channel) << c.copy << " " << t;
        }
        d.stop();
        // Bit 20, the source itself, is set in each case, even when nothing is copied.
        EXPECT_EQ((std::vector<uint64_t>{c.targets | (1ULL << 20)}),
                  sent_records<uint64_t>(d.journal(), REQ_VIDEOLOSS_CHANGED_MASK))
            << c.copy;
    }
}

TEST_F(VideolossActions, WithoutADialogOnlyTheCopyAndTheNoticeHappen)
{
    // The copy takes what is already stored for channel 2, so interval 13 arrives at channel 8,
    // under id 8.
    video_loss v = row<video_loss>("video_loss", 2);
    v.interval = 13;
    db.record("video_loss", 2, v);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6095", R"({"chnid":2,"copyCnt":1,"copyChn":[8]})")).out);
    EXPECT_EQ(13, row<video_loss>("video_loss", 8).interval);
    EXPECT_EQ(8, row<video_loss>("video_loss", 8).id);
    // Channel 2 is announced too, although the request changes nothing in it: 4 + 256 = 260.
    EXPECT_EQ((std::vector<uint64_t>{(1ULL << 2) | (1ULL << 8)}),
              sent_records<uint64_t>(journal(), REQ_VIDEOLOSS_CHANGED_MASK));
}

} // namespace
