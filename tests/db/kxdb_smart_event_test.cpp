// The actions of the analytics events: the record and schedules per
// {channel, event}, the per-event table names and the copy of an event's
// actions to other channels.
#include "kxdb.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Covers what is stored for an analytics event of a channel: its record, its schedules, and the
// light, HTTP and PTZ actions kept in further tables. It first pins the table names and shows that
// each can be written to, then that channel and event together select a row. The copy tests fill
// every action of one source event through a shared helper, copy it by channel mask, and read the
// targets back. They also check that a refused copy leaves its target without rows.
class KxdbSmartEvent : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

// The record has the top bit of its 64-bit channel mask set, so a store or copy that narrowed the
// mask to 32 bits would lose it.
smart_event event_rec(int chn, int interval)
{
    smart_event r;
    memset(&r, 0, sizeof r);
    r.chnid = chn;
    r.interval = interval;
    r.triChannelsMask = 1ULL << 63;
    snprintf(r.tri_channels_pic, sizeof r.tri_channels_pic, "%s", "0101");
    return r;
}

// One start time in the first period of the first day serves as a mark that tells schedules apart;
// the rest stays zero.
schedule tagged(const char *start)
{
    schedule s;
    memset(&s, 0, sizeof s);
    snprintf(s.day[0].periods[0].startTime, sizeof s.day[0].periods[0].startTime, "%s", start);
    return s;
}

// The result of the lookup is dropped, so callers should pass a valid kind and event; a refused
// pair gives an empty string.
std::string white_name(int kind, int event)
{
    char name[64];
    get_vca_white_table_name(kind, event, name, sizeof name);
    return name;
}

TEST_F(KxdbSmartEvent, TableNamesAreFixedPerKindAndEventAndNamedTablesOfTheLibrary)
{
    char name[64];
    // Kind 0 gives the schedule table and kind 1 the parameter table. The spellings are irregular,
    // with "whiteled" beside "white_led" and "esche" beside "sche", so one name cannot be derived
    // from another.
    ASSERT_EQ(0, get_vca_white_table_name(0, 3, name, sizeof name));
    EXPECT_STREQ("vca3_whiteled_esche", name);
    ASSERT_EQ(0, get_vca_white_table_name(1, 3, name, sizeof name));
    EXPECT_STREQ("vca3_white_led_params", name);
    ASSERT_EQ(0, get_vca_warning_light_table_name(0, 8, name, sizeof name));
    EXPECT_STREQ("vca8_warning_light_esche", name);
    ASSERT_EQ(0, get_vca_warning_light_table_name(1, 0, name, sizeof name));
    EXPECT_STREQ("vca0_warning_light_params", name);
    ASSERT_EQ(0, get_vca_http_table_name(0, 7, name, sizeof name));
    EXPECT_STREQ("vca7_http_notification_sche", name);
    ASSERT_EQ(0, get_vca_http_table_name(1, 7, name, sizeof name));
    EXPECT_STREQ("vca7_http_notification_params", name);

    // No invented names: a bad kind or event, or a buffer too small for the
    // whole name, gives -1 and an empty text.
    struct bad {
        int kind, event, size;
    };
    // Valid kinds are 0 and 1 and valid events 0 to 8. The last case is one byte short:
    // "vca3_whiteled_esche" has 19 characters and needs 20 bytes with its terminator. Unlike the
    // exception names, these are never cut, since a cut name would select no table or a wrong one.
    for (const bad &b : {bad{2, 0, 64}, bad{-1, 0, 64}, bad{0, 9, 64}, bad{1, -1, 64}, bad{0, 3, 19}}) {
        memset(name, 'x', sizeof name);
        EXPECT_EQ(-1, get_vca_white_table_name(b.kind, b.event, name, b.size)) << b.kind << "/" << b.event;
        EXPECT_STREQ("", name);
        memset(name, 'x', sizeof name);
        EXPECT_EQ(-1, get_vca_http_table_name(b.kind, b.event, name, b.size));
        EXPECT_STREQ("", name);
    }
    EXPECT_EQ(-1, get_vca_warning_light_table_name(0, 0, nullptr, 64));

    // Every name given is a table of the library: each event's tables store.
    for (int e = 0; e < SMART_EVENTS; ++e) {
        schedule s = tagged("01:00");
        param_table_selector sel;
        memset(&sel, 0, sizeof sel);
        sel.id = 4;
        // The name is written straight into the selector, so its table_name field must hold the
        // longest name in full.
        ASSERT_EQ(0, get_vca_white_table_name(0, e, sel.table_name, sizeof sel.table_name));
        EXPECT_EQ(0, write_whiteled_effective_schedule(KXDB_PATH, &s, &sel)) << e;
        ASSERT_EQ(0, get_vca_warning_light_table_name(0, e, sel.table_name, sizeof sel.table_name));
        EXPECT_EQ(0, write_warning_light_effective_schedule(KXDB_PATH, &s, &sel)) << e;
        ASSERT_EQ(0, get_vca_http_table_name(0, e, name, sizeof name));
        EXPECT_EQ(0, write_http_notification_schedule(KXDB_PATH, &s, name, 4)) << e;
        whiteled_params white[WHITELED_PARAMS_ROWS] = {};
        EXPECT_EQ(0, write_whiteled_params_all(KXDB_PATH, white, white_name(1, e).c_str(), 4)) << e;
        warning_light_params light[WARNING_LIGHT_PARAMS_ROWS] = {};
        ASSERT_EQ(0, get_vca_warning_light_table_name(1, e, name, sizeof name));
        EXPECT_EQ(0, write_warning_light_params_all(KXDB_PATH, light, name, 4)) << e;
        http_notification_params http = {};
        ASSERT_EQ(0, get_vca_http_table_name(1, e, name, sizeof name));
        EXPECT_EQ(0, write_http_notification_params(KXDB_PATH, &http, name, 4)) << e;
    }
}

TEST_F(KxdbSmartEvent, RecordsAndSchedulesAreKeptPerChannelAndEvent)
{
    // Records a and b share channel 5 but differ in event, while b and c share event 8 but differ
    // in channel. Ignoring either half of the key would overwrite one of them.
    smart_event a = event_rec(5, 11), b = event_rec(5, 22), c = event_rec(63, 33);
    ASSERT_EQ(0, write_smart_event(KXDB_PATH, &a, 0));
    ASSERT_EQ(0, write_smart_event(KXDB_PATH, &b, 8));
    ASSERT_EQ(0, write_smart_event(KXDB_PATH, &c, 8));
    smart_event got;
    ASSERT_EQ(0, read_smart_event(KXDB_PATH, &got, 5, 0));
    EXPECT_EQ(11, got.interval);
    ASSERT_EQ(0, read_smart_event(KXDB_PATH, &got, 5, 8));
    EXPECT_EQ(22, got.interval);
    ASSERT_EQ(0, read_smart_event(KXDB_PATH, &got, 63, 8));
    EXPECT_EQ(33, got.interval);
    EXPECT_EQ(KXDB_NO_ROW, read_smart_event(KXDB_PATH, &got, 6, 0));
    // The channel to store under comes from the record itself and the event from the argument, so
    // both are tried out of range.
    smart_event bad = event_rec(64, 1);
    EXPECT_EQ(-1, write_smart_event(KXDB_PATH, &bad, 0));
    EXPECT_EQ(-1, write_smart_event(KXDB_PATH, &a, 9));
    EXPECT_EQ(-1, read_smart_event(KXDB_PATH, &got, 5, -1));

    // Each schedule gets its own start time, so two kinds sharing a table would show up as a wrong
    // time below.
    schedule s = tagged("02:00");
    ASSERT_EQ(0, write_smart_event_audible_schedule(KXDB_PATH, &s, 5, 2));
    s = tagged("03:00");
    ASSERT_EQ(0, write_smart_event_mail_schedule(KXDB_PATH, &s, 5, 2));
    s = tagged("04:00");
    ASSERT_EQ(0, write_smart_event_ptz_schedule(KXDB_PATH, &s, 5, 2));
    // The buffer still holds "04:00" from the last write, so a read that succeeds without filling
    // it fails the comparison.
    ASSERT_EQ(0, read_smart_event_audible_schedule(KXDB_PATH, &s, 5, 2));
    EXPECT_STREQ("02:00", s.day[0].periods[0].startTime);
    ASSERT_EQ(0, read_smart_event_mail_schedule(KXDB_PATH, &s, 5, 2));
    EXPECT_STREQ("03:00", s.day[0].periods[0].startTime);
    ASSERT_EQ(0, read_smart_event_ptz_schedule(KXDB_PATH, &s, 5, 2));
    EXPECT_STREQ("04:00", s.day[0].periods[0].startTime);
    EXPECT_EQ(KXDB_NO_ROW, read_smart_event_audible_schedule(KXDB_PATH, &s, 5, 3));
    EXPECT_EQ(-1, write_smart_event_ptz_schedule(KXDB_PATH, &s, 5, 9));
}

// Stores actions of event 3 of channel 5 in every table the copy covers.
void seed_source()
{
    smart_event r = event_rec(5, 7);
    ASSERT_EQ(0, write_smart_event(KXDB_PATH, &r, 3));
    schedule s = tagged("05:00");
    ASSERT_EQ(0, write_smart_event_effective_schedule(KXDB_PATH, &s, 5, 3));
    ASSERT_EQ(0, write_smart_event_audible_schedule(KXDB_PATH, &s, 5, 3));
    ASSERT_EQ(0, write_smart_event_mail_schedule(KXDB_PATH, &s, 5, 3));
    ASSERT_EQ(0, write_smart_event_ptz_schedule(KXDB_PATH, &s, 5, 3));
    // The selector's id is the channel, and the event is part of the table name.
    param_table_selector sel = {5, "vca3_whiteled_esche"};
    ASSERT_EQ(0, write_whiteled_effective_schedule(KXDB_PATH, &s, &sel));
    snprintf(sel.table_name, sizeof sel.table_name, "%s", "vca3_warning_light_esche");
    ASSERT_EQ(0, write_warning_light_effective_schedule(KXDB_PATH, &s, &sel));
    ASSERT_EQ(0, write_http_notification_schedule(KXDB_PATH, &s, "vca3_http_notification_sche", 5));
    whiteled_params white[WHITELED_PARAMS_ROWS] = {};
    // The first two values are chn, the channel that owns the row, and chnid, which is part of the
    // action. A copy must change the first to the target and keep the second at 9.
    white[0] = {5, 9, 1, 30};
    ASSERT_EQ(0, write_whiteled_params_all(KXDB_PATH, white, "vca3_white_led_params", 5));
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS] = {};
    light[0].chn = 5;
    light[0].chnid = 9;
    ASSERT_EQ(0, write_warning_light_params_all(KXDB_PATH, light, "vca3_warning_light_params", 5));
    http_notification_params http = {};
    http.chnId = 5;
    snprintf(http.url, sizeof http.url, "%s", "http://h/a");
    ASSERT_EQ(0, write_http_notification_params(KXDB_PATH, &http, "vca3_http_notification_params", 5));
    ptz_params ptz[PTZ_PARAMS_ROWS] = {};
    ptz[0].id = 5;
    ptz[0].acto_ptz_channel = 2;
    // PTZ actions of events share one table with other types, and each event has its own type:
    // event 3 uses PTZ_TYPE_SMART_EVENT + 3.
    ASSERT_EQ(0, write_ptz_params_all(KXDB_PATH, ptz, PTZ_TYPE_SMART_EVENT + 3, 5));
}

TEST_F(KxdbSmartEvent, CopyGivesEachTargetButTheSourceEveryStoredAction)
{
    seed_source();
    // This is a different event of target channel 7, stored beforehand to show at the end that the
    // copy of event 3 does not touch it.
    smart_event other = event_rec(7, 99);
    ASSERT_EQ(0, write_smart_event(KXDB_PATH, &other, 2));

    // The mask names the source channel 5 as well as the targets 7 and 63; including the source
    // must not make the copy fail.
    ASSERT_EQ(0, copy_smart_event_action(KXDB_PATH, 3, 5, (1ULL << 5) | (1ULL << 7) | (1ULL << 63)));
    for (int t : {7, 63}) {
        SCOPED_TRACE(t);
        smart_event got;
        ASSERT_EQ(0, read_smart_event(KXDB_PATH, &got, t, 3));
        EXPECT_EQ(t, got.chnid);
        EXPECT_EQ(7, got.interval);
        // The mask belongs to the action, so it arrives unchanged although chnid now names the
        // target.
        EXPECT_EQ(1ULL << 63, got.triChannelsMask);
        schedule s;
        using read_fn = int (*)(const char *, schedule *, int, int);
        // The casts give the four functions one common pointer type, which the braced list needs,
        // and fail to compile if a signature changes.
        for (read_fn read : {read_fn(read_smart_event_effective_schedule), read_fn(read_smart_event_audible_schedule),
                             read_fn(read_smart_event_mail_schedule), read_fn(read_smart_event_ptz_schedule)}) {
            // Without this clearing, the "05:00" left by the previous read could pass for the
            // result of the next one.
            memset(&s, 0, sizeof s);
            ASSERT_EQ(0, read(KXDB_PATH, &s, t, 3));
            EXPECT_STREQ("05:00", s.day[0].periods[0].startTime);
        }
        param_table_selector sel = {t, "vca3_whiteled_esche"};
        ASSERT_EQ(0, read_whiteled_effective_schedule(KXDB_PATH, &s, &sel));
        snprintf(sel.table_name, sizeof sel.table_name, "%s", "vca3_warning_light_esche");
        ASSERT_EQ(0, read_warning_light_effective_schedule(KXDB_PATH, &s, &sel));
        ASSERT_EQ(0, read_http_notification_schedule(KXDB_PATH, &s, "vca3_http_notification_sche", t));
        whiteled_params white[WHITELED_PARAMS_ROWS];
        int count = 0;
        snprintf(sel.table_name, sizeof sel.table_name, "%s", "vca3_white_led_params");
        ASSERT_EQ(0, read_whiteled_params(KXDB_PATH, white, &sel, &count));
        EXPECT_EQ(t, white[0].chn);
        EXPECT_EQ(9, white[0].chnid);
        warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
        snprintf(sel.table_name, sizeof sel.table_name, "%s", "vca3_warning_light_params");
        ASSERT_EQ(0, read_warning_light_params(KXDB_PATH, light, &sel, &count));
        EXPECT_EQ(9, light[0].chnid);
        http_notification_params http;
        ASSERT_EQ(0, read_http_notification_params(KXDB_PATH, &http, "vca3_http_notification_params", t));
        EXPECT_EQ(t, http.chnId);
        EXPECT_STREQ("http://h/a", http.url);
        ptz_params ptz[PTZ_PARAMS_ROWS];
        ASSERT_EQ(0, read_ptz_params(KXDB_PATH, ptz, PTZ_TYPE_SMART_EVENT + 3, t, &count));
        // The PTZ channel is part of the action too, so it stays 2 rather than becoming the
        // target.
        EXPECT_EQ(2, ptz[0].acto_ptz_channel);
    }
    // Other channels and the target's other events stay as they were.
    smart_event got;
    EXPECT_EQ(KXDB_NO_ROW, read_smart_event(KXDB_PATH, &got, 6, 3));
    ASSERT_EQ(0, read_smart_event(KXDB_PATH, &got, 7, 2));
    EXPECT_EQ(99, got.interval);
}

TEST_F(KxdbSmartEvent, CopyWithoutASourceRecordOrWithABadKeyCopiesNothing)
{
    schedule s = tagged("06:00");
    // Only a schedule is stored and no event record. The copy needs the record, so it must fail
    // without passing the schedule on to channel 7.
    ASSERT_EQ(0, write_smart_event_audible_schedule(KXDB_PATH, &s, 5, 3));
    EXPECT_EQ(-1, copy_smart_event_action(KXDB_PATH, 3, 5, 1ULL << 7));
    EXPECT_EQ(KXDB_NO_ROW, read_smart_event_audible_schedule(KXDB_PATH, &s, 7, 3));

    // The source is now complete, so the failures that follow can only come from the bad event or
    // source channel. Event 9 and channel 64 are each the first value past the end of their range.
    seed_source();
    EXPECT_EQ(-1, copy_smart_event_action(KXDB_PATH, 9, 5, 1ULL << 7));
    EXPECT_EQ(-1, copy_smart_event_action(KXDB_PATH, 3, 64, 1ULL << 7));
    EXPECT_EQ(-1, copy_smart_event_action(KXDB_PATH, -1, 5, 1ULL << 7));
    smart_event got;
    EXPECT_EQ(KXDB_NO_ROW, read_smart_event(KXDB_PATH, &got, 7, 3));
    // Only the source's own bit: nothing to copy, a success.
    EXPECT_EQ(0, copy_smart_event_action(KXDB_PATH, 3, 5, 1ULL << 5));
    // An empty mask is handled in the same way as one that holds just the source.
    EXPECT_EQ(0, copy_smart_event_action(KXDB_PATH, 3, 5, 0));
}

} // namespace
