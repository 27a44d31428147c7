// Video loss of one channel 0-63, key `id`: the trigger fields of its event
// actions. The reserved bytes are alignment.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

// Lays out a channel's video-loss triggers as a fixed 184-byte row: the switch and first
// intervals, two inline channel texts, then the intervals and ids of the further actions. The
// assertions pin the named fields, so a change to the texts or the gap after them fails the build.
#define VIDEO_LOSS_CHANNELS NVR_MAX_CHANNELS

struct video_loss {
    int32_t id;
    int32_t enable;                     // 0-2
    int32_t triAlarms;
    int32_t interval;
    int32_t email_enable;
    int32_t email_interval;
    // Two texts of 65 bytes back to back, the first at byte 24 and the second at 89; they end at
    // 154.
    char triChnAlarms[2][65];
    // Fills bytes 154 to 159. The compiler alone would pad only to 156, which would put
    // ptz_interval four bytes too early.
    uint8_t reserved0[6];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    int32_t warning_light_interval;
    int32_t audioId;
    int32_t http_notification_interval;
};

static_assert(sizeof(video_loss) == 184, "video_loss layout");
static_assert(offsetof(video_loss, id) == 0, "video_loss layout");
static_assert(offsetof(video_loss, enable) == 4, "video_loss layout");
static_assert(offsetof(video_loss, triAlarms) == 8, "video_loss layout");
static_assert(offsetof(video_loss, interval) == 12, "video_loss layout");
static_assert(offsetof(video_loss, email_enable) == 16, "video_loss layout");
static_assert(offsetof(video_loss, email_interval) == 20, "video_loss layout");
static_assert(offsetof(video_loss, triChnAlarms) == 24, "video_loss layout");
static_assert(offsetof(video_loss, ptz_interval) == 160, "video_loss layout");
static_assert(offsetof(video_loss, alarmout_interval) == 164, "video_loss layout");
static_assert(offsetof(video_loss, white_interval) == 168, "video_loss layout");
static_assert(offsetof(video_loss, warning_light_interval) == 172, "video_loss layout");
static_assert(offsetof(video_loss, audioId) == 176, "video_loss layout");
static_assert(offsetof(video_loss, http_notification_interval) == 180, "video_loss layout");
