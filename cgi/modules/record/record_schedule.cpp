// Recording schedules: one week schedule per channel, with all 48 periods of
// each day, and the record mode of the channels that receive it.
#include "record.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstdint>
#include <cstring>

static json_object *record_day_object(const schedule_day &day)
{
    json_object *o = json_object_new_object();
    cgi_json_add_int(o, "wholedayEnable", day.wholedayEnable);
    cgi_json_add_int(o, "wholedayActionType", day.wholedayActionType);
    json_object *plans = json_object_new_array();
    for (const schedule_period &p : day.periods)
        json_object_array_add(plans, get_schedule_period_json_object(&p));
    json_object_object_add(o, "plans", plans);
    return o;
}

int on_get_record_info(char *arg)
{
    int channel = 0;
    record row;
    if (!record_row_of_text(arg, &channel, row))
        return -1;
    record_schedule sched;
    memset(&sched, 0, sizeof sched);
    if (!page_stored_or_reply(read_record_schedule(KXDB_PATH, &sched, channel), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    cgi_json_add_int(o.get(), "id", row.id);
    json_object *days = json_object_new_array();
    for (const schedule_day &day : sched.day)
        json_object_array_add(days, record_day_object(day));
    json_object_object_add(o.get(), "schedule", days);
    reply_json(o.get());
    return 0;
}

int check_record_info(json_object *obj)
{
    return cgi_json_member(obj, "cnt") ? 0 : -1;
}

// The schedule of the request's "schedule": its days, each with up to 48
// [start, end, actionType] plans; the whole-day pair only when it is on.
// False when a text is refused.
static bool record_schedule_from_json(json_object *obj, record_schedule &sched)
{
    memset(&sched, 0, sizeof sched);
    json_object *days = cgi_json_member(obj, "schedule");
    for (size_t d = 0; d < SCHEDULE_DAYS; ++d) {
        json_object *day = cgi_json_element(days, d);
        schedule_day &out = sched.day[d];
        if (const int whole = cgi_json_member_int(day, "wholedayEnable")) {
            out.wholedayEnable = whole;
            out.wholedayActionType = cgi_json_member_int(day, "wholedayActionType");
        }
        json_object *plans = cgi_json_member(day, "plans");
        for (size_t p = 0; p < SCHEDULE_PERIODS; ++p)
            if (!get_schedule_period_by_json(cgi_json_element(plans, p), &out.periods[p]))
                return false;
    }
    return true;
}

int on_set_record_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_record_info(obj.get()) != 0)
        return -1;
    // A mode no daemon knows would be stored for every listed channel.
    int mode = 0;
    if (!page_int_in(obj.get(), {"recordplanmode", PAGE_INT_OR_ZERO, 0, RECORD_MODE_MAX}, &mode))
        return -1;
    record_schedule sched;
    if (!record_schedule_from_json(obj.get(), sched))
        return -1;

    record rows[RECORD_CHANNELS];
    memset(rows, 0, sizeof rows);
    if (read_rows_each(KXDB_PATH, read_record, rows, RECORD_CHANNELS) != 0)
        return -1;
    uint64_t all = 0, mode_changed = 0;
    int last = 0;   // the log names channel 1 when none is listed
    for (int c : record_listed_channels(obj.get(), SIZE_MAX)) {
        last = c;
        all |= uint64_t{1} << c;
        if (rows[c].mode != mode)
            mode_changed |= uint64_t{1} << c;
    }
    if (copy_record_schedules(KXDB_PATH, &sched, all) != 0 ||
        copy_table_column_int(KXDB_PATH, "record", "mode", mode, mode_changed, "id") != 0)
        return -1;
    page_notify(on_record_ipc_callback, REQ_RECORD_PLAN_MODE_CHANGED, &mode_changed, sizeof mode_changed);
    page_notify(on_record_ipc_callback, REQ_RECORD_SCHEDULE_CHANGED, &all, sizeof all);
    page_log(on_record_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_RECORD_SCHEDULE, last + 1);
    reply_ok();
    return 0;
}
