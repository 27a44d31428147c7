// The status pages: two interfaces and their traffic, the cameras that have
// a stored address, a few events and alarms, disk totals, the analytics
// support of some channels and one logged-in user.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"
#include "status_records.h"

#include <cstdio>
#include <cstring>

// Answers the status requests with sample records; only the camera list depends on stored data,
// read from the database on each request. The handlers build their records, hand them to
// daemon_put and keep nothing between requests, and the table at the end binds each to its request
// code. The two interface handlers rely on builders that derive name and id from one index, so
// both lists speak of the same eth0 and eth1.
static netif_status_reply interface_status(int id, const char *ip, const char *mac)
{
    netif_status_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.ifname, sizeof r.ifname, "eth%d", id);
    r.id = id;
    // Interface 0 gets state 1 and interface 1 gets state 0, while dhcpEnable below takes the
    // index itself, so eth0 reports 0 there and eth1 reports 1.
    r.state = id == 0 ? 1 : 0;
    r.speedMode = 1000;
    r.duplex = 1;
    r.enable = 1;
    r.dhcpEnable = id;
    snprintf(r.ipAddr, sizeof r.ipAddr, "%s", ip);
    snprintf(r.MAC, sizeof r.MAC, "%s", mac);
    snprintf(r.primaryDNS, sizeof r.primaryDNS, "8.8.8.8");
    snprintf(r.secondDNS, sizeof r.secondDNS, "8.8.4.4");
    snprintf(r.gateway, sizeof r.gateway, "192.168.1.1");
    snprintf(r.netmask, sizeof r.netmask, "255.255.255.0");
    r.mtu = 1500;
    r.ip6mode = 1;
    // Only eth0 gets an IPv6 address; for eth1 the text stays empty and the prefix 0 from the
    // memset.
    if (id == 0) {
        snprintf(r.ip6address, sizeof r.ip6address, "fe80::21c:27ff:fe00:1");
        r.ip6prefix = 64;
    }
    return r;
}

static void on_get_netif_status(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    const netif_status_reply list[] = {
        interface_status(0, "192.168.1.10", "00:1C:27:00:00:01"),
        interface_status(1, "10.0.0.10", "00:1C:27:00:00:02"),
    };
    daemon_put(replies, req, list);
}

static netif_speed_reply interface_speed(int id, int rx, int tx)
{
    netif_speed_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.ifname, sizeof r.ifname, "eth%d", id);
    r.RxSpeed = rx;
    r.TxSpeed = tx;
    r.id = id;
    return r;
}

static void on_get_netif_speed(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The zero rates of eth1 agree with the state 0 that interface_status gives it.
    const netif_speed_reply list[] = {interface_speed(0, 2048, 512), interface_speed(1, 0, 0)};
    daemon_put(replies, req, list);
}

// One record per channel whose stored camera has an address, in channel order.
static void on_get_camera_status(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    std::vector<camera_status_reply> list;
    for (int c = 0; c < STATUS_CHANNELS; ++c) {
        camera cam;
        memset(&cam, 0, sizeof cam);
        // The read's result is tested first, so the address is looked at only after a successful
        // read; a failed read skips the channel instead of ending the list.
        if (read_camera(KXDB_PATH, &cam, c) != 0 || cam.ipAddr[0] == '\0')
            continue;
        camera_status_reply r;
        memset(&r, 0, sizeof r);
        r.main = {1920, 1080, 25, 4096, 1, 0, 1};
        r.sub = {640, 360, 15, 512, 1, 0, 1};
        r.recordOn = 1;
        // Skipped channels leave no gap in the list, so a record's position is not its channel:
        // with cameras on channels 0 and 3 the second record carries chn 3.
        r.chn = c;
        list.push_back(r);
    }
    daemon_put(replies, req, list.data(), list.size());
}

static void on_get_event_status(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    std::vector<event_status_reply> r(1);
    // The size is that of the element; sizeof r would give the size of the vector object.
    memset(r.data(), 0, sizeof r[0]);
    r[0].motion = 0x5;            // channels 0 and 2
    r[0].videoLoss = 0x2;         // channel 1
    r[0].alarmInState = 0x1;      // NVR input 0
    r[0].alarmOutState = 0x2;     // NVR output 1
    r[0].lineCrossing = 0x1;
    r[0].cameraInState[0] = 0x1;
    r[0].counters[0] = {12, 7};
    daemon_put(replies, req, r[0]);
}

static void on_get_disk_summary(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The first total is the sum of the other two: 1192644 + 715085 = 1907729.
    const disk_summary_reply r = {1907729, 1192644, 715085};
    daemon_put(replies, req, r);
}

// Channels 0 and 1 support analytics, of the two kinds.
static void on_get_vca_support_all(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_support_all_reply r;
    memset(&r, 0, sizeof r);
    r.channels[0].support = 1;
    r.channels[0].type = 1;
    r.channels[1].support = 1;
    r.channels[1].type = 2;
    daemon_put(replies, req, r);
}

static void on_get_online_users(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    online_user_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.userName, sizeof r.userName, "admin");
    snprintf(r.ipaddr, sizeof r.ipaddr, "127.0.0.1");
    snprintf(r.loginTime, sizeof r.loginTime, "2024-03-07 09:05:03");
    daemon_put(replies, req, r);
}

static const daemon_default status_defaults[] = {
    {REQ_GET_NETIF_STATUS, on_get_netif_status},
    {REQ_GET_NETIF_SPEED, on_get_netif_speed},
    {REQ_GET_CAMERA_STATUS, on_get_camera_status},
    {REQ_GET_EVENT_STATUS, on_get_event_status},
    {REQ_GET_DISK_SUMMARY, on_get_disk_summary},
    {REQ_GET_VCA_SUPPORT_ALL, on_get_vca_support_all},
    {REQ_GET_ONLINE_USERS, on_get_online_users},
};
COREDAEMON_DEFAULTS(status, status_defaults)
