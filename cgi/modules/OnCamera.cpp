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

// The table is static and nothing else here refers to it, so this line is its only way out of the
// file: without it no row above could be reached from elsewhere. The table is named whole, with no
// count beside it, so a new page needs its row and no change here. The right stands in the row,
// not in the handler's name: /2023 and /2068 go to handlers named as getters and still ask for the
// camera right, and /2079, which is also named so, is the administrator's.
WEB_RES_MODULE(camera, web_res_camera, WEB_RES_ORDER_CAMERA)

// Each route divides by the whole record its printer reads. The lists take
// a reply shorter than one record as a list of none; a page of one record
// answers a short reply with its time-out answer at once.
static const cgi_reply_route camera_reply_route_rows[] = {
    bytes_route(req_reply_code(REQ_SEARCH_CAMERAS), 1, on_search_ipc_cb),
    bytes_route(req_reply_code(REQ_GET_CAMERA_LIST), 1, on_get_ipc_list_cb),
    record_route<int32_t>(req_reply_code(REQ_TEST_CAMERA), on_test_ipc_result_cb, PAGE_TEXT_ERROR),
    record_route<int32_t>(req_reply_code(REQ_SET_CAMERA_IP), on_modify_ipc_ip_cb, PAGE_JSON_ERROR),
    record_route<camera_http_param_reply>(req_reply_code(REQ_GET_IPC_PARAM),
                                          on_get_ipc_common_param_cb, PAGE_TEXT_ERROR),
    record_route<int32_t>(req_reply_code(REQ_SET_IPC_PARAM), on_set_ipc_common_param_cb,
                          PAGE_TEXT_ERROR),
    record_route<int32_t>(req_reply_code(REQ_TEST_CAMERA_PORT), on_test_ipc_result_cb,
                          PAGE_TEXT_ERROR),
    record_route<camera_ip_batch_result>(req_reply_code(REQ_GET_BATCH_IP_RESULT),
                                         on_get_modify_ip_result_cb, PAGE_JSON_ERROR),
    record_route<stream_params_reply>(req_reply_code(REQ_GET_STREAM_PARAMS), on_get_ipc_stream_cb),
    record_route<uint64_t>(req_reply_code(REQ_SET_STREAM_PARAMS), on_set_ipc_stream_cb),
    record_route<image_enhancement_reply>(req_reply_code(REQ_GET_IMAGE_ENHANCEMENT),
                                          on_get_ipc_ipcimage_enhancement_cb),
    // No request of the recorder asks for it: the setter does not wait.
    record_route<int32_t>(IMAGE_ENHANCEMENT_SET_REPLY, on_set_ipc_ipcimage_enhancement_cb),
    record_route<image_display_reply>(req_reply_code(REQ_GET_IMAGE_DISPLAY),
                                      on_get_ipc_ipcimage_display_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_IMAGE_DISPLAY), on_set_ipc_ipcimage_display_cb),
    record_route<ipc_areas_reply>(req_reply_code(REQ_GET_IPC_AREAS), on_get_ipc_areas_cb),
    record_route<ipc_schedule_reply>(req_reply_code(REQ_GET_IPC_SCHEDULE_A),
                                     on_get_ipc_schedule_a_cb),
    record_route<ipc_schedule_b_reply>(req_reply_code(REQ_GET_IPC_SCHEDULE_B),
                                       on_get_ipc_schedule_b_cb),
    record_route<ipc_schedule_reply>(req_reply_code(REQ_GET_IPC_SCHEDULE_C),
                                     on_get_ipc_schedule_c_cb),
    record_route<image_templates_req>(req_reply_code(REQ_GET_IMAGE_TEMPLATES),
                                      on_get_ipc_image_templates_cb),
    record_route<int32_t>(req_reply_code(REQ_GET_IPC_MODEL_TYPE), on_web_get_ipc_model_type_cb),
    record_route<channels_model_reply>(req_reply_code(REQ_GET_CHANNELS_MODEL),
                                       on_web_get_channels_model_cb),
    // Days as characters; no request of the recorder asks for it.
    record_route<record_days_str_reply>(RECORD_DAYS_STR_REPLY, on_search_record_days_str_cb),
    record_route<uint64_t>(req_reply_code(REQ_GET_MOTION_STATUS), on_web_get_motion_status_cb),
    record_route<record_days_reply>(req_reply_code(REQ_GET_RECORD_DAYS), on_search_record_days_cb),
    bytes_route(req_reply_code(REQ_GUI_COMMAND), 1, on_get_qt_cmd_result_cb),
    bytes_route(GUI_COMMAND_OTHER_REPLY, 1, on_get_qt_cmd_result_cb),
    bytes_route(req_reply_code(REQ_GET_CHIP_CODE), 1, on_get_get_chip_code_cb),
    record_route<ipc_upgrade_status_reply>(req_reply_code(REQ_UPGRADE_IPC_FROM_URL),
                                           on_upgrade_ipc_by_url_cb),
    record_route<int32_t>(req_reply_code(REQ_UPGRADE_IPC_FROM_FILE), on_upgrade_ipc_by_file_cb),
    record_route<ipc_upgrade_status_reply>(req_reply_code(REQ_GET_IPC_UPGRADE_STATUS),
                                           on_get_ipc_upgrade_status_cb),
    record_route<watermark_reply>(req_reply_code(REQ_GET_WATERMARK), on_cgi_get_watermark_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_WATERMARK), on_cgi_set_watermark_cb),
    record_route<event_stream>(req_reply_code(REQ_GET_EVENT_STREAM),
                               on_cgi_get_ipc_event_stream_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_EVENT_STREAM), on_cgi_set_ipc_event_stream_cb),
    record_route<lpr_night_mode_reply>(req_reply_code(REQ_GET_LPR_NIGHT_MODE),
                                       on_cgi_get_ipc_lpr_night_mode_cb),
    record_route<int32_t>(req_reply_code(REQ_GET_PTZ_SUPPORT), on_cgi_get_ptz_support_cb),
    record_route<int32_t>(req_reply_code(REQ_POS_CHANGED), on_cgi_set_pos_info_cb),
    bytes_route(req_reply_code(REQ_REPORT_BACKUP_CHANGED), 1, on_cgi_set_report_auto_backup_cb),
    record_route<int32_t>(req_reply_code(REQ_PEOPLECNT_CHANGED), on_cgi_set_peoplecnt_settings_cb),
    record_route<int32_t>(req_reply_code(REQ_PEOPLECNT_DB_RESET), on_cgi_set_peoplecnt_db_reset_cb),
    record_route<int32_t>(req_reply_code(REQ_PEOPLECNT_LIVEVIEW_RESET),
                          on_cgi_set_peoplecnt_liveview_reset_cb),
    record_route<int32_t>(req_reply_code(REQ_PEOPLECNT_ACTION_CHANGED),
                          on_cgi_set_peoplecnt_action_cb),
    record_route<channel_model_reply>(req_reply_code(REQ_GET_IPC_TYPE), on_cgi_get_ipc_type_cb),
    record_route<auto_tracking>(req_reply_code(REQ_GET_AUTO_TRACKING),
                                on_cgi_get_auto_tracking_status_cb),
    record_route<ipc_motion>(req_reply_code(REQ_GET_IPC_MOTION), on_get_ipc_motion_cb),
    bytes_route(req_reply_code(REQ_IPC_TYPE_QUERY), 1, on_ipc_type_query_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_IPC_MOTION), on_set_ipc_motion_cb),
    record_route<ipc_audio_reply>(req_reply_code(REQ_GET_IPC_AUDIO), on_cgi_get_ipc_audio_info_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_IPC_AUDIO), on_cgi_set_ipc_audio_info_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_AUTO_TRACKING),
                          on_cgi_set_auto_tracking_status_cb),
    record_route<ipc_system_info_reply>(req_reply_code(REQ_GET_IPC_SYSTEM_INFO),
                                        on_cgi_get_ipc_system_info_cb),
    record_route<ipc_custom_param_reply>(req_reply_code(REQ_GET_IPC_CUSTOM_PARAM),
                                         on_cgi_get_ipc_custom_param_cb),
    record_route<uint32_t>(req_reply_code(REQ_SET_FACE_CONFIG), on_cgi_set_face_config_cb),
};

// Pairs the rows with their count, taken from the array itself: the 53 rows above give 53, and a
// row added or removed changes the count at the next build. The division works only where the
// array's full type is visible, so this definition has to stay in the same file as the rows and
// below them. The rows have static storage, so the pointer kept here stays good for the life of
// the process. A const at namespace scope is private to its file unless an earlier declaration
// says extern.
const cgi_reply_routes camera_reply_routes = {
    camera_reply_route_rows, sizeof camera_reply_route_rows / sizeof camera_reply_route_rows[0]};

// The callback a camera page hands over with its request, and thereby the choice of the table its
// reply is looked up in. That choice matters because some reply codes stand in two modules: the
// reply to REQ_SET_IPC_PARAM goes to on_set_ipc_common_param_cb here but to on_set_ipc_common_cb
// through on_ptz_ipc_callback, and the reply to REQ_GET_PTZ_SUPPORT likewise has one printer here
// and another there. A page that passes the callback of another module gets that module's printer,
// or finds no row for its code.
int on_camera_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    // The value goes on undivided, because the division by the record size belongs to the matched
    // route; dividing here as well would count the records wrongly. On an int32_t route 8 bytes
    // are 2 records, and 3 bytes are none, which is the short reply the rows' answers are for. On
    // a bytes_route with unit 1 the same 3 bytes count as 3, so those printers receive a length
    // and must check it themselves before they read a structure from the payload.
    return cgi_dispatch_reply(camera_reply_routes, value, header, payload);
}
