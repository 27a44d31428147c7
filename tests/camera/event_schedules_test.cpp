// The nine effective schedules of a channel: motion and analytics events
// 0-7, shown and stored together, and the kind range of a set.
#include "camera_fixture.h"
#include "json_owner.h"
#include "kxdb.h"

#include <algorithm>

#include <string>
#include <vector>

namespace {

using EventSchedules = PageTest;

// Exercises the pages /2035 and /2036, which read and set the effective schedules of one channel.
// A kind number runs through the whole program text: it indexes this key list, picks the table and
// row in the lookup helper, and is the unit of the "start" and "end" range in a set. The helpers
// build rows and request bodies that put their marks in different periods, so a test can tell an
// old row from a rewritten one. The order of the keys matters, since the read is compared with it.
const char *const kKeys[9] = {
    "schedule_motion",          "schedule_region_entrance",  "schedule_region_exit",
    "schedule_advanced_motion", "schedule_tamper_detection", "schedule_line_crossing",
    "schedule_loitering",       "schedule_human_detection",  "schedule_people_counting",
};

// The stored row of kind `kind` of `chn`: motion by channel, analytics
// event k - 1 at {chn, event}.
std::optional<schedule> stored(const DbSeed &db, int kind, int chn)
{
    if (kind == 0)
        return db.read<schedule>("motion_effective_schedule", chn);
    // Channels run from 0 to 63, so each event has its own block of 64 rows. Kind 8 of channel 9
    // is event 7, at 7 * 64 + 9 = 457.
    return db.read<schedule>("smart_event_effective_schedule", (kind - 1) * 64 + chn);
}

// Builds a row whose single mark sits in day 2, period 3. The request bodies built below fill
// period 0 of each day, so the mark survives just where a row was left alone.
schedule tagged(const char *start)
{
    schedule s;
    memset(&s, 0, sizeof s);
    snprintf(s.day[2].periods[3].startTime, sizeof s.day[2].periods[3].startTime, "%s", start);
    snprintf(s.day[2].periods[3].endTime, sizeof s.day[2].periods[3].endTime, "23:59");
    s.day[2].periods[3].actionType = 4;
    return s;
}

// A body member of 8 days with period 0 of day 0 from `start` to 12:00.
std::string days_json(const std::string &start, int days = 8)
{
    // Each day is a list holding one period triple. For "09:00" and two days the result is
    // [[["09:00","12:00",1]],[["09:00","12:00",1]]].
    std::string json = "[";
    for (int d = 0; d < days; ++d)
        json += std::string(d ? "," : "") + "[[\"" + start + "\",\"12:00\",1]]";
    return json + "]";
}

// Gives kind k the start time "0k:00", so a stored row shows which key it came from: kind 4 starts
// at 04:00. The head must hold at least one member, because a comma is put before the first key.
std::string all_kinds_body(const std::string &head)
{
    std::string body = "{" + head;
    for (int k = 0; k < 9; ++k)
        body += ",\"" + std::string(kKeys[k]) + "\":" + days_json("0" + std::to_string(k) + ":00");
    return body + "}";
}

TEST_F(EventSchedules, GetPrintsNineKeysAndUnsetPeriodsAsMidnight)
{
    // Row 7 * 64 + 5 = 453 is event 7 of channel 5, the only row this test records.
    db.record("smart_event_effective_schedule", 7 * 64 + 5, tagged("07:30"));
    CgiResult r = run(page_post("/2035", R"({"channel":5})"));
    json_object *obj = json_tokener_parse(r.body().c_str());
    ASSERT_NE(nullptr, obj) << r.out;
    JsonPtr owner(obj);
    std::vector<std::string> keys;
    // json-c walks an object in insertion order, so the collected names also check the order in
    // which the page prints them.
    json_object_object_foreach(obj, key, value) {
        keys.push_back(key);
        ASSERT_EQ(8u, json_object_array_length(value)) << key;
        for (size_t d = 0; d < 8; ++d)
            ASSERT_EQ(12u, json_object_array_length(json_object_array_get_idx(value, d))) << key;
    }
    EXPECT_EQ(std::vector<std::string>(kKeys, kKeys + 9), keys);
    // Returns one period as compact text, so that its member names, their order and the values are
    // compared at once.
    auto period = [&](const char *name, int d, int p) {
        json_object *day = json_object_array_get_idx(json_object_object_get(obj, name), d);
        return std::string(json_object_to_json_string_ext(json_object_array_get_idx(day, p),
                                                          JSON_C_TO_STRING_PLAIN));
    };
    const std::string midnight = R"({"startTime":"00:00","endTime":"00:00","actionType":0})";
    // Day 7 and period 11 are the last of the 8 days and 12 periods, so the fill reaches the end
    // of the table.
    EXPECT_EQ(midnight, period("schedule_motion", 7, 11));
    EXPECT_EQ(midnight, period("schedule_people_counting", 0, 0));
    // Event 7's schedule belongs to the people-counting key.
    EXPECT_EQ(R"({"startTime":"07:30","endTime":"23:59","actionType":4})",
              period("schedule_people_counting", 2, 3));
    // Human detection is kind 7, hence event 6. An index off by one would show the mark here.
    EXPECT_EQ(midnight, period("schedule_human_detection", 2, 3));
}

// Compares the raw output, so not even a header may be printed. The bodies are empty, not JSON,
// without the channel, and one step outside each end of 0 to 63.
TEST_F(EventSchedules, GetWithoutAValidChannelAnswersNothing)
{
    for (const char *body : {"", "channel=1", R"({})", R"({"channel":64})", R"({"channel":-1})"})
        EXPECT_EQ("", run(page_post("/2035", body)).out) << body;
}

// Which kinds a set of every key rewrites.
TEST_F(EventSchedules, SetStoresTheKindsFromStartToEndWithinZeroToEight)
{
    struct Case {
        const char *range;
        // The kinds the range must rewrite. A missing "start" counts as 0, a start past the end
        // selects nothing, and -3 to 40 is cut to 0 to 8.
        std::vector<int> kinds;
    } cases[] = {
        {R"("start":1,"end":3)", {1, 2, 3}},
        {R"("start":5,"end":2)", {}},
        {R"("end":0)", {0}},
        {R"("start":8,"end":8)", {8}},
        {R"("start":-3,"end":40)", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        for (int k = 0; k < 9; ++k) {
            // Every case puts the old mark back in all nine rows, or the writes of an earlier case
            // would be counted for a later one.
            const schedule old = tagged("old");
            if (k == 0)
                db.record("motion_effective_schedule", 9, old);
            else
                db.record("smart_event_effective_schedule", (k - 1) * 64 + 9, old);
        }
        // The answer is OK for the empty range 5 to 2 as well.
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2036", all_kinds_body(std::string("\"channel\":9,") + c.range))).out);
        for (int k = 0; k < 9; ++k) {
            std::optional<schedule> s = stored(db, k, 9);
            ASSERT_TRUE(s) << c.range << " kind " << k;
            const bool rewritten = std::find(c.kinds.begin(), c.kinds.end(), k) != c.kinds.end();
            const std::string start = "0" + std::to_string(k) + ":00";
            // With the range 1 to 3, kind 2 must read "02:00" here and kind 4 must read an empty
            // string.
            EXPECT_EQ(rewritten ? start : "", std::string(s->day[0].periods[0].startTime)) << c.range << " kind " << k;
            // The old mark has to vanish from a rewritten row: a set replaces the whole schedule
            // and does not merge periods into it.
            EXPECT_EQ(rewritten ? "" : "old", std::string(s->day[2].periods[3].startTime)) << c.range << " kind " << k;
        }
    }
}

TEST_F(EventSchedules, SetOfEventSevenIsTheGetOfPeopleCounting)
{
    // The range uses kind numbers, so 8 to 8 means people counting, which is stored as event 7 in
    // row 7 * 64 + 12 = 460.
    const std::string body = R"({"channel":12,"start":8,"end":8,"schedule_people_counting":)" + days_json("06:15") + "}";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2036", body)).out);
    std::optional<schedule> s = db.read<schedule>("smart_event_effective_schedule", 7 * 64 + 12);
    ASSERT_TRUE(s);
    EXPECT_STREQ("06:15", s->day[7].periods[0].startTime);
    EXPECT_EQ(1, s->day[7].periods[0].actionType);
    const std::string got = plain_json(run(page_post("/2035", R"({"channel":12})")));
    EXPECT_NE(std::string::npos, got.find(R"("schedule_people_counting":[[{"startTime":"06:15")"));
}

// The body has neither "start" nor "end", and motion is still stored, so the default range
// includes kind 0.
TEST_F(EventSchedules, SetOfSevenDaysStoresDaySevenEmpty)
{
    db.record("motion_effective_schedule", 3, tagged("old"));
    const std::string body = R"({"channel":3,"schedule_motion":)" + days_json("09:00", 7) + "}";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2036", body)).out);
    std::optional<schedule> s = db.read<schedule>("motion_effective_schedule", 3);
    ASSERT_TRUE(s);
    EXPECT_STREQ("09:00", s->day[6].periods[0].startTime);
    EXPECT_STREQ("", s->day[7].periods[0].startTime);
    // Day 2 was sent with one period. Its period 3 is emptied too, although the body said nothing
    // about it.
    EXPECT_STREQ("", s->day[2].periods[3].startTime);
}

// A set without "channel" would rewrite channel 0.
TEST_F(EventSchedules, SetWithoutAValidChannelWritesNothingAndAnswersNothing)
{
    db.record("motion_effective_schedule", 0, tagged("old"));
    // Both tables are compared whole, so a write to any row of them is noticed, not just one to
    // channel 0.
    const std::string before = db.table_snapshot("motion_effective_schedule") +
                               db.table_snapshot("smart_event_effective_schedule");
    // Each head asks for kinds 0 to 8, so a set that got past the channel check would touch both
    // tables.
    for (const std::string head : {"\"start\":0,\"end\":8", "\"channel\":64,\"end\":8", "\"channel\":\"x\",\"end\":8"})
        EXPECT_EQ("", run(page_post("/2036", all_kinds_body(head))).out) << head;
    EXPECT_EQ("", run(page_post("/2036", "not json")).out);
    EXPECT_EQ(before, db.table_snapshot("motion_effective_schedule") +
                          db.table_snapshot("smart_event_effective_schedule"));
}

} // namespace
