// The alarm module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "alarm/alarm.h"
#include "alarm_records.h"
#include "link/cgi_ipc.h"
#include "req_codes.h"

// Pages that only read need a session; every other page changes alarm
// settings or switches an output.
static const web_res web_res_alarm[] = {
    {"/6020", on_get_alarm_outputs, WEB_SESSION},
    {"/6021", on_get_alarm_output, WEB_SESSION},
    {"/6022", on_set_alarm_output, WEB_RIGHT_EVENT},
    {"/6060", on_get_alarm_inputs, WEB_SESSION},
    {"/6061", on_get_alarm_input, WEB_SESSION},
    {"/6062", on_set_alarm_input, WEB_RIGHT_EVENT},
    {"/6063", on_set_alarm_input_name, WEB_RIGHT_EVENT},
    {"/6064", on_set_alarm_input_info, WEB_RIGHT_EVENT},
    {"/6023", on_set_alarm_output_state, WEB_RIGHT_EVENT},
    {"/6032", on_get_all_alarmout_names, WEB_SESSION},
    {"/6024", on_get_camera_alarm_input, WEB_SESSION},
    {"/6025", on_set_camera_alarm_input, WEB_RIGHT_EVENT},
    {"/6026", on_get_nvr_alarm_input, WEB_SESSION},
    {"/6027", on_set_nvr_alarm_input, WEB_RIGHT_EVENT},
    {"/6028", on_get_camera_alarm_output, WEB_SESSION},
    {"/6029", on_set_camera_alarm_output, WEB_RIGHT_EVENT},
    {"/6033", on_set_camera_alarm_output_state, WEB_RIGHT_EVENT},
    {"/6034", on_get_all_alarmin_names, WEB_SESSION},
};

WEB_RES_MODULE(alarm, web_res_alarm, WEB_RES_ORDER_ALARM)

// A short reply ends the wait; the page then writes its JSON error.
static const cgi_reply_route alarm_reply_route_rows[] = {
    record_route<camera_alarm_out_reply>(req_reply_code(REQ_GET_CAMERA_ALARMOUT),
                                         on_get_camera_alarm_output_cb),
    record_route<camera_alarm_in_reply>(req_reply_code(REQ_GET_CAMERA_ALARMIN),
                                        on_get_camera_alarm_input_cb),
};

const cgi_reply_routes alarm_reply_routes = {
    alarm_reply_route_rows, sizeof alarm_reply_route_rows / sizeof alarm_reply_route_rows[0]};

int on_alarm_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(alarm_reply_routes, value, header, payload);
}
