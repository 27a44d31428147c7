// NVR alarm outputs: settings, copies, manual switching and the name list.
#include "alarm_fixture.h"
#include "alarm_records.h"
#include "page/schedule_json.h"

namespace {

using AlarmOutputs = AlarmPage;

alarm_out output(int id, const char *name, int type, int enable, int duration)
{
    alarm_out r;
    // Clearing the whole record first means that nothing undefined reaches the database, not even
    // padding.
    memset(&r, 0, sizeof r);
    r.id = id;
    snprintf(r.name, sizeof r.name, "%s", name);
    r.type = type;
    r.enable = enable;
    r.durationTime = duration;
    return r;
}

TEST_F(AlarmOutputs, ListAndOneOutputWithItsSchedule)
{
    // Only output 2 is stored here. The other three entries of the list come from the factory
    // root.
    db.record("alarm_out", 2, output(2, "Siren", 1, 1, 30));
    // This reply is compared as raw text, so its spaces and line layout are part of what is
    // checked, unlike the pages that are parsed first.
    EXPECT_EQ(JSON_HEADER "[ { \"id\": 0, \"name\": \"\", \"type\": 0, \"enable\": 0, \"durationTime\": 0 }, "
                          "{ \"id\": 1, \"name\": \"\", \"type\": 0, \"enable\": 0, \"durationTime\": 0 }, "
                          "{ \"id\": 2, \"name\": \"Siren\", \"type\": 1, \"enable\": 1, \"durationTime\": 30 }, "
                          "{ \"id\": 3, \"name\": \"\", \"type\": 0, \"enable\": 0, \"durationTime\": 0 } ]",
              run(page_get("/6020")).out);
    schedule s;
    memset(&s, 0, sizeof s);
    // Setting a slot far from the start, day 7 and period 11, shows that the page carries the
    // later days and periods as well.
    snprintf(s.day[7].periods[11].endTime, 32, "23:59");
    db.record("alarm_out_schedule", 2, s);
    JsonPtr page = reply_object(run(page_post("/6021", R"({"alarmId":2})")));
    EXPECT_EQ((std::vector<std::string>{"id", "name", "type", "enable", "durationTime", "effective"}),
              keys_of(page.get()));
    // The expected text is built from the same record, so the check compares contents and needs no
    // spelled-out schedule.
    JsonPtr want(get_schedule_json_object(&s));
    EXPECT_EQ(text_of(want.get()), text_of(at(page.get(), "effective")));
}

TEST_F(AlarmOutputs, OutOfRangeIdsGetTheJsonErrorOnTheGetterAndTheTextErrorOnTheSetter)
{
    // The outputs are 0 to 3, so 4 is the first number too high. A body that is empty or not JSON
    // is treated like a bad id.
    for (const char *body : {R"({"alarmId":4})", R"({"alarmId":-1})", "alarmId=1", ""}) {
        EXPECT_EQ(JSON_ERROR, run(page_post("/6021", body)).out) << body;
        EXPECT_EQ(TEXT_ERROR, run(page_post("/6022", body)).out) << body;
    }
    // A request without an id is refused and does not rename output 0.
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6022", R"({"name":"x"})")).out);
    EXPECT_TRUE(journal().empty());
}

TEST_F(AlarmOutputs, OnlyTheIdAnnouncesAndLogsItselfAndWritesNothing)
{
    const std::optional<std::string> before = db.bytes("alarm_out", 3);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6022", R"({"alarmId":3})")).out);
    EXPECT_EQ(before, db.bytes("alarm_out", 3));
    EXPECT_FALSE(db.bytes("alarm_out_schedule", 3));
    std::vector<JournalEntry> j = journal();
    // The order matters to this test: the change notice comes first, and the log entry is then
    // read from j[1].
    EXPECT_EQ((std::vector<int>{REQ_ALARMOUT_CHANGED, REQ_LOG_WRITE_MASK}), journal_codes(j));
    EXPECT_EQ((std::vector<int>{3}), sent_ints(j, REQ_ALARMOUT_CHANGED));
    op_log_mask_record log = journal_record<op_log_mask_record>(j[1]);
    EXPECT_EQ(4, log.log.mainType);
    EXPECT_EQ(204, log.log.subType);
    EXPECT_EQ(911, log.log.parameter);
    // The log counts from 1, so output 3 is logged as 4, while its mask keeps bit 3.
    EXPECT_EQ(4, log.log.chanNo);
    EXPECT_EQ(1ull << 3, log.mask);
    EXPECT_STREQ("admin", log.log.user);
}

TEST_F(AlarmOutputs, CopyGivesOtherOutputsTheSettingsAndScheduleButNotTheName)
{
    // Output 0 differs from the source in name, type, enable and duration, so each copied or kept
    // field can be seen.
    db.record("alarm_out", 0, output(0, "Door", 0, 0, 5));
    // The list names a real target, the source itself and a number beyond the four outputs. Only
    // output 0 should receive a copy.
    const std::string body = R"({"alarmId":1,"name":"Gate","enable":1,"type":1,"durationTime":60,)"
                             R"("dialog":{"effective":)" + schedule_body("01:00", "02:00", 4) +
                             R"(},"copyCnt":3,"copyChn":[0,1,7]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6022", body)).out);
    alarm_out src = row<alarm_out>("alarm_out", 1), copy = row<alarm_out>("alarm_out", 0);
    EXPECT_STREQ("Gate", src.name);
    EXPECT_EQ(60, src.durationTime);
    EXPECT_STREQ("Door", copy.name);
    EXPECT_EQ(0, copy.id);
    EXPECT_EQ(1, copy.enable);
    EXPECT_EQ(1, copy.type);
    EXPECT_EQ(60, copy.durationTime);
    EXPECT_EQ("01:00-02:00/4", first_period(row<schedule>("alarm_out_schedule", 0)));
    EXPECT_FALSE(db.bytes("alarm_out_schedule", 2));

    std::vector<JournalEntry> j = journal();
    // The source is announced before its copy, each once, even though the list names the source
    // too.
    EXPECT_EQ((std::vector<int>{1, 0}), sent_ints(j, REQ_ALARMOUT_CHANGED));
    std::vector<op_log_mask_record> logs = sent_records<op_log_mask_record>(j, REQ_LOG_WRITE_MASK);
    ASSERT_EQ(1u, logs.size());
    // One log entry covers both outputs: bits 0 and 1 give 0x3, and its channel is the source's 1
    // + 1 = 2.
    EXPECT_EQ(0x3u, logs[0].mask);
    EXPECT_EQ(2, logs[0].log.chanNo);
}

TEST_F(AlarmOutputs, ManualSwitchingForwardsTheValuesAndLogs)
{
    // The chan member is the expected log channel, id + 1. The largest int stays as it is, since
    // adding 1 would overflow.
    struct Case {
        const char *body;
        int id, enable, chan;
    } cases[] = {
        {R"({"id":2,"enable":1})", 2, 1, 3},
        {R"({})", 0, 0, 1},
        // Forwarded unchecked; the log's channel does not wrap around.
        {R"({"id":2147483647,"enable":-4})", 2147483647, -4, 2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6023", c.body)).out) << c.body;
    // A body that is not JSON gets an empty answer and sends nothing, so the counts below stay at
    // three.
    EXPECT_EQ("", run(page_post("/6023", "id=1")).out);
    std::vector<JournalEntry> j = journal();
    std::vector<alarm_out_state_req> states = sent_records<alarm_out_state_req>(j, REQ_SET_ALARMOUT_STATE);
    std::vector<op_log_record> logs = sent_records<op_log_record>(j, REQ_LOG_WRITE);
    // Both sizes are asserted because the loop indexes the two lists by case number.
    ASSERT_EQ(3u, states.size());
    ASSERT_EQ(3u, logs.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cases[i].id, states[i].id);
        EXPECT_EQ(cases[i].enable, states[i].enable);
        EXPECT_EQ(cases[i].chan, logs[i].chanNo);
        EXPECT_EQ(911, logs[i].parameter);
    }
}

TEST_F(AlarmOutputs, NameListHoldsTheRecordersAndEveryCamerasTwoOutputs)
{
    db.record("alarm_out", 3, output(3, "Bell", 0, 0, 0));
    alarm_chn_out_event_name n;
    memset(&n, 0, sizeof n);
    n.chn = 63;
    n.index = 1;
    snprintf(n.name, sizeof n.name, "Cam64 out2");
    // The key is index * 64 + channel: 1 * 64 + 63 = 127, the second output of the last camera.
    db.record("alarm_chnOut_event_name", 64 + 63, n);
    JsonPtr page = reply_object(run(page_get("/6032")));
    EXPECT_EQ(R"(["","","","Bell"])", text_of(at(page.get(), "nvr")));
    json_object *camera = at(page.get(), "camera");
    EXPECT_EQ(64u, json_object_array_length(camera));
    EXPECT_EQ(R"(["",""])", text_of(nth(camera, 0)));
    EXPECT_EQ(R"(["","Cam64 out2"])", text_of(nth(camera, 63)));
}

using AlarmOutputsBare = BareRootPageTest;

TEST_F(AlarmOutputsBare, ASetterWithoutItsRecordAnswersTheErrorAndAnnouncesNothing)
{
    ASSERT_TRUE(daemon.start());
    // The setter changes a stored record and does not create one, so on a root without the record
    // the name has nowhere to go.
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6022", R"({"alarmId":1,"name":"x"})")).out);
    EXPECT_FALSE(db.bytes("alarm_out", 1));
    EXPECT_TRUE(journal().empty());
}

} // namespace
