// The download writer. The socket library's thread assembles frames and
// pushes them; the writer task pops and writes them; the handler's thread
// opens, polls and closes.
#include "remote_backup.h"

#include "kx_task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
// One frame, either being assembled or waiting in the queue. header.data holds the address of a
// buffer of header.size bytes that the node owns, so a node is released through free_frame, which
// frees both allocations.
struct backup_node {
    backup_frame header;
    backup_node *next;
};
static_assert(sizeof(backup_node) == 96, "queue node: header and link");

struct backupFrameList {
    backup_node *head = nullptr;
    backup_node *tail = nullptr;
};
} // namespace

static const remote_backup_sink avi_sink = {kx_avi_open_fp, kx_avi_write_fp_ex, kx_avi_close_fp};

namespace {
// While the task runs, count, bytes and the list change together under mutex; bytes is also atomic
// because the producer tests it for room without that lock. partial and fill belong to the
// producer's side, under g_producer. A mutex that is not null marks an open writer.
struct writer_state {
    std::atomic<kx_avi *> handle{nullptr};
    std::atomic<int> running{0};
    kx_task *task = nullptr;
    kx_mutex *mutex = nullptr;
    int count = 0;
    std::atomic<size_t> bytes{0};
    std::atomic<int> finished{0};
    backup_node *partial = nullptr;
    int fill = 0;
};
} // namespace

static writer_state g_state;
static backupFrameList g_list;
static remote_backup_limits g_limits;
static const remote_backup_sink *g_sink = &avi_sink;
// Keeps the closer from tearing the state down under a producer that is
// still assembling or waiting for room.
static std::mutex g_producer;

static void wait_step()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(g_limits.wait_ms));
}

static unsigned char *frame_data(const backup_node *frame)
{
    return reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(frame->header.data));
}

// Copies the header but replaces its data address with that of a new buffer, whose bytes the
// caller still has to fill. When the second allocation fails the first is freed, so a null result
// leaves nothing behind.
static backup_node *alloc_frame(const backup_frame &header)
{
    auto *frame = static_cast<backup_node *>(__kx_malloc(sizeof(backup_node), "remote_backup.c", __LINE__));
    if (!frame)
        return nullptr;
    void *data = __kx_malloc(static_cast<size_t>(header.size), "remote_backup.c", __LINE__);
    if (!data) {
        __kx_free(frame, "remote_backup.c", __LINE__);
        return nullptr;
    }
    frame->header = header;
    frame->header.data = reinterpret_cast<uintptr_t>(data);
    frame->next = nullptr;
    return frame;
}

static void free_frame(backup_node *frame)
{
    if (!frame)
        return;
    __kx_free(frame_data(frame), "remote_backup.c", __LINE__);
    __kx_free(frame, "remote_backup.c", __LINE__);
}

static backup_node *remote_backup_frame_new(const backup_frame &header)
{
    return alloc_frame(header);
}

static void remote_backup_frame_delete(backup_node *frame)
{
    free_frame(frame);
}

static backup_node *remote_backup_frame_dup(const backup_node *frame)
{
    backup_node *copy = alloc_frame(frame->header);
    if (copy)
        std::memcpy(frame_data(copy), frame_data(frame), static_cast<size_t>(frame->header.size));
    return copy;
}

static void remote_backup_frame_free(backup_node *frame)
{
    free_frame(frame);
}

static int remote_backup_list_push(const backup_node *frame)
{
    // The test looks at the bytes already queued, not at the new frame, so a 16 MiB frame still
    // enters an empty queue under the default limit of 10485760. A full queue is retried for 25
    // waits of 40 ms, about one second, before the frame is dropped.
    for (int waits = 0; g_state.bytes.load() >= g_limits.queue_bytes; ++waits) {
        if (waits == g_limits.push_waits)
            return -1;
        wait_step();
    }
    // The copy is made before the lock is taken, so a large frame does not hold up the task's pop.
    backup_node *copy = remote_backup_frame_dup(frame);
    if (!copy)
        return -1;
    kx_mutex_lock(g_state.mutex);
    if (g_list.tail)
        g_list.tail->next = copy;
    else
        g_list.head = copy;
    g_list.tail = copy;
    g_state.count++;
    g_state.bytes += static_cast<size_t>(copy->header.size);
    kx_mutex_unlock(g_state.mutex);
    return 0;
}

static backup_node *remote_backup_list_pop()
{
    kx_mutex_lock(g_state.mutex);
    backup_node *frame = g_list.head;
    if (frame) {
        g_list.head = frame->next;
        // Taking the last node must reset the tail too, or the next push would link its frame to a
        // node that is already freed.
        if (!g_list.head)
            g_list.tail = nullptr;
        g_state.count--;
        g_state.bytes -= static_cast<size_t>(frame->header.size);
    }
    kx_mutex_unlock(g_state.mutex);
    return frame;
}

static int remote_backup_list_count()
{
    kx_mutex_lock(g_state.mutex);
    const int count = g_state.count;
    kx_mutex_unlock(g_state.mutex);
    return count;
}

// Runs when the task ends and again in remote_backup_task_stop, both times before the mutex is
// destroyed. Clearing running here is what lets remote_backup_task_run_status report a task that
// ended by itself.
static void remote_backup_list_clear()
{
    kx_mutex_lock(g_state.mutex);
    while (g_list.head) {
        backup_node *next = g_list.head->next;
        remote_backup_frame_free(g_list.head);
        g_list.head = next;
    }
    g_list.tail = nullptr;
    g_state.count = 0;
    g_state.bytes = 0;
    kx_mutex_unlock(g_state.mutex);
    g_state.running = 0;
}

// The loop ends when running is cleared, when finished is set and the queue is empty, or after too
// many empty rounds. Frames still queued at that point are freed unwritten.
static void remote_backup_task(void *)
{
    int idle = 0;
    while (g_state.running) {
        if (backup_node *frame = remote_backup_list_pop()) {
            // The writer's results are ignored: a broken pipe ends the download
            // through the daemon side, not here.
            g_sink->write(g_state.handle, &frame->header, sizeof frame->header);
            g_sink->write(g_state.handle, frame_data(frame), frame->header.size);
            remote_backup_frame_free(frame);
            // Only empty rounds in a row count: 1501 rounds of 40 ms are about 60 seconds without
            // a frame.
            idle = 0;
            continue;
        }
        // The count is read again under the lock because a frame may have been pushed since the
        // pop came back empty.
        if (g_state.finished && remote_backup_list_count() == 0)
            break;
        wait_step();
        if (++idle >= g_limits.idle_rounds)
            break;
    }
    remote_backup_list_clear();
}

static int remote_backup_task_start(kx_avi *handle)
{
    g_state.count = 0;
    g_state.bytes = 0;
    g_state.finished = 0;
    g_state.partial = nullptr;
    g_state.fill = 0;
    g_list = backupFrameList{};
    g_state.mutex = kx_mutex_create();
    if (!g_state.mutex)
        return -1;
    g_state.handle = handle;
    // Set before the task is created: its loop tests running first and would end at once on 0.
    g_state.running = 1;
    g_state.task = kx_task_create("remote_backup", remote_backup_task, nullptr);
    if (!g_state.task) {
        g_state.running = 0;
        kx_mutex_destroy(g_state.mutex);
        g_state.mutex = nullptr;
        return -1;
    }
    return 0;
}

// finished lets the task drain the queue, and the join waits for that. The mutex goes only
// afterwards, under g_producer, since the task and a producer in the middle of a push both lock
// it.
static void remote_backup_task_stop()
{
    g_state.finished = 1;
    kx_task_join(g_state.task);
    g_state.task = nullptr;
    std::lock_guard<std::mutex> producer(g_producer);
    // A producer that found room after the task ended left frames behind.
    remote_backup_list_clear();
    kx_mutex_destroy(g_state.mutex);
    g_state.mutex = nullptr;
    remote_backup_frame_delete(g_state.partial);
    g_state.partial = nullptr;
    g_state.fill = 0;
    g_state.handle = nullptr;
}

int remote_backup_kxfs_open(FILE *out, kx_avi **handle)
{
    if (!out || !handle)
        return -1;
    kx_avi *avi = g_sink->open(out);
    if (!avi)
        return -1;
    if (remote_backup_task_start(avi) != 0) {
        g_sink->close(avi);
        return -1;
    }
    *handle = avi;
    return 0;
}

int remote_backup_kxfs_write(const backup_frame *header, int offset, int len)
{
    if (!header)
        return -1;
    std::lock_guard<std::mutex> producer(g_producer);
    if (!g_state.mutex)
        return -1; // no writer open
    if (offset == 0) {
        remote_backup_frame_delete(g_state.partial);
        g_state.partial = nullptr;
        g_state.fill = 0;
        if (header->size <= 0 || header->size > REMOTE_BACKUP_MAX_FRAME)
            return -1;
        g_state.partial = remote_backup_frame_new(*header);
        if (!g_state.partial)
            return -1;
    }
    backup_node *frame = g_state.partial;
    if (!frame)
        return 0; // a continuation whose beginning was not seen
    if (len < 0)
        return 0;
    // Pieces are appended at fill; offset only tells a beginning from a continuation. A piece is
    // cut to the room left: with size 100, fill 80 and len 50, 20 bytes are copied and the other
    // 30 ignored.
    const int n = len < frame->header.size - g_state.fill ? len : frame->header.size - g_state.fill;
    const auto *piece = reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(header->data));
    std::memcpy(frame_data(frame) + g_state.fill, piece, static_cast<size_t>(n));
    g_state.fill += n;
    if (g_state.fill < frame->header.size)
        return 0;
    // The queue keeps its own copy, so the assembled frame is released whether or not the push
    // succeeded.
    const int result = remote_backup_list_push(frame);
    remote_backup_frame_delete(frame);
    g_state.partial = nullptr;
    g_state.fill = 0;
    return result;
}

// Only clears the flag, which the task tests after its current write or wait. The mutex and any
// partial frame stay until remote_backup_kxfs_close.
void remote_backup_kxfs_interrup()
{
    g_state.running = 0;
}

// The task is joined first because it writes through the same handle. Without an open writer only
// the handle is closed.
int remote_backup_kxfs_close(kx_avi *handle)
{
    if (g_state.mutex)
        remote_backup_task_stop();
    return g_sink->close(handle);
}

int remote_backup_task_run_status()
{
    return g_state.running;
}

// The producer and the task read the limits without a lock, so set them while no writer is open.
void remote_backup_set_limits(const remote_backup_limits &limits)
{
    g_limits = limits;
}

// Open, write and close each look up g_sink when they run, so a change between open and close
// would hand the handle to a different sink.
void remote_backup_set_sink(const remote_backup_sink *sink)
{
    g_sink = sink ? sink : &avi_sink;
}

// The writer's older interface beside the task: open and write have nothing
// to do; close closes the AVI writer alone.
int remote_backup_open()
{
    return 0;
}

int remote_backup_write()
{
    return 0;
}

int remote_backup_close(kx_avi *handle)
{
    return g_sink->close(handle);
}
