// The multicast address of the live streams, applied by the core daemon.
#include "network/network.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <cstring>

// One field table serves both pages, so the keys shown are the keys accepted. A change is merged
// into the stored record, written back, and then sent to the daemon as the whole record.
static constexpr record_field<multicast> multicast_fields[] = {
    RECORD_INT(multicast, "enable", enable),
    RECORD_TEXT(multicast, "ip", ip),
};

int on_cgi_get_multicast(char *)
{
    multicast m;
    memset(&m, 0, sizeof m);
    if (!page_stored_or_reply(read_multicast(KXDB_PATH, &m), PAGE_NO_ANSWER))
        return -1;
    page_reply_record(multicast_fields, m);
    return 0;
}

int on_cgi_set_multicast(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_JSON_ERROR))
        return -1;
    multicast m;
    memset(&m, 0, sizeof m);
    // The stored record is the base of the merge: a body with only "ip" leaves "enable" as it was.
    if (read_multicast(KXDB_PATH, &m) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // A refused field ends the test here, before the half-merged record could be written.
    if (!record_take(obj.get(), multicast_fields, m, RECORD_KEEP_ABSENT) || write_multicast(KXDB_PATH, &m) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    page_exchange(on_network_ipc_callback, REQ_SET_MULTICAST, &m, sizeof m, PAGE_JSON_ERROR);
    return 0;
}
