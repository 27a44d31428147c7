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

struct ipc_motion_schedule_period {
    int32_t start_hour;
    int32_t start_min;
    int32_t end_hour;
    int32_t end_min;
};

struct ipc_motion_schedule_day {
    uint8_t reserved[64];   // not set by the recorder
    int32_t wday;
    int32_t enable;
    ipc_motion_schedule_period periods[IPC_SCHEDULE_DAY_PERIODS];
};

// REQ_SET_IPC_MOTION_SCHEDULE (one channel, `chn`) and
// REQ_SET_IPC_MOTION_SCHEDULE_BATCH (the listed channels): the camera's
// motion schedule.
struct ipc_motion_schedule_req {
    int32_t chn;
    ipc_motion_schedule_day days[IPC_SCHEDULE_WEEK_DAYS];
    int32_t list[IPC_MOTION_TARGETS];
    int32_t count;
};

static_assert(sizeof(ipc_motion_schedule_period) == 16, "ipc_motion_schedule_period layout");
static_assert(sizeof(ipc_motion_schedule_day) == 136, "ipc_motion_schedule_day layout");
static_assert(offsetof(ipc_motion_schedule_day, wday) == 64, "ipc_motion_schedule_day layout");
static_assert(offsetof(ipc_motion_schedule_day, enable) == 68, "ipc_motion_schedule_day layout");
static_assert(offsetof(ipc_motion_schedule_day, periods) == 72, "ipc_motion_schedule_day layout");
static_assert(sizeof(ipc_motion_schedule_req) == 1216, "ipc_motion_schedule_req layout");
static_assert(offsetof(ipc_motion_schedule_req, days) == 4, "ipc_motion_schedule_req layout");
static_assert(offsetof(ipc_motion_schedule_req, list) == 956, "ipc_motion_schedule_req layout");
static_assert(offsetof(ipc_motion_schedule_req, count) == 1212, "ipc_motion_schedule_req layout");

// REQ_SNAPSHOT_START_STOP: start or stop timed snapshots of the flagged
// channels.
struct snapshot_start_stop_req {
    int32_t start;       // 1 start, 0 stop
    int32_t flag[64];    // 1 for each channel concerned
};

static_assert(sizeof(snapshot_start_stop_req) == 260, "snapshot_start_stop_req layout");
static_assert(offsetof(snapshot_start_stop_req, flag) == 4, "snapshot_start_stop_req layout");

// REQ_SET_PRIVACY_EDIT: the mask of a channel the camera is to edit.
struct privacy_edit_req {
    int32_t chnid;
    int32_t maskid;
};

static_assert(sizeof(privacy_edit_req) == 8, "privacy_edit_req layout");
static_assert(offsetof(privacy_edit_req, maskid) == 4, "privacy_edit_req layout");

// REQ_SET_FISHEYE_MODE, and the reply of REQ_GET_FISHEYE_INFO (payload: int
// channel), whose last word is the camera's result.
struct fisheye_mode {
    int32_t chnid;
    int32_t fishmount;
    int32_t fishdisplay;
    int32_t fishcorrect;
    int32_t result;   // 0 in a request
};

static_assert(sizeof(fisheye_mode) == 20, "fisheye_mode layout");
static_assert(offsetof(fisheye_mode, fishmount) == 4, "fisheye_mode layout");
static_assert(offsetof(fisheye_mode, fishdisplay) == 8, "fisheye_mode layout");
static_assert(offsetof(fisheye_mode, fishcorrect) == 12, "fisheye_mode layout");
static_assert(offsetof(fisheye_mode, result) == 16, "fisheye_mode layout");

// REQ_CHECK_FISHEYE_INFO: a camera reached by its address and credentials.
struct fisheye_camera {
    char ddns[64];
    char ipaddr[64];
    char username[64];
    char password[64];   // for the camera only: never logged or answered
    int32_t port;
};

static_assert(sizeof(fisheye_camera) == 260, "fisheye_camera layout");
static_assert(offsetof(fisheye_camera, ipaddr) == 64, "fisheye_camera layout");
static_assert(offsetof(fisheye_camera, username) == 128, "fisheye_camera layout");
static_assert(offsetof(fisheye_camera, password) == 192, "fisheye_camera layout");
static_assert(offsetof(fisheye_camera, port) == 256, "fisheye_camera layout");

// Reply of REQ_CHECK_FISHEYE_INFO.
struct fisheye_check_reply {
    int32_t support;   // 1: the camera is a fisheye camera
    int32_t transfer;
    int32_t install;
    int32_t display;
    int32_t streamCnt;
};

static_assert(sizeof(fisheye_check_reply) == 20, "fisheye_check_reply layout");
static_assert(offsetof(fisheye_check_reply, transfer) == 4, "fisheye_check_reply layout");
static_assert(offsetof(fisheye_check_reply, install) == 8, "fisheye_check_reply layout");
static_assert(offsetof(fisheye_check_reply, display) == 12, "fisheye_check_reply layout");
static_assert(offsetof(fisheye_check_reply, streamCnt) == 16, "fisheye_check_reply layout");

// REQ_SET_FISHEYE_INFO: the camera, then its new settings.
struct fisheye_info_req {
    fisheye_camera camera;
    int32_t transfer;
    int32_t install;
    int32_t display;
};

static_assert(sizeof(fisheye_info_req) == 272, "fisheye_info_req layout");
static_assert(offsetof(fisheye_info_req, transfer) == 260, "fisheye_info_req layout");
static_assert(offsetof(fisheye_info_req, install) == 264, "fisheye_info_req layout");
static_assert(offsetof(fisheye_info_req, display) == 268, "fisheye_info_req layout");

// REQ_SET_OSD_CONFIG and the reply of REQ_GET_OSD_CONFIG (payload: int id):
// the overlay the camera draws on its main stream and sub-stream.
struct osd_config_req {
    int32_t ch;   // negative in a reply: the camera is not connected
    int32_t enable_text;
    char text_name[256];   // at most 255 characters
    int32_t textpos;
    int32_t enable_date;
    int32_t datepos;
    int32_t dateformat;
    int32_t fontSize;
    int32_t enable_text_sub;
    char text_name_sub[256];
    int32_t textpos_sub;
    int32_t enable_date_sub;
    int32_t datepos_sub;
    int32_t dateformat_sub;
    int32_t fontSizeSub;
    uint8_t reserved[280];
    int32_t type;
};

static_assert(sizeof(osd_config_req) == 848, "osd_config_req layout");
static_assert(offsetof(osd_config_req, enable_text) == 4, "osd_config_req layout");
static_assert(offsetof(osd_config_req, text_name) == 8, "osd_config_req layout");
static_assert(offsetof(osd_config_req, textpos) == 264, "osd_config_req layout");
static_assert(offsetof(osd_config_req, enable_date) == 268, "osd_config_req layout");
static_assert(offsetof(osd_config_req, datepos) == 272, "osd_config_req layout");
static_assert(offsetof(osd_config_req, dateformat) == 276, "osd_config_req layout");
static_assert(offsetof(osd_config_req, fontSize) == 280, "osd_config_req layout");
static_assert(offsetof(osd_config_req, enable_text_sub) == 284, "osd_config_req layout");
static_assert(offsetof(osd_config_req, text_name_sub) == 288, "osd_config_req layout");
static_assert(offsetof(osd_config_req, textpos_sub) == 544, "osd_config_req layout");
static_assert(offsetof(osd_config_req, enable_date_sub) == 548, "osd_config_req layout");
static_assert(offsetof(osd_config_req, datepos_sub) == 552, "osd_config_req layout");
static_assert(offsetof(osd_config_req, dateformat_sub) == 556, "osd_config_req layout");
static_assert(offsetof(osd_config_req, fontSizeSub) == 560, "osd_config_req layout");
static_assert(offsetof(osd_config_req, type) == 844, "osd_config_req layout");

// Reply of REQ_GET_CAMERAIO (payload: int channel): a camera's I/O event.
struct cameraio_reply {
    int32_t reserved0;
    int32_t camId;
    int32_t enable;
    int32_t type;
    int32_t triActions;
    int32_t reserved1;
    char triChannels[68];   // '0'/'1' per channel, not always terminated
};

static_assert(sizeof(cameraio_reply) == 92, "cameraio_reply layout");
static_assert(offsetof(cameraio_reply, camId) == 4, "cameraio_reply layout");
static_assert(offsetof(cameraio_reply, enable) == 8, "cameraio_reply layout");
static_assert(offsetof(cameraio_reply, type) == 12, "cameraio_reply layout");
static_assert(offsetof(cameraio_reply, triActions) == 16, "cameraio_reply layout");
static_assert(offsetof(cameraio_reply, triChannels) == 24, "cameraio_reply layout");

// REQ_SET_CAMERAIO.
struct cameraio_req {
    int32_t camId;
    int32_t enable;
    int32_t type;
};

static_assert(sizeof(cameraio_req) == 12, "cameraio_req layout");
static_assert(offsetof(cameraio_req, enable) == 4, "cameraio_req layout");
static_assert(offsetof(cameraio_req, type) == 8, "cameraio_req layout");

// Reply of REQ_GET_VOLUMEDETECT (payload: int channel): a camera's audio
// volume detection.
struct volumedetect_reply {
    int32_t reserved0;
    int32_t camId;
    int32_t enable;
    int32_t type;
    int32_t volume;
    int32_t duration;
    int32_t onEvent;
    int32_t offEvent;
    int32_t ongoingEvent;
    int32_t triActions;
    int32_t reserved1;
    char triChannels[68];   // '0'/'1' per channel, not always terminated
};

static_assert(sizeof(volumedetect_reply) == 112, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, camId) == 4, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, enable) == 8, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, type) == 12, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, volume) == 16, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, duration) == 20, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, onEvent) == 24, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, offEvent) == 28, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, ongoingEvent) == 32, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, triActions) == 36, "volumedetect_reply layout");
static_assert(offsetof(volumedetect_reply, triChannels) == 44, "volumedetect_reply layout");

// REQ_SET_VOLUMEDETECT.
struct volumedetect_req {
    int32_t camId;
    int32_t enable;
    int32_t type;
    int32_t volume;
    int32_t duration;
    int32_t onEvent;
    int32_t offEvent;
    int32_t ongoingEvent;
};

static_assert(sizeof(volumedetect_req) == 32, "volumedetect_req layout");
static_assert(offsetof(volumedetect_req, volume) == 12, "volumedetect_req layout");
static_assert(offsetof(volumedetect_req, ongoingEvent) == 28, "volumedetect_req layout");
