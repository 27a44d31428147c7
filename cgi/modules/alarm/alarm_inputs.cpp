// NVR alarm inputs 0-15: the older pages (basic fields and one plain
// schedule), the action dialog of the event-action model, and the names of
// all alarm inputs.
#include "alarm.h"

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

#include <climits>
#include <cstdlib>
#include <cstring>

// The action type the older page stores in every period of the plain schedule.
#define ALARM_IN_PLAIN_ACTION 6

// Reads and changes the recorder's alarm inputs for three generations of pages: the older ones,
// the action dialog and the name list. Field tables tie JSON keys to members of alarm_in, and the
// handlers print or take records through them. A getter reads rows from the database, builds a
// JSON tree owned by a JsonPtr and replies with it. A setter checks the body, merges it into a
// record, writes it and only then sends the change notice and the ok. The older setters finish in
// announce, while the dialog setter collects a mask of changed inputs and sends one notice for
// them all.
static constexpr record_field<alarm_in> alarm_in_list_fields[] = {
    RECORD_INT(alarm_in, "id", id),
    RECORD_INT(alarm_in, "enable", enable),
    RECORD_TEXT(alarm_in, "name", name),
    RECORD_INT(alarm_in, "type", type),
    RECORD_TEXT(alarm_in, "triChannels", triChannels),
    RECORD_INT(alarm_in, "triAlarms", triAlarms),
};

// Only on_get_alarm_input prints from this table. It shows triSnapshot, which alarm_in_info_fields
// does not take, so the older setters cannot change the text shown here.
static constexpr record_field<alarm_in> alarm_in_old_fields[] = {
    RECORD_INT(alarm_in, "id", id),
    RECORD_INT(alarm_in, "enable", enable),
    RECORD_TEXT(alarm_in, "name", name),
    RECORD_INT(alarm_in, "type", type),
    RECORD_TEXT(alarm_in, "triChannels", triChannels),
    RECORD_INT(alarm_in, "triAlarms", triAlarms),
    RECORD_INT(alarm_in, "interval", interval),
    RECORD_TEXT(alarm_in, "triSnapshot", triSnapshot),
};

// What /6064 sets: the stored enable stays.
static constexpr record_field<alarm_in> alarm_in_info_fields[] = {
    RECORD_INT(alarm_in, "id", id),
    RECORD_TEXT(alarm_in, "name", name),
    RECORD_INT(alarm_in, "type", type),
    RECORD_TEXT(alarm_in, "triChannels", triChannels),
    RECORD_INT(alarm_in, "triAlarms", triAlarms),
    RECORD_INT(alarm_in, "interval", interval),
};

// Taken with RECORD_CLEAR_ABSENT over a stored row: a request without one of these three keys
// clears that field, while the members outside the table keep their stored values. The id is left
// out because the page sends it as "camId".
static constexpr record_field<alarm_in> alarm_in_name_fields[] = {
    RECORD_TEXT(alarm_in, "name", name),
    RECORD_INT(alarm_in, "type", type),
    RECORD_INT(alarm_in, "enable", enable),
};

// The dialog's own keys, before its trigger keys.
static constexpr record_field<alarm_in> alarm_in_dialog_head[] = {
    RECORD_INT(alarm_in, "alarmId", id),
    RECORD_TEXT(alarm_in, "name", name),
    RECORD_INT(alarm_in, "alarmType", type),
    RECORD_INT(alarm_in, "enable", enable),
};

// The dialog getter gives this table to event_print and the setter gives it to
// event_take_triggers, so an edit here affects both directions. email_enable is not among the
// keys; the setter derives it from the presence of email_interval.
static constexpr record_field<alarm_in> alarm_in_triggers[] = {
    RECORD_INT(alarm_in, "triAlarms", triAlarms),
    RECORD_INT(alarm_in, "interval", interval),
    RECORD_INT(alarm_in, "audioId", audioId),
    RECORD_INT(alarm_in, "email_interval", email_interval),
    RECORD_INT(alarm_in, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(alarm_in, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(alarm_in, "ptz_interval", ptz_interval),
    RECORD_INT(alarm_in, "alarmout_interval", alarmout_interval),
    RECORD_INT(alarm_in, "white_interval", white_interval),
    RECORD_INT(alarm_in, "warning_light_interval", warning_light_interval),
    RECORD_INT(alarm_in, "http_notification_interval", http_notification_interval),
    RECORD_TEXT(alarm_in, "triChannels", triChannels),
    RECORD_TEXT(alarm_in, "triSnapshot", triSnapshot),
};

// What a dialog copy gives the other inputs (with both triChnAlarms texts):
// not the name, triChannels, tri_channels_pic nor warning_light_interval.
static constexpr record_field<alarm_in> alarm_in_copy_fields[] = {
    RECORD_INT(alarm_in, "type", type),
    RECORD_INT(alarm_in, "enable", enable),
    RECORD_INT(alarm_in, "interval", interval),
    RECORD_INT(alarm_in, "audioId", audioId),
    RECORD_INT(alarm_in, "email_enable", email_enable),
    RECORD_INT(alarm_in, "email_interval", email_interval),
    RECORD_INT(alarm_in, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(alarm_in, "triSnapshot", triSnapshot),
    RECORD_INT(alarm_in, "triAlarms", triAlarms),
    RECORD_INT(alarm_in, "ptz_interval", ptz_interval),
    RECORD_INT(alarm_in, "alarmout_interval", alarmout_interval),
    RECORD_INT(alarm_in, "white_interval", white_interval),
    RECORD_INT(alarm_in, "http_notification_interval", http_notification_interval),
};

// These two values are not part of an input's record. The dialog setter reads and writes them only
// when the dialog belongs to input 0.
static constexpr record_field<disarming> disarming_fields[] = {
    RECORD_INT(disarming, "linkageAction", linkageAction),
    RECORD_INT(disarming, "disarmActionMask", disarmActionMask),
};

// Each row binds one dialog key to the functions that read, write and copy that schedule. The keys
// must match the ones listed in alarm_in_dialog_keys.
static const event_schedule_table alarmin_schedules[] = {
    event_id_kind<read_alarmin_effective_schedule, write_alarmin_effective_schedule,
                 copy_alarmin_effective_schedules>("effective"),
    event_id_kind<read_alarmin_audible_schedule, write_alarmin_audible_schedule,
                 copy_alarmin_audible_schedules>("audible"),
    event_id_kind<read_alarmin_email_schedule, write_alarmin_email_schedule,
                 copy_alarmin_email_schedules>("email"),
    event_id_kind<read_alarmin_ptz_schedule, write_alarmin_ptz_schedule, copy_alarmin_ptz_schedules>("ptz"),
};

// Describes one input to the shared event_action helpers, so that they can work on its schedules
// and action parameters. It is built anew for each call and points at the static schedule list.
static event_source alarm_in_source(int id)
{
    // The members are filled by position. The six names are schedule and parameter pairs for the
    // white light, the warning light and the HTTP notification; swapping two of them would still
    // compile but send an action to the wrong data.
    return {{id, 0},
            alarmin_schedules,
            sizeof alarmin_schedules / sizeof alarmin_schedules[0],
            "alarmin_whiteled_esche",
            "alarm_in_white_led_params",
            "alarmin_warning_light_esche",
            "alarm_in_warning_light_params",
            "alarmin_http_notification_sche",
            "alarmin_http_notification_params",
            PTZ_TYPE_ALARM_IN};
}

// Guards the ids that do not pass through a page_int_rule: the plain text of on_get_alarm_input
// and the copy targets of the dialog.
static bool is_alarm_in(int id)
{
    return id >= 0 && id < ALARM_IN_ROWS;
}

// The input of a body's key: 0-15.
static constexpr page_int_rule alarm_in_id(const char *key)
{
    return page_member_index(key, PAGE_INT_PRESENT, ALARM_IN_ROWS);
}

int check_alarm_input_info(json_object *obj)
{
    // The chain stops at the first failing key. The limit of 2 for enable admits the value the
    // dialog setter stores, and INT_MAX as upper limit means that only negative numbers are
    // refused, so an interval of 0 passes. For triChannels only its presence is tested.
    const bool ok = page_int_in(obj, alarm_in_id("id")) &&
                    page_int_in(obj, {"enable", PAGE_INT_PRESENT, 0, 2}) &&
                    page_int_in(obj, {"type", PAGE_INT_PRESENT, 0, 1}) &&
                    cgi_json_member(obj, "triChannels") &&
                    page_int_in(obj, {"triAlarms", PAGE_INT_PRESENT, 0, INT_MAX}) &&
                    page_int_in(obj, {"interval", PAGE_INT_PRESENT, 0, INT_MAX});
    return ok ? 0 : -1;
}

// The common ending of the older setters: notice, operation log, ok. Call it only after the writes
// have succeeded, since it tells both the daemon and the page that the change is in place.
static void announce(int id)
{
    event_notify(on_alarm_ipc_callback, REQ_ALARMIN_CHANGED, id);
    event_log(on_alarm_ipc_callback, OP_LOG_PARAM_ALARM_IN, id);
    reply_ok();
}

int on_get_alarm_inputs(char *)
{
    alarm_in rows[ALARM_IN_ROWS];
    memset(rows, 0, sizeof rows);
    // Goes in as the room in rows and comes back as the number of rows filled, which then bounds
    // the loop.
    int count = ALARM_IN_ROWS;
    if (!page_stored_or_reply(read_alarm_ins(KXDB_PATH, rows, &count), PAGE_NO_ANSWER))
        return -1;
    JsonPtr list(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        json_object *o = json_object_new_object();
        record_print(o, alarm_in_list_fields, rows[i]);
        // The array takes over the new object, as json-c does on adding, so only the list needs an
        // owner.
        json_object_array_add(list.get(), o);
    }
    reply_json(list.get());
    return 0;
}

// The id of the body's decimal text: its leading integer, 0 for none.
static int id_from_text(const char *text)
{
    long long v = strtoll(text, nullptr, 10);
    // A number outside the int range becomes 0 instead of being cut down: 3000000000 would
    // otherwise turn into -1294967296. Text such as "12abc" gives 12.
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int>(v);
}

// Takes the id as plain text, not as a JSON body. An id outside the inputs is no error: the page
// then gets an empty alarm and schedule.
int on_get_alarm_input(char *arg)
{
    if (!arg)
        return -1;
    const int id = id_from_text(arg);
    alarm_in rec;
    memset(&rec, 0, sizeof rec);
    schedule s;
    memset(&s, 0, sizeof s);
    // The range test comes first and skips both reads. For "16" neither read runs, and the answer
    // is printed from the zeroed records, with id 0. For a valid id, both reads must succeed
    // before anything is printed.
    if (is_alarm_in(id) && (!page_stored_or_reply(read_alarm_in(KXDB_PATH, &rec, id), PAGE_NO_ANSWER) ||
                            !page_stored_or_reply(read_alarm_in_schedule(KXDB_PATH, &s, id), PAGE_NO_ANSWER)))
        return -1;
    JsonPtr o(json_object_new_object());
    json_object *alarm = json_object_new_object();
    record_print(alarm, alarm_in_old_fields, rec);
    json_object_object_add(o.get(), "alarm", alarm);
    json_object_object_add(o.get(), "schedule", get_schedule_json_object(&s));
    reply_json(o.get());
    return 0;
}

// Sets the fields of the older setters from `alarm` (checked) and stores
// the record; the library's result. `absent`: what a key the request lacks
// leaves in `rec` (a stored record keeps its fields).
static int store_alarm_input_info(json_object *alarm, alarm_in &rec, record_absent absent)
{
    // Runs before the mask is computed and before the write, so a value that cannot be taken
    // leaves the stored record alone.
    if (!record_take(alarm, alarm_in_info_fields, rec, absent))
        return -1;
    // The mask repeats triChannels in another form, so it is recomputed after the text may have
    // changed; without this the two would disagree in the stored record.
    rec.triChannelsMask = get_channel_mask(rec.triChannels);
    return write_alarm_in(KXDB_PATH, &rec);
}

// Replaces an input's record and its plain schedule. The record starts from zero and not from the
// stored row, so members the request has no key for, such as audioId, go into the write as zero.
int on_set_alarm_input(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    json_object *alarm = cgi_json_member(body.get(), "alarm");
    if (!alarm || check_alarm_input_info(alarm) != 0)
        return -1;
    alarm_in rec;
    memset(&rec, 0, sizeof rec);
    // Set by hand because alarm_in_info_fields leaves enable out; the check above has made sure
    // that the key is there and within 0-2.
    rec.enable = cgi_json_member_int(alarm, "enable");
    schedule s;
    if (store_alarm_input_info(alarm, rec, RECORD_CLEAR_ABSENT) != 0 ||
        !get_plain_schedule_by_json(body.get(), "schedule", &s))
        return -1;
    // Stamps each period of each day after parsing and before the write, so the stored action type
    // does not depend on what the request holds.
    for (int d = 0; d < WEB_SCHEDULE_DAYS; ++d)
        for (int p = 0; p < WEB_SCHEDULE_PERIODS; ++p)
            s.day[d].periods[p].actionType = ALARM_IN_PLAIN_ACTION;
    if (write_alarm_in_schedule(KXDB_PATH, &s, rec.id) != 0)
        return -1;
    announce(rec.id);
    return 0;
}

// Changes only name, type and enable, so it loads the stored row first and writes it back with the
// rest unchanged.
int on_set_alarm_input_name(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    json_object *alarm = cgi_json_member(body.get(), "alarm");
    int id = -1;
    alarm_in rec;
    memset(&rec, 0, sizeof rec);
    // The id is checked before it selects a row: the second test runs only when "camId" is present
    // and in range.
    if (!page_int_in(alarm, alarm_in_id("camId"), &id) || read_alarm_in(KXDB_PATH, &rec, id) != 0)
        return -1;
    // write_alarm_in is given no separate id, so the record must carry the checked one.
    rec.id = id;
    if (!record_take(alarm, alarm_in_name_fields, rec, RECORD_CLEAR_ABSENT) ||
        write_alarm_in(KXDB_PATH, &rec) != 0)
        return -1;
    announce(id);
    return 0;
}

int on_set_alarm_input_info(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    json_object *alarm = cgi_json_member(body.get(), "alarm");
    if (!alarm || check_alarm_input_info(alarm) != 0)
        return -1;
    const int id = cgi_json_member_int(alarm, "id");
    alarm_in rec;
    memset(&rec, 0, sizeof rec);
    // The stored row is loaded first and absent keys keep its values. The body must hold a valid
    // enable to pass the check, but it is not stored: a request with enable 1 for an input stored
    // with 2 leaves 2.
    if (read_alarm_in(KXDB_PATH, &rec, id) != 0 || store_alarm_input_info(alarm, rec, RECORD_KEEP_ABSENT) != 0)
        return -1;
    announce(id);
    return 0;
}

// The dialog's input: "alarmId" 0-15.
static constexpr page_int_rule alarm_in_dialog_id = alarm_in_id("alarmId");

// Mixes keys of record members, such as interval, with keys of schedules and action data, such as
// effective and whiteInfo. event_print gets this list together with the field table and the event
// source.
static const char *const alarm_in_dialog_keys[] = {
    "triAlarms", "interval", "email_interval", "email_pic_enable", "tri_channels_pic",
    "ptz_interval", "alarmout_interval", "triChannels", "triSnapshot", "effective", "audible",
    "email", "ptz", "triChnAlarms", "white", "whiteInfo", "white_interval", "warningLight",
    "warningLightInfo", "warning_light_interval", "audioId", "audioIdMask", "ptzParams",
};

// Unlike the older getters, this page answers each failure with PAGE_JSON_ERROR, so the dialog
// always gets some reply once it has asked.
int on_get_nvr_alarm_input(char *arg)
{
    JsonPtr body;
    int id;
    if (!page_body_int_or_reply(arg, body, alarm_in_dialog_id, &id, PAGE_JSON_ERROR))
        return -1;
    alarm_in rec;
    memset(&rec, 0, sizeof rec);
    if (!page_stored_or_reply(read_alarm_in(KXDB_PATH, &rec, id), PAGE_JSON_ERROR))
        return -1;
    JsonPtr o(json_object_new_object());
    record_print(o.get(), alarm_in_dialog_head, rec);
    // The head fields are already in the object at this point. If event_print fails, the
    // half-built object is dropped with its JsonPtr and only the error is sent.
    if (event_print(o.get(), alarm_in_dialog_keys, alarm_in_source(id), alarm_in_triggers, rec) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    reply_json(o.get());
    return 0;
}

// The inputs of the first "copyCnt" entries of "copyChn" (0-15, not the
// source) get the source's copied fields and tables; *mask := the inputs
// stored. 0, or -1 when a read or write failed.
static int copy_alarm_in(json_object *body, const alarm_in &src, uint64_t *mask)
{
    *mask = 0;
    const int count = cgi_json_member_int(body, "copyCnt");
    json_object *ids = cgi_json_member(body, "copyChn");
    // Nothing to copy is a success with an empty mask, so a dialog saved without copying goes on
    // normally.
    if (count < 1 || !ids)
        return 0;
    alarm_in rows[ALARM_IN_ROWS];
    memset(rows, 0, sizeof rows);
    int filled = ALARM_IN_ROWS;
    // Whole rows are loaded so that a target keeps the members that are not copied, such as its
    // name.
    if (read_alarm_ins(KXDB_PATH, rows, &filled) != 0)
        return -1;
    uint64_t targets = 0;
    // Both the list length and copyCnt limit the loop, and skipped entries use up the count. With
    // source 2, copyCnt 3, copyChn [2, 5, 16, 7] and all rows filled, 2 is the source, 16 is out
    // of range and 7 is never reached, so only bit 5 is set. A repeated target is copied again
    // with the same result.
    for (size_t i = 0; i < cgi_json_length(ids) && i < static_cast<size_t>(count); ++i) {
        int target;
        if (!cgi_json_int_value(cgi_json_element(ids, i), &target) || !is_alarm_in(target) ||
            target == src.id || target >= filled)
            continue;
        record_copy(alarm_in_copy_fields, rows[target], src);
        memcpy(rows[target].triChnAlarms, src.triChnAlarms, sizeof src.triChnAlarms);
        kx_set_bit(&targets, target);
    }
    if (targets == 0)
        return 0;
    // The mask tells the write which rows of the array to store. The tables are copied only after
    // the rows are written, and *mask is set only when both steps succeed.
    if (write_alarm_ins(KXDB_PATH, rows, ALARM_IN_ROWS, targets) != 0 ||
        event_copy_tables(alarm_in_source(src.id), targets) != 0)
        return -1;
    *mask = targets;
    return 0;
}

// Saves the dialog in a fixed order: disarming values, schedules and action tables, PTZ
// parameters, the input's record, the copies to other inputs, then page_store. A failure stops the
// later writes and is answered with the JSON error; the notice goes out only at the end.
int on_set_nvr_alarm_input(char *arg)
{
    JsonPtr body;
    int id;
    if (!page_body_int_or_reply(arg, body, alarm_in_dialog_id, &id, PAGE_JSON_ERROR))
        return -1;
    // A copy's tables are read before anything is stored.
    const bool copying = cgi_json_member_int(body.get(), "copyCnt") >= 1 && cgi_json_member(body.get(), "copyChn");
    alarm_in rec;
    memset(&rec, 0, sizeof rec);
    if (read_alarm_in(KXDB_PATH, &rec, id) != 0 || (copying && event_check_tables(alarm_in_source(id)) != 0)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    rec.id = id;
    static constexpr record_field<alarm_in> top_fields[] = {
        RECORD_INT(alarm_in, "alarmType", type),
        RECORD_TEXT(alarm_in, "name", name),
    };
    size_t top = 0, disarm = 0;
    disarming d;
    memset(&d, 0, sizeof d);
    // top and disarm receive the number of fields taken, which later decides whether a write is
    // needed. The disarming values are read before taking them, so absent keys keep what is
    // stored; for other inputs than 0 this part is skipped.
    if (!record_take(body.get(), top_fields, rec, RECORD_KEEP_ABSENT, &top) ||
        (id == 0 && (read_disarming(KXDB_PATH, &d) != 0 ||
                     !record_take(body.get(), disarming_fields, d, RECORD_KEEP_ABSENT, &disarm)))) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    int changes = static_cast<int>(top + disarm);
    const event_source src = alarm_in_source(id);
    // True without a write unless input 0 has changes. For id 3 the left side is already true and
    // write_disarming is not called; for id 0 with a new name it is called, even if the disarming
    // values stayed the same.
    bool stored = !(changes > 0 && id == 0) || write_disarming(KXDB_PATH, &d) == 0;
    if (json_object *dialog = cgi_json_member(body.get(), "dialog")) {
        stored = stored && event_save_tables(dialog, src) == 0;
        // A negative result means failure and clears stored, which keeps the record from being
        // written. Otherwise it is the number of changed fields and adds to changes.
        const int triggers = event_take_triggers(dialog, alarm_in_triggers, rec);
        stored = stored && triggers >= 0;
        changes += triggers;
        // The presence of the key decides, not its value: an interval of 0 also sets enable to 2.
        // email_interval works the same way for email_enable.
        if (cgi_json_member(dialog, "interval"))
            rec.enable = 2;
        if (cgi_json_member(dialog, "email_interval"))
            rec.email_enable = 2;
        // After an earlier failure the PTZ save is skipped and -1 carries the failure on. Only a
        // positive result adds to changes.
        const int ptz = stored ? event_save_ptz(dialog, src) : -1;
        stored = ptz >= 0;
        changes += ptz > 0 ? ptz : 0;
    }
    uint64_t mask = 0;
    // The tests run from left to right and stop at the first failure. The input's record is
    // written only if one of its fields changed, while the copy runs either way, from the merged
    // record, so that the targets get the new values. page_store comes last, after all writes.
    if (!stored || (changes > 0 && write_alarm_in(KXDB_PATH, &rec) != 0) ||
        copy_alarm_in(body.get(), rec, &mask) != 0 || !page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Added after copy_alarm_in, which resets the mask at its start. Saving input 2 with a copy to
    // 5 notifies bits 2 and 5 in one message.
    kx_set_bit(&mask, id);
    event_notify_mask(on_alarm_ipc_callback, REQ_ALARMIN_CHANGED_MASK, mask);
    reply_ok();
    return 0;
}

// Answers with two lists: "nvr" holds the names of the recorder's own inputs, "camera" holds one
// inner list per channel with the names of that channel's inputs.
int on_get_all_alarmin_names(char *)
{
    alarm_in rows[ALARM_IN_ROWS];
    memset(rows, 0, sizeof rows);
    int count = ALARM_IN_ROWS;
    if (!page_stored_or_reply(read_alarm_ins(KXDB_PATH, rows, &count), PAGE_NO_ANSWER))
        return -1;
    alarm_chn_in_event_name names[ALARM_CHN_INPUTS][ALARM_CHN_CHANNELS];
    memset(names, 0, sizeof names);
    // Each read fetches one input number for all channels, so the array is ordered by input first.
    // One failed read ends the page before any JSON is built.
    for (int index = 0; index < ALARM_CHN_INPUTS; ++index)
        if (!page_stored_or_reply(read_alarm_chnIn_event_names(KXDB_PATH, names[index], ALARM_CHN_CHANNELS, index),
                                  PAGE_NO_ANSWER))
            return -1;
    JsonPtr o(json_object_new_object());
    json_object *nvr = json_object_new_array();
    for (int i = 0; i < count; ++i)
        json_object_array_add(nvr, json_field(rows[i].name));
    json_object_object_add(o.get(), "nvr", nvr);
    json_object *camera = json_object_new_array();
    // Turns the order round, since the page wants channels outside and inputs inside: the name
    // read into names[1][3] is printed as camera[3][1].
    for (int chn = 0; chn < ALARM_CHN_CHANNELS; ++chn) {
        json_object *four = json_object_new_array();
        for (int index = 0; index < ALARM_CHN_INPUTS; ++index)
            json_object_array_add(four, json_field(names[index][chn].name));
        json_object_array_add(camera, four);
    }
    json_object_object_add(o.get(), "camera", camera);
    reply_json(o.get());
    return 0;
}
