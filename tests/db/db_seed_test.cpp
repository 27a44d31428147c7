// The test harness's database seeding and reading back.
#include "db_seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Seeds a database through DbSeed and reads it back twice: first through DbSeed with NVR_ROOT
// unset, then through the library after entering the root.
TEST(DbSeed, SeedsAndReadsBackWithoutEnteringTheRoot)
{
    TestRoot root;
    unsetenv("NVR_ROOT");
    DbSeed db(root);
    db.param("max_cameras", 16);
    db.param("software_version", "7x.7.0.9");
    EXPECT_EQ("16", db.param("max_cameras"));
    EXPECT_FALSE(db.param("absent").has_value());

    alarm_audio_file f = {2, 1, "bell.wav"};
    db.record("alarm_audio_file", 2, f);
    auto back = db.read<alarm_audio_file>("alarm_audio_file", 2);
    ASSERT_TRUE(back.has_value());
    EXPECT_STREQ("bell.wav", back->name);
    EXPECT_FALSE(db.read<alarm_audio_file>("alarm_audio_file", 3).has_value());
    EXPECT_EQ(nullptr, getenv("NVR_ROOT"));
    EXPECT_TRUE(root.exists("/mnt/nand/app/kxdb.db"));

    // What the program under test reads through the library.
    root.enter();
    // The fallback of 32 differs from the seeded 16, so getting 16 proves that the value was read.
    EXPECT_EQ(16, get_param_int("max_cameras", 32));
    alarm_audio_file rows[ALARM_AUDIO_FILES] = {};
    ASSERT_EQ(0, read_alarm_audio_file(KXDB_PATH, rows));
    EXPECT_EQ(1, rows[2].enable);
    unsetenv("NVR_ROOT");

    EXPECT_THROW(db.record("no_table", 0, f), std::runtime_error);
    // A size of 3 does not match the table's record, so the harness throws instead of storing a
    // partial row.
    EXPECT_THROW(db.record("alarm_audio_file", 0, &f, 3), std::runtime_error);

    DbSeed anpr(root, KXDB_ANPR_PATH);
    anpr.param("x", "1");
    EXPECT_TRUE(root.exists("/mnt/nand/app/anpr.db"));
    // The parameter went into the other database file and must not show up in this one.
    EXPECT_FALSE(db.param("x").has_value());
}

} // namespace
