// Direct PTZ control, the PTZ LED state and the camera's basic PTZ settings.
#include "ptz/ptz.h"

#include "access/access.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "nvr_limits.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "ptz_records.h"
#include "req_codes.h"

#include <cstring>

// The settings of a camera's basic PTZ record, in reply order; a set takes
// all rows but "status".
#define PTZ_BASIC_SETTINGS(T)                                                          \
    RECORD_INT(T, "chnId", chnId), RECORD_INT(T, "zoomStatus", zoomStatus),            \
        RECORD_INT(T, "panTiltStatus", panTiltStatus),                                 \
        RECORD_INT(T, "presetStatus", presetStatus),                                   \
        RECORD_INT(T, "patrolStatus", patrolStatus),                                   \
        RECORD_INT(T, "patternStatus", patternStatus),                                 \
        RECORD_INT(T, "autoScanStatus", autoScanStatus),                               \
        RECORD_INT(T, "presetFreezing", presetFreezing),                               \
        RECORD_INT(T, "presetSpeed", presetSpeed), RECORD_INT(T, "manualSpeed", manualSpeed), \
        RECORD_INT(T, "patrolRecovering", patrolRecovering),                           \
        RECORD_INT(T, "patrolRecoveryTime", patrolRecoveryTime),                       \
        RECORD_INT(T, "focusMode", focusMode),                                         \
        RECORD_INT(T, "minFocusDistance", minFocusDistance),                           \
        RECORD_INT(T, "resumeTime", resumeTime), RECORD_INT(T, "fanWorkingMode", fanWorkingMode)

// A row added to PTZ_BASIC_SETTINGS joins the reply and the set at once; a row for one direction
// only goes into that table itself, as "status" does here.
static constexpr record_field<ptz_basic_req> ptz_basic_reply_fields[] = {
    RECORD_INT(ptz_basic_req, "status", status),
    PTZ_BASIC_SETTINGS(ptz_basic_req),
};

// The reply table has no row for "channelMask", so a page cannot read the mask back through
// on_cgi_get_ptz_basic_cb and has to supply it with the set.
static constexpr record_field<ptz_basic_req> ptz_basic_set_fields[] = {
    PTZ_BASIC_SETTINGS(ptz_basic_req),
    RECORD_TEXT(ptz_basic_req, "channelMask", channelMask),
};

// The body's "chnid", a channel 0-63.
static constexpr page_int_rule control_channel =
    page_member_index("chnid", PAGE_INT_PRESENT, NVR_MAX_CHANNELS);

int on_cgi_set_ptz_control(char *arg)
{
    JsonPtr body;
    int chn;
    // chn has no initial value, so the range check must come first: on a failure || stops there
    // and cgi_channel_allowed is not called with an unset channel.
    if (!page_body_int_or_reply(arg, body, control_channel, &chn, PAGE_JSON_ERROR) ||
        !cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, chn))
        return -1;
    // The result of the read is not looked at, so the 0 keeps cmd defined if the read leaves it
    // untouched.
    int cmd = 0;
    on_cgi_get_int_from_json(body.get(), "ptzCmd", &cmd);
    // The braces fill the record by position, channel first, so they must follow the member order
    // of ptz_control_req.
    ptz_control_req control = {chn, cmd};
    page_exchange(on_ptz_ipc_callback, REQ_SET_PTZ_CONTROL, &control, sizeof control, PAGE_JSON_ERROR);
    // The entry follows the exchange without looking at its outcome; "chnid" 0 is logged as
    // channel 1.
    ptz_log(OP_LOG_PARAM_PTZ_SETTING, chn);
    return 0;
}

void on_cgi_set_ptz_control_cb(int count, const void *payload)
{
    // The daemon's result is one 32-bit number and reaches the page unchanged as "res".
    page_print_record<int32_t>(count, payload, [](int32_t res) { reply_int("res", res); });
}

int on_cgi_get_led_status(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, control_channel, &chn, PAGE_JSON_ERROR) ||
        !cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, chn))
        return -1;
    // The request is the bare channel number, with no record around it.
    page_exchange(on_ptz_ipc_callback, REQ_GET_PTZ_LED_STATUS, &chn, sizeof chn, PAGE_JSON_ERROR);
    return 0;
}

void on_cgi_get_led_status_cb(int count, const void *payload)
{
    // A printer gets only the count and the payload, not the request, so the channel it prints is
    // the one in the daemon's record.
    page_print_record<ptz_led_status_reply>(count, payload, [](const ptz_led_status_reply &r) {
        JsonPtr reply(json_object_new_object());
        cgi_json_add_int(reply.get(), "chnid", r.chnid);
        cgi_json_add_int(reply.get(), "status", r.status);
        reply_json(reply.get());
    });
}

int on_cgi_get_ptz_basic(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_JSON_ERROR))
        return -1;
    // The key is "chnId" here, as in the settings table, while the control and LED pages use
    // "chnid".
    const int chn = cgi_json_member_int(req.get(), "chnId");
    page_exchange(on_ptz_ipc_callback, REQ_GET_PTZ_BASIC, &chn, sizeof chn, PAGE_JSON_ERROR);
    return 0;
}

void on_cgi_get_ptz_basic_cb(int count, const void *payload)
{
    // Keys and order come from the table, so a new setting needs no change here.
    page_print_record<ptz_basic_req>(count, payload, [](const ptz_basic_req &r) {
        page_reply_record(ptz_basic_reply_fields, r);
    });
}

int on_cgi_set_ptz_basic(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_JSON_ERROR))
        return -1;
    ptz_basic_req basic;
    // The record is sent as raw bytes, so all of it is cleared first: "status", which the set
    // table leaves out, goes to the daemon as 0.
    memset(&basic, 0, sizeof basic);
    // A body that cannot be taken is answered here with the JSON error, before the exchange, so
    // the daemon hears nothing of it.
    if (!record_take(req.get(), ptz_basic_set_fields, basic, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    page_exchange(on_ptz_ipc_callback, REQ_SET_PTZ_BASIC, &basic, sizeof basic, PAGE_JSON_ERROR);
    return 0;
}

// The basic settings set's (/5012) name for the shared status printer.
void on_cgi_set_ptz_basic_cb(int count, const void *payload)
{
    on_cgi_common_json_cb(count, payload);
}
