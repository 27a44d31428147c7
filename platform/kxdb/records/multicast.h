// The multicast address of the live streams: one record, which is also the
// payload of the request that applies it.
#pragma once

#include <cstddef>
#include <cstdint>

struct multicast {
    int32_t enable;
    char ip[65];
    uint8_t reserved[3];
};

static_assert(sizeof(multicast) == 72, "multicast layout");
static_assert(offsetof(multicast, enable) == 0, "multicast layout");
static_assert(offsetof(multicast, ip) == 4, "multicast layout");
