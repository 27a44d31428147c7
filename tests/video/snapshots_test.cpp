// Timed snapshots: settings and schedules given to lists of channels, and
// starting or stopping them.
#include "alarm_fixture.h"
#include "video_records.h"

namespace {

using Snapshots = AlarmPage;

// Builds a JSON list of n channel numbers counting up from first and wrapping at 64: id_list(70,
// 1) is 1 to 63, then 0, then 1 to 6.
std::string id_list(int n, int first)
{
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::to_string((first + i) % 64);
    return s + "]";
}

TEST_F(Snapshots, ScheduleGoesToEveryListedChannel)
{
    const std::string sched = schedule_body("08:00", "09:00", 1);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6175", R"({"schedule":)" + sched + R"(,"cnt":3,"chnid":[2,70,5]})")).out);
    JsonPtr o = reply_object(run(page_get("/6174", "5")));
    EXPECT_EQ(R"({"startTime":"08:00","endTime":"09:00","actionType":1})", text_of(nth(nth(o.get(), 0), 0)));
    EXPECT_EQ(0, row<snapshot_schedule>("snapshot_schedule", 2).reserved);
    EXPECT_FALSE(db.bytes("snapshot_schedule", 0));

    // With "cnt" 0 nothing is stored, and the daemon still hears of it.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6175", R"({"schedule":[],"cnt":0,"chnid":[0]})")).out);
    EXPECT_FALSE(db.bytes("snapshot_schedule", 0));

    // 70 entries: the list holds the first 64.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6175", R"({"schedule":[],"cnt":70,"chnid":)" + id_list(70, 1) + "}")).out);
    std::vector<snapshot_chn_list> lists = sent_records<snapshot_chn_list>(journal(), REQ_SNAPSHOT_SCHEDULE_CHANGED);
    ASSERT_EQ(3u, lists.size());
    // 70 is no channel and is left out, so 2 and 5 close up and the count is 2, not the posted 3.
    EXPECT_EQ((std::vector<int>{2, 2, 5}), (std::vector<int>{lists[0].count, lists[0].chn[0], lists[0].chn[1]}));
    EXPECT_EQ(0, lists[1].count);
    EXPECT_EQ(64, lists[2].count);
    // The cut falls after the 64th entry, so 63 and 0 are the last two kept and the trailing 1 to
    // 6 are gone.
    EXPECT_EQ((std::vector<int>{1, 63, 0}), (std::vector<int>{lists[2].chn[0], lists[2].chn[62], lists[2].chn[63]}));
    // Channel 0 came in as that 64th entry. Its empty schedule is stored as a row without a
    // period, whereas "cnt" 0 above left no row at all.
    EXPECT_EQ("-/0", first_period(row<snapshot_schedule>("snapshot_schedule", 0).s));
}

TEST_F(Snapshots, SettingsGoToTheListedChannelsAndKeepDuplicates)
{
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6177", R"({"resolution":3,"quality":2,"interval":5,"interval_unit":1,)"
                                     R"("expiration_date":30,"cnt":2,"chnid":[1,1]})")).out);
    EXPECT_EQ(JSON_HEADER "{ \"resolution\": 3, \"quality\": 2, \"interval\": 5, \"interval_unit\": 1, "
                          "\"expiration_date\": 30 }",
              run(page_get("/6176", "1")).out);
    EXPECT_EQ(0, row<snapshot>("snapshot", 0).resolution);
    std::vector<snapshot_chn_list> lists = sent_records<snapshot_chn_list>(journal(), REQ_SNAPSHOT_SETTINGS_CHANGED);
    ASSERT_EQ(1u, lists.size());
    // Channel 1 is listed twice and announced twice: the list is passed on as given, with count 2.
    EXPECT_EQ((std::vector<int>{2, 1, 1}), (std::vector<int>{lists[0].count, lists[0].chn[0], lists[0].chn[1]}));
}

TEST_F(Snapshots, StartStopSendsTheStartListFirst)
{
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6178", R"({"snapshotCnt":1,"snapshotChnId":[4]})")).out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6178", R"({"stopCnt":2,"stopChnId":[6,64],"snapshotCnt":1,"snapshotChnId":[7]})")).out);
    std::vector<snapshot_start_stop_req> reqs = sent_records<snapshot_start_stop_req>(journal(), REQ_SNAPSHOT_START_STOP);
    // The first post has no stop list and gives one request; the second gives two, start before
    // stop.
    ASSERT_EQ(3u, reqs.size());
    EXPECT_EQ((std::vector<int>{1, 1, 0}), (std::vector<int>{reqs[0].start, reqs[0].flag[4], reqs[0].flag[0]}));
    EXPECT_EQ((std::vector<int>{1, 1}), (std::vector<int>{reqs[1].start, reqs[1].flag[7]}));
    // flag is indexed by channel. The out-of-range 64 does not keep channel 6 from being sent, and
    // flag[7] is 0 because the start list must not carry over into the stop request.
    EXPECT_EQ((std::vector<int>{0, 1, 0}), (std::vector<int>{reqs[2].start, reqs[2].flag[6], reqs[2].flag[7]}));
}

TEST_F(Snapshots, BadBodiesGetTheTextError)
{
    for (const char *path : {"/6174", "/6175", "/6176", "/6177", "/6178"})
        EXPECT_EQ(TEXT_ERROR, run(page_get(path)).out) << path;
    for (const char *path : {"/6175", "/6177", "/6178"})
        EXPECT_EQ(TEXT_ERROR, run(page_post(path, "not json")).out) << path;
    // The refusals above all come before the daemon is asked, so the journal stays empty.
    EXPECT_TRUE(journal().empty());
}

} // namespace
