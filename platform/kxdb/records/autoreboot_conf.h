// The automatic weekly restart: one record.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds the restart switch and its weekly time in five integers, 20 bytes, followed by spare room.
struct autoreboot_conf {
    int32_t enable;
    int32_t wday;
    int32_t hour;
    int32_t minutes;
    int32_t seconds;
    // Pads 20 bytes to 128; a field added here must take its size out of this array to keep the
    // total.
    uint8_t reserved[108];
};

static_assert(sizeof(autoreboot_conf) == 128, "autoreboot_conf layout");
static_assert(offsetof(autoreboot_conf, enable) == 0, "autoreboot_conf layout");
static_assert(offsetof(autoreboot_conf, wday) == 4, "autoreboot_conf layout");
static_assert(offsetof(autoreboot_conf, hour) == 8, "autoreboot_conf layout");
static_assert(offsetof(autoreboot_conf, minutes) == 12, "autoreboot_conf layout");
static_assert(offsetof(autoreboot_conf, seconds) == 16, "autoreboot_conf layout");
