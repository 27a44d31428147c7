// The recorder-side actions of one people-counting region of a channel:
// the layout of a smart event's actions.
#pragma once

#include "nvr_limits.h"
#include "smart_event.h"

#define REGIONAL_PCNT_EVENT_CHANNELS NVR_MAX_CHANNELS
#define REGIONAL_PCNT_EVENT_REGIONS 4

using regional_pcnt_event = smart_event;
