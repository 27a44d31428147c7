// The plate lists of the plate database: one list per plate, and the
// results the pages rely on.
#include "db_seed.h"
#include "kxdb.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class KxdbPlateList : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.enter();
        DbSeed(root, KXDB_ANPR_PATH).create();
    }
    void TearDown() override { unsetenv("NVR_ROOT"); }

    static anpr_list row(const char *type, const char *plate)
    {
        anpr_list r;
        memset(&r, 0, sizeof r);
        snprintf(r.type, sizeof r.type, "%s", type);
        snprintf(r.plate, sizeof r.plate, "%s", plate);
        return r;
    }

    // The stored type of `plate`, "-" for none.
    static std::string type_of(const char *plate)
    {
        anpr_list got;
        memset(&got, 0x5a, sizeof got);
        EXPECT_EQ(0, read_anpr_list_plate(KXDB_ANPR_PATH, &got, plate));
        return got.plate[0] ? got.type : "-";
    }

    TestRoot root;
};

TEST_F(KxdbPlateList, APlateIsInOneListAndDeletesMatchTheirList)
{
    // Nothing stored yet: no row, and the configuration database is untouched.
    EXPECT_EQ("-", type_of("A1"));
    const anpr_list batch[] = {row("black", "A1"), row("white", "B2"), row("black", "C3")};
    EXPECT_EQ(3, write_anpr_list_replace_batch(KXDB_ANPR_PATH, batch, 3));
    EXPECT_FALSE(root.exists("/mnt/nand/app/kxdb.db"));
    const anpr_list moved = row("visitor", "A1");
    EXPECT_EQ(1, write_anpr_list_replace_batch(KXDB_ANPR_PATH, &moved, 1));
    EXPECT_EQ("visitor", type_of("A1"));

    // A new row for a stored plate fails; an update needs a stored plate.
    EXPECT_EQ(-1, write_anpr_list(KXDB_ANPR_PATH, &batch[1]));
    const anpr_list missing = row("black", "Z9");
    EXPECT_EQ(-1, update_anpr_list(KXDB_ANPR_PATH, &missing));
    const anpr_list retyped = row("black", "B2");
    EXPECT_EQ(0, update_anpr_list(KXDB_ANPR_PATH, &retyped));
    EXPECT_EQ("black", type_of("B2"));

    // A typed delete matches that list only; an empty type any list.
    const anpr_list wrong_list = row("white", "C3"), any = row("", "C3");
    EXPECT_EQ(0, delete_anpr_list(KXDB_ANPR_PATH, &wrong_list));
    EXPECT_EQ("black", type_of("C3"));
    EXPECT_EQ(0, delete_anpr_list(KXDB_ANPR_PATH, &any));
    EXPECT_EQ("-", type_of("C3"));
    const anpr_list both[] = {row("", "A1"), row("", "B2")};
    EXPECT_EQ(0, delete_anpr_lists(KXDB_ANPR_PATH, both, 2));
    EXPECT_EQ("-", type_of("A1"));
    EXPECT_EQ("-", type_of("B2"));
}

} // namespace
