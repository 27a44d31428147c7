// The camera's own motion detection and auto tracking, its PTZ support, its
// model and the camera type query: settings the core daemon reads from and
// writes to the camera itself.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_feature_records.h"
#include "json_owner.h"
#include "kxbase.h"
#include "page/action_json.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstring>

// Each request function checks a JSON body, fills a plain record or a single int and hands it to
// page_exchange with a request code; the function of the same name ending in _cb prints the
// answer's payload. The field tables pair JSON keys with struct members, and those of motion and
// tracking serve both directions: record_print on a get, record_take on a set. Members that need a
// converter or a fixed value are handled beside the table. The setters send a channel mask along
// with the record, and the checked channel is put into that mask after the page's list is read.
int camera_get_by_chnid(char *arg, int code)
{
    JsonPtr body;
    int32_t chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_JSON_ERROR))
        return -1;
    // chnid is already a copy, so the parsed body can be freed before the exchange; nothing after
    // this may read it.
    body.reset();
    page_exchange(on_camera_ipc_callback, code, &chnid, sizeof chnid, PAGE_JSON_ERROR);
    return 0;
}

// Differs from camera_get_by_chnid in its failures: a body that does not parse gets no answer, and
// only a member that breaks `rule` is answered with `error`. The same `error` then goes to the
// exchange, so a page has one form of failure for both.
int camera_get_by_member(char *arg, int code, const page_int_rule &rule, page_answer error)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    int32_t value = 0;
    if (!page_int_or_reply(body.get(), rule, &value, error))
        return -1;
    body.reset();
    page_exchange(on_camera_ipc_callback, code, &value, sizeof value, error);
    return 0;
}

// The number goes out as it came, without being judged; a page that needs success told apart from
// failure uses camera_print_ok_or_error.
void camera_print_res(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t res) { reply_int("res", res); });
}

void camera_print_ok_or_error(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        // Only 0 counts as success. The text and the returned code must agree, since the code
        // alone marks the change as applied.
        reply_ok_or(result == 0, REPLY_ERROR_CAPS);
        return result == 0 ? CGI_REPLY_APPLIED : CGI_REPLY_DONE;
    });
}

// False means the text was refused, and *mask is then untouched. Otherwise *mask is overwritten,
// not merged with what it held. `chnid` must be checked by the caller, as it is used as a bit
// number.
bool camera_channels_mask(json_object *body, const char *key, int chnid, uint64_t *mask)
{
    char text[NVR_MAX_CHANNELS + 1] = {0};
    if (on_cgi_get_string_from_json(body, key, text, sizeof text) == CGI_TEXT_REFUSED)
        return false;
    *mask = get_channel_mask(text);
    // Comes after the assignment, which would wipe the bit; the page's own channel is thus
    // included whether or not the text lists it.
    kx_set_bit(mask, chnid);
    return true;
}

// ---------------------------------------------------------------------------
// Camera motion

static constexpr record_field<ipc_motion> ipc_motion_fields[] = {
    RECORD_INT(ipc_motion, "chnid", chnid),
    RECORD_INT(ipc_motion, "enable", enable),
    RECORD_INT(ipc_motion, "sensitivity", sensitivity),
    RECORD_INT(ipc_motion, "minsize", minsize),
    RECORD_INT(ipc_motion, "mintime", mintime),
    RECORD_INT(ipc_motion, "adaptability", adaptability),
    RECORD_TEXT(ipc_motion, "map_mask", map_mask),
};

int on_get_ipc_motion(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_IPC_MOTION);
}

void on_get_ipc_motion_cb(int count, const void *payload)
{
    page_print_record<ipc_motion>(count, payload, [](const ipc_motion &m) {
        JsonPtr o(json_object_new_object());
        record_print(o.get(), ipc_motion_fields, m);
        // json_object_object_add takes over the schedule object, so freeing `o` frees it too; it
        // must not be released on its own.
        json_object_object_add(o.get(), "effective", get_schedule_json_object_ipc(&m.effective));
        cgi_json_add_int(o.get(), "isNtPlatform", m.isNtPlatform);
        reply_json(o.get());
    });
}

int on_set_ipc_motion(char *arg)
{
    JsonPtr body;
    int chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_JSON_ERROR))
        return -1;
    ipc_motion_set_req req;
    // The struct is sent as raw bytes, so clearing it all, padding included, leaves no stray stack
    // content in the request.
    memset(&req, 0, sizeof req);
    // Both readers work on the zeroed request, so a refusal at either one leaves nothing sent. A
    // schedule result other than CGI_TEXT_REFUSED lets the request go on.
    if (!record_take(body.get(), ipc_motion_fields, req.motion, RECORD_CLEAR_ABSENT) ||
        get_schedule_by_json_ipc(body.get(), "effective", &req.motion.effective) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The table also holds "chnid", so record_take has just written this member; setting it
    // afterwards makes the checked channel the one that counts.
    req.motion.chnid = chnid;
    // Reported by the get but not taken from the page: a set sends 0 whatever the body says.
    req.motion.isNtPlatform = 0;
    req.channel_mask = get_copy_flag_by_json(body.get(), "copyChn", "copyCnt");
    // The list of channels to copy to need not name the edited one, so its bit is added here,
    // after the list has set the mask.
    kx_set_bit(&req.channel_mask, chnid);
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_SET_IPC_MOTION, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_set_ipc_motion_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// ---------------------------------------------------------------------------
// Camera type query: the camera's answer is a text of any length.

int on_ipc_type_query(char *arg)
{
    JsonPtr body;
    int chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_TEXT_ERROR))
        return -1;
    ipc_type_query_req req;
    memset(&req, 0, sizeof req);
    req.chnid = chnid;
    req.mainType = cgi_json_member_int(body.get(), "mainType");
    req.subType = cgi_json_member_int(body.get(), "subType");
    // "time" is read straight into the request, bounded by its field; a refused text is answered
    // as plain text, like the other errors of this query.
    if (on_cgi_get_string_from_json(body.get(), "time", req.time, sizeof req.time) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_IPC_TYPE_QUERY, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

// The first argument is a length in bytes here, not a count of records. The size travels with the
// pointer to the printer, so the text needs no terminator.
void on_ipc_type_query_cb(int length, const void *payload)
{
    page_print_bytes(length, payload, 1, [](const char *bytes, size_t size) { reply_text_bytes(bytes, size); });
}

// ---------------------------------------------------------------------------
// Auto tracking

static constexpr record_field<auto_tracking> auto_tracking_fields[] = {
    RECORD_INT(auto_tracking, "chnid", chnid),
    RECORD_INT(auto_tracking, "enable", enable),
    RECORD_INT(auto_tracking, "show", show),
    RECORD_INT(auto_tracking, "sensitivity", sensitivity),
    RECORD_INT(auto_tracking, "time", time),
    RECORD_INT(auto_tracking, "manual_tracking", manual_tracking),
    RECORD_INT(auto_tracking, "zoom_mode", zoom_mode),
    RECORD_INT(auto_tracking, "zoom_number", zoom_number),
    RECORD_TEXT(auto_tracking, "area", area),
    RECORD_INT(auto_tracking, "humanVehicleSupport", humanVehicleSupport),
    RECORD_INT(auto_tracking, "trackingObject", trackingObject),
};

int on_cgi_get_auto_tracking_status(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_AUTO_TRACKING);
}

void on_cgi_get_auto_tracking_status_cb(int count, const void *payload)
{
    page_print_record<auto_tracking>(count, payload, [](const auto_tracking &t) {
        JsonPtr o(json_object_new_object());
        record_print(o.get(), auto_tracking_fields, t);
        // The camera fills only the first byte of the field.
        unsigned char report = 0;
        // Reading the whole field would mix in bytes that were not filled. With the bytes 01 7F 00
        // 00 this gives 1, where a little-endian int would read 32513.
        memcpy(&report, &t.reportMotion, 1);
        cgi_json_add_int(o.get(), "reportMotion", report);
        json_object_object_add(o.get(), "schedule", get_schedule_json_object(&t.sched));
        reply_json(o.get());
    });
}

int on_cgi_set_auto_tracking_status(char *arg)
{
    JsonPtr body;
    int chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_JSON_ERROR))
        return -1;
    auto_tracking_set_req req;
    memset(&req, 0, sizeof req);
    schedule s;
    // Three outcomes matter: 0 means `s` is filled, CGI_TEXT_REFUSED rejects the request, and
    // anything else continues without a schedule. `s` starts uninitialised and is kept apart from
    // `req`, so it may be copied only after a 0.
    const int given = get_schedule_by_json(body.get(), "schedule", &s);
    if (given == CGI_TEXT_REFUSED || !camera_channels_mask(body.get(), "channels", chnid, &req.channel_mask) ||
        !record_take(body.get(), auto_tracking_fields, req.tracking, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Set after record_take for the same reason as in on_set_ipc_motion: the table writes the
    // body's own "chnid" here first.
    req.tracking.chnid = chnid;
    req.tracking.reportMotion = cgi_json_member_int(body.get(), "reportMotion");
    // A schedule that does not convert leaves the request's schedule empty.
    if (given == 0)
        req.tracking.sched = s;
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_SET_AUTO_TRACKING, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_auto_tracking_status_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// ---------------------------------------------------------------------------
// PTZ support and the channel's camera model

int on_cgi_get_ptz_support(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_PTZ_SUPPORT);
}

// The page's name for the shared printer camera_print_res.
void on_cgi_get_ptz_support_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// Used for printing only; no request fills this record from a page.
static constexpr record_field<channel_model_reply> channel_model_fields[] = {
    RECORD_INT(channel_model_reply, "chnid", chnid),
    RECORD_TEXT(channel_model_reply, "ipaddr", ipaddr),
    RECORD_TEXT(channel_model_reply, "model", model),
    RECORD_TEXT(channel_model_reply, "fwversion", fwversion),
};

int on_cgi_get_ipc_type(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_IPC_TYPE);
}

void on_cgi_get_ipc_type_cb(int count, const void *payload)
{
    page_print_record<channel_model_reply>(count, payload, [](const channel_model_reply &r) {
        // The table covers the whole reply, so no object has to be built here to add further
        // members.
        page_reply_record(channel_model_fields, r);
    });
}
