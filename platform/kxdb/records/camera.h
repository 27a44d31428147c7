// One camera slot per channel 0-63, key `id`. Only the fields the system
// pages touch are laid out here.
#pragma once

#include <cstddef>
#include <cstdint>

#define CAMERA_SLOTS 64

struct camera {
    int32_t id;
    uint8_t reserved0[152];
    char ipAddr[64];
    uint8_t reserved1[1244];
};

static_assert(sizeof(camera) == 1464, "camera layout");
static_assert(offsetof(camera, id) == 0, "camera layout");
static_assert(offsetof(camera, ipAddr) == 156, "camera layout");
