// A row of the camera-model table, key `id`.
#pragma once

#include <cstddef>
#include <cstdint>

// Lays out one 48-byte camera-model row, checked at compile time; a full table of 256 rows takes
// 256 * 48 = 12288 bytes.
#define IPC_MODEL_ROWS 256

struct ipc_model {
    int32_t id;
    int32_t protocol;
    // Holds 31 characters and the closing zero; its 32 bytes keep alarm_type aligned at 40 without
    // padding.
    char name[32];
    int32_t alarm_type;
    int32_t default_model;
};

static_assert(sizeof(ipc_model) == 48, "ipc_model layout");
static_assert(offsetof(ipc_model, id) == 0, "ipc_model layout");
static_assert(offsetof(ipc_model, protocol) == 4, "ipc_model layout");
static_assert(offsetof(ipc_model, name) == 8, "ipc_model layout");
static_assert(offsetof(ipc_model, alarm_type) == 40, "ipc_model layout");
static_assert(offsetof(ipc_model, default_model) == 44, "ipc_model layout");
