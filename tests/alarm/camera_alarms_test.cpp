// Camera alarm inputs and outputs: the camera's state through the daemon,
// names, delay times and event actions in the database.
#include "alarm_fixture.h"
#include "alarm_records.h"
#include "db_tables.h"

namespace {

using CameraAlarms = AlarmRows;

camera_alarm_in_reply inputs_reply(int chn, int count)
{
    // All four slots are filled whatever the count says, so a page that ignores the count would
    // show too many inputs.
    camera_alarm_in_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = chn;
    for (int i = 0; i < 4; ++i) {
        r.enable[i] = 1;
        // Types start at 10 and statuses at 20, which ties every number on the page to one slot
        // and one field.
        r.type[i] = 10 + i;
        r.status[i] = 20 + i;
    }
    r.alarmCnt = count;
    return r;
}

TEST_F(CameraAlarms, InputPageShowsTheCamerasInputsWithTheirStoredActions)
{
    alarm_chn_in_event_name name;
    memset(&name, 0, sizeof name);
    name.chn = 7;
    name.index = 1;
    snprintf(name.name, sizeof name.name, "Window");
    // Names are keyed by index * 64 + channel, so input 1 of camera 7 is row 71.
    db.record("alarm_chnIn_event_name", 64 + 7, name);
    // The daemon starts inside the test because its scripted answer, two inputs for camera 7,
    // differs from test to test.
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_CAMERA_ALARMIN, inputs_reply(7, 2))));
    // The rows of the input's own PTZ type.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6025", R"({"chnid":7,"alarmCnt":2,"dialog":[{"alarmId":1,"ptzType":0,"ptzParams":)"
                                     R"([{"acto_ptz_channel":4,"acto_ptz_type":3,"acto_ptz_pattern":2}],)"
                                     R"("httpParams":{"url":"u","username":"n","password":"secret"}}],)"
                                     R"("alarm":[{},{"alarmName":"Window"}]})"))
                  .out);
    JsonPtr page = reply_object(run(page_post("/6024", R"({"chnid":7})")));
    EXPECT_EQ("7", text_of(at(page.get(), "chnid")));
    EXPECT_EQ("2", text_of(at(page.get(), "alarmCnt")));
    json_object *list = at(page.get(), "alarm");
    // The list is as long as the count in the reply, not as the four slots that the reply carries.
    ASSERT_EQ(2u, json_object_array_length(list));
    json_object *in = nth(list, 1);
    EXPECT_EQ((std::vector<std::string>{
                  "alarmEnable", "alarmType", "alarmStatus", "alarmName", "effective", "audible",
                  "interval", "audioId", "audioIdMask", "email", "email_interval", "email_pic_enable",
                  "tri_channels_pic", "ptz", "ptz_interval", "ptzParams", "alarmout_interval",
                  "triAlarms", "triChannels", "triChnAlarms", "white", "whiteInfo", "white_interval",
                  "warningLight", "warningLightInfo", "warning_light_interval",
                  "http_notification_interval", "httpSche", "httpParams"}),
              keys_of(in));
    // Input 1 shows 10 + 1 and 20 + 1, straight from its slot in the daemon's reply. The name and
    // the actions come from the database.
    EXPECT_EQ("11", text_of(at(in, "alarmType")));
    EXPECT_EQ("21", text_of(at(in, "alarmStatus")));
    EXPECT_EQ("\"Window\"", text_of(at(in, "alarmName")));
    EXPECT_EQ(R"([{"acto_ptz_channel":4,"acto_ptz_type":3,"acto_ptz_preset":0,"acto_ptz_patrol":0,"acto_ptz_pattern":2}])",
              text_of(at(in, "ptzParams")));
    // The getter shows the address and the user name but leaves the password text empty.
    EXPECT_EQ(R"({"chnId":7,"url":"u","username":"n","password":""})", text_of(at(in, "httpParams")));
    // Input 0 had no dialog element, so the rows of input 1 must not appear under it.
    EXPECT_EQ("[]", text_of(at(nth(list, 0), "ptzParams")));
    // The rows belong to the event type of the camera's input, not to the type of the recorder's
    // own inputs, where input 7 would have the same source number.
    EXPECT_FALSE(db.bytes("ptz_params", PTZ_TYPE_ALARM_IN * 64 + 7));
    EXPECT_TRUE(db.bytes("ptz_params", converse_chn_alarmid_to_event_in(1) * 64 + 7));

    std::vector<camera_alarm_in_reply> asked = sent_records<camera_alarm_in_reply>(journal(), REQ_GET_CAMERA_ALARMIN);
    // Only the getter asks the camera; the setter before it sends no such request.
    ASSERT_EQ(1u, asked.size());
    // The request has the same layout as the reply, with the channel and a count of 4 set and the
    // rest zero. The memcmp would catch leftover bytes in it.
    camera_alarm_in_reply want;
    memset(&want, 0, sizeof want);
    want.chnid = 7;
    want.alarmCnt = 4;
    EXPECT_EQ(0, memcmp(&want, &asked[0], sizeof want));
}

TEST_F(CameraAlarms, OutputPageAlwaysShowsTwoOutputs)
{
    camera_alarm_out_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = 63;
    r.type[1] = 5;
    r.status[1] = 1;
    // The camera reports no outputs at all, yet the page must list two.
    r.alarmCnt = 0;
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_CAMERA_ALARMOUT, r)));
    // The second element of "alarm" sets output 1, since a position in the list stands for an
    // output number.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6029", R"({"chnid":63,"alarmCnt":2,"alarm":[{},{"alarmName":"Horn","delayTime":15}]})")).out);
    JsonPtr page = reply_object(run(page_post("/6028", R"({"chnid":63})")));
    json_object *list = at(page.get(), "alarm");
    ASSERT_EQ(2u, json_object_array_length(list));
    EXPECT_EQ((std::vector<std::string>{"alarmType", "alarmStatus", "alarmName", "delayTime", "effective"}),
              keys_of(nth(list, 1)));
    EXPECT_EQ("\"Horn\"", text_of(at(nth(list, 1), "alarmName")));
    EXPECT_EQ("15", text_of(at(nth(list, 1), "delayTime")));
    // Type comes from the live reply, while the name and delay time above come from the database.
    EXPECT_EQ("5", text_of(at(nth(list, 1), "alarmType")));
    // Here the request is just the channel number, not a whole record as it is for inputs.
    EXPECT_EQ((std::vector<int>{63}), sent_ints(journal(), REQ_GET_CAMERA_ALARMOUT));
}

TEST_F(CameraAlarms, GetPagesAnswerTheJsonErrorToBadChannelsAndUnusableReplies)
{
    ASSERT_TRUE(daemon.start());
    // Channel 64 is the first one too high, and a missing channel does not count as channel 0.
    for (const char *path : {"/6024", "/6028"})
        for (const char *body : {R"({"chnid":64})", R"({"chnid":-1})", "{}", "chnid=1", ""})
            EXPECT_EQ(JSON_ERROR, run(page_post(path, body)).out) << path << " " << body;
    // The channel is checked before the daemon is asked.
    EXPECT_TRUE(journal().empty());

    // A reply of another code is no reply: the page times out (scaled).
    for (int code : {REQ_GET_CAMERA_ALARMIN, REQ_GET_CAMERA_ALARMOUT}) {
        // The code is one off from the one that the page waits for, so the 56 bytes must not be
        // taken as its answer.
        ASSERT_TRUE(daemon.start(DaemonScript().reply_as(code, req_reply_code(code) + 1, Bytes(56, 0))));
        CgiRequest req = page_post(code == REQ_GET_CAMERA_ALARMIN ? "/6024" : "/6028", R"({"chnid":1})");
        // The page waits until its timeout, and the scale shortens that wait to a thousandth.
        req.env.emplace_back("NVR_TIME_SCALE", "0.001");
        EXPECT_EQ(JSON_ERROR, run(req).out) << code;
        // Each round scripts another request, so the daemon is stopped before the next start.
        daemon.stop();
    }
}

TEST_F(CameraAlarms, InputSetterHandlesAtMostFourInputsAndSendsTheGivenCount)
{
    ASSERT_TRUE(daemon.start());
    // Eight elements are built for a camera page that handles four. Every element has its own
    // type, name and interval, so a stored row can be traced to its element.
    std::string alarms, dialogs;
    for (int i = 0; i < 8; ++i) {
        alarms += std::string(i ? "," : "") + R"({"alarmEnable":1,"alarmType":)" + std::to_string(i) +
                  R"(,"alarmName":"in)" + std::to_string(i) + std::string(70, 'x') + "\"}";
        dialogs += std::string(i ? "," : "") + R"({"alarmId":)" + std::to_string(i) + R"(,"interval":)" +
                   std::to_string(40 + i) + "}";
    }
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6025", R"({"chnid":2,"alarmCnt":8,"alarm":[)" + alarms +
                                                           R"(],"dialog":[)" + dialogs + "]}"))
                                    .out);
    // Two inputs: the element naming input 3 is skipped.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6025", R"({"chnid":3,"alarmCnt":2,"dialog":[{"alarmId":3,"interval":9},{"alarmId":1,"interval":8}]})")).out);
    // Only inputs 0 to 3 are expected to hold values, taken from the first four elements:
    // intervals 40 to 43.
    for (int i = 0; i < 4; ++i) {
        alarm_chn_in_event ev = row<alarm_chn_in_event>("alarm_chnIn_event", i * 64 + 2);
        EXPECT_EQ(40 + i, ev.interval);
        // The stored event has 2, although the body's alarmEnable is 1. That 1 goes to the camera,
        // as the rows checked further down show.
        EXPECT_EQ(2, ev.enable);
        EXPECT_EQ(2, ev.chnid);
        alarm_chn_in_event_name n = row<alarm_chn_in_event_name>("alarm_chnIn_event_name", i * 64 + 2);
        // The name is cut to 63 characters: "in" with its digit takes 3, which leaves 60 of the 70
        // x's.
        EXPECT_EQ("in" + std::to_string(i) + std::string(60, 'x'), n.name);
    }
    // With a count of 2 only inputs 0 and 1 may be set, so interval 9 for input 3 is dropped while
    // the valid element after it is still stored.
    EXPECT_EQ(0, row<alarm_chn_in_event>("alarm_chnIn_event", 3 * 64 + 3).interval);
    EXPECT_EQ(8, row<alarm_chn_in_event>("alarm_chnIn_event", 1 * 64 + 3).interval);

    std::vector<JournalEntry> j = journal();
    std::vector<camera_alarm_in_set_req> sets = sent_records<camera_alarm_in_set_req>(j, REQ_SET_CAMERA_ALARMIN);
    ASSERT_EQ(2u, sets.size());
    // The count is passed on as given, although only four rows are filled. A receiver cannot take
    // it as the number of valid rows.
    EXPECT_EQ(8, sets[0].alarmCnt);
    EXPECT_EQ(1ull << 2, sets[0].mask);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1, sets[0].rows[i].enable);
        // Each row carries its own input number, in order from 0.
        EXPECT_EQ(i, sets[0].rows[i].index);
        EXPECT_EQ(i, sets[0].rows[i].type);
    }
    EXPECT_EQ(2, sets[1].alarmCnt);
    EXPECT_EQ(0, sets[1].rows[2].index);   // rows past the count stay 0
    // Each request sends one change notice, holding just the bit of its channel.
    EXPECT_EQ((std::vector<uint64_t>{1ull << 2, 1ull << 3}),
              sent_records<uint64_t>(j, REQ_CAMERA_ALARMIN_CHANGED_MASK));
}

TEST_F(CameraAlarms, InputDialogCopiesTheInputsTablesToTheChannelsOfTheMask)
{
    ASSERT_TRUE(daemon.start());
    // Input 2 of camera 5 is copied to channels 9 and 63. The 70 in the list is past the last
    // channel, 63, and must be left out.
    const std::string body =
        R"({"chnid":5,"alarmCnt":4,"copyCnt":3,"copyChn":[9,63,70],"dialog":[{"alarmId":2,"triAlarms":6,"effective":)" +
        schedule_body("01:00", "02:00", 1) + R"(,"email":)" + schedule_body("03:00", "04:00", 2) +
        R"(,"warningLight":)" + schedule_body("05:00", "06:00", 3) +
        R"(,"whiteInfo":[[1,1,1]],"ptzParams":[{"acto_ptz_channel":1,"acto_ptz_type":1,"acto_ptz_preset":2}]}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6025", body)).out);
    // The source and both targets must hold the same rows, so one loop checks all three.
    for (int chn : {5, 9, 63}) {
        alarm_chn_in_event ev = row<alarm_chn_in_event>("alarm_chnIn_event", 2 * 64 + chn);
        EXPECT_EQ(6, ev.triAlarms) << chn;
        // The channel number inside the record is the row's own, so a copy does not carry the
        // source's 5 along.
        EXPECT_EQ(chn, ev.chnid);
        EXPECT_EQ("01:00-02:00/1", first_period(row<schedule>("alarm_chnIn_effective_schedule", 2 * 64 + chn)));
        EXPECT_EQ("03:00-04:00/2", first_period(row<schedule>("alarm_chnIn_mail_schedule", 2 * 64 + chn)));
        // These tables have the input number in their name and are keyed by channel alone. The
        // shared tables above use input * 64 + channel, such as 2 * 64 + 9 = 137.
        EXPECT_EQ("05:00-06:00/3", first_period(row<schedule>("alarm_chnIn2_warning_light_esche", chn)));
        EXPECT_TRUE(db.bytes("alarm_chnIn2_white_led_params", chn));
        EXPECT_TRUE(db.bytes("ptz_params", converse_chn_alarmid_to_event_in(2) * 64 + chn));
    }
    // A channel that was not listed stays as it was, and so does another input of a channel that
    // was.
    EXPECT_EQ(0, row<alarm_chn_in_event>("alarm_chnIn_event", 2 * 64 + 8).triAlarms);
    EXPECT_EQ(0, row<alarm_chn_in_event>("alarm_chnIn_event", 1 * 64 + 9).triAlarms);
    // The source has no audible schedule: the target gets the cleared one.
    EXPECT_EQ(std::string(sizeof(schedule), '\0'), db.bytes("alarm_chnIn_audible_schedule", 2 * 64 + 9).value_or(""));
    std::vector<JournalEntry> j = journal();
    // Channel 63 needs the top bit, so the shift must be done on a 64-bit value. Channel 70 adds
    // no bit.
    const uint64_t mask = (1ull << 5) | (1ull << 9) | (1ull << 63);
    EXPECT_EQ((std::vector<uint64_t>{mask}), sent_records<uint64_t>(j, REQ_CAMERA_ALARMIN_CHANGED_MASK));
    // The camera settings go out with the same mask as the notice, so the daemon applies them to
    // the targets too.
    EXPECT_EQ(mask, sent_records<camera_alarm_in_set_req>(j, REQ_SET_CAMERA_ALARMIN)[0].mask);
}

TEST_F(CameraAlarms, OutputSetterFillsTwoRowsAndCopiesDelayAndScheduleButNotNames)
{
    // The target's second output starts with its own name and a delay of 3. After the copy the
    // name must remain and the delay must be 20.
    alarm_chn_out_event_name keep;
    memset(&keep, 0, sizeof keep);
    keep.chn = 40;
    keep.index = 1;
    keep.delayTime = 3;
    snprintf(keep.name, sizeof keep.name, "Keep");
    db.record("alarm_chnOut_event_name", 64 + 40, keep);
    ASSERT_TRUE(daemon.start());
    // The count of 5 and the third element go beyond the two outputs of a camera. The dialog names
    // output 1 only.
    const std::string body =
        R"({"chnid":4,"alarmCnt":5,"copyCnt":1,"copyChn":[40],"alarm":[{"alarmType":2,"alarmName":"A","delayTime":10},)"
        R"({"alarmType":3,"alarmName":"B","delayTime":20},{"alarmType":9}],"dialog":[{"alarmId":1,"effective":)" +
        schedule_body("07:00", "08:00", 1) + "}]}";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6029", body)).out);
    alarm_chn_out_event_name a = row<alarm_chn_out_event_name>("alarm_chnOut_event_name", 4);
    alarm_chn_out_event_name b = row<alarm_chn_out_event_name>("alarm_chnOut_event_name", 64 + 4);
    EXPECT_STREQ("A", a.name);
    EXPECT_EQ(10, a.delayTime);
    EXPECT_STREQ("B", b.name);
    EXPECT_EQ(20, b.delayTime);
    alarm_chn_out_event_name copied = row<alarm_chn_out_event_name>("alarm_chnOut_event_name", 64 + 40);
    EXPECT_STREQ("Keep", copied.name);
    EXPECT_EQ(20, copied.delayTime);
    // Delay times are copied for both outputs, so output 0 of the target gets 10.
    EXPECT_EQ(10, row<alarm_chn_out_event_name>("alarm_chnOut_event_name", 40).delayTime);
    // Channel 41, next to the target, keeps its zero delay.
    EXPECT_EQ(0, row<alarm_chn_out_event_name>("alarm_chnOut_event_name", 64 + 41).delayTime);
    EXPECT_EQ("07:00-08:00/1", first_period(row<schedule>("alarm_chnOut_effective_schedule", 64 + 40)));
    // Output 0 had no schedule in the body, so the copy creates none for it on the target.
    EXPECT_FALSE(db.bytes("alarm_chnOut_effective_schedule", 40));

    std::vector<JournalEntry> j = journal();
    std::vector<camera_alarm_out_set_req> sets = sent_records<camera_alarm_out_set_req>(j, REQ_SET_CAMERA_ALARMOUT);
    ASSERT_EQ(1u, sets.size());
    // The count reaches the daemon as the 5 from the body, while only two rows carry values.
    EXPECT_EQ(5, sets[0].alarmCnt);
    EXPECT_EQ(2, sets[0].rows[0].type);
    EXPECT_EQ(1, sets[0].rows[1].index);
    EXPECT_EQ(3, sets[0].rows[1].type);
    // The mask covers the source and the target, and the change notice below must repeat it.
    EXPECT_EQ((1ull << 4) | (1ull << 40), sets[0].mask);
    EXPECT_EQ((std::vector<uint64_t>{sets[0].mask}), sent_records<uint64_t>(j, REQ_CAMERA_ALARMOUT_CHANGED_MASK));
}

// A write that fails (the first one, or the copy after a stored row) stops
// the setter: it answers its error, sends the daemon neither the settings
// nor the change notice, and the row of the failed write stays as it was.
TEST_F(CameraAlarms, OutputSetterWhoseWriteFailsAnswersTheErrorAndSendsNothing)
{
    struct Case {
        const char *what;
        std::string body;
        const char *fault;
        const char *table; // the row written by the failed write: {chn, output 0 or 1}
        long long row;
    };
    // Channel 7 is the copy target, so the cases that use this text expect the failure in row 7:
    // output 0 of channel 7.
    const std::string copy = R"("copyCnt":1,"copyChn":[7],)";
    const std::string dialog = R"("dialog":[{"alarmId":0,"effective":)" + schedule_body("07:00", "08:00", 1) + "}]";
    // A plain "write" hits the row of the source; "write:2" lets that row through and fails on the
    // copy. The first case uses output 1 of channel 63, row 127.
    const std::vector<Case> cases = {
        {"names", R"({"chnid":63,"alarmCnt":2,"alarm":[{},{"alarmName":"Horn","delayTime":15}],)"
                  R"("copyCnt":0,"copyChn":0,"dialog":0})", "write", "alarm_chnOut_event_name", 64 + 63},
        {"copied delay time", R"({"chnid":4,"alarmCnt":1,)" + copy + R"("alarm":[{"delayTime":20}]})", "write:2",
         "alarm_chnOut_event_name", 7},
        {"schedule", R"({"chnid":4,"alarmCnt":1,)" + dialog + "}", "write", "alarm_chnOut_effective_schedule", 4},
        {"copied schedule", R"({"chnid":4,"alarmCnt":1,)" + copy + dialog + "}", "write:2",
         "alarm_chnOut_effective_schedule", 7},
    };
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        // The value may be absent. The comparison at the end then demands that the row still does
        // not exist.
        SCOPED_TRACE(c.what);
        const auto stored = db.bytes(c.table, c.row);
        CgiRequest req = page_post("/6029", c.body);
        req.env.emplace_back("NVR_KXDB_FAULT", c.fault);
        // The journal keeps growing over the cases, so each case compares its length with the
        // length just before the request.
        const size_t before = journal().size();
        EXPECT_EQ(JSON_ERROR, run(req).out);
        EXPECT_EQ(before, journal().size());
        EXPECT_TRUE(stored == db.bytes(c.table, c.row)) << "the row changed";
    }
}

// A read that fails on a later dialog element, or on a table that only the
// copy reads, stores nothing: the earlier elements are not saved first.
TEST_F(CameraAlarms, InputSetterWhoseLaterReadFailsStoresNothing)
{
    // The first element is valid and could be stored by itself. If the setter wrote while it was
    // still reading, the schedule of input 0 would appear despite the error.
    const std::string dialogs = R"("dialog":[{"alarmId":0,"effective":)" + schedule_body("07:00", "08:00", 1) +
                                R"(},{"alarmId":1,"audible":)" + schedule_body("09:00", "10:00", 1) +
                                R"(,"httpParams":{"url":"u","username":"n","password":""}}])";
    struct Case {
        const char *what;
        std::string body;
        const char *fault;
    };
    // Both faults name a table of input 1. No member of the body touches the white table, so only
    // the copy to channel 7 makes the setter look at it.
    const std::vector<Case> cases = {
        {"second input's stored HTTP row", R"({"chnid":4,"alarmCnt":2,)" + dialogs + "}",
         "read:alarm_chnIn1_http_notification_params"},
        {"second input's copied table", R"({"chnid":4,"alarmCnt":2,"copyCnt":1,"copyChn":[7],)" + dialogs + "}",
         "lookup:alarm_chnIn1_whiteled_esche"},
    };
    ASSERT_TRUE(daemon.start());
    const std::string file = root.path(KXDB_PATH);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All tables are captured, not a single row, because an early write could land in any of
        // them.
        const auto stored = db_tables_of(file);
        CgiRequest req = page_post("/6025", c.body);
        req.env.emplace_back("NVR_KXDB_FAULT", c.fault);
        const size_t before = journal().size();
        EXPECT_EQ(JSON_ERROR, run(req).out);
        EXPECT_EQ(before, journal().size());
        // Equal contents mean that the setter finished its reads before its first write.
        EXPECT_TRUE(stored == db_tables_of(file)) << "a table changed";
    }
}

// A copy's delay times read the name rows of every output: a failed read
// there stores no schedule first.
TEST_F(CameraAlarms, OutputSetterWhoseCopyReadFailsStoresNothing)
{
    // The body asks for a schedule and a delay time, both copied to channel 7. They go to
    // different tables, so a fault in one shows whether the other was already written.
    const std::string body = R"({"chnid":4,"alarmCnt":1,"copyCnt":1,"copyChn":[7],"dialog":[{"alarmId":0,"effective":)" +
                             schedule_body("07:00", "08:00", 1) + R"(}],"alarm":[{"delayTime":20}]})";
    ASSERT_TRUE(daemon.start());
    const std::string file = root.path(KXDB_PATH);
    const auto stored = db_tables_of(file);
    CgiRequest req = page_post("/6029", body);
    // Only reads of the name table fail. The schedule table stays usable, so it is the order of
    // work that keeps it unchanged.
    req.env.emplace_back("NVR_KXDB_FAULT", "read:alarm_chnOut_event_name");
    EXPECT_EQ(JSON_ERROR, run(req).out);
    // With a failed read neither the settings nor the change notice goes out.
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(stored == db_tables_of(file)) << "a table changed";
}

using CameraAlarmsBare = BareRootPageTest;

// Without stored name rows a copy still lands on each target's own output.
TEST_F(CameraAlarmsBare, CopiedDelayTimesKeepTheirChannelAndOutput)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6029", R"({"chnid":4,"alarmCnt":2,"copyCnt":1,"copyChn":[7],)"
                                     R"("alarm":[{},{"alarmName":"B","delayTime":20}]})"))
                  .out);
    // The row of output 1 on channel 7 is 64 + 7 = 71. It did not exist before, so the copy has to
    // create it.
    std::optional<alarm_chn_out_event_name> target = db.read<alarm_chn_out_event_name>("alarm_chnOut_event_name", 64 + 7);
    ASSERT_TRUE(target);
    // A new row must name its own channel and output. Zeros left in these fields would describe
    // output 0 of channel 0.
    EXPECT_EQ(7, target->chn);
    EXPECT_EQ(1, target->index);
    EXPECT_EQ(20, target->delayTime);
    // Row 0 is where such a mislabelled copy would end up. Either no row or a row without a delay
    // passes.
    EXPECT_EQ(0, db.read<alarm_chn_out_event_name>("alarm_chnOut_event_name", 0).value_or(alarm_chn_out_event_name{}).delayTime);
    // Setters of inputs need their stored record.
    EXPECT_EQ(JSON_ERROR, run(page_post("/6025", R"({"chnid":4,"alarmCnt":1,"dialog":[{"alarmId":0,"interval":1}]})")).out);
    EXPECT_EQ(JSON_ERROR, run(page_post("/6025", R"({"chnid":4})")).out);
    EXPECT_EQ(JSON_ERROR, run(page_post("/6029", R"({"chnid":64,"alarmCnt":1})")).out);
    // The two messages come from the output request alone, the settings before the notice. The
    // three refused requests add nothing.
    EXPECT_EQ(std::vector<int>({REQ_SET_CAMERA_ALARMOUT, REQ_CAMERA_ALARMOUT_CHANGED_MASK}), journal_codes(journal()));
}

TEST_F(CameraAlarms, ManualOutputForwardsTheThreeValues)
{
    ASSERT_TRUE(daemon.start());
    // Channel 70 is beyond the 64 cameras, yet the values are forwarded without a range check.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6033", R"({"chnid":70,"alarmId":1,"state":1})")).out);
    // Missing members count as 0, so an empty object still sends a request, for output 0 of
    // channel 0 with state 0.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6033", "{}")).out);
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6033", "chnid=1")).out);
    std::vector<camera_alarm_out_state_req> sent_states =
        sent_records<camera_alarm_out_state_req>(journal(), REQ_SET_CAMERA_ALARMOUT_STATE);
    // The body that is not JSON sent nothing, which leaves two records from three requests.
    ASSERT_EQ(2u, sent_states.size());
    EXPECT_EQ(70, sent_states[0].chnid);
    EXPECT_EQ(1, sent_states[0].alarmId);
    EXPECT_EQ(1, sent_states[0].state);
    EXPECT_EQ(0, sent_states[1].chnid);
}

} // namespace
