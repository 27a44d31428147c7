// The older single-purpose motion pages: the detection fields, the plain
// motion schedule and the camera's current motion map.
#include "video.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstring>

// In the record's order; "triChannels", "motionTable" and "enableKX" need
// only be present.
int check_movedetect_info(json_object *obj)
{
    const bool ok = page_int_in(obj, {"camId", PAGE_INT_PRESENT, 0, MOTION_CHANNELS - 1}) &&
                    page_int_in(obj, {"enable", PAGE_INT_PRESENT, 0, 2}) &&
                    page_int_in(obj, {"sensitivity", PAGE_INT_PRESENT, 0, INT32_MAX}) &&
                    cgi_json_member(obj, "triChannels") &&
                    page_int_in(obj, {"triAlarms", PAGE_INT_PRESENT, 0, INT32_MAX}) &&
                    page_int_in(obj, {"interval", PAGE_INT_PRESENT, 0, INT32_MAX}) &&
                    video_has_keys(obj, {"motionTable", "enableKX"});
    return ok ? 0 : -1;
}

int check_motion_map_info(json_object *obj)
{
    return page_int_in(obj, page_member_index("id", PAGE_INT_PRESENT, MOTION_CHANNELS)) ? 0 : -1;
}

// The channel of the schedule page: "camId" (0 when absent).
static constexpr page_int_rule motion_schedule_channel =
    page_member_index("camId", PAGE_INT_OR_ZERO, MOTION_CHANNELS);

int OnGetMotionSchedule(char *arg)
{
    int chn;
    if (!page_text_int_or_reply(arg, page_text_any(PAGE_TEXT_LEADING_SET), &chn, PAGE_NO_ANSWER))
        return -1;
    schedule s;
    memset(&s, 0, sizeof s);
    // A channel beyond the table has no schedule: it shows the cleared one.
    if (chn >= 0 && chn < MOTION_CHANNELS &&
        !page_stored_or_reply(read_motion_audible_schedule(KXDB_PATH, &s, chn), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(get_schedule_json_object(&s));
    reply_json(o.get());
    return 0;
}

// The camera's own motion detection of channel `chn` on or off; when on,
// the all-day camera schedule follows.
static void send_camera_motion(int chn, int enable_kx)
{
    ipc_motion_enable_req on;
    memset(&on, 0, sizeof on);
    on.chn = chn;
    on.enable = enable_kx == 1 ? 1 : 0;
    page_notify(on_video_ipc_callback, REQ_SET_IPC_MOTION_ENABLE, &on, sizeof on);
    if (enable_kx != 1)
        return;
    ipc_motion_schedule_req sched;
    memset(&sched, 0, sizeof sched);
    fill_ipc_allday_schedule(&sched);
    sched.chn = chn;
    page_notify(on_video_ipc_callback, REQ_SET_IPC_MOTION_SCHEDULE, &sched, sizeof sched);
}

static constexpr record_field<motion> movedetect_fields[] = {
    RECORD_INT(motion, "camId", id),
    RECORD_INT(motion, "enable", enable),
    RECORD_INT(motion, "sensitivity", sensitivity),
    RECORD_TEXT(motion, "triChannels", triChannels),
    RECORD_INT(motion, "triAlarms", triAlarms),
    RECORD_INT(motion, "interval", interval),
    RECORD_TEXT(motion, "motionTable", motionTable),
    RECORD_INT(motion, "enableKX", enableKX),
};

int on_set_movedetect_info(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_movedetect_info(body.get()) != 0)
        return -1;
    // A new record: what the action dialog stored for the channel is cleared.
    motion rec;
    memset(&rec, 0, sizeof rec);
    if (!record_take(body.get(), movedetect_fields, rec, RECORD_CLEAR_ABSENT))
        return -1;
    rec.triChannelsMask = get_channel_mask(rec.triChannels);
    if (write_motion(KXDB_PATH, &rec) != 0)
        return -1;
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, rec.id);
    motion_map_req map;
    memset(&map, 0, sizeof map);
    copy_field(map.map, rec.motionTable);
    map.sensitivity = rec.sensitivity;
    map.chn = rec.id;
    page_notify(on_video_ipc_callback, REQ_SET_MOTION_MAP, &map, sizeof map);
    send_camera_motion(rec.id, rec.enableKX);
    event_log(on_video_ipc_callback, OP_LOG_PARAM_MOTION, rec.id);
    reply_ok();
    return 0;
}

int OnSetMotionSchedule(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, motion_schedule_channel, &chn, PAGE_NO_ANSWER))
        return -1;
    schedule s;
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s) || write_motion_schedule(KXDB_PATH, &s, chn) != 0)
        return -1;
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, chn);
    reply_ok();
    return 0;
}

int on_get_motion_map(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_motion_map_info(body.get()) != 0)
        return -1;
    const int32_t id = cgi_json_member_int(body.get(), "id");
    page_exchange(on_video_ipc_callback, REQ_GET_MOTION_MAP, &id, sizeof id, PAGE_TEXT_ERROR);
    return 0;
}

void on_get_motion_map_cb(int count, const void *payload)
{
    page_print_record<motion_map_req>(count, payload, [](const motion_map_req &r) {
        JsonPtr o(json_object_new_object());
        json_object_object_add(o.get(), "map", json_field(r.map));
        cgi_json_add_int(o.get(), "sensitivity", r.sensitivity);
        cgi_json_add_int(o.get(), "result", r.result);
        cgi_json_add_int(o.get(), "enable", r.enable);
        cgi_json_add_int(o.get(), "modelType", r.modelType);
        cgi_json_add_int(o.get(), "fishdisplay", r.fishdisplay);
        cgi_json_add_int(o.get(), "fishtransfer", r.fishtransfer);
        cgi_json_add_int(o.get(), "fishinstall", r.fishinstall);
        cgi_json_add_int(o.get(), "enableAI", r.enableAI);
        reply_json(o.get());
    });
}

// Takes the keys of `fields` into the stored row of the body's "camId"
// (the rows read into `rows`), with its channel mask rebuilt from its text
// when `new_mask`, and writes it; the channel, or -1 when the body names no
// stored row, a text is refused or the write failed. The caller notifies
// once it has stored all it stores.
template <size_t N>
static int write_stored_motion(json_object *body, const record_field<motion> (&fields)[N], bool new_mask,
                               motion (&rows)[MOTION_CHANNELS])
{
    memset(rows, 0, sizeof rows);
    int count = MOTION_CHANNELS;
    int chn = -1;
    if (read_motions(KXDB_PATH, rows, &count) != 0 ||
        !page_int_in(body, {"camId", PAGE_INT_PRESENT, 0, count - 1}, &chn))
        return -1;
    motion &rec = rows[chn];
    if (!record_take(body, fields, rec, RECORD_CLEAR_ABSENT))
        return -1;
    if (new_mask)
        rec.triChannelsMask = get_channel_mask(rec.triChannels);
    rec.id = chn;
    if (write_motion(KXDB_PATH, &rec) != 0)
        return -1;
    return chn;
}

int on_set_motion_with_schedule(char *arg)
{
    static constexpr record_field<motion> fields[] = {
        RECORD_INT(motion, "sensitivity", sensitivity), RECORD_INT(motion, "enableKX", enableKX),
        RECORD_INT(motion, "enable", enable),           RECORD_INT(motion, "triAlarms", triAlarms),
        RECORD_INT(motion, "interval", interval),
    };
    JsonPtr body;
    motion rows[MOTION_CHANNELS];
    schedule s;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || !get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    const int chn = write_stored_motion(body.get(), fields, false, rows);
    if (chn < 0 || write_motion_schedule(KXDB_PATH, &s, chn) != 0)
        return -1;
    // Announced once for the row and once for its schedule.
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, chn);
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, chn);
    send_camera_motion(chn, rows[chn].enableKX);
    reply_ok();
    return 0;
}

int on_set_motion_params(char *arg)
{
    static constexpr record_field<motion> fields[] = {
        RECORD_INT(motion, "sensitivity", sensitivity), RECORD_TEXT(motion, "triChannels", triChannels),
        RECORD_INT(motion, "triAlarms", triAlarms),     RECORD_INT(motion, "interval", interval),
        RECORD_INT(motion, "enableKX", enableKX),
    };
    JsonPtr body;
    motion rows[MOTION_CHANNELS];
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    const int chn = write_stored_motion(body.get(), fields, true, rows);
    if (chn < 0)
        return -1;
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, chn);
    event_log(on_video_ipc_callback, OP_LOG_PARAM_MOTION, chn);
    reply_ok();
    return 0;
}
