// The system module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "cgi_reply.h"
#include "dispatchreq.h"
#include "req_codes.h"
#include "system/system.h"

#include <cstring>

static const web_res web_res_system[] = {
    {"/1000", on_user_login},
    {"/6070", on_get_user_list},
    {"/6071", on_add_new_user},
    {"/6072", on_set_user_info},
    {"/6073", on_del_user_info},
    {"/1014", on_user_logout},
    {"/1018", on_user_login_from_mail},
    {"/1019", on_upload_ignored},
    {"/dw.cgi", on_download_stub},
    {"/6074", on_get_oem_user_list},
    {"/6077", on_cgi_set_user_info},
};

WEB_RES_MODULE(system, web_res_system, WEB_RES_ORDER_SYSTEM)

static const cgi_reply_route system_reply_routes[] = {
    {req_reply_code(REQ_LOGIN_FROM_MAIL), 4, on_user_login_from_mail_cb},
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
