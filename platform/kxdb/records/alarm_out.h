// One NVR alarm output 0-3, key `id`.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets the number of recorder outputs and the layout of one row; name starts at offset 4, directly
// after id, where alarm_in has enable in between, so the two records share no common header.
#define ALARM_OUT_ROWS 4

struct alarm_out {
    int32_t id;
    char name[256];   // at most 255 characters
    int32_t type;
    int32_t enable;
    int32_t durationTime;
};

static_assert(sizeof(alarm_out) == 272, "alarm_out layout");
static_assert(offsetof(alarm_out, id) == 0, "alarm_out layout");
static_assert(offsetof(alarm_out, name) == 4, "alarm_out layout");
static_assert(offsetof(alarm_out, type) == 260, "alarm_out layout");
static_assert(offsetof(alarm_out, enable) == 264, "alarm_out layout");
static_assert(offsetof(alarm_out, durationTime) == 268, "alarm_out layout");
