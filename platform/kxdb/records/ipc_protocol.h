// A row of the camera-protocol table, key `id`.
#pragma once

#include <cstddef>
#include <cstdint>

// Lays out one 40-byte camera-protocol row, checked at compile time; a full table of 64 rows takes
// 2560 bytes.
#define IPC_PROTOCOL_ROWS 64

struct ipc_protocol {
    int32_t id;
    // Holds 23 characters and the closing zero, shorter than the 32-byte name of a camera-model
    // row.
    char name[24];
    int32_t protocolFunction;
    int32_t enable;
    int32_t display_model;
};

static_assert(sizeof(ipc_protocol) == 40, "ipc_protocol layout");
static_assert(offsetof(ipc_protocol, name) == 4, "ipc_protocol layout");
static_assert(offsetof(ipc_protocol, protocolFunction) == 28, "ipc_protocol layout");
static_assert(offsetof(ipc_protocol, enable) == 32, "ipc_protocol layout");
static_assert(offsetof(ipc_protocol, display_model) == 36, "ipc_protocol layout");
