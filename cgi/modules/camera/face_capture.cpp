// Face capture: a channel's face-detection settings sent to the camera, and
// the channel's face event actions.
#include "camera/camera.h"
#include "camera_feature_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

// Turns a browser's face settings into one face_config_req and sends it to the camera side,
// storing the channel's event actions on the way if the body has any. The field tables tie JSON
// keys to record members, and the schedule tables and face_source describe where the actions are
// kept. The order matters: the channel is checked first, the request is filled next, the actions
// are stored and announced after that, and the exchange comes last. A failure before the exchange
// answers PAGE_JSON_ERROR and ends the request.
static constexpr record_field<face_config_req> face_fields[] = {
    RECORD_INT(face_config_req, "enable", enable),
    RECORD_INT(face_config_req, "width", width),
    RECORD_INT(face_config_req, "height", height),
    RECORD_INT(face_config_req, "minPixel", minPixel),
    RECORD_INT(face_config_req, "captureMode", captureMode),
    RECORD_INT(face_config_req, "snapshotType", snapshotType),
    RECORD_INT(face_config_req, "snapshotInterval", snapshotInterval),
    RECORD_INT(face_config_req, "snapshotBackground", snapshotBackground),
    RECORD_INT(face_config_req, "poseYaw", poseYaw),
    RECORD_INT(face_config_req, "poseRoll", poseRoll),
    RECORD_INT(face_config_req, "posePitch", posePitch),
    RECORD_INT(face_config_req, "blurLimit", blurLimit),
    RECORD_TEXT(face_config_req, "detection_polygonX", detection_polygonX),
    RECORD_TEXT(face_config_req, "detection_polygonY", detection_polygonY),
    RECORD_INT(face_config_req, "uploadEnable", uploadEnable),
    RECORD_INT(face_config_req, "uploadFileType", uploadFileType),
    RECORD_INT(face_config_req, "nasEnable", nasEnable),
    RECORD_INT(face_config_req, "nasFileType", nasFileType),
    RECORD_INT(face_config_req, "emailEnable", emailEnable),
    RECORD_INT(face_config_req, "emailFileType", emailFileType),
    RECORD_INT(face_config_req, "httpEnable", httpEnable),
    RECORD_INT(face_config_req, "httpNotifyInterval", httpNotifyInterval),
    RECORD_TEXT(face_config_req, "httpUrl", httpUrl),
    RECORD_TEXT(face_config_req, "httpUser", httpUser),
    RECORD_TEXT(face_config_req, "httpPassword", httpPassword),
    RECORD_INT(face_config_req, "recordSeconds", recordSeconds),
    RECORD_INT(face_config_req, "prerecordSeconds", prerecordSeconds),
    RECORD_INT(face_config_req, "postEnable", postEnable),
    RECORD_INT(face_config_req, "postType", postType),
    RECORD_INT(face_config_req, "attributeEnable", attributeEnable),
    RECORD_INT(face_config_req, "attributeType", attributeType),
    RECORD_INT(face_config_req, "mosaicEnable", mosaicEnable),
    RECORD_INT(face_config_req, "mosaicModeStatus", mosaicModeStatus),
    RECORD_INT(face_config_req, "mutuallyExclusive", mutuallyExclusive),
};

// Applied to each element of the body's "shield" array, one element per area.
static constexpr record_field<face_shield_area> shield_fields[] = {
    RECORD_INT(face_shield_area, "enable", enable),
    RECORD_TEXT(face_shield_area, "polygonX", polygonX),
    RECORD_TEXT(face_shield_area, "polygonY", polygonY),
};

// A face schedule table by channel.
template <int (*Read)(const char *, schedule *, int), int (*Write)(const char *, const schedule *, int)>
static constexpr event_schedule_table face_kind(const char *json_key)
{
    // The lambdas capture nothing, so they can serve as plain function pointers; that is why Read
    // and Write are template arguments and not parameters. The last slot, which holds a copy
    // function in the people-counting tables, is left null here.
    return {json_key, [](const event_key &k, schedule *s) { return Read(KXDB_PATH, s, k.id); },
            [](const event_key &k, const schedule *s) { return Write(KXDB_PATH, s, k.id); }, nullptr};
}

// The string is the key in the "action" object, and the template arguments pick the table behind
// it. Both functions of a row must belong to the same table, or a save would not show on the next
// read.
static const event_schedule_table face_schedules[] = {
    face_kind<read_face_effective_schedule, write_face_effective_schedule>("effective"),
    face_kind<read_face_audible_schedule, write_face_audible_schedule>("audible"),
    face_kind<read_face_mail_schedule, write_face_mail_schedule>("email"),
    face_kind<read_face_ptz_schedule, write_face_ptz_schedule>("ptz"),
    face_kind<read_face_whiteled_schedule, write_face_whiteled_schedule>("white"),
};

static event_source face_source(int chn)
{
    // The values are positional, so the order of the table names counts. The number of schedules
    // is computed from the array, and a new row in face_schedules needs no change here.
    return {{chn, 0},
            face_schedules,
            sizeof face_schedules / sizeof face_schedules[0],
            "",
            "face_whiteled_params",
            "",
            "",
            "face_http_notification_sche",
            "face_http_notification_params",
            PTZ_TYPE_FACE};
}

// False when a text is refused.
static bool fill_face_config(json_object *body, int chn, face_config_req &req)
{
    // The whole struct is later sent as raw bytes, so it starts at zero, including any member the
    // body does not reach. This is a full replacement: with RECORD_CLEAR_ABSENT a key left out
    // does not keep an earlier value.
    memset(&req, 0, sizeof req);
    if (!record_take(body, face_fields, req, RECORD_CLEAR_ABSENT))
        return false;
    // The channel comes from the checked argument; face_fields has no entry for it.
    req.chnId = chn;
    json_object *shields = cgi_json_member(body, "shield");
    // An area without an element stays zero from the memset, and elements past FACE_SHIELD_AREAS
    // are ignored. One bad text in an area refuses the whole request.
    for (size_t i = 0; i < FACE_SHIELD_AREAS; ++i)
        if (json_object *area = cgi_json_element(shields, i))
            if (!record_take(area, shield_fields, req.shield[i], RECORD_CLEAR_ABSENT))
                return false;
    json_object *modes = cgi_json_member(body, "captureModeArray");
    // One JSON object per mode is split over two parallel arrays: element 1 fills
    // captureQuality[1] and snapshot[1].
    for (size_t i = 0; i < FACE_CAPTURE_MODES; ++i) {
        json_object *mode = cgi_json_element(modes, i);
        req.captureQuality[i] = cgi_json_member_int(mode, "captureQuality");
        req.snapshot[i] = cgi_json_member_int(mode, "snapshot");
    }
    return true;
}

int on_cgi_set_face_config(char *arg)
{
    JsonPtr body;
    int chn = -1;
    if (!page_body_int_or_reply(arg, body,
                                page_member_index("chnId", PAGE_INT_WHOLE, FACE_CHANNELS), &chn,
                                PAGE_JSON_ERROR))
        return -1;
    face_config_req req;
    // Done before anything is stored, so a refused text leaves the channel's event record as it
    // was.
    if (!fill_face_config(body.get(), chn, req)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The actions are optional. Without the key no event record is read or written and no
    // REQ_FACE_CHANGED goes out.
    if (json_object *action = cgi_json_member(body.get(), "action")) {
        face_event rec;
        memset(&rec, 0, sizeof rec);
        // The stored record is the base that the action is applied to, since write_face_event puts
        // back a whole record.
        if (read_face_event(KXDB_PATH, &rec, chn) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        // write_face_event gets no channel of its own, so this member alone tells it which channel
        // the record belongs to.
        rec.chnid = chn;
        if (camera_take_source_action(action, face_source(chn), rec) != 0 || write_face_event(KXDB_PATH, &rec) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        // Sent after the write, so that whoever reads the record on this notice finds the new one.
        event_notify(on_camera_ipc_callback, REQ_FACE_CHANGED, chn);
    }
    // The request holds its own copy of the settings, so the parsed body can go before the
    // exchange. action pointed into the body and must not be used from here on.
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_SET_FACE_CONFIG, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer on_cgi_common_json_cb.
void on_cgi_set_face_config_cb(int count, const void *payload)
{
    on_cgi_common_json_cb(count, payload);
}
