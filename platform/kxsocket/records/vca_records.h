// The video-analytics support of one channel, as the daemon reports it for
// one channel (reply 8257) and for all 64 (reply 8263). Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

struct vca_support_reply {
    int32_t reserved0;
    int32_t support;   // 1: the channel supports video analytics
    int32_t type;
    uint8_t reserved1[32];
};

static_assert(sizeof(vca_support_reply) == 44, "vca_support_reply layout");
static_assert(offsetof(vca_support_reply, support) == 4, "vca_support_reply layout");
static_assert(offsetof(vca_support_reply, type) == 8, "vca_support_reply layout");
