// The stored privacy-mask areas of one channel, key `id`.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

// Fixes the binary form of one channel's masks: an id followed by an inline array of 24 areas,
// with no count field and no pointers. The assertions stop the build if an edit moves a checked
// field, so stored rows keep their meaning.
#define PRIVACY_MASK_CHANNELS NVR_MAX_CHANNELS
#define PRIVACY_MASK_AREAS 24

// Thirteen int32 values, so the compiler adds no padding.
struct privacy_mask_area {
    int32_t area_id;
    int32_t enable;
    int32_t start_x;
    int32_t start_y;
    int32_t area_width;
    int32_t area_height;
    int32_t width;
    int32_t height;
    int32_t fill_color;
    // Pads the area to 52 bytes; a new field has to come out of these 16 bytes, or later areas
    // shift.
    int32_t reserved[4];
};

struct privacy_mask {
    int32_t id;   // channel 0-63
    privacy_mask_area area[PRIVACY_MASK_AREAS];
};

static_assert(sizeof(privacy_mask_area) == 52, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, enable) == 4, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, start_x) == 8, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, start_y) == 12, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, area_width) == 16, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, area_height) == 20, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, width) == 24, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, height) == 28, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, fill_color) == 32, "privacy_mask layout");
static_assert(offsetof(privacy_mask_area, reserved) == 36, "privacy_mask layout");
// 4 + 24 * 52 = 1252; area k starts at byte 4 + 52 * k, so the last one, 23, starts at 1200.
static_assert(sizeof(privacy_mask) == 1252, "privacy_mask layout");
static_assert(offsetof(privacy_mask, id) == 0, "privacy_mask layout");
static_assert(offsetof(privacy_mask, area) == 4, "privacy_mask layout");
