// The exception kinds' names and notification rows, and the factory rows
// whose values go beyond a cleared record.
#include "db_seed.h"
#include "kxdb.h"
#include "kxdb_tables.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Checks the fixed names of the exception kinds, the block of notification rows that holds one row
// per kind, and the factory rows of the osd and notification tables. The fixture enters its root
// and then seeds a database there before the test body runs. TearDown removes NVR_ROOT from the
// process environment, so the setting does not carry over to the next test.
class KxdbException : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.enter();
        DbSeed(root).create();
    }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

const char kTable[] = "except_http_notification_params";

TEST_F(KxdbException, NamesAreFixedAndCutToTheBuffer)
{
    char name[32];
    ASSERT_EQ(0, get_exception_name(0, name, sizeof name));
    EXPECT_STREQ("diskFull", name);
    ASSERT_EQ(0, get_exception_name(13, name, sizeof name));
    EXPECT_STREQ("", name);   // a kind this recorder does not have
    // Five bytes hold four characters and the terminator, so "diskFull" is cut to "disk" and the
    // call still returns 0.
    char small[5];
    ASSERT_EQ(0, get_exception_name(0, small, sizeof small));
    EXPECT_STREQ("disk", small);
    for (int kind : {-1, EXCEPTION_KINDS}) {
        // The old text "x" shows that a refused kind empties the buffer instead of leaving it
        // alone.
        strcpy(name, "x");
        EXPECT_EQ(-1, get_exception_name(kind, name, sizeof name)) << kind;
        EXPECT_STREQ("", name);
    }
    EXPECT_EQ(-1, get_exception_name(0, nullptr, 32));
}

// Row i stays row i whatever its chnId: -1 is a kind without a notification.
TEST_F(KxdbException, BatchKeepsRowsByKindAndTheReadFillsAbsentRows)
{
    http_notification_params rows[EXCEPTION_KINDS];
    ASSERT_EQ(0, read_http_notification_params_init(KXDB_PATH, kTable, rows, EXCEPTION_KINDS));
    for (const http_notification_params &r : rows)
        EXPECT_EQ(-1, r.chnId);
    rows[4].chnId = 4;
    strcpy(rows[4].url, "http://x/");
    // Row 9 keeps chnId -1, so its url survives only if the batch also stores rows without a
    // notification.
    strcpy(rows[9].url, "kept");
    ASSERT_EQ(0, write_http_notification_params_batch(KXDB_PATH, rows, kTable, EXCEPTION_KINDS));

    http_notification_params back[EXCEPTION_KINDS];
    // The 0x5a fill lets memcmp catch any byte the read leaves unwritten, including those after
    // the end of a text.
    memset(back, 0x5a, sizeof back);
    ASSERT_EQ(0, read_http_notification_params_init(KXDB_PATH, kTable, back, EXCEPTION_KINDS));
    EXPECT_EQ(0, memcmp(rows, back, sizeof rows));

    EXPECT_EQ(-1, read_http_notification_params_init(KXDB_PATH, "camera", back, EXCEPTION_KINDS));
    EXPECT_EQ(-1, read_http_notification_params_init(KXDB_PATH, kTable, back, 65));
    EXPECT_EQ(-1, write_http_notification_params_batch(KXDB_PATH, rows, "user", EXCEPTION_KINDS));
}

TEST_F(KxdbException, FactoryNamesChannelsFromOneAndLeavesKindsWithoutNotification)
{
    const kxdb::table *osd_table = kxdb::find_table("osd");
    const kxdb::table *except = kxdb::find_table(kTable);
    ASSERT_TRUE(osd_table && except);
    ASSERT_EQ(0, kxdb::put_factory_rows(KXDB_PATH, *osd_table));
    ASSERT_EQ(0, kxdb::put_factory_rows(KXDB_PATH, *except));
    char name[64];
    ASSERT_EQ(0, read_osd_name(KXDB_PATH, 0, name, sizeof name));
    EXPECT_STREQ("CH1", name);
    // Rows count from 0 and names from 1, so row 63 is CH64.
    ASSERT_EQ(0, read_osd_name(KXDB_PATH, 63, name, sizeof name));
    EXPECT_STREQ("CH64", name);
    http_notification_params r;
    ASSERT_EQ(0, read_http_notification_params(KXDB_PATH, &r, kTable, 13));
    EXPECT_EQ(-1, r.chnId);
    EXPECT_EQ(KXDB_NO_ROW, read_http_notification_params(KXDB_PATH, &r, kTable, 14));   // 14 kinds only
}

} // namespace
