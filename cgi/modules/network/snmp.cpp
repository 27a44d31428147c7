// The SNMP agent's settings; its port passes the port-conflict test.
#include "network/network.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/page_stored.h"

#include <cstring>

// Every field but the agent's port, in record order; the communities and
// passwords never leave the recorder and are kept when the request's is empty.
static constexpr record_field<snmp> snmp_fields[] = {
    RECORD_INT(snmp, "v1_enable", v1_enable),
    RECORD_INT(snmp, "v2c_enable", v2c_enable),
    RECORD_SECRET(snmp, "write_community", write_community),
    RECORD_SECRET(snmp, "read_community", read_community),
    RECORD_INT(snmp, "v3_enable", v3_enable),
    RECORD_TEXT(snmp, "read_security_name", read_security_name),
    RECORD_INT(snmp, "read_level_security", read_level_security),
    RECORD_INT(snmp, "read_auth_algorithm", read_auth_algorithm),
    RECORD_SECRET(snmp, "read_auth_password", read_auth_password),
    RECORD_INT(snmp, "read_pri_algorithm", read_pri_algorithm),
    RECORD_SECRET(snmp, "read_pri_password", read_pri_password),
    RECORD_TEXT(snmp, "write_security_name", write_security_name),
    RECORD_INT(snmp, "write_level_security", write_level_security),
    RECORD_INT(snmp, "write_auth_algorithm", write_auth_algorithm),
    RECORD_SECRET(snmp, "write_auth_password", write_auth_password),
    RECORD_INT(snmp, "write_pri_algorithm", write_pri_algorithm),
    RECORD_SECRET(snmp, "write_pri_password", write_pri_password),
};

// Kept apart from snmp_fields because the setter treats it differently: a missing port stays as
// stored, while the other fields are taken with RECORD_CLEAR_ABSENT.
static constexpr record_field<snmp> snmp_port_field[] = {
    RECORD_INT(snmp, "port", port),
};

// Printed next to the agent's settings by the getter; the setter does not take these keys.
static constexpr record_field<port> service_port_fields[] = {
    RECORD_INT(port, "sshPort", sshPort),
    RECORD_INT(port, "httpPort", httpPort),
    RECORD_INT(port, "rtspPort", rtspPort),
    RECORD_INT(port, "httpsPort", httpsPort),
};

int on_get_snmp_info(char *)
{
    snmp s;
    memset(&s, 0, sizeof s);
    port p;
    memset(&p, 0, sizeof p);
    if (!page_stored_or_reply(read_snmp(KXDB_PATH, &s), PAGE_NO_ANSWER) ||
        !page_stored_or_reply(read_port(KXDB_PATH, &p), PAGE_NO_ANSWER))
        return -1;
    // The three tables print into one flat object, so their keys must stay distinct: the agent's
    // is "port", while the services use names such as "sshPort".
    JsonPtr o(json_object_new_object());
    record_print(o.get(), snmp_fields, s);
    record_print(o.get(), snmp_port_field, s);
    record_print(o.get(), service_port_fields, p);
    reply_json(o.get());
    return 0;
}

// Takes the body in two passes, first the port and then everything else, so that a refused port
// ends the request before anything is written.
int on_set_snmp_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    snmp s;
    memset(&s, 0, sizeof s);
    if (read_snmp(KXDB_PATH, &s) != 0)
        return -1;
    // Saved now because the next step overwrites s.port, and the conflict test compares the new
    // port with the old one.
    const int stored_port = s.port;
    // An absent port keeps the agent where it is.
    if (!record_take(obj.get(), snmp_port_field, s, RECORD_KEEP_ABSENT))
        return -1;
    // An unchanged port passes at once, even if the running agent already holds it. With 161
    // stored, a request for 161 is not tested, but one for 1161 is.
    const int refused = network_port_refused(s.port, stored_port);
    if (refused < 0)
        return -1;
    if (refused > 0) {
        reply_text("POE_Port_Error");
        return -1;
    }
    // This pass clears absent fields, yet it leaves the port accepted above alone because
    // snmp_fields does not list it. Adding the port to that table would undo the keeping of an
    // absent one.
    if (!record_take(obj.get(), snmp_fields, s, RECORD_CLEAR_ABSENT) || write_snmp(KXDB_PATH, &s) != 0)
        return -1;
    // Comes after the write, so the section is applied only once the new settings are stored.
    network_apply_service("snmp");
    reply_ok();
    return 0;
}
