// The network module as a whole: its request rows in the table's order,
// each with its handler, and the replies its dispatcher hands to printers.
#include "link/cgi_ipc.h"
#include "network/network.h"
#include "network_records.h"
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the module's two static tables against copies written out by hand. The first pairs each
// request path with its handler and goes to expect_module_table; the second, local to its test,
// lists reply codes, record sizes and printers and is compared position by position with
// network_reply_routes. Rows follow the tables' order and not the numbers, as with "/7043" before
// "/7042", so sorting them would break the match. A change to either table needs the same change
// here.
const std::vector<ExpectedRow> kNetworkTable = {
    {"/7000", on_get_time_info},        {"/7001", on_set_time_info},
    {"/7010", on_get_pppoe_info},       {"/7011", on_set_pppoe_info},
    {"/7020", on_get_ddns_info},        {"/7021", on_set_ddns_info},
    {"/7030", on_get_email_info},       {"/7031", on_set_email_info},
    {"/7040", on_get_network_info},     {"/7041", on_set_network_info},
    {"/7043", on_restart_network},      {"/7042", on_get_network_mode},
    {"/7050", on_get_port_info},        {"/7093", on_get_poe_max},
    {"/7051", on_set_port_info},        {"/7060", on_get_p2p_info},
    {"/7061", on_set_p2p_info},         {"/7062", on_test_p2p},
    {"/7070", on_ip_conflict},          {"/7032", on_test_email},
    {"/7071", on_ip_conflict_by_dev},   {"/7044", on_get_mac0},
    {"/7080", on_create_https_cert},    {"/7081", on_get_cert_info},
    {"/7082", on_download_cert_req},    {"/7083", on_delete_cert_req},
    {"/7084", on_install_cert},         {"/7085", on_delete_cert},
    {"/7086", on_set_https_enable},     {"/7087", on_get_https_enable},
    {"/7089", on_get_cert_req_info},    {"/7090", on_get_snmp_info},
    {"/7091", on_set_snmp_info},        {"/7092", on_get_access_info},
    {"/7094", on_get_ddns_status},      {"/7095", on_cgi_p2p_unbind_device},
    {"/7096", on_cgi_set_default_route}, {"/7033", on_cgi_get_multicast},
    {"/7034", on_cgi_set_multicast},
};

TEST(NetworkTable, RegistersAllRowsInOrderWithTheirHandlers)
{
    expect_module_table("network", kNetworkTable);
}

TEST(NetworkTable, DispatcherRoutesEveryReplyInOrder)
{
    struct Route {
        int code;
        // A size of 0 stands for a reply without a record, and the expected flags are derived from
        // it: 6701 and 8316 must carry CGI_ROUTE_CONFIRM, the other codes no flag.
        uint32_t size;
        cgi_reply_printer printer;
    } routes[] = {
        {6701, 0, on_set_systime_cb},
        {6724, 4, on_cgi_set_default_route_cb},
        {6729, 4, on_cgi_set_multicast_cb},
        {7302, 4, on_cgi_p2p_unbind_device_cb},
        {8005, 4, on_ip_conflict_cb},
        {8006, 4, on_ip_conflict_cb},
        {8309, 4, on_get_ddns_status_cb},
        {8316, 0, on_resp_create_cert},
        {8318, 4, on_resp_install_cert},
        {8409, 4, on_test_email_cb},
        {8700, 4, on_enable_p2p_cb},
        {8701, 4, on_disable_p2p_cb},
        {8702, sizeof(p2p_status_reply), on_p2p_status_info_cb},
    };
    // This has to end the test on a mismatch, because the loop runs to the module's count and
    // would read past the end of the local list if the module had more routes.
    ASSERT_EQ(sizeof routes / sizeof routes[0], network_reply_routes.count);
    for (size_t i = 0; i < network_reply_routes.count; ++i) {
        const cgi_reply_route &r = network_reply_routes.rows[i];
        // The message gives the index, since the code itself is in doubt here; the checks after it
        // can name the code.
        EXPECT_EQ(routes[i].code, r.code) << "route " << i;
        EXPECT_EQ(routes[i].size, r.record_size) << routes[i].code;
        EXPECT_EQ(routes[i].printer, r.printer) << routes[i].code;
        // The two printers without a record are called on their code alone.
        EXPECT_EQ(routes[i].size == 0 ? CGI_ROUTE_CONFIRM : 0u, r.flags) << routes[i].code;
    }
}

} // namespace
