// The recorder's network record: one record. Only the host name is laid out
// here; the addressing blocks belong to the network pages.
#pragma once

#include <cstddef>
#include <cstdint>

struct network {
    uint8_t reserved0[4];
    char hostName[128];
    uint8_t reserved1[768];
};

static_assert(sizeof(network) == 900, "network layout");
static_assert(offsetof(network, hostName) == 4, "network layout");
