// A thread keeps its database handles for its life: a read-only one for
// reads, a read-write one once it writes. Reads must still see every commit,
// and the WAL files must outlive the handles.
#include "kxdb.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

class KxdbHandles : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }

    // Runs `body` on a thread of its own, whose handles close when it ends,
    // as a request process's do when it exits.
    template <typename Body>
    static void on_other_thread(Body body)
    {
        std::thread t(body);
        t.join();
    }

    static alarm_audio_file file_named(int id, const char *name)
    {
        alarm_audio_file f;
        memset(&f, 0, sizeof f);
        f.id = id;
        f.enable = 1;
        snprintf(f.name, sizeof f.name, "%s", name);
        return f;
    }

    static std::string name_of(int id)
    {
        alarm_audio_file rows[ALARM_AUDIO_FILES];
        memset(rows, 0, sizeof rows);
        int count = ALARM_AUDIO_FILES;
        if (read_alarm_audio_files(KXDB_PATH, rows, &count) != 0 || count <= id)
            return "(none)";
        return rows[id].name;
    }

    TestRoot root;
};

TEST_F(KxdbHandles, ReadsSeeEveryCommitOfThisAndOtherThreads)
{
    on_other_thread([] {
        alarm_audio_file f = file_named(2, "first.wav");
        ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
    });
    EXPECT_EQ("first.wav", name_of(2));
    EXPECT_EQ(7, get_param_int("volume", 7));

    // Another writer while this thread holds its read-only handle.
    on_other_thread([] {
        alarm_audio_file f = file_named(2, "second.wav");
        ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
        ASSERT_EQ(0, set_param_int("volume", 3));
    });
    EXPECT_EQ("second.wav", name_of(2));
    EXPECT_EQ(3, get_param_int("volume", 7));

    // This thread's own write, then reads here and elsewhere.
    alarm_audio_file f = file_named(2, "third.wav");
    ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
    EXPECT_EQ("third.wav", name_of(2));
    on_other_thread([] { EXPECT_EQ("third.wav", name_of(2)); });
}

// Reads before the database exists fail and make none; the thread that
// read then sees the database that a write made meanwhile.
TEST_F(KxdbHandles, ReadsBeforeTheDatabaseExistsFailAndLaterSeeIt)
{
    std::thread reader([] {
        alarm_audio_file rows[ALARM_AUDIO_FILES];
        int count = ALARM_AUDIO_FILES;
        EXPECT_EQ(-1, read_alarm_audio_files(KXDB_PATH, rows, &count));
        EXPECT_EQ(5, get_param_int("volume", 5));
        schedule s;
        EXPECT_EQ(-1, read_motion_effective_schedule(KXDB_PATH, &s, 0));
        on_other_thread([] {
            alarm_audio_file f = file_named(4, "late.wav");
            ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
        });
        EXPECT_EQ("late.wav", name_of(4));
    });
    reader.join();
    EXPECT_TRUE(root.exists(std::string(KXDB_PATH)));
}

TEST_F(KxdbHandles, WalFilesOutliveTheHandlesOfWritersAndReaders)
{
    on_other_thread([] {
        alarm_audio_file f = file_named(1, "kept.wav");
        ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
    });
    EXPECT_TRUE(root.exists(std::string(KXDB_PATH) + "-wal"));
    EXPECT_TRUE(root.exists(std::string(KXDB_PATH) + "-shm"));
    on_other_thread([] { EXPECT_EQ("kept.wav", name_of(1)); });
    EXPECT_TRUE(root.exists(std::string(KXDB_PATH) + "-wal"));
    EXPECT_TRUE(root.exists(std::string(KXDB_PATH) + "-shm"));
    on_other_thread([] { EXPECT_EQ("kept.wav", name_of(1)); });
}

} // namespace
