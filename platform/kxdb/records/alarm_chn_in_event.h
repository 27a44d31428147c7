// The event actions of one camera alarm input, key {chn, index}; `chnid`
// holds the channel. The reserved bytes belong to the daemon.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds what one camera input sets off as a flat block of integers and char arrays, with no
// pointers, so a row can be stored and loaded whole. The channels to act on are kept twice, as a
// bit mask and as a flag string. The record carries its channel but not its input index, which has
// to come from the row id: in a table of 64 channels, pair_id puts channel 5, index 2 at 2 * 64 +
// 5 = 133.
struct alarm_chn_in_event {
    int32_t chnid;
    int32_t enable;
    // The string "1010" gives bits 0 and 2, so the mask is 5; code that changes one form must
    // change the other.
    uint64_t triChannelsMask;           // bit i: character i of triChannels is '1'
    char triChannels[65];               // '0'/'1' per channel, at most 64
    uint8_t reserved0[3];
    int32_t triAlarms;
    int32_t interval;
    int32_t email_interval;
    char triChnAlarms[2][65];
    // Carries the offset from 226 to 232; alignment alone would put ptz_interval at 228.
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

static_assert(sizeof(alarm_chn_in_event) == 336, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, chnid) == 0, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, enable) == 4, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, triChannelsMask) == 8, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, triChannels) == 16, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, triAlarms) == 84, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, interval) == 88, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, email_interval) == 92, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, triChnAlarms) == 96, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, ptz_interval) == 232, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, alarmout_interval) == 236, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, white_interval) == 240, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, warning_light_interval) == 244, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, email_pic_enable) == 248, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, tri_channels_pic) == 252, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, audioId) == 320, "alarm_chn_in_event layout");
static_assert(offsetof(alarm_chn_in_event, http_notification_interval) == 324, "alarm_chn_in_event layout");
