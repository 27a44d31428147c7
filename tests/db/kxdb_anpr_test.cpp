// The plate-recognition actions: one record and four schedules per
// {channel, list mode -1..2}, and the modes' named schedule tables.
#include "kxdb.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Stores plate-recognition records and schedules in a temporary root and reads them back by
// channel and list mode, then tries modes, channels and table names that must be refused. The
// fixture enters the root before each test and unsets NVR_ROOT afterwards, so KXDB_PATH leads to a
// database of the test's own.
class KxdbAnpr : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

TEST_F(KxdbAnpr, EachModeOfAChannelHasItsOwnRecordAndSchedules)
{
    for (int mode = -1; mode <= 2; ++mode) {
        anpr_event r;
        memset(&r, 0, sizeof r);
        // 63 is the highest channel accepted; 64 is refused in the next test.
        r.chnid = 63;
        // Gives 9, 10, 11 and 12 for modes -1 to 2, and the schedules below get 19 to 22, so a row
        // shared by two modes would show the wrong number.
        r.interval = 10 + mode;
        ASSERT_EQ(0, write_anpr_event(KXDB_PATH, &r, mode)) << mode;
        schedule s;
        memset(&s, 0, sizeof s);
        s.day[0].periods[0].actionType = 20 + mode;
        ASSERT_EQ(0, write_anpr_mail_schedule(KXDB_PATH, &s, 63, mode)) << mode;
    }
    // Reading starts only after all modes are written; a read right after each write would miss
    // one mode overwriting another.
    for (int mode = -1; mode <= 2; ++mode) {
        anpr_event r;
        memset(&r, 0, sizeof r);
        ASSERT_EQ(0, read_anpr_event(KXDB_PATH, &r, 63, mode)) << mode;
        EXPECT_EQ(10 + mode, r.interval);
        schedule s;
        memset(&s, 0, sizeof s);
        ASSERT_EQ(0, read_anpr_mail_schedule(KXDB_PATH, &s, 63, mode)) << mode;
        EXPECT_EQ(20 + mode, s.day[0].periods[0].actionType);
        // Only the mail schedule was written, so success here would mean that two kinds of
        // schedule share a table.
        EXPECT_NE(0, read_anpr_audible_schedule(KXDB_PATH, &s, 63, mode)) << "never stored";
    }
}

TEST_F(KxdbAnpr, ModesAndChannelsOutsideTheTableAreRefused)
{
    anpr_event r;
    memset(&r, 0, sizeof r);
    schedule s;
    memset(&s, 0, sizeof s);
    // -2 and 3 lie just outside the range. The two extremes catch a range check made after adding
    // an offset, which could overflow.
    for (int mode : {-2, 3, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(-1, write_anpr_event(KXDB_PATH, &r, mode)) << mode;
        EXPECT_EQ(-1, read_anpr_event(KXDB_PATH, &r, 0, mode)) << mode;
        EXPECT_EQ(-1, write_anpr_ptz_schedule(KXDB_PATH, &s, 0, mode)) << mode;
    }
    r.chnid = 64;
    EXPECT_EQ(-1, write_anpr_event(KXDB_PATH, &r, 0));
    EXPECT_EQ(-1, write_anpr_effective_schedule(KXDB_PATH, &s, -1, 0));
    // Mode and channel are not at fault here: the null record alone is refused.
    EXPECT_EQ(-1, write_anpr_event(KXDB_PATH, nullptr, 0));
}

// The visitor's LED and light tables are spelt "vistor" as stored, its HTTP
// tables "visitor"; the other spellings are no tables of the library.
TEST_F(KxdbAnpr, ModeScheduleTablesAreTheStoredNames)
{
    schedule s;
    memset(&s, 0, sizeof s);
    param_table_selector sel;
    memset(&sel, 0, sizeof sel);
    // The same id serves the accepted and the refused names, so only the table name decides the
    // result.
    sel.id = 5;
    for (const char *name : {"lpr_black_whiteled_esche", "lpr_white_whiteled_esche", "lpr_vistor_whiteled_esche"}) {
        snprintf(sel.table_name, sizeof sel.table_name, "%s", name);
        EXPECT_EQ(0, write_whiteled_effective_schedule(KXDB_PATH, &s, &sel)) << name;
    }
    for (const char *name : {"lpr_black_warning_light_esche", "lpr_vistor_warning_light_esche"}) {
        snprintf(sel.table_name, sizeof sel.table_name, "%s", name);
        EXPECT_EQ(0, write_warning_light_effective_schedule(KXDB_PATH, &s, &sel)) << name;
    }
    EXPECT_EQ(0, write_http_notification_schedule(KXDB_PATH, &s, "lpr_visitor_mode_http_notification_sche", 5));
    EXPECT_EQ(0, write_http_notification_schedule(KXDB_PATH, &s, "lpr_white_mode_http_notification_sche", 5));
    // This differs from an accepted name only in the spelling of one word, and the HTTP name below
    // is the reverse case.
    snprintf(sel.table_name, sizeof sel.table_name, "%s", "lpr_visitor_whiteled_esche");
    EXPECT_EQ(-1, write_whiteled_effective_schedule(KXDB_PATH, &s, &sel));
    EXPECT_EQ(-1, write_http_notification_schedule(KXDB_PATH, &s, "lpr_vistor_mode_http_notification_sche", 5));
}

} // namespace
