// One white-LED action row of an event source; a source has 16 rows, read
// and written together.
#pragma once

#include <cstddef>
#include <cstdint>

#define WHITELED_PARAMS_ROWS 16

struct whiteled_params {
    int32_t chn;     // the event source id
    int32_t chnid;   // channel of the camera whose white LED is switched
    int32_t mode;
    int32_t time;
};

static_assert(sizeof(whiteled_params) == 16, "whiteled_params layout");
static_assert(offsetof(whiteled_params, chn) == 0, "whiteled_params layout");
static_assert(offsetof(whiteled_params, chnid) == 4, "whiteled_params layout");
static_assert(offsetof(whiteled_params, mode) == 8, "whiteled_params layout");
static_assert(offsetof(whiteled_params, time) == 12, "whiteled_params layout");
