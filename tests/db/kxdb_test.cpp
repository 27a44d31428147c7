// The configuration-database library: records, bulk and batch writes, copies, keys and masks.
#include "kxdb.h"
#include "kxdb_tables.h"
#include "kxdb_engine.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Stores rows in database files under a test root, reads them back, and compares bytes, counts and
// return codes. Google Test builds a new fixture for each TEST_F, so a test may expect tables and
// rows to be absent until it writes them. A row that is not stored and a read that failed are kept
// apart: KXDB_NO_ROW or a default for the first, -1 for the second. Failures are provoked through
// NVR_KXDB_FAULT, which a test must clear before its checking calls. read_everything and
// read_views run a fixed series of reads, and expect_reads and expect_views compare their results
// with an expected set.
class Kxdb : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    // The environment belongs to the whole process, so a variable left set would carry over into
    // the next test.
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

// Different seeds give records that differ in their bytes, so a comparison can tell which write a
// row came from. Seed 7 starts day 0 at "07:00" and day 1 at "08:00"; the remainder by 24 keeps
// the hour at two digits.
schedule sample_schedule(int seed)
{
    schedule s;
    // The tests compare whole records with memcmp, so the fields that are not set below need known
    // values too.
    memset(&s, 0, sizeof s);
    for (int d = 0; d < SCHEDULE_DAYS; ++d) {
        snprintf(s.day[d].periods[0].startTime, 32, "%02d:00", (d + seed) % 24);
        s.day[d].periods[47].actionType = seed;
        s.day[d].wholedayEnable = d & 1;
    }
    return s;
}

TEST_F(Kxdb, RecordsRoundTripUnderTheRootAndAbsentRowsFail)
{
    schedule s = sample_schedule(7), got;
    ASSERT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &s, 5));
    // Filled with a pattern first, so a read that returns 0 without delivering the row fails the
    // comparison.
    memset(&got, 0x5a, sizeof got);
    ASSERT_EQ(0, read_motion_effective_schedule(KXDB_PATH, &got, 5));
    EXPECT_EQ(0, memcmp(&s, &got, sizeof s));
    EXPECT_TRUE(root.exists("/mnt/nand/app/kxdb.db"));

    // Absent rows (and tables) read as no row, ids beyond the family fail;
    // neither changes the caller's record.
    memset(&got, 0x5a, sizeof got);
    // One copy serves all the failing calls below: the comparison after the last of them shows a
    // change made by any read.
    schedule untouched = got;
    EXPECT_EQ(KXDB_NO_ROW, read_motion_effective_schedule(KXDB_PATH, &got, 6));
    EXPECT_EQ(KXDB_NO_ROW, read_motion_effective_schedule(KXDB_ANPR_PATH, &got, 5));
    // 64 and -1 lie just outside the ids 0 to 63. They fail with -1, whereas id 6 is valid but not
    // stored and gives KXDB_NO_ROW.
    EXPECT_EQ(-1, read_motion_effective_schedule(KXDB_PATH, &got, 64));
    EXPECT_EQ(-1, read_motion_effective_schedule(KXDB_PATH, &got, -1));
    EXPECT_EQ(-1, write_motion_effective_schedule(KXDB_PATH, &s, 64));
    EXPECT_EQ(-1, write_motion_effective_schedule(KXDB_PATH, nullptr, 1));
    EXPECT_EQ(-1, write_motion_effective_schedule(nullptr, &s, 1));
    EXPECT_EQ(0, memcmp(&untouched, &got, sizeof got));

    // A write replaces the row.
    schedule s2 = sample_schedule(9);
    // Same id, other seed: day 0 now starts at "09:00" instead of "07:00", so a row left from the
    // first write would be noticed.
    ASSERT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &s2, 5));
    ASSERT_EQ(0, read_motion_effective_schedule(KXDB_PATH, &got, 5));
    EXPECT_EQ(0, memcmp(&s2, &got, sizeof s2));

    // A database whose folder does not exist cannot be opened.
    EXPECT_EQ(-1, write_motion_effective_schedule("/mnt/nowhere/kxdb.db", &s, 1));
}

TEST_F(Kxdb, BulkReadsPutRowIInSlotIWithinTheRoom)
{
    alarm_audio_file f;
    // The ids have gaps, so a read that packed the rows one after another would put them in the
    // wrong slots.
    for (int id : {1, 3, 9}) {
        memset(&f, 0, sizeof f);
        f.id = id;
        f.enable = 1;
        snprintf(f.name, sizeof f.name, "file%d.wav", id);
        ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
    }
    // One slot more than the family has rows; it must stay untouched even when the caller offers
    // more room than that.
    alarm_audio_file rows[ALARM_AUDIO_FILES + 1];
    // The count goes in as the room and comes back as one more than the highest slot filled, not
    // as the number of rows. With ids 1, 3 and 9, room 4 gives 4 (slot 3 filled), room 3 gives 2
    // (slot 1 filled), and room 1 gives 0. A negative room counts as none.
    struct Case {
        int room;
        int filled;
    } cases[] = {{10, 10}, {11, 10}, {4, 4}, {3, 2}, {1, 0}, {0, 0}, {-5, 0}};
    for (const Case &c : cases) {
        // Four bytes of 0x7f read as the int 0x7f7f7f7f, the mark that slots without a stored row
        // must still carry below.
        memset(rows, 0x7f, sizeof rows);
        int count = c.room;
        EXPECT_EQ(0, read_alarm_audio_files(KXDB_PATH, rows, &count)) << c.room;
        EXPECT_EQ(c.filled, count) << c.room;
        int room = c.room < 0 ? 0 : c.room;
        for (int i = 0; i < ALARM_AUDIO_FILES + 1; ++i) {
            bool stored = (i == 1 || i == 3 || i == 9) && i < room && i < ALARM_AUDIO_FILES;
            if (stored) {
                EXPECT_EQ(i, rows[i].id);
                EXPECT_STREQ(("file" + std::to_string(i) + ".wav").c_str(), rows[i].name);
            } else {
                EXPECT_EQ(0x7f7f7f7f, rows[i].id) << "slot " << i << " room " << c.room;
            }
        }
    }

    alarm_audio_file ten[ALARM_AUDIO_FILES];
    memset(ten, 0, sizeof ten);
    // Without an id the call fills the whole family, each row in the slot of its id, so the caller
    // must pass an array of ALARM_AUDIO_FILES records. With an id, as in the next test, it reads a
    // single record.
    ASSERT_EQ(0, read_alarm_audio_file(KXDB_PATH, ten));
    EXPECT_EQ(1, ten[9].enable);
    EXPECT_EQ(0, ten[8].enable);
}

TEST_F(Kxdb, BatchWritesStoreMaskedRowsWithTheirKeys)
{
    alarm_audio_file rows[ALARM_AUDIO_FILES];
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < ALARM_AUDIO_FILES; ++i) {
        rows[i].id = 99;  // a wrong key: the row's place decides
        // The value repeats the index, so the read-back shows which array element was stored under
        // which key.
        rows[i].enable = i;
    }
    // A row is stored when its bit is set and its index is below the count. Of bits 0, 2 and 5
    // with a count of 4, rows 0 and 2 are written; rows 1 and 3 have clear bits.
    ASSERT_EQ(0, write_alarm_audio_files(KXDB_PATH, rows, 4, (1u << 0) | (1u << 2) | (1u << 5)));
    alarm_audio_file got;
    for (int i = 0; i < ALARM_AUDIO_FILES; ++i) {
        memset(&got, 0, sizeof got);
        int rc = read_alarm_audio_file(KXDB_PATH, &got, i);
        if (i == 0 || i == 2) {
            ASSERT_EQ(0, rc) << i;
            EXPECT_EQ(i, got.id);
            EXPECT_EQ(i, got.enable);
        } else {
            EXPECT_EQ(KXDB_NO_ROW, rc) << i;  // 5 is beyond the count of 4
        }
    }
}

TEST_F(Kxdb, CopiesReachBits0And63AndSetTheTargetKeys)
{
    // The two ends of a 64-bit mask. The constants are unsigned long long because shifting a
    // 32-bit value by 63 is undefined.
    const uint64_t mask = 1ull | (1ull << 63);

    schedule s = sample_schedule(3), got;
    ASSERT_EQ(0, copy_motion_effective_schedules(KXDB_PATH, &s, mask));
    for (int id : {0, 63}) {
        ASSERT_EQ(0, read_motion_effective_schedule(KXDB_PATH, &got, id)) << id;
        EXPECT_EQ(0, memcmp(&s, &got, sizeof s));
    }
    // 31 and 32 sit on either side of the 32-bit boundary: a mask handled as 32 bits could turn
    // bit 63 into id 31, since 63 modulo 32 is 31.
    for (int id : {1, 31, 32, 62})
        EXPECT_EQ(KXDB_NO_ROW, read_motion_effective_schedule(KXDB_PATH, &got, id)) << id;

    // PTZ blocks: rows of the source (id 7) get the target id; a copy for
    // one type leaves the other types alone.
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    // The first field is the id, 7 here, which the copy must replace with each target id. The
    // second is acto_ptz_channel and the last acto_ptz_pattern, the two fields checked after the
    // read.
    rows[0] = {7, 3, 0, 1, 5, 0, 0};
    rows[1] = {7, 4, 0, 3, 0, 0, 2};
    ASSERT_EQ(0, copy_ptz_params_all(KXDB_PATH, rows, 2, mask));
    ptz_params back[PTZ_PARAMS_ROWS];
    for (int id : {0, 63}) {
        int count = 0;
        memset(back, 0, sizeof back);
        ASSERT_EQ(0, read_ptz_params(KXDB_PATH, back, 2, id, &count));
        // The count is the size of the whole block, although only the first two rows hold anything
        // but zeros.
        EXPECT_EQ(PTZ_PARAMS_ROWS, count);
        EXPECT_EQ(id, back[0].id);
        EXPECT_EQ(id, back[1].id);
        EXPECT_EQ(4, back[1].acto_ptz_channel);
        EXPECT_EQ(2, back[1].acto_ptz_pattern);
        EXPECT_EQ(0, back[2].acto_ptz_channel);
    }
    // Starts at -1 so that the 0 expected below can only come from the call: a block that is not
    // stored still resets the count. Type 1 was not copied, only type 2.
    int count = -1;
    EXPECT_EQ(KXDB_NO_ROW, read_ptz_params(KXDB_PATH, back, 1, 0, &count));
    EXPECT_EQ(0, count);
    // Types run from 0 to PTZ_TYPES - 1, so PTZ_TYPES itself is the first one refused.
    EXPECT_EQ(-1, copy_ptz_params_all(KXDB_PATH, rows, PTZ_TYPES, mask));

    // Named tables: white-LED rows and HTTP notifications.
    whiteled_params led[WHITELED_PARAMS_ROWS];
    memset(led, 0, sizeof led);
    led[0] = {12, 5, 1, 30};
    ASSERT_EQ(0, copy_whiteled_params(KXDB_PATH, "alarm_in_white_led_params", led, mask));
    // The selector pairs the source id with the table name. Id 63 must come back as chn 63, not as
    // the 12 in the copied row.
    param_table_selector sel = {63, "alarm_in_white_led_params"};
    whiteled_params led_back[WHITELED_PARAMS_ROWS];
    ASSERT_EQ(0, read_whiteled_params(KXDB_PATH, led_back, &sel, &count));
    EXPECT_EQ(63, led_back[0].chn);
    EXPECT_EQ(30, led_back[0].time);
    // An unknown table name is a failure, -1, and not an absent row.
    EXPECT_EQ(-1, copy_whiteled_params(KXDB_PATH, "no_such_table", led, mask));

    http_notification_params h;
    memset(&h, 0, sizeof h);
    // The record's own channel 4 must not survive the copy; the row for bit 63 reads back with
    // chnId 63.
    h.chnId = 4;
    snprintf(h.url, sizeof h.url, "http://x/y");
    ASSERT_EQ(0, copy_http_notification_params(KXDB_PATH, "motion_http_notification_params", &h, mask));
    http_notification_params hb;
    ASSERT_EQ(0, read_http_notification_params(KXDB_PATH, &hb, "motion_http_notification_params", 63));
    EXPECT_EQ(63, hb.chnId);
    EXPECT_STREQ("http://x/y", hb.url);
    EXPECT_EQ(KXDB_NO_ROW, read_http_notification_params(KXDB_PATH, &hb, "motion_http_notification_params", 1));

    // An empty mask copies nothing and succeeds.
    EXPECT_EQ(0, copy_motion_effective_schedules(KXDB_PATH, &s, 0));
}

TEST_F(Kxdb, KeysOfBlockFamiliesStayApart)
{
    ptz_params a[PTZ_PARAMS_ROWS], b[PTZ_PARAMS_ROWS], got[PTZ_PARAMS_ROWS];
    memset(a, 0, sizeof a);
    memset(b, 0, sizeof b);
    // 11 and 22 mark the two blocks. A key that merely added type and source would give 1 for
    // both, and the second write would replace the first.
    a[0].acto_ptz_channel = 11;
    b[0].acto_ptz_channel = 22;
    // (type 0, source 1) and (type 1, source 0) are different blocks.
    ASSERT_EQ(0, write_ptz_params_all(KXDB_PATH, a, 0, 1));
    ASSERT_EQ(0, write_ptz_params_all(KXDB_PATH, b, 1, 0));
    int count = 0;
    ASSERT_EQ(0, read_ptz_params(KXDB_PATH, got, 0, 1, &count));
    EXPECT_EQ(11, got[0].acto_ptz_channel);
    ASSERT_EQ(0, read_ptz_params(KXDB_PATH, got, 1, 0, &count));
    EXPECT_EQ(22, got[0].acto_ptz_channel);
    // Each pair has one part just outside its range while the other is valid, so both the type and
    // the source must be checked, at both ends.
    for (auto key : {std::pair<int, int>{-1, 0}, {PTZ_TYPES, 0}, {0, -1}, {0, 64}})
        EXPECT_EQ(-1, write_ptz_params_all(KXDB_PATH, a, key.first, key.second));

    // The people-counting PTZ rows are a table of their own.
    ptz_params group[PEOPLECNT_PTZ_PARAMS_ROWS], gback[PEOPLECNT_PTZ_PARAMS_ROWS];
    memset(group, 0, sizeof group);
    // The mark sits in row 15, so a write or read that handled only the first rows of the block
    // would lose it.
    group[15].acto_ptz_channel = 9;
    ASSERT_EQ(0, write_peoplecnt_ptz_params_ex(KXDB_PATH, group, 1));
    ASSERT_EQ(0, read_peoplecnt_ptz_params(KXDB_PATH, gback, 1, &count));
    EXPECT_EQ(PEOPLECNT_PTZ_PARAMS_ROWS, count);
    EXPECT_EQ(9, gback[15].acto_ptz_channel);

    // The same source in two named tables.
    whiteled_params m[WHITELED_PARAMS_ROWS], v[WHITELED_PARAMS_ROWS], r[WHITELED_PARAMS_ROWS];
    memset(m, 0, sizeof m);
    memset(v, 0, sizeof v);
    // Both tables get the same source id 3 and differ only in mode, so a key that ignored the
    // table name would show up as the wrong mode.
    m[0].mode = 1;
    v[0].mode = 2;
    ASSERT_EQ(0, write_whiteled_params_all(KXDB_PATH, m, "motion_white_led_params", 3));
    ASSERT_EQ(0, write_whiteled_params_all(KXDB_PATH, v, "video_loss_white_led_params", 3));
    param_table_selector sm = {3, "motion_white_led_params"}, sv = {3, "video_loss_white_led_params"};
    ASSERT_EQ(0, read_whiteled_params(KXDB_PATH, r, &sm, &count));
    EXPECT_EQ(1, r[0].mode);
    ASSERT_EQ(0, read_whiteled_params(KXDB_PATH, r, &sv, &count));
    EXPECT_EQ(2, r[0].mode);
    // A table of another family is not a white-LED table.
    EXPECT_EQ(-1, write_whiteled_params_all(KXDB_PATH, m, "motion_warning_light_params", 3));
    EXPECT_EQ(-1, write_whiteled_params_all(KXDB_PATH, m, nullptr, 3));
    EXPECT_EQ(-1, read_whiteled_params(KXDB_PATH, r, nullptr, &count));
    // A selector whose name fills all 64 bytes is read within them.
    param_table_selector full;
    memset(&full, 'a', sizeof full);
    full.id = 3;
    // A nonzero start shows that the count is set to 0 even when the table name is refused.
    count = 5;
    EXPECT_EQ(-1, read_whiteled_params(KXDB_PATH, r, &full, &count));
    EXPECT_EQ(0, count);
}

TEST_F(Kxdb, TableNamesNeverReachSqlUnlessThePlainIdentifiersOfTheList)
{
    // SQL cannot bind a table name as a parameter, so a name has to go into the statement text.
    // Each listed name must therefore consist of letters, digits and underscores only.
    for (const kxdb::table *t : kxdb::tables()) {
        std::string n = t->name;
        EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
                  std::string::npos)
            << n;
        // find_table gives one entry for a name. If two entries shared a name, one of them would
        // get the other's address here.
        EXPECT_EQ(t, kxdb::find_table(n)) << "duplicate " << n;
        EXPECT_GT(t->size, 0u);
        EXPECT_GT(t->ids, 0);
    }
    char data[4] = {1, 2, 3, 4};
    // The size of 4 matches data and id 0 is within the one id allowed, so the name is the only
    // reason left for the -1.
    const kxdb::table bad = {"x; DROP TABLE param", 4, 1};
    EXPECT_EQ(-1, kxdb::put(KXDB_PATH, bad, 0, data));
    EXPECT_EQ(-1, kxdb::get(KXDB_PATH, bad, 0, data));
}

TEST_F(Kxdb, RowsOfAnotherSizeReadAsAbsent)
{
    // Two descriptions of one table that differ only in row size, 4 and 8 bytes.
    const kxdb::table four = {"sized_rows", 4, 8}, eight = {"sized_rows", 8, 8};
    char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, four, 2, data));
    char out[8] = {0};
    EXPECT_EQ(KXDB_NO_ROW, kxdb::get(KXDB_PATH, eight, 2, out));
    int filled = -1;
    // The range read succeeds and skips the 4-byte row, so filled goes from -1 to 0, as for an
    // empty table.
    EXPECT_EQ(0, kxdb::get_range(KXDB_PATH, eight, 0, 8, out, &filled));
    EXPECT_EQ(0, filled);
    // Read with its own size, the row is still there: the mismatched reads did not remove it.
    EXPECT_EQ(0, kxdb::get(KXDB_PATH, four, 2, out));
}

TEST_F(Kxdb, UpdatesChangePresentRowsOnly)
{
    const kxdb::table t = {"int_rows", 8, 64};
    int32_t row[2] = {5, 6};
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, row));
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 63, row));
    // Ids 0, 40 and 63 are selected, but 40 has no row. It is passed over without failing the call
    // and without being created. The callback changes only the second int, so the 5 in the first
    // shows that the stored row was loaded before it was changed.
    ASSERT_EQ(0, kxdb::update_each(KXDB_PATH, t, kxdb::mask_ids(1ull | (1ull << 40) | (1ull << 63), 0, 64),
                                   [](void *r) { static_cast<int32_t *>(r)[1] = 42; }));
    int32_t got[2];
    for (int id : {0, 63}) {
        ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, id, got));
        EXPECT_EQ(5, got[0]);
        EXPECT_EQ(42, got[1]);
    }
    EXPECT_EQ(KXDB_NO_ROW, kxdb::get(KXDB_PATH, t, 40, got));

    // copy_table_column_int goes only through the fixed column list.
    EXPECT_EQ(-1, copy_table_column_int(KXDB_PATH, "int_rows", "x", 1, 1, "id"));
    EXPECT_EQ(-1, copy_table_column_int(KXDB_PATH, "record", "mode", 1, 1, "chn"));
    EXPECT_EQ(-1, copy_table_column_int(KXDB_PATH, nullptr, "mode", 1, 1, "id"));
}

TEST(KxdbMasks, MaskIdsAreTrue64BitMasks)
{
    EXPECT_EQ((std::vector<long long>{0, 31, 32, 63}),
              kxdb::mask_ids(1ull | (1ull << 31) | (1ull << 32) | (1ull << 63), 0, 64));
    // The mask's bits are offsets from the first id. 0x9 has bits 0 and 3, giving 130 and 133; bit
    // 40 lies beyond the 10 ids of the family and is dropped.
    EXPECT_EQ((std::vector<long long>{130, 133}), kxdb::mask_ids(0x9ull | (1ull << 40), 130, 10));
    EXPECT_TRUE(kxdb::mask_ids(0, 0, 64).empty());
}

TEST(KxdbCameraAlarmInputs, FourDistinctPtzTypes)
{
    EXPECT_EQ(-1, converse_chn_alarmid_to_event_in(-1));
    EXPECT_EQ(-1, converse_chn_alarmid_to_event_in(4));
    // The four inputs map to consecutive types, none of them among those listed below. PTZ blocks
    // are keyed by type and source, so a shared type would let two events overwrite each other's
    // rows.
    for (int i = 0; i < 4; ++i) {
        int t = converse_chn_alarmid_to_event_in(i);
        EXPECT_GE(t, 0);
        EXPECT_LT(t, PTZ_TYPES);
        for (int used : {0, 1, 2, 5, 13, 14, 17, 20, 21, 22, 25, 26})
            EXPECT_NE(used, t);
        if (i > 0) {
            EXPECT_EQ(converse_chn_alarmid_to_event_in(i - 1) + 1, t);
        }
    }
}

class KxdbParams : public Kxdb {};

TEST_F(KxdbParams, DefaultsUntilStored)
{
    EXPECT_EQ(32, get_param_int("max_cameras", 32));
    char buf[16];
    // The result tells a stored value, 0, from a default, -1, but the buffer holds usable text in
    // both cases.
    EXPECT_EQ(-1, get_param_value("hardware_version", buf, sizeof buf, "V1.1"));
    EXPECT_STREQ("V1.1", buf);
    // 1 means that the key is absent and 0 that it is stored, the reverse of a truth value.
    EXPECT_EQ(1, check_param_key("max_cameras"));

    ASSERT_EQ(0, set_param_int("max_cameras", 16));
    EXPECT_EQ(16, get_param_int("max_cameras", 32));
    EXPECT_EQ(0, check_param_key("max_cameras"));

    // Leading blanks and a trailing newline are accepted. Text that is empty, not a number,
    // followed by other characters or beyond the range of an int gives the default, 99, which is
    // none of the stored numbers.
    struct Case {
        const char *stored;
        int got;
    } cases[] = {{"7", 7}, {"-3", -3}, {" 12", 12}, {"12\n", 12}, {"x", 99},
                 {"", 99}, {"4x", 99}, {"99999999999", 99}};
    for (const Case &c : cases) {
        ASSERT_EQ(0, set_param_value("n", c.stored));
        EXPECT_EQ(c.got, get_param_int("n", 99)) << "'" << c.stored << "'";
    }
}

TEST_F(KxdbParams, TextsAreCutToTheBufferAndAddKeepsAStoredValue)
{
    ASSERT_EQ(0, add_param_value("decode", "0123456789abcdef"));
    // Eight bytes hold seven characters and the terminating null, so the 16-character value is cut
    // to "0123456" and the call still returns 0.
    char buf[8];
    EXPECT_EQ(0, get_param_value("decode", buf, sizeof buf, "d"));
    EXPECT_STREQ("0123456", buf);
    EXPECT_EQ(-1, get_param_value("decode", buf, 0, "d"));
    EXPECT_EQ(-1, get_param_value("decode", nullptr, 8, "d"));

    // add returns 1 and leaves the value alone when the key is already stored; set, used below,
    // replaces it.
    EXPECT_EQ(1, add_param_value("decode", "other"));
    EXPECT_EQ(0, get_param_value("decode", buf, sizeof buf, "d"));
    EXPECT_STREQ("0123456", buf);
    ASSERT_EQ(0, set_param_value("decode", "1"));
    EXPECT_EQ(1, get_param_int("decode", 0));

    // Keys and values are bound, never part of the SQL text.
    const char *odd = "k'); DROP TABLE param; --";
    ASSERT_EQ(0, set_param_value(odd, "v'\""));
    char v[8];
    EXPECT_EQ(0, get_param_value(odd, v, sizeof v, ""));
    EXPECT_STREQ("v'\"", v);
    // The value stored earlier still reads, so the table survived the odd key.
    EXPECT_EQ(1, get_param_int("decode", 0));
    EXPECT_EQ(-1, set_param_value(nullptr, "x"));
    EXPECT_EQ(-1, set_param_value("x", nullptr));
}

// The fault setting: which calls of a process fail, and that a failed
// write stores nothing.
TEST_F(Kxdb, FaultSettingFailsTheCallsItNames)
{
    const schedule s = sample_schedule(3);
    ASSERT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &s, 1));
    // A bare kind fails every call of that kind, a number only the call with that position, and a
    // table name only the calls on that table. With "write:2" the first write succeeds, the second
    // fails and the third succeeds again. An unknown setting changes nothing.
    struct {
        const char *setting;
        int first_write, second_write, other_table_write, read;
    } const cases[] = {
        {"", 0, 0, 0, 0},
        {"write", -1, -1, -1, 0},
        {"write:2", 0, -1, 0, 0},
        {"write:motion_effective_schedule", -1, -1, 0, 0},
        {"read", 0, 0, 0, -1},
        {"read:motion_effective_schedule", 0, 0, 0, -1},
        {"read:1", 0, 0, 0, -1},
        {"bogus", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const schedule before = sample_schedule(9), other = sample_schedule(4);
        // Resets row 2 while no fault is set, since the previous case may have left the other
        // record there.
        ASSERT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &before, 2));
        setenv("NVR_KXDB_FAULT", c.setting, 1);
        EXPECT_EQ(c.first_write, write_motion_effective_schedule(KXDB_PATH, &other, 2)) << c.setting;
        EXPECT_EQ(c.second_write, write_motion_effective_schedule(KXDB_PATH, &other, 2)) << c.setting;
        EXPECT_EQ(c.other_table_write, write_motion_audible_schedule(KXDB_PATH, &other, 2)) << c.setting;
        schedule got;
        // Row 1 was stored before the loop and is not written again, so the read can fail only
        // through the fault.
        EXPECT_EQ(c.read, read_motion_effective_schedule(KXDB_PATH, &got, 1)) << c.setting;
        // Cleared before the row is checked, or the "read" settings would fail the check itself.
        unsetenv("NVR_KXDB_FAULT");
        ASSERT_EQ(0, read_motion_effective_schedule(KXDB_PATH, &got, 2));
        // Both writes carry the same record, so one success is enough. With "write:2" the first
        // stores it and the failed second leaves it in place; with "write" the row keeps its
        // earlier content.
        const schedule &stored = c.first_write == 0 || c.second_write == 0 ? other : before;
        EXPECT_EQ(0, memcmp(&stored, &got, sizeof got)) << c.setting << ": a failed write stores nothing";
    }
}

// What each read answers when the database cannot say whether its table is
// there: -1 from every reader, never the answer of an absent row or table.
struct ReadResults {
    int get, range, list, param, params, key, plate;
};

// The order of these calls matters: "lookup:1" is expected to hit the first of them, and the trace
// test lists the tables in this sequence. The plate is read from a second database file, the
// others from the main one.
ReadResults read_everything()
{
    ReadResults r;
    schedule s;
    r.get = kxdb::get(KXDB_PATH, kxdb_table_motion_effective_schedule, 1, &s);
    schedule rows[4];
    int filled = 0;
    r.range = kxdb::get_range(KXDB_PATH, kxdb_table_motion_effective_schedule, 0, 4, rows, &filled);
    std::vector<std::pair<long long, std::string>> listed;
    r.list = kxdb::list(KXDB_PATH, kxdb_table_motion_effective_schedule, listed);
    std::string value;
    r.param = kxdb::param_get(KXDB_PATH, "max_cameras", value);
    std::vector<std::pair<std::string, std::string>> params;
    r.params = kxdb::param_list(KXDB_PATH, params);
    r.key = check_param_key("max_cameras");
    anpr_list plate;
    r.plate = read_anpr_list_plate(KXDB_ANPR_PATH, &plate, "AB123");
    return r;
}

void expect_reads(const ReadResults &want, const ReadResults &got, const std::string &what)
{
    EXPECT_EQ(want.get, got.get) << what << ": get";
    EXPECT_EQ(want.range, got.range) << what << ": get_range";
    EXPECT_EQ(want.list, got.list) << what << ": list";
    EXPECT_EQ(want.param, got.param) << what << ": param_get";
    EXPECT_EQ(want.params, got.params) << what << ": param_list";
    EXPECT_EQ(want.key, got.key) << what << ": check_param_key";
    EXPECT_EQ(want.plate, got.plate) << what << ": read_anpr_list_plate";
}

const ReadResults kAllFailed = {-1, -1, -1, -1, -1, -1, -1};

// A damaged file: the look-up's own statement fails.
TEST_F(Kxdb, ReadsOfADamagedDatabaseFailInsteadOfFindingNoTable)
{
    // Both files are overwritten because read_everything uses both. Each stream is a temporary
    // that closes at the end of the statement, so the bytes are written out before the first read.
    for (const char *db : {KXDB_PATH, KXDB_ANPR_PATH})
        std::ofstream(root.path(db), std::ios::binary) << std::string(8192, 'x');
    expect_reads(kAllFailed, read_everything(), "damaged file");
    // get_param_int gives the default on a failed read too, so a caller that must notice the
    // failure needs kxdb_param_int.
    EXPECT_EQ(7, get_param_int("max_cameras", 7));
}

TEST_F(Kxdb, ALookUpFaultFailsTheReadsOfItsTablesAndNoWrite)
{
    // Absent tables and rows, then the same reads with their look-up failing.
    const ReadResults absent = {KXDB_NO_ROW, 0, 0, 1, 0, 1, 0};
    expect_reads(absent, read_everything(), "no tables");
    int cameras = 5;
    // An absent parameter counts as success and the default replaces the 5. After a failed read,
    // in the loop below, the 5 must still be there.
    EXPECT_EQ(0, kxdb_param_int("max_cameras", 32, &cameras));
    EXPECT_EQ(32, cameras);
    const schedule s = sample_schedule(5);
    ASSERT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &s, 1));
    ASSERT_EQ(0, set_param_int("max_cameras", 16));
    const ReadResults stored = {0, 0, 0, 0, 0, 0, 0};
    expect_reads(stored, read_everything(), "stored");
    // "lookup:1" fails only the first look-up, that of get. A table name fails each read of that
    // table: three results for param, three for the schedule and one for anpr_list.
    struct {
        const char *setting;
        ReadResults want;
    } const cases[] = {
        {"lookup", kAllFailed},
        {"lookup:1", {-1, 0, 0, 0, 0, 0, 0}},
        {"lookup:param", {0, 0, 0, -1, -1, -1, 0}},
        {"lookup:anpr_list", {0, 0, 0, 0, 0, 0, -1}},
        {"lookup:motion_effective_schedule", {-1, -1, -1, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        setenv("NVR_KXDB_FAULT", c.setting, 1);
        expect_reads(c.want, read_everything(), c.setting);
        int got = 5;
        EXPECT_EQ(c.want.param, kxdb_param_int("max_cameras", 32, &got)) << c.setting;
        EXPECT_EQ(c.want.param == 0 ? 16 : 5, got) << c.setting;
        // With a failed look-up this gives the default 32 although 16 is stored, while
        // kxdb_param_int reports -1.
        EXPECT_EQ(c.want.param == 0 ? 16 : 32, get_param_int("max_cameras", 32)) << c.setting;
        EXPECT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &s, 2)) << c.setting;
        EXPECT_EQ(0, set_param_int("max_cameras", 16)) << c.setting;
        unsetenv("NVR_KXDB_FAULT");
    }
}

// The reads beside the family calls, each with the result of a row that is
// not stored, of one that is, and of a read that fails: never one for
// another.
struct ViewReads {
    int mode, bond, mac, name, filter, exposure, device, param;
};

// The parameter's text is handed back as well, because its result is 0 for both a default and a
// stored value; only the text tells them apart.
ViewReads read_views(std::string &param_text)
{
    ViewReads r;
    int mode = -1;
    r.mode = read_network_mode(KXDB_PATH, &mode);
    network n;
    memset(&n, 0, sizeof n);
    r.bond = read_network_bond(KXDB_PATH, &n);
    char mac[32];
    r.mac = read_mac_conf(mac);
    char name[32];
    r.name = read_osd_name(KXDB_PATH, 3, name, sizeof name);
    access_filter filters[ACCESS_FILTER_ROWS];
    int count = 0;
    r.filter = read_access_filter(KXDB_PATH, filters, &count);
    exposure rows[EXPOSURE_ROWS];
    r.exposure = read_exposure(KXDB_PATH, rows, 3, &count);
    sys_info_reply device;
    r.device = db_get_device(KXDB_PATH, &device);
    // The starting text survives only if the call leaves the buffer alone, which is what a failed
    // read must do.
    char text[16] = "left";
    r.param = kxdb_param_value("software_version", text, sizeof text, "none");
    param_text = text;
    return r;
}

void expect_views(const ViewReads &want, const std::string &want_text, const std::string &what)
{
    std::string text;
    const ViewReads got = read_views(text);
    EXPECT_EQ(want.mode, got.mode) << what << ": read_network_mode";
    EXPECT_EQ(want.bond, got.bond) << what << ": read_network_bond";
    EXPECT_EQ(want.mac, got.mac) << what << ": read_mac_conf";
    EXPECT_EQ(want.name, got.name) << what << ": read_osd_name";
    EXPECT_EQ(want.filter, got.filter) << what << ": read_access_filter";
    EXPECT_EQ(want.exposure, got.exposure) << what << ": read_exposure";
    EXPECT_EQ(want.device, got.device) << what << ": db_get_device";
    EXPECT_EQ(want.param, got.param) << what << ": kxdb_param_value";
    EXPECT_EQ(want_text, text) << what << ": kxdb_param_value";
}

TEST_F(Kxdb, ViewReadsTellARowThatIsNotStoredFromAFailedRead)
{
    const int none = KXDB_NO_ROW;
    // Here the reads of several rows and the parameter read answer 0 when nothing is stored; the
    // other five answer KXDB_NO_ROW.
    expect_views({none, none, none, none, 0, 0, none, 0}, "none", "nothing stored");
    network n;
    memset(&n, 0, sizeof n);
    ASSERT_EQ(0, write_network(KXDB_PATH, &n));
    ASSERT_EQ(0, set_param_value("mac_conf", "00112233AABB"));
    osd o;
    memset(&o, 0, sizeof o);
    // Id 3 here and source 3 for the exposure below are the ones read_views asks for.
    o.id = 3;
    ASSERT_EQ(0, write_osd(KXDB_PATH, &o));
    const access_filter filter = {};
    ASSERT_EQ(0, write_access_filter(KXDB_PATH, &filter, 1));
    const exposure e = {};
    ASSERT_EQ(0, write_exposure(KXDB_PATH, &e, 3, 1));
    sys_info_reply device;
    memset(&device, 0, sizeof device);
    ASSERT_EQ(0, write_device(KXDB_PATH, &device));
    ASSERT_EQ(0, set_param_value("software_version", "V1.2"));
    expect_views({0, 0, 0, 0, 0, 0, 0, 0}, "V1.2", "stored");
    // A failed row read and a failed table look-up must look the same to the caller: -1
    // everywhere, with the text left as it was.
    for (const char *fault : {"read", "lookup"}) {
        setenv("NVR_KXDB_FAULT", fault, 1);
        expect_views({-1, -1, -1, -1, -1, -1, -1, -1}, "left", fault);
        unsetenv("NVR_KXDB_FAULT");
    }
}

// The trace names the table of every read, faulted or not, and no write.
TEST_F(Kxdb, TheTraceNamesTheTableOfEachReadAndWrite)
{
    const std::string trace = root.path("/tmp/reads");
    setenv("NVR_KXDB_TRACE", trace.c_str(), 1);
    // The three parameter reads fail under this setting and must be in the trace all the same.
    setenv("NVR_KXDB_FAULT", "read:param", 1);
    const schedule s = sample_schedule(5);
    ASSERT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &s, 1));
    read_everything();
    unsetenv("NVR_KXDB_FAULT");
    unsetenv("NVR_KXDB_TRACE");
    std::ifstream in(trace);
    std::vector<std::string> tables;
    for (std::string line; std::getline(in, line);)
        tables.push_back(line);
    // A write appears with the prefix "write:", a read as the bare table name. The one write comes
    // first, then get, get_range and list on the schedule, the three parameter reads, and the
    // plate.
    const std::vector<std::string> want = {"write:motion_effective_schedule", "motion_effective_schedule",
                                           "motion_effective_schedule", "motion_effective_schedule",
                                           "param", "param", "param", "anpr_list"};
    EXPECT_EQ(want, tables);
}

TEST_F(Kxdb, AUnitOfWorkStoresAllOfItsWritesOrNone)
{
    const schedule a = sample_schedule(1), b = sample_schedule(2);
    struct Case {
        const char *fault;   // NVR_KXDB_FAULT during the unit
        bool stored;
        const char *why;
    } cases[] = {
        {"", true, "every call succeeded: both rows stored at the commit"},
        {"write:2", false, "the second write failed: the first is not kept either"},
        {"write:1", false, "the first write failed: the second, which went through, is not kept"},
        {"read:motion_effective_schedule", false, "a failed read between the writes fails the unit"},
    };
    // Each case takes four ids: the first uses 4 to 7, the last 16 to 19. Rows stored by one case
    // therefore cannot pass for those of another.
    int first = 0;   // each case on rows of its own
    for (const Case &c : cases) {
        first += 4;
        ASSERT_EQ(0, kxdb_unit_begin(kxdb_unit_kind::change));
        // The refused second begin must leave the open unit working, since the writes below still
        // belong to it.
        ASSERT_EQ(-1, kxdb_unit_begin(kxdb_unit_kind::change)) << "one unit at a time";
        setenv("NVR_KXDB_FAULT", c.fault, 1);
        // The results of these three calls are left unchecked: they vary with the fault, and
        // kxdb_unit_end gives the verdict on the unit.
        write_motion_effective_schedule(KXDB_PATH, &a, first);
        schedule got;
        read_motion_effective_schedule(KXDB_PATH, &got, first);
        write_motion_effective_schedule(KXDB_PATH, &b, first + 1);
        unsetenv("NVR_KXDB_FAULT");
        // A failed call does not close the unit. It stays pending until kxdb_unit_end, which
        // returns -1 and keeps none of the writes.
        EXPECT_TRUE(kxdb_unit_pending()) << c.why;
        EXPECT_EQ(c.stored ? 0 : -1, kxdb_unit_end()) << c.why;
        EXPECT_FALSE(kxdb_unit_pending()) << c.why;
        const int want = c.stored ? 0 : KXDB_NO_ROW;
        EXPECT_EQ(want, read_motion_effective_schedule(KXDB_PATH, &got, first)) << c.why;
        EXPECT_EQ(want, read_motion_effective_schedule(KXDB_PATH, &got, first + 1)) << c.why;
        // Outside a unit each call is its own transaction again.
        setenv("NVR_KXDB_FAULT", "write:2", 1);
        EXPECT_EQ(0, write_motion_effective_schedule(KXDB_PATH, &a, first + 2));
        EXPECT_EQ(-1, write_motion_effective_schedule(KXDB_PATH, &b, first + 3));
        unsetenv("NVR_KXDB_FAULT");
        // The first write is kept although the next one failed, the opposite of what happens
        // within a unit.
        EXPECT_EQ(0, read_motion_effective_schedule(KXDB_PATH, &got, first + 2)) << c.why;
    }
}

} // namespace
