// The recorder's exception actions: one row.
#pragma once

#include <cstddef>
#include <cstdint>

#define TRIGGER_ALARM_KINDS 12

struct trigger_alarms {
    int32_t exception[TRIGGER_ALARM_KINDS];   // the action word of kinds 0-11 (the daemon's bits)
    int32_t recordFailedMailInterval;
};

static_assert(sizeof(trigger_alarms) == 52, "trigger_alarms layout");
static_assert(offsetof(trigger_alarms, recordFailedMailInterval) == 48, "trigger_alarms layout");
