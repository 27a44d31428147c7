// Week schedules between the database record and the browser's JSON: the
// full form (8 days of 12 periods with action types) and the camera form
// (printed as 8 x 12 without action types, read as 7 x 10).
#pragma once

#include "page/json_read.h"
#include "records/schedule.h"

#include <json-c/json.h>

#define WEB_SCHEDULE_DAYS 8
#define WEB_SCHEDULE_PERIODS 12
#define IPC_FORM_SCHEDULE_DAYS 7
#define IPC_FORM_SCHEDULE_PERIODS 10

// A new array of 8 days of 12 {"startTime", "endTime", "actionType"};
// nullptr for a null record. The caller owns it.
json_object *get_schedule_json_object(const schedule *s);
json_object *get_schedule_json_object_ex(const schedule *s);

// Reads member `key` of `obj` (8 days of 12 [start, end, actionType]) into a
// cleared record; 0, or -1 when an argument is null or the member is absent
// (the record is then untouched), or CGI_TEXT_REFUSED when a text of the
// member holds a NUL (cgi_json_texts_refused; the record is then cleared):
// a refused request, which the page answers as a body it cannot read.
[[nodiscard]] int get_schedule_by_json(json_object *obj, const char *key, schedule *s);
[[nodiscard]] int get_schedule_by_json_ex(json_object *obj, const char *key, schedule *s);

// The camera form: 8 days of 12 {"startTime", "endTime"}, both empty for
// every period of a day whose wholedayEnable is 0.
json_object *get_schedule_json_object_ipc(const schedule *s);

// The camera form in: 7 days of 10 [start, end] into a cleared record, days
// 0 to 6 marked wholedayEnable 1; 0, -1 or CGI_TEXT_REFUSED as
// get_schedule_by_json.
[[nodiscard]] int get_schedule_by_json_ipc(json_object *obj, const char *key, schedule *s);

// The form of the older single-purpose pages: a cleared record, filled from
// member `key` as get_schedule_by_json fills it; an absent member, day,
// period or element leaves empty texts and action type 0. False when a text
// of the member holds a NUL (the record then cleared): a refused request.
[[nodiscard]] bool get_plain_schedule_by_json(json_object *obj, const char *key, schedule *s);

// One period in the full form, for schedules whose days are laid out
// otherwise: a new {"startTime", "endTime", "actionType"} (nullptr for a null
// period), and [start, end, actionType] read into `out`, whose fields stay as
// they are where the array lacks an element (a start or end that is not a
// string is taken in its JSON text form, each cut to 31 characters); false
// when a text of the period holds a NUL, `out` then untouched: a refused
// request.
json_object *get_schedule_period_json_object(const schedule_period *per);
[[nodiscard]] bool get_schedule_period_by_json(json_object *per, schedule_period *out);
