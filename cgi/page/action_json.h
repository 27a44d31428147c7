// Event-action parameters between the database rows and the browser's JSON:
// camera alarm-output texts, white-LED, people-counting LED and warning-light
// rows, HTTP notifications, PTZ rows, the audio-file mask and copy masks.
// The readers (..._by_json) return 0, or -1 and leave the caller's rows as
// they were when an argument is null or the key is absent; the caller then
// writes the rows with the library call of its table.
#pragma once

#include "kxdb.h"
#include "page/json_read.h"
#include "records/event_chn_alarmout.h"

#include <json-c/json.h>

#include <cstdint>

// [text0, text1], each at most 64 characters.
json_object *get_event_chn_alarmout_object(const char *text0, const char *text1);
// Element 0 and 1 of member `key` into rows[0] and rows[1] ({id, index, text
// cut to 64}); a missing element leaves its row untouched. CGI_TEXT_REFUSED,
// the rows untouched, when a text of the member holds a NUL: a refused
// request.
[[nodiscard]] int get_event_chn_alarmout_by_object(int id, json_object *obj, const char *key,
                                     event_chn_alarmout *rows);

// The key of source `id`'s rows in the named table `table` (cut to the field).
param_table_selector page_table_selector(int id, const char *table);

// The ..._json_object printers give a new JSON value, or null when the
// database cannot be read; rows that are not stored, or a table name that is
// empty (a source without such rows), print as none.

// Up to 16 {"chnid", "mode", "time"} of source `id` in named table `table`.
json_object *get_white_params_json_object(int id, const char *table);
// The rows of member `key`: objects {"chnid", "mode", "time"} when its text
// names chnid, else positional [chnid, mode, time]; the 16 rows are cleared
// first and row 0 carries the source id even when the list is empty.
int get_white_params_by_json(int id, whiteled_params (&rows)[WHITELED_PARAMS_ROWS], json_object *obj,
                             const char *key);

// The same for the people-counting table (rows cleared by the caller).
json_object *get_pcnt_white_params_json_object(int id);
int get_pcnt_white_params_by_json(int id, peoplecnt_wled_params (&rows)[PEOPLECNT_WLED_PARAMS_ROWS],
                                  json_object *obj, const char *key);

// Up to 16 {"chnid", "time"}; rows in from {"chnid", "time"} or [chnid, time].
json_object *get_warning_light_params_json_object(int id, const char *table);
int get_warning_light_params_by_json(int id, warning_light_params (&rows)[WARNING_LIGHT_PARAMS_ROWS],
                                     json_object *obj, const char *key);

// {"chnId", "url", "username", "password": ""}: the stored password is
// never shown, nor the password part of the URL. In: an empty or absent
// password keeps the stored one, the URL as shown keeps the stored URL:
// 0 taken, 1 when `obj` lacks `key`, -1 when the stored row cannot be read,
// CGI_TEXT_REFUSED (`rec` untouched) when a text of the member holds a NUL:
// a refused request.
json_object *get_http_params_json_object(int id, const char *table);
[[nodiscard]] int get_http_params_by_json(int id, http_notification_params *rec, json_object *obj, const char *key,
                            const char *table);

// The number of sources of PTZ type `kind`: 64 for the kinds whose source
// is a channel, 16 for the others (ids 0 to count - 1).
int ptz_source_count(int kind);
// The PTZ rows of source `id` of PTZ type `kind` from a JSON array of
// objects; -1 for a null array or an id outside the kind's sources (0-63
// for the kinds whose source is a channel, 0-15 for the others).
int get_ptz_params_by_json(int id, int kind, json_object *array, ptz_params (&rows)[PTZ_PARAMS_ROWS]);
// Converts and stores them (kind 20 in its own 16-row table): 1 when stored,
// 0 when the rows are refused, -1 when the write failed.
int set_ptz_params_by_json(int id, int kind, json_object *array);
// The used rows (acto_ptz_channel above 0), in row order.
json_object *get_ptz_params_json_object(int kind, int id);
// 5 + index for analytics events 0 to 8, else -1.
int get_smart_event_ptz_type(int index);

// An integer with bit i set for each enabled audio file i (enable exactly
// 1); null when the files cannot be read.
json_object *get_audio_file_id_mask_json();

// Bits n of the first `count` elements of member `array_key` that are
// integers 0 to 63 (count from member `count_key`; below 1 or absent: 0).
uint64_t get_copy_flag_by_json(json_object *obj, const char *array_key, const char *count_key);
