// The event-action model shared by every event source (alarm inputs, camera
// alarm inputs, motion, video loss, analytics events, ...): the week
// schedules of its action kinds, its white-LED, warning-light, HTTP and PTZ
// parameter tables, the trigger fields of its event record, and how an
// action dialog stores, copies and shows them.
//
// A page describes its source once, for the instance the request names:
//
//     static const event_schedule_table alarmin_schedules[] = {
//         {"effective",
//          [](const event_key &k, schedule *s) { return read_alarmin_effective_schedule(KXDB_PATH, s, k.id); },
//          ... the write and the copy of the same table ...},
//         ... "audible", "email", "ptz" ...
//     };
//     event_source src = {{id, 0}, alarmin_schedules, 4,
//                         "alarmin_whiteled_esche", "alarm_in_white_led_params", ...,
//                         PTZ_TYPE_ALARM_IN};
//
// (rows of tables keyed by the id alone are made with event_id_kind below;
// the camera inputs' shape has its own, chn_in_kind in
// alarm/camera_alarms.cpp).
//
// and saves a dialog with the standard saver's steps:
//
//     read the record;                                        // before anything is written
//     event_save_tables(dialog, src);                         // schedules, LED/light/HTTP rows
//     int changes = event_take_triggers(dialog, fields, rec); // the record's trigger keys
//     changes += event_save_ptz(dialog, src);                 // the PTZ rows
//     if (changes) write the record;
//     if (mask) { event_copy_tables(src, mask); copy the record; }
//
// with every result checked: a failure or a refused text answers the page's
// error and notifies nobody.
//
// A getter prints the keys of its reply in order with event_print.
#pragma once

#include "base/text_field.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "page/action_json.h"
#include "page/json_read.h"
#include "page/record_json.h"
#include "page/schedule_json.h"

#include <json-c/json.h>

#include <cstdint>
#include <cstring>
#include <string>

// The notifications of a change, sent without waiting through the module's
// dispatcher: one int (the instance) or a 64-bit mask of instances.
void event_notify(kx_sock_callback module, int code, int id);
void event_notify_mask(kx_sock_callback module, int code, uint64_t mask);

// The operation-log entry of a change of one instance: REQ_LOG_WRITE with
// sub-type OP_LOG_SETTINGS, the source's log parameter and chanNo id + 1
// (INT32_MAX for the largest id).
void event_log(kx_sock_callback module, int parameter, int id);

// An instance of an event source: its id (channel, input or output id) and,
// for the sources of a camera's own inputs, the input index (else 0).
struct event_key {
    int id;
    int index;
};

// One per-kind schedule table of a source kind ("effective", "audible",
// "email", "ptz"): the library calls for an instance, and the copy of a
// schedule to the instances of a mask (bit n: instance n of the same index).
// Each returns the library's result.
struct event_schedule_table {
    const char *key;
    int (*read)(const event_key &key, schedule *s);
    int (*write)(const event_key &key, const schedule *s);
    int (*copy)(const event_key &key, const schedule *s, uint64_t mask);
};

// The row of a per-kind table keyed by the instance id alone (alarm inputs,
// channels): the library's read, write and copy of that table.
template <int (*Read)(const char *, schedule *, int), int (*Write)(const char *, const schedule *, int),
          int (*Copy)(const char *, const schedule *, uint64_t)>
constexpr event_schedule_table event_id_kind(const char *key)
{
    return {key, [](const event_key &k, schedule *s) { return Read(KXDB_PATH, s, k.id); },
            [](const event_key &k, const schedule *s) { return Write(KXDB_PATH, s, k.id); },
            [](const event_key &, const schedule *s, uint64_t mask) { return Copy(KXDB_PATH, s, mask); }};
}

// One instance of a source and where its actions are stored. An empty table
// name means the source has no such action.
struct event_source {
    event_key key;
    const event_schedule_table *schedules;
    size_t schedule_count;
    std::string white_schedule;     // "white"
    std::string white_params;       // "whiteInfo"
    std::string warning_schedule;   // "warningLight"
    std::string warning_params;     // "warningLightInfo"
    std::string http_schedule;      // "httpSche"
    std::string http_params;        // "httpParams"
    int ptz_type;                   // "ptzParams"
};

// The source's tables in a name pattern with "%d" for the camera input index
// ("alarm_chnIn%d_whiteled_esche"): the name for `index`.
std::string event_table_name(const char *pattern, int index);

// The most per-kind schedule tables a source has.
#define EVENT_SOURCE_MAX_SCHEDULES 8

// Writes every schedule whose key `dialog` holds (8 x 12 positional entries)
// and every parameter block it holds ("whiteInfo", "warningLightInfo": the
// instance's 16 rows; "httpParams": its record, an empty password keeping the
// stored one) into the instance's tables. Absent keys leave their tables.
// 0, or -1 at the first failed write or refused text (the tables after it
// are left; the unit stores none of them).
[[nodiscard]] int event_save_tables(json_object *dialog, const event_source &src);

// Stores the dialog's "ptzParams" as the rows of the source's own PTZ type
// and instance, whatever "ptzType" and "ptzChnId" say. 1 when stored, 0 when
// the key is absent or the rows were refused, -1 when the write failed.
int event_save_ptz(json_object *dialog, const event_source &src);

// Makes the instances of `mask` (bit n: instance n) equal to the instance as
// its pages show it: the per-kind schedules, the PTZ rows, the white-LED,
// warning-light and HTTP schedules and rows, a table without a row of the
// instance copied as its cleared rows. Every table is read before any is
// written. 0, or -1 when a read or a copy failed.
int event_copy_tables(const event_source &src, uint64_t mask);

// Reads every table that event_copy_tables copies from `src`: 0, or -1 when
// one cannot be read. A page that copies calls it before it stores
// anything, so that a read that fails leaves every table as it was.
int event_check_tables(const event_source &src);

// Overlays "triChnAlarms" of `dialog` (the two camera alarm-output texts; a
// missing element keeps its text) on a record's two texts. 1 when the dialog
// holds the key, 0 when not, -1 when a text of it is refused (a refused
// request).
template <size_t L>
[[nodiscard]] int event_take_chn_alarmouts(json_object *dialog, char (&rec_texts)[2][L])
{
    event_chn_alarmout texts[2];
    memset(texts, 0, sizeof texts);
    for (int i = 0; i < 2; ++i)
        copy_field(texts[i].text, field_text(rec_texts[i]).c_str());
    const int got = get_event_chn_alarmout_by_object(0, dialog, "triChnAlarms", texts);
    if (got != 0)
        return got == CGI_TEXT_REFUSED ? -1 : 0;
    for (int i = 0; i < 2; ++i)
        copy_field(rec_texts[i], texts[i].text);
    return 1;
}

// Overlays the trigger keys of `dialog` on `rec`: every row of `fields`
// (the source's plain integer and text keys), "triChannels" (cut to 64
// characters by its row, the mask rebuilt: bit i for character i = '1') and
// "triChnAlarms" (event_take_chn_alarmouts). Returns the number of keys the
// dialog held, or -1 when a text of them is refused (a refused request).
// T has the members triChannels, triChannelsMask and triChnAlarms; `fields`
// holds the row of "triChannels".
template <typename T, size_t N>
[[nodiscard]] int event_take_triggers(json_object *dialog, const record_field<T> (&fields)[N], T &rec)
{
    size_t taken = 0;
    if (!record_take(dialog, fields, rec, RECORD_KEEP_ABSENT, &taken))
        return -1;
    if (cgi_json_member(dialog, "triChannels"))
        rec.triChannelsMask = get_channel_mask(rec.triChannels);
    const int alarmouts = event_take_chn_alarmouts(dialog, rec.triChnAlarms);
    return alarmouts < 0 ? -1 : static_cast<int>(taken) + alarmouts;
}

// Adds the member `key` of an event reply to `obj`, for the instance of
// `src`: a schedule key of the source's tables, "white", "whiteInfo",
// "warningLight", "warningLightInfo", "httpSche", "httpParams" (its password
// empty), "ptzParams" or "audioIdMask", a table without a row of the
// instance shown as its cleared rows. 1 when added; nothing added and 0 for
// another key, -1 when its table cannot be read.
int event_print_key(json_object *obj, const char *key, const event_source &src);

// Adds the members `keys` in their order: the triChnAlarms texts and the rows
// of `fields` from `rec`, every other key as event_print_key adds it. 0, or
// -1 at the first table that cannot be read (a page then answers its
// failure, not what it has added).
template <typename T, size_t N, size_t K>
int event_print(json_object *obj, const char *const (&keys)[K], const event_source &src,
                const record_field<T> (&fields)[N], const T &rec)
{
    for (size_t k = 0; k < K; ++k) {
        if (strcmp(keys[k], "triChnAlarms") == 0) {
            json_object_object_add(obj, keys[k],
                                   get_event_chn_alarmout_object(rec.triChnAlarms[0], rec.triChnAlarms[1]));
            continue;
        }
        const int added = event_print_key(obj, keys[k], src);
        if (added < 0)
            return -1;
        if (added > 0)
            continue;
        for (const record_field<T> &f : fields) {
            if (strcmp(f.key, keys[k]) == 0) {
                const record_field<T> one[] = {f};
                record_print(obj, one, rec);
                break;
            }
        }
    }
    return 0;
}
