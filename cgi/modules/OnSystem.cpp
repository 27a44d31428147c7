// The system module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "cgi_reply.h"
#include "dispatchreq.h"
#include "kxdb.h"
#include "req_codes.h"
#include "log_records.h"
#include "sys_info_reply.h"
#include "system/system.h"
#include "upgrade_records.h"
#include "vbopt.h"

#include <cstring>

static const web_res web_res_system[] = {
    {"/1000", on_user_login},
    {"/1001", on_change_language},
    {"/1002", on_get_log_info},
    {"/1003", on_download_logfile},
    {"/1004", on_restart_device},
    {"/1005", on_get_restart_state},
    {"/1006", on_restore_device},
    {"/1007", on_export_config},
    {"/1008", on_import_config},
    {"/1009", on_get_system_info},
    {"/1010", on_upgrade_system},
    {"/1011", on_clean_upgrade_files},
    {"/1012", on_set_system_info},
    {"/1013", on_download_config},
    {"/6070", on_get_user_list},
    {"/6071", on_add_new_user},
    {"/6072", on_set_user_info},
    {"/6073", on_del_user_info},
    {"/6080", on_get_general_info},
    {"/6081", on_set_general_info},
    {"/1014", on_user_logout},
    {"/1015", on_get_log_type_list},
    {"/1016", on_get_auto_maintenance},
    {"/1017", on_set_auto_maintenance},
    {"/1018", on_user_login_from_mail},
    {"/json", on_get_lang_json},
    {"/1019", on_upload_ignored},
    {"/vb.htm", on_http_option_request},
    {"/oem", on_upload_oem},
    {"/dw.cgi", on_download_stub},
    {"/ipc", on_set_camera_ip_batch},
    {"/6074", on_get_oem_user_list},
    {"/1030", on_get_upnp_info},
    {"/1031", on_set_upnp_info},
    {"/1021", on_get_log_details},
    {"/1023", on_clear_fs_dbup_flag},
    {"/1020", on_get_system_info},
    {"/1022", on_check_download_log},
    {"/6075", on_modify_poe_camera_pwd},
    {"/6076", on_poe_camera_notify},
    {"/6077", on_cgi_set_user_info},
    {"/1032", on_get_auto_reboot},
    {"/1033", on_set_auto_reboot},
    {"/6082", on_upgrade_camera},
    {"/6084", on_stop_upgrade_camera},
    {"/6083", on_start_upgrade_camera},
    {"/6085", on_get_online_upgrade},
    {"/6086", on_del_online_upgrade},
    {"/6087", on_check_nvr_online_upgrade},
    {"/6088", on_nvr_online_upgrade},
    {"/6089", on_check_ipc_online_upgrade},
    {"/1034", on_cgi_upgrade_system_init},
    {"/6300", on_get_access_filter},
    {"/6301", on_set_access_filter},
    {"/6310", on_export_diagnosis},
    {"/6311", on_download_diagnosis},
    {"/6320", on_get_audio_file_list},
    {"/6321", on_upload_audio_file},
    {"/6322", on_add_audio_file},
    {"/6323", on_del_audio_file},
    {"/6324", on_rename_audio_file},
    {"/6325", on_audio_file_action},
    {"/1024", on_clear_permission_update},
};

WEB_RES_MODULE(system, web_res_system, WEB_RES_ORDER_SYSTEM)

// Record size 0: the printer gets the byte length and reads within it.
static const cgi_reply_route system_reply_routes[] = {
    {req_reply_code(REQ_CHECK_ONLINE_UPGRADE), sizeof(online_upgrade_info), on_check_nvr_online_upgrade_cb},
    {req_reply_code(REQ_DOWNLOAD_ONLINE_UPGRADE), sizeof(int32_t), on_get_online_upgrade_cb},
    {req_reply_code(REQ_DELETE_ONLINE_UPGRADE), sizeof(int32_t), on_del_online_upgrade_cb},
    {req_reply_code(REQ_CHANGE_POE_PASSWORD), 0, on_modify_poe_camera_pwd_cb},
    {req_reply_code(REQ_UPGRADE_CAMERA), sizeof(camera_upgrade_reply), on_start_upgrade_camera_cb},
    {req_reply_code(REQ_CHECK_IPC_ONLINE_UPGRADE), ONLINE_UPGRADE_BLOCK_SIZE, on_check_ipc_online_upgrade_cb},
    {req_reply_code(REQ_GET_SYSTEM_INFO), sizeof(sys_info_reply), on_get_system_info_cb},
    {req_reply_code(REQ_GET_LOG_DETAIL), 0, on_log_web_get_log_detail_cb},
    {req_reply_code(REQ_EXPORT_LOG), sizeof(log_export_reply), on_log_web_export_info_cb},
    {req_reply_code(REQ_SEARCH_LOG), sizeof(log_search_reply), on_log_search_info_cb},
    {req_reply_code(REQ_LOGIN_FROM_MAIL), 4, on_user_login_from_mail_cb},
    {req_reply_code(REQ_EXPORT_DIAGNOSIS), 0, on_export_diagnosis_cb},
    {req_reply_code(REQ_GET_AUDIO_FILES), sizeof(alarm_audio_file), on_get_audio_file_list_cb},
    {req_reply_code(REQ_ADD_AUDIO_FILE), sizeof(int32_t), on_add_audio_file_cb},
    {req_reply_code(REQ_DELETE_AUDIO_FILES), sizeof(int32_t), on_del_audio_file_cb},
    {req_reply_code(REQ_RENAME_AUDIO_FILE), sizeof(int32_t), on_rename_audio_file_cb},
    {req_reply_code(REQ_AUDIO_FILE_ACTION), sizeof(int32_t), on_audio_file_action_cb},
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
