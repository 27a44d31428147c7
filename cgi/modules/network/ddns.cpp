// Dynamic DNS: the account the core daemon registers with, and its status.
#include "network/network.h"

#include "base/netif.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <climits>
#include <cstring>

// The account, in reply order; the password and the update hash never leave
// the recorder and are kept when the request's is empty.
static constexpr record_field<ddns> ddns_fields[] = {
    RECORD_INT(ddns, "enable", enable),
    RECORD_TEXT(ddns, "domain", domain),
    RECORD_TEXT(ddns, "userName", userName),
    RECORD_SECRET(ddns, "password", password),
    RECORD_TEXT(ddns, "hostName", hostName),
    RECORD_TEXT(ddns, "ddnsurl", ddnsurl),
    RECORD_SECRET(ddns, "freeDNSHash", freeDNSHash),
};

// After the account; the write names the ports "http" and "rtsp".
static constexpr record_field<ddns> ddns_get_port_fields[] = {
    RECORD_INT(ddns, "updateFreq", updateFreq),
    RECORD_INT(ddns, "http_port", http_port),
    RECORD_INT(ddns, "rtsp_port", rtsp_port),
};

static constexpr record_field<ddns> ddns_set_port_fields[] = {
    RECORD_INT(ddns, "http", http_port),
    RECORD_INT(ddns, "rtsp", rtsp_port),
    RECORD_INT(ddns, "updateFreq", updateFreq),
};

// The reply merges the stored account with the live MAC address of the first interface. A failed
// read ends the page before any JSON is built, so no half-filled account goes out.
int on_get_ddns_info(char *)
{
    ddns d;
    memset(&d, 0, sizeof d);
    if (!page_stored_or_reply(read_ddns(KXDB_PATH, &d), PAGE_NO_ANSWER))
        return -1;
    // Each buffer holds 17 characters such as "00:11:22:33:44:55" and the terminating NUL. The
    // lookup fills both interfaces at once, though the reply carries only eth0.
    char eth0[18] = "";
    char eth1[18] = "";
    get_mac_addr(eth0, eth1);
    JsonPtr o(json_object_new_object());
    record_print(o.get(), ddns_fields, d);
    record_print(o.get(), ddns_get_port_fields, d);
    cgi_json_add_text(o.get(), "mac", eth0);
    reply_json(o.get());
    return 0;
}

// Returns 0 when both ranges hold and -1 otherwise, so callers compare with 0 and must not treat
// the result as a boolean. An updateFreq of 0 passes, a negative one does not.
int check_ddns_info(json_object *obj)
{
    return page_int_in(obj, {"enable", PAGE_INT_PRESENT, 0, 1}) &&
                   page_int_in(obj, {"updateFreq", PAGE_INT_PRESENT, 0, INT_MAX})
               ? 0
               : -1;
}

int on_set_ddns_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_ddns_info(obj.get()) != 0)
        return -1;
    // The stored record is loaded first and the request laid over it. Starting from a zeroed
    // record instead would lose the password and the hash whenever the request leaves them empty.
    ddns d;
    memset(&d, 0, sizeof d);
    if (read_ddns(KXDB_PATH, &d) != 0)
        return -1;
    // The chain stops at the first failure, so a refused field in either table means the write is
    // never reached and the stored account stays as it was.
    if (!record_take(obj.get(), ddns_fields, d, RECORD_CLEAR_ABSENT) ||
        !record_take(obj.get(), ddns_set_port_fields, d, RECORD_CLEAR_ABSENT) || write_ddns(KXDB_PATH, &d) != 0)
        return -1;
    // Must follow the write: the service is told to apply its settings only once the new ones are
    // stored.
    network_apply_service("ddns");
    page_log(on_network_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_DDNS, 0);
    reply_ok();
    return 0;
}

int on_get_ddns_status(char *)
{
    page_exchange(on_network_ipc_callback, REQ_GET_DDNS_STATUS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}
