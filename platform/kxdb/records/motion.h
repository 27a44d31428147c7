// Motion detection of one channel 0-63, key `id`. Only the fields the system
// pages touch are laid out here.
#pragma once

#include <cstddef>
#include <cstdint>

struct motion {
    int32_t id;
    uint8_t reserved0[392];
    int32_t interval;
    uint8_t reserved1[76];
    int32_t email_interval;
    uint8_t reserved2[232];
};

static_assert(sizeof(motion) == 712, "motion layout");
static_assert(offsetof(motion, id) == 0, "motion layout");
static_assert(offsetof(motion, interval) == 396, "motion layout");
static_assert(offsetof(motion, email_interval) == 476, "motion layout");
