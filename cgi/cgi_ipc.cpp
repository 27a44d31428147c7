/*
 * Carries one request to the daemon and waits for its answer by polling. cgi_start_ipc registers
 * the callback, clears g_callback_done, sends, then sleeps in rounds until the flag leaves 0 or
 * the code's budget is used up. cgi_dispatch_reply chooses a printer by the code in the reply
 * header. The two printers here write the page first and set the flag last, so a handler that
 * reads 1 finds the page already written.
 */
#include "cgi_ipc.h"

#include "cgi_reply.h"
#include "json_owner.h"
#include "req_codes.h"
#include "sysroot.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <endian.h>

std::atomic<int> g_callback_done{0};

#define IPC_SEND_TRIES 3000
#define IPC_SEND_PAUSE_MS 10
#define IPC_POLL_MS 40

// With polls of 40 ms, the default 1000 rounds sleep about 40 seconds and 30000 rounds about 20
// minutes.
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

int cgi_start_ipc(kx_sock_callback callback, int code, int size, const void *data, int nowait)
{
    if (!callback)
        return -1;
    kx_sock_init(callback, 0, 3, "/var/run/kxsocket");
    // Must come before the send: cleared afterwards, it could wipe out the 1 set by a fast reply.
    g_callback_done.store(0);
    // A request that never goes out is not reported: a waiting handler then
    // runs into its time-out answer.
    for (int i = 0; i < IPC_SEND_TRIES; ++i) {
        int rc = kx_sock_send_msg(1, code, data, size, 0);
        // The pause follows a successful send too; 3000 failed tries take at least 30 seconds.
        sysroot_sleep_ms(IPC_SEND_PAUSE_MS);
        if (rc == 0)
            break;
    }
    if (nowait == 1)
        return 0;
    const int rounds = get_ipc_wait_rounds(code);
    for (int i = 0; i < rounds && g_callback_done.load() == 0; ++i)
        sysroot_sleep_ms(IPC_POLL_MS);
    // A time-out also gives 0, so g_callback_done is what tells the caller whether a reply was
    // handled.
    return 0;
}

int cgi_stop_ipc()
{
    kx_sock_uninit(0);
    return 0;
}

void on_cgi_common_json_cb(int count, const void *payload)
{
    // Returning here leaves the flag at 0, so a waiting handler keeps polling.
    if (count < 1 || !payload)
        return;
    uint32_t raw;
    // Copying the bytes avoids an unaligned read; le32toh then takes them as little-endian.
    memcpy(&raw, payload, sizeof raw);
    JsonPtr obj(json_object_new_object());
    json_object_object_add(obj.get(), "status",
                           json_object_new_int(static_cast<int32_t>(le32toh(raw))));
    cgi_writeback_webserver(CGI_KIND_JSON, json_object_to_json_string(obj.get()));
    g_callback_done.store(1);
}

void on_cgi_common_text_cb(int ignored, int status, const char *text)
{
    (void)ignored;
    char buf[256];
    int n = snprintf(buf, sizeof buf, status >= 0 ? "CGI OK status:[%d]" : "CGI ERROR status:[%d]",
                     status);
    // Appends at offset n, over the first NUL; long data is cut, closing bracket included.
    if (text && n >= 0 && static_cast<size_t>(n) < sizeof buf)
        snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ", data:[%s]", text);
    cgi_writeback_webserver(CGI_KIND_TEXT, buf);
    g_callback_done.store(1);
}

int cgi_reply_count(uint32_t length, uint32_t record_size)
{
    uint32_t count = record_size ? length / record_size : length;
    // Without the cap, a count above INT_MAX could turn negative in the int.
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

int cgi_dispatch_reply(const cgi_reply_route *routes, size_t route_count, int value,
                       const uint32_t *header, const void *payload)
{
    if (!payload || !header || !routes)
        return value;
    const int code = static_cast<int>(header[KX_HDR_CODE]);
    const uint32_t length = header[KX_HDR_LEN];
    for (size_t i = 0; i < route_count; ++i) {
        if (routes[i].code == code) {
            // The first route with the code wins, and one with a null printer drops the reply
            // silently.
            if (routes[i].printer)
                routes[i].printer(cgi_reply_count(length, routes[i].record_size), payload);
            break;
        }
    }
    return value;
}
