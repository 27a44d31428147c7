// The system module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "cgi_reply.h"
#include "dispatchreq.h"
#include "req_codes.h"
#include "system/system.h"

#include <cstring>

static const web_res web_res_system[] = {
    {"/1019", on_upload_ignored},
    {"/dw.cgi", on_download_stub},
};

WEB_RES_MODULE(system, web_res_system, WEB_RES_ORDER_SYSTEM)

static const cgi_reply_route system_reply_routes[] = {
    {0, 0, nullptr},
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
