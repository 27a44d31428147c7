// One PTZ action row of an event source: a block of 64 rows per source and
// PTZ type (16 rows per group in the people-counting table).
#pragma once

#include <cstddef>
#include <cstdint>

#define PTZ_PARAMS_ROWS 64
#define PEOPLECNT_PTZ_PARAMS_ROWS 16

// PTZ types (the source kinds whose PTZ rows are kept apart).
#define PTZ_TYPE_ALARM_IN 0
#define PTZ_TYPE_MOTION 1
#define PTZ_TYPE_VIDEO_LOSS 2
#define PTZ_TYPE_SMART_EVENT 5       // 5 + analytics event 0..8
#define PTZ_TYPE_ANPR 15             // 15 + plate-list mode -1..2
#define PTZ_TYPE_PEOPLECNT 20        // its own 16-row table
#define PTZ_TYPE_POS 21
#define PTZ_TYPE_REGIONAL_PCNT 22    // 22 + region 0..3
#define PTZ_TYPE_FACE 26
#define PTZ_TYPE_CAMERA_ALARM_IN 27  // 27 + camera alarm input 0..3
#define PTZ_TYPES 64

struct ptz_params {
    int32_t id;                // event source id
    int32_t acto_ptz_channel;  // PTZ camera channel, counted from 1; 0 or less: row not used
    int32_t reserved;
    int32_t acto_ptz_type;
    int32_t acto_ptz_preset;
    int32_t acto_ptz_patrol;
    int32_t acto_ptz_pattern;
};

static_assert(sizeof(ptz_params) == 28, "ptz_params layout");
static_assert(offsetof(ptz_params, id) == 0, "ptz_params layout");
static_assert(offsetof(ptz_params, acto_ptz_channel) == 4, "ptz_params layout");
static_assert(offsetof(ptz_params, reserved) == 8, "ptz_params layout");
static_assert(offsetof(ptz_params, acto_ptz_type) == 12, "ptz_params layout");
static_assert(offsetof(ptz_params, acto_ptz_preset) == 16, "ptz_params layout");
static_assert(offsetof(ptz_params, acto_ptz_patrol) == 20, "ptz_params layout");
static_assert(offsetof(ptz_params, acto_ptz_pattern) == 24, "ptz_params layout");
