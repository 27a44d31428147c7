// Single settings of a camera's own web interface, read and changed by the
// daemon on the camera's behalf.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_records.h"
#include "json_owner.h"
#include "page/ipc_param.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <cstring>

// The camera needs a moment after a change of its rate control.
#define RATE_CONTROL_PAUSE_MS 2000

// The request of a get (`get` true) or a set from the body's keys; false
// when a text is refused.
static bool take_ipc_param(json_object *req, camera_http_param_req &param, bool get)
{
    char pagename[sizeof param.pagename] = "";
    char httpname[sizeof param.httpname] = "";
    char key[sizeof param.key] = "";
    char value[sizeof param.value] = "";
    if (on_cgi_get_string_from_json(req, "pagename", pagename, sizeof pagename) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(req, "httpname", httpname, sizeof httpname) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(req, "key", key, sizeof key) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(req, "value", value, sizeof value) == CGI_TEXT_REFUSED)
        return false;
    cgi_fill_ipc_param(param, cgi_json_member_int(req, "id"), pagename, httpname, key, value, get);
    return true;
}

int on_get_ipc_common_param(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    camera_http_param_req param;
    if (!take_ipc_param(req.get(), param, true))
        return -1;
    page_exchange(on_camera_ipc_callback, REQ_GET_IPC_PARAM, &param, sizeof param, PAGE_TEXT_ERROR);
    return 0;
}

void on_get_ipc_common_param_cb(int count, const void *payload)
{
    page_print_record<camera_http_param_reply>(count, payload, [](const camera_http_param_reply &r) {
        JsonPtr reply(json_object_new_object());
        cgi_json_add_int(reply.get(), "id", r.id);
        json_object_object_add(reply.get(), "pagename", json_field(r.pagename));
        json_object_object_add(reply.get(), "httpname", json_field(r.httpname));
        json_object_object_add(reply.get(), "key", json_field(r.key));
        json_object_object_add(reply.get(), "value", json_field(r.value));
        reply_json(reply.get());
    });
}

int on_set_ipc_common_param(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    camera_http_param_req param;
    if (!take_ipc_param(req.get(), param, false))
        return -1;
    if (strcmp(param.key, "ratecontrol1") == 0 || strcmp(param.key, "ratecontrol2") == 0)
        sysroot_sleep_ms(RATE_CONTROL_PAUSE_MS);
    page_exchange(on_camera_ipc_callback, REQ_SET_IPC_PARAM, &param, sizeof param, PAGE_TEXT_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_ok_or_error.
void on_set_ipc_common_param_cb(int count, const void *payload)
{
    camera_print_ok_or_error(count, payload);
}
