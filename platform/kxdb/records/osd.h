// The on-screen display of one channel, key `id`: also where the system
// keeps the camera's display name.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

// Gives each channel one 128-byte row that joins the camera's display name with the switches,
// formats and positions of the overlay. The row count follows the recorder's channel limit, so the
// two change together.
#define OSD_CHANNELS NVR_MAX_CHANNELS

struct osd {
    int32_t id;          // channel 0-63
    char name[64];       // the camera's display name
    int32_t showName;
    int32_t showDate;
    int32_t showWeek;
    int32_t dateFormat;
    int32_t timeFormat;
    // The four positions are doubles and start at 88, a multiple of 8, so no padding is needed
    // before them.
    double datePosX;
    double datePosY;
    double namePosX;
    double namePosY;
    int32_t alpha;
    // Fills 124 to 127, so the size is 128 whether the platform aligns a double in a struct to 4
    // or to 8 bytes.
    uint8_t reserved[4];
};

static_assert(sizeof(osd) == 128, "osd layout");
static_assert(offsetof(osd, id) == 0, "osd layout");
static_assert(offsetof(osd, name) == 4, "osd layout");
static_assert(offsetof(osd, showName) == 68, "osd layout");
static_assert(offsetof(osd, showDate) == 72, "osd layout");
static_assert(offsetof(osd, showWeek) == 76, "osd layout");
static_assert(offsetof(osd, dateFormat) == 80, "osd layout");
static_assert(offsetof(osd, timeFormat) == 84, "osd layout");
static_assert(offsetof(osd, datePosX) == 88, "osd layout");
static_assert(offsetof(osd, datePosY) == 96, "osd layout");
static_assert(offsetof(osd, namePosX) == 104, "osd layout");
static_assert(offsetof(osd, namePosY) == 112, "osd layout");
static_assert(offsetof(osd, alpha) == 120, "osd layout");
static_assert(offsetof(osd, reserved) == 124, "osd layout");
