// The system module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "cgi_reply.h"
#include "dispatchreq.h"
#include "req_codes.h"
#include "system/log_records.h"
#include "system/sys_info_reply.h"
#include "system/system.h"

#include <cstring>

static const web_res web_res_system[] = {
    {"/1002", on_get_log_info},
    {"/1003", on_download_logfile},
    {"/1004", on_restart_device},
    {"/1005", on_get_restart_state},
    {"/1006", on_restore_device},
    {"/1007", on_export_config},
    {"/1008", on_import_config},
    {"/1009", on_get_system_info},
    {"/1012", on_set_system_info},
    {"/1013", on_download_config},
    {"/6080", on_get_general_info},
    {"/6081", on_set_general_info},
    {"/1015", on_get_log_type_list},
    {"/1016", on_get_auto_maintenance},
    {"/1017", on_set_auto_maintenance},
    {"/1019", on_upload_ignored},
    {"/dw.cgi", on_download_stub},
    {"/ipc", on_set_camera_ip_batch},
    {"/1030", on_get_upnp_info},
    {"/1031", on_set_upnp_info},
    {"/1021", on_get_log_details},
    {"/1023", on_clear_fs_dbup_flag},
    {"/1020", on_get_system_info},
    {"/1022", on_check_download_log},
    {"/6075", on_modify_poe_camera_pwd},
    {"/6076", on_poe_camera_notify},
    {"/1032", on_get_auto_reboot},
    {"/1033", on_set_auto_reboot},
    {"/6300", on_get_access_filter},
    {"/6301", on_set_access_filter},
    {"/6310", on_export_diagnosis},
    {"/6311", on_download_diagnosis},
    {"/1024", on_clear_permission_update},
};

WEB_RES_MODULE(system, web_res_system, WEB_RES_ORDER_SYSTEM)

// Record size 0: the printer gets the byte length and reads within it.
static const cgi_reply_route system_reply_routes[] = {
    {req_reply_code(REQ_CHANGE_POE_PASSWORD), 0, on_modify_poe_camera_pwd_cb},
    {req_reply_code(REQ_GET_SYSTEM_INFO), sizeof(sys_info_reply), on_get_system_info_cb},
    {req_reply_code(REQ_GET_LOG_DETAIL), 0, on_log_web_get_log_detail_cb},
    {req_reply_code(REQ_EXPORT_LOG), sizeof(log_export_reply), on_log_web_export_info_cb},
    {req_reply_code(REQ_SEARCH_LOG), sizeof(log_search_reply), on_log_search_info_cb},
    {req_reply_code(REQ_EXPORT_DIAGNOSIS), 0, on_export_diagnosis_cb},
};

int on_system_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    if (!header || !payload)
        return value;
    // The firmware upgrade's result is its outcome: stored as it comes, with
    // 0 stored as 1 so that the handler sees a reply at all.
    if (static_cast<int>(header[KX_HDR_CODE]) == req_reply_code(REQ_UPGRADE_FIRMWARE)) {
        if (header[KX_HDR_LEN] >= sizeof(int32_t)) {
            int32_t result;
            memcpy(&result, payload, sizeof result);
            g_callback_done.store(result == 0 ? 1 : result);
        }
        return value;
    }
    return cgi_dispatch_reply(system_reply_routes,
                              sizeof system_reply_routes / sizeof system_reply_routes[0], value,
                              header, payload);
}

// An upload that needs no handling: the request core removes the file.
int on_upload_ignored(char *)
{
    return 0;
}

int on_download_stub(char *)
{
    cgi_writeback_webserver(CGI_KIND_TEXT, "NG download");
    return 0;
}
