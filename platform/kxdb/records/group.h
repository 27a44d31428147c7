// One of the GROUP_ROWS disk groups: the channels that record to the group's
// disks. Also the payload of the daemon's group request.
#pragma once

#include <cstddef>
#include <cstdint>

#define GROUP_ROWS 16

struct group {
    int32_t id;
    char channels[65];   // one '0' or '1' per channel
    char name[65];
    uint8_t reserved[2];
};

static_assert(sizeof(group) == 136, "group layout");
static_assert(offsetof(group, id) == 0, "group layout");
static_assert(offsetof(group, channels) == 4, "group layout");
static_assert(offsetof(group, name) == 69, "group layout");
static_assert(offsetof(group, reserved) == 134, "group layout");
