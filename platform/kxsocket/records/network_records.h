// Wire formats of the network pages' requests, shared with the core daemon.
// Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// The payload of REQ_SET_SYSTEM_TIME: the manual time in double quotes, or
// empty when the clock is not set by hand.
struct system_time_req {
    char text[32];
};

static_assert(sizeof(system_time_req) == 32, "system_time_req layout");

// The payload of REQ_CHECK_IP_CONFLICT.
struct ip_conflict_req {
    char ip[20];
};

static_assert(sizeof(ip_conflict_req) == 20, "ip_conflict_req layout");

// The payload of REQ_CHECK_IP_CONFLICT_DEV: an address on one interface.
struct ip_conflict_dev_req {
    char dev[16];
    char ip[16];
};

static_assert(sizeof(ip_conflict_dev_req) == 32, "ip_conflict_dev_req layout");
static_assert(offsetof(ip_conflict_dev_req, dev) == 0, "ip_conflict_dev_req layout");
static_assert(offsetof(ip_conflict_dev_req, ip) == 16, "ip_conflict_dev_req layout");


// The reply to REQ_GET_P2P_STATUS.
struct p2p_status_reply {
    int32_t enable;
    int32_t p2pstatus;
    char model[32];
    char ipc[64];
    char cloudAccount[64];
    char cloudServer[64];
    char registerCode[128];
    char company[128];
    char email[128];
    char dealer[128];
    int32_t region;
};

static_assert(sizeof(p2p_status_reply) == 748, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, p2pstatus) == 4, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, model) == 8, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, ipc) == 40, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, cloudAccount) == 104, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, cloudServer) == 168, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, registerCode) == 232, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, company) == 360, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, email) == 488, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, dealer) == 616, "p2p_status_reply layout");
static_assert(offsetof(p2p_status_reply, region) == 744, "p2p_status_reply layout");
