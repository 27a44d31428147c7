// The cameras: the enabled stored slots are the connected cameras, a search
// finds two cameras, address changes, login tests and camera settings
// succeed, and a batch of address changes reports each camera it was sent.
#include "camera_records.h"
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Sends one record per enabled slot with the slot index as its id, so ids can have gaps: with only
// slots 0 and 3 enabled, the reply holds ids 0 and 3.
static void on_get_camera_list(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    std::vector<camera> slots(CAMERA_SLOTS);
    memset(slots.data(), 0, slots.size() * sizeof(camera));
    int count = CAMERA_SLOTS;
    // A failed read counts as no cameras, which leads to the short reply below.
    if (read_cameras(KXDB_PATH, slots.data(), &count) != 0)
        count = 0;
    std::vector<camera_list_reply> list;
    for (int i = 0; i < count; ++i) {
        const camera &c = slots[static_cast<size_t>(i)];
        if (c.enable != 1)
            continue;
        camera_list_reply r;
        memset(&r, 0, sizeof r);
        r.id = i;
        r.managePort = c.managePort;
        r.camProtocol = c.camProtocol;
        r.state = 1;
        r.mainRtspPort = c.mainRtspPort;
        // The precision stops the copy after 31 characters, so a stored field without a terminator
        // is not read further. The other stored texts below are bounded the same way.
        snprintf(r.ipAddr, sizeof r.ipAddr, "%.31s", c.ipAddr);
        snprintf(r.vendor, sizeof r.vendor, "%s", "KX");
        // Built from the slot index, so a camera keeps its serial number between requests: slot 0
        // gives KXIPC000001.
        snprintf(r.sn, sizeof r.sn, "KXIPC%06d", i + 1);
        snprintf(r.fwVersion, sizeof r.fwVersion, "%s", "V3.1.0 build 240501");
        snprintf(r.mac, sizeof r.mac, "%.31s", c.mac_addr);
        snprintf(r.model, sizeof r.model, "%s", "IPC-B2");
        r.poechannel = c.poechannel;
        r.physicalport = c.physicalport;
        r.alarmin = 1;
        r.alarmout = 1;
        r.minorid = c.minorid;
        r.subState = 1;
        r.connectState = 1;
        snprintf(r.snReal, sizeof r.snReal, "%s", r.sn);
        snprintf(r.ddns, sizeof r.ddns, "%.63s", c.ddns);
        list.push_back(r);
    }
    // A list of none is a reply shorter than one camera.
    if (list.empty()) {
        // Four zero bytes go out here, since passing the empty list on would make a frame with no
        // payload.
        daemon_put(replies, request, int32_t{0});
        return;
    }
    // The records lie back to back in one frame, with no count sent alongside them.
    daemon_put(replies, request, list.data(), list.size());
}

static void on_search_cameras(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    camera_search_reply found[2];
    memset(found, 0, sizeof found);
    for (int i = 0; i < 2; ++i) {
        camera_search_reply &r = found[i];
        snprintf(r.ipAddr, sizeof r.ipAddr, "192.168.1.%d", 101 + i);
        snprintf(r.macAddr, sizeof r.macAddr, "00:1A:2B:00:00:%02d", 11 + i);
        r.managePort = 80;
        r.protocol = 0;
        snprintf(r.vendor, sizeof r.vendor, "%s", "KX");
        snprintf(r.sn, sizeof r.sn, "KXIPC10%04d", i + 1);
        snprintf(r.fwVersion, sizeof r.fwVersion, "%s", "V3.1.0 build 240501");
        snprintf(r.model, sizeof r.model, "%s", i == 0 ? "IPC-B2" : "IPC-D4");
        r.modelId = i;
        snprintf(r.netmask, sizeof r.netmask, "%s", "255.255.255.0");
        snprintf(r.dns, sizeof r.dns, "%s", "192.168.1.1");
        snprintf(r.gateway, sizeof r.gateway, "%s", "192.168.1.1");
        snprintf(r.netif, sizeof r.netif, "%s", "eth0");
        snprintf(r.name, sizeof r.name, "%s", i == 0 ? "Door" : "Yard");
        // Copies sn, so it has to stay after the line that fills it.
        snprintf(r.snReal, sizeof r.snReal, "%s", r.sn);
    }
    daemon_put(replies, request, found);
}

// The cameras of the batch requests received, for the batch result.
static std::vector<camera_ip_result> g_batch_results;

// Adds no reply frame; the outcome is fetched later through on_get_batch_ip_result. A payload of
// another size is ignored, and so is a request that comes when CAMERA_IP_RESULTS entries are held.
// That limit also bounds the copy into the result record.
static void on_batch_set_camera_ip(const daemon_request &request, std::vector<daemon_frame> &)
{
    camera_ip_batch_req batch;
    if (g_batch_results.size() >= CAMERA_IP_RESULTS || !daemon_request_read(request, &batch))
        return;
    camera_ip_result r;
    // Only the MAC is filled in; the rest of the entry is reported as zero.
    memset(&r, 0, sizeof r);
    snprintf(r.mac, sizeof r.mac, "%.47s", batch.ip.macAddr);
    g_batch_results.push_back(r);
}

// The list is not emptied by reading it, so a second request returns the same entries plus those
// added since.
static void on_get_batch_ip_result(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    camera_ip_batch_result r;
    memset(&r, 0, sizeof r);
    r.count = static_cast<int32_t>(g_batch_results.size());
    for (size_t i = 0; i < g_batch_results.size(); ++i)
        r.entry[i] = g_batch_results[i];
    daemon_put(replies, request, r);
}

// The setting asked for, with a value.
static void on_get_ipc_param(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    camera_http_param_req req;
    // A payload that is not exactly one request record gets no reply frame at all.
    if (!daemon_request_read(request, &req))
        return;
    camera_http_param_reply r;
    memset(&r, 0, sizeof r);
    r.id = req.id;
    // The request's names are echoed beside the value, each cut by its precision because the
    // request's bytes need not hold a terminator.
    snprintf(r.pagename, sizeof r.pagename, "%.63s", req.pagename);
    snprintf(r.httpname, sizeof r.httpname, "%.63s", req.httpname);
    snprintf(r.key, sizeof r.key, "%.127s", req.key);
    snprintf(r.value, sizeof r.value, "%s", "1");
    daemon_put(replies, request, r);
}

// The rows with daemon_confirm answer 0 without looking at the payload, so a login test succeeds
// for whatever camera it names.
static const daemon_default camera_defaults[] = {
    {REQ_GET_CAMERA_LIST, on_get_camera_list},
    {REQ_SEARCH_CAMERAS, on_search_cameras},
    {REQ_TEST_CAMERA, daemon_confirm},
    {REQ_SET_CAMERA_IP, daemon_confirm},
    {REQ_SET_IPC_PARAM, daemon_confirm},
    {REQ_TEST_CAMERA_PORT, daemon_confirm},
    {REQ_GET_PTZ_SUPPORT, daemon_confirm},
    {REQ_BATCH_SET_CAMERA_IP, on_batch_set_camera_ip},
    {REQ_GET_BATCH_IP_RESULT, on_get_batch_ip_result},
    {REQ_GET_IPC_PARAM, on_get_ipc_param},
};
COREDAEMON_DEFAULTS(camera, camera_defaults)
