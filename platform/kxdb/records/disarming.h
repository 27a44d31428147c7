// The disarming settings of NVR alarm input 0: one row.
#pragma once

#include <cstddef>
#include <cstdint>

struct disarming {
    int32_t reserved0;
    int32_t linkageAction;
    int32_t disarmActionMask;
    int32_t reserved1;
};

static_assert(sizeof(disarming) == 16, "disarming layout");
static_assert(offsetof(disarming, linkageAction) == 4, "disarming layout");
static_assert(offsetof(disarming, disarmActionMask) == 8, "disarming layout");
