// Wire formats of the licence-plate camera requests, shared with the core
// daemon. Little-endian; a sender clears a request before filling it. The
// get requests carry the channel as one int; the sets are answered with one
// int, 0 for success.
#pragma once

#include <cstddef>
#include <cstdint>

// These counts size arrays inside the records, so they are part of the wire format. With
// ANPR_REGIONS at 65, cur_area would move from 720 + 64 * 32 = 2768 to 2800 and the asserts below
// would stop the build. A change has to be made in the daemon as well.
#define ANPR_REGIONS 64
// Used twice in anpr_settings_req, for roi and for each row of preset, so one more region adds 80
// + 4 * 80 = 400 bytes.
#define ANPR_ROIS 4
#define ANPR_PRESETS 4
#define ANPR_POLYGONS 4
#define ANPR_WILDCARDS 9

// A region of interest of the camera's picture.
struct anpr_roi {
    // A fixed field: a text with its closing zero has at most 63 bytes, and in a cleared request
    // the bytes after a shorter text stay 0.
    char name[64];
    int32_t startX;
    int32_t startY;
    int32_t endX;
    int32_t endY;
};

static_assert(sizeof(anpr_roi) == 80, "anpr_roi layout");
static_assert(offsetof(anpr_roi, startX) == 64, "anpr_roi layout");
static_assert(offsetof(anpr_roi, startY) == 68, "anpr_roi layout");
static_assert(offsetof(anpr_roi, endX) == 72, "anpr_roi layout");
static_assert(offsetof(anpr_roi, endY) == 76, "anpr_roi layout");

// A detection polygon of the newer plate cameras: point lists as texts.
struct anpr_polygon {
    char name[64];
    // Each point is split between this text and polygonY, so the two have to be changed together.
    char polygonX[64];
    char polygonY[64];
};

// Only char arrays, so the struct has no alignment needs and no padding; an array of polygons
// steps by exactly 192 bytes.
static_assert(sizeof(anpr_polygon) == 192, "anpr_polygon layout");
static_assert(offsetof(anpr_polygon, polygonX) == 64, "anpr_polygon layout");
static_assert(offsetof(anpr_polygon, polygonY) == 128, "anpr_polygon layout");

// REQ_SET_ANPR_SETTINGS and the reply of REQ_GET_ANPR_SETTINGS.
struct anpr_settings_req {
    // The channel comes first in every record here that has a chnid. The frame code converts only
    // the header words, so this and the other integers travel exactly as they lie in memory.
    int32_t chnid;
    int32_t enable;
    int32_t resolution_width;
    int32_t resolution_height;
    int32_t area_x;
    int32_t area_y;
    int32_t area_width;
    int32_t area_height;
    int32_t day_night_mode_enable;
    int32_t scene;
    int32_t direction_enable;
    int32_t region_enable;
    int32_t roiid_enable;
    int32_t process_mode;
    int32_t repeat_check_time_value;
    int32_t repeat_check_time_unit;
    int32_t post_enable;
    int32_t post_type;
    int32_t post_tcp_port;
    char post_http_user[64];
    char post_http_password[64];
    char post_http_url[512];
    int32_t confidence;
    // No count goes with the rows; those a sender leaves unfilled stay empty because the request
    // was cleared. Row i starts at 720 + 32 * i.
    char region[ANPR_REGIONS][32];
    char cur_area[32];
    // The same struct serves the get reply and the set request, so reported values such as this
    // one lie among the settings. It is separate from night_mode_enable further down.
    int32_t in_night_mode;   // reported by the camera
    int32_t platecolorEnable;
    int32_t vehicletypeEnable;
    int32_t vehiclecolorEnable;
    anpr_roi roi[ANPR_ROIS];
    // Indexed by preset first, then by region: preset[1][2] starts at 3136 + 80 * (1 * 4 + 2) =
    // 3616.
    anpr_roi preset[ANPR_PRESETS][ANPR_ROIS];
    // Holds the place of bytes 4416 to 4679, so that night_mode_enable stays at 4680; it cannot be
    // dropped or resized on its own.
    uint8_t reserved[264];
    int32_t night_mode_enable;
    int32_t night_mode_level;
    // Hour and minute are separate, so comparing start with stop takes both parts: 22:30 becomes
    // 22 * 60 + 30 = 1350.
    int32_t night_mode_starthour;
    int32_t night_mode_startminute;
    int32_t night_mode_stophour;
    int32_t night_mode_stopminute;
    int32_t night_mode_effective_mode;
    int32_t jsonSupport;
    int32_t irLedExternalSupport;   // reported by the camera
    int32_t vehicleEnhancement;
    int32_t vehicleBrandEnable;
    // Four polygons of 192 bytes take 768, which puts aitype at 4724 + 768 = 5492.
    anpr_polygon normalPolygons[ANPR_POLYGONS];
    int32_t aitype;   // the camera type
};

// All members are 32-bit integers or char data, and each text block is a multiple of 4 bytes long,
// so no padding arises. A text of another length before an integer would bring some in.
static_assert(sizeof(anpr_settings_req) == 5496, "anpr_settings_req layout");
// The size alone would not show two integers that changed places; the offsets catch that.
static_assert(offsetof(anpr_settings_req, enable) == 4, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, resolution_width) == 8, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, resolution_height) == 12, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, area_x) == 16, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, area_y) == 20, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, area_width) == 24, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, area_height) == 28, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, day_night_mode_enable) == 32, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, scene) == 36, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, direction_enable) == 40, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, region_enable) == 44, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, roiid_enable) == 48, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, process_mode) == 52, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, repeat_check_time_value) == 56, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, repeat_check_time_unit) == 60, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, post_enable) == 64, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, post_type) == 68, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, post_tcp_port) == 72, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, post_http_user) == 76, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, post_http_password) == 140, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, post_http_url) == 204, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, confidence) == 716, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, region) == 720, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, cur_area) == 2768, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, in_night_mode) == 2800, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, platecolorEnable) == 2804, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, vehicletypeEnable) == 2808, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, vehiclecolorEnable) == 2812, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, roi) == 2816, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, preset) == 3136, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, reserved) == 4416, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_enable) == 4680, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_level) == 4684, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_starthour) == 4688, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_startminute) == 4692, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_stophour) == 4696, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_stopminute) == 4700, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, night_mode_effective_mode) == 4704, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, jsonSupport) == 4708, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, irLedExternalSupport) == 4712, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, vehicleEnhancement) == 4716, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, vehicleBrandEnable) == 4720, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, normalPolygons) == 4724, "anpr_settings_req layout");
static_assert(offsetof(anpr_settings_req, aitype) == 5492, "anpr_settings_req layout");

// REQ_SET_ANPR_WILDCARDS and the reply of REQ_GET_ANPR_WILDCARDS: the plate
// formats a camera accepts.
struct anpr_wildcards_req {
    int32_t chnid;
    int32_t filter;
    // Parallel arrays: index i of enable, cr_count and format describes one entry. Entry 2 lies at
    // offsets 16, 52 and 112.
    int32_t enable[ANPR_WILDCARDS];
    int32_t cr_count[ANPR_WILDCARDS];
    char format[ANPR_WILDCARDS][16];
    int32_t maxPlateCharNum;
};

static_assert(sizeof(anpr_wildcards_req) == 228, "anpr_wildcards_req layout");
static_assert(offsetof(anpr_wildcards_req, filter) == 4, "anpr_wildcards_req layout");
static_assert(offsetof(anpr_wildcards_req, enable) == 8, "anpr_wildcards_req layout");
static_assert(offsetof(anpr_wildcards_req, cr_count) == 44, "anpr_wildcards_req layout");
static_assert(offsetof(anpr_wildcards_req, format) == 80, "anpr_wildcards_req layout");
static_assert(offsetof(anpr_wildcards_req, maxPlateCharNum) == 224, "anpr_wildcards_req layout");

// Reply of REQ_GET_ANPR_SUPPORT.
struct anpr_support_reply {
    int32_t chnid;
    int32_t vca_support;
    int32_t vca_version;
};

// Three equal integers leave no room for padding, so the size fixes the offsets 0, 4 and 8, but
// swapped members would go unnoticed here.
static_assert(sizeof(anpr_support_reply) == 12, "anpr_support_reply layout");

// Reply of REQ_GET_IPC_ZOOM_STATE.
struct ipc_zoom_state_reply {
    int32_t chnid;
    int32_t state;
    int32_t zoomNumber;
};

// As long as anpr_support_reply, so the payload length cannot tell the two replies apart.
static_assert(sizeof(ipc_zoom_state_reply) == 12, "ipc_zoom_state_reply layout");

// REQ_ANPR_EVENT_CHANGED: the actions of (chnid, mode) were stored.
struct anpr_event_changed {
    // The pair only names what changed; the actions themselves are not carried, so a receiver has
    // to get them elsewhere.
    int32_t chnid;
    int32_t mode;
};

static_assert(sizeof(anpr_event_changed) == 8, "anpr_event_changed layout");
