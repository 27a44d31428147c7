// P2P access: one record; the core daemon runs the client with it.
#pragma once

#include <cstddef>
#include <cstdint>

struct p2p_info {
    int32_t enable;        // 0 or 1
    char text[32];         // the daemon's
    char identity1[128];   // the identity texts of the connection test
    char identity2[128];
    char identity3[128];
    char identity4[64];
    int32_t region;        // the server region
};

static_assert(sizeof(p2p_info) == 488, "p2p_info layout");
static_assert(offsetof(p2p_info, enable) == 0, "p2p_info layout");
static_assert(offsetof(p2p_info, text) == 4, "p2p_info layout");
static_assert(offsetof(p2p_info, identity1) == 36, "p2p_info layout");
static_assert(offsetof(p2p_info, identity2) == 164, "p2p_info layout");
static_assert(offsetof(p2p_info, identity3) == 292, "p2p_info layout");
static_assert(offsetof(p2p_info, identity4) == 420, "p2p_info layout");
static_assert(offsetof(p2p_info, region) == 484, "p2p_info layout");
