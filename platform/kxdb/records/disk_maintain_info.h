// How long logs and snapshots are kept: one record.
#pragma once

#include <cstddef>
#include <cstdint>

struct disk_maintain_info {
    int32_t logRetention;
    int32_t photoRetention;
};

static_assert(sizeof(disk_maintain_info) == 8, "disk_maintain_info layout");
static_assert(offsetof(disk_maintain_info, logRetention) == 0, "disk_maintain_info layout");
static_assert(offsetof(disk_maintain_info, photoRetention) == 4, "disk_maintain_info layout");
