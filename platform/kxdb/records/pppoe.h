// PPPoE dial-up: one record, dialled by the core daemon.
#pragma once

#include <cstddef>
#include <cstdint>

struct pppoe {
    int32_t enable;        // 0 or 1
    int32_t autoConnect;
    char userName[64];
    char password[64];
};

static_assert(sizeof(pppoe) == 136, "pppoe layout");
static_assert(offsetof(pppoe, enable) == 0, "pppoe layout");
static_assert(offsetof(pppoe, autoConnect) == 4, "pppoe layout");
static_assert(offsetof(pppoe, userName) == 8, "pppoe layout");
static_assert(offsetof(pppoe, password) == 72, "pppoe layout");
