// Wire formats of the recording module's daemon requests, shared with the
// core daemon. Little-endian.
#pragma once

#include "nvr_limits.h"

#include <cstddef>
#include <cstdint>

#define RECORD_REQ_CHANNELS NVR_MAX_CHANNELS

// The payload of REQ_RECORD_SETTINGS_CHANGED: the channels written, in
// request order.
struct record_settings_changed_req {
    int32_t chn[RECORD_REQ_CHANNELS];
    int32_t cnt;
};

static_assert(sizeof(record_settings_changed_req) == 260, "record_settings_changed_req layout");
static_assert(offsetof(record_settings_changed_req, cnt) == 256, "record_settings_changed_req layout");

// The payload of REQ_SET_CAMERA_ANR: the channels whose ANR switches to `anr`.
struct camera_anr_req {
    int32_t chn[RECORD_REQ_CHANNELS];
    int32_t cnt;
    int32_t anr;
};

static_assert(sizeof(camera_anr_req) == 264, "camera_anr_req layout");
static_assert(offsetof(camera_anr_req, cnt) == 256, "camera_anr_req layout");
static_assert(offsetof(camera_anr_req, anr) == 260, "camera_anr_req layout");

// Reply 7285: one result per channel of the request, 0 when it switched.
struct camera_anr_reply {
    int32_t chn[RECORD_REQ_CHANNELS];
    int32_t result[RECORD_REQ_CHANNELS];
    int32_t cnt;
    int32_t anr;
};

static_assert(sizeof(camera_anr_reply) == 520, "camera_anr_reply layout");
static_assert(offsetof(camera_anr_reply, result) == 256, "camera_anr_reply layout");
static_assert(offsetof(camera_anr_reply, cnt) == 512, "camera_anr_reply layout");
static_assert(offsetof(camera_anr_reply, anr) == 516, "camera_anr_reply layout");

// Reply 7286 to REQ_GET_ANR_SUPPORT.
struct anr_support_reply {
    int32_t chnid;
    int32_t support;
};

static_assert(sizeof(anr_support_reply) == 8, "anr_support_reply layout");
static_assert(offsetof(anr_support_reply, support) == 4, "anr_support_reply layout");

// Reply 8218 to REQ_GET_RECORD_PAIRS: `size` entries of each list.
struct record_pairs_reply {
    int32_t primary[RECORD_REQ_CHANNELS];
    int32_t secondary[RECORD_REQ_CHANNELS];
    int32_t size;
};

static_assert(sizeof(record_pairs_reply) == 516, "record_pairs_reply layout");
static_assert(offsetof(record_pairs_reply, secondary) == 256, "record_pairs_reply layout");
static_assert(offsetof(record_pairs_reply, size) == 512, "record_pairs_reply layout");
