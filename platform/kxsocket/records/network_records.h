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

