// The older video-loss pages: the basic fields and the plain schedule.
#include "alarm_fixture.h"

namespace {

using VideoLoss = AlarmPage;

// Stores a record for channel 3 and checks the page's text, then checks that both getters refuse a
// bad channel.
TEST_F(VideoLoss, InfoShowsFourFieldsOfAChannel)
{
    // The row is read, changed and written back, so the fields not set here keep their stored
    // values.
    video_loss v = row<video_loss>("video_loss", 3);
    v.enable = 2;
    v.triAlarms = 5;
    v.interval = 11;
    db.record("video_loss", 3, v);
    EXPECT_EQ(JSON_HEADER "{ \"camId\": 3, \"enable\": 2, \"triAlarms\": 5, \"interval\": 11 }",
              run(page_get("/6014", "3")).out);
    // Channel 64, channel -1 and a missing one give no output at all, not even a header.
    for (const char *path : {"/6014", "/6015"}) {
        EXPECT_EQ("", run(page_get(path, "64")).out) << path;
        EXPECT_EQ("", run(page_get(path, "-1")).out) << path;
        EXPECT_EQ("", run(page_get(path)).out) << path;
    }
}

TEST_F(VideoLoss, InfoSetterChecksEveryFieldButStoresNoEnable)
{
    const std::string before = db.table_snapshot("video_loss");
    // Each body breaks one rule: enable above its range, a negative interval, a channel past 63, a
    // missing interval, no JSON.
    for (const char *body : {R"({"camId":2,"enable":3,"triAlarms":1,"interval":1})",
                             R"({"camId":2,"enable":1,"triAlarms":1,"interval":-1})",
                             R"({"camId":64,"enable":1,"triAlarms":1,"interval":1})",
                             R"({"camId":2,"enable":1,"triAlarms":1})", "x"})
        EXPECT_EQ("", run(page_post("/6016", body)).out) << body;
    EXPECT_EQ(before, db.table_snapshot("video_loss"));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6016", R"({"camId":2,"enable":1,"triAlarms":4,"interval":6})")).out);
    video_loss v = row<video_loss>("video_loss", 2);
    // enable stays 0 although 1 was posted; triAlarms and interval take the posted values.
    EXPECT_EQ((std::vector<int>{2, 0, 4, 6}), (std::vector<int>{v.id, v.enable, v.triAlarms, v.interval}));
    std::vector<JournalEntry> j = journal();
    // Two entries for the whole test: the refused bodies sent neither a notice nor a log entry.
    EXPECT_EQ((std::vector<int>{REQ_VIDEOLOSS_CHANGED, REQ_LOG_WRITE}), journal_codes(j));
    EXPECT_EQ((std::vector<int>{2}), sent_ints(j, REQ_VIDEOLOSS_CHANGED));
    EXPECT_EQ(908, journal_record<op_log_record>(j[1]).parameter);
}

TEST_F(VideoLoss, ScheduleSetterStoresEnableAndTheAudibleSchedule)
{
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6017", R"({"camId":5,"enable":2,"schedule":)" + schedule_body("01:00", "02:00", 3) + "}")).out);
    EXPECT_EQ(2, row<video_loss>("video_loss", 5).enable);
    JsonPtr s = reply_object(run(page_get("/6015", "5")));
    EXPECT_EQ(R"({"startTime":"01:00","endTime":"02:00","actionType":3})", text_of(nth(nth(s.get(), 0), 0)));
    // Keys left out count as empty: enable goes back to 0 and the stored schedule is cleared, so
    // its first period reads "-/0", with no times and action 0.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6017", R"({"camId":5})")).out);
    EXPECT_EQ(0, row<video_loss>("video_loss", 5).enable);
    EXPECT_EQ("-/0", first_period(row<schedule>("videoloss_audible_schedule", 5)));
    EXPECT_EQ("", run(page_post("/6017", R"({"camId":64,"enable":1})")).out);
    // The refused channel 64 adds no third notice.
    EXPECT_EQ((std::vector<int>{5, 5}), sent_ints(journal(), REQ_VIDEOLOSS_CHANGED));
}

} // namespace
