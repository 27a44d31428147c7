// The actions of one event of the camera-side sources: an analytics event of
// a channel, a point-of-sale terminal, a channel's face capture. The
// reserved bytes belong to the daemon.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define SMART_EVENT_CHANNELS NVR_MAX_CHANNELS
#define SMART_EVENTS 9

struct smart_event {
    int32_t chnid;                      // channel, terminal id or face channel
    int32_t enable;
    uint64_t triChannelsMask;           // bit i: character i of triChannels is '1'
    char triChannels[65];               // '0'/'1' per channel, at most 64
    uint8_t reserved0[3];
    int32_t triAlarms;
    int32_t interval;
    int32_t email_interval;
    char triChnAlarms[2][65];
    uint8_t reserved1[6];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    int32_t warning_light_interval;
    int32_t email_pic_enable;
    char tri_channels_pic[65];
    uint8_t reserved2[3];
    int32_t audioId;
    int32_t http_notification_interval;
    uint8_t reserved3[8];
};

// A point-of-sale terminal's and a face channel's actions have the layout.
using pos_event = smart_event;
using face_event = smart_event;

#define POS_TERMINALS 8
#define FACE_CHANNELS 16

static_assert(sizeof(smart_event) == 336, "smart_event layout");
static_assert(offsetof(smart_event, chnid) == 0, "smart_event layout");
static_assert(offsetof(smart_event, enable) == 4, "smart_event layout");
static_assert(offsetof(smart_event, triChannelsMask) == 8, "smart_event layout");
static_assert(offsetof(smart_event, triChannels) == 16, "smart_event layout");
static_assert(offsetof(smart_event, triAlarms) == 84, "smart_event layout");
static_assert(offsetof(smart_event, interval) == 88, "smart_event layout");
static_assert(offsetof(smart_event, email_interval) == 92, "smart_event layout");
static_assert(offsetof(smart_event, triChnAlarms) == 96, "smart_event layout");
static_assert(offsetof(smart_event, ptz_interval) == 232, "smart_event layout");
static_assert(offsetof(smart_event, alarmout_interval) == 236, "smart_event layout");
static_assert(offsetof(smart_event, white_interval) == 240, "smart_event layout");
static_assert(offsetof(smart_event, warning_light_interval) == 244, "smart_event layout");
static_assert(offsetof(smart_event, email_pic_enable) == 248, "smart_event layout");
static_assert(offsetof(smart_event, tri_channels_pic) == 252, "smart_event layout");
static_assert(offsetof(smart_event, audioId) == 320, "smart_event layout");
static_assert(offsetof(smart_event, http_notification_interval) == 324, "smart_event layout");
