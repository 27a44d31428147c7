// A point-of-sale terminal (ids 0-7) whose receipt text overlays a channel.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps one terminal's connection, overlay area, text style and privacy texts in a single flat row
// of 368 bytes. The char arrays have lengths divisible by 4, so the fields follow each other
// without padding and the row has no reserved bytes. The assertions cover each field, so an
// insertion in the middle fails the build instead of silently shifting stored rows.
struct pos_settings {
    int32_t id;
    int32_t enable;
    // The array is larger than the stored limit: 32 characters and the closing zero need 33 bytes,
    // and 36 keeps protocol aligned at 44.
    char name[36];                      // at most 32 characters are stored
    int32_t protocol;
    int32_t connectionMode;
    // 64 bytes, so at most 63 characters with the closing zero.
    char ip[64];
    int32_t liveviewDisplay;
    int32_t displayChannel;
    int32_t startX;
    int32_t startY;
    int32_t areaWidth;
    int32_t areaHeight;
    // The spelling is part of the field's name and the assertion below repeats it, so a rename has
    // to touch both.
    int32_t characterEncodeing;
    int32_t fontSize;
    int32_t fontColor;
    int32_t overlayMode;
    int32_t displayTime;
    int32_t timeout;
    // Three separate fields rather than an array, so code has to name each one; they lie 64 bytes
    // apart, at 164, 228 and 292.
    char privacy1[64];
    char privacy2[64];
    char privacy3[64];
    int32_t port;
    int32_t clearTime;
    // Distinct from port above; the last field, ending the row at 364 + 4 = 368.
    int32_t nvrPort;
};

static_assert(sizeof(pos_settings) == 368, "pos_settings layout");
static_assert(offsetof(pos_settings, id) == 0, "pos_settings layout");
static_assert(offsetof(pos_settings, enable) == 4, "pos_settings layout");
static_assert(offsetof(pos_settings, name) == 8, "pos_settings layout");
static_assert(offsetof(pos_settings, protocol) == 44, "pos_settings layout");
static_assert(offsetof(pos_settings, connectionMode) == 48, "pos_settings layout");
static_assert(offsetof(pos_settings, ip) == 52, "pos_settings layout");
static_assert(offsetof(pos_settings, liveviewDisplay) == 116, "pos_settings layout");
static_assert(offsetof(pos_settings, displayChannel) == 120, "pos_settings layout");
static_assert(offsetof(pos_settings, startX) == 124, "pos_settings layout");
static_assert(offsetof(pos_settings, startY) == 128, "pos_settings layout");
static_assert(offsetof(pos_settings, areaWidth) == 132, "pos_settings layout");
static_assert(offsetof(pos_settings, areaHeight) == 136, "pos_settings layout");
static_assert(offsetof(pos_settings, characterEncodeing) == 140, "pos_settings layout");
static_assert(offsetof(pos_settings, fontSize) == 144, "pos_settings layout");
static_assert(offsetof(pos_settings, fontColor) == 148, "pos_settings layout");
static_assert(offsetof(pos_settings, overlayMode) == 152, "pos_settings layout");
static_assert(offsetof(pos_settings, displayTime) == 156, "pos_settings layout");
static_assert(offsetof(pos_settings, timeout) == 160, "pos_settings layout");
static_assert(offsetof(pos_settings, privacy1) == 164, "pos_settings layout");
static_assert(offsetof(pos_settings, privacy2) == 228, "pos_settings layout");
static_assert(offsetof(pos_settings, privacy3) == 292, "pos_settings layout");
static_assert(offsetof(pos_settings, port) == 356, "pos_settings layout");
static_assert(offsetof(pos_settings, clearTime) == 360, "pos_settings layout");
static_assert(offsetof(pos_settings, nvrPort) == 364, "pos_settings layout");
