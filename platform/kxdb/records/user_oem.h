// One default account that a branding package provides, in the branding
// database.
#pragma once

#include <cstddef>
#include <cstdint>

#define USER_OEM_MAX_COUNT 100

struct user_oem {
    int32_t id;
    int32_t enable;          // rows with 0 are not shown
    char name[64];
    char password[36];       // MD5 text
    int32_t type;
    int32_t permission;
    int32_t remotePermission;
    uint8_t reserved[16];
};

static_assert(sizeof(user_oem) == 136, "user_oem layout");
static_assert(offsetof(user_oem, id) == 0, "user_oem layout");
static_assert(offsetof(user_oem, enable) == 4, "user_oem layout");
static_assert(offsetof(user_oem, name) == 8, "user_oem layout");
static_assert(offsetof(user_oem, password) == 72, "user_oem layout");
static_assert(offsetof(user_oem, type) == 108, "user_oem layout");
static_assert(offsetof(user_oem, permission) == 112, "user_oem layout");
static_assert(offsetof(user_oem, remotePermission) == 116, "user_oem layout");
static_assert(offsetof(user_oem, reserved) == 120, "user_oem layout");
