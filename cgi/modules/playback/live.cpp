// Live view: starting and stopping streams (/4010-/4012), the stream
// addresses of all channels (/4018), the external ports (/4021) and the
// busy state (/3004).
#include "playback.h"

#include "access/access.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "live_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <climits>
#include <cstring>

// Starting and stopping share these rules, so a stop request must also carry a valid "streamFrom",
// although its value is not used.
static constexpr page_int_rule live_stream_rules[] = {
    playback_page_channel("id"),
    {"streamType", PAGE_INT_PRESENT, 0, 1},
    {"streamFrom", PAGE_INT_PRESENT, 0, 1},
};

int check_live_info(json_object *obj)
{
    // Stops at the first rule that fails; the caller learns only that the body was refused, not
    // which key was at fault.
    for (const page_int_rule &rule : live_stream_rules)
        if (!page_int_in(obj, rule))
            return -1;
    return 0;
}

// The checked stream of the body into *req; false for a body the pages
// do not take or a channel the account may not view.
static bool read_live_stream(const char *arg, live_stream_req *req)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_live_info(obj.get()) != 0)
        return false;
    // These reads need no checks of their own, since check_live_info has just found all three
    // present and in range.
    req->id = cgi_json_member_int(obj.get(), "id");
    req->streamType = cgi_json_member_int(obj.get(), "streamType");
    req->streamFrom = cgi_json_member_int(obj.get(), "streamFrom");
    // The channel is checked last, when *req is already filled, so a caller must not use *req
    // after a false result.
    return cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, req->id);
}

int on_start_live(char *arg)
{
    live_stream_req req = {};
    if (!read_live_stream(arg, &req))
        return -1;
    // The "OK" page is not written here: on_start_live_cb builds it from the daemon's reply, since
    // the page needs the port and the address.
    page_exchange(on_stream_callback, REQ_START_LIVE, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The status and channel of the reply are left out on purpose of this table: the callback judges
// the one and logs the other itself.
static constexpr record_field<live_start_reply> live_fields[] = {
    RECORD_INT(live_start_reply, "port", port),
    RECORD_INT(live_start_reply, "direct", direct),
    RECORD_TEXT(live_start_reply, "rtspAddr", rtspAddr),
    RECORD_TEXT(live_start_reply, "resPath", resPath),
};

// The page is written and the entry logged before the wait ends: the log's
// own send clears the completion flag, which is therefore set last.
void on_start_live_cb(int count, const void *payload)
{
    page_print_record<live_start_reply>(count, payload, [](const live_start_reply &r) {
        // A refused start gets the bare error status and no log entry, so the log holds only
        // streams that did start.
        if (r.status < 0) {
            playback_reply_status("ERROR");
            return;
        }
        JsonPtr page(json_object_new_object());
        cgi_json_add_text(page.get(), "status", "OK");
        record_print(page.get(), live_fields, r);
        reply_json(page.get());
        // Log channels count from 1. The test keeps INT_MAX as it is, because adding 1 to it would
        // overflow a signed int.
        page_log(on_stream_callback, OP_LOG_LIVE_VIEW, OP_LOG_PARAM_GENERAL,
                 r.ch < INT_MAX ? r.ch + 1 : r.ch);
    });
}

int on_stop_live(char *arg)
{
    live_stream_req req = {};
    if (!read_live_stream(arg, &req))
        return -1;
    // A stop is always sent with streamFrom 0, whatever the browser gave: a body with 1 passes the
    // check and still goes out as 0.
    req.streamFrom = 0;
    page_notify(on_stream_callback, REQ_STOP_LIVE, &req, sizeof req);
    // The stop is not waited for, so "OK" says only that it was passed on.
    reply_ok();
    return 0;
}

int on_stop_all_live(char *)
{
    // Needs neither a body nor a channel list; the request code alone says what to stop.
    page_notify(on_stream_callback, REQ_STOP_ALL_LIVE, nullptr, 0);
    reply_ok();
    return 0;
}

int on_get_rtsp_addr(char *)
{
    // Goes out without a payload, as the answer covers all channels. on_get_rtsp_addr_cb turns the
    // returned records into the page.
    page_exchange(on_stream_callback, REQ_GET_RTSP_ADDR, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

static constexpr record_field<rtsp_addr_reply> rtsp_ipc_fields[] = {
    RECORD_URL(rtsp_addr_reply, "main", main),
    RECORD_URL(rtsp_addr_reply, "sub", sub),
};

// The passwords of the streams never leave the recorder: their keys are empty.
static constexpr record_field<rtsp_addr_reply> rtsp_nvr_fields[] = {
    RECORD_TEXT(rtsp_addr_reply, "mainUsername", mainUsername),
    RECORD_SECRET(rtsp_addr_reply, "mainPassword", mainPassword),
    RECORD_INT(rtsp_addr_reply, "mainPort", mainPort),
    RECORD_INT(rtsp_addr_reply, "mainExternalPort", mainExternalPort),
    RECORD_INT(rtsp_addr_reply, "mainDDNSPort", mainDDNSPort),
    RECORD_TEXT(rtsp_addr_reply, "mainResPath", mainResPath),
    RECORD_INT(rtsp_addr_reply, "mainExternalHttpPort", mainExternalHttpPort),
    RECORD_INT(rtsp_addr_reply, "mainDDNSHttpPort", mainDDNSHttpPort),
    RECORD_TEXT(rtsp_addr_reply, "subUsername", subUsername),
    RECORD_SECRET(rtsp_addr_reply, "subPassword", subPassword),
    RECORD_INT(rtsp_addr_reply, "subPort", subPort),
    RECORD_INT(rtsp_addr_reply, "subExternalPort", subExternalPort),
    RECORD_INT(rtsp_addr_reply, "subDDNSPort", subDDNSPort),
    RECORD_TEXT(rtsp_addr_reply, "subResPath", subResPath),
    RECORD_INT(rtsp_addr_reply, "subExternalHttpPort", subExternalHttpPort),
    RECORD_INT(rtsp_addr_reply, "subDDNSHttpPort", subDDNSHttpPort),
};

void on_get_rtsp_addr_cb(int count, const void *payload)
{
    // Takes all records at once, not one by one, because they have to end up in a single list on a
    // single page.
    page_print_records<rtsp_addr_reply>(count, payload, [](const std::vector<rtsp_addr_reply> &rows) {
        JsonPtr page(json_object_new_object());
        // A plain pointer is enough: json_object_object_add and json_object_array_add take over
        // the reference they are given. Once the list hangs on the page, releasing the page frees
        // the whole tree, so none of these may be released separately.
        json_object *list = json_object_new_array();
        for (const rtsp_addr_reply &r : rows) {
            // Each record becomes one item with two halves: "ipc" holds the two stream addresses,
            // and "nvr" holds user names, ports and paths for the same channel.
            json_object *item = json_object_new_object();
            json_object *ipc = json_object_new_object();
            record_print(ipc, rtsp_ipc_fields, r);
            json_object_object_add(item, "ipc", ipc);
            json_object *nvr = json_object_new_object();
            record_print(nvr, rtsp_nvr_fields, r);
            json_object_object_add(item, "nvr", nvr);
            json_object_array_add(list, item);
        }
        // With no records the key is still added, with an empty list.
        json_object_object_add(page.get(), "rtspaddr", list);
        reply_json(page.get());
    });
}

int on_get_extern_port(char *)
{
    page_exchange(on_stream_callback, REQ_GET_EXTERN_PORT, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// Both ports are printed under the same names the record uses, so renaming a key here changes what
// the page receives.
static constexpr record_field<extern_port_reply> extern_port_fields[] = {
    RECORD_INT(extern_port_reply, "upnp_extern_port", upnp_extern_port),
    RECORD_INT(extern_port_reply, "ddns_extern_port", ddns_extern_port),
};

void on_extern_port_cb(int count, const void *payload)
{
    // The record has no status of its own to judge, so its fields go out as they came.
    page_print_record<extern_port_reply>(count, payload, [](const extern_port_reply &r) {
        page_reply_record(extern_port_fields, r);
    });
}

int on_get_busy_state(char *)
{
    page_exchange(on_stream_callback, REQ_GET_BUSY_STATE, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_busy_state_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t state) {
        // Only 0 is free; any other state, negative ones included, reads as "BUSY".
        playback_reply_status(state == 0 ? "OK" : "BUSY");
    });
}
