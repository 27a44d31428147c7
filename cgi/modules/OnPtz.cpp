// The PTZ module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "link/cgi_ipc.h"
#include "ptz/ptz.h"
#include "ptz_records.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

// Rows that only read need a session; steering and every change of a PTZ
// setting need the camera right.
static const web_res web_res_ptz[] = {
    {"/5000", on_send_ptz_cmd, WEB_RIGHT_LIVE_VIEW},
    {"/5001", on_preset_op, WEB_RIGHT_CAMERA | WEB_STORES_NOTHING},
    {"/6050", on_get_ptzport_info, WEB_SESSION},
    {"/6051", on_set_ptzport_info, WEB_RIGHT_CAMERA},
    {"/6052", on_get_ptzsupport_info, WEB_SESSION},
    {"/6053", on_get_ptz_speed, WEB_SESSION},
    {"/6054", on_set_ptz_speed, WEB_RIGHT_CAMERA},
    {"/6056", on_set_fish_ptz_tour_set, WEB_RIGHT_CAMERA},
    {"/6055", on_set_ptz_tour_set, WEB_RIGHT_CAMERA},
    {"/6057", on_set_ptz_tour_clear, WEB_RIGHT_CAMERA},
    {"/5002", on_set_ptz_tour_run, WEB_RIGHT_LIVE_VIEW},
    {"/5003", on_set_ptz_tour_stop, WEB_RIGHT_LIVE_VIEW},
    {"/5004", on_set_ptz_pattern, WEB_RIGHT_CAMERA},
    {"/5005", on_get_ptz_info, WEB_SESSION},
    {"/5006", on_set_ptz_preset_call, WEB_RIGHT_LIVE_VIEW},
    {"/5007", on_set_ptz_zomm, WEB_RIGHT_LIVE_VIEW},
    {"/5008", on_set_ipc_speed, WEB_RIGHT_CAMERA},
    {"/5009", on_cgi_set_ptz_control, WEB_RIGHT_LIVE_VIEW},
    {"/5010", on_cgi_get_led_status, WEB_SESSION},
    {"/5011", on_cgi_get_ptz_basic, WEB_SESSION},
    {"/5012", on_cgi_set_ptz_basic, WEB_RIGHT_CAMERA},
};

// By their rows /5000, /5002, /5003, /5006, /5007 and /5009 ask for the live-view right, and the
// other changing rows for the camera right; /5001 adds the mark that it stores nothing. The /6050
// to /6057 rows lie inside the number range of the alarm module, which uses /6020 to /6064, so a
// new path has to be free in both tables.
WEB_RES_MODULE(ptz, web_res_ptz, WEB_RES_ORDER_PTZ)

// A PTZ information reply without its record is answered as the camera's
// error, not as a time-out.
static constexpr page_answer ptz_info_error = {CGI_KIND_JSON, "{ \"status\": \"Error\" }"};

// The type in each row has to be the one its printer reads, since it sets how many bytes make up
// one record. The optional last argument is what the page answers when the reply holds no whole
// record, and it varies with the page: text for the camera parameter, JSON for control and LED
// status. Both information requests, fisheye or not, share record, printer and error, so they have
// to change together.
static const cgi_reply_route ptz_reply_route_rows[] = {
    record_route<int32_t>(req_reply_code(REQ_GET_PTZ_SUPPORT), on_ip_ptzsupport_cb),
    record_route<ptz_info_reply>(req_reply_code(REQ_GET_PTZ_INFO), on_ptz_reply_info,
                                 ptz_info_error),
    record_route<ptz_info_reply>(req_reply_code(REQ_GET_FISHEYE_PTZ_INFO), on_ptz_reply_info,
                                 ptz_info_error),
    record_route<ptz_basic_req>(req_reply_code(REQ_GET_PTZ_BASIC), on_cgi_get_ptz_basic_cb),
    record_route<uint32_t>(req_reply_code(REQ_SET_PTZ_BASIC), on_cgi_set_ptz_basic_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_IPC_PARAM), on_set_ipc_common_cb, PAGE_TEXT_ERROR),
    record_route<int32_t>(req_reply_code(REQ_SET_PTZ_CONTROL), on_cgi_set_ptz_control_cb,
                          PAGE_JSON_ERROR),
    record_route<ptz_led_status_reply>(req_reply_code(REQ_GET_PTZ_LED_STATUS),
                                       on_cgi_get_led_status_cb, PAGE_JSON_ERROR),
};

// The count is computed from the array, 8 rows now, and so cannot fall out of step with it.
const cgi_reply_routes ptz_reply_routes = {
    ptz_reply_route_rows, sizeof ptz_reply_route_rows / sizeof ptz_reply_route_rows[0]};

// For PTZ pages only: the replies to REQ_GET_PTZ_SUPPORT and REQ_SET_IPC_PARAM have rows in the
// camera module as well, with other printers, and it is the callback given with the request that
// decides between them.
int on_ptz_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(ptz_reply_routes, value, header, payload);
}
