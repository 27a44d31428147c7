// Wire formats of the status requests (interfaces, cameras, events, disk
// totals, video-analytics support, online users), shared with the core
// daemon. Little-endian; masks are 64-bit with bit n = channel n.
#pragma once

#include "nvr_limits.h"
#include "vca_support_records.h"

#include <cstddef>
#include <cstdint>

// The layout checks below hold only for 64 channels. That is also the width of the uint64_t masks,
// so more channels would need a new mask format as well as longer arrays.
#define STATUS_CHANNELS NVR_MAX_CHANNELS
#define STATUS_CAMERA_INPUTS 4
#define STATUS_CAMERA_OUTPUTS 2

// One interface of reply 8301 (REQ_GET_NETIF_STATUS).
struct netif_status_reply {
    char ifname[12];
    int32_t id;
    int32_t state;
    int32_t speedMode;
    int32_t duplex;
    int32_t enable;
    int32_t dhcpEnable;
    // Six texts of 24 bytes run from 36 to 179. A dotted IPv4 address needs at most 16 bytes with
    // its terminator, and a MAC address written with separators needs 18.
    char ipAddr[24];
    char MAC[24];
    char primaryDNS[24];
    char secondDNS[24];
    char gateway[24];
    char netmask[24];
    int32_t mtu;
    uint8_t ip6mode;
    // The odd length makes up for the single byte of ip6mode: 1 + 67 = 68, so ip6prefix lands on
    // 252, a multiple of 4, without padding. Change the two fields together. The longest IPv6 text
    // needs 46 bytes with its terminator, so it fits.
    char ip6address[67];
    int32_t ip6prefix;
    char ip6gateway[64];
};

static_assert(sizeof(netif_status_reply) == 320, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, id) == 12, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, state) == 16, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, speedMode) == 20, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, duplex) == 24, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, enable) == 28, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, dhcpEnable) == 32, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, ipAddr) == 36, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, MAC) == 60, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, primaryDNS) == 84, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, secondDNS) == 108, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, gateway) == 132, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, netmask) == 156, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, mtu) == 180, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, ip6mode) == 184, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, ip6address) == 185, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, ip6prefix) == 252, "netif_status_reply layout");
static_assert(offsetof(netif_status_reply, ip6gateway) == 256, "netif_status_reply layout");

// One interface of reply 8302 (REQ_GET_NETIF_SPEED).
struct netif_speed_reply {
    char ifname[12];
    int32_t RxSpeed;
    int32_t TxSpeed;
    // The id comes last here, at byte 20, but directly after ifname, at byte 12, in
    // netif_status_reply. Code for one record cannot read the id of the other.
    int32_t id;
};

static_assert(sizeof(netif_speed_reply) == 24, "netif_speed_reply layout");
static_assert(offsetof(netif_speed_reply, RxSpeed) == 12, "netif_speed_reply layout");
static_assert(offsetof(netif_speed_reply, TxSpeed) == 16, "netif_speed_reply layout");
static_assert(offsetof(netif_speed_reply, id) == 20, "netif_speed_reply layout");

// One stream of a camera's status.
struct camera_stream_status {
    int32_t width;
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t connection;
    int32_t reserved;
    int32_t connectStatus;
};

static_assert(sizeof(camera_stream_status) == 28, "camera_stream_status layout");
static_assert(offsetof(camera_stream_status, connectStatus) == 24, "camera_stream_status layout");

// One camera of reply 8300 (REQ_GET_CAMERA_STATUS), in ascending `chn`.
struct camera_status_reply {
    // Both streams use the same struct, so a field of `sub` is always 28 bytes after its twin in
    // `main`: connectStatus is at 24 and at 28 + 24 = 52.
    camera_stream_status main;
    camera_stream_status sub;
    int32_t recordOn;
    int32_t alarmOn;
    // The record names its own channel, so take the channel from here and not from the record's
    // position in the reply.
    int32_t chn;   // 0-63
    int32_t reserved;
};

static_assert(sizeof(camera_status_reply) == 72, "camera_status_reply layout");
static_assert(offsetof(camera_status_reply, main) == 0, "camera_status_reply layout");
static_assert(offsetof(camera_status_reply, sub) == 28, "camera_status_reply layout");
static_assert(offsetof(camera_status_reply, sub) + offsetof(camera_stream_status, connectStatus) == 52,
              "camera_status_reply layout");
static_assert(offsetof(camera_status_reply, recordOn) == 56, "camera_status_reply layout");
static_assert(offsetof(camera_status_reply, alarmOn) == 60, "camera_status_reply layout");
static_assert(offsetof(camera_status_reply, chn) == 64, "camera_status_reply layout");

struct event_status_counter {
    int32_t in;
    int32_t out;
};

// Reply 8305 (REQ_GET_EVENT_STATUS): one record. The page reads its first
// 704 bytes; the rest belongs to the daemon.
struct event_status_reply {
    // Test a channel with a 64-bit shift, such as (videoLoss >> 40) & 1 for channel 40. Shifting a
    // plain 32-bit 1 by 40 is undefined in C++.
    uint64_t videoLoss;
    uint64_t motion;
    // Unlike the masks around them, these two are 32 bits wide and indexed by the NVR's own
    // outputs and inputs, not by channel. Together they take 8 bytes, which keeps `entrance`
    // aligned at 24.
    uint32_t alarmOutState;   // bit i: NVR output i
    uint32_t alarmInState;    // bit i: NVR input i
    uint64_t entrance;
    uint64_t exiting;
    uint64_t advancedMotion;
    uint64_t tampering;
    uint64_t lineCrossing;
    uint64_t loitering;
    uint64_t humanDetection;
    uint64_t objectleftremove;
    uint8_t reserved0[8];
    // One in/out pair of 8 bytes per channel, so channel n is at 96 + 8 * n. Channel 63 starts at
    // 600 and ends at 608, where cameraInState begins.
    event_status_counter counters[STATUS_CHANNELS];
    // The index is the camera's input and the bit is the channel, not the other way round: input
    // index 1 of channel 5 is bit 5 of cameraInState[1]. The three arrays below are laid out the
    // same way.
    uint64_t cameraInState[STATUS_CAMERA_INPUTS];
    uint64_t cameraOutState[STATUS_CAMERA_OUTPUTS];
    uint64_t cameraInType[STATUS_CAMERA_INPUTS];
    uint64_t cameraOutType[STATUS_CAMERA_OUTPUTS];
    // Written as total minus offset, so a field added before it must shrink the 704 part's
    // complement by the same number of bytes. The total is 8 * 8537, which leaves no tail padding
    // after the 8-byte aligned masks.
    uint8_t reserved1[68296 - 704];
};

static_assert(sizeof(event_status_reply) == 68296, "event_status_reply layout");
static_assert(offsetof(event_status_reply, motion) == 8, "event_status_reply layout");
static_assert(offsetof(event_status_reply, alarmOutState) == 16, "event_status_reply layout");
static_assert(offsetof(event_status_reply, alarmInState) == 20, "event_status_reply layout");
static_assert(offsetof(event_status_reply, entrance) == 24, "event_status_reply layout");
static_assert(offsetof(event_status_reply, exiting) == 32, "event_status_reply layout");
static_assert(offsetof(event_status_reply, advancedMotion) == 40, "event_status_reply layout");
static_assert(offsetof(event_status_reply, tampering) == 48, "event_status_reply layout");
static_assert(offsetof(event_status_reply, lineCrossing) == 56, "event_status_reply layout");
static_assert(offsetof(event_status_reply, loitering) == 64, "event_status_reply layout");
static_assert(offsetof(event_status_reply, humanDetection) == 72, "event_status_reply layout");
static_assert(offsetof(event_status_reply, objectleftremove) == 80, "event_status_reply layout");
static_assert(offsetof(event_status_reply, counters) == 96, "event_status_reply layout");
static_assert(offsetof(event_status_reply, cameraInState) == 608, "event_status_reply layout");
static_assert(offsetof(event_status_reply, cameraOutState) == 640, "event_status_reply layout");
static_assert(offsetof(event_status_reply, cameraInType) == 656, "event_status_reply layout");
static_assert(offsetof(event_status_reply, cameraOutType) == 688, "event_status_reply layout");
static_assert(offsetof(event_status_reply, reserved1) == 704, "event_status_reply layout");

// Reply 8306 (REQ_GET_DISK_SUMMARY), in the daemon's units.
struct disk_summary_reply {
    // The order is total, free, used. All three are int32_t, so the size check alone would not
    // notice `free` and `used` changing places; the offset checks do.
    int32_t total;
    int32_t free;
    int32_t used;
};

static_assert(sizeof(disk_summary_reply) == 12, "disk_summary_reply layout");
static_assert(offsetof(disk_summary_reply, free) == 4, "disk_summary_reply layout");
static_assert(offsetof(disk_summary_reply, used) == 8, "disk_summary_reply layout");

// Reply 8263 (REQ_GET_VCA_SUPPORT_ALL): the support of channels 0-63 in
// channel order, one block.
struct vca_support_all_reply {
    // The position gives the channel. 2816 bytes over 64 channels is 44 per entry, so channel 10
    // starts at byte 440. Growing vca_support_reply moves every later channel and breaks the size
    // check below.
    vca_support_reply channels[STATUS_CHANNELS];
};

static_assert(sizeof(vca_support_all_reply) == 2816, "vca_support_all_reply layout");

// One logged-in user of reply 6719 (REQ_GET_ONLINE_USERS).
struct online_user_reply {
    char userName[64];
    int32_t userLevel;
    char ipaddr[64];
    // The format yields 19 characters for a four-digit year, and the terminator fills the last
    // byte. A longer format would not fit.
    char loginTime[20];   // "%Y-%m-%d %H:%M:%S"
};

static_assert(sizeof(online_user_reply) == 152, "online_user_reply layout");
static_assert(offsetof(online_user_reply, userLevel) == 64, "online_user_reply layout");
static_assert(offsetof(online_user_reply, ipaddr) == 68, "online_user_reply layout");
static_assert(offsetof(online_user_reply, loginTime) == 132, "online_user_reply layout");
