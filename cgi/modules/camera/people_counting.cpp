// People-counting groups: their settings, their actions as an event
// source, and the resets of a group's counting database and live view.
#include "base/text_field.h"
#include "camera/camera.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstring>

// Serves the pages for people-counting groups: settings for all groups at once, actions for one
// group, and two resets. Reads build JSON from stored records through the field tables; writes
// load the stored records first, lay the body over them and store the result. After a write a
// change code goes to the camera side through page_exchange, so storage is already up to date when
// the notice leaves. A group's actions are spread over its event record, the schedule tables, the
// white-LED rows and the PTZ data, which peoplecnt_source ties together for the shared event
// functions.
#define PEOPLECNT_HTTP_SCHEDULE "people_cnt_http_notification_sche"
#define PEOPLECNT_HTTP_PARAMS "people_cnt_http_notification_params"

// Used in both directions, by record_print for the reply and by record_take for the body. The set
// page takes "groupid" through this table too, then overwrites it with the array position.
static constexpr record_field<peoplecnt_settings> peoplecnt_group_fields[] = {
    RECORD_INT(peoplecnt_settings, "groupid", groupid),
    RECORD_INT(peoplecnt_settings, "enable", enable),
    RECORD_INT(peoplecnt_settings, "stays", stays),
    RECORD_INT(peoplecnt_settings, "liveview_auto_reset", liveview_auto_reset),
    RECORD_INT(peoplecnt_settings, "auto_day", auto_day),
    RECORD_INT(peoplecnt_settings, "liveview_font_size", liveview_font_size),
    RECORD_TEXT(peoplecnt_settings, "name", name),
    RECORD_TEXT(peoplecnt_settings, "auto_day_time", auto_day_time),
    RECORD_TEXT(peoplecnt_settings, "tri_channels", tri_channels),
    RECORD_TEXT(peoplecnt_settings, "liveview_green_tips", liveview_green_tips),
    RECORD_TEXT(peoplecnt_settings, "liveview_red_tips", liveview_red_tips),
};

// The members of the event record that map one to one to a key. The action getter looks up single
// entries by key, while the set page takes them all in one pass. triChnAlarms is missing because
// it needs its own conversion from two stored texts.
static constexpr record_field<peoplecnt_event> peoplecnt_triggers[] = {
    RECORD_INT(peoplecnt_event, "triAlarms", triAlarms),
    RECORD_INT(peoplecnt_event, "interval", interval),
    RECORD_INT(peoplecnt_event, "audioId", audioId),
    RECORD_INT(peoplecnt_event, "email_interval", email_interval),
    RECORD_INT(peoplecnt_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(peoplecnt_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(peoplecnt_event, "ptz_interval", ptz_interval),
    RECORD_INT(peoplecnt_event, "alarmout_interval", alarmout_interval),
    RECORD_INT(peoplecnt_event, "white_interval", white_interval),
    RECORD_INT(peoplecnt_event, "http_notification_interval", http_notification_interval),
};

// A per-kind schedule table of the groups, by group number.
template <int (*Read)(const char *, schedule *, int), int (*Write)(const char *, const schedule *, int),
          int (*Copy)(const char *, const schedule *, uint64_t)>
static constexpr event_schedule_table group_kind(const char *json_key)
{
    // The functions are template arguments because a lambda used as a function pointer cannot
    // capture them. The copy function ignores the event key: the mask alone tells it where the
    // schedule goes.
    return {json_key, [](const event_key &k, schedule *s) { return Read(KXDB_PATH, s, k.id); },
            [](const event_key &k, const schedule *s) { return Write(KXDB_PATH, s, k.id); },
            [](const event_key &, const schedule *s, uint64_t mask) { return Copy(KXDB_PATH, s, mask); }};
}

// There is no "effective" row, since groups have no such table; the action getter fills that key
// from the audible schedule.
static const event_schedule_table peoplecnt_schedules[] = {
    group_kind<read_peoplecnt_audible_schedule, write_peoplecnt_audible_schedule,
               copy_peoplecnt_audible_schedules>("audible"),
    group_kind<read_peoplecnt_email_schedule, write_peoplecnt_email_schedule,
               copy_peoplecnt_email_schedules>("email"),
    group_kind<read_peoplecnt_ptz_schedule, write_peoplecnt_ptz_schedule, copy_peoplecnt_ptz_schedules>("ptz"),
    group_kind<read_peoplecnt_wled_schedule, write_peoplecnt_wled_schedule,
               copy_peoplecnt_wled_schedules>("white"),
};

// The group's white-LED rows live in a table of their own, written apart.
static event_source peoplecnt_source(int group)
{
    // The group number takes the place that a channel has in other event sources, and the schedule
    // functions receive it as k.id.
    return {{group, 0},
            peoplecnt_schedules,
            sizeof peoplecnt_schedules / sizeof peoplecnt_schedules[0],
            "",
            "",
            "",
            "",
            PEOPLECNT_HTTP_SCHEDULE,
            PEOPLECNT_HTTP_PARAMS,
            PTZ_TYPE_PEOPLECNT};
}

// Needed by get_peoplecnt_action_json_object, which other code can call with a number that has not
// passed the page rule.
static bool valid_group(int group)
{
    return group >= 0 && group < PEOPLECNT_GROUPS;
}

// The body's group: "groupid", a whole number 0-8.
static constexpr page_int_rule peoplecnt_group =
    page_member_index("groupid", PAGE_INT_WHOLE, PEOPLECNT_GROUPS);

// The keys are printed in this order. Each one is tried against the special cases, then
// event_print_key, then peoplecnt_triggers; a key that none of them knows is left out of the reply
// without an error.
static const char *const peoplecnt_action_keys[] = {
    "chnid", "triAlarms", "interval", "email_interval", "email_pic_enable", "tri_channels_pic",
    "ptz_interval", "alarmout_interval", "white_interval", "effective", "audible", "email", "ptz",
    "triChnAlarms", "white", "whiteInfo", "audioId", "audioIdMask", "ptzParams",
};

// Builds the action block key by key. The caller owns the result. A null result means a bad group
// or a failed read, and no answer has been written yet, so the caller must write one.
json_object *get_peoplecnt_action_json_object(int group)
{
    if (!valid_group(group))
        return nullptr;
    peoplecnt_event rec;
    memset(&rec, 0, sizeof rec);
    if (kxdb_cleared_if_absent(read_peoplecnt_event(KXDB_PATH, &rec, group)) != 0)
        return nullptr;
    const event_source src = peoplecnt_source(group);
    JsonPtr o(json_object_new_object());
    for (const char *key : peoplecnt_action_keys) {
        // Starts at 1 because the special cases below add their member themselves. Only
        // event_print_key changes it: 0 means the key is not one of its own and the trigger table
        // is tried, and a negative value is a failure.
        int added = 1;
        if (strcmp(key, "chnid") == 0) {
            cgi_json_add_int(o.get(), key, group);
        } else if (strcmp(key, "effective") == 0) {
            // A group has no arming schedule: the audible one stands for it.
            schedule s;
            memset(&s, 0, sizeof s);
            if (kxdb_cleared_if_absent(read_peoplecnt_audible_schedule(KXDB_PATH, &s, group)) != 0)
                return nullptr;
            json_object_object_add(o.get(), key, get_schedule_json_object(&s));
        } else if (strcmp(key, "whiteInfo") == 0) {
            // Checked before it is added, so a failed read ends the whole block and does not show
            // up as a null member. The unfinished object is freed by its JsonPtr.
            json_object *rows = get_pcnt_white_params_json_object(group);
            if (!rows)
                return nullptr;
            json_object_object_add(o.get(), key, rows);
        } else if (strcmp(key, "triChnAlarms") == 0) {
            // The two stored texts are merged into one JSON value; take_peoplecnt_triggers does
            // the reverse.
            json_object_object_add(o.get(), key,
                                   get_event_chn_alarmout_object(rec.triChnAlarms[0], rec.triChnAlarms[1]));
        } else {
            added = event_print_key(o.get(), key, src);
        }
        if (added < 0)
            return nullptr;
        if (added > 0)
            continue;
        for (const record_field<peoplecnt_event> &f : peoplecnt_triggers) {
            if (strcmp(f.key, key) == 0) {
                // record_print takes an array of fields, so the one that matches is copied into an
                // array of length one. For "interval" this prints rec.interval and nothing else.
                const record_field<peoplecnt_event> one[] = {f};
                record_print(o.get(), one, rec);
            }
        }
    }
    // Gives up ownership, so the object outlives this function.
    return o.release();
}

// The body and the 9 stored groups; false after {status:"CGI ERROR"} for a
// body that does not parse or a group that cannot be read.
static bool read_groups_request(char *arg, JsonPtr &body,
                                peoplecnt_settings (&groups)[PEOPLECNT_GROUPS])
{
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return false;
    // groups is a reference to an array, not a pointer, so sizeof covers all the groups.
    memset(groups, 0, sizeof groups);
    // The set page needs the stored groups as well, as the base for keys and groups that the body
    // leaves out.
    if (read_rows_each(KXDB_PATH, read_peoplecnt_setting, groups, PEOPLECNT_GROUPS) == 0)
        return true;
    page_answer_write(PAGE_JSON_ERROR);
    return false;
}

int on_cgi_get_peoplecnt_settings(char *arg)
{
    JsonPtr body;
    peoplecnt_settings groups[PEOPLECNT_GROUPS];
    if (!read_groups_request(arg, body, groups))
        return -1;
    // The action blocks cost several reads per group, so they are built only when the body asks
    // with a nonzero "action".
    const bool with_action = cgi_json_member_int(body.get(), "action") != 0;
    JsonPtr reply(json_object_new_object());
    json_object *list = json_object_new_array();
    // Attached while still empty, so that reply owns the list and the groups added to it; the
    // early return below then frees everything.
    json_object_object_add(reply.get(), "groups", list);
    for (int g = 0; g < PEOPLECNT_GROUPS; ++g) {
        json_object *group = json_object_new_object();
        json_object_array_add(list, group);
        record_print(group, peoplecnt_group_fields, groups[g]);
        if (!with_action)
            continue;
        // One group whose actions cannot be read fails the whole page. Nothing has been printed
        // before this point, so the error is the only answer.
        json_object *dialog = get_peoplecnt_action_json_object(g);
        if (!dialog) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        json_object_object_add(group, "dialog", dialog);
    }
    reply_json(reply.get());
    return 0;
}

// The array position selects the group; the elements' "groupid" is not read.
int on_cgi_set_peoplecnt_settings(char *arg)
{
    JsonPtr body;
    peoplecnt_settings groups[PEOPLECNT_GROUPS];
    if (!read_groups_request(arg, body, groups))
        return -1;
    json_object *list = cgi_json_member(body.get(), "groups");
    // A short list leaves the later groups as stored, and elements past the last group are
    // ignored.
    for (size_t i = 0; i < cgi_json_length(list) && i < PEOPLECNT_GROUPS; ++i) {
        json_object *element = cgi_json_element(list, i);
        if (!element)
            continue;
        // Only the copy in memory changes here. A refused text in element 3 therefore also drops
        // the changes from elements 0 to 2, because the write comes after the loop.
        if (!record_take(element, peoplecnt_group_fields, groups[i], RECORD_KEEP_ABSENT)) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        // Undoes whatever "groupid" the element carried; otherwise two elements could claim the
        // same row.
        groups[i].groupid = static_cast<int32_t>(i);
    }
    // The mask has one bit per group: with 9 groups, (1 << 9) - 1 is 511, bits 0 to 8. All rows
    // are written, changed or not. The 64-bit one keeps the shift in the mask's own width.
    if (write_peoplecnt_settings(KXDB_PATH, groups, PEOPLECNT_GROUPS, (uint64_t{1} << PEOPLECNT_GROUPS) - 1) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The payload is the same whichever groups changed, so the receiver cannot tell from it which
    // ones to reload.
    int32_t zero = 0;
    page_exchange(on_camera_ipc_callback, REQ_PEOPLECNT_CHANGED, &zero, sizeof zero, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_peoplecnt_settings_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

int on_cgi_get_peoplecnt_action(char *arg)
{
    JsonPtr body;
    int group;
    if (!page_body_int_or_reply(arg, body, peoplecnt_group, &group, PAGE_JSON_ERROR))
        return -1;
    JsonPtr block(get_peoplecnt_action_json_object(group));
    if (!block) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Removed only for this page; the settings page prints the same block under "dialog" with
    // ptzParams still in it.
    json_object_object_del(block.get(), "ptzParams");
    reply_json(block.get());
    return 0;
}

// The trigger keys of the body on the group's record; the number present,
// or -1 when a text is refused.
static int take_peoplecnt_triggers(json_object *body, peoplecnt_event &rec)
{
    // Counts the keys found, not the values that differ: sending "interval" with its stored value
    // still counts as 1.
    size_t taken = 0;
    if (!record_take(body, peoplecnt_triggers, rec, RECORD_KEEP_ABSENT, &taken))
        return -1;
    int changes = static_cast<int>(taken);
    event_chn_alarmout texts[2];
    memset(texts, 0, sizeof texts);
    // The stored texts are loaded first, so a part that the parser does not set keeps its old
    // value when both are copied back.
    for (int i = 0; i < 2; ++i)
        copy_field(texts[i].text, field_text(rec.triChnAlarms[i]).c_str());
    // On 0 both texts go back to the record and count as one change. A refused text fails the
    // whole body, and any other result leaves the record alone.
    const int alarmouts = get_event_chn_alarmout_by_object(0, body, "triChnAlarms", texts);
    if (alarmouts == CGI_TEXT_REFUSED)
        return -1;
    if (alarmouts == 0) {
        for (int i = 0; i < 2; ++i)
            copy_field(rec.triChnAlarms[i], texts[i].text);
        ++changes;
    }
    return changes;
}

int on_cgi_set_peoplecnt_action(char *arg)
{
    JsonPtr body;
    int group;
    if (!page_body_int_or_reply(arg, body, peoplecnt_group, &group, PAGE_JSON_ERROR))
        return -1;
    peoplecnt_event rec;
    memset(&rec, 0, sizeof rec);
    // The event record must be readable, because the keys of the body are laid over it and the
    // whole record is written back.
    if (read_peoplecnt_event(KXDB_PATH, &rec, group) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    rec.groupid = group;
    const event_source src = peoplecnt_source(group);
    peoplecnt_wled_params white[PEOPLECNT_WLED_PARAMS_ROWS];
    memset(white, 0, sizeof white);
    // This changes rec in memory only and runs before the tables are saved, so a refused trigger
    // text stops the request while storage is untouched.
    const int changes = take_peoplecnt_triggers(body.get(), rec);
    // Runs left to right: a negative changes skips both saves, and a failed table save skips the
    // PTZ save. Each of these ends as ptz -1.
    const int ptz = changes >= 0 && event_save_tables(body.get(), src) == 0 ? event_save_ptz(body.get(), src) : -1;
    // White-LED rows are written only if "whiteInfo" was parsed, and the event record only if
    // something in it or in the PTZ data was given. With "interval" and "audioId" in the body,
    // changes is 2 and the record is written; with changes and ptz both 0 it is not, even if white
    // rows were.
    if (ptz < 0 ||
        (get_pcnt_white_params_by_json(group, white, body.get(), "whiteInfo") == 0 &&
         write_peoplecnt_wled_params_all(KXDB_PATH, white, group) != 0) ||
        (changes + ptz > 0 && write_peoplecnt_event(KXDB_PATH, &rec) != 0)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Sent as two 32-bit values with the group first; the receiver gets raw bytes, so the size and
    // order are fixed.
    const int32_t payload[2] = {group, -1};
    page_exchange(on_camera_ipc_callback, REQ_PEOPLECNT_ACTION_CHANGED, payload, sizeof payload,
                  PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_peoplecnt_action_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// The two resets differ only in their code. Nothing is stored here: the checked group number is
// sent on as four bytes, and the reset itself is left to the receiver.
static int send_group_reset(char *arg, int code)
{
    JsonPtr body;
    int32_t group;
    if (!page_body_int_or_reply(arg, body, peoplecnt_group, &group, PAGE_JSON_ERROR))
        return -1;
    page_exchange(on_camera_ipc_callback, code, &group, sizeof group, PAGE_JSON_ERROR);
    return 0;
}

int on_cgi_set_peoplecnt_db_reset(char *arg)
{
    return send_group_reset(arg, REQ_PEOPLECNT_DB_RESET);
}

int on_cgi_set_peoplecnt_liveview_reset(char *arg)
{
    return send_group_reset(arg, REQ_PEOPLECNT_LIVEVIEW_RESET);
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_peoplecnt_db_reset_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_peoplecnt_liveview_reset_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}
