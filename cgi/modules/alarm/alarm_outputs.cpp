// NVR alarm outputs 0-3: their settings and arming schedule, the manual
// switching of an output, and the names of all alarm outputs.
#include "alarm.h"

#include "alarm_records.h"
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

// Serves the page requests about the recorder's own alarm outputs. A getter reads the rows from
// the configuration database and prints them as JSON. The setter reads all it needs, lays the
// body's values over the stored ones, writes the source output and then its copies, calls
// page_store, and only then sends change events and the log entry. Manual switching bypasses the
// database and passes the request on through the IPC callback. An output's id doubles as its row
// index and its bit in the copy masks.
static constexpr record_field<alarm_out> alarm_out_fields[] = {
    RECORD_INT(alarm_out, "id", id),
    RECORD_TEXT(alarm_out, "name", name),
    RECORD_INT(alarm_out, "type", type),
    RECORD_INT(alarm_out, "enable", enable),
    RECORD_INT(alarm_out, "durationTime", durationTime),
};

// What a copy gives the other outputs: not the name.
static constexpr record_field<alarm_out> alarm_out_copy_fields[] = {
    RECORD_INT(alarm_out, "enable", enable),
    RECORD_INT(alarm_out, "type", type),
    RECORD_INT(alarm_out, "durationTime", durationTime),
};

// No "id" here: the setter takes it from the checked "alarmId", so a body cannot redirect the
// write to another row.
static constexpr record_field<alarm_out> alarm_out_set_fields[] = {
    RECORD_TEXT(alarm_out, "name", name),
    RECORD_INT(alarm_out, "enable", enable),
    RECORD_INT(alarm_out, "type", type),
    RECORD_INT(alarm_out, "durationTime", durationTime),
};

// Guards the ids in "copyChn", which pass through no page_int_rule and are then used as an index
// into the rows and as a bit number.
static bool is_alarm_out(int id)
{
    return id >= 0 && id < ALARM_OUT_ROWS;
}

// The output of a body: "alarmId" 0-3; the getter reads an absent one as 0.
static constexpr page_int_rule alarm_out_get_id =
    page_member_index("alarmId", PAGE_INT_OR_ZERO, ALARM_OUT_ROWS);
// The setter insists on the id, so a body that lacks it is refused instead of changing output 0.
static constexpr page_int_rule alarm_out_set_id =
    page_member_index("alarmId", PAGE_INT_PRESENT, ALARM_OUT_ROWS);

// The stored outputs (cleared where none is stored); their count, or -1
// (no output written) when they cannot be read.
static int read_outputs(alarm_out (&rows)[ALARM_OUT_ROWS])
{
    memset(rows, 0, sizeof rows);
    int count = ALARM_OUT_ROWS;
    // A failed read has been dealt with by page_stored_or_reply, so callers just return -1 and add
    // no answer of their own.
    return page_stored_or_reply(read_alarm_outs(KXDB_PATH, rows, &count), PAGE_NO_ANSWER) ? count : -1;
}

int on_get_alarm_outputs(char *)
{
    alarm_out rows[ALARM_OUT_ROWS];
    const int count = read_outputs(rows);
    if (count < 0)
        return -1;
    JsonPtr list(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        json_object *o = json_object_new_object();
        record_print(o, alarm_out_fields, rows[i]);
        // The array takes over the reference to the new object, so only the list needs a JsonPtr.
        json_object_array_add(list.get(), o);
    }
    reply_json(list.get());
    return 0;
}

int on_get_alarm_output(char *arg)
{
    JsonPtr body;
    int id;
    if (!page_body_int_or_reply(arg, body, alarm_out_get_id, &id, PAGE_JSON_ERROR))
        return -1;
    alarm_out rec;
    memset(&rec, 0, sizeof rec);
    schedule s;
    memset(&s, 0, sizeof s);
    if (!page_stored_or_reply(read_alarm_out(KXDB_PATH, &rec, id), PAGE_JSON_ERROR) ||
        !page_stored_or_reply(read_alarm_out_schedule(KXDB_PATH, &s, id), PAGE_JSON_ERROR))
        return -1;
    JsonPtr o(json_object_new_object());
    record_print(o.get(), alarm_out_fields, rec);
    json_object_object_add(o.get(), "effective", get_schedule_json_object(&s));
    reply_json(o.get());
    return 0;
}

// Whether the request asks for copies: a "copyCnt" of 1 or more and a
// "copyChn" list.
static bool copy_asked(json_object *body)
{
    // The setter uses this same test to decide whether to read the rows, so copy_alarm_out never
    // works on rows that were not read.
    return cgi_json_member_int(body, "copyCnt") >= 1 && cgi_json_member(body, "copyChn");
}

// Gives the outputs of the first "copyCnt" ids of "copyChn" (0-3, not the
// source) the source's settings and the schedule `s`; `rows` are the
// stored outputs (`filled` of them), read before the source was written.
// *mask := the outputs stored. 0, or -1 when a write failed.
static int copy_alarm_out(json_object *body, const alarm_out &src, const schedule &s, alarm_out *rows,
                          int filled, uint64_t *mask)
{
    *mask = 0;
    if (!copy_asked(body))
        return 0;
    const int count = cgi_json_member_int(body, "copyCnt");
    json_object *ids = cgi_json_member(body, "copyChn");
    uint64_t targets = 0;
    // Both the list length and "copyCnt" end the loop, and a skipped id still uses up a place:
    // with source 0, "copyCnt" 2 and "copyChn" [0,1,2], only output 1 is a target.
    for (size_t i = 0; i < cgi_json_length(ids) && i < static_cast<size_t>(count); ++i) {
        int target;
        if (!cgi_json_int_value(cgi_json_element(ids, i), &target) || !is_alarm_out(target) ||
            target == src.id || target >= filled)
            continue;
        // The row read earlier keeps its own name and id; only enable, type and durationTime are
        // replaced.
        record_copy(alarm_out_copy_fields, rows[target], src);
        kx_set_bit(&targets, target);
    }
    if (targets == 0)
        return 0;
    // The mask picks which rows are written. The caller's mask is filled in only after both writes
    // succeed.
    if (write_alarm_outs(KXDB_PATH, rows, ALARM_OUT_ROWS, targets) != 0 ||
        copy_alarm_out_schedules(KXDB_PATH, &s, targets) != 0)
        return -1;
    *mask = targets;
    return 0;
}

int on_set_alarm_output(char *arg)
{
    JsonPtr body;
    int id = -1;
    if (!page_body_int_or_reply(arg, body, alarm_out_set_id, &id, PAGE_TEXT_ERROR))
        return -1;
    // Everything the copies take is read before anything is written.
    alarm_out rec;
    memset(&rec, 0, sizeof rec);
    alarm_out rows[ALARM_OUT_ROWS];
    memset(rows, 0, sizeof rows);
    int filled = ALARM_OUT_ROWS;
    schedule s;
    memset(&s, 0, sizeof s);
    // The stored schedule is needed only for copies: when the body brings no schedule of its own,
    // the targets get the source's stored one.
    if (read_alarm_out(KXDB_PATH, &rec, id) != 0 ||
        (copy_asked(body.get()) &&
         (read_alarm_outs(KXDB_PATH, rows, &filled) != 0 ||
          kxdb_cleared_if_absent(read_alarm_out_schedule(KXDB_PATH, &s, id)) != 0))) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // write_alarm_out gets no separate id, and copy_alarm_out skips the source by comparing with
    // src.id, so the record must carry the requested id.
    rec.id = id;
    uint64_t mask = 0;
    schedule given;
    // Zero means a schedule was given, CGI_TEXT_REFUSED fails the request, and any other result
    // leaves the stored schedule alone.
    const int given_rc = get_schedule_by_json(cgi_json_member(body.get(), "dialog"), "effective", &given);
    const bool new_schedule = given_rc == 0;
    if (new_schedule)
        s = given;
    size_t taken = 0;
    // The order matters: refused input stops the chain before the first write, and page_store runs
    // only after all writes succeeded. A body with just a schedule leaves taken at 0, so the
    // output's record is not rewritten.
    if (given_rc == CGI_TEXT_REFUSED ||
        !record_take(body.get(), alarm_out_set_fields, rec, RECORD_KEEP_ABSENT, &taken) ||
        (new_schedule && write_alarm_out_schedule(KXDB_PATH, &s, id) != 0) ||
        (taken > 0 && write_alarm_out(KXDB_PATH, &rec) != 0) ||
        copy_alarm_out(body.get(), rec, s, rows, filled, &mask) != 0 || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    event_notify(on_alarm_ipc_callback, REQ_ALARMOUT_CHANGED, id);
    for (int target = 0; target < ALARM_OUT_ROWS; ++target)
        if (mask & (uint64_t(1) << target))
            event_notify(on_alarm_ipc_callback, REQ_ALARMOUT_CHANGED, target);
    // The source joins the mask only after the loop, otherwise it would be notified twice. With
    // source 0 copied to 1 and 3, the loop sees binary 1010 and the log gets 1011; the logged
    // number counts from 1, here 0 + 1.
    kx_set_bit(&mask, id);
    page_log_mask(on_alarm_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_ALARM_OUT, id + 1, mask);
    reply_ok();
    return 0;
}

int on_set_alarm_output_state(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    alarm_out_state_req req;
    // The struct is sent as raw bytes, so padding and unset fields are cleared first.
    memset(&req, 0, sizeof req);
    req.id = cgi_json_member_int(body.get(), "id");
    req.enable = cgi_json_member_int(body.get(), "enable");
    page_notify(on_alarm_ipc_callback, REQ_SET_ALARMOUT_STATE, &req, sizeof req);
    event_log(on_alarm_ipc_callback, OP_LOG_PARAM_ALARM_OUT, req.id);
    reply_ok();
    return 0;
}

int on_get_all_alarmout_names(char *)
{
    alarm_out rows[ALARM_OUT_ROWS];
    const int count = read_outputs(rows);
    if (count < 0)
        return -1;
    alarm_chn_out_event_name names[ALARM_CHN_OUTPUTS][ALARM_CHN_CHANNELS];
    memset(names, 0, sizeof names);
    for (int index = 0; index < ALARM_CHN_OUTPUTS; ++index)
        if (!page_stored_or_reply(read_alarm_chnOut_event_names(KXDB_PATH, names[index], ALARM_CHN_CHANNELS, index),
                                  PAGE_NO_ANSWER))
            return -1;
    JsonPtr o(json_object_new_object());
    json_object *nvr = json_object_new_array();
    for (int i = 0; i < count; ++i)
        json_object_array_add(nvr, json_field(rows[i].name));
    json_object_object_add(o.get(), "nvr", nvr);
    json_object *camera = json_object_new_array();
    // The names were read per output but are printed per channel: names[1][5] becomes the second
    // entry of camera[5].
    for (int chn = 0; chn < ALARM_CHN_CHANNELS; ++chn) {
        json_object *pair = json_object_new_array();
        for (int index = 0; index < ALARM_CHN_OUTPUTS; ++index)
            json_object_array_add(pair, json_field(names[index][chn].name));
        json_object_array_add(camera, pair);
    }
    json_object_object_add(o.get(), "camera", camera);
    reply_json(o.get());
    return 0;
}
