// The multicast address of the live streams, applied by the core daemon.
#include "network/network.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

static constexpr record_field<multicast> multicast_fields[] = {
    RECORD_INT(multicast, "enable", enable),
    RECORD_TEXT(multicast, "ip", ip),
};

int on_cgi_get_multicast(char *)
{
    multicast m;
    memset(&m, 0, sizeof m);
    read_multicast(KXDB_PATH, &m);
    page_reply_record(multicast_fields, m);
    return 0;
}

int on_cgi_set_multicast(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    multicast m;
    memset(&m, 0, sizeof m);
    if (!obj || read_multicast(KXDB_PATH, &m) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    record_take(obj.get(), multicast_fields, m, RECORD_KEEP_ABSENT);
    if (write_multicast(KXDB_PATH, &m) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    page_exchange(on_network_ipc_callback, REQ_SET_MULTICAST, &m, sizeof m, PAGE_JSON_ERROR);
    return 0;
}

void on_cgi_set_multicast_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "res", result);
        reply_json(o.get());
    });
}
