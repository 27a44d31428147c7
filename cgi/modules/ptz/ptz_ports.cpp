// The serial PTZ port of an analogue-style PTZ head, per channel.
#include "ptz/ptz.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The read page serves the first 16 channels only; writes reach all 64.
#define PTZ_PORT_READ_CHANNELS 16

// The channel is left out of the shared rows because the two directions name it differently: a
// reply has one "camId", while a set takes a list in "chnid".
#define PTZ_PORT_SETTINGS(T)                                                            \
    RECORD_INT(T, "connectType", connectType), RECORD_INT(T, "baudRate", baudRate),     \
        RECORD_INT(T, "dataBits", dataBits), RECORD_INT(T, "stopBits", stopBits),       \
        RECORD_INT(T, "parityType", parityType), RECORD_INT(T, "protocol", protocol),   \
        RECORD_INT(T, "address", address)

static constexpr record_field<ptz_port> ptz_port_reply_fields[] = {
    RECORD_INT(ptz_port, "camId", chn),
    PTZ_PORT_SETTINGS(ptz_port),
};

static constexpr record_field<ptz_port> ptz_port_set_fields[] = {
    PTZ_PORT_SETTINGS(ptz_port),
};

int on_get_ptzport_info(char *arg)
{
    JsonPtr body;
    int chn = -1;
    if (!page_body_int_or_reply(arg, body,
                                page_member_index("chnid", PAGE_INT_PRESENT, PTZ_PORT_READ_CHANNELS),
                                &chn, PAGE_JSON_ERROR))
        return -1;
    ptz_port port;
    // The record is cleared before the read, so a member that the read does not fill is 0 in the
    // reply.
    memset(&port, 0, sizeof port);
    if (!page_stored_or_reply(read_ptz_port(KXDB_PATH, &port, chn), PAGE_JSON_ERROR))
        return -1;
    // The reply's "camId" is thus the channel that was asked for, whatever the stored row holds.
    port.chn = chn;
    page_reply_record(ptz_port_reply_fields, port);
    return 0;
}

// The port settings a set takes, each present and in its range.
static constexpr page_int_rule ptz_port_rules[] = {
    {"connectType", PAGE_INT_PRESENT, 0, 1},
    {"baudRate", PAGE_INT_PRESENT, 0, INT32_MAX},
    {"dataBits", PAGE_INT_PRESENT, 5, 8},
    {"stopBits", PAGE_INT_PRESENT, 0, INT32_MAX},
    {"parityType", PAGE_INT_PRESENT, 0, 2},
    {"protocol", PAGE_INT_PRESENT, 0, 13},
    {"address", PAGE_INT_PRESENT, 0, INT32_MAX},
};

int check_ptzport_info(json_object *req)
{
    // "chnid" only has to be present here; its elements are judged one by one in
    // on_set_ptzport_info. A setting out of range, such as "dataBits" 9, refuses the whole body
    // before a row is written.
    if (!cgi_json_member(req, "cnt") || !cgi_json_member(req, "chnid"))
        return -1;
    for (const page_int_rule &rule : ptz_port_rules)
        if (!page_int_in(req, rule))
            return -1;
    return 0;
}

int on_set_ptzport_info(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_ptzport_info(req.get()) != 0)
        return -1;
    ptz_port port;
    memset(&port, 0, sizeof port);
    // The settings are taken once and serve all listed channels; only port.chn changes in the
    // loop.
    if (!record_take(req.get(), ptz_port_set_fields, port, RECORD_CLEAR_ABSENT))
        return -1;
    json_object *channels = cgi_json_member(req.get(), "chnid");
    // The lower bound of 0 must come before the cast, as a negative count would turn into a huge
    // size_t. A "cnt" of 4 with two listed channels gives 2, and -1 gives 0, which writes nothing
    // and still answers "OK".
    const int cnt = std::max(cgi_json_member_int(req.get(), "cnt"), 0);
    const size_t n = std::min(static_cast<size_t>(cnt), cgi_json_length(channels));
    for (size_t i = 0; i < n; ++i) {
        int chn = -1;
        // An unusable element is passed over without ending the request: the list 0, 99, 3 stores
        // channels 0 and 3.
        if (!cgi_json_int_value(cgi_json_element(channels, i), &chn) || chn < 0 || chn >= PTZ_PORT_ROWS)
            continue;
        port.chn = chn;
        // A port that is not stored is not announced, nor are the ones after it.
        if (write_ptz_port(KXDB_PATH, &port) != 0)
            return -1;
        // The message carries the channel number but not the settings, so the row has to be stored
        // before it goes out.
        page_notify(on_ptz_ipc_callback, REQ_PTZ_PORT_CHANGED, &chn, sizeof chn);
        ptz_log(OP_LOG_PARAM_PTZ_SETTING, chn);
    }
    reply_ok();
    return 0;
}
