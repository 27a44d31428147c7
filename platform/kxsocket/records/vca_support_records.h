// Whether a channel's camera runs video content analysis: the reply of
// REQ_GET_VCA_SUPPORT (one) and REQ_GET_VCA_SUPPORT_ALL (64, in channel
// order).
#pragma once

#include <cstddef>
#include <cstdint>

struct vca_support_reply {
    int32_t reserved0;
    int32_t support;     // 1: the channel supports analytics
    int32_t type;        // 1, 2 or another kind of camera analytics
    uint8_t reserved1[32];
};

static_assert(sizeof(vca_support_reply) == 44, "vca_support_reply layout");
static_assert(offsetof(vca_support_reply, support) == 4, "vca_support_reply layout");
static_assert(offsetof(vca_support_reply, type) == 8, "vca_support_reply layout");
static_assert(offsetof(vca_support_reply, reserved1) == 12, "vca_support_reply layout");
