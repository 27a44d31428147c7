// One NVR alarm input 0-15, key `id`: its settings and the trigger fields of
// its event actions. The reserved bytes belong to the daemon.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets the number of recorder inputs and the layout of one row, which joins an input's own
// settings with the actions it sets off. It shares many field names with alarm_chn_in_event but
// not their offsets or order, so neither record can be copied over the other as bytes. Named
// reserved arrays fill each gap, which leaves no hidden padding in the 952 bytes.
#define ALARM_IN_ROWS 16

struct alarm_in {
    int32_t id;
    int32_t enable;                     // 0-2
    char name[256];                     // at most 255 characters
    int32_t type;                       // 0 or 1
    // Moves the offset from 268 to 272, a multiple of 8, as the 64-bit mask needs.
    uint8_t reserved0[4];
    uint64_t triChannelsMask;           // bit i: character i of triChannels is '1'
    int32_t triAlarms;
    int32_t interval;
    char triChannels[65];               // '0'/'1' per channel, at most 64
    // Spans 353 to 376, far more than alignment asks for: without it email_enable would land at
    // 356.
    uint8_t reserved1[23];
    int32_t email_enable;
    int32_t email_interval;
    char triSnapshot[65];
    uint8_t reserved2[7];
    // Two strings of 65 bytes each, the second starting at 456 + 65 = 521.
    char triChnAlarms[2][65];
    uint8_t reserved3[6];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    int32_t warning_light_interval;
    int32_t http_notification_interval;
    int32_t email_pic_enable;
    char tri_channels_pic[65];
    // Fills 681 to 944; shrinking it would move audioId and fail the asserts below.
    uint8_t reserved4[263];
    int32_t audioId;
    uint8_t reserved5[4];
};

static_assert(sizeof(alarm_in) == 952, "alarm_in layout");
static_assert(offsetof(alarm_in, id) == 0, "alarm_in layout");
static_assert(offsetof(alarm_in, enable) == 4, "alarm_in layout");
static_assert(offsetof(alarm_in, name) == 8, "alarm_in layout");
static_assert(offsetof(alarm_in, type) == 264, "alarm_in layout");
static_assert(offsetof(alarm_in, triChannelsMask) == 272, "alarm_in layout");
static_assert(offsetof(alarm_in, triAlarms) == 280, "alarm_in layout");
static_assert(offsetof(alarm_in, interval) == 284, "alarm_in layout");
static_assert(offsetof(alarm_in, triChannels) == 288, "alarm_in layout");
static_assert(offsetof(alarm_in, email_enable) == 376, "alarm_in layout");
static_assert(offsetof(alarm_in, email_interval) == 380, "alarm_in layout");
static_assert(offsetof(alarm_in, triSnapshot) == 384, "alarm_in layout");
static_assert(offsetof(alarm_in, triChnAlarms) == 456, "alarm_in layout");
static_assert(offsetof(alarm_in, ptz_interval) == 592, "alarm_in layout");
static_assert(offsetof(alarm_in, alarmout_interval) == 596, "alarm_in layout");
static_assert(offsetof(alarm_in, white_interval) == 600, "alarm_in layout");
static_assert(offsetof(alarm_in, warning_light_interval) == 604, "alarm_in layout");
static_assert(offsetof(alarm_in, http_notification_interval) == 608, "alarm_in layout");
static_assert(offsetof(alarm_in, email_pic_enable) == 612, "alarm_in layout");
static_assert(offsetof(alarm_in, tri_channels_pic) == 616, "alarm_in layout");
static_assert(offsetof(alarm_in, audioId) == 944, "alarm_in layout");
