// Motion detection of one channel 0-63, key `id`: the detection settings the
// recorder forwards to the camera and the trigger fields of its event
// actions. The reserved bytes are alignment.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define MOTION_CHANNELS NVR_MAX_CHANNELS

struct motion {
    int32_t id;
    int32_t enable;                     // 0-2
    int32_t sensitivity;
    uint8_t reserved0[4];
    uint64_t triChannelsMask;           // bit i: character i of triChannels is '1'
    int32_t triAlarms;
    char motionTable[368];              // the motion area map, at most 367 characters
    int32_t interval;
    int32_t enableKX;                   // the camera's own motion detection; 1 = on
    char triChannels[65];               // '0'/'1' per channel, at most 64
    uint8_t reserved1[3];
    int32_t email_enable;
    int32_t email_interval;
    char triChnAlarms[2][65];
    uint8_t reserved2[6];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    int32_t warning_light_interval;
    int32_t email_pic_enable;
    char tri_channels_pic[65];
    uint8_t reserved3[3];
    int32_t audioId;
    int32_t http_notification_interval;
};

static_assert(sizeof(motion) == 712, "motion layout");
static_assert(offsetof(motion, id) == 0, "motion layout");
static_assert(offsetof(motion, enable) == 4, "motion layout");
static_assert(offsetof(motion, sensitivity) == 8, "motion layout");
static_assert(offsetof(motion, triChannelsMask) == 16, "motion layout");
static_assert(offsetof(motion, triAlarms) == 24, "motion layout");
static_assert(offsetof(motion, motionTable) == 28, "motion layout");
static_assert(offsetof(motion, interval) == 396, "motion layout");
static_assert(offsetof(motion, enableKX) == 400, "motion layout");
static_assert(offsetof(motion, triChannels) == 404, "motion layout");
static_assert(offsetof(motion, email_enable) == 472, "motion layout");
static_assert(offsetof(motion, email_interval) == 476, "motion layout");
static_assert(offsetof(motion, triChnAlarms) == 480, "motion layout");
static_assert(offsetof(motion, ptz_interval) == 616, "motion layout");
static_assert(offsetof(motion, alarmout_interval) == 620, "motion layout");
static_assert(offsetof(motion, white_interval) == 624, "motion layout");
static_assert(offsetof(motion, warning_light_interval) == 628, "motion layout");
static_assert(offsetof(motion, email_pic_enable) == 632, "motion layout");
static_assert(offsetof(motion, tri_channels_pic) == 636, "motion layout");
static_assert(offsetof(motion, audioId) == 704, "motion layout");
static_assert(offsetof(motion, http_notification_interval) == 708, "motion layout");
