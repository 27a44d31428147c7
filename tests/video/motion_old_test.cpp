// The older motion pages: the detection fields, the plain schedule, the
// camera's motion map and the two field setters.
#include "alarm_fixture.h"
#include "video_records.h"

namespace {

using OldMotion = AlarmRows;

// Builds a /6012 body by joining text, with fixed sensitivity 4, triChannels "0101", triAlarms 3
// and interval 15 that the first test checks by value. The table goes in unescaped, so a quote or
// backslash in it would break the JSON.
std::string movedetect(int cam, int enable, const std::string &table, int enable_kx)
{
    return "{\"camId\":" + std::to_string(cam) + ",\"enable\":" + std::to_string(enable) +
           R"(,"sensitivity":4,"triChannels":"0101","triAlarms":3,"interval":15,"motionTable":")" + table +
           "\",\"enableKX\":" + std::to_string(enable_kx) + "}";
}

TEST_F(OldMotion, DetectionFieldsReplaceTheWholeRecordAndReachTheCamera)
{
    ASSERT_TRUE(daemon.start());
    motion m = row<motion>("motion", 9);
    // These three fields are not in the posted body. They are seeded nonzero so that the zeros
    // expected below prove the page writes a fresh record instead of merging into the stored one.
    m.email_interval = 8;
    m.ptz_interval = 7;
    m.audioId = 2;
    db.record("motion", 9, m);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6012", movedetect(9, 2, std::string(400, 'a'), 1))).out);
    motion got = row<motion>("motion", 9);
    // enable is stored as posted, 2, although the camera is later sent a plain 1. The last three
    // values are the seeded fields, now cleared.
    EXPECT_EQ((std::vector<int>{9, 2, 4, 3, 15, 1, 0, 0, 0}),
              (std::vector<int>{got.id, got.enable, got.sensitivity, got.triAlarms, got.interval, got.enableKX,
                                got.email_interval, got.ptz_interval, got.audioId}));
    // The 400 posted characters are cut to 367 in the record, and to 299 in the map request below,
    // which has a shorter field.
    EXPECT_EQ(std::string(367, 'a'), got.motionTable);
    // Character k of "0101" stands for bit k, so positions 1 and 3 give 2 + 8 = 0xa.
    EXPECT_EQ(0xaull, got.triChannelsMask);
    std::vector<JournalEntry> j = journal();
    // The order matters as well as the set: the change is announced first, then the three camera
    // requests go out, and the log entry comes last. The indexes into j below rely on it.
    EXPECT_EQ((std::vector<int>{REQ_MOTION_CHANGED, REQ_SET_MOTION_MAP, REQ_SET_IPC_MOTION_ENABLE,
                                REQ_SET_IPC_MOTION_SCHEDULE, REQ_LOG_WRITE}),
              journal_codes(j));
    motion_map_req map = journal_record<motion_map_req>(j[1]);
    EXPECT_EQ(std::string(299, 'a'), map.map);
    // The map request leaves enable at 0 even though detection is on. Switching the camera is left
    // to the separate enable request that follows.
    EXPECT_EQ((std::vector<int>{0, 4, 9}), (std::vector<int>{map.enable, map.sensitivity, map.chn}));
    ipc_motion_enable_req on = journal_record<ipc_motion_enable_req>(j[2]);
    // Any nonzero enable would do for the camera's switch here: the stored 2 arrives as 1. The
    // count of 0 means that no further channels are listed.
    EXPECT_EQ((std::vector<int>{9, 1, 0}), (std::vector<int>{on.chn, on.enable, on.count}));
    ipc_motion_schedule_req sched = journal_record<ipc_motion_schedule_req>(j[3]);
    EXPECT_EQ(9, sched.chn);
    EXPECT_EQ(0, sched.count);
    EXPECT_EQ(6, sched.days[6].wday);
    // The log numbers channels from 1, so channel 9 is written as 10.
    EXPECT_EQ(10, journal_record<op_log_record>(j[4]).chanNo);
}

TEST_F(OldMotion, DetectionFieldsOffSwitchesTheCameraOffAndBadBodiesGetNothing)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6012", movedetect(1, 0, "x", 0))).out);
    // Taken after the valid post, so the comparison below covers only what the bad bodies might
    // have changed.
    const std::string before = db.table_snapshot("motion");
    // In turn: an enable value out of range, the first channel number past 63, a body with most of
    // its keys missing, and text that is not JSON.
    for (const std::string &body : {movedetect(1, 5, "y", 0), movedetect(64, 1, "y", 0),
                                    std::string(R"({"camId":1,"enable":1,"sensitivity":1})"), std::string("x")})
        EXPECT_EQ("", run(page_post("/6012", body)).out) << body;
    EXPECT_EQ(before, db.table_snapshot("motion"));
    std::vector<JournalEntry> j = journal();
    // With enable 0 no schedule request is sent, unlike in the test above. These four entries
    // belong to the one valid post, so the refused bodies added none.
    EXPECT_EQ((std::vector<int>{REQ_MOTION_CHANGED, REQ_SET_MOTION_MAP, REQ_SET_IPC_MOTION_ENABLE, REQ_LOG_WRITE}),
              journal_codes(j));
    EXPECT_EQ(0, journal_record<ipc_motion_enable_req>(j[2]).enable);
}

// The older schedule pages write the audible schedule, so the dialog shows
// what they stored.
TEST_F(OldMotion, PlainScheduleRoundTripsThroughTheAudibleSchedule)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6013", R"({"camId":3,"schedule":)" + schedule_body("06:00", "07:00", 2) + "}")).out);
    // The plain page takes the channel as a bare query and returns the days as the outermost
    // array, so the two nth() calls pick the first period of the first day.
    JsonPtr plain = reply_object(run(page_get("/6011", "3")));
    EXPECT_EQ("\"06:00\"", text_of(at(nth(nth(plain.get(), 0), 0), "startTime")));
    JsonPtr dialog = reply_object(run(page_post("/6010", R"({"chnid":3})")));
    EXPECT_EQ("\"07:00\"", text_of(at(nth(nth(at(dialog.get(), "audible"), 0), 0), "endTime")));
    for (const char *body : {R"({"camId":64,"schedule":[]})", R"({"camId":-1})", "x"})
        EXPECT_EQ("", run(page_post("/6013", body)).out) << body;
    EXPECT_FALSE(db.bytes("motion_audible_schedule", 64));
    EXPECT_EQ("", run(page_get("/6011")).out);
    // A single announcement, for channel 3, shows that neither the reads nor the refused bodies
    // notify the daemon.
    EXPECT_EQ((std::vector<int>{3}), sent_ints(journal(), REQ_MOTION_CHANGED));
}

motion_map_req map_record(const std::string &text, int sensitivity)
{
    motion_map_req r;
    // The clearing also sets the fields not assigned below, which is why fishdisplay and
    // fishtransfer print as 0 in the next test.
    memset(&r, 0, sizeof r);
    // A shorter text is ended by the zeros already there. A text as long as the field leaves no
    // terminator, which the field-limit test below depends on.
    memcpy(r.map, text.data(), std::min(text.size(), sizeof r.map));
    r.sensitivity = sensitivity;
    r.result = 1;
    r.enable = 1;
    r.modelType = 2;
    r.fishinstall = 3;
    r.enableAI = 1;
    return r;
}

TEST_F(OldMotion, MotionMapPrintsTheFirstRecordOfTheReply)
{
    Bytes two = record_bytes(std::vector<motion_map_req>{map_record("abc", 5), map_record("zzz", 6)});
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_MOTION_MAP, two)));
    EXPECT_EQ(JSON_HEADER "{ \"map\": \"abc\", \"sensitivity\": 5, \"result\": 1, \"enable\": 1, \"modelType\": 2, "
                          "\"fishdisplay\": 0, \"fishtransfer\": 0, \"fishinstall\": 3, \"enableAI\": 1 }",
              run(page_post("/6098", R"({"id":4})")).out);
    EXPECT_EQ((std::vector<int>{4}), sent_ints(journal(), REQ_GET_MOTION_MAP));
}

TEST_F(OldMotion, MotionMapTextIsReadWithinItsField)
{
    // 300 characters fill the map to its last byte with no NUL. A reader that looks for a
    // terminator would run on into the fields behind it.
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_MOTION_MAP, map_record(std::string(300, 'q'), 1))));
    JsonPtr o = reply_object(run(page_post("/6098", R"({"id":0})")));
    EXPECT_EQ("\"" + std::string(300, 'q') + "\"", text_of(at(o.get(), "map")));
}

TEST_F(OldMotion, MotionMapWithoutARecordIsTheTextError)
{
    struct Case {
        DaemonScript script;
        const char *what;
    } cases[] = {
        {DaemonScript().reply(REQ_GET_MOTION_MAP, Bytes(339, 1)), "339 bytes"},
        {DaemonScript().reply(REQ_GET_MOTION_MAP, Bytes()), "no payload"},
        {DaemonScript().silent(REQ_GET_MOTION_MAP), "silence"},
    };
    for (const Case &c : cases) {
        // The script is handed over at start, so each case needs its own run of the daemon and the
        // stop() at the end of the loop.
        ASSERT_TRUE(daemon.start(c.script));
        CgiRequest req = page_post("/6098", R"({"id":1})");
        // Shortens the waiting time to a thousandth, which keeps the silent case from holding up
        // the run.
        req.env.emplace_back("NVR_TIME_SCALE", "0.001");
        EXPECT_EQ(TEXT_ERROR, run(req).out) << c.what;
        daemon.stop();
    }
    ASSERT_TRUE(daemon.start());
    // Channels past 63 do not exist: the daemon is not asked.
    for (const char *body : {R"({"id":-1})", R"({"id":64})", R"({"id":1000000})", "{}", "x"})
        EXPECT_EQ("", run(page_post("/6098", body)).out) << body;
    // One request per case above, none for the bad bodies.
    EXPECT_EQ((std::vector<int>{1, 1, 1}), sent_ints(journal(), REQ_GET_MOTION_MAP));
}

TEST_F(OldMotion, DaemonReportsTheStoredMapOfTheChannel)
{
    motion m = row<motion>("motion", 2);
    snprintf(m.motionTable, sizeof m.motionTable, "f0f0");
    m.sensitivity = 3;
    db.record("motion", 2, m);
    // No reply is scripted here, so the daemon answers from the motion record seeded above.
    ASSERT_TRUE(daemon.start());
    JsonPtr o = reply_object(run(page_post("/6098", R"({"id":2})")));
    EXPECT_EQ("\"f0f0\"", text_of(at(o.get(), "map")));
    EXPECT_EQ("3", text_of(at(o.get(), "sensitivity")));
}

TEST_F(OldMotion, FieldSettersNeedAStoredChannel)
{
    ASSERT_TRUE(daemon.start());
    const std::string before = db.table_snapshot("motion");
    for (const char *path : {"/6113", "/6114"})
        for (const char *body : {R"({"camId":64,"sensitivity":1})", R"({"camId":-1,"sensitivity":1})", "x"})
            EXPECT_EQ("", run(page_post(path, body)).out) << path << " " << body;
    // Neither setter may create or alter a row for a refused body, and the empty journal below
    // shows that they announce nothing either.
    EXPECT_EQ(before, db.table_snapshot("motion"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(OldMotion, FieldsWithScheduleReachTheCameraAndParamsDoNot)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6113", R"({"camId":4,"sensitivity":2,"enableKX":1,"enable":1,"triAlarms":6,"interval":9,)"
                                     R"("schedule":)" + schedule_body("10:00", "11:00", 1) + "}")).out);
    motion m = row<motion>("motion", 4);
    EXPECT_EQ((std::vector<int>{4, 2, 1, 1, 6, 9}),
              (std::vector<int>{m.id, m.sensitivity, m.enableKX, m.enable, m.triAlarms, m.interval}));
    // The schedule posted to /6113 lands in the audible table, as with the plain schedule page.
    EXPECT_EQ("10:00-11:00/1", first_period(row<schedule>("motion_audible_schedule", 4)));
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6114", R"({"camId":4,"sensitivity":8,"triChannels":"001","enableKX":1})")).out);
    m = row<motion>("motion", 4);
    // /6114 was sent no triAlarms, interval or enable. The first two fall back to 0 from 6 and 9,
    // while enable keeps the 1 stored by /6113.
    EXPECT_EQ((std::vector<int>{8, 0, 0, 1, 1}),
              (std::vector<int>{m.sensitivity, m.triAlarms, m.interval, m.enableKX, m.enable}));
    // Only position 2 of "001" is set, which is bit 2, or 4.
    EXPECT_EQ(0x4ull, m.triChannelsMask);
    // The list covers both posts. Each camera request occurs once, since /6114 changes the record
    // without passing anything on to the camera.
    EXPECT_EQ((std::vector<int>{REQ_MOTION_CHANGED, REQ_MOTION_CHANGED, REQ_SET_IPC_MOTION_ENABLE,
                                REQ_SET_IPC_MOTION_SCHEDULE, REQ_MOTION_CHANGED, REQ_LOG_WRITE}),
              journal_codes(journal()));
}

} // namespace
