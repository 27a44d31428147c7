// Holidays: the list of up to 32 days that the recording schedule treats as
// its special day.
#include "record.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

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
    int count = HOLIDAY_ROWS;
    read_holidays(KXDB_PATH, rows, &count);
    JsonPtr o(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *row = json_object_new_object();
        record_print(row, holiday_fields, rows[i]);
        json_object_array_add(list, row);
    }
    json_object_object_add(o.get(), "holidays", list);
    reply_json(o.get());
    return 0;
}

int check_holiday_info(json_object *obj)
{
    int id = 0, enable = 0, type = 0;
    if (on_cgi_get_int_from_json(obj, "id", &id) != 0 ||
        on_cgi_get_int_from_json(obj, "enable", &enable) != 0 ||
        on_cgi_get_int_from_json(obj, "type", &type) != 0)
        return -1;
    return id >= 0 && id < HOLIDAY_ROWS && (enable == 0 || enable == 1) && type >= 0 ? 0 : -1;
}

int on_set_holiday_info(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj || check_holiday_info(obj.get()) != 0)
        return -1;
    // The request gives the whole row: nothing of the stored one is kept.
    holiday row;
    memset(&row, 0, sizeof row);
    record_take(obj.get(), holiday_fields, row, RECORD_CLEAR_ABSENT);
    if (write_holiday(KXDB_PATH, &row) != 0)
        return -1;
    page_notify(on_record_ipc_callback, REQ_HOLIDAY_CHANGED, nullptr, 0);
    page_log(on_record_ipc_callback, RECORD_LOG_CHANGE, RECORD_LOG_HOLIDAY, row.id + 1);
    reply_ok();
    return 0;
}
