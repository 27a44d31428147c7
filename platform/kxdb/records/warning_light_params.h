// One warning-light action row of an event source; 16 rows per source.
#pragma once

#include <cstddef>
#include <cstdint>

#define WARNING_LIGHT_PARAMS_ROWS 16

struct warning_light_params {
    int32_t chn;          // the event source id
    int32_t chnid;        // channel of the camera whose warning light is switched
    int32_t reserved[2];  // 0 as the web side writes it
    int32_t time;
    int32_t reserved2;
};

static_assert(sizeof(warning_light_params) == 24, "warning_light_params layout");
static_assert(offsetof(warning_light_params, chn) == 0, "warning_light_params layout");
static_assert(offsetof(warning_light_params, chnid) == 4, "warning_light_params layout");
static_assert(offsetof(warning_light_params, reserved) == 8, "warning_light_params layout");
static_assert(offsetof(warning_light_params, time) == 16, "warning_light_params layout");
static_assert(offsetof(warning_light_params, reserved2) == 20, "warning_light_params layout");
