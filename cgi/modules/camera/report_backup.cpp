// The automatic backups of people-counting reports, one per report type.
#include "camera/camera.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

// Reads and writes the whole set of report backup settings at once, one record per report type.
// The get page prints all records as the "report" array; the set page loads the same records, lays
// the array's elements over them by position, writes them all back and then sends the change
// notice. The field table serves both directions, and read_reports is the common first step, so
// keys the body lacks keep their stored values.
static constexpr record_field<peoplecnt_auto_backup> report_fields[] = {
    RECORD_INT(peoplecnt_auto_backup, "reportType", reportType),
    RECORD_INT(peoplecnt_auto_backup, "enable", enable),
    RECORD_TEXT(peoplecnt_auto_backup, "triChannels", triChannels),
    RECORD_TEXT(peoplecnt_auto_backup, "triGroups", triGroups),
    RECORD_INT(peoplecnt_auto_backup, "stayLengthType", stayLengthType),
    RECORD_INT(peoplecnt_auto_backup, "stayLengthValue", stayLengthValue),
    RECORD_INT(peoplecnt_auto_backup, "backupDay", backupDay),
    RECORD_TEXT(peoplecnt_auto_backup, "backupTime", backupTime),
    RECORD_INT(peoplecnt_auto_backup, "fileFormat", fileFormat),
    RECORD_INT(peoplecnt_auto_backup, "timeRange", timeRange),
    RECORD_INT(peoplecnt_auto_backup, "backupTo", backupTo),
    RECORD_INT(peoplecnt_auto_backup, "lineMask", lineMask),
};

// Takes a reference to the full array, so sizeof covers all records and an array of another length
// does not compile.
static bool read_reports(peoplecnt_auto_backup (&reports)[PEOPLECNT_AUTO_BACKUPS])
{
    memset(reports, 0, sizeof reports);
    return read_rows_each(KXDB_PATH, read_peoplecnt_auto_backup, reports, PEOPLECNT_AUTO_BACKUPS) == 0;
}

// The argument is unused, because the reply does not depend on the request.
int on_cgi_get_report_auto_backup(char *)
{
    peoplecnt_auto_backup reports[PEOPLECNT_AUTO_BACKUPS];
    if (!read_reports(reports)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    JsonPtr reply(json_object_new_object());
    json_object *list = json_object_new_array();
    for (const peoplecnt_auto_backup &r : reports) {
        json_object *o = json_object_new_object();
        record_print(o, report_fields, r);
        json_object_array_add(list, o);
    }
    json_object_object_add(reply.get(), "report", list);
    // A constant, not a stored setting: the reply carries it whatever the records hold.
    cgi_json_add_int(reply.get(), "email", 1);
    reply_json(reply.get());
    return 0;
}

// Entry i changes only when element i is an object: a short list keeps the
// stored entries of the elements it lacks.
int on_cgi_set_report_auto_backup(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return -1;
    peoplecnt_auto_backup reports[PEOPLECNT_AUTO_BACKUPS];
    if (!read_reports(reports)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    json_object *list = cgi_json_member(body.get(), "report");
    for (size_t i = 0; i < PEOPLECNT_AUTO_BACKUPS; ++i) {
        json_object *element = cgi_json_element(list, i);
        // Elements that are null or not objects are skipped and do not fail the request. A refused
        // text fails it before anything is written, so the changes from earlier elements are
        // dropped too.
        if (element && json_object_is_type(element, json_type_object) &&
            !record_take(element, report_fields, reports[i], RECORD_KEEP_ABSENT)) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    // The mask sets one bit per record, so unchanged records are written as well; 4 records, for
    // example, would give 15.
    if (write_peoplecnt_auto_backups(KXDB_PATH, reports, PEOPLECNT_AUTO_BACKUPS,
                                     (uint64_t{1} << PEOPLECNT_AUTO_BACKUPS) - 1) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Sent after the write and without a payload, so the receiver is not told which report
    // changed.
    page_exchange(on_camera_ipc_callback, REQ_REPORT_BACKUP_CHANGED, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_cgi_set_report_auto_backup_cb(int length, const void *payload)
{
    // The lambda ignores the bytes it is handed and prints a fixed "res" of 0, so their content
    // has no effect on the answer.
    page_print_bytes(length, payload, 1, [](const char *, size_t) { reply_int("res", 0); });
}
