// One action kind of one event source at a time (the effective, audible,
// e-mail or PTZ schedule of motion, video loss or an alarm input), and
// batch pages that give one kind or one trigger field to a list of
// channels or inputs.
#include "video.h"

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

// Serves event schedules through a few shared helpers, with these function types selecting the
// table. A getter turns its text argument into an id, reads one row and prints it. A single setter
// reads the body, writes one row, calls page_store and then notifies the daemon. The batch pages
// turn the listed ids into a 64-bit mask, and that mask drives the row updates, the schedule copy
// and the notification. In the setters a notification follows the writes, so a failed write is not
// announced.
typedef int (*schedule_read)(const char *, schedule *, int);
typedef int (*schedule_write)(const char *, const schedule *, int);
typedef int (*schedule_copy)(const char *, const schedule *, uint64_t);

// --- Getters: the instance as decimal text, the schedule as JSON. ---

// The schedule of instance `id` of a table of `rows` instances. `limit`: ids
// from it up get no reply (0: every id is answered; one beyond the table or
// without a row prints the cleared schedule).
static int print_event_schedule(const char *arg, schedule_read read, int rows, int limit = 0)
{
    const page_text_rule rule = limit > 0 ? page_text_index(PAGE_TEXT_LEADING_SET, limit)
                                          : page_text_any(PAGE_TEXT_LEADING_SET);
    int id;
    if (!page_text_int_or_reply(arg, rule, &id, PAGE_NO_ANSWER))
        return -1;
    // Cleared first because the read below is skipped for an id outside the table, and the reply
    // is then built from this buffer as it stands.
    schedule s;
    memset(&s, 0, sizeof s);
    // The range test comes before the read, so an id of -1 or one equal to `rows` never reaches
    // the database and goes straight on to printing.
    if (id >= 0 && id < rows && !page_stored_or_reply(read(KXDB_PATH, &s, id), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(get_schedule_json_object(&s));
    reply_json(o.get());
    return 0;
}

int on_get_move_effective_sche(char *arg)
{
    return print_event_schedule(arg, read_motion_effective_schedule, MOTION_CHANNELS);
}

int on_get_move_email_sche(char *arg)
{
    return print_event_schedule(arg, read_motion_email_schedule, MOTION_CHANNELS);
}

int on_get_move_ptz_sche(char *arg)
{
    return print_event_schedule(arg, read_motion_ptz_schedule, MOTION_CHANNELS);
}

int on_get_videolost_email_sche(char *arg)
{
    return print_event_schedule(arg, read_videoloss_email_schedule, VIDEO_LOSS_CHANNELS);
}

int on_get_videoloss_ptz_sche(char *arg)
{
    return print_event_schedule(arg, read_videoloss_ptz_schedule, VIDEO_LOSS_CHANNELS);
}

int on_get_alarmin_email_sche(char *arg)
{
    return print_event_schedule(arg, read_alarmin_email_schedule, ALARM_IN_ROWS);
}

int on_get_alarmin_audible_sche(char *arg)
{
    // This getter alone passes a limit: an id from NVR_MAX_CHANNELS up ends without a reply. An id
    // that passes this limit but lies beyond ALARM_IN_ROWS still prints the cleared schedule.
    return print_event_schedule(arg, read_alarmin_audible_schedule, ALARM_IN_ROWS, NVR_MAX_CHANNELS);
}

int on_get_alarmin_ptz_sche(char *arg)
{
    return print_event_schedule(arg, read_alarmin_ptz_schedule, ALARM_IN_ROWS);
}

int on_get_alarmin_effective_sche(char *arg)
{
    return print_event_schedule(arg, read_alarmin_effective_schedule, ALARM_IN_ROWS);
}

// --- Single-instance setters. ---

// The body's source: "camId" (0 when absent), an instance below `limit`.
static constexpr page_int_rule source_id(int limit)
{
    return page_member_index("camId", PAGE_INT_OR_ZERO, limit);
}

// Writes "schedule" as the instance's schedule, notifies `code` and answers.
// A body that does not parse gets no answer, another source the text error.
static int set_one_schedule(const char *arg, int limit, schedule_write write, int code)
{
    JsonPtr body;
    int id;
    // The || stops at the first failure, so the id is looked up only in a body that has parsed,
    // and each helper has already dealt with its own reply when this returns.
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) ||
        !page_int_or_reply(body.get(), source_id(limit), &id, PAGE_TEXT_ERROR))
        return -1;
    schedule s;
    // The schedule is not cleared beforehand, so it may be used only after this call returns true.
    // On false the page ends with no reply written here and nothing stored.
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    // The two calls signal success in opposite ways: the write returns 0, page_store returns true.
    // The store is tried only after a good write.
    if (write(KXDB_PATH, &s, id) != 0 || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // Sent only once the schedule is stored, so that a daemon reading it back on this code finds
    // the new one.
    event_notify(on_video_ipc_callback, code, id);
    reply_ok();
    return 0;
}

int on_set_move_effective_sche(char *arg)
{
    return set_one_schedule(arg, MOTION_CHANNELS, write_motion_effective_schedule, REQ_MOTION_CHANGED);
}

int on_set_move_ptz_sche(char *arg)
{
    return set_one_schedule(arg, MOTION_CHANNELS, write_motion_ptz_schedule, REQ_MOTION_CHANGED);
}

int on_set_alarmin_effective_sche(char *arg)
{
    return set_one_schedule(arg, ALARM_IN_ROWS, write_alarmin_effective_schedule, REQ_ALARMIN_CHANGED);
}

// Reached as a page of its own and as the last step of on_set_move_email_sche, which passes on the
// same argument. It therefore parses the body itself and sends the final reply for both.
int OnSetMotionEmailSchedule(char *arg)
{
    return set_one_schedule(arg, MOTION_CHANNELS, write_motion_email_schedule, REQ_MOTION_CHANGED);
}

// Works in two steps: the enable and interval go into the motion row here, then the schedule is
// stored by OnSetMotionEmailSchedule. The page_store call, the notification and the success reply
// all belong to that second step.
int on_set_move_email_sche(char *arg)
{
    JsonPtr body;
    int id;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) ||
        !page_int_or_reply(body.get(), source_id(MOTION_CHANNELS), &id, PAGE_TEXT_ERROR))
        return -1;
    motion rec;
    memset(&rec, 0, sizeof rec);
    // write_motion takes a whole record, so the stored one is read first and only the two e-mail
    // members are replaced; the other settings of the channel go back as they were read.
    if (read_motion(KXDB_PATH, &rec, id) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    rec.id = id;
    rec.email_enable = cgi_json_member_int(body.get(), "enable");
    rec.email_interval = cgi_json_member_int(body.get(), "interval");
    if (write_motion(KXDB_PATH, &rec) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    return OnSetMotionEmailSchedule(arg);
}

// --- Batch setters: the targets are the first "cnt" ids of "chnid". ---

// The targets of a batch body among `limit` instances.
static uint64_t batch_targets(json_object *body, int limit)
{
    // Bit n of the result stands for instance n. With "cnt" 2 and "chnid" [1, 3, 5] the targets
    // are 1 and 3, and the mask is 0xA.
    return video_target_mask(video_target_ids(body, "cnt", "chnid", limit));
}

static bool has_bit(uint64_t mask, int id)
{
    // The range test must come before the shift, because shifting a 64-bit value by a negative
    // count or by 64 and more is undefined. The one is widened to uint64_t since a plain int could
    // not reach the higher ids.
    return id >= 0 && id < NVR_MAX_CHANNELS && (mask & (uint64_t(1) << id));
}

// All N rows of a keyed family; false when they cannot be read.
template <typename T, size_t N>
static bool read_all(int (*read)(const char *, T *, int *), T (&rows)[N])
{
    // Rows the read does not fill stay zero, so callers can index the array by id without looking
    // at the count, which is dropped here. N comes from the array type and so cannot disagree with
    // its size.
    memset(rows, 0, sizeof rows);
    int count = static_cast<int>(N);
    return read(KXDB_PATH, rows, &count) == 0;
}

// The new (enable, interval) pair of a field batch into the pair of members
// `enable` and `interval` of each target; the targets whose pair changed.
template <typename T, size_t N>
static uint64_t set_pairs(T (&rows)[N], uint64_t targets, int32_t T::*enable, int32_t T::*interval, int e,
                          int i)
{
    // The member pointers let one loop serve different pairs of a row, such as the audible or the
    // e-mail one. The rows are altered in place, ready for the caller to write out with the
    // returned mask.
    uint64_t changed = 0;
    for (int id = 0; id < static_cast<int>(N); ++id) {
        // A target that already holds the pair is left out of the mask. With e = 1, i = 30 and
        // targets 2 and 5, where row 2 holds (1, 30) and row 5 holds (0, 30), only row 5 is
        // altered and the result is 0x20.
        if (!has_bit(targets, id) || (rows[id].*enable == e && rows[id].*interval == i))
            continue;
        rows[id].*enable = e;
        rows[id].*interval = i;
        changed |= uint64_t(1) << id;
    }
    return changed;
}

// The video-loss field batches: the pair of the changed targets, the
// schedule to every target.
static int set_videoloss_pair(const char *arg, int32_t video_loss::*enable, int32_t video_loss::*interval,
                              schedule_copy copy)
{
    JsonPtr body;
    video_loss rows[VIDEO_LOSS_CHANNELS];
    // The rows are loaded before anything is written, since set_pairs compares against the stored
    // values. Unlike set_one_schedule, this page writes no error text: each failure ends it
    // without an answer.
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || !read_all(read_video_losts, rows))
        return -1;
    schedule s;
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    const uint64_t targets = batch_targets(body.get(), VIDEO_LOSS_CHANNELS);
    const uint64_t changed = set_pairs(rows, targets, enable, interval, cgi_json_member_int(body.get(), "enable"),
                                       cgi_json_member_int(body.get(), "interval"));
    // Each write is skipped when its mask is empty, so a body without targets stores nothing and
    // still gets the success reply.
    if ((targets && copy(KXDB_PATH, &s, targets) != 0) ||
        (changed && write_video_losts(KXDB_PATH, rows, VIDEO_LOSS_CHANNELS, changed) != 0))
        return -1;
    // All targets are announced, not just the changed ones: a target whose pair was already right
    // has still been given a schedule.
    event_notify_mask(on_video_ipc_callback, REQ_VIDEOLOSS_CHANGED_MASK, targets);
    reply_ok();
    return 0;
}

int on_set_videolost_audible_sche(char *arg)
{
    // The audible action uses the plain enable and interval members of the row, while the e-mail
    // page below uses the email_ pair of the same row.
    return set_videoloss_pair(arg, &video_loss::enable, &video_loss::interval, copy_videoloss_audible_schedules);
}

int on_set_videolost_email_sche(char *arg)
{
    return set_videoloss_pair(arg, &video_loss::email_enable, &video_loss::email_interval,
                              copy_videoloss_email_schedules);
}

int on_set_videolost_others(char *arg)
{
    JsonPtr body;
    video_loss rows[VIDEO_LOSS_CHANNELS];
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || !read_all(read_video_losts, rows))
        return -1;
    const int tri_alarms = cgi_json_member_int(body.get(), "triAlarms");
    const uint64_t targets = batch_targets(body.get(), VIDEO_LOSS_CHANNELS);
    uint64_t changed = 0;
    // The rows are read only for this comparison and are not modified; the mask built here picks
    // the rows whose single column is then set.
    for (int id = 0; id < VIDEO_LOSS_CHANNELS; ++id)
        if (has_bit(targets, id) && rows[id].triAlarms != tri_alarms)
            changed |= uint64_t(1) << id;
    // Writes one column instead of whole rows, so the other settings of the channels are not
    // touched.
    if (changed && copy_table_column_int(KXDB_PATH, "video_loss", "tri_alarms", tri_alarms, changed, "id") != 0)
        return -1;
    // Here the changed channels are enough, as this page stores no schedule. The operation log
    // below still names every target.
    event_notify_mask(on_video_ipc_callback, REQ_VIDEOLOSS_CHANGED_MASK, changed);
    cgi_send_log_batch(on_video_ipc_callback, OP_LOG_MAIN_OPERATION, OP_LOG_SETTINGS, OP_LOG_PARAM_VIDEO_LOSS,
                       targets);
    reply_ok();
    return 0;
}

int on_set_alarmin_audible_sche(char *arg)
{
    JsonPtr body;
    alarm_in rows[ALARM_IN_ROWS];
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || !read_all(read_alarm_ins, rows))
        return -1;
    schedule s;
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    const uint64_t targets = batch_targets(body.get(), ALARM_IN_ROWS);
    const uint64_t changed = set_pairs(rows, targets, &alarm_in::enable, &alarm_in::interval,
                                       cgi_json_member_int(body.get(), "enable"),
                                       cgi_json_member_int(body.get(), "interval"));
    // Only inputs whose pair differs have their row written, while the schedule goes to each
    // target. A failure of either ends the page without an answer.
    if ((changed && write_alarm_ins(KXDB_PATH, rows, ALARM_IN_ROWS, changed) != 0) ||
        (targets && copy_alarmin_audible_schedules(KXDB_PATH, &s, targets) != 0))
        return -1;
    event_notify_mask(on_video_ipc_callback, REQ_ALARMIN_CHANGED_MASK, targets);
    reply_ok();
    return 0;
}

int on_set_alarmin_email_sche(char *arg)
{
    JsonPtr body;
    alarm_in rows[ALARM_IN_ROWS];
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || !read_all(read_alarm_ins, rows))
        return -1;
    schedule s;
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    const uint64_t targets = batch_targets(body.get(), ALARM_IN_ROWS);
    // This table drives both record_take, from the body into `given`, and record_copy, from
    // `given` into each row. A key added here is parsed and copied without further code.
    static constexpr record_field<alarm_in> fields[] = {
        RECORD_INT(alarm_in, "enable", email_enable),
        RECORD_INT(alarm_in, "interval", email_interval),
        RECORD_TEXT(alarm_in, "triSnapshot", triSnapshot),
    };
    alarm_in given;
    memset(&given, 0, sizeof given);
    // A key missing from the body leaves its field empty in `given`, and the copy below then
    // clears that field in every target instead of keeping the stored value.
    if (!record_take(body.get(), fields, given, RECORD_CLEAR_ABSENT))
        return -1;
    // Only the members named in `fields` are replaced; the rest of each row keeps what was read.
    // No comparison is made, so every target is written below.
    for (int id = 0; id < ALARM_IN_ROWS; ++id)
        if (has_bit(targets, id))
            record_copy(fields, rows[id], given);
    if (targets && (write_alarm_ins(KXDB_PATH, rows, ALARM_IN_ROWS, targets) != 0 ||
                    copy_alarmin_email_schedules(KXDB_PATH, &s, targets) != 0))
        return -1;
    event_notify_mask(on_video_ipc_callback, REQ_ALARMIN_CHANGED_MASK, targets);
    reply_ok();
    return 0;
}

int on_set_alarm_others(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    // An input outside 0-15 has no schedule to give: no answer, nothing changed.
    int id;
    alarm_in rows[ALARM_IN_ROWS];
    // "camId" names the input whose effective schedule is handed on, and "chnid" lists the inputs
    // that receive it.
    if (!page_int_in(body.get(), source_id(ALARM_IN_ROWS), &id) || !read_all(read_alarm_ins, rows))
        return -1;
    const int type = cgi_json_member_int(body.get(), "type");
    static constexpr record_field<alarm_in> channels[] = {RECORD_TEXT(alarm_in, "triChannels", triChannels)};
    alarm_in given;
    memset(&given, 0, sizeof given);
    // Type 0 sets the trigger channels; any other value sets triAlarms. The body's values are
    // gathered in `given` first and reach the rows only in the loop below.
    if (type == 0) {
        if (!record_take(body.get(), channels, given, RECORD_CLEAR_ABSENT))
            return -1;
        // Derived from the text just taken, so that the mask and the list of channels in a row
        // agree.
        given.triChannelsMask = get_channel_mask(given.triChannels);
    } else {
        given.triAlarms = cgi_json_member_int(body.get(), "triAlarms");
    }
    schedule s;
    memset(&s, 0, sizeof s);
    // The schedule comes from the database, not from the body. A source without a row counts as a
    // cleared schedule; any other read failure ends the page before the first write.
    if (kxdb_cleared_if_absent(read_alarmin_effective_schedule(KXDB_PATH, &s, id)) != 0)
        return -1;
    const uint64_t targets = batch_targets(body.get(), ALARM_IN_ROWS);
    for (int t = 0; t < ALARM_IN_ROWS; ++t) {
        if (!has_bit(targets, t))
            continue;
        if (type == 0) {
            record_copy(channels, rows[t], given);
            // The mask is not in the `channels` table, so record_copy does not carry it and it has
            // to be copied by hand.
            rows[t].triChannelsMask = given.triChannelsMask;
        } else {
            rows[t].triAlarms = given.triAlarms;
        }
    }
    if (targets && (copy_alarmin_effective_schedules(KXDB_PATH, &s, targets) != 0 ||
                    write_alarm_ins(KXDB_PATH, rows, ALARM_IN_ROWS, targets) != 0))
        return -1;
    event_notify_mask(on_video_ipc_callback, REQ_ALARMIN_CHANGED_MASK, targets);
    cgi_send_log_batch(on_video_ipc_callback, OP_LOG_MAIN_OPERATION, OP_LOG_SETTINGS, OP_LOG_PARAM_ALARM_IN,
                       targets);
    reply_ok();
    return 0;
}

// The PTZ batches: the source's rows of `type` to each other target, the
// PTZ schedule to every target.
static int set_ptz_batch(const char *arg, int type, int limit, schedule_copy copy, int code)
{
    JsonPtr body;
    int id;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) ||
        !page_int_or_reply(body.get(), source_id(limit), &id, PAGE_TEXT_ERROR))
        return -1;
    schedule s;
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    // A source without stored rows has none to give: its targets' rows are cleared.
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    // The count of rows found is not used afterwards: the loop below works on the full array.
    int count = 0;
    if (kxdb_cleared_if_absent(read_ptz_params(KXDB_PATH, rows, type, id, &count)) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    const uint64_t targets = batch_targets(body.get(), limit);
    // The source is skipped because these rows are already its own, but it still receives the PTZ
    // schedule when it is listed. With source 2 and targets 2, 4 and 5, rows are written for 4 and
    // 5 and the schedule goes to mask 0x34.
    for (int t = 0; t < limit; ++t) {
        if (!has_bit(targets, t) || t == id)
            continue;
        // The same array is relabelled for each target in turn, so the write has to happen inside
        // the loop. Rows without a positive acto_ptz_channel are unused and keep their id.
        for (ptz_params &row : rows)
            if (row.acto_ptz_channel > 0)
                row.id = t;
        if (write_ptz_params_all(KXDB_PATH, rows, type, t) != 0) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
    }
    // page_store comes after the rows and the schedules so that it covers both. It also runs when
    // the target mask is empty.
    if ((targets && copy(KXDB_PATH, &s, targets) != 0) || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    event_notify_mask(on_video_ipc_callback, code, targets);
    reply_ok();
    return 0;
}

int on_set_videoloss_ptz_sche(char *arg)
{
    return set_ptz_batch(arg, PTZ_TYPE_VIDEO_LOSS, VIDEO_LOSS_CHANNELS, copy_videoloss_ptz_schedules,
                         REQ_VIDEOLOSS_CHANGED_MASK);
}

int on_set_alarmin_ptz_sche(char *arg)
{
    return set_ptz_batch(arg, PTZ_TYPE_ALARM_IN, ALARM_IN_ROWS, copy_alarmin_ptz_schedules,
                         REQ_ALARMIN_CHANGED_MASK);
}
