// The camera alarm-output texts of an event, as the converters hand them to
// the event pages (index 0 and 1): not stored as a table of their own.
#pragma once

#include <cstddef>
#include <cstdint>

struct event_chn_alarmout {
    int32_t id;       // the caller's source id
    int32_t index;    // 0 or 1
    char text[65];    // at most 64 characters
};

static_assert(offsetof(event_chn_alarmout, id) == 0, "event_chn_alarmout layout");
static_assert(offsetof(event_chn_alarmout, index) == 4, "event_chn_alarmout layout");
static_assert(offsetof(event_chn_alarmout, text) == 8, "event_chn_alarmout layout");
