// The stored I/O event of a camera, key `camId`.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define CAMERAIO_CHANNELS NVR_MAX_CHANNELS

struct cameraio {
    int32_t camId;   // channel 0-63
    int32_t enable;
    uint64_t chnMask;   // bit i: recording channel i, as triChannels marks it
    int32_t triActions;
    char triChannels[65];   // '0'/'1' per channel, at most 64 characters
    uint8_t reserved[3];
};

static_assert(sizeof(cameraio) == 88, "cameraio layout");
static_assert(offsetof(cameraio, enable) == 4, "cameraio layout");
static_assert(offsetof(cameraio, chnMask) == 8, "cameraio layout");
static_assert(offsetof(cameraio, triActions) == 16, "cameraio layout");
static_assert(offsetof(cameraio, triChannels) == 20, "cameraio layout");
