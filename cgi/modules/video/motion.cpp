// Motion detection of a channel: its event source, the action dialog (get,
// save, the save with the camera-side settings and a copy to other
// channels) and the page that sets one trigger field.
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
#include "req_codes.h"

#include <cstring>

// Presents a motion row and its action tables (schedules, lights, HTTP notification, PTZ) as one
// JSON dialog, and takes such a dialog apart again. The table here and motion_source tell the
// shared event_ helpers which readers, writers and table names belong to motion. Both dialog saves
// go through store_motion_dialog, which reads the row, saves the tables and writes the row last.
// The larger save also copies the result to other channels and sends requests for the cameras,
// after the database writes. The trigger page bypasses the dialog and edits the row directly.
static const event_schedule_table motion_schedules[] = {
    event_id_kind<read_motion_effective_schedule, write_motion_effective_schedule,
                  copy_motion_effective_schedules>("effective"),
    event_id_kind<read_motion_audible_schedule, write_motion_audible_schedule,
                  copy_motion_audible_schedules>("audible"),
    event_id_kind<read_motion_email_schedule, write_motion_email_schedule,
                  copy_motion_email_schedules>("email"),
    event_id_kind<read_motion_ptz_schedule, write_motion_ptz_schedule, copy_motion_ptz_schedules>("ptz"),
};

event_source motion_source(int chn)
{
    // The initialiser is positional, so its entries must keep the order of event_source's members.
    // The schedule table is shared by all channels; only the leading key differs between calls.
    return {{chn, 0},
            motion_schedules,
            sizeof motion_schedules / sizeof motion_schedules[0],
            "motion_whiteled_esche",
            "motion_white_led_params",
            "motion_warning_light_esche",
            "motion_warning_light_params",
            "motion_http_notification_sche",
            "motion_http_notification_params",
            PTZ_TYPE_MOTION};
}

// Every plain key of the dialog's reply.
static constexpr record_field<motion> motion_dialog_fields[] = {
    RECORD_INT(motion, "chnid", id),
    RECORD_INT(motion, "enable", enable),
    RECORD_INT(motion, "sensitivity", sensitivity),
    RECORD_TEXT(motion, "triChannels", triChannels),
    RECORD_INT(motion, "triAlarms", triAlarms),
    RECORD_INT(motion, "interval", interval),
    RECORD_INT(motion, "enableKX", enableKX),
    RECORD_TEXT(motion, "motionTable", motionTable),
    RECORD_INT(motion, "email_enable", email_enable),
    RECORD_INT(motion, "email_interval", email_interval),
    RECORD_INT(motion, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(motion, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(motion, "ptz_interval", ptz_interval),
    RECORD_INT(motion, "alarmout_interval", alarmout_interval),
    RECORD_INT(motion, "http_notification_interval", http_notification_interval),
    RECORD_INT(motion, "white_interval", white_interval),
    RECORD_INT(motion, "warning_light_interval", warning_light_interval),
    RECORD_INT(motion, "audioId", audioId),
};

// Each key of motion_dialog_fields appears here as well. The others, such as "effective",
// "whiteInfo" or "ptzParams", have no plain member in that table, so event_print has to supply
// them by other means.
static const char *const motion_dialog_keys[] = {
    "chnid", "enable", "sensitivity", "triChannels", "triAlarms", "interval", "enableKX",
    "motionTable", "email_enable", "email_interval", "email_pic_enable", "tri_channels_pic",
    "ptz_interval", "alarmout_interval", "http_notification_interval", "effective", "audible",
    "email", "ptz", "triChnAlarms", "white", "whiteInfo", "white_interval", "warningLight",
    "warningLightInfo", "warning_light_interval", "httpSche", "httpParams", "audioId",
    "audioIdMask", "ptzParams",
};

// The trigger keys a dialog stores; the page of top-level keys stores all
// but the HTTP interval.
#define MOTION_TRIGGERS                                                        \
    RECORD_INT(motion, "enable", enable), RECORD_INT(motion, "triAlarms", triAlarms), \
        RECORD_INT(motion, "interval", interval), RECORD_INT(motion, "audioId", audioId), \
        RECORD_INT(motion, "email_interval", email_interval),                  \
        RECORD_INT(motion, "email_pic_enable", email_pic_enable),              \
        RECORD_TEXT(motion, "tri_channels_pic", tri_channels_pic),             \
        RECORD_INT(motion, "ptz_interval", ptz_interval),                      \
        RECORD_INT(motion, "alarmout_interval", alarmout_interval),            \
        RECORD_INT(motion, "white_interval", white_interval),                  \
        RECORD_INT(motion, "warning_light_interval", warning_light_interval),  \
        RECORD_TEXT(motion, "triChannels", triChannels)

// sensitivity, enableKX, motionTable and email_enable are not in this list, so a dialog that
// carries them does not change them through event_take_triggers.
static constexpr record_field<motion> motion_triggers[] = {
    MOTION_TRIGGERS,
    RECORD_INT(motion, "http_notification_interval", http_notification_interval),
};
// Leaves out the HTTP interval to match store_motion_dialog, which drops the HTTP tables whenever
// it uses this list.
static constexpr record_field<motion> motion_action_triggers[] = {MOTION_TRIGGERS};

// Fills only the days and accepts null as a no-op. The channel list and its count are left alone,
// so the caller has to clear the request first.
void fill_ipc_allday_schedule(ipc_motion_schedule_req *req)
{
    if (!req)
        return;
    for (int d = 0; d < IPC_SCHEDULE_WEEK_DAYS; ++d) {
        ipc_motion_schedule_day &day = req->days[d];
        day.wday = d;
        day.enable = 1;
        // Every period slot of the day gets the full range, not just the first.
        for (ipc_motion_schedule_period &p : day.periods) {
            p.start_hour = 0;
            p.start_min = 0;
            // The day ends at 24:00, because an end of 0:00 would be equal to the start.
            p.end_hour = 24;
            p.end_min = 0;
        }
    }
}

// The body's channel: "chnid" 0-63, or for the trigger page "camId".
static constexpr page_int_rule motion_channel =
    page_member_index("chnid", PAGE_INT_PRESENT, MOTION_CHANNELS);
static constexpr page_int_rule motion_trigger_channel =
    page_member_index("camId", PAGE_INT_PRESENT, MOTION_CHANNELS);

int on_get_movedetect_info(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, motion_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    motion rec;
    memset(&rec, 0, sizeof rec);
    JsonPtr o(json_object_new_object());
    if (!page_stored_or_reply(read_motion(KXDB_PATH, &rec, chn), PAGE_JSON_ERROR))
        return -1;
    // The reply is sent only after the whole object has been built, so a failure here yields the
    // error answer alone and never half a dialog.
    if (event_print(o.get(), motion_dialog_keys, motion_source(chn), motion_dialog_fields, rec) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    reply_json(o.get());
    return 0;
}

// Stores the tables and trigger keys of `obj` for channel `chn`, with the
// HTTP and PTZ keys or without them; the record is read before anything is
// written. The changes counted, or -1 when a read or write failed.
static int store_motion_dialog(json_object *obj, int chn, bool with_http_and_ptz)
{
    // A local copy, so emptying the HTTP table names below affects this call only.
    event_source src = motion_source(chn);
    if (!with_http_and_ptz) {
        src.http_schedule.clear();
        src.http_params.clear();
    }
    motion rec;
    memset(&rec, 0, sizeof rec);
    // The read stands first in the condition, so a failed read ends the call before
    // event_save_tables has written anything.
    if (read_motion(KXDB_PATH, &rec, chn) != 0 || event_save_tables(obj, src) != 0)
        return -1;
    rec.id = chn;
    const int ptz = with_http_and_ptz ? event_save_ptz(obj, src) : 0;
    if (ptz < 0)
        return -1;
    // The two field arrays differ in length and so in type, which is why the whole call is chosen
    // here and not just the array argument.
    const int triggers = with_http_and_ptz ? event_take_triggers(obj, motion_triggers, rec)
                                           : event_take_triggers(obj, motion_action_triggers, rec);
    if (triggers < 0)
        return -1;
    // PTZ changes count too: with no trigger changed and two PTZ changes the sum is 2 and the row
    // is written. With both at 0 the write is skipped. What event_save_tables stored is not part
    // of the count.
    const int changes = triggers + ptz;
    if (changes != 0 && write_motion(KXDB_PATH, &rec) != 0)
        return -1;
    return changes;
}

// Has three outcomes: -1 when a read or write failed, 0 with *chn left at -1 when the dialog has
// no usable "chnid", and otherwise the number of changes with *chn set. A caller must test *chn,
// not the count, to learn whether a dialog was stored.
int save_motion_dialog_data(json_object *dialog, int *chn)
{
    *chn = -1;
    int id;
    if (!page_int_or_reply(dialog, motion_channel, &id, PAGE_NO_ANSWER))
        return 0;
    const int changes = store_motion_dialog(dialog, id, true);
    if (changes < 0)
        return -1;
    *chn = id;
    return changes;
}

// Appends channel `chn` to a camera request's target list.
template <typename Req>
static void add_target(Req &req, int chn)
{
    // Ids beyond the capacity of the list are dropped silently. The request must start cleared:
    // adding 2 and then 5 gives list[0] = 2, list[1] = 5 and a count of 2.
    if (req.count >= 0 && req.count < IPC_MOTION_TARGETS)
        req.list[req.count++] = chn;
}

// Two channels are involved: the top-level "chnid" is the source of the copies and camera
// requests, while "dialog" carries a "chnid" of its own that says where its settings are stored.
int on_set_motion_dialog(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, motion_channel, &chn, PAGE_NO_ANSWER))
        return -1;
    const uint64_t mask = get_copy_flag_by_json(body.get(), "copyChn", "copyCnt");
    // Checked before the dialog is saved, so that a failing check leaves the database as it was.
    // Without copy targets it is not needed.
    if (mask != 0 && event_check_tables(motion_source(chn)) != 0)
        return -1;
    motion_batch_req batch;
    memset(&batch, 0, sizeof batch);
    // Also placed ahead of the first write: a refused text ends the page with nothing stored. Any
    // other result carries on with what the cleared buffer then holds.
    if (on_cgi_get_string_from_json(body.get(), "motionTable", batch.motionTable, sizeof batch.motionTable) ==
        CGI_TEXT_REFUSED)
        return -1;
    int dialog_chn;
    // Only a negative result stops the page. A body without a usable dialog goes on with
    // dialog_chn at -1, which suppresses the single-channel notification later.
    if (save_motion_dialog_data(cgi_json_member(body.get(), "dialog"), &dialog_chn) < 0)
        return -1;

    const int enable_kx = cgi_json_member_int(body.get(), "enableKX");
    const int sensitivity = cgi_json_member_int(body.get(), "sensitivity");
    batch.chn = chn;
    batch.enableKX = enable_kx;
    batch.sensitivity = sensitivity;
    batch.enableAI = cgi_json_member_int(body.get(), "enableAI");
    batch.detection = cgi_json_member_int(body.get(), "detection");

    ipc_motion_schedule_req sched;
    memset(&sched, 0, sizeof sched);
    fill_ipc_allday_schedule(&sched);
    ipc_motion_enable_req on;
    memset(&on, 0, sizeof on);
    on.chn = chn;
    // Only the value 1 turns this on; a 2, for example, is sent as 0 here, while the batch request
    // carries the number unchanged.
    on.enable = enable_kx == 1 ? 1 : 0;
    // Turns the mask into ascending channel numbers and gives all three requests the same list.
    for (int c = 0; c < MOTION_CHANNELS; ++c) {
        if (!(mask & (uint64_t(1) << c)))
            continue;
        add_target(batch, c);
        add_target(sched, c);
        add_target(on, c);
    }

    motion rec;
    memset(&rec, 0, sizeof rec);
    // Read again after the dialog was saved, so when both channels are the same the copies carry
    // the triggers just stored.
    if (read_motion(KXDB_PATH, &rec, chn) != 0)
        return -1;
    rec.id = chn;
    // The body's values replace the stored ones in this record, which serves only as the source
    // for copy_motions; with an empty mask nothing is written from it.
    rec.sensitivity = sensitivity;
    rec.enableKX = enable_kx;
    if (mask != 0 && (copy_motions(KXDB_PATH, &rec, mask) != 0 || event_copy_tables(motion_source(chn), mask) != 0))
        return -1;
    // The dialog's channel is announced once the copies are stored too.
    if (dialog_chn >= 0)
        event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, dialog_chn);
    cgi_send_log_batch(on_video_ipc_callback, OP_LOG_MAIN_OPERATION, OP_LOG_SETTINGS, OP_LOG_PARAM_MOTION, mask);

    page_notify(on_video_ipc_callback, REQ_SET_IPC_MOTION_BATCH, &batch, sizeof batch);
    event_notify_mask(on_video_ipc_callback, REQ_MOTION_CHANGED_MASK, mask);
    page_notify(on_video_ipc_callback, REQ_SET_IPC_MOTION_ENABLE, &on, sizeof on);
    // The all-day schedule follows the enable request and goes out only when enableKX is 1;
    // otherwise the prepared request is simply dropped.
    if (enable_kx == 1)
        page_notify(on_video_ipc_callback, REQ_SET_IPC_MOTION_SCHEDULE_BATCH, &sched, sizeof sched);
    reply_ok();
    return 0;
}

// Here the body itself is the dialog, with its keys at the top level. Only the sign of the
// returned count matters, so a save without changes still notifies and answers with success.
int on_set_move_action(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, motion_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    if (store_motion_dialog(body.get(), chn, false) < 0 || !page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, chn);
    reply_ok();
    return 0;
}

int on_set_move_others(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    int chn = -1;
    motion rec;
    memset(&rec, 0, sizeof rec);
    // A bad "camId" and a failed read share one error answer, and both come before any change.
    if (!page_int_in(body.get(), motion_trigger_channel, &chn) || read_motion(KXDB_PATH, &rec, chn) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    rec.id = chn;
    const int type = cgi_json_member_int(body.get(), "type");
    // Type 1 means trigger channels here, whereas on_set_alarm_others uses 0 for them. A type
    // other than 1 or 2 alters no field, yet the row is still written, announced and logged.
    if (type == 1) {
        static constexpr record_field<motion> channels[] = {RECORD_TEXT(motion, "triChannels", triChannels)};
        // Taken straight into the stored record: a missing "triChannels" clears that member, and
        // the other members keep the values read.
        if (!record_take(body.get(), channels, rec, RECORD_CLEAR_ABSENT)) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
        // Recomputed whenever the text changes, so that the two members keep describing the same
        // channels.
        rec.triChannelsMask = get_channel_mask(rec.triChannels);
    } else if (type == 2) {
        rec.triAlarms = cgi_json_member_int(body.get(), "triAlarms");
    }
    if (write_motion(KXDB_PATH, &rec) != 0 || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // The notification and the log entry wait for both the write and page_store, so neither
    // reports a change that failed to be stored.
    event_notify(on_video_ipc_callback, REQ_MOTION_CHANGED, chn);
    event_log(on_video_ipc_callback, OP_LOG_PARAM_MOTION, chn);
    reply_ok();
    return 0;
}
