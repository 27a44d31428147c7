// The socket library on its own, against the daemon process.
#include "ipc_fixture.h"
#include "kxsocket.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

const char kSocket[] = "/var/run/kxsocket";

// Replies are copied out whole, so a test can look at them after the callback has returned. An
// absent payload and an empty one both give empty Bytes; null_payload keeps the two apart.
struct Seen {
    uint32_t code;
    uint32_t seq;
    Bytes payload;
    bool null_payload;
};

// Guards g_seen while replies arrive: the callback appends to it as the test thread polls its
// size.
std::mutex g_seen_mutex;
std::vector<Seen> g_seen;

// Takes the payload length from the header and builds the copy only for a non-null pointer, since
// p + length has no meaning on null.
int on_collect(int value, const uint32_t *header, const void *payload)
{
    const unsigned char *p = static_cast<const unsigned char *>(payload);
    std::lock_guard<std::mutex> lock(g_seen_mutex);
    g_seen.push_back({header[KX_HDR_CODE], header[KX_HDR_SEQ],
                      p ? Bytes(p, p + header[KX_HDR_LEN]) : Bytes(), payload == nullptr});
    return value;
}

size_t seen_count()
{
    std::lock_guard<std::mutex> lock(g_seen_mutex);
    return g_seen.size();
}

// Waits (bounded only against a hang) until `n` replies have been collected.
bool wait_seen(size_t n)
{
    // 6000 sleeps of 5 ms give at least 30 s before giving up.
    for (int i = 0; i < 6000; ++i) {
        if (seen_count() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

using SocketLibrary = IpcTest;

TEST_F(SocketLibrary, FramesOfOneRequestArriveInOrder)
{
    enter(nullptr);
    // Two frames of {1, 2, 3}, one empty frame under code 6262 and one delayed frame of {9}: 2 + 1
    // + 1 = 4 frames for a single request.
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply(3400, {1, 2, 3}, 2)
                                 .reply_as(3400, 6262, {}, 1)
                                 .reply(3400, {9}, 1, 20)));
    kx_sock_init(on_collect, 0, 3, kSocket);
    ASSERT_EQ(0, kx_sock_send_msg(1, 3400, nullptr, 0, 0));
    ASSERT_TRUE(wait_seen(4));
    // The link is closed before g_seen is read without its mutex; NoCallbackRunsAfterUninit checks
    // the guarantee this rests on.
    kx_sock_uninit(0);

    ASSERT_EQ(4u, g_seen.size());
    Bytes one23 = {1, 2, 3};
    // An ordinary reply carries the request's code plus 5000, here 3400 + 5000, while reply_as
    // sends its code unchanged.
    EXPECT_EQ(8400u, g_seen[0].code);
    EXPECT_EQ(one23, g_seen[0].payload);
    EXPECT_EQ(one23, g_seen[1].payload);
    EXPECT_EQ(6262u, g_seen[2].code);
    EXPECT_TRUE(g_seen[2].null_payload);   // an empty reply has no payload
    EXPECT_EQ(Bytes{9}, g_seen[3].payload);
    for (const Seen &s : g_seen)
        EXPECT_EQ(1u, s.seq);   // the sequence number of the request answered
}

std::atomic<int> g_in_callback{0};
std::atomic<int> g_callbacks{0};

// Stays inside the callback for 2 ms with the flag raised, so that a close which failed to wait
// for it would probably be caught with g_in_callback still 1.
int on_slow(int value, const uint32_t *, const void *)
{
    g_in_callback.store(1);
    g_callbacks.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    g_in_callback.store(0);
    return value;
}

TEST_F(SocketLibrary, NoCallbackRunsAfterUninit)
{
    enter(nullptr);
    // 500 frames at 2 ms or more each take at least a second to handle, so the close below falls
    // in the middle of the stream.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(3400, {1, 0, 0, 0}, 500)));
    kx_sock_init(on_slow, 0, 3, kSocket);
    ASSERT_EQ(0, kx_sock_send_msg(1, 3400, nullptr, 0, 0));
    for (int i = 0; i < 6000 && g_callbacks.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(g_callbacks.load(), 0);
    EXPECT_EQ(0, kx_sock_uninit(0));
    EXPECT_EQ(0, g_in_callback.load());
    int after = g_callbacks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(after, g_callbacks.load());
}

TEST_F(SocketLibrary, RefusedSends)
{
    enter(nullptr);
    ASSERT_TRUE(daemon.start());
    EXPECT_NE(0, kx_sock_send_msg(1, 3400, nullptr, 0, 0));   // no link open
    EXPECT_EQ(-1, kx_sock_uninit(0));

    kx_sock_init(on_collect, 0, 3, kSocket);
    // One byte over the limit, so only the size can be the reason for the first refusal.
    static unsigned char big[KX_SOCK_MAX_PAYLOAD + 1];
    EXPECT_NE(0, kx_sock_send_msg(1, 3400, big, static_cast<int>(sizeof big), 0));
    EXPECT_NE(0, kx_sock_send_msg(1, 3400, big, -1, 0));
    EXPECT_NE(0, kx_sock_send_msg(1, 3400, nullptr, 4, 0));
    EXPECT_EQ(0, kx_sock_send_msg(1, 3400, big, 8, 0));
    kx_sock_uninit(0);

    daemon.stop();
    auto journal = daemon.journal();
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(8u, journal[0].size);
}

TEST_F(SocketLibrary, ASendConnectsOnceTheDaemonIsUp)
{
    enter(nullptr);
    // With no daemon the init reports -1, yet it leaves enough behind for a later send to connect;
    // no second init follows.
    EXPECT_EQ(-1, kx_sock_init(on_collect, 0, 3, kSocket));
    int32_t v = 5;
    EXPECT_NE(0, kx_sock_send_msg(1, 3400, &v, sizeof v, 0));
    ASSERT_TRUE(daemon.start(DaemonScript().reply(3400, {4})));
    EXPECT_EQ(0, kx_sock_send_msg(1, 3400, &v, sizeof v, 0));
    EXPECT_TRUE(wait_seen(1));
    kx_sock_uninit(0);
    daemon.stop();
    // One entry, not two: the send that failed before the daemon was up was not kept for later.
    EXPECT_EQ(1u, daemon.journal().size());
}

} // namespace
