// Holidays: the list of up to 32 days that the recording schedule treats as
// its special day.
#include "record.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <climits>
#include <cstring>

// Serves the stored holidays as one JSON list and stores them one row per request. The table below
// ties each JSON key to its member for both directions, so a field added here is printed and taken
// alike. A set is checked, taken into a cleared row and written before the daemon is told, because
// that message has no payload and says only that something changed.
static constexpr record_field<holiday> holiday_fields[] = {
    RECORD_INT(holiday, "id", id),
    RECORD_INT(holiday, "enable", enable),
    RECORD_TEXT(holiday, "name", name),
    RECORD_INT(holiday, "type", type),
    RECORD_INT(holiday, "startYear", startYear),
    RECORD_INT(holiday, "startMon", startMon),
    RECORD_INT(holiday, "startMDay", startMDay),
    RECORD_INT(holiday, "startMWeek", startMWeek),
    RECORD_INT(holiday, "startWDay", startWDay),
    RECORD_INT(holiday, "endYear", endYear),
    RECORD_INT(holiday, "endMon", endMon),
    RECORD_INT(holiday, "endMDay", endMDay),
    RECORD_INT(holiday, "endMWeek", endMWeek),
    RECORD_INT(holiday, "endWDay", endWDay),
};

int on_get_holiday_info(char *)
{
    holiday rows[HOLIDAY_ROWS];
    memset(rows, 0, sizeof rows);
    // count goes in as the room in rows and afterwards bounds the loop, so it must not start above
    // the size of the array.
    int count = HOLIDAY_ROWS;
    if (read_holidays(KXDB_PATH, rows, &count) != 0)
        return -1;
    JsonPtr o(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *row = json_object_new_object();
        record_print(row, holiday_fields, rows[i]);
        json_object_array_add(list, row);
    }
    // The root takes over the list, and the list its rows, so the JsonPtr frees them all.
    json_object_object_add(o.get(), "holidays", list);
    reply_json(o.get());
    return 0;
}

int check_holiday_info(json_object *obj)
{
    // The id is the row's index, from 0 to HOLIDAY_ROWS - 1. The dates and the name are not looked
    // at here.
    const bool ok = page_int_in(obj, page_member_index("id", PAGE_INT_PRESENT, HOLIDAY_ROWS)) &&
                    page_int_in(obj, {"enable", PAGE_INT_PRESENT, 0, 1}) &&
                    page_int_in(obj, {"type", PAGE_INT_PRESENT, 0, INT_MAX});
    return ok ? 0 : -1;
}

int on_set_holiday_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_holiday_info(obj.get()) != 0)
        return -1;
    // The request gives the whole row: nothing of the stored one is kept.
    holiday row;
    memset(&row, 0, sizeof row);
    // The order matters: || writes the row only after all its fields were taken. If either step
    // fails, there is no message, log entry or "OK".
    if (!record_take(obj.get(), holiday_fields, row, RECORD_CLEAR_ABSENT) || write_holiday(KXDB_PATH, &row) != 0)
        return -1;
    page_notify(on_record_ipc_callback, REQ_HOLIDAY_CHANGED, nullptr, 0);
    // Rows are logged from 1, so id 0 appears as 1.
    page_log(on_record_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_HOLIDAY, row.id + 1);
    reply_ok();
    return 0;
}
