// The stored audio volume detection of a camera, key `camId`: the layout of
// the I/O event record.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define VOLUMEDETECT_CHANNELS NVR_MAX_CHANNELS

struct volumedetect {
    int32_t camId;   // channel 0-63
    int32_t enable;
    uint64_t chnMask;   // bit i: recording channel i, as triChannels marks it
    int32_t triActions;
    char triChannels[65];   // '0'/'1' per channel, at most 64 characters
    uint8_t reserved[3];
};

static_assert(sizeof(volumedetect) == 88, "volumedetect layout");
static_assert(offsetof(volumedetect, enable) == 4, "volumedetect layout");
static_assert(offsetof(volumedetect, chnMask) == 8, "volumedetect layout");
static_assert(offsetof(volumedetect, triActions) == 16, "volumedetect layout");
static_assert(offsetof(volumedetect, triChannels) == 20, "volumedetect layout");
