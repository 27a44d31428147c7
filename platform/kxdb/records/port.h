// The recorder's service ports: one record. Only the ports the system pages
// read are laid out here.
#pragma once

#include <cstddef>
#include <cstdint>

struct port {
    uint8_t reserved0[8];
    int32_t httpPort;
    int32_t rtspPort;
    uint8_t reserved1[272];
};

static_assert(sizeof(port) == 288, "port layout");
static_assert(offsetof(port, httpPort) == 8, "port layout");
static_assert(offsetof(port, rtspPort) == 12, "port layout");
