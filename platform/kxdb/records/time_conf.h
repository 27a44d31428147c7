// The clock settings: time zone, daylight saving, NTP. One record.
#pragma once

#include <cstddef>
#include <cstdint>

// Groups the zone, daylight saving, NTP server and sync values in one flat record with inline
// texts, so it can be copied as bytes. The assertions tie each field to its stored offset.
struct time_conf {
    int32_t ntpEnable;   // 0 or 1
    int32_t dstEnable;   // 0 or 1
    char timeZone[32];
    char timeZoneName[32];
    char ntpServer[64];
    int32_t syncEnable;
    int32_t syncInterval;
    int32_t syncPc;
};

// 2 * 4 + 32 + 32 + 64 + 3 * 4 = 148; resizing a text moves the fields after it.
static_assert(sizeof(time_conf) == 148, "time_conf layout");
static_assert(offsetof(time_conf, ntpEnable) == 0, "time_conf layout");
static_assert(offsetof(time_conf, dstEnable) == 4, "time_conf layout");
static_assert(offsetof(time_conf, timeZone) == 8, "time_conf layout");
static_assert(offsetof(time_conf, timeZoneName) == 40, "time_conf layout");
static_assert(offsetof(time_conf, ntpServer) == 72, "time_conf layout");
static_assert(offsetof(time_conf, syncEnable) == 136, "time_conf layout");
static_assert(offsetof(time_conf, syncInterval) == 140, "time_conf layout");
static_assert(offsetof(time_conf, syncPc) == 144, "time_conf layout");
