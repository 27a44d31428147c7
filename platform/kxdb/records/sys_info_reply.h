// The system-information record: the reply of REQ_GET_SYSTEM_INFO (shared
// with the core daemon) and the one-row database family `device`, whose
// maxCameras is the recorder's channel count. Only the fields the pages read
// are laid out; each text ends at the next field at the latest.
#pragma once

#include <cstddef>
#include <cstdint>

struct sys_info_reply {
    int32_t deviceId;
    int32_t maxCameras;
    uint8_t reserved0[8];
    int32_t maxSensor;
    int32_t maxAlarm;
    uint8_t reserved1[4];
    int32_t maxAudioOut;
    int32_t displayNum;
    uint8_t reserved2[8];
    int32_t masRs485;
    uint8_t reserved3[4];
    int32_t maxNetworkLan;
    uint8_t reserved4[4];
    int32_t oemversion;
    uint8_t reserved5[4];
    int32_t kxddns;
    char sn[65];
    char prefix[16];
    char model[32];
    char software[32];
    char hwver[192];
    char macAddress[43];
    int32_t isSupportTalk;
    uint8_t reserved6[136];
};

static_assert(sizeof(sys_info_reply) == 592, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, deviceId) == 0, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, maxCameras) == 4, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, maxSensor) == 16, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, maxAlarm) == 20, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, maxAudioOut) == 28, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, displayNum) == 32, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, masRs485) == 44, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, maxNetworkLan) == 52, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, oemversion) == 60, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, kxddns) == 68, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, sn) == 72, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, prefix) == 137, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, model) == 153, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, software) == 185, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, hwver) == 217, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, macAddress) == 409, "sys_info_reply layout");
static_assert(offsetof(sys_info_reply, isSupportTalk) == 452, "sys_info_reply layout");
