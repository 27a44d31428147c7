// Wire formats of the camera-side analytics requests, shared with the core
// daemon: each smart event's detection settings, the general VCA settings,
// the people-count reset, and the second form of line crossing and
// settings. Little-endian; a sender clears a request before filling it, so
// the bytes it does not set travel as 0.
#pragma once

#include "records/schedule.h"

#include <cstddef>
#include <cstdint>

#define VCA_REGION_TEXT 300
#define VCA_POLYGON_TEXT 64
#define VCA_COPY_CHN_TEXT 65
#define VCA_REGION_BLOCKS 4
#define VCA_BLOCK_POLYGONS 5
#define VCA_LINES 4
#define VCA_PEOPLE_LINES 4
#define VCA_LINE2_SEGMENTS 5
#define VCA_SETTINGS2_BOXES 8

// One polygon of a region block; the bytes ahead of it are never filled.
struct vca_polygon {
    uint8_t reserved[64];
    char polygonX[VCA_POLYGON_TEXT];   // at most 63 characters
    char polygonY[VCA_POLYGON_TEXT];
};

static_assert(sizeof(vca_polygon) == 192, "vca_polygon layout");
static_assert(offsetof(vca_polygon, polygonX) == 64, "vca_polygon layout");
static_assert(offsetof(vca_polygon, polygonY) == 128, "vca_polygon layout");

// A region block of the event form.
struct vca_region_block {
    int32_t enable;
    int32_t reserved;
    int32_t time;
    int32_t objType;
    vca_polygon polygon[VCA_BLOCK_POLYGONS];
};

static_assert(sizeof(vca_region_block) == 976, "vca_region_block layout");
static_assert(offsetof(vca_region_block, time) == 8, "vca_region_block layout");
static_assert(offsetof(vca_region_block, objType) == 12, "vca_region_block layout");
static_assert(offsetof(vca_region_block, polygon) == 16, "vca_region_block layout");

// The detection settings of region entrance and exit, advanced motion,
// tamper, loitering and human detection: the set payload and the reply of
// the gets (payload: int channel).
struct vca_event_req {
    int32_t chnid;
    int32_t enable;
    uint8_t reserved0[16];
    int32_t sensitivity;
    int32_t time;     // loitering time
    int32_t size;     // loitering size
    int32_t tracks;   // human detection
    char region[VCA_REGION_TEXT];   // the detection area, at most 299 characters
    int32_t ignore_time;            // advanced motion
    int32_t objtype;
    char polygonX[VCA_POLYGON_TEXT];
    char polygonY[VCA_POLYGON_TEXT];
    char copyChn[VCA_COPY_CHN_TEXT];   // target channels, '0'/'1' per channel
    uint8_t reserved1[23];
    int32_t regionType;   // 0: no blocks; 1: one polygon per block; else five
    int32_t regionScene;
    vca_region_block block[VCA_REGION_BLOCKS];
    uint8_t reserved2[4];
};

static_assert(sizeof(vca_event_req) == 4480, "vca_event_req layout");
static_assert(offsetof(vca_event_req, enable) == 4, "vca_event_req layout");
static_assert(offsetof(vca_event_req, sensitivity) == 24, "vca_event_req layout");
static_assert(offsetof(vca_event_req, time) == 28, "vca_event_req layout");
static_assert(offsetof(vca_event_req, size) == 32, "vca_event_req layout");
static_assert(offsetof(vca_event_req, tracks) == 36, "vca_event_req layout");
static_assert(offsetof(vca_event_req, region) == 40, "vca_event_req layout");
static_assert(offsetof(vca_event_req, ignore_time) == 340, "vca_event_req layout");
static_assert(offsetof(vca_event_req, objtype) == 344, "vca_event_req layout");
static_assert(offsetof(vca_event_req, polygonX) == 348, "vca_event_req layout");
static_assert(offsetof(vca_event_req, polygonY) == 412, "vca_event_req layout");
static_assert(offsetof(vca_event_req, copyChn) == 476, "vca_event_req layout");
static_assert(offsetof(vca_event_req, regionType) == 564, "vca_event_req layout");
static_assert(offsetof(vca_event_req, regionScene) == 568, "vca_event_req layout");
static_assert(offsetof(vca_event_req, block) == 572, "vca_event_req layout");

// A region block of the object left / removed form.
struct vca_leftremove_block {
    int32_t leftEnable;
    int32_t removeEnable;
    uint8_t reserved[8];
    vca_polygon polygon[VCA_BLOCK_POLYGONS];
};

static_assert(sizeof(vca_leftremove_block) == 976, "vca_leftremove_block layout");
static_assert(offsetof(vca_leftremove_block, removeEnable) == 4, "vca_leftremove_block layout");
static_assert(offsetof(vca_leftremove_block, polygon) == 16, "vca_leftremove_block layout");

// Object left / removed: the set payload and the reply of the get.
struct vca_leftremove_req {
    int32_t chnid;
    int32_t sensitivity;
    int32_t left_enable;
    int32_t remove_enable;
    int32_t min_time;
    uint8_t reserved0[16];
    char region[VCA_REGION_TEXT];
    char polygonX[VCA_POLYGON_TEXT];
    char polygonY[VCA_POLYGON_TEXT];
    char copyChn[VCA_COPY_CHN_TEXT];
    uint8_t reserved1[23];
    int32_t regionType;
    int32_t regionScene;
    vca_leftremove_block block[VCA_REGION_BLOCKS];
    uint8_t reserved2[4];
};

static_assert(sizeof(vca_leftremove_req) == 4468, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, sensitivity) == 4, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, left_enable) == 8, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, remove_enable) == 12, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, min_time) == 16, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, region) == 36, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, polygonX) == 336, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, polygonY) == 400, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, copyChn) == 464, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, regionType) == 552, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, regionScene) == 556, "vca_leftremove_req layout");
static_assert(offsetof(vca_leftremove_req, block) == 560, "vca_leftremove_req layout");

// One line of line crossing, in picture pixels.
struct vca_line {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    int32_t direction;
    uint8_t reserved[104];
};

static_assert(sizeof(vca_line) == 124, "vca_line layout");
static_assert(offsetof(vca_line, direction) == 16, "vca_line layout");

// Line crossing: the set payload and the reply of the get. The picture size
// is the camera's; a set leaves it 0.
struct vca_line_req {
    int32_t chnid;
    int32_t enable;
    int32_t width;
    int32_t height;
    vca_line line[VCA_LINES];
    int32_t objtype;
    char copyChn[VCA_COPY_CHN_TEXT];
    uint8_t reserved[31];
};

static_assert(sizeof(vca_line_req) == 612, "vca_line_req layout");
static_assert(offsetof(vca_line_req, width) == 8, "vca_line_req layout");
static_assert(offsetof(vca_line_req, height) == 12, "vca_line_req layout");
static_assert(offsetof(vca_line_req, line) == 16, "vca_line_req layout");
static_assert(offsetof(vca_line_req, objtype) == 512, "vca_line_req layout");
static_assert(offsetof(vca_line_req, copyChn) == 516, "vca_line_req layout");

// One counting line of people counting, in picture pixels.
struct vca_people_line {
    uint8_t lineEnable;
    uint8_t autoResetEnable;
    uint8_t direction;
    uint8_t showCntEnable;
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    int32_t autoResetWeekday;
    int32_t autoResetHour;
    int32_t autoResetMin;
    int32_t autoResetSec;
    int32_t alarmEnable;
    int32_t alarmThreshold[4];
};

static_assert(sizeof(vca_people_line) == 56, "vca_people_line layout");
static_assert(offsetof(vca_people_line, x1) == 4, "vca_people_line layout");
static_assert(offsetof(vca_people_line, y2) == 16, "vca_people_line layout");
static_assert(offsetof(vca_people_line, autoResetWeekday) == 20, "vca_people_line layout");
static_assert(offsetof(vca_people_line, autoResetSec) == 32, "vca_people_line layout");
static_assert(offsetof(vca_people_line, alarmEnable) == 36, "vca_people_line layout");
static_assert(offsetof(vca_people_line, alarmThreshold) == 40, "vca_people_line layout");

// People counting: the set payload and the reply of the get.
struct vca_people_req {
    int32_t chnid;
    int32_t width;
    int32_t height;
    int32_t osdEnable;
    int32_t osdFontSize;
    int32_t osdTextPos;
    int32_t sensitivity;
    uint8_t osdType;
    uint8_t reserved0[3];
    int32_t lineNum;
    int32_t triggerType;
    int32_t triggerEnable;
    int32_t totalAlarmEnable;
    int32_t totalAlarmThreshold[4];
    vca_people_line line[VCA_PEOPLE_LINES];
    char copyChn[VCA_COPY_CHN_TEXT];
    uint8_t reserved1[3];
    schedule effective;   // the camera form
    uint8_t reserved2[4];
};

static_assert(sizeof(vca_people_req) == 28072, "vca_people_req layout");
static_assert(offsetof(vca_people_req, sensitivity) == 24, "vca_people_req layout");
static_assert(offsetof(vca_people_req, osdType) == 28, "vca_people_req layout");
static_assert(offsetof(vca_people_req, lineNum) == 32, "vca_people_req layout");
static_assert(offsetof(vca_people_req, triggerType) == 36, "vca_people_req layout");
static_assert(offsetof(vca_people_req, totalAlarmEnable) == 44, "vca_people_req layout");
static_assert(offsetof(vca_people_req, totalAlarmThreshold) == 48, "vca_people_req layout");
static_assert(offsetof(vca_people_req, line) == 64, "vca_people_req layout");
static_assert(offsetof(vca_people_req, copyChn) == 288, "vca_people_req layout");
static_assert(offsetof(vca_people_req, effective) == 356, "vca_people_req layout");

// The general VCA settings of a channel; boxes in picture pixels. vcaType
// is the camera's; a set leaves it 0.
struct vca_settings_req {
    int32_t chnid;
    int32_t vcaType;
    int32_t fps;
    int32_t mode;
    int32_t installation;
    int32_t analysis;
    int32_t width;
    int32_t height;
    int32_t minStartX;
    int32_t minStartY;
    int32_t minWidth;
    int32_t minHeight;
    int32_t maxStartX;
    int32_t maxStartY;
    int32_t maxWidth;
    int32_t maxHeight;
};

static_assert(sizeof(vca_settings_req) == 64, "vca_settings_req layout");
static_assert(offsetof(vca_settings_req, vcaType) == 4, "vca_settings_req layout");
static_assert(offsetof(vca_settings_req, fps) == 8, "vca_settings_req layout");
static_assert(offsetof(vca_settings_req, width) == 24, "vca_settings_req layout");
static_assert(offsetof(vca_settings_req, minStartX) == 32, "vca_settings_req layout");
static_assert(offsetof(vca_settings_req, maxStartX) == 48, "vca_settings_req layout");
static_assert(offsetof(vca_settings_req, maxHeight) == 60, "vca_settings_req layout");

// REQ_CLEAR_VCA_PEOPLE_COUNT: one counting line's count of a channel.
struct vca_clear_people_req {
    int32_t channel;
    int32_t reserved[2];   // 0
    int32_t line;
    int32_t resetdb;
};

static_assert(sizeof(vca_clear_people_req) == 20, "vca_clear_people_req layout");
static_assert(offsetof(vca_clear_people_req, line) == 12, "vca_clear_people_req layout");
static_assert(offsetof(vca_clear_people_req, resetdb) == 16, "vca_clear_people_req layout");

// A polyline segment of the second line form.
struct vca_line2_segment {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    int32_t direction;
};

static_assert(sizeof(vca_line2_segment) == 20, "vca_line2_segment layout");

struct vca_line2 {
    int32_t enable;
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    int32_t direction;
    int32_t objtype;
    vca_line2_segment segment[VCA_LINE2_SEGMENTS];
};

static_assert(sizeof(vca_line2) == 128, "vca_line2 layout");
static_assert(offsetof(vca_line2, x1) == 4, "vca_line2 layout");
static_assert(offsetof(vca_line2, direction) == 20, "vca_line2 layout");
static_assert(offsetof(vca_line2, objtype) == 24, "vca_line2 layout");
static_assert(offsetof(vca_line2, segment) == 28, "vca_line2 layout");

// Line crossing, second form: the set payload of REQ_SET_VCA_LINE2 and the
// reply of REQ_GET_VCA_LINE2. The picture size is the camera's; a set
// leaves it 0.
struct vca_line2_req {
    int32_t chnid;
    int32_t sensitivity;
    int32_t width;
    int32_t height;
    vca_line2 line[VCA_LINES];
    uint8_t reserved0[4];
    char copyChn[VCA_COPY_CHN_TEXT];
    uint8_t reserved1[3];
    int32_t lineType;   // 2: the lines carry segments
    int32_t lineScene;
    uint8_t reserved2[20];
};

static_assert(sizeof(vca_line2_req) == 628, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, sensitivity) == 4, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, width) == 8, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, height) == 12, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, line) == 16, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, copyChn) == 532, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, lineType) == 600, "vca_line2_req layout");
static_assert(offsetof(vca_line2_req, lineScene) == 604, "vca_line2_req layout");

// The general VCA settings, second form: up to eight object-size boxes in
// picture pixels.
struct vca_settings2_req {
    int32_t chnid;
    int32_t reserved0;
    int32_t fps;
    int32_t mode;
    int32_t installation;
    int32_t analysis;
    int32_t width;
    int32_t height;
    int32_t minStartX[VCA_SETTINGS2_BOXES];
    int32_t minStartY[VCA_SETTINGS2_BOXES];
    int32_t minWidth[VCA_SETTINGS2_BOXES];
    int32_t minHeight[VCA_SETTINGS2_BOXES];
    int32_t maxStartX[VCA_SETTINGS2_BOXES];
    int32_t maxStartY[VCA_SETTINGS2_BOXES];
    int32_t maxWidth[VCA_SETTINGS2_BOXES];
    int32_t maxHeight[VCA_SETTINGS2_BOXES];
    char copyChn[VCA_COPY_CHN_TEXT];
    uint8_t reserved1[3];
};

static_assert(sizeof(vca_settings2_req) == 356, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, fps) == 8, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, width) == 24, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, height) == 28, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, minStartX) == 32, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, minStartY) == 64, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, minWidth) == 96, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, minHeight) == 128, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, maxStartX) == 160, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, maxStartY) == 192, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, maxWidth) == 224, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, maxHeight) == 256, "vca_settings2_req layout");
static_assert(offsetof(vca_settings2_req, copyChn) == 288, "vca_settings2_req layout");
