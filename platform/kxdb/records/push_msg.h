// The push messages of the mobile client: which event type of each channel
// pushes a message, and the recorder's own selection of events.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define PUSH_MSG_CHANNELS NVR_MAX_CHANNELS

// One row per channel (id 0-63).
struct push_msg_event {
    int32_t id;
    int32_t type;
};

static_assert(sizeof(push_msg_event) == 8, "push_msg_event layout");
static_assert(offsetof(push_msg_event, id) == 0, "push_msg_event layout");
static_assert(offsetof(push_msg_event, type) == 4, "push_msg_event layout");

// The recorder's own push-event selection, one text.
struct push_msg_nvr_event {
    char pushNvrPos[65];
};

static_assert(sizeof(push_msg_nvr_event) == 65, "push_msg_nvr_event layout");
