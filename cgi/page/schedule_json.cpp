// Week schedules between the database record and the browser's JSON.
#include "page/schedule_json.h"

#include "base/text_field.h"
#include "link/cgi_unit.h"
#include "page/json_read.h"

#include <cstring>

// Writes schedules as JSON objects with named fields and reads them back from arrays by position,
// so the two directions differ in shape. Output runs from schedule_array down to one object per
// period. Input goes through schedule_from_json, which finds the member, clears the record, checks
// the texts and then copies element by element. Two flags choose the form: with_action carries the
// action type, and camera ties a day to its wholedayEnable.
static json_object *period_object(const schedule_period &per, bool with_action, bool blank)
{
    json_object *o = json_object_new_object();
    json_object_object_add(o, "startTime", blank ? json_object_new_string("") : json_field(per.startTime));
    json_object_object_add(o, "endTime", blank ? json_object_new_string("") : json_field(per.endTime));
    if (with_action)
        json_object_object_add(o, "actionType", json_object_new_int(per.actionType));
    return o;
}

// Elements the array lacks leave their fields as they are.
static void period_from_json(json_object *per, schedule_period &out, bool with_action)
{
    if (json_object *v = cgi_json_element(per, 0))
        copy_field(out.startTime, cgi_json_text(v));
    if (json_object *v = cgi_json_element(per, 1))
        copy_field(out.endTime, cgi_json_text(v));
    // In the camera form a third element is ignored, so actionType keeps the 0 left by the
    // clearing of the record.
    if (json_object *v = cgi_json_element(per, 2); v && with_action)
        out.actionType = json_object_get_int(v);
}

static json_object *schedule_array(const schedule *s, bool with_action, bool camera)
{
    if (!s)
        return nullptr;
    json_object *days = json_object_new_array();
    for (int d = 0; d < WEB_SCHEDULE_DAYS; ++d) {
        const schedule_day &day = s->day[d];
        bool blank = camera && day.wholedayEnable == 0;
        json_object *periods = json_object_new_array();
        // Unused periods are printed too, since a period is known only by its position in the
        // array.
        for (int p = 0; p < WEB_SCHEDULE_PERIODS; ++p)
            json_object_array_add(periods, period_object(day.periods[p], with_action, blank));
        json_object_array_add(days, periods);
    }
    return days;
}

// Days and periods the array lacks, or that are not arrays, stay empty;
// texts that are not strings are taken in their JSON text form.
static int schedule_from_json(json_object *obj, const char *key, schedule *s, int days, int periods,
                              bool camera)
{
    if (!obj || !key || !s)
        return -1;
    json_object *m = cgi_json_member(obj, key);
    if (!m)
        return -1;
    // The loops below may cover less than the record. For the camera form they fill 7 days of 10
    // periods, and this clearing is what empties the eighth day and periods 11 and 12.
    memset(s, 0, sizeof *s);
    if (cgi_json_texts_refused(m)) {
        cgi_unit_refuse();
        return CGI_TEXT_REFUSED;
    }
    for (int d = 0; d < days; ++d) {
        json_object *day = cgi_json_element(m, static_cast<size_t>(d));
        for (int p = 0; p < periods; ++p)
            period_from_json(cgi_json_element(day, static_cast<size_t>(p)), s->day[d].periods[p],
                             !camera);
        // Day index 7 is not reached and stays 0, so schedule_array prints it blank in the camera
        // form.
        if (camera)
            s->day[d].wholedayEnable = 1;
    }
    return 0;
}

json_object *get_schedule_period_json_object(const schedule_period *per)
{
    return per ? period_object(*per, true, false) : nullptr;
}

bool get_schedule_period_by_json(json_object *per, schedule_period *out)
{
    // The check comes before the test of out, so a refused text is reported even when there is
    // nowhere to store the period.
    if (cgi_json_texts_refused(per)) {
        cgi_unit_refuse();
        return false;
    }
    if (out)
        period_from_json(per, *out, true);
    return true;
}

json_object *get_schedule_json_object(const schedule *s)
{
    return schedule_array(s, true, false);
}

json_object *get_schedule_json_object_ex(const schedule *s)
{
    return get_schedule_json_object(s);
}

int get_schedule_by_json(json_object *obj, const char *key, schedule *s)
{
    return schedule_from_json(obj, key, s, WEB_SCHEDULE_DAYS, WEB_SCHEDULE_PERIODS, false);
}

int get_schedule_by_json_ex(json_object *obj, const char *key, schedule *s)
{
    return get_schedule_by_json(obj, key, s);
}

json_object *get_schedule_json_object_ipc(const schedule *s)
{
    return schedule_array(s, false, true);
}

int get_schedule_by_json_ipc(json_object *obj, const char *key, schedule *s)
{
    return schedule_from_json(obj, key, s, IPC_FORM_SCHEDULE_DAYS, IPC_FORM_SCHEDULE_PERIODS,
                              true);
}

bool get_plain_schedule_by_json(json_object *obj, const char *key, schedule *s)
{
    if (!s)
        return true;
    // Cleared here as well, because get_schedule_by_json returns -1 for an absent member before it
    // reaches its own clearing.
    memset(s, 0, sizeof *s);
    // A result of -1 counts as success here: the record is then simply empty.
    return get_schedule_by_json(obj, key, s) != CGI_TEXT_REFUSED;
}
