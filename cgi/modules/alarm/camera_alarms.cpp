// The alarm inputs (4) and outputs (2) of a camera: their live state and
// electrical settings through the core daemon, and their names, delay times
// and event actions in the configuration database.
#include "alarm.h"

#include "alarm_records.h"
#include "base/text_field.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Handles the alarm inputs and outputs of a camera, whose data is split between the core daemon
// and the configuration database. A getter only sends a request; its _cb counterpart later
// receives the daemon's record, adds the database part and prints the answer. A setter first
// probes the reads it depends on, then saves the "dialog" elements and the names, calls
// page_store, and finally sends the daemon the electrical settings along with a change event. A
// 64-bit channel mask from "copyChn" and "copyCnt" runs through the setters and selects the
// channels that receive copies.
static constexpr record_field<alarm_chn_in_event> chn_in_triggers[] = {
    RECORD_INT(alarm_chn_in_event, "triAlarms", triAlarms),
    RECORD_INT(alarm_chn_in_event, "interval", interval),
    RECORD_INT(alarm_chn_in_event, "audioId", audioId),
    RECORD_INT(alarm_chn_in_event, "email_interval", email_interval),
    RECORD_INT(alarm_chn_in_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(alarm_chn_in_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(alarm_chn_in_event, "ptz_interval", ptz_interval),
    RECORD_INT(alarm_chn_in_event, "alarmout_interval", alarmout_interval),
    RECORD_INT(alarm_chn_in_event, "white_interval", white_interval),
    RECORD_INT(alarm_chn_in_event, "warning_light_interval", warning_light_interval),
    RECORD_INT(alarm_chn_in_event, "http_notification_interval", http_notification_interval),
    RECORD_TEXT(alarm_chn_in_event, "triChannels", triChannels),
};

// A per-kind schedule table of the camera inputs, keyed {chn, index}.
template <int (*Read)(const char *, schedule *, const alarm_chn_key *),
          int (*Write)(const char *, const schedule *, const alarm_chn_key *),
          int (*Copy)(const char *, const schedule *, int, uint64_t)>
static constexpr event_schedule_table chn_in_kind(const char *json_key)
{
    // Read, Write and Copy are template arguments, so the lambdas capture nothing and can convert
    // to plain function pointers. Each one turns the generic event_key into the camera key, with
    // id as the channel.
    return {json_key,
            [](const event_key &k, schedule *s) {
                const alarm_chn_key key = {k.id, k.index};
                return Read(KXDB_PATH, s, &key);
            },
            [](const event_key &k, const schedule *s) {
                const alarm_chn_key key = {k.id, k.index};
                return Write(KXDB_PATH, s, &key);
            },
            [](const event_key &k, const schedule *s, uint64_t mask) { return Copy(KXDB_PATH, s, k.index, mask); }};
}

// These kinds have their own typed database functions. The white light, warning light and HTTP
// tables are instead addressed by name in chn_in_source.
static const event_schedule_table chn_in_schedules[] = {
    chn_in_kind<read_alarm_chnIn_effective_schedule, write_alarm_chnIn_effective_schedule,
                copy_alarm_chnIn_effective_schedules>("effective"),
    chn_in_kind<read_alarm_chnIn_audible_schedule, write_alarm_chnIn_audible_schedule,
                copy_alarm_chnIn_audible_schedules>("audible"),
    chn_in_kind<read_alarm_chnIn_mail_schedule, write_alarm_chnIn_mail_schedule,
                copy_alarm_chnIn_mail_schedules>("email"),
    chn_in_kind<read_alarm_chnIn_ptz_schedule, write_alarm_chnIn_ptz_schedule,
                copy_alarm_chnIn_ptz_schedules>("ptz"),
};

// Camera input `index` of channel `chn`; its PTZ rows are kept under the
// type the library gives the input.
static event_source chn_in_source(int chn, int index)
{
    // Each input has its own set of tables, with the index in the name: index 2 gives
    // "alarm_chnIn2_whiteled_esche". The channel is not part of the name, only of the key.
    return {{chn, index},
            chn_in_schedules,
            sizeof chn_in_schedules / sizeof chn_in_schedules[0],
            event_table_name("alarm_chnIn%d_whiteled_esche", index),
            event_table_name("alarm_chnIn%d_white_led_params", index),
            event_table_name("alarm_chnIn%d_warning_light_esche", index),
            event_table_name("alarm_chnIn%d_warning_light_params", index),
            event_table_name("alarm_chnIn%d_http_notification_sche", index),
            event_table_name("alarm_chnIn%d_http_notification_params", index),
            converse_chn_alarmid_to_event_in(index)};
}

// The body's channel: "chnid" 0-63.
static constexpr page_int_rule alarm_chn_channel =
    page_member_index("chnid", PAGE_INT_PRESENT, ALARM_CHN_CHANNELS);

int on_get_camera_alarm_input(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, alarm_chn_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    camera_alarm_in_reply req;
    memset(&req, 0, sizeof req);
    req.chnid = chn;
    req.alarmCnt = CAMERA_ALARM_INPUTS;
    // Nothing is printed here on success; the answer is built by print_camera_inputs once the
    // daemon's record arrives.
    page_exchange(on_alarm_ipc_callback, REQ_GET_CAMERA_ALARMIN, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The keys handed to event_print for an input. Some, like "interval", are record fields listed in
// chn_in_triggers; others, like "whiteInfo", are not.
static const char *const chn_in_event_keys[] = {
    "effective", "audible", "interval", "audioId", "audioIdMask", "email", "email_interval",
    "email_pic_enable", "tri_channels_pic", "ptz", "ptz_interval", "ptzParams",
    "alarmout_interval", "triAlarms", "triChannels", "triChnAlarms", "white", "whiteInfo",
    "white_interval", "warningLight", "warningLightInfo", "warning_light_interval",
    "http_notification_interval", "httpSche", "httpParams",
};

static int print_camera_inputs(const camera_alarm_in_reply &r)
{
    JsonPtr o(json_object_new_object());
    cgi_json_add_int(o.get(), "chnid", r.chnid);
    cgi_json_add_int(o.get(), "alarmCnt", r.alarmCnt);
    json_object *list = json_object_new_array();
    // The list is attached before it is filled, so an early return on a failed read frees
    // everything through the one JsonPtr.
    json_object_object_add(o.get(), "alarm", list);
    // The daemon's count is bounded by the array size: 2 prints inputs 0 and 1, 9 stops after
    // input 3, and zero or less prints an empty list.
    for (int i = 0; i < CAMERA_ALARM_INPUTS && i < r.alarmCnt; ++i) {
        const alarm_chn_key key = {r.chnid, i};
        alarm_chn_in_event rec;
        memset(&rec, 0, sizeof rec);
        alarm_chn_in_event_name name;
        memset(&name, 0, sizeof name);
        // An input with nothing stored yet is no error; it is shown with a cleared record and
        // name.
        if (kxdb_cleared_if_absent(read_alarm_chnIn_event(KXDB_PATH, &rec, &key)) != 0 ||
            kxdb_cleared_if_absent(read_alarm_chnIn_event_name(KXDB_PATH, &name, &key)) != 0)
            return page_print_failed();
        json_object *in = json_object_new_object();
        json_object_array_add(list, in);
        cgi_json_add_int(in, "alarmEnable", r.enable[i]);
        cgi_json_add_int(in, "alarmType", r.type[i]);
        cgi_json_add_int(in, "alarmStatus", r.status[i]);
        json_object_object_add(in, "alarmName", json_field(name.name));
        if (event_print(in, chn_in_event_keys, chn_in_source(r.chnid, i), chn_in_triggers, rec) != 0)
            return page_print_failed();
    }
    reply_json(o.get());
    return CGI_REPLY_DONE;
}

void on_get_camera_alarm_input_cb(int count, const void *payload)
{
    page_print_record<camera_alarm_in_reply>(count, payload, print_camera_inputs);
}

// Saves one element of "dialog" for input `index` of the channel, copies
// it to the channels of `mask`. False when a read or write failed.
static bool save_input_dialog(json_object *dialog, int chn, int index, uint64_t mask)
{
    const alarm_chn_key key = {chn, index};
    alarm_chn_in_event rec;
    memset(&rec, 0, sizeof rec);
    // The stored record is the base, because the dialog may carry only some of the triggers and
    // the rest must keep their values.
    if (read_alarm_chnIn_event(KXDB_PATH, &rec, &key) != 0)
        return false;
    rec.chnid = chn;
    const event_source src = chn_in_source(chn, index);
    // The schedules and parameter tables are written straight to the database here, while trigger
    // changes gather in rec and are written once further down.
    if (event_save_tables(dialog, src) != 0)
        return false;
    int changes = event_take_triggers(dialog, chn_in_triggers, rec);
    if (changes < 0)
        return false;
    // The mere presence of "interval" sets this, whatever its value; without the key the stored
    // enable stays.
    if (cgi_json_member(dialog, "interval"))
        rec.enable = 2;
    const int ptz = event_save_ptz(dialog, src);
    // The record is written once for both sources of change: 0 triggers and 1 PTZ change write it,
    // 0 and 0 leave it alone. A negative ptz is a failure and must be tested before the sum.
    if (ptz < 0 || (changes + ptz > 0 && write_alarm_chnIn_event(KXDB_PATH, &rec, &key) != 0))
        return false;
    // The copies take the merged record from memory, so the target channels get the source's full
    // settings even when this dialog changed nothing in the record.
    return mask == 0 ||
           (event_copy_tables(src, mask) == 0 && copy_alarm_chnIn_events(KXDB_PATH, &rec, index, mask) == 0);
}

// The element's "alarmId" when it names one of the first `n` inputs or
// outputs; -1 otherwise.
static int element_index(json_object *element, int n)
{
    int index = -1;
    // The result is not looked at: an absent or out-of-range "alarmId" shows as the -1 set above,
    // which callers take as a sign to skip the element.
    page_int_in(element, page_member_index("alarmId", PAGE_INT_PRESENT, n), &index);
    return index;
}

// The body of a dialog setter, its channel and its "alarmCnt" (any int);
// false after {status:"CGI ERROR"} when one of them is missing.
static bool read_dialog_body(char *arg, JsonPtr &body, int *chn, int *count)
{
    // The count is looked at only after the channel was accepted, so a bad body gets a single
    // error answer.
    return page_body_int_or_reply(arg, body, alarm_chn_channel, chn, PAGE_JSON_ERROR) &&
           page_int_or_reply(body.get(), {"alarmCnt", PAGE_INT_PRESENT, INT_MIN, INT_MAX}, count,
                             PAGE_JSON_ERROR);
}

// Reads the record and the tables of every dialog element before the first
// is stored, so that a read that fails leaves every input as it was.
static bool input_dialogs_readable(json_object *dialogs, int chn, int n)
{
    for (int e = 0; e < n; ++e) {
        const int index = element_index(cgi_json_element(dialogs, static_cast<size_t>(e)), n);
        // Elements without a usable id are passed over, just as the saving loop in
        // on_set_camera_alarm_input does. Both must pick the same elements, or one could be saved
        // without having been probed.
        if (index < 0)
            continue;
        const alarm_chn_key key = {chn, index};
        alarm_chn_in_event rec;
        if (read_alarm_chnIn_event(KXDB_PATH, &rec, &key) != 0 ||
            event_check_tables(chn_in_source(chn, index)) != 0)
            return false;
    }
    return true;
}

int on_set_camera_alarm_input(char *arg)
{
    JsonPtr body;
    int chn, count = 0;
    if (!read_dialog_body(arg, body, &chn, &count))
        return -1;
    // Bounds the loops and the request's rows; a zero or negative count leaves them without a
    // pass. It also limits the ids: with "alarmCnt" 2, a dialog for "alarmId" 3 is ignored.
    const int n = std::min(count, CAMERA_ALARM_INPUTS);
    uint64_t mask = get_copy_flag_by_json(body.get(), "copyChn", "copyCnt");
    json_object *dialogs = cgi_json_member(body.get(), "dialog");
    // This must come before the first save, as the loop below stores the inputs one after another.
    if (!input_dialogs_readable(dialogs, chn, n)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    for (int e = 0; e < n; ++e) {
        json_object *dialog = cgi_json_element(dialogs, static_cast<size_t>(e));
        const int index = element_index(dialog, n);
        if (index >= 0 && !save_input_dialog(dialog, chn, index, mask)) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    camera_alarm_in_set_req req;
    memset(&req, 0, sizeof req);
    json_object *alarms = cgi_json_member(body.get(), "alarm");
    // Unlike "dialog", the "alarm" list carries no ids: the position of an element is the input's
    // number.
    for (int i = 0; i < n; ++i) {
        json_object *alarm = cgi_json_element(alarms, static_cast<size_t>(i));
        req.rows[i].enable = cgi_json_member_int(alarm, "alarmEnable");
        req.rows[i].index = i;
        req.rows[i].type = cgi_json_member_int(alarm, "alarmType");
        alarm_chn_in_event_name name;
        memset(&name, 0, sizeof name);
        // The name row is written for this channel only; the mask plays no part, so copies leave
        // the other channels' input names alone.
        name.chn = chn;
        name.index = i;
        if (on_cgi_get_string_from_json(alarm, "alarmName", name.name, sizeof name.name) == CGI_TEXT_REFUSED ||
            write_alarm_chnIn_event_name(KXDB_PATH, &name) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    // The daemon is told only after the configuration was stored, so a failure here ends the
    // request without any message going out.
    if (!page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    req.alarmCnt = count;
    // Until here an empty mask meant that no copy was asked for. Adding the own channel earlier
    // would make save_input_dialog copy on every request; now the bit is needed so that the
    // messages cover this channel too.
    kx_set_bit(&mask, chn);
    req.mask = mask;
    // Enable and type travel only in this message; this handler does not write them to the
    // database.
    page_notify(on_alarm_ipc_callback, REQ_SET_CAMERA_ALARMIN, &req, sizeof req);
    event_notify_mask(on_alarm_ipc_callback, REQ_CAMERA_ALARMIN_CHANGED_MASK, mask);
    reply_ok();
    return 0;
}

int on_get_camera_alarm_output(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, alarm_chn_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    // The request is just the channel number, in a fixed-width integer because its bytes are sent
    // as they are.
    int32_t payload = chn;
    page_exchange(on_alarm_ipc_callback, REQ_GET_CAMERA_ALARMOUT, &payload, sizeof payload,
                  PAGE_JSON_ERROR);
    return 0;
}

static int print_camera_outputs(const camera_alarm_out_reply &r)
{
    JsonPtr o(json_object_new_object());
    cgi_json_add_int(o.get(), "chnid", r.chnid);
    cgi_json_add_int(o.get(), "alarmCnt", r.alarmCnt);
    json_object *list = json_object_new_array();
    json_object_object_add(o.get(), "alarm", list);
    // Both outputs are listed whatever r.alarmCnt says, unlike the inputs, where the count
    // shortens the list.
    for (int i = 0; i < CAMERA_ALARM_OUTPUTS; ++i) {
        const alarm_chn_key key = {r.chnid, i};
        alarm_chn_out_event_name name;
        memset(&name, 0, sizeof name);
        schedule s;
        memset(&s, 0, sizeof s);
        if (kxdb_cleared_if_absent(read_alarm_chnOut_event_name(KXDB_PATH, &name, &key)) != 0 ||
            kxdb_cleared_if_absent(read_alarm_chnOut_effective_schedule(KXDB_PATH, &s, &key)) != 0)
            return page_print_failed();
        // Created only after the reads that can fail, so there is no unattached object to free on
        // the early return.
        json_object *out = json_object_new_object();
        cgi_json_add_int(out, "alarmType", r.type[i]);
        cgi_json_add_int(out, "alarmStatus", r.status[i]);
        json_object_object_add(out, "alarmName", json_field(name.name));
        // The delay time is kept in the name row of the database, not in the daemon's record.
        cgi_json_add_int(out, "delayTime", name.delayTime);
        json_object_object_add(out, "effective", get_schedule_json_object(&s));
        json_object_array_add(list, out);
    }
    reply_json(o.get());
    return CGI_REPLY_DONE;
}

void on_get_camera_alarm_output_cb(int count, const void *payload)
{
    page_print_record<camera_alarm_out_reply>(count, payload, print_camera_outputs);
}

// Gives output `index` of every channel of the mask the delay time; the
// names stay. Each row written carries its own key. False when a read or
// write failed.
static bool copy_delay_time(int index, int delay, uint64_t mask)
{
    alarm_chn_out_event_name rows[ALARM_CHN_CHANNELS];
    memset(rows, 0, sizeof rows);
    if (read_alarm_chnOut_event_names(KXDB_PATH, rows, ALARM_CHN_CHANNELS, index) != 0)
        return false;
    for (int chn = 0; chn < ALARM_CHN_CHANNELS; ++chn) {
        // A row that was never stored comes back without its key, so channel and index are filled
        // in for all rows before any is written.
        rows[chn].chn = chn;
        rows[chn].index = index;
        // The 64-bit one is needed for channels from 32 up. With mask binary 101 and a delay of
        // 10, channels 0 and 2 get 10, and the same mask limits the write to those two rows.
        if (mask & (uint64_t(1) << chn))
            rows[chn].delayTime = delay;
    }
    return write_alarm_chnOut_event_names(KXDB_PATH, rows, ALARM_CHN_CHANNELS, mask) == 0;
}

// The name rows that a copy of the delay times rewrites, read before
// anything is stored, so that a read that fails leaves every output as it was.
static bool output_names_readable(int n, uint64_t mask)
{
    alarm_chn_out_event_name rows[ALARM_CHN_CHANNELS];
    // Only the success of the read counts; the rows are thrown away and copy_delay_time reads them
    // again. Without copies there is nothing to probe.
    for (int i = 0; mask != 0 && i < n; ++i)
        if (read_alarm_chnOut_event_names(KXDB_PATH, rows, ALARM_CHN_CHANNELS, i) != 0)
            return false;
    return true;
}

int on_set_camera_alarm_output(char *arg)
{
    JsonPtr body;
    int chn, count = 0;
    if (!read_dialog_body(arg, body, &chn, &count))
        return -1;
    const int n = std::min(count, CAMERA_ALARM_OUTPUTS);
    uint64_t mask = get_copy_flag_by_json(body.get(), "copyChn", "copyCnt");
    json_object *dialogs = cgi_json_member(body.get(), "dialog");
    if (!output_names_readable(n, mask)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    for (int e = 0; e < n; ++e) {
        json_object *dialog = cgi_json_element(dialogs, static_cast<size_t>(e));
        // The id is checked against the number of outputs, not against n: with "alarmCnt" 1, a
        // single element may still address output 1.
        const int index = element_index(dialog, CAMERA_ALARM_OUTPUTS);
        schedule s;
        const int given = index < 0 ? -1 : get_schedule_by_json(dialog, "effective", &s);
        if (given == CGI_TEXT_REFUSED) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        // An element without a usable id or without a schedule leaves the stored schedule as it
        // is, and is not copied either.
        if (given != 0)
            continue;
        const alarm_chn_key key = {chn, index};
        // The copy takes the schedule just stored, without reading it back.
        bool stored = write_alarm_chnOut_effective_schedule(KXDB_PATH, &s, &key) == 0;
        if (stored && mask != 0)
            stored = copy_alarm_chnOut_effective_schedules(KXDB_PATH, &s, index, mask) == 0;
        if (!stored) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    camera_alarm_out_set_req req;
    memset(&req, 0, sizeof req);
    json_object *alarms = cgi_json_member(body.get(), "alarm");
    for (int i = 0; i < n; ++i) {
        json_object *alarm = cgi_json_element(alarms, static_cast<size_t>(i));
        req.rows[i].index = i;
        req.rows[i].type = cgi_json_member_int(alarm, "alarmType");
        alarm_chn_out_event_name name;
        memset(&name, 0, sizeof name);
        name.chn = chn;
        name.index = i;
        name.delayTime = cgi_json_member_int(alarm, "delayTime");
        // The own row goes first. copy_delay_time then reads the rows afresh, so if the mask
        // includes this channel, the new name is kept. The || chain stops at the first failure,
        // before page_store.
        if (on_cgi_get_string_from_json(alarm, "alarmName", name.name, sizeof name.name) == CGI_TEXT_REFUSED ||
            write_alarm_chnOut_event_name(KXDB_PATH, &name) != 0 ||
            (mask != 0 && !copy_delay_time(i, name.delayTime, mask))) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    if (!page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    req.alarmCnt = count;
    // Added only now, because the tests of mask above decide whether anything is copied. Channel 3
    // with a copy to 5 gives binary 101000 for both messages below.
    kx_set_bit(&mask, chn);
    req.mask = mask;
    page_notify(on_alarm_ipc_callback, REQ_SET_CAMERA_ALARMOUT, &req, sizeof req);
    event_notify_mask(on_alarm_ipc_callback, REQ_CAMERA_ALARMOUT_CHANGED_MASK, mask);
    reply_ok();
    return 0;
}

int on_set_camera_alarm_output_state(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    camera_alarm_out_state_req req;
    // Cleared first because the whole struct is sent as bytes. Switching is a momentary request:
    // nothing is written to the database, so page_store is not called.
    memset(&req, 0, sizeof req);
    req.chnid = cgi_json_member_int(body.get(), "chnid");
    req.alarmId = cgi_json_member_int(body.get(), "alarmId");
    req.state = cgi_json_member_int(body.get(), "state");
    page_notify(on_alarm_ipc_callback, REQ_SET_CAMERA_ALARMOUT_STATE, &req, sizeof req);
    reply_ok();
    return 0;
}
