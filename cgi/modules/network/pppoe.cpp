// PPPoE dial-up: the account the core daemon dials with.
#include "network/network.h"

#include "json_owner.h"
#include "kxdb.h"
#include "kxnet.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/page_stored.h"

#include <cstring>

// The password never leaves the recorder and is kept when the request's is
// empty.
static constexpr record_field<pppoe> pppoe_fields[] = {
    RECORD_INT(pppoe, "enable", enable),
    RECORD_INT(pppoe, "autoConnect", autoConnect),
    RECORD_TEXT(pppoe, "userName", userName),
    RECORD_SECRET(pppoe, "password", password),
};

// Combines the stored account with the current address of the ppp0 interface, which is not part of
// the record.
int on_get_pppoe_info(char *)
{
    pppoe p;
    memset(&p, 0, sizeof p);
    if (!page_stored_or_reply(read_pppoe(KXDB_PATH, &p), PAGE_NO_ANSWER))
        return -1;
    char address[32] = "";
    if (net_get_ifaddr("ppp0", address, sizeof address) != 0 || address[0] == '\0')
        snprintf(address, sizeof address, "%s", "0.0.0.0");
    JsonPtr o(json_object_new_object());
    record_print(o.get(), pppoe_fields, p);
    cgi_json_add_text(o.get(), "pppoeipaddr", address);
    reply_json(o.get());
    return 0;
}

int check_pppoe_info(json_object *obj)
{
    return page_int_in(obj, {"enable", PAGE_INT_PRESENT, 0, 1}) ? 0 : -1;
}

int on_set_pppoe_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_pppoe_info(obj.get()) != 0)
        return -1;
    pppoe p;
    memset(&p, 0, sizeof p);
    // The stored record must be loaded first, since it supplies the password when the request's is
    // empty.
    if (read_pppoe(KXDB_PATH, &p) != 0)
        return -1;
    // RECORD_CLEAR_ABSENT does not keep fields whose keys are missing, so a caller has to send the
    // whole form and not just what changed.
    if (!record_take(obj.get(), pppoe_fields, p, RECORD_CLEAR_ABSENT) || write_pppoe(KXDB_PATH, &p) != 0)
        return -1;
    // Reached only after the write has succeeded, so a failed write does not get the section
    // applied.
    network_apply_service("pppoe");
    page_log(on_network_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_PPPOE, 0);
    reply_ok();
    return 0;
}
