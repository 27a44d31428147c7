// The manual PTZ speeds of one channel, key `camId`.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps a channel's four manual speeds behind its key as plain int32 values, with the layout fixed
// at compile time.
#define PTZ_SPEED_ROWS 64

struct ptz_speed {
    int32_t camId;  // channel 0-63
    int32_t pan;
    int32_t tilt;
    int32_t zoom;
    int32_t focus;
};

// 5 * 4 = 20; a field added or widened stops the build here.
static_assert(sizeof(ptz_speed) == 20, "ptz_speed layout");
static_assert(offsetof(ptz_speed, camId) == 0, "ptz_speed layout");
static_assert(offsetof(ptz_speed, pan) == 4, "ptz_speed layout");
static_assert(offsetof(ptz_speed, tilt) == 8, "ptz_speed layout");
static_assert(offsetof(ptz_speed, zoom) == 12, "ptz_speed layout");
static_assert(offsetof(ptz_speed, focus) == 16, "ptz_speed layout");
