// The service ports with the port-conflict test, the per-channel access
// switch and the push messages of the mobile client.
#include "network/network.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "kxnet.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <climits>
#include <cstdio>
#include <cstring>
// The PoE cameras' ports: 23001 up to 23000 + the number of PoE ports.
#define POE_PORT_BASE 23000

// Used for printing only; the setter takes its fields from port_set_fields.
static constexpr record_field<port> port_get_fields[] = {
    RECORD_INT(port, "enableSsh", enableSsh),   RECORD_INT(port, "sshPort", sshPort),
    RECORD_INT(port, "httpPort", httpPort),     RECORD_INT(port, "httpsPort", httpsPort),
    RECORD_INT(port, "rtspPort", rtspPort),     RECORD_INT(port, "servicePort", servicePort),
};

// "servicePort" is checked but never stored; an absent key keeps its port.
static constexpr record_field<port> port_set_fields[] = {
    RECORD_INT(port, "enableSsh", enableSsh), RECORD_INT(port, "sshPort", sshPort),
    RECORD_INT(port, "httpPort", httpPort),   RECORD_INT(port, "rtspPort", rtspPort),
    RECORD_INT(port, "httpsPort", httpsPort),
};

// Channel counts come from a parameter or from the request and bound loops over arrays of
// PUSH_MSG_CHANNELS rows, so they must be brought into range first: -1 becomes 0, and a count too
// large becomes the array's size.
static int clamp_channels(int n)
{
    return n < 0 ? 0 : n > PUSH_MSG_CHANNELS ? PUSH_MSG_CHANNELS : n;
}

// Only 1 means on; 2 or -1 reads as off. The getter and the setter both use it, so they agree on
// odd values.
static int push_msg_enabled(int value)
{
    return value == 1 ? 1 : 0;
}

int on_get_port_info(char *)
{
    port p;
    memset(&p, 0, sizeof p);
    push_msg_event rows[PUSH_MSG_CHANNELS];
    memset(rows, 0, sizeof rows);
    push_msg_nvr_event nvr;
    memset(&nvr, 0, sizeof nvr);
    int access = 0, cameras = 0, alarm_in_type = 0, push_msg = 0, push_stream = 0;
    // The chain stops at the first read that fails, so the reads after it cannot add a second
    // reply.
    if (!page_stored_or_reply(read_port(KXDB_PATH, &p), PAGE_NO_ANSWER) ||
        !page_param_or_reply("ch_access", 0, &access, PAGE_NO_ANSWER) ||
        !page_param_or_reply("max_cameras", 0, &cameras, PAGE_NO_ANSWER) ||
        !page_param_or_reply("pushmsg_alarmin_type", 65535, &alarm_in_type, PAGE_NO_ANSWER) ||
        !page_param_or_reply("enable_push_msg", 0, &push_msg, PAGE_NO_ANSWER) ||
        !page_param_or_reply("video_push_stream", 0, &push_stream, PAGE_NO_ANSWER))
        return -1;
    const int n = clamp_channels(cameras);
    // Passed by address to the read, while the loop below still runs to n: the page gets one entry
    // per channel, and the rows were zeroed beforehand so that one without a stored event shows
    // type 0.
    int filled = n;
    if (!page_stored_or_reply(read_push_msg_events(KXDB_PATH, rows, &filled), PAGE_NO_ANSWER) ||
        !page_stored_or_reply(read_push_msg_nvr_event(KXDB_PATH, &nvr), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    record_print(o.get(), port_get_fields, p);
    cgi_json_add_int(o.get(), "enable_access", access);
    json_object *types = json_object_new_array();
    for (int i = 0; i < n; ++i)
        json_object_array_add(types, json_object_new_int(rows[i].type));
    // The outer object takes over the array, so only the outer one has an owner here and the array
    // must not be released separately.
    json_object_object_add(o.get(), "PushTypeArr", types);
    cgi_json_add_int(o.get(), "PushNvrAlarmInType", alarm_in_type);
    cgi_json_add_int(o.get(), "enableMsg", push_msg_enabled(push_msg));
    cgi_json_add_int(o.get(), "push_stream", push_stream);
    json_object_object_add(o.get(), "pushNvrPos", json_field(nvr.pushNvrPos));
    reply_json(o.get());
    return 0;
}

// Every key tested here must be present. "enableMsg" may be any number from 0 up, as
// push_msg_enabled later turns all but 1 into 0.
int check_port_info(json_object *obj)
{
    if (!page_int_in(obj, {"enableSsh", PAGE_INT_PRESENT, 0, 1}))
        return -1;
    for (const char *key : {"sshPort", "httpPort", "rtspPort", "servicePort", "enableMsg"})
        if (!page_int_in(obj, {key, PAGE_INT_PRESENT, 0, INT_MAX}))
            return -1;
    return 0;
}

int is_poe_reserved_port(int port)
{
    int poe = 0;
    if (kxdb_param_int("max_poe_num", 0, &poe) != 0)
        return -1;
    // Other counts, including the default 0, reserve nothing. This differs from the -1 above,
    // which callers treat as a failure.
    if (poe != 4 && poe != 8 && poe != 16)
        return 0;
    // With 8 PoE ports, 23001 to 23008 are reserved, while 23000 and 23009 are not.
    return port > POE_PORT_BASE && port <= POE_PORT_BASE + poe ? 1 : 0;
}

int network_port_refused(int port, int stored)
{
    // This test must come first: a port that is being kept may well be in use by its own service,
    // and is_port_use would then refuse it.
    if (port == stored)
        return 0;
    const int reserved = is_poe_reserved_port(port);
    // Passes on both the 1 of a reserved port and the -1 of a failed read, so callers have to tell
    // the two apart.
    if (reserved != 0)
        return reserved;
    return is_port_use(port) != 0 ? 1 : 0;
}

// The channel rows of "pushTypeArr": a missing entry stores type 0.
static int store_push_rows(json_object *req)
{
    const int n = clamp_channels(cgi_json_member_int(req, "channel_num"));
    // No channels means that the stored rows stay as they are, which counts as success.
    if (n == 0)
        return 0;
    json_object *list = cgi_json_member(req, "pushTypeArr");
    push_msg_event rows[PUSH_MSG_CHANNELS];
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < n; ++i) {
        rows[i].id = i;
        int type = 0;
        if (!cgi_json_int_value(cgi_json_element(list, static_cast<size_t>(i)), &type))
            type = 0;
        rows[i].type = type;
    }
    // One bit for each row: n = 4 gives 16 - 1, the lowest four bits. The full count is handled
    // apart because shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = n == PUSH_MSG_CHANNELS ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    return write_push_msg_events(KXDB_PATH, rows, n, mask);
}

// `stored`: whether the switch has a stored value (check_param_key).
static int store_push_switch(int enabled, bool stored)
{
    char text[10];
    snprintf(text, sizeof text, "%d", enabled);
    // An existing key is set and a missing one is added; the caller looks this up before its first
    // write.
    return stored ? set_param_value("enable_push_msg", text) : add_param_value("enable_push_msg", text);
}

// Works in stages whose order matters: check the body, merge and test the ports, read what is to
// be kept, store, tell the daemon, answer, and last of all ask for a reboot.
int on_set_port_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_port_info(obj.get()) != 0)
        return -1;
    json_object *req = obj.get();
    port p;
    memset(&p, 0, sizeof p);
    if (read_port(KXDB_PATH, &p) != 0)
        return -1;
    // Copied before record_take overwrites p, as the conflict test needs both values. With 80
    // stored, a request for 80 passes untested, while 8080 is tested.
    const port stored = p;
    if (!record_take(req, port_set_fields, p, RECORD_KEEP_ABSENT))
        return -1;
    // A refused port changes nothing at all.
    int refused = network_port_refused(p.sshPort, stored.sshPort);
    // The next port is tested only while none has been refused, so the first result other than 0,
    // whether 1 or -1, is the one that counts.
    if (refused == 0)
        refused = network_port_refused(p.httpPort, stored.httpPort);
    if (refused == 0)
        refused = network_port_refused(p.httpsPort, stored.httpsPort);
    if (refused < 0)
        return -1;
    if (refused > 0) {
        reply_text("POE_Port_Error");
        return -1;
    }
    // Everything the page keeps is read before anything is stored, and
    // everything is stored before anyone is told.
    const int32_t access = cgi_json_member_int(req, "enableAccess");
    int stored_access = 0;
    const int access_read = kxdb_param_int("ch_access", 0, &stored_access);
    const int switch_key = check_param_key("enable_push_msg");
    // The stored selection stays when the request has none.
    push_msg_nvr_event nvr;
    // With KXDB_NO_ROW, which is accepted below, the selection starts out empty from this.
    memset(&nvr, 0, sizeof nvr);
    const int nvr_read = read_push_msg_nvr_event(KXDB_PATH, &nvr);
    if (access_read != 0 || switch_key < 0 || (nvr_read != 0 && nvr_read != KXDB_NO_ROW))
        return -1;
    // The stored text may fill its field to the last byte, so it is terminated before it serves as
    // the value to keep.
    nvr.pushNvrPos[sizeof nvr.pushNvrPos - 1] = '\0';
    if (on_cgi_get_string_from_json(req, "pushNvrPos", nvr.pushNvrPos, sizeof nvr.pushNvrPos) == CGI_TEXT_REFUSED)
        return -1;
    const int enabled = push_msg_enabled(cgi_json_member_int(req, "enableMsg"));
    // The chain stops at the first write that fails, and then neither the daemon nor the page is
    // told of a change.
    if (write_port(KXDB_PATH, &p) != 0 ||
        set_param_int("push_type", cgi_json_member_int(req, "pushType")) != 0 ||
        set_param_int("pushmsg_alarmin_type", cgi_json_member_int(req, "PushTypeNvrAlarmIn")) != 0 ||
        store_push_rows(req) != 0 || store_push_switch(enabled, switch_key == 0) != 0 ||
        write_push_msg_nvr_event(KXDB_PATH, &nvr) != 0 ||
        set_param_int("video_push_stream", cgi_json_member_int(req, "pushVideoStream")) != 0)
        return -1;
    // The daemon changes "ch_access" itself.
    if (access != stored_access)
        page_notify(on_network_ipc_callback, REQ_SET_CH_ACCESS, &access, sizeof access);
    // All 10 bytes are sent, not just the text: the initialiser makes the ones behind it zero, so
    // "1" goes out with nine NULs.
    char push[10] = "";
    snprintf(push, sizeof push, "%d", enabled);
    page_notify(on_network_ipc_callback, REQ_SET_PUSH_MSG, push, sizeof push);
    page_log(on_network_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_PORTS, 0);
    // The page has its answer before the settings are applied and before a reboot is asked for.
    reply_ok();
    network_apply_service("more");
    if (cgi_json_member_int(req, "needReboot") != 0) {
        // Logged before the reboot is requested, while the daemon can still be expected to take
        // the entry.
        page_log(on_network_ipc_callback, OP_LOG_RESTART, OP_LOG_PARAM_GENERAL, 0);
        page_notify(on_network_ipc_callback, REQ_REBOOT, nullptr, 0);
    }
    return 0;
}

// The page's one parameter as {key: value}; no output when it cannot be
// read.
static int reply_param(const char *key, const char *param)
{
    int value = 0;
    if (!page_param_or_reply(param, 0, &value, PAGE_NO_ANSWER))
        return -1;
    reply_int(key, value);
    return 0;
}

int on_get_access_info(char *)
{
    return reply_param("access", "ch_access");
}

int on_get_poe_max(char *)
{
    return reply_param("max_poe_num", "max_poe_num");
}
