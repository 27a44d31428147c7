// The week schedule of one event or action kind: 8 day rows of timed
// periods. The browser sees the first 12 periods of a day (10 in the
// camera form); the recording schedule uses the same day layout whole.
#pragma once

#include <cstddef>
#include <cstdint>

#define SCHEDULE_DAYS 8
#define SCHEDULE_PERIODS 48

struct schedule_period {
    char startTime[32];   // as the browser sends it, at most 31 characters
    char endTime[32];
    int32_t actionType;
    int32_t reserved;
};

struct schedule_day {
    schedule_period periods[SCHEDULE_PERIODS];
    int32_t wholedayEnable;       // 1: the day was set through the camera form
    int32_t wholedayActionType;
};

struct schedule {
    schedule_day day[SCHEDULE_DAYS];
};

static_assert(sizeof(schedule_period) == 72, "schedule_period layout");
static_assert(offsetof(schedule_period, startTime) == 0, "schedule_period layout");
static_assert(offsetof(schedule_period, endTime) == 32, "schedule_period layout");
static_assert(offsetof(schedule_period, actionType) == 64, "schedule_period layout");
static_assert(offsetof(schedule_period, reserved) == 68, "schedule_period layout");
static_assert(sizeof(schedule_day) == 3464, "schedule_day layout");
static_assert(offsetof(schedule_day, periods) == 0, "schedule_day layout");
static_assert(offsetof(schedule_day, wholedayEnable) == 3456, "schedule_day layout");
static_assert(offsetof(schedule_day, wholedayActionType) == 3460, "schedule_day layout");
static_assert(sizeof(schedule) == 27712, "schedule layout");
