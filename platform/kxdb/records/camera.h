// One camera slot per channel 0-63, key `id`: which network camera feeds the
// channel, how to reach it and with which login. The camera's display name
// is not here; it is the name of the channel's `osd` record.
#pragma once

#include <cstddef>
#include <cstdint>

#define CAMERA_SLOTS 64

// camProtocol values the pages treat apart.
#define CAMERA_PROTOCOL_ONVIF 0
#define CAMERA_PROTOCOL_RTSP 1
// A protocol that needs no address nor management port.
#define CAMERA_PROTOCOL_NO_ADDRESS 7

struct camera {
    int32_t id;                  // channel 0-63
    int32_t slot_state;          // set to 1 when the slot is removed
    int32_t enable;              // 0 or 1: the slot is in use
    uint8_t reserved0[16];       // the library's and the daemon's
    char userName[64];
    char password[64];
    char ipAddr[64];
    int32_t mainRtspPort;
    char mainSourcePath[256];
    int32_t enableSubStream;
    int32_t subRtspPort;
    char subSourcePath[256];
    int32_t managePort;
    int32_t camProtocol;         // 0-7
    int32_t transmitProtocol;    // 0-3
    int32_t reserved1;
    int32_t record_stream;       // record stream type (column "record_stream")
    int32_t syncTime;
    int32_t reserved2;
    char mainrtspurl[256];
    char subrtspurl[256];
    int32_t poechannel;
    char mac_addr[32];
    int32_t physicalport;
    int32_t anr;                 // column "anr"
    uint8_t reserved3[64];
    int32_t minorid;
    char ddns[64];
    int32_t httpsPort;
};

static_assert(sizeof(camera) == 1464, "camera layout");
static_assert(offsetof(camera, id) == 0, "camera layout");
static_assert(offsetof(camera, slot_state) == 4, "camera layout");
static_assert(offsetof(camera, enable) == 8, "camera layout");
static_assert(offsetof(camera, reserved0) == 12, "camera layout");
static_assert(offsetof(camera, userName) == 28, "camera layout");
static_assert(offsetof(camera, password) == 92, "camera layout");
static_assert(offsetof(camera, ipAddr) == 156, "camera layout");
static_assert(offsetof(camera, mainRtspPort) == 220, "camera layout");
static_assert(offsetof(camera, mainSourcePath) == 224, "camera layout");
static_assert(offsetof(camera, enableSubStream) == 480, "camera layout");
static_assert(offsetof(camera, subRtspPort) == 484, "camera layout");
static_assert(offsetof(camera, subSourcePath) == 488, "camera layout");
static_assert(offsetof(camera, managePort) == 744, "camera layout");
static_assert(offsetof(camera, camProtocol) == 748, "camera layout");
static_assert(offsetof(camera, transmitProtocol) == 752, "camera layout");
static_assert(offsetof(camera, reserved1) == 756, "camera layout");
static_assert(offsetof(camera, record_stream) == 760, "camera layout");
static_assert(offsetof(camera, syncTime) == 764, "camera layout");
static_assert(offsetof(camera, reserved2) == 768, "camera layout");
static_assert(offsetof(camera, mainrtspurl) == 772, "camera layout");
static_assert(offsetof(camera, subrtspurl) == 1028, "camera layout");
static_assert(offsetof(camera, poechannel) == 1284, "camera layout");
static_assert(offsetof(camera, mac_addr) == 1288, "camera layout");
static_assert(offsetof(camera, physicalport) == 1320, "camera layout");
static_assert(offsetof(camera, anr) == 1324, "camera layout");
static_assert(offsetof(camera, reserved3) == 1328, "camera layout");
static_assert(offsetof(camera, minorid) == 1392, "camera layout");
static_assert(offsetof(camera, ddns) == 1396, "camera layout");
static_assert(offsetof(camera, httpsPort) == 1460, "camera layout");
