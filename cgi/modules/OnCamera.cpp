// The camera module: its request table, registration and reply dispatcher.
#include "camera/camera.h"
#include "camera_records.h"
#include "cgi_ipc.h"
#include "cgi_reply.h"
#include "dispatchreq.h"
#include "req_codes.h"

// Rows that read (the list, a slot, the names, a search, a camera's own
// setting, the last batch's results) need only a session; every row that
// changes a slot or a camera needs the camera right.
static const web_res web_res_camera[] = {
    {"/2001", on_get_ipc_list, WEB_SESSION},
    {"/2003", on_set_ipc_info, WEB_RIGHT_CAMERA},
    {"/2004", on_add_ipc, WEB_RIGHT_CAMERA},
    {"/2005", on_delete_ipc, WEB_RIGHT_CAMERA},
    {"/2006", on_search_ipc, WEB_SESSION},
    {"/2007", on_get_ipc_list_ex, WEB_SESSION},
    {"/2000", on_get_ipc_info, WEB_SESSION},
    {"/2009", on_get_ipc_stream, WEB_SESSION},
    {"/2010", on_set_ipc_stream, WEB_RIGHT_CAMERA},
    {"/2011", on_modify_ipc_ip, WEB_RIGHT_CAMERA},
    {"/2012", on_get_ipc_names, WEB_SESSION},
    {"/2014", on_test_ipc, WEB_RIGHT_CAMERA},
    {"/2015", on_test_ipc_ex, WEB_RIGHT_CAMERA},
    {"/2017", on_set_ipc_user, WEB_RIGHT_CAMERA},
    {"/2023", on_get_ipc_common_param, WEB_SESSION},
    {"/2024", on_set_ipc_common_param, WEB_RIGHT_CAMERA},
    {"/2030", on_set_ipc_stream_batch, WEB_RIGHT_CAMERA},
    {"/2031", on_set_ipc_transport, WEB_RIGHT_CAMERA},
    {"/2032", on_modify_ipc_ip_batch, WEB_RIGHT_CAMERA},
    {"/2033", on_get_modify_ip_result, WEB_SESSION},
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
};

const cgi_reply_routes camera_reply_routes = {
    camera_reply_route_rows, sizeof camera_reply_route_rows / sizeof camera_reply_route_rows[0]};

int on_camera_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(camera_reply_routes, value, header, payload);
}
