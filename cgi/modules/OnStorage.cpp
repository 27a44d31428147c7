// The storage module: its request table, registration and reply dispatcher,
// and the helpers its pages share.
#include "access/dispatchreq.h"
#include "link/cgi_ipc.h"
#include "page/page.h"
#include "req_codes.h"
#include "storage/storage.h"
#include "storage_records.h"

// Rows that only read need a session; every page that changes a disk, an
// array, a share, a group, a quota or the backup needs remoteStorage. The
// share search does too: it makes the recorder connect to a server.
static const web_res web_res_storage[] = {
    {"/6100", on_get_disk_info, WEB_SESSION},
    {"/6101", on_set_disk_info, WEB_RIGHT_STORAGE},
    {"/6102", on_format_disk, WEB_RIGHT_STORAGE},
    {"/6103", on_get_format_progress, WEB_SESSION},
    {"/6104", on_create_raid, WEB_RIGHT_STORAGE},
    {"/6105", on_remove_raid, WEB_RIGHT_STORAGE},
    {"/6106", on_set_hot_space, WEB_RIGHT_STORAGE},
    {"/6107", on_rebuild_raid, WEB_RIGHT_STORAGE},
    {"/6108", on_get_raid_mode, WEB_SESSION},
    {"/6109", on_set_raid_mode, WEB_RIGHT_STORAGE},
    {"/6200", on_del_disk_nas, WEB_RIGHT_STORAGE | WEB_STORES_NOTHING},
    {"/6201", on_add_disk_nas, WEB_RIGHT_STORAGE},
    {"/6202", on_search_disk_nas, WEB_RIGHT_STORAGE},
    {"/6203", on_update_disk_nas, WEB_RIGHT_STORAGE},
    {"/6204", on_set_recycle_mode, WEB_RIGHT_STORAGE},
    {"/6205", on_get_recycle_mode, WEB_SESSION},
    {"/6206", on_get_smart_attr, WEB_SESSION},
    {"/6207", on_del_disk, WEB_RIGHT_STORAGE},
    {"/6208", on_get_quota_info, WEB_SESSION},
    {"/6209", on_set_quota_info, WEB_RIGHT_STORAGE},
    {"/6210", on_set_group_info, WEB_RIGHT_STORAGE},
    {"/6222", on_get_esata_auto_backup_status, WEB_SESSION},
    {"/6220", on_get_esata_auto_backup_info, WEB_SESSION},
    {"/6221", on_set_esata_auto_backup_info, WEB_RIGHT_STORAGE},
    {"/6223", on_get_export_disk_info, WEB_SESSION},
    {"/6224", on_format_esata_disk_web, WEB_RIGHT_STORAGE},
    {"/6225", on_cgi_get_auto_backup_status, WEB_SESSION},
    {"/6226", on_cgi_set_auto_backup_stop, WEB_RIGHT_STORAGE},
    {"/6227", on_cgi_get_format_info, WEB_SESSION},
};

// Hands the table to the registration macro under the module's name and order constant. A row
// holds the path, the handler and the access flags, and flags combine with a bitwise or, as /6200
// does with WEB_STORES_NOTHING. The rows are not fully in numeric order (/6222 stands before
// /6220), so look through the whole table before giving a new page its path.
WEB_RES_MODULE(storage, web_res_storage, WEB_RES_ORDER_STORAGE)

// The format result 8402 answers no request of this system; it prints as a
// format does. Short replies end the wait with the page's own error.
static const cgi_reply_route storage_reply_route_rows[] = {
    bytes_route(req_reply_code(REQ_GET_DISKS), 1, on_get_storage_info_cb),
    record_route<int32_t>(req_reply_code(REQ_FORMAT_DISK), on_format_disk_cb),
    record_route<int32_t>(8402, on_format_disk_cb),
    record_route<smart_reply>(req_reply_code(REQ_GET_SMART), on_get_smart_attr_cb),
    record_route<recycle_mode>(req_reply_code(REQ_GET_RECYCLE), on_get_recycle_mode_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_RECYCLE), on_set_recycle_cb),
    record_route<int32_t>(req_reply_code(REQ_CREATE_RAID), on_create_raid_cb),
    record_route<int32_t>(req_reply_code(REQ_REMOVE_RAID), on_remove_raid_cb),
    record_route<int32_t>(req_reply_code(REQ_DEL_DISK), on_del_disk_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_HOT_SPARE), on_create_space_cb),
    record_route<int32_t>(req_reply_code(REQ_CLEAR_HOT_SPARE), on_remove_space_cb),
    record_route<int32_t>(req_reply_code(REQ_REBUILD_RAID), on_rebuild_raid_cb),
    record_route<int32_t>(req_reply_code(REQ_UPDATE_NAS), on_update_disk_nas_cb),
    record_route<int32_t>(req_reply_code(REQ_ADD_NAS), on_update_disk_nas_cb),
    record_route<int32_t>(req_reply_code(REQ_DEL_NAS), on_del_disk_nas_cb),
    record_route<nas_search_reply>(req_reply_code(REQ_SEARCH_NAS), on_search_disk_nas_cb),
    record_route<export_disk_info>(req_reply_code(REQ_GET_EXPORT_DISK), on_get_export_disk_info_cb),
    bytes_route(req_reply_code(REQ_GET_QUOTA), sizeof(quota_head), on_get_quota_info_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_QUOTA), on_set_quota_info_cb),
    record_route<int32_t>(req_reply_code(REQ_FORMAT_ESATA), on_format_esata_disk_web_cb),
    record_route<int32_t>(req_reply_code(REQ_GET_AUTO_BACKUP_STATUS),
                          on_cgi_get_auto_backup_status_cb),
    record_route<int32_t>(req_reply_code(REQ_STOP_AUTO_BACKUP), on_cgi_set_auto_backup_stop_cb),
    record_route<format_info>(req_reply_code(REQ_GET_FORMAT_INFO), on_cgi_get_format_info_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_ESATA_BACKUP), on_set_esata_auto_backup_info_cb),
    record_route<esata_backup_status>(req_reply_code(REQ_GET_ESATA_BACKUP_STATUS),
                                      on_get_esata_auto_backup_status_cb),
};

// The row count comes from the array itself, so a route added above is picked up without a second
// edit. Two callbacks stand behind more than one code: on_format_disk_cb also prints 8402, and
// on_update_disk_nas_cb prints the result of adding a share as well as of updating one. A change
// to either alters both replies. The disk list and the quota reply use bytes_route with a least
// size instead of a whole record type.
const cgi_reply_routes storage_reply_routes = {
    storage_reply_route_rows, sizeof storage_reply_route_rows / sizeof storage_reply_route_rows[0]};

// Forwards its arguments unchanged and returns the dispatcher's result. Support for a new reply
// belongs in the route rows, not here.
int on_storage_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(storage_reply_routes, value, header, payload);
}

// For callbacks whose reply is a single int32_t where 0 means success. The page learns only
// whether it worked; the number itself is not printed. Use storage_print_result when the page
// needs the number.
void storage_print_ok_or_error(int count, const void *payload)
{
    // The lambda both writes the answer and reports the outcome, and the two must agree: 0 writes
    // ok and returns CGI_REPLY_DONE, while another value, say -1, writes REPLY_ERROR and returns
    // CGI_REPLY_REFUSED.
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        reply_ok_or(result == 0, REPLY_ERROR);
        return result == 0 ? CGI_REPLY_DONE : CGI_REPLY_REFUSED;
    });
}

// Prints the daemon's number as it came under the key "result", so a value of 3 reaches the page
// as 3. A nonzero value is not turned into an error here; the page has to interpret it.
void storage_print_result(int count, const void *payload)
{
    // This lambda returns nothing, unlike the one in storage_print_ok_or_error, so no refusal is
    // reported for a nonzero result.
    page_print_record<int32_t>(count, payload, [](int32_t result) { reply_int("result", result); });
}
