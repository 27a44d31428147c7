// The recorder's service ports and its SSH switch: one record. Only the
// fields the system pages touch are laid out here.
#pragma once

#include <cstddef>
#include <cstdint>

struct port {
    int32_t enableSsh;        // 0 or 1: the SSH service is on
    uint8_t reserved0[4];
    int32_t httpPort;
    int32_t rtspPort;
    uint8_t reserved1[272];
};

static_assert(sizeof(port) == 288, "port layout");
static_assert(offsetof(port, enableSsh) == 0, "port layout");
static_assert(offsetof(port, httpPort) == 8, "port layout");
static_assert(offsetof(port, rtspPort) == 12, "port layout");
