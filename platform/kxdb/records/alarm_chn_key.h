// The key of a camera alarm input or output: the camera's channel 0-63 and
// the input (0-3) or output (0-1) of that camera.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define ALARM_CHN_CHANNELS NVR_MAX_CHANNELS
#define ALARM_CHN_INPUTS 4
#define ALARM_CHN_OUTPUTS 2

struct alarm_chn_key {
    int32_t chn;
    int32_t index;
};

static_assert(sizeof(alarm_chn_key) == 8, "alarm_chn_key layout");
static_assert(offsetof(alarm_chn_key, chn) == 0, "alarm_chn_key layout");
static_assert(offsetof(alarm_chn_key, index) == 4, "alarm_chn_key layout");
