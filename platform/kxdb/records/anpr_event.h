// The recorder's actions for the plates a licence-plate camera reads, one
// record per channel and list mode: the layout of the analytics events.
#pragma once

#include "nvr_limits.h"
#include "smart_event.h"

#define ANPR_CHANNELS NVR_MAX_CHANNELS
// List modes: -1 any plate, 0 black list, 1 white list, 2 visitor.
#define ANPR_MODE_ANY (-1)
#define ANPR_MODE_VISITOR 2
#define ANPR_MODES 4

using anpr_event = smart_event;

// The library's index of a list mode (0-3), or -1 for a mode outside -1..2.
constexpr int anpr_mode_index(int mode)
{
    return mode >= ANPR_MODE_ANY && mode <= ANPR_MODE_VISITOR ? mode + 1 : -1;
}
