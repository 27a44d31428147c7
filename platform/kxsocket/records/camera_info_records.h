// Wire records of the camera information pages, shared with the core
// daemon: recording days, the model list of all channels and the local
// display's commands. Little-endian; texts are NUL-terminated within their
// fields.
#pragma once

#include <cstddef>
#include <cstdint>

#define RECORD_DAYS 31
#define CHANNEL_MODELS 64

// The payload of REQ_GET_RECORD_DAYS.
struct record_days_req {
    int32_t streamType;            // 1: sub-stream, else 0
    int32_t year;
    int32_t month;                 // 1-12
    char channel_mask_text[68];    // 64 '0'/'1' characters and a NUL
};

static_assert(sizeof(record_days_req) == 80, "record_days_req layout");
static_assert(offsetof(record_days_req, year) == 4, "record_days_req layout");
static_assert(offsetof(record_days_req, month) == 8, "record_days_req layout");
static_assert(offsetof(record_days_req, channel_mask_text) == 12, "record_days_req layout");

// What the page reads of the reply to REQ_GET_RECORD_DAYS (132 bytes from
// the daemon): day[d] non-zero = recordings on day d + 1.
struct record_days_reply {
    int32_t reserved;
    int32_t day[RECORD_DAYS];
};

static_assert(sizeof(record_days_reply) == 128, "record_days_reply layout");

// A reply of days as characters: day d has recordings unless it is '0'.
struct record_days_str_reply {
    int32_t reserved;
    char day[RECORD_DAYS];
    char end;
};

static_assert(sizeof(record_days_str_reply) == 36, "record_days_str_reply layout");
static_assert(offsetof(record_days_str_reply, day) == 4, "record_days_str_reply layout");

struct channel_model_reply {
    int32_t chnid;
    char ipaddr[32];
    char model[64];
    char fwversion[64];
};

static_assert(sizeof(channel_model_reply) == 164, "channel_model_reply layout");
static_assert(offsetof(channel_model_reply, ipaddr) == 4, "channel_model_reply layout");
static_assert(offsetof(channel_model_reply, model) == 36, "channel_model_reply layout");
static_assert(offsetof(channel_model_reply, fwversion) == 100, "channel_model_reply layout");

// The reply to REQ_GET_CHANNELS_MODEL: one record per channel.
struct channels_model_reply {
    channel_model_reply channel[CHANNEL_MODELS];
};

static_assert(sizeof(channels_model_reply) == 10496, "channels_model_reply layout");

// The payload of REQ_GUI_COMMAND; its reply carries the result text from
// byte GUI_COMMAND_RESULT_OFFSET on.
struct gui_command_req {
    char cmd[100];
};

#define GUI_COMMAND_RESULT_OFFSET 16
