// The camera module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "camera/camera.h"
#include "camera_feature_records.h"
#include "camera_image_records.h"
#include "camera_info_records.h"
#include "camera_records.h"
#include "camera_upgrade_records.h"
#include "link/cgi_ipc.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

// Rows that read (the list, a slot, the names, a search, a camera's own
// Rows that read (the list, a slot, the names, a search, a camera's own
// setting, the last batch's results, image settings, information) need only
// a session; every row that changes a slot or a camera needs the camera
// right, the event schedules and the point-of-sale sources the event right,
// people counting, its report backups and face capture the analytics right.
// Camera firmware upgrades and the commands to the local display program are
// the administrator's.
static const web_res web_res_camera[] = {
    {"/2001", on_get_ipc_list, WEB_SESSION},
    {"/2003", on_set_ipc_info, WEB_RIGHT_CAMERA},
    {"/2004", on_add_ipc, WEB_RIGHT_CAMERA},
    {"/2005", on_delete_ipc, WEB_RIGHT_CAMERA},
    {"/2006", on_search_ipc, WEB_SESSION},
    {"/2007", on_get_ipc_list_ex, WEB_SESSION},
    {"/2008", on_get_ipc_protocols, WEB_SESSION},
    {"/2000", on_get_ipc_info, WEB_SESSION},
    {"/2009", on_get_ipc_stream, WEB_SESSION},
    {"/2010", on_set_ipc_stream, WEB_RIGHT_CAMERA},
    {"/2011", on_modify_ipc_ip, WEB_RIGHT_CAMERA},
    {"/2012", on_get_ipc_names, WEB_SESSION},
    {"/2013", on_search_record_days, WEB_SESSION},
    {"/2014", on_test_ipc, WEB_RIGHT_CAMERA},
    {"/2015", on_test_ipc_ex, WEB_RIGHT_CAMERA},
    {"/2018", on_get_max_poe_num, WEB_SESSION},
    {"/2016", on_get_poe_password, WEB_SESSION},
    {"/2017", on_set_ipc_user, WEB_RIGHT_CAMERA},
    {"/2019", on_get_ipc_ipcimage_enhancement, WEB_SESSION},
    {"/2020", on_set_ipc_ipcimage_enhancement, WEB_RIGHT_CAMERA},
    {"/2021", on_get_ipc_ipcimage_display, WEB_SESSION},
    {"/2022", on_set_ipc_ipcimage_display, WEB_RIGHT_CAMERA},
    {"/2023", on_get_ipc_common_param, WEB_RIGHT_CAMERA},
    {"/2024", on_set_ipc_common_param, WEB_RIGHT_CAMERA},
    {"/2025", on_web_get_ipc_model_type, WEB_SESSION},
    {"/2026", on_web_sendto_qt_cmd, WEB_ADMIN},
    {"/2027", on_web_get_chip_code, WEB_SESSION},
    {"/2028", on_web_get_motion_status, WEB_SESSION},
    {"/2029", on_web_get_channels_model, WEB_SESSION},
    {"/2030", on_set_ipc_stream_batch, WEB_RIGHT_CAMERA},
    {"/2031", on_set_ipc_transport, WEB_RIGHT_CAMERA},
    {"/2032", on_modify_ipc_ip_batch, WEB_RIGHT_CAMERA},
    {"/2033", on_get_modify_ip_result, WEB_SESSION},
    {"/2034", on_get_have_ipv6, WEB_SESSION},
    {"/2035", on_get_event_schedules, WEB_SESSION},
    {"/2036", on_set_event_schedules, WEB_RIGHT_EVENT},
    {"/2037", on_get_ipc_image_templates, WEB_SESSION},
    {"/2038", on_set_ipc_image_template, WEB_RIGHT_CAMERA},
    {"/2039", on_get_ipc_areas, WEB_SESSION},
    {"/2040", on_set_ipc_areas, WEB_RIGHT_CAMERA},
    {"/2041", on_get_ipc_schedule_a, WEB_SESSION},
    {"/2042", on_set_ipc_schedule_a, WEB_RIGHT_CAMERA},
    {"/2043", on_get_ipc_schedule_b, WEB_SESSION},
    {"/2044", on_set_ipc_schedule_b, WEB_RIGHT_CAMERA},
    {"/2045", on_get_ipc_schedule_c, WEB_SESSION},
    {"/2046", on_set_ipc_schedule_c, WEB_RIGHT_CAMERA},
    {"/2047", on_set_ipc_image_templates, WEB_RIGHT_CAMERA},
    {"/2050", on_set_ipc_area_id, WEB_RIGHT_CAMERA},
    {"/2048", on_set_ipc_exposure, WEB_RIGHT_CAMERA},
    {"/2049", on_get_ipc_exposure, WEB_SESSION},
    {"/2051", on_get_ipc_motion, WEB_SESSION},
    {"/2052", on_set_ipc_motion, WEB_RIGHT_CAMERA},
    {"/2053", on_ipc_type_query, WEB_SESSION},
    {"/2054", on_cgi_get_auto_tracking_status, WEB_SESSION},
    {"/2055", on_cgi_set_auto_tracking_status, WEB_RIGHT_CAMERA},
    {"/2056", on_cgi_get_ptz_support, WEB_SESSION},
    {"/2057", on_cgi_get_ipc_type, WEB_SESSION},
    {"/2058", on_cgi_get_watermark, WEB_SESSION},
    {"/2059", on_cgi_set_watermark, WEB_RIGHT_CAMERA},
    {"/2060", on_cgi_get_ipc_event_stream, WEB_SESSION},
    {"/2061", on_cgi_set_ipc_event_stream, WEB_RIGHT_CAMERA},
    {"/2062", on_cgi_get_ipc_lpr_night_mode, WEB_SESSION},
    {"/2063", on_cgi_get_ipc_audio_info, WEB_SESSION},
    {"/2064", on_cgi_set_ipc_audio_info, WEB_RIGHT_CAMERA},
    {"/2065", on_cgi_get_ipc_system_info, WEB_SESSION},
    {"/2066", on_cgi_get_peoplecnt_settings, WEB_SESSION},
    {"/2068", on_cgi_get_ipc_custom_param, WEB_RIGHT_CAMERA},
    {"/2067", on_cgi_set_peoplecnt_settings, WEB_RIGHT_SMART_ANALYSIS},
    {"/2069", on_cgi_get_peoplecnt_action, WEB_SESSION},
    {"/2070", on_cgi_set_peoplecnt_action, WEB_RIGHT_SMART_ANALYSIS},
    {"/2071", on_cgi_set_peoplecnt_db_reset, WEB_RIGHT_SMART_ANALYSIS},
    {"/2072", on_cgi_set_peoplecnt_liveview_reset, WEB_RIGHT_SMART_ANALYSIS},
    {"/2073", on_cgi_get_pos_info, WEB_SESSION},
    {"/2074", on_cgi_set_pos_info, WEB_RIGHT_EVENT},
    {"/2075", on_cgi_get_report_auto_backup, WEB_SESSION},
    {"/2076", on_cgi_set_report_auto_backup, WEB_RIGHT_SMART_ANALYSIS},
    {"/2077", on_cgi_set_face_config, WEB_RIGHT_SMART_ANALYSIS},
    {"/2078", on_upgrade_ipc_by_file, WEB_ADMIN},
    {"/2079", on_get_ipc_upgrade_status, WEB_ADMIN},
    {"/2080", on_upgrade_ipc_by_url, WEB_ADMIN},
    {"/2081", on_stop_ipc_upgrade, WEB_ADMIN},
    {"/2082", on_ipc_upgrade_ack, WEB_ADMIN},
};

WEB_RES_MODULE(camera, web_res_camera, WEB_RES_ORDER_CAMERA)

// Each route divides by the whole record its printer reads. The lists take
// a reply shorter than one record as a list of none; a page of one record
// answers a short reply with its time-out answer at once.
static const cgi_reply_route camera_reply_route_rows[] = {
    {req_reply_code(REQ_SEARCH_CAMERAS), 1, on_search_ipc_cb, CGI_ROUTE_BYTES},
    {req_reply_code(REQ_GET_CAMERA_LIST), 1, on_get_ipc_list_cb, CGI_ROUTE_BYTES},
    {req_reply_code(REQ_TEST_CAMERA), sizeof(int32_t), on_test_ipc_result_cb, 0, PAGE_TEXT_ERROR},
    {req_reply_code(REQ_SET_CAMERA_IP), sizeof(int32_t), on_modify_ipc_ip_cb, 0, PAGE_JSON_ERROR},
    {req_reply_code(REQ_GET_IPC_PARAM), sizeof(camera_http_param_reply), on_get_ipc_common_param_cb,
     0, PAGE_TEXT_ERROR},
    {req_reply_code(REQ_SET_IPC_PARAM), sizeof(int32_t), on_set_ipc_common_param_cb, 0,
     PAGE_TEXT_ERROR},
    {req_reply_code(REQ_TEST_CAMERA_PORT), sizeof(int32_t), on_test_ipc_result_cb, 0,
     PAGE_TEXT_ERROR},
    {req_reply_code(REQ_GET_BATCH_IP_RESULT), sizeof(camera_ip_batch_result),
     on_get_modify_ip_result_cb, 0, PAGE_JSON_ERROR},
    {req_reply_code(REQ_GET_STREAM_PARAMS), sizeof(stream_params_reply), on_get_ipc_stream_cb},
    {req_reply_code(REQ_SET_STREAM_PARAMS), sizeof(uint64_t), on_set_ipc_stream_cb},
    {req_reply_code(REQ_GET_IMAGE_ENHANCEMENT), sizeof(image_enhancement_reply),
     on_get_ipc_ipcimage_enhancement_cb},
    // No request of the recorder asks for it: the setter does not wait.
    {IMAGE_ENHANCEMENT_SET_REPLY, sizeof(int32_t), on_set_ipc_ipcimage_enhancement_cb},
    {req_reply_code(REQ_GET_IMAGE_DISPLAY), sizeof(image_display_reply), on_get_ipc_ipcimage_display_cb},
    {req_reply_code(REQ_SET_IMAGE_DISPLAY), sizeof(int32_t), on_set_ipc_ipcimage_display_cb},
    {req_reply_code(REQ_GET_IPC_AREAS), sizeof(ipc_areas_reply), on_get_ipc_areas_cb},
    {req_reply_code(REQ_GET_IPC_SCHEDULE_A), sizeof(ipc_schedule_reply), on_get_ipc_schedule_a_cb},
    {req_reply_code(REQ_GET_IPC_SCHEDULE_B), sizeof(ipc_schedule_b_reply), on_get_ipc_schedule_b_cb},
    {req_reply_code(REQ_GET_IPC_SCHEDULE_C), sizeof(ipc_schedule_reply), on_get_ipc_schedule_c_cb},
    {req_reply_code(REQ_GET_IMAGE_TEMPLATES), sizeof(image_templates_req),
     on_get_ipc_image_templates_cb},
    {req_reply_code(REQ_GET_IPC_MODEL_TYPE), sizeof(int32_t), on_web_get_ipc_model_type_cb},
    {req_reply_code(REQ_GET_CHANNELS_MODEL), sizeof(channels_model_reply), on_web_get_channels_model_cb},
    // Days as characters; no request of the recorder asks for it.
    {RECORD_DAYS_STR_REPLY, sizeof(record_days_str_reply), on_search_record_days_str_cb},
    {req_reply_code(REQ_GET_MOTION_STATUS), sizeof(uint64_t), on_web_get_motion_status_cb},
    {req_reply_code(REQ_GET_RECORD_DAYS), sizeof(record_days_reply), on_search_record_days_cb},
    {req_reply_code(REQ_GUI_COMMAND), 1, on_get_qt_cmd_result_cb, CGI_ROUTE_BYTES},
    {GUI_COMMAND_OTHER_REPLY, 1, on_get_qt_cmd_result_cb, CGI_ROUTE_BYTES},
    {req_reply_code(REQ_GET_CHIP_CODE), 1, on_get_get_chip_code_cb, CGI_ROUTE_BYTES},
    {req_reply_code(REQ_UPGRADE_IPC_FROM_URL), sizeof(ipc_upgrade_status_reply),
     on_upgrade_ipc_by_url_cb},
    {req_reply_code(REQ_UPGRADE_IPC_FROM_FILE), sizeof(int32_t), on_upgrade_ipc_by_file_cb},
    {req_reply_code(REQ_GET_IPC_UPGRADE_STATUS), sizeof(ipc_upgrade_status_reply),
     on_get_ipc_upgrade_status_cb},
    {req_reply_code(REQ_GET_WATERMARK), sizeof(watermark_reply), on_cgi_get_watermark_cb},
    {req_reply_code(REQ_SET_WATERMARK), sizeof(int32_t), on_cgi_set_watermark_cb},
    {req_reply_code(REQ_GET_EVENT_STREAM), sizeof(event_stream), on_cgi_get_ipc_event_stream_cb},
    {req_reply_code(REQ_SET_EVENT_STREAM), sizeof(int32_t), on_cgi_set_ipc_event_stream_cb},
    {req_reply_code(REQ_GET_LPR_NIGHT_MODE), sizeof(lpr_night_mode_reply),
     on_cgi_get_ipc_lpr_night_mode_cb},
    {req_reply_code(REQ_GET_PTZ_SUPPORT), sizeof(int32_t), on_cgi_get_ptz_support_cb},
    {req_reply_code(REQ_POS_CHANGED), sizeof(int32_t), on_cgi_set_pos_info_cb},
    {req_reply_code(REQ_REPORT_BACKUP_CHANGED), 1, on_cgi_set_report_auto_backup_cb, CGI_ROUTE_BYTES},
    {req_reply_code(REQ_PEOPLECNT_CHANGED), sizeof(int32_t), on_cgi_set_peoplecnt_settings_cb},
    {req_reply_code(REQ_PEOPLECNT_DB_RESET), sizeof(int32_t), on_cgi_set_peoplecnt_db_reset_cb},
    {req_reply_code(REQ_PEOPLECNT_LIVEVIEW_RESET), sizeof(int32_t), on_cgi_set_peoplecnt_liveview_reset_cb},
    {req_reply_code(REQ_PEOPLECNT_ACTION_CHANGED), sizeof(int32_t), on_cgi_set_peoplecnt_action_cb},
    {req_reply_code(REQ_GET_IPC_TYPE), sizeof(channel_model_reply), on_cgi_get_ipc_type_cb},
    {req_reply_code(REQ_GET_AUTO_TRACKING), sizeof(auto_tracking), on_cgi_get_auto_tracking_status_cb},
    {req_reply_code(REQ_GET_IPC_MOTION), sizeof(ipc_motion), on_get_ipc_motion_cb},
    {req_reply_code(REQ_IPC_TYPE_QUERY), 1, on_ipc_type_query_cb, CGI_ROUTE_BYTES},
    {req_reply_code(REQ_SET_IPC_MOTION), sizeof(int32_t), on_set_ipc_motion_cb},
    {req_reply_code(REQ_GET_IPC_AUDIO), sizeof(ipc_audio_reply), on_cgi_get_ipc_audio_info_cb},
    {req_reply_code(REQ_SET_IPC_AUDIO), sizeof(int32_t), on_cgi_set_ipc_audio_info_cb},
    {req_reply_code(REQ_SET_AUTO_TRACKING), sizeof(int32_t), on_cgi_set_auto_tracking_status_cb},
    {req_reply_code(REQ_GET_IPC_SYSTEM_INFO), sizeof(ipc_system_info_reply),
     on_cgi_get_ipc_system_info_cb},
    {req_reply_code(REQ_GET_IPC_CUSTOM_PARAM), sizeof(ipc_custom_param_reply),
     on_cgi_get_ipc_custom_param_cb},
    {req_reply_code(REQ_SET_FACE_CONFIG), sizeof(int32_t), on_cgi_set_face_config_cb},
};

const cgi_reply_routes camera_reply_routes = {
    camera_reply_route_rows, sizeof camera_reply_route_rows / sizeof camera_reply_route_rows[0]};

int on_camera_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(camera_reply_routes, value, header, payload);
}
