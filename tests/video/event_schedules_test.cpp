// One action kind of an event source, and the batch pages over lists of
// channels and alarm inputs.
#include "alarm_fixture.h"

#include <bitset>

namespace {

using EventSchedules = AlarmPage;

// A week that is all zero but for the start of the first period on the first day. The end stays
// empty and the type 0, so "03:00" reads back through first_period as "03:00-/0".
schedule one_period(const char *start)
{
    schedule s;
    memset(&s, 0, sizeof s);
    snprintf(s.day[0].periods[0].startTime, sizeof s.day[0].periods[0].startTime, "%s", start);
    return s;
}

// Goes into the reply as day 0, period 0, startTime. The text comes back as JSON with its quotes,
// so an empty start is two quote characters and differs from no text at all.
std::string first_start(const CgiResult &r)
{
    // Holds the parsed reply while the lookups below walk into it.
    JsonPtr o = reply_object(r);
    return text_of(at(nth(nth(o.get(), 0), 0), "startTime"));
}

TEST_F(EventSchedules, GettersReadTheirOwnTable)
{
    struct Case {
        const char *path, *table;
    } cases[] = {
        {"/6153", "motion_effective_schedule"},  {"/6120", "motion_email_schedule"},
        {"/6158", "motion_ptz_schedule"},        {"/6124", "videoloss_email_schedule"},
        {"/6166", "videoloss_ptz_schedule"},     {"/6128", "alarmin_email_schedule"},
        {"/6129", "alarmin_audible_schedule"},   {"/6168", "alarmin_ptz_schedule"},
        {"/6169", "alarmin_effective_schedule"},
    };
    // Marks each table with the digits of its own page: c.path + 1 skips the slash, so
    // motion_effective_schedule gets the start "6153". All tables are filled before the first
    // read, so a page that reads another table of the list shows the wrong digits.
    for (const Case &c : cases)
        db.record(c.table, 3, one_period(c.path + 1));
    for (const Case &c : cases) {
        EXPECT_EQ(std::string("\"") + (c.path + 1) + "\"", first_start(run(page_get(c.path, "3")))) << c.path;
        // Without an id the page prints nothing.
        EXPECT_EQ("", run(page_get(c.path)).out) << c.path;
    }
    // Id 70 is beyond both channels and alarm inputs. /6129 prints nothing for it, while /6128
    // still prints a week, with an empty first start.
    EXPECT_EQ("", run(page_get("/6129", "70")).out);
    EXPECT_EQ("\"\"", first_start(run(page_get("/6128", "70"))));
}

TEST_F(EventSchedules, SingleSettersWriteOneInstanceAndRejectOthers)
{
    // last is the highest id the page takes: 63 for the motion tables and 15 for the alarm inputs.
    struct Case {
        const char *path, *table;
        int notify, last;
    } cases[] = {
        {"/6152", "motion_effective_schedule", REQ_MOTION_CHANGED, 63},
        {"/6159", "motion_ptz_schedule", REQ_MOTION_CHANGED, 63},
        {"/6118", "motion_email_schedule", REQ_MOTION_CHANGED, 63},
        {"/6170", "alarmin_effective_schedule", REQ_ALARMIN_CHANGED, 15},
    };
    for (const Case &c : cases) {
        // Starts with a comma and ends with the closing brace, so it completes a body that so far
        // holds just camId.
        const std::string sched = R"(,"schedule":)" + schedule_body("05:00", "06:00", 1) + "}";
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post(c.path, "{\"camId\":" + std::to_string(c.last) + sched)).out);
        EXPECT_EQ("05:00-06:00/1", first_period(row<schedule>(c.table, c.last))) << c.path;
        // The nearest ids outside the range: -1 and 64 for motion, -1 and 16 for alarm inputs.
        // These get an error text, whereas a body that is not JSON gets no output at all.
        for (int bad : {-1, c.last + 1})
            EXPECT_EQ(TEXT_ERROR, run(page_post(c.path, "{\"camId\":" + std::to_string(bad) + sched)).out) << c.path;
        EXPECT_EQ("", run(page_post(c.path, "x")).out) << c.path;
        EXPECT_EQ("", run(page_post(c.path, "")).out) << c.path;
    }
    std::vector<JournalEntry> j = journal();
    // One notification for each accepted set, carrying the id that was written. The rejected posts
    // in the loop add none, or the lists would be longer.
    EXPECT_EQ((std::vector<int>{63, 63, 63}), sent_ints(j, REQ_MOTION_CHANGED));
    EXPECT_EQ((std::vector<int>{15}), sent_ints(j, REQ_ALARMIN_CHANGED));
    EXPECT_TRUE(sent(j, REQ_LOG_WRITE).empty());
}

TEST_F(EventSchedules, EmailScheduleSetterStoresTheRecordFirst)
{
    // The record starts with values unlike those posted, so a field that is overwritten can be
    // told from one that is kept.
    motion m = row<motion>("motion", 8);
    m.email_enable = 1;
    m.email_interval = 30;
    m.interval = 4;
    db.record("motion", 8, m);
    // The body has neither an interval nor a schedule, and the page still answers OK.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6118", R"({"camId":8,"enable":2})")).out);
    m = row<motion>("motion", 8);
    // The posted enable goes to email_enable. The missing interval is stored as 0 in
    // email_interval, replacing the 30, while the record's own interval keeps its 4.
    EXPECT_EQ((std::vector<int>{2, 0, 4}), (std::vector<int>{m.email_enable, m.email_interval, m.interval}));
    // The dialog page reads the same record, so it must show the new value.
    JsonPtr dialog = reply_object(run(page_post("/6010", R"({"chnid":8})")));
    EXPECT_EQ("2", text_of(at(dialog.get(), "email_enable")));
}

TEST_F(EventSchedules, EmailScheduleSetterWhoseScheduleWriteFailsKeepsTheRecordAsItWas)
{
    // The record is stored first, then the schedule: a failing schedule
    // write takes the record's change back with it.
    const std::string before = db.table_snapshot("motion");
    CgiRequest req = page_post("/6118", R"({"camId":8,"enable":2,"interval":60,"schedule":)" +
                                            schedule_body("05:00", "06:00", 1) + "}");
    // Makes the write of the schedule table fail for this one request, at the point where the
    // motion record has already been stored.
    req.env.emplace_back("NVR_KXDB_FAULT", "write:motion_email_schedule");
    EXPECT_EQ(TEXT_ERROR, run(req).out);
    EXPECT_EQ(before, db.table_snapshot("motion"));
    // The daemon must not be told of a change that was taken back.
    EXPECT_TRUE(sent(journal(), REQ_MOTION_CHANGED).empty());
}

// Ids the test lists with "cnt": "[5]" with cnt 3 is one target.
std::string targets(int cnt, const std::string &ids)
{
    return R"("cnt":)" + std::to_string(cnt) + R"(,"chnid":)" + ids;
}

TEST_F(EventSchedules, VideoLossFieldBatchWritesOnlyChangedRecordsAndCopiesTheSchedule)
{
    // Channel 5 already holds the values that the first post sends, so that post has nothing to
    // change in the record.
    video_loss v = row<video_loss>("video_loss", 5);
    v.enable = 1;
    v.interval = 10;
    db.record("video_loss", 5, v);
    const std::string before = db.table_snapshot("video_loss");
    const std::string sched = schedule_body("07:00", "08:00", 2);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6121", R"({"enable":1,"interval":10,"schedule":)" + sched + "," + targets(3, "[5]") + "}")).out);
    // Equal values leave the whole table as it was, yet the schedule is still written to channel
    // 5.
    EXPECT_EQ(before, db.table_snapshot("video_loss"));
    EXPECT_EQ("07:00-08:00/2", first_period(row<schedule>("videoloss_audible_schedule", 5)));
    // cnt says 3 but the list has one id. Were the two missing entries read as 0, channel 0 would
    // now have a schedule.
    EXPECT_FALSE(db.bytes("videoloss_audible_schedule", 0));

    // The same keys go to the e-mail side here. "x" is no number and 64 is one past the last
    // channel, so 5 is the only target left.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6122", R"({"enable":2,"interval":20,"schedule":)" + sched + "," +
                                         targets(3, R"([5,"x",64])") + "}")).out);
    v = row<video_loss>("video_loss", 5);
    // enable and interval of the second post land in email_enable and email_interval; the 1 and 10
    // from before stay.
    EXPECT_EQ((std::vector<int>{1, 10, 2, 20}), (std::vector<int>{v.enable, v.interval, v.email_enable, v.email_interval}));
    EXPECT_EQ("07:00-08:00/2", first_period(row<schedule>("videoloss_email_schedule", 5)));
    // Shows that "x" was passed over and not taken as channel 0.
    EXPECT_EQ(0, row<video_loss>("video_loss", 0).email_enable);
    // Bit n stands for channel n. The first batch reports channel 5 as well, although only its
    // schedule was written.
    EXPECT_EQ((std::vector<uint64_t>{1ull << 5, 1ull << 5}), sent_records<uint64_t>(journal(), REQ_VIDEOLOSS_CHANGED_MASK));
}

TEST_F(EventSchedules, VideoLossTriggerBatchNotifiesTheChangedAndLogsTheTargets)
{
    video_loss v = row<video_loss>("video_loss", 2);
    v.triAlarms = 6;
    db.record("video_loss", 2, v);
    // Channel 2 already has 6, so this post changes no record; the next one changes channel 9
    // alone.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6123", R"({"triAlarms":6,)" + targets(1, "[2]") + "}")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6123", R"({"triAlarms":6,)" + targets(2, "[2,9]") + "}")).out);
    EXPECT_EQ(6, row<video_loss>("video_loss", 9).triAlarms);
    EXPECT_EQ(9, row<video_loss>("video_loss", 9).id);
    std::vector<JournalEntry> j = journal();
    // The notification has only the changed channels. A batch that changes none still sends its
    // mask, which is then 0.
    EXPECT_EQ((std::vector<uint64_t>{0, 1ull << 9}), sent_records<uint64_t>(j, REQ_VIDEOLOSS_CHANGED_MASK));
    std::vector<op_log_mask_record> logs = sent_records<op_log_mask_record>(j, REQ_LOG_WRITE_MASK);
    ASSERT_EQ(2u, logs.size());
    // The log, unlike the notification, names the targets whether they changed or not: bit 2 at
    // first, then bits 2 and 9.
    EXPECT_EQ(1ull << 2, logs[0].mask);
    EXPECT_EQ((1ull << 2) | (1ull << 9), logs[1].mask);
    EXPECT_EQ(908, logs[1].log.parameter);
}

TEST_F(EventSchedules, AlarmInputBatchesTouchOnlyListedInputs)
{
    const std::string sched = schedule_body("09:00", "10:00", 1);
    // 40 is past the last alarm input, 15, and is passed over; 5 and 2 are written in spite of the
    // list not being in order.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6125", R"({"enable":1,"interval":3,"schedule":)" + sched + "," + targets(3, "[5,2,40]") + "}")).out);
    for (int id : {2, 5}) {
        alarm_in a = row<alarm_in>("alarm_in", id);
        EXPECT_EQ((std::vector<int>{id, 1, 3}), (std::vector<int>{a.id, a.enable, a.interval}));
        EXPECT_EQ("09:00-10:00/1", first_period(row<schedule>("alarmin_audible_schedule", id)));
    }
    // Neither the skipped 40 nor anything else in the list may end up on input 0.
    EXPECT_FALSE(db.bytes("alarmin_audible_schedule", 0));
    EXPECT_EQ(0, row<alarm_in>("alarm_in", 0).enable);

    // The id to skip comes first this time, which shows that it doesn't end the batch: 7 is still
    // written.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6126", R"({"enable":2,"interval":4,"triSnapshot":"11","schedule":)" + sched + "," +
                                         targets(2, "[40,7]") + "}")).out);
    alarm_in a = row<alarm_in>("alarm_in", 7);
    EXPECT_EQ((std::vector<int>{2, 4}), (std::vector<int>{a.email_enable, a.email_interval}));
    EXPECT_STREQ("11", a.triSnapshot);
    EXPECT_EQ("09:00-10:00/1", first_period(row<schedule>("alarmin_email_schedule", 7)));
    // One mask per batch, with bits 2 and 5 and then bit 7. The skipped 40 has no bit in either.
    EXPECT_EQ((std::vector<uint64_t>{(1ull << 2) | (1ull << 5), 1ull << 7}),
              sent_records<uint64_t>(journal(), REQ_ALARMIN_CHANGED_MASK));
}

TEST_F(EventSchedules, AlarmOthersGiveTheSourcesScheduleAndOneTrigger)
{
    db.record("alarmin_effective_schedule", 1, one_period("03:00"));
    // The character at position n stands for channel n, so a 1 after forty zeros must give bit 40.
    // That is beyond 32 bits, so a mask built in a plain int would lose it.
    std::string channels(41, '0');
    channels[40] = '1';
    // Type 0 hands the posted triChannels to the targets, and type 1 below does so for triAlarms.
    // The source's schedule goes along with it.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6127", R"({"camId":1,"type":0,"triChannels":")" + channels + "\"," + targets(2, "[3,4]") + "}")).out);
    for (int id : {3, 4}) {
        EXPECT_EQ(1ull << 40, row<alarm_in>("alarm_in", id).triChannelsMask) << id;
        // The end is empty and the type 0 because one_period sets nothing but the start.
        EXPECT_EQ("03:00-/0", first_period(row<schedule>("alarmin_effective_schedule", id))) << id;
    }
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6127", R"({"camId":1,"type":1,"triAlarms":9,)" + targets(1, "[3]") + "}")).out);
    EXPECT_EQ(9, row<alarm_in>("alarm_in", 3).triAlarms);
    // A post of type 1 leaves the channel mask from the first post in place.
    EXPECT_EQ(1ull << 40, row<alarm_in>("alarm_in", 3).triChannelsMask);

    // An input beyond the alarm inputs has nothing to give.
    const std::string inputs = db.table_snapshot("alarm_in");
    const std::string schedules = db.table_snapshot("alarmin_effective_schedule");
    // camId 20 is the source, not a target, so the whole post is refused even though target 3 is
    // valid.
    EXPECT_EQ("", run(page_post("/6127", R"({"camId":20,"type":1,"triAlarms":1,)" + targets(1, "[3]") + "}")).out);
    EXPECT_EQ(inputs, db.table_snapshot("alarm_in"));
    EXPECT_EQ(schedules, db.table_snapshot("alarmin_effective_schedule"));
    std::vector<JournalEntry> j = journal();
    // Two masks for three posts: the refused one sends nothing.
    EXPECT_EQ((std::vector<uint64_t>{(1ull << 3) | (1ull << 4), 1ull << 3}),
              sent_records<uint64_t>(j, REQ_ALARMIN_CHANGED_MASK));
    EXPECT_EQ(910, sent_records<op_log_mask_record>(j, REQ_LOG_WRITE_MASK).at(0).log.parameter);
}

TEST_F(EventSchedules, PtzBatchGivesTheSourcesRowsToOtherTargets)
{
    // One database record holds all the PTZ rows of a source, so the array is written and read as
    // a whole.
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    rows[0].id = 3;
    rows[0].acto_ptz_channel = 6;
    rows[0].acto_ptz_preset = 2;
    // The record number joins the source type and the id: type * 64 + id, which leaves room for 64
    // ids per type.
    db.record("ptz_params", PTZ_TYPE_VIDEO_LOSS * 64 + 3, rows);
    const std::string sched = schedule_body("12:00", "13:00", 1);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6165", R"({"camId":3,"schedule":)" + sched + "," + targets(2, "[3,4]") + "}")).out);
    std::optional<std::string> four = db.bytes("ptz_params", PTZ_TYPE_VIDEO_LOSS * 64 + 4);
    // The record must exist before its bytes are copied out below.
    ASSERT_TRUE(four);
    ptz_params got[PTZ_PARAMS_ROWS];
    memcpy(got, four->data(), sizeof got);
    // The copied row gets the id of its new owner, 4 in place of 3, and keeps channel 6 and preset
    // 2. The unused second row stays at id 0.
    EXPECT_EQ((std::vector<int>{4, 6, 2, 0}),
              (std::vector<int>{got[0].id, got[0].acto_ptz_channel, got[0].acto_ptz_preset, got[1].id}));
    // The source is in its own target list, and its rows must come through byte for byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(rows), sizeof rows),
              db.bytes("ptz_params", PTZ_TYPE_VIDEO_LOSS * 64 + 3));
    // The schedule comes from the body, so the source gets it like any other target.
    for (int id : {3, 4})
        EXPECT_EQ("12:00-13:00/1", first_period(row<schedule>("videoloss_ptz_schedule", id)));

    // The source id has the limits of its kind: 16 is one past the last alarm input for /6167, and
    // -1 is below the first channel for /6165.
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6167", R"({"camId":16,"schedule":[],)" + targets(1, "[1]") + "}")).out);
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6165", R"({"camId":-1,"schedule":[],)" + targets(1, "[1]") + "}")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6167", R"({"camId":0,"schedule":)" + sched + "," + targets(2, "[40,1]") + "}")).out);
    EXPECT_EQ("12:00-13:00/1", first_period(row<schedule>("alarmin_ptz_schedule", 1)));
    // Target 40 was passed over, so no PTZ rows may appear under its number.
    EXPECT_FALSE(db.bytes("ptz_params", PTZ_TYPE_ALARM_IN * 64 + 40));
    std::vector<JournalEntry> j = journal();
    // The two refused posts send no mask, so there is one for each kind.
    EXPECT_EQ((std::vector<uint64_t>{(1ull << 3) | (1ull << 4)}), sent_records<uint64_t>(j, REQ_VIDEOLOSS_CHANGED_MASK));
    EXPECT_EQ((std::vector<uint64_t>{1ull << 1}), sent_records<uint64_t>(j, REQ_ALARMIN_CHANGED_MASK));
}

} // namespace
