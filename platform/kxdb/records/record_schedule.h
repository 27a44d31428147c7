// The recording schedule of one channel 0-63: the day layout of the week
// schedule with all 48 periods in use, and 4 bytes after it.
#pragma once

#include "schedule.h"

#include <cstddef>
#include <cstdint>

struct record_schedule {
    schedule_day day[SCHEDULE_DAYS];
    uint8_t reserved[4];   // cleared on every write
};

static_assert(sizeof(record_schedule) == 27716, "record_schedule layout");
static_assert(offsetof(record_schedule, day) == 0, "record_schedule layout");
static_assert(offsetof(record_schedule, reserved) == 27712, "record_schedule layout");
