// The automatic backup of recordings to an eSATA disk: one record.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps one backup job in a flat 128-byte block whose field positions are checked at compile time.
// The channel selection is text, not a bit mask: 65 bytes take 64 flags and a closing zero. That
// array ends at 52 + 65 = 117, and reserved1 names the three bytes up to 120, where device starts;
// resizing channel means resizing reserved1 too.
struct esata_auto_backup {
    int32_t enable;
    int32_t reserved0;
    char backupTime[32];
    int32_t streamType;
    int32_t fileType;
    int32_t recycle;
    char channel[65];   // one '0' or '1' per channel
    uint8_t reserved1[3];
    int32_t device;
    int32_t port;
};

static_assert(sizeof(esata_auto_backup) == 128, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, enable) == 0, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, reserved0) == 4, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, backupTime) == 8, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, streamType) == 40, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, fileType) == 44, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, recycle) == 48, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, channel) == 52, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, device) == 120, "esata_auto_backup layout");
static_assert(offsetof(esata_auto_backup, port) == 124, "esata_auto_backup layout");
