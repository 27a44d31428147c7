// The network module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "link/cgi_ipc.h"
#include "network/network.h"
#include "network_records.h"
#include "page/page.h"
#include "req_codes.h"

#include <cstdio>

// The third field carries more than the right: marks are or-ed into it. /7062 asks for the
// settings right and is marked as storing nothing, while /7081 needs only a session and is marked
// WEB_REPAIRS. The marks describe what the handler does with the database, so a handler that
// starts or stops writing needs its row looked at again. /7070 and /7071 have separate handlers,
// yet the replies to both conflict checks are printed by on_ip_conflict_cb.
static const web_res web_res_network[] = {
    {"/7000", on_get_time_info, WEB_SESSION},
    {"/7001", on_set_time_info, WEB_RIGHT_SETTINGS},
    {"/7010", on_get_pppoe_info, WEB_SESSION},
    {"/7011", on_set_pppoe_info, WEB_RIGHT_SETTINGS},
    {"/7020", on_get_ddns_info, WEB_SESSION},
    {"/7021", on_set_ddns_info, WEB_RIGHT_SETTINGS},
    {"/7030", on_get_email_info, WEB_SESSION},
    {"/7031", on_set_email_info, WEB_RIGHT_SETTINGS},
    {"/7040", on_get_network_info, WEB_SESSION},
    {"/7041", on_set_network_info, WEB_RIGHT_SETTINGS},
    {"/7043", on_restart_network, WEB_RIGHT_SETTINGS},
    {"/7042", on_get_network_mode, WEB_SESSION},
    {"/7050", on_get_port_info, WEB_SESSION},
    {"/7093", on_get_poe_max, WEB_SESSION},
    {"/7051", on_set_port_info, WEB_RIGHT_SETTINGS},
    {"/7060", on_get_p2p_info, WEB_SESSION},
    {"/7061", on_set_p2p_info, WEB_RIGHT_SETTINGS},
    {"/7062", on_test_p2p, WEB_RIGHT_SETTINGS | WEB_STORES_NOTHING},
    {"/7070", on_ip_conflict, WEB_SESSION},
    {"/7032", on_test_email, WEB_RIGHT_SETTINGS},
    {"/7071", on_ip_conflict_by_dev, WEB_SESSION},
    {"/7044", on_get_mac0, WEB_SESSION},
    {"/7080", on_create_https_cert, WEB_RIGHT_SETTINGS},
    {"/7081", on_get_cert_info, WEB_SESSION | WEB_REPAIRS},
    {"/7082", on_download_cert_req, WEB_SESSION},
    {"/7083", on_delete_cert_req, WEB_RIGHT_SETTINGS},
    {"/7084", on_install_cert, WEB_RIGHT_SETTINGS},
    {"/7085", on_delete_cert, WEB_RIGHT_SETTINGS},
    {"/7086", on_set_https_enable, WEB_RIGHT_SETTINGS},
    {"/7087", on_get_https_enable, WEB_SESSION},
    {"/7089", on_get_cert_req_info, WEB_SESSION},
    {"/7090", on_get_snmp_info, WEB_SESSION},
    {"/7091", on_set_snmp_info, WEB_RIGHT_SETTINGS},
    {"/7092", on_get_access_info, WEB_SESSION},
    {"/7094", on_get_ddns_status, WEB_SESSION},
    {"/7095", on_cgi_p2p_unbind_device, WEB_RIGHT_SETTINGS},
    {"/7096", on_cgi_set_default_route, WEB_RIGHT_SETTINGS},
    {"/7033", on_cgi_get_multicast, WEB_SESSION},
    {"/7034", on_cgi_set_multicast, WEB_RIGHT_SETTINGS},
};

// The rows need not be in numeric order, as /7093 between /7050 and /7051 shows, but a new path
// has to be compared with all of them, since its neighbours in number may stand far apart.
WEB_RES_MODULE(network, web_res_network, WEB_RES_ORDER_NETWORK)

static const cgi_reply_route network_reply_route_rows[] = {
    confirm_route(req_reply_code(REQ_SET_SYSTEM_TIME), on_set_systime_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_DEFAULT_ROUTE), on_cgi_set_default_route_cb),
    record_route<int32_t>(req_reply_code(REQ_SET_MULTICAST), on_cgi_set_multicast_cb),
    record_route<int32_t>(req_reply_code(REQ_P2P_UNBIND), on_cgi_p2p_unbind_device_cb),
    record_route<int32_t>(req_reply_code(REQ_CHECK_IP_CONFLICT), on_ip_conflict_cb),
    record_route<int32_t>(req_reply_code(REQ_CHECK_IP_CONFLICT_DEV), on_ip_conflict_cb),
    record_route<int32_t>(req_reply_code(REQ_GET_DDNS_STATUS), on_get_ddns_status_cb),
    confirm_route(req_reply_code(REQ_CREATE_CERT), on_resp_create_cert),
    record_route<int32_t>(req_reply_code(REQ_INSTALL_CERT), on_resp_install_cert),
    record_route<int32_t>(req_reply_code(REQ_TEST_EMAIL), on_test_email_cb),
    record_route<int32_t>(req_reply_code(REQ_ENABLE_P2P), on_enable_p2p_cb),
    record_route<int32_t>(req_reply_code(REQ_DISABLE_P2P), on_disable_p2p_cb),
    record_route<p2p_status_reply>(req_reply_code(REQ_GET_P2P_STATUS), on_p2p_status_info_cb),
};

// The count follows the array, 13 rows at present, so a route is added in one place only. A
// request without a row above, such as REQ_APPLY_SERVICE, has no printer in this module.
const cgi_reply_routes network_reply_routes = {
    network_reply_route_rows, sizeof network_reply_route_rows / sizeof network_reply_route_rows[0]};

// Passed along with the module's requests, also with those that are only notified, as
// network_apply_service does. It keeps no state between calls: what is printed depends on the
// reply code and the payload alone.
int on_network_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(network_reply_routes, value, header, payload);
}

// Shared body for reply printers whose record is a single int32_t: the number is answered under
// the key "res". The count is one of records, as the record_route<int32_t> rows deliver it, not a
// length in bytes; a caller that holds a byte length has to divide by 4 first.
void network_print_res(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) { reply_int("res", result); });
}

// Tells the daemon which service section to apply. It writes no reply, and REQ_APPLY_SERVICE has
// no route in this module, so the calling page has to answer its request itself. The section must
// not be null, because it is printed with %s.
void network_apply_service(const char *section)
{
    // The whole array is sent, not just the text, so it is cleared first: otherwise the bytes
    // after the name would be whatever the stack held. For "more" the payload is 4 letters
    // followed by 28 zero bytes.
    char text[32] = {};
    // At most 31 characters are kept and the last byte stays the terminator; a longer name is cut
    // without any sign to the caller. The name is an argument and not the format, so a percent
    // sign in it is copied as it is.
    snprintf(text, sizeof text, "%s", section);
    // The size is that of the array, 32 bytes whatever the name's length, the same form
    // on_set_ssh_enable sends for this request. Turning text into a pointer would make sizeof
    // yield the pointer's size instead.
    page_notify(on_network_ipc_callback, REQ_APPLY_SERVICE, text, sizeof text);
}
