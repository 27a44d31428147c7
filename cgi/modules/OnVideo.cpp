// The video module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "dispatchreq.h"
#include "req_codes.h"
#include "video/video.h"

// Pages that only read need a session; the others change event actions.
static const web_res web_res_video[] = {
    {"/6160", on_set_ptz_params, WEB_RIGHT_EVENT},
    {"/6161", on_get_ptz_params, WEB_SESSION},
    {"/6162", on_delete_ptz_params, WEB_RIGHT_EVENT},
    {"/6163", on_update_ptz_params, WEB_RIGHT_EVENT},
    {"/6164", on_delete_ptz_params_batch, WEB_RIGHT_EVENT},
};

WEB_RES_MODULE(video, web_res_video, WEB_RES_ORDER_VIDEO)

// No page of the module prints a daemon reply yet: every reply is ignored.
const cgi_reply_routes video_reply_routes = {nullptr, 0};

int on_video_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(video_reply_routes, value, header, payload);
}
