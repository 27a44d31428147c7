// The status module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "link/cgi_ipc.h"
#include "req_codes.h"
#include "status/status.h"
#include "status_records.h"

// Status pages only read and need a session; a packet capture hands out the
// network's traffic and its download deletes files: the administrator.
static const web_res web_res_status[] = {
    {"/8000", on_get_network_status, WEB_SESSION},
    {"/8001", on_get_network_speed, WEB_SESSION},
    {"/8002", on_get_camera_status, WEB_SESSION},
    {"/8003", on_get_event_status, WEB_SESSION},
    {"/8004", on_status_noop, WEB_SESSION},
    {"/8005", on_start_packet_capture, WEB_ADMIN},
    {"/8006", on_stop_packet_capture, WEB_ADMIN},
    {"/8007", on_download_packet_capture, WEB_ADMIN},
    {"/8008", on_get_disk_summary, WEB_SESSION},
    {"/8009", on_get_vca_support_all, WEB_SESSION},
    {"/8010", on_get_group_status, WEB_SESSION},
    {"/8011", on_cgi_get_online_user_status, WEB_SESSION},
};

WEB_RES_MODULE(status, web_res_status, WEB_RES_ORDER_STATUS)

// The single-record replies (events, disk totals, analytics support) route
// with their whole record's size: a shorter one ends the wait and the page
// writes its JSON error, as a list reply without one whole record does.
static const cgi_reply_route status_reply_route_rows[] = {
    record_route<camera_status_reply>(req_reply_code(REQ_GET_CAMERA_STATUS),
                                      on_get_camera_status_cb),
    record_route<netif_status_reply>(req_reply_code(REQ_GET_NETIF_STATUS),
                                     on_get_network_status_cb),
    record_route<netif_speed_reply>(req_reply_code(REQ_GET_NETIF_SPEED), on_get_network_speed_cb),
    record_route<event_status_reply>(req_reply_code(REQ_GET_EVENT_STATUS), on_get_event_status_cb),
    record_route<disk_summary_reply>(req_reply_code(REQ_GET_DISK_SUMMARY), on_get_disk_summary_cb),
    record_route<vca_support_all_reply>(req_reply_code(REQ_GET_VCA_SUPPORT_ALL),
                                        on_get_vca_support_all_cb),
    record_route<online_user_reply>(req_reply_code(REQ_GET_ONLINE_USERS),
                                    on_cgi_get_online_user_status_cb),
};

const cgi_reply_routes status_reply_routes = {
    status_reply_route_rows, sizeof status_reply_route_rows / sizeof status_reply_route_rows[0]};

int on_status_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(status_reply_routes, value, header, payload);
}
