// The daemon link: one request to the core daemon, the wait for its reply,
// the notifications held for the unit's store and the reply routes.
#include "link/cgi_ipc.h"

#include "link/cgi_unit.h"
#include "req_codes.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <cassert>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

cgi_reply_flag g_callback_done;
cgi_reply_flag g_reply_short;

// The handler's thread sleeps on this until a flag is stored or its budget
// has run out. A store takes the mutex, so that no store can fall between
// the waiter's look at the flags and its sleep.
static std::mutex g_reply_mutex;
static std::condition_variable g_reply_stored;

void cgi_reply_flag::store(int value)
{
    {
        std::lock_guard<std::mutex> lock(g_reply_mutex);
        value_.store(value);
    }
    g_reply_stored.notify_all();
}

#define IPC_SEND_TRIES 3000
#define IPC_SEND_PAUSE_MS 10
#define IPC_POLL_MS 40

int get_ipc_wait_rounds(int code)
{
    switch (code) {
    case REQ_ENABLE_P2P:
    case REQ_GET_P2P_STATUS:
        return 1500;
    case REQ_GET_PLAY_TIME:
    case REQ_JUMP_PLAYBACK:
    case 3102:
    case 3104:
    case REQ_GET_IMAGE_DISPLAY:
    case REQ_GET_VCA_SETTINGS:
    case REQ_GET_VCA_SUPPORT_ALL:
    case REQ_IPC_TYPE_QUERY:
    case REQ_CHECK_IPC_ONLINE_UPGRADE:
    case 3401:
    case REQ_FORMAT_ESATA:
        return 3000;
    case REQ_SET_SYSTEM_TIME:
    case REQ_UPGRADE_FIRMWARE:
    case REQ_DOWNLOAD_ONLINE_UPGRADE:
    case REQ_SEARCH_CAMERAS:
    case REQ_GET_CAMERA_LIST:
    case REQ_TEST_CAMERA:
    case REQ_SET_STREAM_PARAMS:
    case REQ_GET_STREAM_PARAMS:
    case REQ_SET_CAMERA_IP:
    case REQ_TEST_CAMERA_PORT:
    case 3402:
    case REQ_TEST_EMAIL:
    case REQ_CREATE_RAID:
    case REQ_SEARCH_NAS:
    case REQ_EXPORT_DIAGNOSIS:
        return 6000;
    case REQ_GET_BATCH_IP_RESULT:
    case REQ_UPGRADE_CAMERA:
    case REQ_FORMAT_DISK:
    case REQ_EXPORT_LOG:
    case REQ_SEARCH_LOG:
        return 15000;
    case REQ_UPGRADE_IPC_FROM_URL:
        return 30000;
    default:
        return 1000;
    }
}

static bool reply_seen()
{
    return g_callback_done.load() != 0 || g_reply_short.load() != 0;
}

// Until a flag is set, at most the code's `rounds` times 40 ms (scaled).
static void wait_for_reply(int rounds)
{
    using clock = std::chrono::steady_clock;
    const std::chrono::duration<double, std::milli> budget(static_cast<double>(rounds) * IPC_POLL_MS *
                                                           sysroot_time_scale());
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(budget);
    std::unique_lock<std::mutex> lock(g_reply_mutex);
    g_reply_stored.wait_until(lock, deadline, reply_seen);
}

// Up to IPC_SEND_TRIES tries, IPC_SEND_PAUSE_MS apart; true once one went out.
static bool send_request(int code, int size, const void *data, uint64_t flags)
{
    for (int i = 0; i < IPC_SEND_TRIES; ++i) {
        if (kx_sock_send_msg(1, code, data, size, flags) == 0)
            return true;
        sysroot_sleep_ms(IPC_SEND_PAUSE_MS);
    }
    return false;
}

// cgi_start_ipc with the frame's `flags`: a notice of the unit's change
// says that it wants no reply (KX_FLAG_NO_REPLY), so that the daemon and the
// checks tell it from a request that the page waits on.
static int start_exchange(kx_sock_callback callback, int code, int size, const void *data, int nowait,
                          uint64_t flags)
{
    if (!callback)
        return -1;
    const bool stored = cgi_store_unit() == 0;
    kx_sock_init(callback, 0, 3, "/var/run/kxsocket");
    g_callback_done.store(0);
    g_reply_short.store(0);
    // Changes that could not be stored are not the daemon's to apply: it
    // hears nothing, and the page answers as when it is silent.
    if (!stored)
        return 0;
    // A request that never goes out is not reported: a waiting handler then
    // runs into its time-out answer.
    const bool sent = send_request(code, size, data, flags);
    if (nowait == 1) {
        // The link closes right after a notification, and a successful send
        // only says that the frame was handed over: the daemon gets the
        // pause it always had to take it.
        if (sent)
            sysroot_sleep_ms(IPC_SEND_PAUSE_MS);
        return 0;
    }
    wait_for_reply(get_ipc_wait_rounds(code));
    return 0;
}

int cgi_start_ipc(kx_sock_callback callback, int code, int size, const void *data, int nowait)
{
    return start_exchange(callback, code, size, data, nowait, 0);
}

int cgi_stop_ipc()
{
    kx_sock_uninit(0);
    return 0;
}

void cgi_send_notice(kx_sock_callback callback, int code, int size, const void *data)
{
    if (!callback)
        return;
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::vector<unsigned char> copy(bytes, bytes + (data && size > 0 ? size : 0));
    cgi_after_store([callback, code, copy = std::move(copy)] {
        if (start_exchange(callback, code, static_cast<int>(copy.size()), copy.empty() ? nullptr : copy.data(), 1,
                           KX_FLAG_NO_REPLY) == 0)
            cgi_stop_ipc();
    });
}

int cgi_reply_count(uint32_t length, uint32_t record_size)
{
    uint32_t count = record_size ? length / record_size : length;
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

int cgi_dispatch_reply(const cgi_reply_routes &routes, int value, const uint32_t *header,
                       const void *payload)
{
    assert(routes.rows || routes.count == 0);
    if (!header || !routes.rows)
        return value;
    const int code = static_cast<int>(header[KX_HDR_CODE]);
    const uint32_t length = payload ? header[KX_HDR_LEN] : 0;
    for (size_t i = 0; i < routes.count; ++i) {
        const cgi_reply_route &route = routes.rows[i];
        if (route.code != code)
            continue;
        // A route as the makers build it: a printer, one kind, a confirmation
        // without a record and any other route with one of a byte at least.
        assert(route.printer);
        assert((route.flags & ~(CGI_ROUTE_BYTES | CGI_ROUTE_CONFIRM)) == 0);
        assert((route.flags & (CGI_ROUTE_BYTES | CGI_ROUTE_CONFIRM)) !=
               (CGI_ROUTE_BYTES | CGI_ROUTE_CONFIRM));
        assert((route.flags & CGI_ROUTE_CONFIRM) ? route.record_size == 0 : route.record_size > 0);
        assert(route.short_answer.kind == CGI_KIND_NONE ||
               route.short_answer.kind == CGI_KIND_TEXT || route.short_answer.kind == CGI_KIND_JSON);
        if (route.flags & CGI_ROUTE_CONFIRM) {
            if (route.printer)
                route.printer(0, payload);
        } else if (!payload || length < route.record_size || length == 0) {
            if (route.short_answer.kind != CGI_KIND_NONE) {
                cgi_answer_write(route.short_answer);
                g_callback_done.store(CGI_REPLY_DONE);
            } else {
                g_reply_short.store(1);
            }
        } else if (route.printer) {
            const bool bytes = (route.flags & CGI_ROUTE_BYTES) != 0;
            const int count = cgi_reply_count(length, bytes ? 0 : route.record_size);
            // Past the short check the reply holds one whole record at least.
            assert(payload && count >= 1);
            route.printer(count, payload);
        }
        break;
    }
    return value;
}
