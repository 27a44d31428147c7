// The automatic backup to an eSATA disk: its settings, its state, the
// eSATA disk and its formatting.
#include "storage.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "storage_records.h"

#include <cstdio>
#include <cstring>
#include <vector>

// One table for both directions: the settings page is printed from it and a request is read into
// the same struct through it, so both sides keep the same keys.
static constexpr record_field<esata_auto_backup> esata_fields[] = {
    RECORD_INT(esata_auto_backup, "enable", enable),
    RECORD_INT(esata_auto_backup, "streamType", streamType),
    RECORD_INT(esata_auto_backup, "fileType", fileType),
    RECORD_INT(esata_auto_backup, "recycle", recycle),
    RECORD_TEXT(esata_auto_backup, "channel", channel),
    RECORD_TEXT(esata_auto_backup, "backupTime", backupTime),
    RECORD_INT(esata_auto_backup, "device", device),
    RECORD_INT(esata_auto_backup, "port", port),
};

int on_get_esata_auto_backup_info(char *)
{
    esata_auto_backup conf;
    memset(&conf, 0, sizeof conf);
    // A failed read ends the request here, so a zeroed struct is never shown as if it were the
    // stored settings.
    if (!page_stored_or_reply(read_esata_auto_backup(KXDB_PATH, &conf), PAGE_NO_ANSWER))
        return -1;
    page_reply_record(esata_fields, conf);
    return 0;
}

// Does one of two jobs, chosen by "stopBackup": with 0 it stores the settings and then tells the
// daemon; with another value it only passes that value on and leaves the stored settings alone.
int on_set_esata_auto_backup_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    int32_t stop = cgi_json_member_int(obj.get(), "stopBackup");
    if (stop == 0) {
        esata_auto_backup conf;
        memset(&conf, 0, sizeof conf);
        // Starts from the stored record, so a member that esata_fields does not name would keep
        // its value through the write.
        if (read_esata_auto_backup(KXDB_PATH, &conf) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        if (!record_take(obj.get(), esata_fields, conf, RECORD_CLEAR_ABSENT))
            return -1;
        if (write_esata_auto_backup(KXDB_PATH, &conf) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    // Runs in both cases, and after a save only once the write succeeded: the daemon is not told
    // of settings that failed to store. The payload is the "stopBackup" value itself.
    page_exchange(on_storage_ipc_callback, REQ_SET_ESATA_BACKUP, &stop, sizeof stop, PAGE_JSON_ERROR);
    return 0;
}

int on_get_esata_auto_backup_status(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_GET_ESATA_BACKUP_STATUS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_get_esata_auto_backup_status_cb(int count, const void *payload)
{
    page_print_record<esata_backup_status>(count, payload, [](const esata_backup_status &s) {
        char percent[64];
        // The value is sent as text with one decimal: 42.26 becomes "42.3". The reader gets a JSON
        // string here, not a number.
        snprintf(percent, sizeof percent, "%.1f", static_cast<double>(s.percent));
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "status", s.status);
        json_object_object_add(o.get(), "percent", json_object_new_string(percent));
        json_object_object_add(o.get(), "last_time", json_field(s.last_time));
        cgi_json_add_int(o.get(), "capacity", s.capacity);
        reply_json(o.get());
    });
}

int on_get_export_disk_info(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_GET_EXPORT_DISK, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// Looks for the first disk of the eSATA type and answers its port with "result" 0; further eSATA
// disks are not mentioned.
void on_get_export_disk_info_cb(int count, const void *payload)
{
    page_print_records<export_disk_info>(count, payload, [](const std::vector<export_disk_info> &disks) {
        for (const export_disk_info &d : disks) {
            if (d.type != ESATA_DISK_TYPE)
                continue;
            JsonPtr o(json_object_new_object());
            cgi_json_add_int(o.get(), "port", d.port);
            cgi_json_add_int(o.get(), "result", 0);
            reply_json(o.get());
            // Leaves the lambda, not just the loop; without it the -1 answer below would follow
            // the first reply.
            return;
        }
        // Reached for an empty list as well as for one without an eSATA disk. This answer has no
        // "port" key.
        reply_int("result", -1);
    });
}

int on_format_esata_disk_web(char *arg)
{
    JsonPtr obj;
    int port = 0;
    // The range starts at 0, unlike the deletion of a disk, which starts at 1. A bad port is
    // answered as a JSON error and nothing is sent to the daemon.
    if (!page_body_int_or_reply(arg, obj, {"port", PAGE_INT_WHOLE, 0, DISK_PORTS}, &port,
                                PAGE_JSON_ERROR))
        return -1;
    int32_t payload = port;
    page_exchange(on_storage_ipc_callback, REQ_FORMAT_ESATA, &payload, sizeof payload, PAGE_JSON_ERROR);
    return 0;
}

int on_cgi_get_auto_backup_status(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_GET_AUTO_BACKUP_STATUS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

int on_cgi_set_auto_backup_stop(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_STOP_AUTO_BACKUP, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

int on_cgi_get_format_info(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_GET_FORMAT_INFO, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// "percent" is a JSON number here, while the backup status above sends its own as text.
void on_cgi_get_format_info_cb(int count, const void *payload)
{
    page_print_record<format_info>(count, payload, [](const format_info &f) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "status", f.status);
        cgi_json_add_int(o.get(), "port", f.port);
        cgi_json_add_int(o.get(), "type", f.type);
        cgi_json_add_int(o.get(), "percent", f.percent);
        reply_json(o.get());
    });
}
