// Motion detection of a channel: the action dialog, its save with the
// camera-side settings and a copy, the top-level save and the one-field page.
#include "alarm_fixture.h"
#include "video_records.h"

namespace {

using Motion = AlarmPage;

// A PTZ row of channel `source` calling preset `preset` on camera channel 2.
ptz_params ptz_row(int source, int preset)
{
    ptz_params r;
    // Clears the fields that are not set below, and any padding, because the struct is stored as
    // raw bytes.
    memset(&r, 0, sizeof r);
    r.id = source;
    r.acto_ptz_channel = 2;
    r.acto_ptz_type = 1;
    r.acto_ptz_preset = preset;
    return r;
}

// Writes the full set of PTZ rows for one source, with only the first filled in. Each type takes a
// block of 64 record numbers, one per channel: type 0 with source 9 is record 9, and type 1 with
// source 5 would be 69. Rows stored there before are replaced.
void store_ptz(const DbSeed &db, int type, int source, int preset)
{
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    rows[0] = ptz_row(source, preset);
    db.record("ptz_params", type * 64 + source, rows);
}

TEST_F(Motion, DialogShowsTheRecordTablesAndTheRequestedChannelsPtzRows)
{
    motion m = row<motion>("motion", 7);
    m.id = 0;   // a row stored under another id: the page still speaks of channel 7
    m.enable = 2;
    m.sensitivity = 6;
    snprintf(m.motionTable, sizeof m.motionTable, "ffee");
    snprintf(m.triChnAlarms[1], sizeof m.triChnAlarms[1], "cam");
    db.record("motion", 7, m);
    // Channel 7 gets preset 9 and channel 0 gets preset 4. As the stored id is 0, a page that
    // looked up PTZ rows by that id would print 4 instead of 9.
    store_ptz(db, PTZ_TYPE_MOTION, 7, 9);
    store_ptz(db, PTZ_TYPE_MOTION, 0, 4);
    schedule s;
    memset(&s, 0, sizeof s);
    snprintf(s.day[0].periods[0].startTime, 32, "01:00");
    db.record("motion_email_schedule", 7, s);
    JsonPtr o = reply_object(run(page_post("/6010", R"({"chnid":7})")));
    // The comparison is by position, so a key that is added, dropped or moved in the reply fails
    // here.
    EXPECT_EQ((std::vector<std::string>{
                  "chnid", "enable", "sensitivity", "triChannels", "triAlarms", "interval", "enableKX",
                  "motionTable", "email_enable", "email_interval", "email_pic_enable", "tri_channels_pic",
                  "ptz_interval", "alarmout_interval", "http_notification_interval", "effective", "audible",
                  "email", "ptz", "triChnAlarms", "white", "whiteInfo", "white_interval", "warningLight",
                  "warningLightInfo", "warning_light_interval", "httpSche", "httpParams", "audioId",
                  "audioIdMask", "ptzParams"}),
              keys_of(o.get()));
    EXPECT_EQ("2", text_of(at(o.get(), "enable")));
    EXPECT_EQ("\"ffee\"", text_of(at(o.get(), "motionTable")));
    // The empty slot 0 is still printed, which keeps "cam" at index 1, where it was stored.
    EXPECT_EQ("[\"\",\"cam\"]", text_of(at(o.get(), "triChnAlarms")));
    EXPECT_EQ("\"01:00\"", text_of(at(nth(nth(at(o.get(), "email"), 0), 0), "startTime")));
    EXPECT_EQ("\"\"", text_of(at(at(o.get(), "httpParams"), "password")));
    EXPECT_EQ("9", text_of(at(nth(at(o.get(), "ptzParams"), 0), "acto_ptz_preset")));
}

TEST_F(Motion, DialogGetRejectsABadChannelWithTheJsonError)
{
    // 64 and -1 lie just outside the channel range 0 to 63. The last body is valid JSON but lacks
    // "chnid", which is an error and not a default of channel 0.
    for (const char *body : {"", "not json", R"({"chnid":64})", R"({"chnid":-1})", R"({"id":1})"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/6010", body)).out) << body;
}

// Longer than the 299 characters the batch request can carry, so the cut shows.
const std::string kMap400(400, 'm');

TEST_F(Motion, CombinedSaveSendsItsRequestsInOrderAndCopiesToTheListedChannels)
{
    // Channel 4 starts with a row of its own, preset 1. The copy must overwrite it, so preset 8 is
    // expected there later.
    store_ptz(db, PTZ_TYPE_MOTION, 4, 1);
    // Several values are there to be ignored: "ptzType" 0 and "ptzChnId" 9 point at another
    // channel's PTZ rows, and the 70 and "x" in "copyChn" are not channels. Only 4 and 1 remain as
    // targets, out of the four that "copyCnt" claims.
    const std::string body =
        R"({"chnid":2,"dialog":{"chnid":2,"interval":30,"audioId":3,"ptzType":0,"ptzChnId":9,)"
        R"("ptzParams":[{"acto_ptz_channel":5,"acto_ptz_type":1,"acto_ptz_preset":8}],)"
        R"("effective":)" + schedule_body("02:00", "03:00", 1) +
        R"(},"enableKX":1,"sensitivity":7,"enableAI":1,"detection":2,"motionTable":")" + kMap400 +
        R"(","copyChn":[4,1,70,"x"],"copyCnt":4})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6112", body)).out);
    std::vector<JournalEntry> j = journal();
    // The dialog's own channel is announced first. The targets follow by mask, and the two camera
    // requests for enable and schedule come last. The indexes into j below depend on this order.
    EXPECT_EQ((std::vector<int>{REQ_MOTION_CHANGED, REQ_LOG_WRITE_MASK, REQ_SET_IPC_MOTION_BATCH,
                                REQ_MOTION_CHANGED_MASK, REQ_SET_IPC_MOTION_ENABLE,
                                REQ_SET_IPC_MOTION_SCHEDULE_BATCH}),
              journal_codes(j));
    EXPECT_EQ((std::vector<int>{2}), sent_ints(j, REQ_MOTION_CHANGED));
    // One bit per target channel: bits 1 and 4 make 2 + 16 = 18. The log entry and the mask
    // announcement carry the same value, without channel 2 itself.
    const uint64_t mask = (1ull << 1) | (1ull << 4);
    EXPECT_EQ(mask, journal_record<op_log_mask_record>(j[1]).mask);
    EXPECT_EQ(909, journal_record<op_log_mask_record>(j[1]).log.parameter);
    motion_batch_req batch = journal_record<motion_batch_req>(j[2]);
    EXPECT_EQ(std::string(299, 'm'), std::string(batch.motionTable));
    // The fourth number, count, is 2: it counts the targets that passed the channel check, not the
    // 4 sent as "copyCnt".
    EXPECT_EQ((std::vector<int>{7, 2, 1, 2, 1, 2}),
              (std::vector<int>{batch.sensitivity, batch.chn, batch.enableKX, batch.count, batch.enableAI,
                                batch.detection}));
    // The targets were posted as 4, 1 but are listed in ascending order. The 0 behind them is
    // unused space beyond count, not channel 0.
    EXPECT_EQ((std::vector<int>{1, 4, 0}), (std::vector<int>{batch.list[0], batch.list[1], batch.list[2]}));
    EXPECT_EQ(mask, journal_record<uint64_t>(j[3]));
    ipc_motion_enable_req on = journal_record<ipc_motion_enable_req>(j[4]);
    // The same two targets travel with channel 2. The dialog has no "enable" key, so the 1 sent
    // here comes from the outer settings.
    EXPECT_EQ((std::vector<int>{2, 1, 2, 1, 4}), (std::vector<int>{on.chn, on.enable, on.count, on.list[0], on.list[1]}));
    ipc_motion_schedule_req sched = journal_record<ipc_motion_schedule_req>(j[5]);
    // The batch form does not name the dialog's channel: chn stays 0, and the count tells how many
    // targets it covers.
    EXPECT_EQ(0, sched.chn);
    EXPECT_EQ(2, sched.count);
    // The schedule sent to the camera is not the posted 02:00 to 03:00. Each of the seven days is
    // enabled, and its fourth period ends at 24.
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(d, sched.days[d].wday);
        EXPECT_EQ(1, sched.days[d].enable);
        EXPECT_EQ(24, sched.days[d].periods[3].end_hour);
    }

    // The dialog's own channel keeps its sensitivity (it is not a target);
    // the targets get the record and every table of channel 2.
    EXPECT_EQ(0, row<motion>("motion", 2).sensitivity);
    // The interval comes from the dialog part of the body, which is saved to channel 2 itself.
    EXPECT_EQ(30, row<motion>("motion", 2).interval);
    for (int target : {1, 4}) {
        motion t = row<motion>("motion", target);
        // A target's record mixes both parts of the body: sensitivity 7 and enableKX 1 from the
        // outer level, interval 30 and audioId 3 from the dialog. The id must be the target's own
        // and not the copied 2.
        EXPECT_EQ((std::vector<int>{target, 7, 1, 30, 3}),
                  (std::vector<int>{t.id, t.sensitivity, t.enableKX, t.interval, t.audioId}));
        EXPECT_EQ("02:00-03:00/1", first_period(row<schedule>("motion_effective_schedule", target)));
        ptz_params p = first_ptz(db, PTZ_TYPE_MOTION, target);
        // The PTZ rows are copied with their id rewritten to the target, here 1 or 4, while the
        // called channel 5 and preset 8 stay the same.
        EXPECT_EQ((std::vector<int>{target, 5, 8}), (std::vector<int>{p.id, p.acto_ptz_channel, p.acto_ptz_preset}));
    }
    // The dialog's PTZ rows are its own channel's, whatever "ptzType" and "ptzChnId" say.
    EXPECT_EQ(5, first_ptz(db, PTZ_TYPE_MOTION, 2).acto_ptz_channel);
    EXPECT_EQ(0, first_ptz(db, 0, 9).acto_ptz_channel);
    // Had "x" been read as 0, channel 0 would have become a target and would hold 30 here.
    EXPECT_EQ(0, row<motion>("motion", 0).interval);
}

TEST_F(Motion, CombinedSaveWithoutCopiesStillSavesAndAnnounces)
{
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6112", R"({"chnid":3,"dialog":{"chnid":3,"enable":1},"enableKX":0})")).out);
    std::vector<JournalEntry> j = journal();
    // Compared with the save above only the schedule batch is missing. The log entry, the batch
    // and the mask announcement still go out, with an empty mask and a count of 0.
    EXPECT_EQ((std::vector<int>{REQ_MOTION_CHANGED, REQ_LOG_WRITE_MASK, REQ_SET_IPC_MOTION_BATCH,
                                REQ_MOTION_CHANGED_MASK, REQ_SET_IPC_MOTION_ENABLE}),
              journal_codes(j));
    EXPECT_EQ(0u, journal_record<op_log_mask_record>(j[1]).mask);
    EXPECT_EQ(0, journal_record<motion_batch_req>(j[2]).count);
    EXPECT_EQ(0u, journal_record<uint64_t>(j[3]));
    ipc_motion_enable_req on = journal_record<ipc_motion_enable_req>(j[4]);
    // The dialog's enable of 1 is stored, as the last check shows, yet the camera is sent 0. The
    // camera's switch therefore does not follow the dialog's "enable".
    EXPECT_EQ((std::vector<int>{3, 0, 0}), (std::vector<int>{on.chn, on.enable, on.count}));
    EXPECT_EQ(1, row<motion>("motion", 3).enable);
}

TEST_F(Motion, CombinedSaveAnswersNothingToABadRequest)
{
    const std::string before = db.table_snapshot("motion");
    // The last two bodies hold a dialog for the valid channel 1 under a bad outer "chnid", once
    // before and once after it. The outer channel must be checked before anything is saved,
    // whatever the key order.
    for (const char *body : {"", "not json", R"({"chnid":64,"dialog":{"chnid":1,"enable":1}})",
                             R"({"dialog":{"chnid":1,"enable":1},"chnid":-1})"})
        EXPECT_EQ("", run(page_post("/6112", body)).out) << body;
    EXPECT_EQ(before, db.table_snapshot("motion"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(Motion, TopLevelSaveIgnoresTheHttpKeysAndPtzRows)
{
    const std::string body = R"({"chnid":5,"enable":1,"interval":12,"http_notification_interval":9,)"
                             R"("httpSche":)" + schedule_body("01:00", "02:00", 1) +
                             R"(,"audible":)" + schedule_body("04:00", "05:00", 1) +
                             R"(,"ptzParams":[{"acto_ptz_channel":5,"acto_ptz_type":1}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6117", body)).out);
    motion m = row<motion>("motion", 5);
    // The posted http_notification_interval of 9 is dropped and the field stays 0, while the two
    // ordinary fields are stored.
    EXPECT_EQ((std::vector<int>{1, 12, 0}), (std::vector<int>{m.enable, m.interval, m.http_notification_interval}));
    EXPECT_EQ("04:00-05:00/1", first_period(row<schedule>("motion_audible_schedule", 5)));
    // The ignored keys must not even create a row, so the record has to be absent and not merely
    // zero.
    EXPECT_FALSE(db.bytes("motion_http_notification_sche", 5));
    EXPECT_FALSE(db.bytes("ptz_params", PTZ_TYPE_MOTION * 64 + 5));
    EXPECT_EQ(JSON_ERROR, run(page_post("/6117", R"({"chnid":64,"enable":1})")).out);
    std::vector<JournalEntry> j = journal();
    // One announcement is the whole journal: this save writes no log entry and sends the camera
    // nothing, and the refused channel 64 adds nothing.
    EXPECT_EQ((std::vector<int>{REQ_MOTION_CHANGED}), journal_codes(j));
    EXPECT_EQ((std::vector<int>{5}), sent_ints(j, REQ_MOTION_CHANGED));
}

TEST_F(Motion, OthersPageSetsOneTriggerField)
{
    // The cases run in order on the same record, so mask and tri_alarms give the state after each
    // post and carry over. Type 1 sets only the channels and type 2 only the alarms. Type 3
    // answers "OK" but leaves 5 in place although 7 was sent.
    struct Case {
        const char *body;
        const char *out;
        uint64_t mask;
        int tri_alarms;
    } cases[] = {
        {R"({"camId":6,"type":1,"triChannels":"1"})", TEXT_HEADER "OK", 1, 0},
        {R"({"camId":6,"type":2,"triAlarms":5})", TEXT_HEADER "OK", 1, 5},
        {R"({"camId":6,"type":3,"triAlarms":7})", TEXT_HEADER "OK", 1, 5},
        {R"({"camId":-1,"type":2,"triAlarms":7})", TEXT_ERROR, 1, 5},
        {R"({"camId":64,"type":2,"triAlarms":7})", TEXT_ERROR, 1, 5},
        {"not json", "", 1, 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.out, run(page_post("/6119", c.body)).out) << c.body;
        motion m = row<motion>("motion", 6);
        EXPECT_EQ(c.mask, m.triChannelsMask) << c.body;
        EXPECT_EQ(c.tri_alarms, m.triAlarms) << c.body;
    }
    EXPECT_STREQ("1", row<motion>("motion", 6).triChannels);
    EXPECT_FALSE(db.bytes("motion", 64));
    std::vector<JournalEntry> j = journal();
    // Three announcements for three "OK" answers: type 3 notifies and logs too, although it
    // changes neither field.
    EXPECT_EQ((std::vector<int>{6, 6, 6}), sent_ints(j, REQ_MOTION_CHANGED));
    std::vector<op_log_record> logs = sent_records<op_log_record>(j, REQ_LOG_WRITE);
    // Must stop the test on failure, since logs[0] is read next.
    ASSERT_EQ(3u, logs.size());
    // The log's channel number starts at 1, so channel 6 appears as 7.
    EXPECT_EQ((std::vector<int>{204, 909, 7}), (std::vector<int>{static_cast<int>(logs[0].subType), logs[0].parameter, logs[0].chanNo}));
}

} // namespace
