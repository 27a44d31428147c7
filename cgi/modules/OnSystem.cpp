// The system module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "log_records.h"
#include "maintenance_records.h"
#include "page/page.h"
#include "req_codes.h"
#include "request/cgi_reply.h"
#include "system/system.h"
#include "system/vbopt.h"
#include "upgrade_records.h"

#include <cstring>

// Rows that change nothing but read live state need only a session; /1005,
// /1023 and /1024 write flags that every account must be able to clear.
static const web_res web_res_system[] = {
    {"/1000", on_user_login, WEB_PUBLIC},
    {"/1001", on_change_language, WEB_RIGHT_SETTINGS},
    {"/1002", on_get_log_info, WEB_SESSION},
    {"/1003", on_download_logfile, WEB_SESSION},
    {"/1004", on_restart_device, WEB_RIGHT_SHUTDOWN},
    {"/1005", on_get_restart_state, WEB_SESSION | WEB_REPAIRS},
    {"/1006", on_restore_device, WEB_ADMIN},
    {"/1007", on_export_config, WEB_ADMIN},
    {"/1008", on_import_config, WEB_ADMIN},
    {"/1009", on_get_system_info, WEB_SESSION},
    {"/1010", on_upgrade_system, WEB_ADMIN},
    {"/1011", on_clean_upgrade_files, WEB_SESSION},
    {"/1012", on_set_system_info, WEB_RIGHT_SETTINGS},
    {"/1013", on_download_config, WEB_ADMIN},
    {"/6070", on_get_user_list, WEB_SESSION},
    {"/6071", on_add_new_user, WEB_ADMIN},
    {"/6072", on_set_user_info, WEB_OWN_ACCOUNT},
    {"/6073", on_del_user_info, WEB_ADMIN},
    {"/6080", on_get_general_info, WEB_SESSION},
    {"/6081", on_set_general_info, WEB_RIGHT_SETTINGS},
    {"/1014", on_user_logout, WEB_SESSION | WEB_CHANGES},
    {"/1015", on_get_log_type_list, WEB_SESSION},
    {"/1016", on_get_auto_maintenance, WEB_SESSION},
    {"/1017", on_set_auto_maintenance, WEB_RIGHT_SETTINGS},
    {"/1018", on_user_login_from_mail, WEB_PUBLIC},
    {"/json", on_get_lang_json, WEB_PUBLIC},
    {"/1019", on_upload_ignored, WEB_RIGHT_SETTINGS},
    {"/vb.htm", on_http_option_request, WEB_SESSION | WEB_CHANGES},
    {"/oem", on_upload_oem, WEB_ADMIN},
    {"/dw.cgi", on_download_stub, WEB_SESSION},
    {"/ipc", on_set_camera_ip_batch, WEB_RIGHT_SETTINGS},
    {"/6074", on_get_oem_user_list, WEB_SESSION},
    {"/1030", on_get_upnp_info, WEB_SESSION},
    {"/1031", on_set_upnp_info, WEB_RIGHT_SETTINGS | WEB_STORES_NOTHING},
    {"/1021", on_get_log_details, WEB_SESSION},
    {"/1023", on_clear_fs_dbup_flag, WEB_SESSION | WEB_CHANGES},
    {"/1020", on_get_system_info, WEB_SESSION},
    {"/1022", on_check_download_log, WEB_SESSION},
    {"/6075", on_modify_poe_camera_pwd, WEB_RIGHT_SETTINGS},
    {"/6076", on_poe_camera_notify, WEB_RIGHT_SETTINGS},
    {"/6077", on_cgi_set_user_info, WEB_ADMIN},
    {"/1032", on_get_auto_reboot, WEB_SESSION},
    {"/1033", on_set_auto_reboot, WEB_RIGHT_SETTINGS},
    {"/6082", on_upgrade_camera, WEB_ADMIN},
    {"/6084", on_stop_upgrade_camera, WEB_ADMIN},
    {"/6083", on_start_upgrade_camera, WEB_ADMIN},
    {"/6085", on_get_online_upgrade, WEB_ADMIN},
    {"/6086", on_del_online_upgrade, WEB_ADMIN},
    {"/6087", on_check_nvr_online_upgrade, WEB_SESSION},
    {"/6088", on_nvr_online_upgrade, WEB_ADMIN},
    {"/6089", on_check_ipc_online_upgrade, WEB_SESSION},
    {"/1034", on_cgi_upgrade_system_init, WEB_ADMIN},
    {"/6300", on_get_access_filter, WEB_SESSION},
    {"/6301", on_set_access_filter, WEB_RIGHT_SETTINGS},
    {"/6310", on_export_diagnosis, WEB_ADMIN},
    {"/6311", on_download_diagnosis, WEB_ADMIN},
    {"/6320", on_get_audio_file_list, WEB_SESSION},
    {"/6321", on_upload_audio_file, WEB_RIGHT_SETTINGS},
    {"/6322", on_add_audio_file, WEB_RIGHT_SETTINGS},
    {"/6323", on_del_audio_file, WEB_RIGHT_SETTINGS},
    {"/6324", on_rename_audio_file, WEB_RIGHT_SETTINGS},
    {"/6325", on_audio_file_action, WEB_RIGHT_SETTINGS},
    {"/1024", on_clear_permission_update, WEB_SESSION | WEB_CHANGES},
};

// Registers the table under the module's name and order constant. Most paths are numbers, but
// /json, /vb.htm, /oem, /dw.cgi and /ipc are matched by name, and the numbers are not in order:
// /1014 follows /6081 and /1024 closes the table. Search the whole table before adding a path. The
// paths /1009 and /1020 share on_get_system_info, so a change to that handler shows on both. Three
// rows are WEB_PUBLIC: the two logins and /json; their handlers must not count on a session.
WEB_RES_MODULE(system, web_res_system, WEB_RES_ORDER_SYSTEM)

// Routes without a short answer end a short reply with the page's own error.
static const cgi_reply_route system_reply_route_rows[] = {
    record_route<online_upgrade_info>(req_reply_code(REQ_CHECK_ONLINE_UPGRADE),
                                      on_check_nvr_online_upgrade_cb, PAGE_JSON_ERROR),
    record_route<int32_t>(req_reply_code(REQ_DOWNLOAD_ONLINE_UPGRADE), on_get_online_upgrade_cb,
                          PAGE_JSON_ERROR),
    record_route<int32_t>(req_reply_code(REQ_DELETE_ONLINE_UPGRADE), on_del_online_upgrade_cb,
                          PAGE_JSON_ERROR),
    record_route<int32_t>(req_reply_code(REQ_CHANGE_POE_PASSWORD), on_modify_poe_camera_pwd_cb),
    record_route<camera_upgrade_reply>(req_reply_code(REQ_UPGRADE_CAMERA),
                                       on_start_upgrade_camera_cb, PAGE_JSON_ERROR),
    record_route<online_upgrade_block>(req_reply_code(REQ_CHECK_IPC_ONLINE_UPGRADE),
                                       on_check_ipc_online_upgrade_cb, PAGE_JSON_ERROR),
    record_route<sys_info_reply>(req_reply_code(REQ_GET_SYSTEM_INFO), on_get_system_info_cb),
    bytes_route(req_reply_code(REQ_GET_LOG_DETAIL), 1, on_log_web_get_log_detail_cb),
    record_route<log_export_reply>(req_reply_code(REQ_EXPORT_LOG), on_log_web_export_info_cb),
    record_route<log_search_reply>(req_reply_code(REQ_SEARCH_LOG), on_log_search_info_cb,
                                   {CGI_KIND_JSON, REPLY_ERROR_CAPS}),
    record_route<uint32_t>(req_reply_code(REQ_LOGIN_FROM_MAIL), on_user_login_from_mail_cb),
    bytes_route(req_reply_code(REQ_EXPORT_DIAGNOSIS), sizeof(diagnosis_reply_head),
                on_export_diagnosis_cb),
    record_route<alarm_audio_file>(req_reply_code(REQ_GET_AUDIO_FILES), on_get_audio_file_list_cb),
    record_route<uint32_t>(req_reply_code(REQ_ADD_AUDIO_FILE), on_add_audio_file_cb),
    record_route<uint32_t>(req_reply_code(REQ_DELETE_AUDIO_FILES), on_del_audio_file_cb),
    record_route<uint32_t>(req_reply_code(REQ_RENAME_AUDIO_FILE), on_rename_audio_file_cb),
    record_route<uint32_t>(req_reply_code(REQ_AUDIO_FILE_ACTION), on_audio_file_action_cb),
    record_route<int32_t>(req_reply_code(REQ_UPGRADE_FIRMWARE), on_upgrade_firmware_cb),
};

// Pairs the rows with their number, computed from the array so that it follows each added or
// removed route. Five rows pass PAGE_JSON_ERROR as the answer to a short reply, and the log search
// passes its own pair of JSON kind and REPLY_ERROR_CAPS. When adding a route, decide whether its
// page needs such an answer or whether the default error suits it.
const cgi_reply_routes system_reply_routes = {
    system_reply_route_rows, sizeof system_reply_route_rows / sizeof system_reply_route_rows[0]};

// The entry point for replies to this module's requests. It keeps no state of its own: value,
// header and payload go to the dispatcher as received, and the dispatcher's result goes back to
// the caller.
int on_system_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    // The table passed here must be the system module's own, since the reply codes are looked up
    // in it; a code routed only in another module's table has no row here.
    return cgi_dispatch_reply(system_reply_routes, value, header, payload);
}

// An upload that needs no handling: the request core removes the file.
int on_upload_ignored(char *)
{
    // Returns 0, the value handlers use for success, without reading the argument or writing an
    // answer of its own.
    return 0;
}

// Answers /dw.cgi with the same fixed text for each request. The argument is unnamed because
// nothing in it affects the answer, and no file is opened or sent.
int on_download_stub(char *)
{
    // The text is the whole answer, and the handler still returns 0, so the request counts as
    // handled and not as failed.
    reply_text("NG download");
    return 0;
}
