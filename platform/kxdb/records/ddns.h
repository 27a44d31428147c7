// Dynamic DNS: one record, registered by the core daemon.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the settings for dynamic DNS in one fixed-size record of integers and char arrays. Each
// array's length is a multiple of 4, so every integer falls on its boundary without reserved
// bytes: the first five arrays end at 388, where updateFreq starts, and ddnsurl runs from 400 to
// 528.
struct ddns {
    int32_t enable;        // 0 or 1
    char domain[64];
    char userName[32];
    char password[32];
    char hostName[128];
    char freeDNSHash[128];
    int32_t updateFreq;    // >= 0
    int32_t http_port;
    int32_t rtsp_port;
    char ddnsurl[128];
};

static_assert(sizeof(ddns) == 528, "ddns layout");
static_assert(offsetof(ddns, enable) == 0, "ddns layout");
static_assert(offsetof(ddns, domain) == 4, "ddns layout");
static_assert(offsetof(ddns, userName) == 68, "ddns layout");
static_assert(offsetof(ddns, password) == 100, "ddns layout");
static_assert(offsetof(ddns, hostName) == 132, "ddns layout");
static_assert(offsetof(ddns, freeDNSHash) == 260, "ddns layout");
static_assert(offsetof(ddns, updateFreq) == 388, "ddns layout");
static_assert(offsetof(ddns, http_port) == 392, "ddns layout");
static_assert(offsetof(ddns, rtsp_port) == 396, "ddns layout");
static_assert(offsetof(ddns, ddnsurl) == 400, "ddns layout");
