// The recording settings of one channel 0-63, key `id`: its record mode, pre-
// and post-event recording, audio and expiry.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define RECORD_CHANNELS NVR_MAX_CHANNELS
// Record modes 0 to RECORD_MODE_MAX; the daemon gives them their meaning.
#define RECORD_MODE_MAX 2

struct record {
    int32_t id;
    int32_t mode;
    uint8_t reserved8[28];
    int32_t audioEnable;          // 0 or 1
    uint8_t reserved40[8];
    int32_t prevRecordOn;         // 0 or 1
    int32_t prevRecordDuration;
    int32_t postRecordOn;         // 0 or 1
    int32_t postRecordDuration;
    int32_t recordExpDate;
    int32_t reserved68;
};

static_assert(sizeof(record) == 72, "record layout");
static_assert(offsetof(record, id) == 0, "record layout");
static_assert(offsetof(record, mode) == 4, "record layout");
static_assert(offsetof(record, audioEnable) == 36, "record layout");
static_assert(offsetof(record, prevRecordOn) == 48, "record layout");
static_assert(offsetof(record, prevRecordDuration) == 52, "record layout");
static_assert(offsetof(record, postRecordOn) == 56, "record layout");
static_assert(offsetof(record, postRecordDuration) == 60, "record layout");
static_assert(offsetof(record, recordExpDate) == 64, "record layout");
