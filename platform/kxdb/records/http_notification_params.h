// The HTTP notification of one event source.
#pragma once

#include <cstddef>
#include <cstdint>

struct http_notification_params {
    int32_t chnId;       // the event source id
    char url[513];       // at most 512 characters
    char username[97];   // at most 96 characters
    char password[65];   // at most 64 characters
    char reserved[1];
};

static_assert(sizeof(http_notification_params) == 680, "http_notification_params layout");
static_assert(offsetof(http_notification_params, chnId) == 0, "http_notification_params layout");
static_assert(offsetof(http_notification_params, url) == 4, "http_notification_params layout");
static_assert(offsetof(http_notification_params, username) == 517, "http_notification_params layout");
static_assert(offsetof(http_notification_params, password) == 614, "http_notification_params layout");
static_assert(offsetof(http_notification_params, reserved) == 679, "http_notification_params layout");
