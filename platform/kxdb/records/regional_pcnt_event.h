// The recorder-side actions of one people-counting region of a channel:
// the layout of a smart event's actions.
#pragma once

#include "smart_event.h"

#define REGIONAL_PCNT_EVENT_CHANNELS 64
#define REGIONAL_PCNT_EVENT_REGIONS 4

using regional_pcnt_event = smart_event;
