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
