// The names of the camera alarm inputs (64 x 4 rows) and outputs (64 x 2
// rows, with the output's delay time); each row carries its key {chn, index}.
#pragma once

#include <cstddef>
#include <cstdint>

struct alarm_chn_in_event_name {
    int32_t chn;
    int32_t index;
    char name[64];   // at most 63 characters
};

static_assert(sizeof(alarm_chn_in_event_name) == 72, "alarm_chn_in_event_name layout");
static_assert(offsetof(alarm_chn_in_event_name, chn) == 0, "alarm_chn_in_event_name layout");
static_assert(offsetof(alarm_chn_in_event_name, index) == 4, "alarm_chn_in_event_name layout");
static_assert(offsetof(alarm_chn_in_event_name, name) == 8, "alarm_chn_in_event_name layout");

struct alarm_chn_out_event_name {
    int32_t chn;
    int32_t index;
    int32_t delayTime;
    char name[64];   // at most 63 characters
};

static_assert(sizeof(alarm_chn_out_event_name) == 76, "alarm_chn_out_event_name layout");
static_assert(offsetof(alarm_chn_out_event_name, chn) == 0, "alarm_chn_out_event_name layout");
static_assert(offsetof(alarm_chn_out_event_name, index) == 4, "alarm_chn_out_event_name layout");
static_assert(offsetof(alarm_chn_out_event_name, delayTime) == 8, "alarm_chn_out_event_name layout");
static_assert(offsetof(alarm_chn_out_event_name, name) == 12, "alarm_chn_out_event_name layout");
