// Records keyed {chn, index} and the single-row PTZ operations.
#include "kxdb.h"
#include "kxdb_tables.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores alarm records under a channel and an index, and PTZ rows in blocks of fixed size, then
// reads them back to see which key or slot each one landed in. Small builders make cleared records
// with a few fields set, and the PTZ blocks are reduced to short "channel:preset" texts so that
// contents and slot order can be compared in one step. The PTZ tests run as a sequence: each step
// relies on the slots left by the steps before it.
class KxdbPairs : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

alarm_chn_out_event_name out_name(int chn, int index, int delay, const char *name)
{
    alarm_chn_out_event_name r;
    memset(&r, 0, sizeof r);
    r.chn = chn;
    r.index = index;
    r.delayTime = delay;
    snprintf(r.name, sizeof r.name, "%s", name);
    return r;
}

TEST_F(KxdbPairs, KeysOfChannelAndIndexStayApartAndOutsideKeysFail)
{
    // The cast to a const reference allows taking the address of the temporary record, which lives
    // until the whole expression, and so the call, has ended.
    ASSERT_EQ(0, write_alarm_chnOut_event_name(KXDB_PATH, &(const alarm_chn_out_event_name &)out_name(1, 0, 5, "one-zero")));
    ASSERT_EQ(0, write_alarm_chnOut_event_name(KXDB_PATH, &(const alarm_chn_out_event_name &)out_name(0, 1, 6, "zero-one")));
    ASSERT_EQ(0, write_alarm_chnOut_event_name(KXDB_PATH, &(const alarm_chn_out_event_name &)out_name(63, 1, 7, "last")));
    alarm_chn_out_event_name got;
    // The pairs {1, 0} and {0, 1} would collide if the key mixed up or merged its two parts.
    for (const alarm_chn_key &k : {alarm_chn_key{1, 0}, alarm_chn_key{0, 1}, alarm_chn_key{63, 1}}) {
        memset(&got, 0, sizeof got);
        ASSERT_EQ(0, read_alarm_chnOut_event_name(KXDB_PATH, &got, &k));
        EXPECT_EQ(k.chn, got.chn);
        EXPECT_EQ(k.index, got.index);
    }
    // The key {0, 0} is in range but was not stored, while the others lie outside channels 0 to 63
    // or indexes 0 to 1. The check is therefore just for a nonzero result.
    for (const alarm_chn_key &k : {alarm_chn_key{0, 0}, alarm_chn_key{64, 0}, alarm_chn_key{0, 2},
                                   alarm_chn_key{-1, 0}, alarm_chn_key{0, -1}})
        EXPECT_NE(0, read_alarm_chnOut_event_name(KXDB_PATH, &got, &k)) << k.chn << "/" << k.index;
    EXPECT_EQ(-1, write_alarm_chnOut_event_name(KXDB_PATH, &(const alarm_chn_out_event_name &)out_name(0, 2, 0, "")));

    // The channels of one index, row n in slot n; the rows of index 0 are
    // not those of index 1.
    alarm_chn_out_event_name rows[64];
    memset(rows, 0, sizeof rows);
    ASSERT_EQ(0, read_alarm_chnOut_event_names(KXDB_PATH, rows, 64, 1));
    EXPECT_STREQ("zero-one", rows[0].name);
    // Channel 1 has a row only under index 0, so its slot stays empty in a read of index 1.
    EXPECT_STREQ("", rows[1].name);
    EXPECT_STREQ("last", rows[63].name);
}

TEST_F(KxdbPairs, BatchWritesStoreEachRowUnderItsOwnFields)
{
    alarm_chn_out_event_name rows[64];
    for (int chn = 0; chn < 64; ++chn)
        rows[chn] = out_name(chn, 1, chn * 10, "n");
    rows[5].chn = 9;   // row 5 names channel 9
    // The mask picks array positions, while the key comes from the fields of the picked row. Bit 5
    // picks rows[5], which has delay 50 and is stored under channel 9; rows[9] with delay 90 is
    // not picked.
    ASSERT_EQ(0, write_alarm_chnOut_event_names(KXDB_PATH, rows, 64, (1ull << 5) | (1ull << 63)));
    alarm_chn_out_event_name got[64];
    memset(got, 0, sizeof got);
    ASSERT_EQ(0, read_alarm_chnOut_event_names(KXDB_PATH, got, 64, 1));
    EXPECT_EQ(0, got[5].delayTime);   // not stored
    EXPECT_EQ(50, got[9].delayTime);
    EXPECT_EQ(630, got[63].delayTime);
    memset(got, 0, sizeof got);
    ASSERT_EQ(0, read_alarm_chnOut_event_names(KXDB_PATH, got, 64, 0));
    EXPECT_EQ(0, got[9].delayTime);

    // A row naming no key stores nothing of the batch.
    rows[2] = out_name(2, 3, 1, "bad");
    rows[3] = out_name(3, 1, 1, "good");
    // The mask 0xc has bits 2 and 3 set. Row 2 has the bad index 3, so the valid row 3 must not be
    // stored either.
    EXPECT_EQ(-1, write_alarm_chnOut_event_names(KXDB_PATH, rows, 64, 0xc));
    alarm_chn_key k = {3, 1};
    EXPECT_EQ(KXDB_NO_ROW, read_alarm_chnOut_event_name(KXDB_PATH, got, &k));
}

TEST_F(KxdbPairs, CopiesReachTheChannelsOfOneIndexAndSetTheirChannel)
{
    alarm_chn_in_event ev;
    memset(&ev, 0, sizeof ev);
    // Channel 2 is not among the targets 0 and 63, so a copy that kept the source's chnid would
    // fail the check below.
    ev.chnid = 2;
    ev.interval = 33;
    ASSERT_EQ(0, copy_alarm_chnIn_events(KXDB_PATH, &ev, 3, 1ull | (1ull << 63)));
    alarm_chn_in_event got;
    for (int chn : {0, 63}) {
        alarm_chn_key k = {chn, 3};
        memset(&got, 0, sizeof got);
        ASSERT_EQ(0, read_alarm_chnIn_event(KXDB_PATH, &got, &k));
        EXPECT_EQ(chn, got.chnid);
        EXPECT_EQ(33, got.interval);
    }
    alarm_chn_key other = {0, 2};
    EXPECT_EQ(KXDB_NO_ROW, read_alarm_chnIn_event(KXDB_PATH, &got, &other));
    // Index 4 is refused, whereas index 3 was accepted above.
    EXPECT_EQ(-1, copy_alarm_chnIn_events(KXDB_PATH, &ev, 4, 1));
}

TEST_F(KxdbPairs, FactoryRowsCarryTheirChannelAndIndex)
{
    ASSERT_EQ(0, kxdb::put_factory_rows(KXDB_PATH, kxdb_table_alarm_chnIn_event_name));
    ASSERT_EQ(0, kxdb::put_factory_rows(KXDB_PATH, kxdb_table_alarm_chnIn_event));
    for (const alarm_chn_key &k : {alarm_chn_key{0, 0}, alarm_chn_key{5, 2}, alarm_chn_key{63, 3}}) {
        alarm_chn_in_event_name n;
        // The fill keeps leftover zeros from passing as channel 0 and index 0 for the first key.
        memset(&n, 0x5a, sizeof n);
        ASSERT_EQ(0, read_alarm_chnIn_event_name(KXDB_PATH, &n, &k));
        EXPECT_EQ(k.chn, n.chn);
        EXPECT_EQ(k.index, n.index);
        alarm_chn_in_event ev;
        ASSERT_EQ(0, read_alarm_chnIn_event(KXDB_PATH, &ev, &k));
        EXPECT_EQ(k.chn, ev.chnid);
    }
}

ptz_params ptz_row(int id, int channel, int preset)
{
    ptz_params r;
    memset(&r, 0, sizeof r);
    r.id = id;
    r.acto_ptz_channel = channel;
    r.acto_ptz_type = 1;
    r.acto_ptz_preset = preset;
    return r;
}

// The used rows of a block as "channel:preset".
template <size_t N>
std::vector<std::string> used(const ptz_params (&rows)[N])
{
    // A channel of 0 or less marks an empty row. Holes are skipped but slot order is kept, so the
    // result shows which slot a row took relative to the others.
    std::vector<std::string> out;
    for (const ptz_params &r : rows)
        if (r.acto_ptz_channel > 0)
            out.push_back(std::to_string(r.acto_ptz_channel) + ":" + std::to_string(r.acto_ptz_preset));
    return out;
}

std::vector<std::string> typed_rows(int type, int id)
{
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0;
    // The result is not checked: if the read leaves the cleared rows alone, the list is simply
    // empty.
    read_ptz_params(KXDB_PATH, rows, type, id, &count);
    return used(rows);
}

TEST_F(KxdbPairs, PtzRowsAreReplacedByChannelFillTheFirstEmptyRowAndAFullBlockRefuses)
{
    ASSERT_EQ(0, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 5, 1), 1));
    ASSERT_EQ(0, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 7, 2), 1));
    // Channel 5 already has the first row, so preset 9 replaces preset 1 there and no third row
    // appears.
    ASSERT_EQ(0, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 5, 9), 1));
    EXPECT_EQ((std::vector<std::string>{"5:9", "7:2"}), typed_rows(1, 3));
    EXPECT_TRUE(typed_rows(1, 4).empty());
    EXPECT_TRUE(typed_rows(2, 3).empty());

    // A deleted row leaves a hole that the next new channel fills.
    ASSERT_EQ(0, delete_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 5, 0), 1));
    // Deleting a channel that the block does not hold counts as a success.
    EXPECT_EQ(0, delete_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 40, 0), 1));
    ASSERT_EQ(0, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 8, 4), 1));
    EXPECT_EQ((std::vector<std::string>{"8:4", "7:2"}), typed_rows(1, 3));

    // An update replaces the row of the old channel; none: refused.
    ASSERT_EQ(0, update_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 9, 6), 1, 7));
    // The call before turned channel 7 into channel 9, so the same update no longer finds its old
    // channel.
    EXPECT_EQ(-1, update_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 9, 6), 1, 7));
    EXPECT_EQ((std::vector<std::string>{"8:4", "9:6"}), typed_rows(1, 3));

    // Channels 8 and 9 are already in the block, and 10 to 71 add 62 more, which fills all 64
    // rows. Channel 72 is then refused, but channel 71 can still be rewritten because it needs no
    // new row.
    for (int ch = 10; ch < 72; ++ch)
        ASSERT_EQ(0, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, ch, 1), 1)) << ch;
    EXPECT_EQ(-1, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 72, 1), 1));
    EXPECT_EQ(0, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(3, 71, 5), 1));
    EXPECT_EQ(64u, typed_rows(1, 3).size());

    // Every row of the block is the source's, so a copy moves them all.
    ptz_params rows[PTZ_PARAMS_ROWS];
    int count = 0;
    ASSERT_EQ(0, read_ptz_params(KXDB_PATH, rows, 1, 3, &count));
    for (const ptz_params &r : rows)
        EXPECT_EQ(3, r.id);

    for (int type : {-1, PTZ_TYPES})
        EXPECT_EQ(-1, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(0, 1, 1), type));
    EXPECT_EQ(-1, write_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(64, 1, 1), 1));
}

TEST_F(KxdbPairs, PeopleCountingGroupsHaveSixteenRowsOfTheirOwn)
{
    for (int ch = 1; ch <= 16; ++ch)
        ASSERT_EQ(0, write_peoplecnt_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(2, ch, ch)));
    EXPECT_EQ(-1, write_peoplecnt_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(2, 17, 1)));
    // Channel 20 takes over the row of channel 16 although the group is full. With channel 1
    // deleted next, 15 rows remain, from "2:2" to "20:3".
    ASSERT_EQ(0, update_peoplecnt_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(2, 20, 3), 16));
    ASSERT_EQ(0, delete_peoplecnt_ptz_params(KXDB_PATH, &(const ptz_params &)ptz_row(2, 1, 0)));
    ptz_params group[PEOPLECNT_PTZ_PARAMS_ROWS];
    int count = 0;
    ASSERT_EQ(0, read_peoplecnt_ptz_params(KXDB_PATH, group, 2, &count));
    std::vector<std::string> rows = used(group);
    ASSERT_EQ(15u, rows.size());
    EXPECT_EQ("2:2", rows.front());
    EXPECT_EQ("20:3", rows.back());
    // The general PTZ table shows nothing for this type and id, so the group is stored apart from
    // it.
    EXPECT_TRUE(typed_rows(PTZ_TYPE_PEOPLECNT, 2).empty());
}

} // namespace
