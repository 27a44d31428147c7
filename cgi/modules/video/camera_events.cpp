// A camera's own I/O event and audio volume detection: read from and set on
// the camera through the core daemon, with the actions and recording
// channels they trigger kept in the configuration database.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "video_records.h"

#include <climits>
#include <cstring>

// Maps each JSON key to the struct member it is printed from. The entries are handed to
// page_reply_record in on_get_cameraio_cb, so a key added here shows up in the get reply without
// any other change to that callback.
static constexpr record_field<cameraio_reply> cameraio_reply_fields[] = {
    RECORD_INT(cameraio_reply, "camId", camId),
    RECORD_INT(cameraio_reply, "enable", enable),
    RECORD_INT(cameraio_reply, "type", type),
    RECORD_INT(cameraio_reply, "triActions", triActions),
    RECORD_TEXT(cameraio_reply, "triChannels", triChannels),
};

static constexpr record_field<volumedetect_reply> volumedetect_reply_fields[] = {
    RECORD_INT(volumedetect_reply, "camId", camId),
    RECORD_INT(volumedetect_reply, "enable", enable),
    RECORD_INT(volumedetect_reply, "type", type),
    RECORD_INT(volumedetect_reply, "volume", volume),
    RECORD_INT(volumedetect_reply, "duration", duration),
    RECORD_INT(volumedetect_reply, "onEvent", onEvent),
    RECORD_INT(volumedetect_reply, "offEvent", offEvent),
    RECORD_INT(volumedetect_reply, "ongoingEvent", ongoingEvent),
    RECORD_INT(volumedetect_reply, "triActions", triActions),
    RECORD_TEXT(volumedetect_reply, "triChannels", triChannels),
};

// Used in the other direction from the reply table above: record_take fills the daemon request
// from the set body with it. The trigger keys are left out because they go into the database
// record that stored_record builds.
static constexpr record_field<volumedetect_req> volumedetect_req_fields[] = {
    RECORD_INT(volumedetect_req, "camId", camId),
    RECORD_INT(volumedetect_req, "enable", enable),
    RECORD_INT(volumedetect_req, "type", type),
    RECORD_INT(volumedetect_req, "volume", volume),
    RECORD_INT(volumedetect_req, "duration", duration),
    RECORD_INT(volumedetect_req, "onEvent", onEvent),
    RECORD_INT(volumedetect_req, "offEvent", offEvent),
    RECORD_INT(volumedetect_req, "ongoingEvent", ongoingEvent),
};

// The integer keys of the set bodies; "triActions" and "triChannels" need
// only be present.
static constexpr page_int_rule cameraio_rules[] = {
    {"camId", PAGE_INT_PRESENT, 0, NVR_MAX_CHANNELS - 1},
    {"enable", PAGE_INT_PRESENT, 0, 1},
    {"type", PAGE_INT_PRESENT, 0, INT_MAX},
};

// Channels count from zero here, so the highest accepted camId is NVR_MAX_CHANNELS - 1. An upper
// limit of INT_MAX means that the range only turns away negative numbers.
static constexpr page_int_rule volumedetect_rules[] = {
    {"camId", PAGE_INT_PRESENT, 0, NVR_MAX_CHANNELS - 1},
    {"enable", PAGE_INT_PRESENT, 0, 1},
    {"type", PAGE_INT_PRESENT, 0, INT_MAX},
    {"volume", PAGE_INT_PRESENT, 0, INT_MAX},
    {"duration", PAGE_INT_PRESENT, 0, INT_MAX},
    {"onEvent", PAGE_INT_PRESENT, 0, INT_MAX},
    {"offEvent", PAGE_INT_PRESENT, 0, INT_MAX},
    {"ongoingEvent", PAGE_INT_PRESENT, 0, INT_MAX},
};

// Tests presence alone. The channel text itself is judged later, when stored_record copies it.
static bool has_camera_event_triggers(json_object *body)
{
    return video_has_keys(body, {"triActions", "triChannels"});
}

// The stored record of a set body (both families share the layout): every
// '1' of the copied channel text marks its channel in the mask. False when
// the channel text is refused.
template <typename T>
static bool stored_record(json_object *body, T &rec)
{
    // The mask is built below by OR-ing bits in, so it has to start at zero; callers pass an
    // uninitialised record and rely on this.
    memset(&rec, 0, sizeof rec);
    rec.camId = cgi_json_member_int(body, "camId");
    rec.enable = cgi_json_member_int(body, "enable");
    rec.triActions = cgi_json_member_int(body, "triActions");
    if (on_cgi_get_string_from_json(body, "triChannels", rec.triChannels, sizeof rec.triChannels) ==
        CGI_TEXT_REFUSED)
        return false;
    // The position in the text is the channel number, and the loop ends at the terminator or at
    // NVR_MAX_CHANNELS, whichever comes first. For example "0110" sets bits 1 and 2, giving a mask
    // of 6, and an empty text leaves it 0. The 64-bit one is needed because shifting a plain int
    // could not reach channels above 31.
    for (size_t i = 0; i < NVR_MAX_CHANNELS && rec.triChannels[i]; ++i)
        if (rec.triChannels[i] == '1')
            rec.chnMask |= uint64_t{1} << i;
    return true;
}

// The get pages: the channel as decimal text, 0-63.
static int get_camera_event(char *arg, int code)
{
    int32_t ch;
    if (!page_text_int_or_reply(arg, video_channel_text, &ch, PAGE_NO_ANSWER))
        return -1;
    page_exchange(on_video_ipc_callback, code, &ch, sizeof ch, PAGE_JSON_ERROR);
    return 0;
}

// Returns 0 for a usable body and -1 otherwise. The setter calls this before reading any member,
// so stored_record can rely on the keys being there and camId being in range.
int check_cameraio_info(json_object *body)
{
    return video_ints_in(body, cameraio_rules) && has_camera_event_triggers(body) ? 0 : -1;
}

int check_volumedetect_info(json_object *body)
{
    return video_ints_in(body, volumedetect_rules) && has_camera_event_triggers(body) ? 0 : -1;
}

int on_get_cameraio(char *arg)
{
    return get_camera_event(arg, REQ_GET_CAMERAIO);
}

void on_get_cameraio_cb(int count, const void *payload)
{
    page_print_record<cameraio_reply>(count, payload, [](const cameraio_reply &r) {
        page_reply_record(cameraio_reply_fields, r);
    });
}

// The order matters: the body is checked, the triggers are stored, and only then is the daemon
// told. A failed database write therefore returns -1 with no request sent, no log entry and no
// success reply.
int on_set_cameraio(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_cameraio_info(body.get()) != 0)
        return -1;
    cameraio rec;
    if (!stored_record(body.get(), rec) || write_cameraio(KXDB_PATH, &rec) != 0)
        return -1;
    // Filled by position, so the order must match the members of cameraio_req. The type goes only
    // to the daemon, while the trigger actions and channels go only to the database.
    const cameraio_req req = {rec.camId, rec.enable, cgi_json_member_int(body.get(), "type")};
    page_notify(on_video_ipc_callback, REQ_SET_CAMERAIO, &req, sizeof req);
    // The log takes the channel counted from one: camId 0 is logged as 1.
    page_log(on_video_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_CAMERA_IO, rec.camId + 1);
    reply_ok();
    return 0;
}

int on_get_volumedetect(char *arg)
{
    return get_camera_event(arg, REQ_GET_VOLUMEDETECT);
}

void on_get_volumedetect_cb(int count, const void *payload)
{
    page_print_record<volumedetect_reply>(count, payload, [](const volumedetect_reply &r) {
        page_reply_record(volumedetect_reply_fields, r);
    });
}

// Splits one body in two: rec holds the triggers for the database and req the detection settings
// for the daemon, with camId and enable in both. The success reply follows the notification
// without looking at a result from the camera.
int on_set_volumedetect(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_volumedetect_info(body.get()) != 0)
        return -1;
    volumedetect rec;
    volumedetect_req req;
    // The whole struct is sent as raw bytes, so it is cleared first, padding included.
    memset(&req, 0, sizeof req);
    // The write stands last in the condition, so a body refused by either conversion leaves the
    // database untouched.
    if (!stored_record(body.get(), rec) ||
        !record_take(body.get(), volumedetect_req_fields, req, RECORD_CLEAR_ABSENT) ||
        write_volumedetect(KXDB_PATH, &rec) != 0)
        return -1;
    page_notify(on_video_ipc_callback, REQ_SET_VOLUMEDETECT, &req, sizeof req);
    page_log(on_video_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_VOLUME_DETECT, rec.camId + 1);
    reply_ok();
    return 0;
}
