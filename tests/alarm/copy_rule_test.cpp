// Copies make their targets equal to the source as the pages show it: a
// source without a row of a table gives its targets the cleared table, and
// a copy whose writes fail answers no success and notifies nobody.
#include "alarm_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CopyRule = AlarmPage;

// A schedule with day 0, period 0 set: what a target holds before the copy.
schedule marked_schedule()
{
    schedule s;
    memset(&s, 0, sizeof s);
    snprintf(s.day[0].periods[0].startTime, sizeof s.day[0].periods[0].startTime, "%s", "01:00");
    snprintf(s.day[0].periods[0].endTime, sizeof s.day[0].periods[0].endTime, "%s", "02:00");
    s.day[0].periods[0].actionType = 1;
    return s;
}

struct CopyCase {
    const char *page;
    const char *body;      // copies the source onto `target`
    const char *table;     // a table the source has no row of
    long long source;
    long long target;
};

const CopyCase kCopies[] = {
    {"/6027", R"({"alarmId":9,"copyCnt":1,"copyChn":[3]})", "alarmin_audible_schedule", 9, 3},
    {"/6112", R"({"chnid":10,"copyCnt":1,"copyChn":[11]})", "motion_audible_schedule", 10, 11},
    {"/6095", R"({"chnid":10,"copyCnt":1,"copyChn":[11]})", "videoloss_audible_schedule", 10, 11},
    {"/6022", R"({"alarmId":1,"copyCnt":1,"copyChn":[2]})", "alarm_out_schedule", 1, 2},
};

TEST_F(CopyRule, TargetsGetTheClearedTableOfASourceWithoutOne)
{
    const std::string cleared(sizeof(schedule), '\0');
    for (const CopyCase &c : kCopies) {
        db.record(c.table, c.target, marked_schedule());
        ASSERT_FALSE(db.bytes(c.table, c.source)) << c.page;
        const CgiResult r = run(page_post(c.page, c.body));
        EXPECT_EQ(TEXT_HEADER "OK", r.out) << c.page;
        EXPECT_EQ(cleared, db.bytes(c.table, c.target).value_or("(absent)")) << c.page;
    }
}

TEST_F(CopyRule, FailedCopyWritesAnswerNoSuccessAndNotifyNobody)
{
    for (const CopyCase &c : kCopies) {
        db.record(c.table, c.target, marked_schedule());
        CgiRequest req = page_post(c.page, c.body);
        req.env.emplace_back("NVR_KXDB_FAULT", std::string("write:") + c.table);
        const size_t before = daemon.journal().size();
        const CgiResult r = run(req);
        EXPECT_EQ(std::string::npos, r.out.find("OK")) << c.page << ": " << r.out;
        EXPECT_EQ(before, daemon.journal().size()) << c.page;
        EXPECT_EQ(first_period(marked_schedule()), first_period(row<schedule>(c.table, c.target))) << c.page;
    }
}

} // namespace
