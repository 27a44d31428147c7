// Wire record of a camera's regional people counting, shared with the core
// daemon: the object-size limits, four polygon regions with their stay
// alarms and the camera-side week schedule. Little-endian; texts are
// NUL-terminated within their fields.
#pragma once

#include "records/schedule.h"

#include <cstddef>
#include <cstdint>

#define REGIONAL_PCNT_REGIONS 4
#define REGIONAL_PCNT_POLYGON 64

struct regional_pcnt_region {
    int32_t enable;
    char polygonX[REGIONAL_PCNT_POLYGON];   // at most 63 characters
    char polygonY[REGIONAL_PCNT_POLYGON];
    int32_t maxStayEnable;
    int32_t maxStayValue;
    int32_t minStayEnable;
    int32_t minStayValue;
    int32_t maxStayTimeEnable;
    int32_t maxStayTimeValue;
};

static_assert(sizeof(regional_pcnt_region) == 156, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, enable) == 0, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, polygonX) == 4, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, polygonY) == 68, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, maxStayEnable) == 132, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, maxStayValue) == 136, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, minStayEnable) == 140, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, minStayValue) == 144, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, maxStayTimeEnable) == 148, "regional_pcnt_region layout");
static_assert(offsetof(regional_pcnt_region, maxStayTimeValue) == 152, "regional_pcnt_region layout");

// REQ_SET_REGIONAL_PCNT (answered with one int), and the reply of
// REQ_GET_REGIONAL_PCNT (payload: int channel).
struct regional_pcnt_req {
    int32_t result;        // reported by the camera; 0 in a set
    int32_t chnid;
    int32_t sensitivity;
    int32_t minObjX;
    int32_t minObjY;
    int32_t minObjWidth;
    int32_t minObjHeight;
    int32_t maxObjX;
    int32_t maxObjY;
    int32_t maxObjWidth;
    int32_t maxObjHeight;
    regional_pcnt_region regional[REGIONAL_PCNT_REGIONS];
    char copyChn[65];      // target channels, '0'/'1' per channel
    uint8_t reserved[3];
    schedule effective;    // the camera form
};

static_assert(sizeof(regional_pcnt_req) == 28448, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, result) == 0, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, chnid) == 4, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, sensitivity) == 8, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, minObjX) == 12, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, minObjY) == 16, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, minObjWidth) == 20, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, minObjHeight) == 24, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, maxObjX) == 28, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, maxObjY) == 32, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, maxObjWidth) == 36, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, maxObjHeight) == 40, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, regional) == 44, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, copyChn) == 668, "regional_pcnt_req layout");
static_assert(offsetof(regional_pcnt_req, effective) == 736, "regional_pcnt_req layout");
