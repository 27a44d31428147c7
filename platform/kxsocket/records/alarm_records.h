// Wire formats of the alarm requests, shared with the core daemon: the
// manual switching of an NVR alarm output, and the alarm inputs and outputs
// of a camera. Little-endian; a sender clears a request before filling it,
// so rows past the ones filled are 0.
#pragma once

#include <cstddef>
#include <cstdint>

#define CAMERA_ALARM_INPUTS 4
#define CAMERA_ALARM_OUTPUTS 2

// REQ_SET_ALARMOUT_STATE: switch NVR alarm output `id`.
struct alarm_out_state_req {
    int32_t id;
    int32_t enable;
};

static_assert(sizeof(alarm_out_state_req) == 8, "alarm_out_state_req layout");
static_assert(offsetof(alarm_out_state_req, id) == 0, "alarm_out_state_req layout");
static_assert(offsetof(alarm_out_state_req, enable) == 4, "alarm_out_state_req layout");

// REQ_GET_CAMERA_ALARMIN and its reply: the request carries chnid and
// alarmCnt 4; the reply the camera's inputs.
struct camera_alarm_in_reply {
    int32_t chnid;
    int32_t enable[CAMERA_ALARM_INPUTS];
    int32_t type[CAMERA_ALARM_INPUTS];
    int32_t status[CAMERA_ALARM_INPUTS];
    int32_t alarmCnt;
};

static_assert(sizeof(camera_alarm_in_reply) == 56, "camera_alarm_in_reply layout");
static_assert(offsetof(camera_alarm_in_reply, chnid) == 0, "camera_alarm_in_reply layout");
static_assert(offsetof(camera_alarm_in_reply, enable) == 4, "camera_alarm_in_reply layout");
static_assert(offsetof(camera_alarm_in_reply, type) == 20, "camera_alarm_in_reply layout");
static_assert(offsetof(camera_alarm_in_reply, status) == 36, "camera_alarm_in_reply layout");
static_assert(offsetof(camera_alarm_in_reply, alarmCnt) == 52, "camera_alarm_in_reply layout");

struct camera_alarm_in_row {
    int32_t reserved;
    int32_t enable;
    int32_t index;
    int32_t type;
};

// REQ_SET_CAMERA_ALARMIN: the inputs of the channels of `mask`.
struct camera_alarm_in_set_req {
    camera_alarm_in_row rows[CAMERA_ALARM_INPUTS];
    int32_t alarmCnt;
    int32_t reserved;
    uint64_t mask;
};

static_assert(sizeof(camera_alarm_in_row) == 16, "camera_alarm_in_row layout");
static_assert(offsetof(camera_alarm_in_row, enable) == 4, "camera_alarm_in_row layout");
static_assert(offsetof(camera_alarm_in_row, index) == 8, "camera_alarm_in_row layout");
static_assert(offsetof(camera_alarm_in_row, type) == 12, "camera_alarm_in_row layout");
static_assert(sizeof(camera_alarm_in_set_req) == 80, "camera_alarm_in_set_req layout");
static_assert(offsetof(camera_alarm_in_set_req, rows) == 0, "camera_alarm_in_set_req layout");
static_assert(offsetof(camera_alarm_in_set_req, alarmCnt) == 64, "camera_alarm_in_set_req layout");
static_assert(offsetof(camera_alarm_in_set_req, reserved) == 68, "camera_alarm_in_set_req layout");
static_assert(offsetof(camera_alarm_in_set_req, mask) == 72, "camera_alarm_in_set_req layout");

// The reply to REQ_GET_CAMERA_ALARMOUT (whose payload is the channel).
struct camera_alarm_out_reply {
    int32_t chnid;
    int32_t type[CAMERA_ALARM_OUTPUTS];
    int32_t status[CAMERA_ALARM_OUTPUTS];
    int32_t alarmCnt;
};

static_assert(sizeof(camera_alarm_out_reply) == 24, "camera_alarm_out_reply layout");
static_assert(offsetof(camera_alarm_out_reply, chnid) == 0, "camera_alarm_out_reply layout");
static_assert(offsetof(camera_alarm_out_reply, type) == 4, "camera_alarm_out_reply layout");
static_assert(offsetof(camera_alarm_out_reply, status) == 12, "camera_alarm_out_reply layout");
static_assert(offsetof(camera_alarm_out_reply, alarmCnt) == 20, "camera_alarm_out_reply layout");

struct camera_alarm_out_row {
    int32_t reserved;
    int32_t index;
    int32_t type;
};

// REQ_SET_CAMERA_ALARMOUT: the outputs of the channels of `mask`.
struct camera_alarm_out_set_req {
    camera_alarm_out_row rows[CAMERA_ALARM_OUTPUTS];
    int32_t alarmCnt;
    int32_t reserved;
    uint64_t mask;
};

static_assert(sizeof(camera_alarm_out_row) == 12, "camera_alarm_out_row layout");
static_assert(offsetof(camera_alarm_out_row, index) == 4, "camera_alarm_out_row layout");
static_assert(offsetof(camera_alarm_out_row, type) == 8, "camera_alarm_out_row layout");
static_assert(sizeof(camera_alarm_out_set_req) == 40, "camera_alarm_out_set_req layout");
static_assert(offsetof(camera_alarm_out_set_req, rows) == 0, "camera_alarm_out_set_req layout");
static_assert(offsetof(camera_alarm_out_set_req, alarmCnt) == 24, "camera_alarm_out_set_req layout");
static_assert(offsetof(camera_alarm_out_set_req, reserved) == 28, "camera_alarm_out_set_req layout");
static_assert(offsetof(camera_alarm_out_set_req, mask) == 32, "camera_alarm_out_set_req layout");

// REQ_SET_CAMERA_ALARMOUT_STATE: switch output `alarmId` of channel `chnid`.
struct camera_alarm_out_state_req {
    int32_t chnid;
    int32_t alarmId;
    int32_t state;
};

static_assert(sizeof(camera_alarm_out_state_req) == 12, "camera_alarm_out_state_req layout");
static_assert(offsetof(camera_alarm_out_state_req, chnid) == 0, "camera_alarm_out_state_req layout");
static_assert(offsetof(camera_alarm_out_state_req, alarmId) == 4, "camera_alarm_out_state_req layout");
static_assert(offsetof(camera_alarm_out_state_req, state) == 8, "camera_alarm_out_state_req layout");
