// Camera firmware upgrades: an upgrade is started on the channels asked
// for, and the status reports them done (100).
#include "camera_upgrade_records.h"
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstring>
#include <vector>

// The channels of the last upgrade the daemon was asked for.
static uint64_t g_upgrade_mask = 0;

static ipc_upgrade_status_reply upgrade_status()
{
    ipc_upgrade_status_reply r;
    memset(&r, 0, sizeof r);
    r.channel_mask = g_upgrade_mask;
    for (int i = 0; i < IPC_UPGRADE_CHANNELS; ++i)
        if ((g_upgrade_mask >> i) & 1u)
            r.status[i] = 100;
    return r;
}

static void on_upgrade_from_file(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    g_upgrade_mask = daemon_request_head<uint64_t>(request);
    daemon_confirm(request, replies);
}

static void on_upgrade_from_url(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    g_upgrade_mask = daemon_request_head<uint64_t>(request);
    daemon_put(replies, request, upgrade_status());
}

static void on_get_upgrade_status(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    daemon_put(replies, request, upgrade_status());
}

static const daemon_default camera_upgrade_defaults[] = {
    {REQ_UPGRADE_IPC_FROM_FILE, on_upgrade_from_file},
    {REQ_UPGRADE_IPC_FROM_URL, on_upgrade_from_url},
    {REQ_GET_IPC_UPGRADE_STATUS, on_get_upgrade_status},
};
COREDAEMON_DEFAULTS(camera_upgrade, camera_upgrade_defaults)
