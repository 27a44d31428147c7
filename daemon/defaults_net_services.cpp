// The network services' requests: the dynamic DNS status, the test mail and
// the P2P client. This substitute registers nowhere, sends no mail and runs
// no P2P client; it keeps the P2P switch in the database and reports success
// once it is stored.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "network_records.h"
#include "req_codes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// A whole record switches the client on; anything shorter is the server's
// answer of the connection test, which is only recorded in the journal.
static void on_enable_p2p(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    p2p_info sent;
    if (!daemon_request_read(request, &sent))
        return;
    p2p_info stored;
    memset(&stored, 0, sizeof stored);
    // A failed read would store cleared identities with the switch.
    const bool kept = kxdb_cleared_if_absent(read_p2p_info(KXDB_PATH, &stored)) == 0;
    stored.enable = sent.enable;
    stored.region = sent.region;
    if (!kept || write_p2p_info(KXDB_PATH, &stored) != 0) {
        fprintf(stderr, "coredaemon: cannot store the P2P switch\n");
        daemon_put(replies, request, int32_t{-1});
        return;
    }
    daemon_confirm(request, replies);
}

static void on_get_p2p_status(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    p2p_info stored;
    memset(&stored, 0, sizeof stored);
    read_p2p_info(KXDB_PATH, &stored);
    p2p_status_reply status;
    memset(&status, 0, sizeof status);
    status.enable = stored.enable;
    status.region = stored.region;
    daemon_put(replies, request, status);
}

static const daemon_default net_services_defaults[] = {
    {REQ_GET_DDNS_STATUS, daemon_confirm},
    {REQ_TEST_EMAIL, daemon_confirm},
    {REQ_ENABLE_P2P, on_enable_p2p},
    {REQ_DISABLE_P2P, daemon_confirm},
    {REQ_GET_P2P_STATUS, on_get_p2p_status},
    {REQ_P2P_UNBIND, daemon_confirm},
};
COREDAEMON_DEFAULTS(net_services, net_services_defaults)
