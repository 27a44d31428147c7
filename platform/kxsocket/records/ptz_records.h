// The wire records of the PTZ pages: commands, presets, patterns, tours and
// the camera's PTZ information and basic settings.
#pragma once

#include <cstddef>
#include <cstdint>

// These four counts are array dimensions in the wire records below, so changing one changes the
// bytes exchanged, not just a limit. One more preset, for example, would add 36 bytes to
// ptz_info_reply and move `tour` from 10800 to 10836, and the static_asserts would stop the build.
#define PTZ_PRESETS 300
#define PTZ_TOURS 8
// Sizes a tour in the information reply and in both tour set requests at once: 48 points of three
// 4-byte ints make 576 bytes in each of them.
#define PTZ_TOUR_POINTS 48
#define PTZ_PATTERNS 4

// A move, preset or pattern command (REQ_PTZ_COMMAND, REQ_PTZ_PRESET,
// REQ_PTZ_PATTERN).
struct ptz_cmd_req {
    int32_t chn;
    int32_t action;
    int32_t id;
    int32_t panSpeed;
    int32_t tiltSpeed;
    int32_t zoomSpeed;
    int32_t focusSpeed;
    int32_t reserved;
    // The eight ints before the name take 32 bytes, so the text spans bytes 32 to 63 and the next
    // int starts at 64 without padding. A length that is not a multiple of 4 would put hidden
    // bytes before fisheyeType.
    char name[32];
    int32_t fisheyeType;
    int32_t streamId;
};

static_assert(sizeof(ptz_cmd_req) == 72, "ptz_cmd_req layout");
// Ten of the eleven fields are int32_t, so swapping two of them would leave the size at 72. The
// offset checks are what catch a changed order.
static_assert(offsetof(ptz_cmd_req, chn) == 0, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, action) == 4, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, id) == 8, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, panSpeed) == 12, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, tiltSpeed) == 16, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, zoomSpeed) == 20, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, focusSpeed) == 24, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, reserved) == 28, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, name) == 32, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, fisheyeType) == 64, "ptz_cmd_req layout");
static_assert(offsetof(ptz_cmd_req, streamId) == 68, "ptz_cmd_req layout");

// This record, ptz_preset_call_req, ptz_control_req and ptz_led_status_reply are each two ints in
// 8 bytes. Their length cannot tell them apart, so the reader has to know from the message which
// struct applies.
struct ptz_fisheye_info_req {
    int32_t chn;
    int32_t streamId;
};
static_assert(sizeof(ptz_fisheye_info_req) == 8, "ptz_fisheye_info_req layout");

struct ptz_preset_call_req {
    int32_t channelId;
    int32_t action;
};
static_assert(sizeof(ptz_preset_call_req) == 8, "ptz_preset_call_req layout");

struct ptz_zoom_req {
    int32_t camId;
    int32_t Zoom;
    int32_t ZoomSpeed;
};
static_assert(sizeof(ptz_zoom_req) == 12, "ptz_zoom_req layout");

struct ptz_control_req {
    int32_t chnid;
    int32_t ptzCmd;
};
static_assert(sizeof(ptz_control_req) == 8, "ptz_control_req layout");

struct ptz_led_status_reply {
    int32_t chnid;
    int32_t status;
};
static_assert(sizeof(ptz_led_status_reply) == 8, "ptz_led_status_reply layout");

// A slot carries no preset number, so its position in ptz_info_reply::preset is what tells it from
// the others: slot 2 starts at byte 2 * 36 = 72.
struct ptz_preset_info {
    int32_t enable;
    char name[32];
};

// Three parallel arrays: the same index in each describes one point. Point 2 has its preset at
// byte 8, its timeout at 192 + 8 = 200 and its speed at 384 + 8 = 392. There is no count of used
// points, unlike in ptz_tour_set_req.
struct ptz_tour_info {
    int32_t preset_id[PTZ_TOUR_POINTS];
    int32_t timeout[PTZ_TOUR_POINTS];
    int32_t speed[PTZ_TOUR_POINTS];
};

// The presets, tours and patterns a camera holds (REQ_GET_PTZ_INFO,
// REQ_GET_FISHEYE_PTZ_INFO).
struct ptz_info_reply {
    ptz_preset_info preset[PTZ_PRESETS];
    ptz_tour_info tour[PTZ_TOURS];
    int32_t enable[PTZ_PATTERNS];
    // The dimensions are literals, so a change of PTZ_TOURS would not resize this table. Rows lie
    // one after another, 32 bytes each: element [1][2] is at 15424 + 32 + 8 = 15464.
    int32_t tour_status[5][8];
    int32_t autoscan_status[5];
};

static_assert(sizeof(ptz_preset_info) == 36, "ptz_info_reply layout");
static_assert(sizeof(ptz_tour_info) == 576, "ptz_info_reply layout");
static_assert(sizeof(ptz_info_reply) == 15604, "ptz_info_reply layout");
static_assert(offsetof(ptz_info_reply, tour) == 10800, "ptz_info_reply layout");
static_assert(offsetof(ptz_info_reply, enable) == 15408, "ptz_info_reply layout");
static_assert(offsetof(ptz_info_reply, tour_status) == 15424, "ptz_info_reply layout");
static_assert(offsetof(ptz_info_reply, autoscan_status) == 15584, "ptz_info_reply layout");

// The camera's basic PTZ settings (REQ_GET_PTZ_BASIC reply, REQ_SET_PTZ_BASIC).
struct ptz_basic_req {
    int32_t status;
    int32_t chnId;
    int32_t zoomStatus;
    int32_t panTiltStatus;
    int32_t presetStatus;
    int32_t patrolStatus;
    int32_t patternStatus;
    int32_t autoScanStatus;
    int32_t presetFreezing;
    int32_t presetSpeed;
    int32_t manualSpeed;
    int32_t patrolRecovering;
    int32_t patrolRecoveryTime;
    int32_t focusMode;
    int32_t minFocusDistance;
    int32_t resumeTime;
    int32_t fanWorkingMode;
    char channelMask[65];
    // Spells out the tail padding: 17 ints and the 65-byte mask end at byte 133, and a struct of
    // ints must have a size that is a multiple of 4. Naming the three bytes lets a sender zero
    // them like other fields.
    char reserved[3];
};

static_assert(sizeof(ptz_basic_req) == 136, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, chnId) == 4, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, zoomStatus) == 8, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, panTiltStatus) == 12, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, presetStatus) == 16, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, patrolStatus) == 20, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, patternStatus) == 24, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, autoScanStatus) == 28, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, presetFreezing) == 32, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, presetSpeed) == 36, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, manualSpeed) == 40, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, patrolRecovering) == 44, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, patrolRecoveryTime) == 48, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, focusMode) == 52, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, minFocusDistance) == 56, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, resumeTime) == 60, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, fanWorkingMode) == 64, "ptz_basic_req layout");
static_assert(offsetof(ptz_basic_req, channelMask) == 68, "ptz_basic_req layout");

// A tour point of a tour set request.
struct ptz_tour_req_point {
    int32_t preset;
    int32_t time;
    int32_t speed;
};
static_assert(sizeof(ptz_tour_req_point) == 12, "ptz_tour_set_req layout");

// The points of one tour of a channel (REQ_PTZ_TOUR_SET); points from
// `rowsize` on are 0.
struct ptz_tour_set_req {
    int32_t chn;
    int32_t tourid;   // 1-based
    // With a rowsize of 3, points 0 to 2 are in use and 3 to 47 are 0. The array has no room for a
    // rowsize above PTZ_TOUR_POINTS.
    int32_t rowsize;
    // Point k starts at 12 + 12 * k, its three values side by side. ptz_tour_info and fisheye_tour
    // also take 576 bytes but group the values by kind, so a block copy between the forms would
    // pass the size checks and scramble the tour. Convert value by value.
    ptz_tour_req_point point[PTZ_TOUR_POINTS];
};

static_assert(sizeof(ptz_tour_set_req) == 588, "ptz_tour_set_req layout");
static_assert(offsetof(ptz_tour_set_req, chn) == 0, "ptz_tour_set_req layout");
static_assert(offsetof(ptz_tour_set_req, tourid) == 4, "ptz_tour_set_req layout");
static_assert(offsetof(ptz_tour_set_req, rowsize) == 8, "ptz_tour_set_req layout");
static_assert(offsetof(ptz_tour_set_req, point) == 12, "ptz_tour_set_req layout");

// A tour command of a channel (REQ_PTZ_TOUR_CLEAR, REQ_PTZ_TOUR_RUN,
// REQ_PTZ_TOUR_STOP).
struct ptz_tour_req {
    int32_t chn;
    int32_t tourid;   // 1-based
    // Fills bytes 8 to 23, which keeps fisheyeType at 24 and streamId at 28. The same two fields
    // sit at 64 and 68 in ptz_cmd_req.
    int32_t reserved[4];
    int32_t fisheyeType;
    int32_t streamId;
};

static_assert(sizeof(ptz_tour_req) == 32, "ptz_tour_req layout");
static_assert(offsetof(ptz_tour_req, chn) == 0, "ptz_tour_req layout");
static_assert(offsetof(ptz_tour_req, tourid) == 4, "ptz_tour_req layout");
static_assert(offsetof(ptz_tour_req, reserved) == 8, "ptz_tour_req layout");
static_assert(offsetof(ptz_tour_req, fisheyeType) == 24, "ptz_tour_req layout");
static_assert(offsetof(ptz_tour_req, streamId) == 28, "ptz_tour_req layout");

// One tour of a fisheye view, as three arrays.
struct fisheye_tour {
    int32_t preset[PTZ_TOUR_POINTS];
    int32_t time[PTZ_TOUR_POINTS];
    int32_t speed[PTZ_TOUR_POINTS];
};
static_assert(sizeof(fisheye_tour) == 576, "fisheye_tour_req layout");

// The tours of a fisheye stream (REQ_FISHEYE_TOUR_SET); only tour `tour`
// (0-based) is filled.
struct fisheye_tour_req {
    int32_t chn;
    int32_t streamId;
    // Counts from 0, while `tourid` in the other tour requests counts from 1: the third tour is 2
    // here and 3 there.
    int32_t tour;
    // The full array travels even for a single tour, and the filled one stays at its own index.
    // For `tour` 2 the data starts at 12 + 2 * 576 = 1164, not directly after the header.
    fisheye_tour tours[PTZ_TOURS];
};

static_assert(sizeof(fisheye_tour_req) == 4620, "fisheye_tour_req layout");
static_assert(offsetof(fisheye_tour_req, chn) == 0, "fisheye_tour_req layout");
static_assert(offsetof(fisheye_tour_req, streamId) == 4, "fisheye_tour_req layout");
static_assert(offsetof(fisheye_tour_req, tour) == 8, "fisheye_tour_req layout");
static_assert(offsetof(fisheye_tour_req, tours) == 12, "fisheye_tour_req layout");
