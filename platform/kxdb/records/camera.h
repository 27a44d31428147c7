// One camera slot per channel 0-63, key `id`. Only the fields the system and
// recording pages touch are laid out here.
#pragma once

#include <cstddef>
#include <cstdint>

#define CAMERA_SLOTS 64

// camProtocol of a camera reached by its RTSP address alone.
#define CAMERA_PROTOCOL_RTSP 1

struct camera {
    int32_t id;
    uint8_t reserved0[4];
    int32_t enable;           // 0 or 1: the slot is in use
    uint8_t reserved12[16];
    char userName[64];
    char password[64];
    char ipAddr[64];
    uint8_t reserved1[524];
    int32_t managePort;
    int32_t camProtocol;      // 0-7; CAMERA_PROTOCOL_RTSP
    uint8_t reserved752[8];
    int32_t record_stream;    // database column "record_stream"
    uint8_t reserved764[520];
    int32_t poechannel;       // the PoE port the camera hangs on; 0 for none
    uint8_t reserved1288[36];
    int32_t anr;              // database column "anr"
    uint8_t reserved1328[136];
};

static_assert(sizeof(camera) == 1464, "camera layout");
static_assert(offsetof(camera, id) == 0, "camera layout");
static_assert(offsetof(camera, enable) == 8, "camera layout");
static_assert(offsetof(camera, userName) == 28, "camera layout");
static_assert(offsetof(camera, password) == 92, "camera layout");
static_assert(offsetof(camera, ipAddr) == 156, "camera layout");
static_assert(offsetof(camera, managePort) == 744, "camera layout");
static_assert(offsetof(camera, camProtocol) == 748, "camera layout");
static_assert(offsetof(camera, record_stream) == 760, "camera layout");
static_assert(offsetof(camera, poechannel) == 1284, "camera layout");
static_assert(offsetof(camera, anr) == 1324, "camera layout");
