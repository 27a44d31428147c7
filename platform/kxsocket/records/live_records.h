// Wire formats of live view and the image adjustment, shared by webcgi and
// the daemon substitute. Little-endian 32-bit ints; texts are NUL-terminated
// within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

// The payload of REQ_START_LIVE and REQ_STOP_LIVE (streamFrom 0 for a stop).
struct live_stream_req {
    // The order is id, streamType, streamFrom. All three are plain ints, so swapped values compile
    // without complaint.
    int32_t id;
    int32_t streamType;
    int32_t streamFrom;
};

static_assert(sizeof(live_stream_req) == 12, "live_stream_req layout");

// The reply of REQ_START_LIVE.
struct live_start_reply {
    int32_t ch;
    int32_t port;
    uint8_t reserved0[16];
    int32_t direct;
    // Check this before using the port and the addresses; 0 and positive values are not failures.
    int32_t status;            // negative = failure
    uint8_t reserved1[64];
    char rtspAddr[256];
    char resPath[688];
};

// The two texts take 256 + 688 = 944 bytes after the first 96, which makes 1040.
static_assert(sizeof(live_start_reply) == 1040, "live_start_reply layout");
static_assert(offsetof(live_start_reply, port) == 4, "live_start_reply layout");
static_assert(offsetof(live_start_reply, direct) == 24, "live_start_reply layout");
static_assert(offsetof(live_start_reply, status) == 28, "live_start_reply layout");
static_assert(offsetof(live_start_reply, rtspAddr) == 96, "live_start_reply layout");
static_assert(offsetof(live_start_reply, resPath) == 352, "live_start_reply layout");

// One channel's stream addresses (reply of REQ_GET_RTSP_ADDR).
struct rtsp_addr_reply {
    uint8_t reserved0[4];
    char main[256];
    char sub[256];
    uint8_t reserved1[4];
    // The main group runs from here to the end of mainResPath, 480 bytes, and each sub field lies
    // 480 bytes after its main counterpart: mainPort is at 520, subPort at 1000.
    int32_t mainPort;
    int32_t mainExternalPort;
    int32_t mainDDNSPort;
    int32_t mainExternalHttpPort;
    int32_t mainDDNSHttpPort;
    uint8_t reserved2[8];
    char mainUsername[32];
    // 31 characters fit, one fewer than in the 33-byte passwords of the camera requests.
    char mainPassword[32];
    uint8_t reserved3[256];
    // Four bytes longer than subResPath. Those bytes belong to the spacing of the two groups, so
    // shortening this field would move every sub field, and a main path of 128 characters or more
    // can't be copied to the sub field whole.
    char mainResPath[132];
    int32_t subPort;
    int32_t subExternalPort;
    int32_t subDDNSPort;
    int32_t subExternalHttpPort;
    int32_t subDDNSHttpPort;
    uint8_t reserved4[8];
    char subUsername[32];
    char subPassword[32];
    uint8_t reserved5[256];
    char subResPath[128];
};

static_assert(sizeof(rtsp_addr_reply) == 1476, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, main) == 4, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, sub) == 260, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainPort) == 520, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainExternalPort) == 524, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainDDNSPort) == 528, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainExternalHttpPort) == 532, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainDDNSHttpPort) == 536, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainUsername) == 548, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainPassword) == 580, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, mainResPath) == 868, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subPort) == 1000, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subExternalPort) == 1004, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subDDNSPort) == 1008, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subExternalHttpPort) == 1012, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subDDNSHttpPort) == 1016, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subUsername) == 1028, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subPassword) == 1060, "rtsp_addr_reply layout");
static_assert(offsetof(rtsp_addr_reply, subResPath) == 1348, "rtsp_addr_reply layout");

// The reply of REQ_GET_EXTERN_PORT.
struct extern_port_reply {
    // The reply consists of the two ports alone and, unlike live_start_reply, has no status to
    // test.
    int32_t upnp_extern_port;
    int32_t ddns_extern_port;
};

static_assert(sizeof(extern_port_reply) == 8, "extern_port_reply layout");

// The payload of REQ_SET_IMAGE_PARAM.
struct image_param_req {
    // The reply keeps a reserved int in this place, while brightness to i2ddnr have the same
    // offsets, 4 to 24, in both records.
    int32_t id;
    int32_t brightness;
    int32_t contrast;
    int32_t saturation;
    int32_t Sharpness;
    int32_t NoiseReduction;
    int32_t i2ddnr;
};

static_assert(sizeof(image_param_req) == 28, "image_param_req layout");

// The reply of REQ_GET_IMAGE_PARAM (payload: int channel).
struct image_param_reply {
    // The channel is not returned here, so the caller has to remember which one it asked for.
    int32_t reserved;
    int32_t brightness;
    int32_t contrast;
    int32_t saturation;
    int32_t Sharpness;
    int32_t NoiseReduction;
    int32_t i2ddnr;
    // It follows the six values at 28, so a reader must look past them first: when it is negative,
    // they are not to be used.
    int32_t status;            // negative = failure
    int32_t supportLpr;
    int32_t isNtPlatform;
    int32_t isPanoramaStitch;
};

static_assert(sizeof(image_param_reply) == 44, "image_param_reply layout");
static_assert(offsetof(image_param_reply, brightness) == 4, "image_param_reply layout");
static_assert(offsetof(image_param_reply, status) == 28, "image_param_reply layout");
static_assert(offsetof(image_param_reply, supportLpr) == 32, "image_param_reply layout");
static_assert(offsetof(image_param_reply, isPanoramaStitch) == 40, "image_param_reply layout");

// The detail of an image-adjustment log entry, of the detail kind below: the
// five values in percent.
#define IMAGE_LOG_DETAIL_KIND 107
// The five values keep the order of image_param_req but start at 0 instead of 4, as there is no id
// in front. i2ddnr is not logged.
struct image_log_detail {
    int32_t brightness;
    int32_t contrast;
    int32_t saturation;
    int32_t Sharpness;
    int32_t NoiseReduction;
};
// Five ints make 20 bytes. A sixth value would change the size of the stored detail and fail here.
static_assert(sizeof(image_log_detail) == 20, "image_log_detail layout");
