// One of up to 32 holidays, key `id` 0-31: the days the recording schedule
// treats as its special day.
#pragma once

#include <cstddef>
#include <cstdint>

// Lays out one holiday row as an id, a name and two parallel sets of date fields, one for the
// start and one for the end. The type value says how the dates are given, so a reader needs it
// before interpreting them. Ids count from 0, which makes 31 the last one for 32 rows.
#define HOLIDAY_ROWS 32

struct holiday {
    int32_t id;
    char name[256];
    int32_t enable;       // 0 or 1
    int32_t type;         // how the dates are given; not negative
    int32_t startYear;
    int32_t startMon;
    int32_t startMDay;
    // Day of the week within the start set; the end set below repeats the same five fields in the
    // same order, 20 bytes further on.
    int32_t startMWeek;
    int32_t startWDay;
    int32_t endYear;
    int32_t endMon;
    int32_t endMDay;
    int32_t endMWeek;
    int32_t endWDay;
};

static_assert(sizeof(holiday) == 308, "holiday layout");
static_assert(offsetof(holiday, id) == 0, "holiday layout");
static_assert(offsetof(holiday, name) == 4, "holiday layout");
static_assert(offsetof(holiday, enable) == 260, "holiday layout");
static_assert(offsetof(holiday, type) == 264, "holiday layout");
static_assert(offsetof(holiday, startYear) == 268, "holiday layout");
static_assert(offsetof(holiday, startMon) == 272, "holiday layout");
static_assert(offsetof(holiday, startMDay) == 276, "holiday layout");
static_assert(offsetof(holiday, startMWeek) == 280, "holiday layout");
static_assert(offsetof(holiday, startWDay) == 284, "holiday layout");
static_assert(offsetof(holiday, endYear) == 288, "holiday layout");
static_assert(offsetof(holiday, endMon) == 292, "holiday layout");
static_assert(offsetof(holiday, endMDay) == 296, "holiday layout");
static_assert(offsetof(holiday, endMWeek) == 300, "holiday layout");
static_assert(offsetof(holiday, endWDay) == 304, "holiday layout");
