// Wire formats of the video requests, shared with the core daemon: the
// privacy masks a camera keeps. Little-endian; a sender clears a request
// before filling it.
#pragma once

#include <cstddef>
#include <cstdint>

#define IPC_PRIVACY_MASK_AREAS 28

// One area of a camera's mask list, on the 460 x 260 canvas of the page.
struct ipc_privacy_mask_area {
    int32_t area_id;
    int32_t enable;
    int32_t start_x;
    int32_t start_y;
    int32_t area_width;
    int32_t area_height;
    int32_t fill_color;
    int32_t ratio;
    char name[64];   // at most 63 characters
};

static_assert(sizeof(ipc_privacy_mask_area) == 96, "ipc_privacy_mask_area layout");
static_assert(offsetof(ipc_privacy_mask_area, fill_color) == 24, "ipc_privacy_mask_area layout");
static_assert(offsetof(ipc_privacy_mask_area, ratio) == 28, "ipc_privacy_mask_area layout");
static_assert(offsetof(ipc_privacy_mask_area, name) == 32, "ipc_privacy_mask_area layout");

// REQ_SET_PRIVACY_MASK: the areas for every channel marked '1'.
struct privacy_mask_req {
    char channels[64];   // character i: '1' when channel i is a target, else '0'
    uint8_t reserved0[12];
    int32_t enable;
    int32_t num;   // ordinary areas
    int32_t cgiSdkFlag;
    uint8_t reserved1[36];
    int32_t areaMaskEnable;
    uint8_t reserved2[64];
    ipc_privacy_mask_area area[IPC_PRIVACY_MASK_AREAS];
    int32_t mosaicSupport;
    int32_t mosaicNum;   // mosaic areas
    int64_t delMask;
    uint8_t reserved3[8];
};

static_assert(sizeof(privacy_mask_req) == 2904, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, enable) == 76, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, num) == 80, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, cgiSdkFlag) == 84, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, areaMaskEnable) == 124, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, area) == 192, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, mosaicSupport) == 2880, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, mosaicNum) == 2884, "privacy_mask_req layout");
static_assert(offsetof(privacy_mask_req, delMask) == 2888, "privacy_mask_req layout");

// Reply of REQ_GET_IPC_PRIVACY_MASK (payload: int channel).
struct ipc_privacy_mask_reply {
    int32_t id;
    int32_t enable;
    int32_t num;
    int32_t cgiSdkFlag;
    char sdkversion[32];   // not always terminated
    int32_t maxPtzZoomRatio;
    int32_t areaEnable;
    char colorList[64];    // not always terminated
    ipc_privacy_mask_area area[IPC_PRIVACY_MASK_AREAS];
    int32_t mosaicSupport;
    int32_t mosaicNum;
    uint8_t reserved[8];
    int32_t colorSupport;
    int32_t maxMaskSum;   // areas that carry data
};

static_assert(sizeof(ipc_privacy_mask_reply) == 2832, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, sdkversion) == 16, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, maxPtzZoomRatio) == 48, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, areaEnable) == 52, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, colorList) == 56, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, area) == 120, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, mosaicSupport) == 2808, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, mosaicNum) == 2812, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, colorSupport) == 2824, "ipc_privacy_mask_reply layout");
static_assert(offsetof(ipc_privacy_mask_reply, maxMaskSum) == 2828, "ipc_privacy_mask_reply layout");

// REQ_DEL_PRIVACY_MASK: one area of a camera.
struct privacy_mask_del_req {
    int32_t chan_id;
    int32_t area_id;
};

static_assert(sizeof(privacy_mask_del_req) == 8, "privacy_mask_del_req layout");

#define MOTION_MAP_TEXT 300
#define IPC_MOTION_TARGETS 64

// REQ_SET_MOTION_MAP, and the reply of REQ_GET_MOTION_MAP (payload: int
// channel): a camera's motion area map and detection settings.
struct motion_map_req {
    int32_t enable;
    char map[MOTION_MAP_TEXT];   // at most 299 characters
    int32_t sensitivity;
    int32_t chn;
    int32_t result;
    int32_t modelType;
    int32_t fishdisplay;
    int32_t fishtransfer;
    int32_t fishinstall;
    int32_t enableAI;
    uint8_t reserved[4];
};

static_assert(sizeof(motion_map_req) == 340, "motion_map_req layout");
static_assert(offsetof(motion_map_req, map) == 4, "motion_map_req layout");
static_assert(offsetof(motion_map_req, sensitivity) == 304, "motion_map_req layout");
static_assert(offsetof(motion_map_req, chn) == 308, "motion_map_req layout");
static_assert(offsetof(motion_map_req, result) == 312, "motion_map_req layout");
static_assert(offsetof(motion_map_req, modelType) == 316, "motion_map_req layout");
static_assert(offsetof(motion_map_req, fishdisplay) == 320, "motion_map_req layout");
static_assert(offsetof(motion_map_req, fishtransfer) == 324, "motion_map_req layout");
static_assert(offsetof(motion_map_req, fishinstall) == 328, "motion_map_req layout");
static_assert(offsetof(motion_map_req, enableAI) == 332, "motion_map_req layout");
static_assert(offsetof(motion_map_req, reserved) == 336, "motion_map_req layout");

// REQ_SET_IPC_MOTION_BATCH: the detection settings of a channel for the
// cameras of the listed channels.
struct motion_batch_req {
    char motionTable[MOTION_MAP_TEXT];   // at most 299 characters
    int32_t sensitivity;
    int32_t chn;
    int32_t enableKX;
    int32_t list[IPC_MOTION_TARGETS];    // ascending; entries past count are 0
    int32_t count;
    int32_t enableAI;
    int32_t detection;
};

static_assert(sizeof(motion_batch_req) == 580, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, sensitivity) == 300, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, chn) == 304, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, enableKX) == 308, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, list) == 312, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, count) == 568, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, enableAI) == 572, "motion_batch_req layout");
static_assert(offsetof(motion_batch_req, detection) == 576, "motion_batch_req layout");

// REQ_SET_IPC_MOTION_ENABLE: the camera's own motion detection on or off.
struct ipc_motion_enable_req {
    int32_t chn;
    int32_t enable;                      // 1 on, 0 off
    int32_t list[IPC_MOTION_TARGETS];
    int32_t count;
};

static_assert(sizeof(ipc_motion_enable_req) == 268, "ipc_motion_enable_req layout");
static_assert(offsetof(ipc_motion_enable_req, enable) == 4, "ipc_motion_enable_req layout");
static_assert(offsetof(ipc_motion_enable_req, list) == 8, "ipc_motion_enable_req layout");
static_assert(offsetof(ipc_motion_enable_req, count) == 264, "ipc_motion_enable_req layout");

#define IPC_SCHEDULE_WEEK_DAYS 7
#define IPC_SCHEDULE_DAY_PERIODS 4

struct ipc_schedule_period {
    int32_t start_hour;
    int32_t start_min;
    int32_t end_hour;
    int32_t end_min;
};

struct ipc_schedule_day {
    uint8_t reserved[64];   // not set by the recorder
    int32_t wday;
    int32_t enable;
    ipc_schedule_period periods[IPC_SCHEDULE_DAY_PERIODS];
};

// REQ_SET_IPC_MOTION_SCHEDULE (one channel, `chn`) and
// REQ_SET_IPC_MOTION_SCHEDULE_BATCH (the listed channels): the camera's
// motion schedule.
struct ipc_schedule_req {
    int32_t chn;
    ipc_schedule_day days[IPC_SCHEDULE_WEEK_DAYS];
    int32_t list[IPC_MOTION_TARGETS];
    int32_t count;
};

static_assert(sizeof(ipc_schedule_period) == 16, "ipc_schedule_period layout");
static_assert(sizeof(ipc_schedule_day) == 136, "ipc_schedule_day layout");
static_assert(offsetof(ipc_schedule_day, wday) == 64, "ipc_schedule_day layout");
static_assert(offsetof(ipc_schedule_day, enable) == 68, "ipc_schedule_day layout");
static_assert(offsetof(ipc_schedule_day, periods) == 72, "ipc_schedule_day layout");
static_assert(sizeof(ipc_schedule_req) == 1216, "ipc_schedule_req layout");
static_assert(offsetof(ipc_schedule_req, days) == 4, "ipc_schedule_req layout");
static_assert(offsetof(ipc_schedule_req, list) == 956, "ipc_schedule_req layout");
static_assert(offsetof(ipc_schedule_req, count) == 1212, "ipc_schedule_req layout");

// REQ_SNAPSHOT_START_STOP: start or stop timed snapshots of the flagged
// channels.
struct snapshot_start_stop_req {
    int32_t start;       // 1 start, 0 stop
    int32_t flag[64];    // 1 for each channel concerned
};

static_assert(sizeof(snapshot_start_stop_req) == 260, "snapshot_start_stop_req layout");
static_assert(offsetof(snapshot_start_stop_req, flag) == 4, "snapshot_start_stop_req layout");
