// Timed snapshots of one channel 0-63: the settings, the week schedule of
// when to take them, and the channel list that names the channels of a
// change (also the payload of the daemon's snapshot notifications).
#pragma once

#include "nvr_limits.h"
#include "schedule.h"

#include <cstddef>
#include <cstdint>

#define SNAPSHOT_CHANNELS NVR_MAX_CHANNELS

// The ranges and units of the values are the daemon's.
struct snapshot {
    int32_t reserved0[2];
    int32_t quality;
    int32_t interval;
    int32_t interval_unit;
    int32_t reserved1[2];
    int32_t expiration_date;
    int32_t resolution;
};

static_assert(sizeof(snapshot) == 36, "snapshot layout");
static_assert(offsetof(snapshot, quality) == 8, "snapshot layout");
static_assert(offsetof(snapshot, interval) == 12, "snapshot layout");
static_assert(offsetof(snapshot, interval_unit) == 16, "snapshot layout");
static_assert(offsetof(snapshot, expiration_date) == 28, "snapshot layout");
static_assert(offsetof(snapshot, resolution) == 32, "snapshot layout");

struct snapshot_schedule {
    schedule s;
    int32_t reserved;   // 0
};

static_assert(sizeof(snapshot_schedule) == 27716, "snapshot_schedule layout");
static_assert(offsetof(snapshot_schedule, reserved) == 27712, "snapshot_schedule layout");

struct snapshot_chn_list {
    int32_t chn[SNAPSHOT_CHANNELS];   // in list order
    int32_t count;
};

static_assert(sizeof(snapshot_chn_list) == 260, "snapshot_chn_list layout");
static_assert(offsetof(snapshot_chn_list, count) == 256, "snapshot_chn_list layout");
