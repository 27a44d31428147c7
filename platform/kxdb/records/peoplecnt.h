// People counting: the settings of the 9 counting groups and the actions of
// each group as an event source.
#pragma once

#include <cstddef>
#include <cstdint>

// Describes people counting in three separate records. The settings and the event actions belong
// to a counting group and both carry its groupid, which is what ties them together; the automatic
// backup is kept per report type and picks its groups through a text field. All three are flat
// blocks with their reserved gaps written out, and the assertions pin the positions that stored
// rows rely on.
#define PEOPLECNT_GROUPS 9

// The settings of one group, with the texts kept inline, so a row is a fixed 480 bytes however
// short they are.
struct peoplecnt_settings {
    int32_t groupid;
    int32_t enable;
    int32_t stays;
    int32_t liveview_auto_reset;
    int32_t auto_day;
    int32_t liveview_font_size;
    char name[64];
    char auto_day_time[64];
    char tri_channels[65];              // the group's channels, '0'/'1' per channel
    // This text and the red one sit at the odd offsets 217 and 345, which is fine for char arrays;
    // a number placed between them would bring in padding.
    char liveview_green_tips[128];
    char liveview_red_tips[128];
    // The red text ends at 345 + 128 = 473. Alignment alone would round the size to 476; these
    // seven bytes bring it to 480.
    uint8_t reserved[7];
};

static_assert(sizeof(peoplecnt_settings) == 480, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, groupid) == 0, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, enable) == 4, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, stays) == 8, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, liveview_auto_reset) == 12, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, auto_day) == 16, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, liveview_font_size) == 20, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, name) == 24, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, auto_day_time) == 88, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, tri_channels) == 152, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, liveview_green_tips) == 217, "peoplecnt_settings layout");
static_assert(offsetof(peoplecnt_settings, liveview_red_tips) == 345, "peoplecnt_settings layout");

// What happens when the group raises an event. Many of its fields share their names with those of
// the motion record, but the order and offsets differ, so the two cannot be copied over each other
// as bytes.
struct peoplecnt_event {
    int32_t groupid;
    int32_t triAlarms;
    // Two texts of up to 64 characters, each with its own closing zero; the second starts at 8 +
    // 65 = 73.
    char triChnAlarms[2][65];
    uint8_t reserved0[2];
    int32_t interval;
    int32_t email_interval;
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    // Takes up 160 to 163; removing it would pull email_pic_enable and the fields behind it four
    // bytes forward and break the assertions.
    int32_t reserved1;
    int32_t email_pic_enable;
    char tri_channels_pic[65];
    // tri_channels_pic ends at 168 + 65 = 233, and these three bytes lead to audioId at 236.
    uint8_t reserved2[3];
    int32_t audioId;
    int32_t http_notification_interval;
};

static_assert(sizeof(peoplecnt_event) == 244, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, groupid) == 0, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, triAlarms) == 4, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, triChnAlarms) == 8, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, interval) == 140, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, email_interval) == 144, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, ptz_interval) == 148, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, alarmout_interval) == 152, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, white_interval) == 156, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, email_pic_enable) == 164, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, tri_channels_pic) == 168, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, audioId) == 236, "peoplecnt_event layout");
static_assert(offsetof(peoplecnt_event, http_notification_interval) == 240, "peoplecnt_event layout");

// One automatic backup of people-counting reports, one per report type.
#define PEOPLECNT_AUTO_BACKUPS 4

// One backup job, identified by its report type rather than by a group.
struct peoplecnt_auto_backup {
    int32_t reportType;
    int32_t enable;
    char triChannels[65];
    // Room for 16 characters and the closing zero, more than the 9 groups need.
    char triGroups[17];
    // The two selections end at 73 + 17 = 90; two bytes align stayLengthType at 92.
    uint8_t reserved[2];
    int32_t stayLengthType;
    int32_t stayLengthValue;
    int32_t backupDay;
    char backupTime[32];
    int32_t fileFormat;
    int32_t timeRange;
    int32_t backupTo;
    int32_t lineMask;
};

static_assert(sizeof(peoplecnt_auto_backup) == 152, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, reportType) == 0, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, enable) == 4, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, triChannels) == 8, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, triGroups) == 73, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, stayLengthType) == 92, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, stayLengthValue) == 96, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, backupDay) == 100, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, backupTime) == 104, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, fileFormat) == 136, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, timeRange) == 140, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, backupTo) == 144, "peoplecnt_auto_backup layout");
static_assert(offsetof(peoplecnt_auto_backup, lineMask) == 148, "peoplecnt_auto_backup layout");
