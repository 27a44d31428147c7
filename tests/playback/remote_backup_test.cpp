// The download writer's frame assembly, queue and task, against a fake AVI
// writer that records the frames and can be held.
#include "kx_task.h"
#include "playback/remote_backup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives frame assembly, queue and background task through three fake sink functions, so tests see
// which whole frames reach the AVI writer, in what order and when. The test thread hands in
// pieces; the task later calls fake_write() twice per frame, first with the header and then with
// the data, which is recorded. This struct is the state both threads share. Setting held stops the
// task inside a data write, so a test can fill the queue from a known point; it must release the
// writer before closing.
struct fake_writer {
    std::mutex mutex;
    // One condition serves both directions: fake_write() signals that a data write has begun, and
    // release() signals that held has changed. Both therefore wake all waiters.
    std::condition_variable cv;
    bool held = false;
    int entered = 0; // data writes begun
    std::vector<std::string> frames;
    // Calls must alternate between header and data, starting with a header.
    bool header_next = true;
};

// The sink functions get no context argument, so they reach the running test's state through this
// pointer.
fake_writer *g_fake;
// Just a recognisable address: the fakes compare it and never read through it.
kx_avi *const kFakeHandle = reinterpret_cast<kx_avi *>(&g_fake);

kx_avi *fake_open(FILE *)
{
    return kFakeHandle;
}

int fake_write(kx_avi *avi, const void *buffer, int length)
{
    EXPECT_EQ(avi, kFakeHandle);
    std::unique_lock<std::mutex> lock(g_fake->mutex);
    if (g_fake->header_next) {
        EXPECT_EQ(length, static_cast<int>(sizeof(backup_frame)));
        // The queued copy points at its own data, which is what comes next.
        g_fake->header_next = false;
        return 0;
    }
    g_fake->header_next = true;
    // Counted before the wait, so wait_entered() can return while this write is still held.
    g_fake->entered++;
    g_fake->cv.notify_all();
    // Waiting gives up the mutex, which release() needs. The frame is stored only afterwards, so a
    // held frame is not yet in written().
    g_fake->cv.wait(lock, [] { return !g_fake->held; });
    g_fake->frames.emplace_back(static_cast<const char *>(buffer), static_cast<size_t>(length));
    return 0;
}

int fake_close(kx_avi *avi)
{
    // 7 is unlike the usual 0 and -1, so a test can see that the close result came from here.
    return avi == kFakeHandle ? 7 : -1;
}

const remote_backup_sink kFakeSink = {fake_open, fake_write, fake_close};

class RemoteBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fake = &fake;
        remote_backup_set_sink(&kFakeSink);
        limits.wait_ms = 2;
        remote_backup_set_limits(limits);
        // Taken before anything is opened, so close() can compare the heap with it.
        baseline = kx_malloc_in_use();
    }
    void TearDown() override
    {
        // Comes first so that a task still held by a failed test can move on before the sink is
        // taken away.
        release();
        remote_backup_set_sink(nullptr);
        remote_backup_set_limits(remote_backup_limits{});
    }
    // The limits are set before the open that starts the task. A failed ASSERT leaves only this
    // helper, not the calling test.
    void open(const remote_backup_limits &l)
    {
        remote_backup_set_limits(l);
        kx_avi *handle = nullptr;
        ASSERT_EQ(remote_backup_kxfs_open(stdout, &handle), 0);
        ASSERT_EQ(handle, kFakeHandle);
        EXPECT_NE(remote_backup_task_run_status(), 0);
    }
    void open() { open(limits); }
    int close()
    {
        const int result = remote_backup_kxfs_close(kFakeHandle);
        // Covers dropped, partial and aborted frames as well as written ones, since each test's
        // close goes through here.
        EXPECT_EQ(kx_malloc_in_use(), baseline) << "every frame is freed";
        return result;
    }
    // size is that of the whole frame, len that of this piece. The header is a local, and text
    // passed as a literal lives in a temporary string, so both are gone before the task writes;
    // the frames match only if the bytes were copied during the call.
    static int piece(int size, int offset, const std::string &data, int len)
    {
        backup_frame h{};
        h.size = size;
        h.data = reinterpret_cast<uintptr_t>(data.data());
        return remote_backup_kxfs_write(&h, offset, len);
    }
    static int piece(int size, int offset, const std::string &data)
    {
        return piece(size, offset, data, static_cast<int>(data.size()));
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.held = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        fake.held = false;
        fake.cv.notify_all();
    }
    void wait_entered(int n)
    {
        std::unique_lock<std::mutex> lock(fake.mutex);
        // The time limit turns a stuck task into a failure instead of a hang.
        ASSERT_TRUE(fake.cv.wait_for(lock, std::chrono::seconds(5), [&] { return fake.entered >= n; }));
    }
    std::vector<std::string> written()
    {
        std::lock_guard<std::mutex> lock(fake.mutex);
        return fake.frames;
    }

    fake_writer fake;
    remote_backup_limits limits;
    size_t baseline = 0;
};

TEST_F(RemoteBackup, FrameOfTwoPiecesIsQueuedOnceAfterTheSecond)
{
    open();
    const std::string first(600000, 'a'), second(400000, 'b');
    EXPECT_EQ(piece(1000000, 0, first), 0);
    // Gives the task about ten of its 2 ms waits in which a half frame, wrongly queued, would show
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(piece(1000000, 600000, second), 0);
    EXPECT_EQ(close(), 7);
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(written()[0], first + second);
}

// Each row: pieces as (frame size, offset, data, len) and the frames written.
TEST_F(RemoteBackup, AssemblyCases)
{
    struct row {
        const char *name;
        struct p {
            int size, offset;
            std::string data;
            int len, result;
        };
        std::vector<p> pieces;
        std::vector<std::string> frames;
    };
    const std::string big(700000, 'z');
    // A piece at offset 0 begins a frame; any other offset continues it, and bytes are appended in
    // order of arrival. In "short pieces add up" the third piece repeats offset 1 and still lands
    // after "ab", giving "abcde". Extra bytes are cut: with 4 of 6 filled, "efghij" adds only
    // "ef". Only a bad frame size returns -1; ignored pieces return 0.
    const std::vector<row> rows = {
        {"a second beginning discards the partial frame",
         {{10, 0, "aaaaa", 5, 0}, {4, 0, "bbbb", 4, 0}},
         {"bbbb"}},
        {"a continuation without a beginning is ignored", {{4, 9, "cccc", 4, 0}}, {}},
        {"a longer piece fills the frame exactly", {{6, 0, "abcd", 4, 0}, {6, 4, "efghij", 6, 0}}, {"abcdef"}},
        {"len 700000 takes only the frame's bytes", {{1000, 0, big, 700000, 0}}, {std::string(1000, 'z')}},
        {"short pieces add up", {{5, 0, "a", 1, 0}, {5, 1, "b", 1, 0}, {5, 1, "cde", 3, 0}}, {"abcde"}},
        {"a negative len adds nothing", {{3, 0, "ab", 2, 0}, {3, 2, "x", -1, 0}, {3, 2, "c", 1, 0}}, {"abc"}},
        {"a frame size of 0 starts no frame", {{0, 0, "", 0, -1}, {3, 5, "abc", 3, 0}}, {}},
        {"a negative frame size starts no frame", {{-5, 0, "abc", 3, -1}}, {}},
        {"a frame over 16 MiB starts no frame", {{REMOTE_BACKUP_MAX_FRAME + 1, 0, "abc", 3, -1}}, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // No writer is open between rows, so no task shares the frames at this point.
        fake.frames.clear();
        open();
        for (const auto &p : r.pieces)
            EXPECT_EQ(piece(p.size, p.offset, p.data, p.len), p.result);
        EXPECT_EQ(close(), 7);
        EXPECT_EQ(written(), r.frames);
    }
}

TEST_F(RemoteBackup, CloseWritesTheQueueInOrder)
{
    // Held before the open, so no frame is finished until all three are handed in; the close then
    // has to drain the rest.
    hold();
    open();
    for (const char *f : {"one", "two", "three"})
        ASSERT_EQ(piece(static_cast<int>(std::strlen(f)), 0, f), 0);
    release();
    EXPECT_EQ(close(), 7);
    EXPECT_EQ(written(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(remote_backup_task_run_status(), 0);
}

TEST_F(RemoteBackup, FullQueueDropsTheFrameAfterItsWaits)
{
    remote_backup_limits l = limits;
    l.wait_ms = 10;
    l.push_waits = 5;
    // Room for exactly one frame. The first is taken out by the task and the second fills the
    // queue, so the third waits 5 times 10 ms and is dropped, which leaves two frames written.
    l.queue_bytes = 100;
    hold();
    open(l);
    const std::string frame(100, 'q');
    ASSERT_EQ(piece(100, 0, frame), 0);
    wait_entered(1); // the task holds the first frame
    ASSERT_EQ(piece(100, 0, frame), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(piece(100, 0, frame), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    release();
    EXPECT_EQ(close(), 7);
    EXPECT_EQ(written().size(), 2u);
}

TEST_F(RemoteBackup, TaskEndsByItselfWithoutFrames)
{
    remote_backup_limits l = limits;
    // Five rounds of 2 ms end the task after about 10 ms; the five-second deadline only bounds a
    // failure.
    l.idle_rounds = 5;
    open(l);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (remote_backup_task_run_status() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(remote_backup_task_run_status(), 0);
    EXPECT_EQ(close(), 7);
    EXPECT_TRUE(written().empty());
}

TEST_F(RemoteBackup, AbortDropsTheQueuedFrames)
{
    hold();
    open();
    for (const char *f : {"one", "two", "three"})
        ASSERT_EQ(piece(static_cast<int>(std::strlen(f)), 0, f), 0);
    // The first frame must already be inside the writer, or the abort could drop it too.
    wait_entered(1);
    remote_backup_kxfs_interrup();
    // The task counts as ended although its write is still held, and that write then completes, so
    // "one" is recorded.
    EXPECT_EQ(remote_backup_task_run_status(), 0);
    release();
    EXPECT_EQ(close(), 7);
    EXPECT_EQ(written(), (std::vector<std::string>{"one"}));
}

TEST_F(RemoteBackup, CloseWhileTheProducerWaitsInPush)
{
    remote_backup_limits l = limits;
    l.wait_ms = 10;
    l.queue_bytes = 10;
    hold();
    open(l);
    const std::string frame(10, 'w');
    ASSERT_EQ(piece(10, 0, frame), 0);
    wait_entered(1);
    ASSERT_EQ(piece(10, 0, frame), 0);
    // Starts at 1, which a write does not return here, so any other value shows that the blocked
    // call came back. Whether the frame was queued or dropped depends on timing, and both are
    // accepted.
    std::atomic<int> result{1};
    std::thread producer([&] { result = piece(10, 0, frame); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    release();
    EXPECT_EQ(close(), 7);
    producer.join();
    EXPECT_NE(result.load(), 1);
    // A write after the close finds no writer.
    EXPECT_EQ(piece(10, 0, frame), -1);
}

// The older interface touches neither the queue nor the task: its close
// gives the AVI writer's result for whatever handle it is given.
TEST_F(RemoteBackup, OlderInterfaceClosesOnlyTheWriter)
{
    // A braced list is evaluated from left to right, so the calls run in the order of the rows
    // while the table is built.
    struct {
        const char *name;
        int result;
        int expected;
    } const cases[] = {
        {"open", remote_backup_open(), 0},
        {"write", remote_backup_write(), 0},
        {"close of the writer's handle", remote_backup_close(kFakeHandle), 7},
        {"close of another handle", remote_backup_close(nullptr), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(remote_backup_task_run_status(), 0);
    EXPECT_TRUE(fake.frames.empty());
}

} // namespace
