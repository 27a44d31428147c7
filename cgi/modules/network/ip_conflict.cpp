// Whether an address is already in use on the recorder's network, asked of
// the core daemon.
#include "network/network.h"

#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "network_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"

#include <cstring>

// Each handler copies the texts of the page's body into a zeroed fixed-size record and passes it
// to the daemon through page_exchange, naming the module's dispatcher for the reply. The two
// differ in the request code and in whether a device name goes along. The answer is one int,
// printed as "0" when it is zero and as "-1" otherwise.
int on_ip_conflict(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    ip_conflict_req req;
    memset(&req, 0, sizeof req);
    if (on_cgi_get_string_from_json(obj.get(), "ip", req.ip, sizeof req.ip) == CGI_TEXT_REFUSED)
        return -1;
    page_exchange(on_network_ipc_callback, REQ_CHECK_IP_CONFLICT, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

int on_ip_conflict_by_dev(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    ip_conflict_dev_req req;
    // The whole struct goes out as raw bytes, so the unused tails of its texts have to be zero.
    memset(&req, 0, sizeof req);
    if (on_cgi_get_string_from_json(obj.get(), "dev", req.dev, sizeof req.dev) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(obj.get(), "ip", req.ip, sizeof req.ip) == CGI_TEXT_REFUSED)
        return -1;
    page_exchange(on_network_ipc_callback, REQ_CHECK_IP_CONFLICT_DEV, &req, sizeof req,
                  PAGE_TEXT_ERROR);
    return 0;
}

void on_ip_conflict_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload,
                               [](int32_t in_use) { reply_text(in_use == 0 ? "0" : "-1"); });
}
