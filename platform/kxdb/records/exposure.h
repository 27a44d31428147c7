// A channel's exposure table: up to 140 {exposure time, gain level} rows,
// stored as one list per channel so that a shorter table replaces a longer
// one whole.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define EXPOSURE_ROWS 140
#define EXPOSURE_CHANNELS NVR_MAX_CHANNELS

struct exposure {
    int32_t exposureTime;
    int32_t gainLevel;
};

static_assert(sizeof(exposure) == 8, "exposure layout");

struct exposure_list {
    int32_t count;
    exposure rows[EXPOSURE_ROWS];
};

static_assert(sizeof(exposure_list) == 4 + 8 * EXPOSURE_ROWS, "exposure_list layout");
