// Recording schedules: one channel's schedule with all 48 periods of each
// day, and one schedule written to a list of channels with their record mode.
#include "json_owner.h"
#include "record_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// A schedule whose every period is set, so that a write shows what it clears.
record_schedule full_schedule()
{
    record_schedule s;
    // The filler also covers the bytes behind each string's terminator, so a write that replaces
    // only the visible text is noticed.
    memset(&s, 0x77, sizeof s);
    for (schedule_day &day : s.day) {
        for (schedule_period &p : day.periods) {
            snprintf(p.startTime, sizeof p.startTime, "01:00");
            snprintf(p.endTime, sizeof p.endTime, "02:00");
            p.actionType = 9;
        }
        day.wholedayEnable = 1;
        day.wholedayActionType = 9;
    }
    return s;
}

// The period is zeroed first because schedules are compared byte by byte: what follows a short or
// empty time must be zero, not left over.
void set_period(schedule_period &p, const char *start, const char *end, int action)
{
    memset(&p, 0, sizeof p);
    snprintf(p.startTime, sizeof p.startTime, "%s", start);
    snprintf(p.endTime, sizeof p.endTime, "%s", end);
    p.actionType = action;
}

// Prints a payload in memory order. In the channel masks the lowest byte comes first, so channel c
// is bit c % 8 of byte c / 8: channel 4 gives "10 00 ..." and channel 8 gives "00 01 ...".
std::string mask_hex(const JournalEntry &e)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // Taken as unsigned, 0x80 splits into 8 and 0; a negative char would index before the digits.
    for (unsigned char b : e.payload)
        s += std::string(s.empty() ? "" : " ") + digits[b >> 4] + digits[b & 15];
    return s;
}

class RecordSchedule : public RecordPage {
protected:
    void SetUp() override
    {
        seed_records();
        // Channels 0 and 63 are the ends of the range that the write test targets; channel 1 is
        // the neighbour that must stay full.
        for (int c : {0, 1, 63})
            db.record("record_schedule", c, full_schedule());
    }
    record_schedule stored(int channel) const
    {
        std::optional<record_schedule> s = db.read<record_schedule>("record_schedule", channel);
        // A missing row is reported here with its channel, and the caller goes on with an all-zero
        // schedule.
        EXPECT_TRUE(s) << channel;
        return s.value_or(record_schedule{});
    }
};

TEST_F(RecordSchedule, ReadPrintsAllPeriodsOfEveryDay)
{
    record_schedule s;
    memset(&s, 0, sizeof s);
    // Only the last period of the last of the 8 days is set, so output that stops one day or one
    // period short fails.
    set_period(s.day[7].periods[47], "23:00", "23:59", 2);
    s.day[7].wholedayEnable = 1;
    s.day[7].wholedayActionType = 4;
    db.record("record_schedule", 5, s);
    CgiResult r = run(page_get("/6040", "5"));
    JsonPtr page(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    EXPECT_EQ(5, cgi_json_member_int(page.get(), "id"));
    json_object *days = cgi_json_member(page.get(), "schedule");
    ASSERT_EQ(8u, cgi_json_length(days));
    json_object *plans = cgi_json_member(cgi_json_element(days, 7), "plans");
    ASSERT_EQ(48u, cgi_json_length(plans));
    EXPECT_EQ("{ \"startTime\": \"23:00\", \"endTime\": \"23:59\", \"actionType\": 2 }",
              json_text(cgi_json_element(plans, 47)));
    // Unset periods are printed with empty times, so the browser gets 48 entries for each day
    // whatever is stored.
    EXPECT_EQ("{ \"startTime\": \"\", \"endTime\": \"\", \"actionType\": 0 }",
              json_text(cgi_json_element(plans, 0)));
    EXPECT_EQ(1, cgi_json_member_int(cgi_json_element(days, 7), "wholedayEnable"));
    EXPECT_EQ(4, cgi_json_member_int(cgi_json_element(days, 7), "wholedayActionType"));
    EXPECT_EQ(48u, cgi_json_length(cgi_json_member(cgi_json_element(days, 0), "plans")));
}

TEST_F(RecordSchedule, WriteStoresTheScheduleOnEveryListedChannelAndClearsTheRest)
{
    ASSERT_TRUE(daemon.start());
    // Three of the 8 days are sent: one with five plans, one for the whole day without plans, and
    // one whose plans are incomplete.
    const std::string body =
        R"({"cnt":2,"chnid":[0,63],"recordplanmode":1,"schedule":[)"
        R"({"wholedayEnable":0,"wholedayActionType":3,"plans":[["00:00","01:00",1],["02:00","03:00",2],)"
        R"(["04:00","05:00",3],["06:00","07:00",4],["08:00","09:00",5]]},)"
        R"({"wholedayEnable":1,"wholedayActionType":3,"plans":[]},)"
        R"({"plans":[[],["10:00"],["12:00","13:00"]]}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6041", body)).out);

    record_schedule want;
    // Everything the body does not mention must become zero: days 3 to 7 and the unused periods
    // lose their old 01:00 to 02:00.
    memset(&want, 0, sizeof want);
    for (int p = 0; p < 5; ++p) {
        char start[8], end[8];
        // Rebuilds the plans of day 0: p = 1 gives 02:00 to 03:00 with action 2, p = 4 gives 08:00
        // to 09:00 with action 5.
        snprintf(start, sizeof start, "%02d:00", 2 * p);
        snprintf(end, sizeof end, "%02d:00", 2 * p + 1);
        set_period(want.day[0].periods[p], start, end, p + 1);
    }
    // Day 0 sent action type 3 too, but with the whole day disabled, and is expected to hold 0.
    // The action is kept only for an enabled day.
    want.day[1].wholedayEnable = 1;
    want.day[1].wholedayActionType = 3;
    // The empty first plan still takes period 0, so the next two land at 1 and 2. A missing end
    // time stays empty and a missing action is 0.
    set_period(want.day[2].periods[1], "10:00", "", 0);
    set_period(want.day[2].periods[2], "12:00", "13:00", 0);
    for (int c : {0, 63}) {
        record_schedule got = stored(c);
        EXPECT_EQ(0, memcmp(&want, &got, sizeof want)) << "channel " << c;
    }
    record_schedule untouched = full_schedule();
    record_schedule got1 = stored(1);
    EXPECT_EQ(0, memcmp(&untouched, &got1, sizeof untouched));
    // The record mode follows the schedule onto the listed channels; all others keep mode 0.
    for (int c = 0; c < RECORD_CHANNELS; ++c)
        EXPECT_EQ(c == 0 || c == 63 ? 1 : 0, db.read<record>("record", c)->mode) << c;

    std::vector<JournalEntry> j = journal();
    // The mask of changed modes is sent first, then the mask of channels that got the schedule,
    // then one log entry for the whole post.
    ASSERT_EQ((std::vector<std::string>{"1413", "1411", "3485:204/907"}), sent_codes(j));
    // Channel 63 is the top bit of the 64-bit mask.
    EXPECT_EQ("01 00 00 00 00 00 00 80", mask_hex(j[0]));
    EXPECT_EQ("01 00 00 00 00 00 00 80", mask_hex(j[1]));
    // The log names the last channel of the list, counted from 1: 63 becomes 64.
    EXPECT_EQ(64, journal_record<op_log_record>(j[2]).chanNo);
}

// Which channels get the schedule, which change mode, and the channel the
// log names.
TEST_F(RecordSchedule, ChannelListCases)
{
    // Channel 4 is already in the mode that every case posts, so it must show in the schedule mask
    // but not in the mode mask.
    db.record("record", 4, channel_record(4, 2));
    struct Case {
        const char *what;
        const char *list;   // "cnt" and "chnid"
        const char *all_mask, *mode_mask;
        int log_channel;
    } cases[] = {
        {"channels already in the mode", R"("cnt":1,"chnid":[4])", "10 00 00 00 00 00 00 00",
         "00 00 00 00 00 00 00 00", 5},
        {"cnt beyond the list uses the list", R"("cnt":3,"chnid":[2,4])", "14 00 00 00 00 00 00 00",
         "04 00 00 00 00 00 00 00", 5},
        {"cnt below the list", R"("cnt":1,"chnid":[3,4])", "08 00 00 00 00 00 00 00",
         "08 00 00 00 00 00 00 00", 4},
        {"out of range and not numbers are skipped", R"("cnt":5,"chnid":[8,99,-1,"x",null])",
         "00 01 00 00 00 00 00 00", "00 01 00 00 00 00 00 00", 9},
        {"no channel", R"("cnt":0,"chnid":[8])", "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00", 1},
    };
    // Rows persist between the cases as well, so each one that expects a mode change names a
    // channel still in mode 0.
    size_t seen = 0;   // the journal keeps the requests of the earlier cases
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start());
        EXPECT_EQ(TEXT_HEADER "OK",
                  run(page_post("/6041", std::string("{") + c.list + R"(,"recordplanmode":2})")).out)
            << c.what;
        std::vector<JournalEntry> all = journal();
        // Skips what earlier cases left, so that indexes 0 to 2 are this case's three entries.
        // They are sent even when no channel is listed, with empty masks and log channel 1.
        std::vector<JournalEntry> j(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        ASSERT_EQ(3u, j.size()) << c.what;
        EXPECT_EQ(c.mode_mask, mask_hex(j[0])) << c.what;
        EXPECT_EQ(c.all_mask, mask_hex(j[1])) << c.what;
        EXPECT_EQ(c.log_channel, journal_record<op_log_record>(j[2]).chanNo) << c.what;
    }
}

TEST_F(RecordSchedule, ReadAfterWriteShowsTheStoredPeriods)
{
    ASSERT_TRUE(daemon.start());
    // Longer than a time field. The page does not check the form of a time: it keeps the first 31
    // characters and stores the number 5 as the text "5".
    const std::string start(40, '1');
    // "recordplanmode" and the whole-day members are left out, and the post is still accepted.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6041", R"({"cnt":1,"chnid":[9],"schedule":[)"
                                                       R"({"plans":[[")" + start + R"(",5,7]]}]})"))
                                    .out);
    // Reading through the page, not the database, checks that both pages agree on the stored
    // layout.
    JsonPtr page(json_tokener_parse(run(page_get("/6040", "9")).body().c_str()));
    json_object *plans = cgi_json_member(cgi_json_element(cgi_json_member(page.get(), "schedule"), 0), "plans");
    EXPECT_EQ("{ \"startTime\": \"" + std::string(31, '1') + "\", \"endTime\": \"5\", \"actionType\": 7 }",
              json_text(cgi_json_element(plans, 0)));
}

TEST_F(RecordSchedule, RefusedRequestsChangeNothing)
{
    // Taken after the full schedules are stored, so a refused post that cleared one would change
    // it.
    const std::string before = snapshot();
    ASSERT_TRUE(daemon.start());
    for (const char *body : {
             R"({"chnid":[1],"recordplanmode":1})",          // no "cnt"
             R"({"cnt":1,"chnid":[1],"recordplanmode":3})",  // a mode no daemon knows
             R"({"cnt":1,"chnid":[1],"recordplanmode":-1})",
             "cnt=1",
         })
        EXPECT_EQ("", run(page_post("/6041", body)).out) << body;
    // The daemon is running, so an empty journal means that no notice was sent for the refused
    // posts.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, snapshot());
}

} // namespace
