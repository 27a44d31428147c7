// Several request processes reading and writing the same database at once.
#include "kxdb.h"
#include "test_root.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int PROCESSES = 4;
const int ROUNDS = 40;

// Runs `work(k)` in PROCESSES child processes; the number that failed.
template <typename Work>
int in_processes(Work work)
{
    std::vector<pid_t> pids;
    for (int k = 0; k < PROCESSES; ++k) {
        pid_t pid = fork();
        if (pid == 0)
            _exit(work(k) ? 0 : 1);
        pids.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : pids) {
        int st = 0;
        if (waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
            ++failed;
    }
    return failed;
}

class KxdbConcurrency : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

TEST_F(KxdbConcurrency, WritersOfSeveralProcessesAllLand)
{
    int failed = in_processes([](int k) {
        bool ok = true;
        for (int i = 0; i < ROUNDS; ++i) {
            std::string key = "p" + std::to_string(k) + "_" + std::to_string(i);
            ok = set_param_int(key.c_str(), k * 1000 + i) == 0 && ok;
            schedule s;
            memset(&s, 0, sizeof s);
            s.day[0].periods[0].actionType = k * 1000 + i;
            ok = write_motion_effective_schedule(KXDB_PATH, &s, k * 16 + i % 16) == 0 && ok;
            // A reader meanwhile sees whole records only.
            schedule r;
            if (read_motion_effective_schedule(KXDB_PATH, &r, k * 16) == 0)
                ok = r.day[0].periods[0].actionType / 1000 == k && ok;
        }
        return ok;
    });
    EXPECT_EQ(0, failed);
    for (int k = 0; k < PROCESSES; ++k) {
        for (int i = 0; i < ROUNDS; ++i) {
            std::string key = "p" + std::to_string(k) + "_" + std::to_string(i);
            EXPECT_EQ(k * 1000 + i, get_param_int(key.c_str(), -1)) << key;
        }
        schedule s;
        ASSERT_EQ(0, read_motion_effective_schedule(KXDB_PATH, &s, k * 16 + (ROUNDS - 1) % 16));
        EXPECT_EQ(k * 1000 + ROUNDS - 1, s.day[0].periods[0].actionType);
    }
}

TEST_F(KxdbConcurrency, ReadChangeWriteOfOneRowLosesNoUpdate)
{
    // Each process counts in its own column of the same rows; an update
    // that read the row outside the write transaction would lose the
    // counts of the others.
    const kxdb::table t = {"counters", sizeof(int32_t) * PROCESSES, 64};
    int32_t zero[PROCESSES] = {0};
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, zero));
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 63, zero));
    int failed = in_processes([&](int k) {
        for (int i = 0; i < ROUNDS; ++i)
            if (kxdb::update_each(KXDB_PATH, t, kxdb::mask_ids(1ull | (1ull << 63), 0, 64),
                                  [k](void *row) { static_cast<int32_t *>(row)[k] += 1; }) != 0)
                return false;
        return true;
    });
    EXPECT_EQ(0, failed);
    for (int id : {0, 63}) {
        int32_t got[PROCESSES];
        ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, id, got));
        for (int k = 0; k < PROCESSES; ++k)
            EXPECT_EQ(ROUNDS, got[k]) << "row " << id << " process " << k;
    }
}

TEST_F(KxdbConcurrency, UnitsOfWorkOfSeveralProcessesLoseNoUpdateBetweenTheirCalls)
{
    // A request reads a row in one call and writes it back in another: as
    // one changing unit, no other process stores between the two.
    const kxdb::table t = {"counters", sizeof(int32_t), 1};
    const int32_t zero = 0;
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &zero));
    int failed = in_processes([&](int) {
        for (int i = 0; i < ROUNDS; ++i) {
            kxdb_unit_begin(kxdb_unit_kind::change);
            int32_t n = -1;
            if (kxdb::get(KXDB_PATH, t, 0, &n) != 0)
                return false;
            ++n;
            if (kxdb::put(KXDB_PATH, t, 0, &n) != 0 || kxdb_unit_end() != 0)
                return false;
        }
        return true;
    });
    EXPECT_EQ(0, failed);
    int32_t got = -1;
    ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &got));
    EXPECT_EQ(PROCESSES * ROUNDS, got);
}

TEST_F(KxdbConcurrency, AReadingUnitReadsOneStateUntilItCommits)
{
    const kxdb::table t = {"counters", sizeof(int32_t), 1};
    int32_t n = 1;
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &n));
    ASSERT_EQ(0, kxdb_unit_begin(kxdb_unit_kind::read));
    int32_t first = 0, second = 0, after = 0;
    ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &first));
    // Another process stores meanwhile; the unit holds no write lock.
    EXPECT_EQ(0, in_processes([&](int k) {
        int32_t v = 2;
        return k != 0 || kxdb::put(KXDB_PATH, t, 0, &v) == 0;
    }));
    ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &second));
    EXPECT_EQ(0, kxdb_unit_commit());
    ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &after));
    EXPECT_EQ(0, kxdb_unit_end());
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    EXPECT_EQ(2, after);
}

TEST_F(KxdbConcurrency, ARepairTakesTheWriteLockOnlyToWriteAndNeverOverAnotherChange)
{
    // A read page mends a row it read. It must not wait for another
    // writer's lock, and must not put back what it read over a change
    // stored after its read.
    const kxdb::table t = {"counters", sizeof(int32_t), 1};
    const std::string waited = root.path("/tmp/waited");
    setenv("NVR_KXDB_BUSY", waited.c_str(), 1);
    struct stat st;
    const int32_t one = 1, mended = 7;
    struct Case {
        const char *why;
        int other;          // 0: nobody else, 1: holds the lock, 2: stores after the read
        int32_t want;       // the row afterwards
    } cases[] = {
        {"alone: the repair is stored", 0, mended},
        {"another holds the lock: the repair fails at once", 1, one},
        {"another stored after the read: its change stays", 2, 2},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &one));
        sqlite3 *other = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(root.path(KXDB_PATH).c_str(), &other));
        if (c.other == 1) {
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        }
        ASSERT_EQ(0, kxdb_unit_begin(kxdb_unit_kind::repair));
        int32_t n = 0;
        EXPECT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &n)) << c.why;
        EXPECT_EQ(1, n) << c.why;
        if (c.other == 2) {
            // A thread of its own: its calls are outside the unit.
            std::thread([&] {
                const int32_t v = 2;
                EXPECT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &v)) << c.why;
            }).join();
        }
        EXPECT_EQ(c.other == 0 ? 0 : -1, kxdb::put(KXDB_PATH, t, 0, &mended)) << c.why;
        EXPECT_EQ(c.other == 0 ? KXDB_UNIT_STORED : KXDB_UNIT_CALL_FAILED, kxdb_unit_end()) << c.why;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_NE(0, stat(waited.c_str(), &st)) << c.why << ": it waited for the lock";
        ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &n));
        EXPECT_EQ(c.want, n) << c.why;
    }
    unsetenv("NVR_KXDB_BUSY");
}

TEST_F(KxdbConcurrency, AFailedUnitStoresNoneOfItsWrites)
{
    // A request whose caller refuses it after a write: the write goes, as
    // after a failed call; the next transaction stores again.
    const kxdb::table t = {"counters", sizeof(int32_t), 1};
    const int32_t one = 1, two = 2, three = 3;
    EXPECT_EQ(-1, kxdb_unit_fail()) << "no unit is on";
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &one));
    ASSERT_EQ(0, kxdb_unit_begin(kxdb_unit_kind::change));
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &two));
    EXPECT_EQ(0, kxdb_unit_fail());
    EXPECT_TRUE(kxdb_unit_pending());
    EXPECT_EQ(KXDB_UNIT_CALL_FAILED, kxdb_unit_commit());
    int32_t n = 0;
    ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &n));
    EXPECT_EQ(1, n);
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &three));
    EXPECT_EQ(KXDB_UNIT_STORED, kxdb_unit_end());
    ASSERT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &n));
    EXPECT_EQ(3, n);
}

TEST_F(KxdbConcurrency, AChangingUnitThatHoldsNothingYetCanTurnReading)
{
    const kxdb::table t = {"counters", sizeof(int32_t), 1};
    const int32_t one = 1;
    ASSERT_EQ(0, kxdb::put(KXDB_PATH, t, 0, &one));
    sqlite3 *other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(root.path(KXDB_PATH).c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    ASSERT_EQ(0, kxdb_unit_begin(kxdb_unit_kind::change));
    EXPECT_EQ(0, kxdb_unit_reading());
    int32_t n = 0;
    // Another's write lock does not hold up the read.
    EXPECT_EQ(0, kxdb::get(KXDB_PATH, t, 0, &n));
    EXPECT_EQ(-1, kxdb_unit_reading()) << "it holds a transaction now";
    EXPECT_EQ(KXDB_UNIT_STORED, kxdb_unit_end());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(1, n);
}

} // namespace
