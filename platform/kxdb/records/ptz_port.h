// The serial PTZ port of one channel, key `chn`.
#pragma once

#include <cstddef>
#include <cstdint>

// Describes the serial line and PTZ protocol of a channel as nine consecutive int32 values,
// checked at compile time so that the stored bytes and the field names stay in step.
#define PTZ_PORT_ROWS 64

struct ptz_port {
    int32_t chn;          // channel 0-63
    int32_t baudRate;
    int32_t dataBits;     // 5..8
    int32_t stopBits;
    int32_t parityType;   // 0..2
    int32_t protocol;     // 0..13
    int32_t address;
    // Holds bytes 28 to 31; without it connectType would slide from 32 to 28.
    int32_t reserved;     // 0
    int32_t connectType;  // 0 or 1
};

// 9 * 4 = 36, with no padding between the fields.
static_assert(sizeof(ptz_port) == 36, "ptz_port layout");
static_assert(offsetof(ptz_port, chn) == 0, "ptz_port layout");
static_assert(offsetof(ptz_port, baudRate) == 4, "ptz_port layout");
static_assert(offsetof(ptz_port, dataBits) == 8, "ptz_port layout");
static_assert(offsetof(ptz_port, stopBits) == 12, "ptz_port layout");
static_assert(offsetof(ptz_port, parityType) == 16, "ptz_port layout");
static_assert(offsetof(ptz_port, protocol) == 20, "ptz_port layout");
static_assert(offsetof(ptz_port, address) == 24, "ptz_port layout");
static_assert(offsetof(ptz_port, reserved) == 28, "ptz_port layout");
static_assert(offsetof(ptz_port, connectType) == 32, "ptz_port layout");
