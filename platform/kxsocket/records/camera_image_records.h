// Wire records of a camera's own image settings, shared with the core daemon:
// image enhancement and display, image templates and scenes, areas and the
// camera's three week schedules. Little-endian; texts are NUL-terminated
// within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

// As 32-bit ints the list takes 64 * 4 = 256 bytes, which is why the field after it is at offset
// 256 in each request that starts with one.
#define IMAGE_CHANNEL_LIST 64

// The enhancement block of older cameras (format 0). A get reads
// "exposeregion" within bytes 56-123, over modelType, which only a set fills.
struct image_enhancement {
    int32_t smartir;
    int32_t whiteblance;
    int32_t focusmode;
    int32_t antiblurry;
    int32_t wdrenable;
    // The level stands before the start and stop times here but after them in
    // image_enhancement_scene, so the two WDR groups have to be converted field by field.
    int32_t wdrlevel;
    int32_t wdrstarthour;
    int32_t wdrstartminute;
    int32_t wdrstophour;
    int32_t wdrstopminute;
    int32_t regiontype;
    int32_t hlcmode;
    int32_t exclude;
    int32_t exposemode;
    // A set has room for 63 characters and the NUL. The range named above for a get is 123 - 56 +
    // 1 = 68 bytes, so a reader limited to this array's size sees the first 64 of them.
    char exposeregion[64];
    // After a get these four bytes can be the tail of the region text. Do not take them for a
    // model type, and fill the field afresh when a received block is turned into a set.
    int32_t modelType;
    int32_t imageschemode;
    int32_t hlcday;
    int32_t hlcnight;
    int32_t redgain;
    int32_t bluegain;
    int32_t defogmode;
    int32_t defoglevel;
    int32_t dismode;
    int32_t exposetime;
    int32_t exposegain;
    int32_t aflevel;
    int32_t hlclevel;
    int32_t exposurectrl;
    int32_t enblur;
    int32_t deblur;
    char sdkversion[32];
    int32_t lensType;
    int32_t reduceVideoStuttering;
    // This last int completes the block: 224 + 4 = 228, the size the scene variant has to match.
    int32_t reserved;
};

static_assert(sizeof(image_enhancement) == 228, "image_enhancement layout");
static_assert(offsetof(image_enhancement, exposemode) == 52, "image_enhancement layout");
static_assert(offsetof(image_enhancement, exposeregion) == 56, "image_enhancement layout");
static_assert(offsetof(image_enhancement, modelType) == 120, "image_enhancement layout");
static_assert(offsetof(image_enhancement, imageschemode) == 124, "image_enhancement layout");
static_assert(offsetof(image_enhancement, defoglevel) == 148, "image_enhancement layout");
static_assert(offsetof(image_enhancement, dismode) == 152, "image_enhancement layout");
static_assert(offsetof(image_enhancement, aflevel) == 164, "image_enhancement layout");
static_assert(offsetof(image_enhancement, exposurectrl) == 172, "image_enhancement layout");
static_assert(offsetof(image_enhancement, deblur) == 180, "image_enhancement layout");
static_assert(offsetof(image_enhancement, sdkversion) == 184, "image_enhancement layout");
static_assert(offsetof(image_enhancement, lensType) == 216, "image_enhancement layout");
static_assert(offsetof(image_enhancement, reduceVideoStuttering) == 220, "image_enhancement layout");

// The same 228 bytes for newer cameras (format 1), filled from one scene.
struct image_enhancement_scene {
    // Equal size does not mean equal fields: offset 0 is smartir in the older block, and deblur is
    // at 8 here but at 180 there. A raw copy between the two would scramble the settings.
    int32_t irBalanceMode;
    int32_t reduceMotionBlur;
    int32_t deblur;
    int32_t defogMode;
    int32_t antiFogIntensity;
    int32_t whitebalanceMode;
    int32_t whitebalanceRedGain;
    int32_t whitebalanceBlueGain;
    int32_t exposureMode;
    int32_t exposureTime;
    int32_t exposureGain;
    int32_t blcRegion;
    int32_t blcRegionRange;
    // Half the width of exposeregion in the older block: at most 31 characters fit, so a region
    // text valid there can be too long here.
    char blcRegionArea[32];
    int32_t wdrMode;
    int32_t wdrStartHour;
    int32_t wdrStartMin;
    int32_t wdrEndHour;
    int32_t wdrEndMin;
    int32_t wdrLevel;
    int32_t hlcMode;
    int32_t hlcLevel;
    // 116 + 112 = 228. A new field has to be taken out of this block, or the union in the set
    // request changes size.
    uint8_t reserved[112];
};

static_assert(sizeof(image_enhancement_scene) == 228, "image_enhancement_scene layout");
static_assert(offsetof(image_enhancement_scene, blcRegionArea) == 52, "image_enhancement_scene layout");
static_assert(offsetof(image_enhancement_scene, wdrMode) == 84, "image_enhancement_scene layout");
static_assert(offsetof(image_enhancement_scene, wdrEndMin) == 100, "image_enhancement_scene layout");
static_assert(offsetof(image_enhancement_scene, hlcLevel) == 112, "image_enhancement_scene layout");

// The reply to REQ_GET_IMAGE_ENHANCEMENT (payload: the int id).
struct image_enhancement_reply {
    int32_t id;
    // The reply has no format field: its block is declared as the older layout, and these bytes
    // are reserved. A reader has to know the camera's format from elsewhere before it interprets
    // the block.
    uint8_t reserved[4];
    image_enhancement block;
};

static_assert(sizeof(image_enhancement_reply) == 236, "image_enhancement_reply layout");
static_assert(offsetof(image_enhancement_reply, block) == 8, "image_enhancement_reply layout");

// The payload of REQ_SET_IMAGE_ENHANCEMENT; the channel list is padded with -1.
struct image_enhancement_req {
    // Channels 0 and 3 are sent as 0, 3 and then 62 times -1. Zero cannot serve as the filler
    // because it is itself a channel number, so clearing the record is not enough to prepare the
    // list.
    int32_t channel_list[IMAGE_CHANNEL_LIST];
    int32_t type;   // 0: block of format 0, else of format 1
    // Both members are 228 bytes, so the message is 256 + 4 + 228 = 488 bytes in either format.
    // Fill the member that type announces, since the receiver has nothing else to tell them apart.
    union {
        image_enhancement flat;
        image_enhancement_scene scene;
    } block;
};

static_assert(sizeof(image_enhancement_req) == 488, "image_enhancement_req layout");
static_assert(offsetof(image_enhancement_req, type) == 256, "image_enhancement_req layout");
static_assert(offsetof(image_enhancement_req, block) == 260, "image_enhancement_req layout");

// The display block of older cameras (format 0).
struct image_display {
    int32_t colorkiller;
    // The period is stored as separate hours and minutes: a start at 18:30 is 18 here and 30 in
    // the next field.
    int32_t modestarthour;
    int32_t modestartminute;
    int32_t modestophour;
    int32_t modestopminute;
    int32_t exposurectrl;
    int32_t lighttype;
    int32_t mirctrl;
    int32_t localdisplay;
    int32_t ircutaddaytonight;
    int32_t ircutadnighttoday;
    int32_t corridormode;
    int32_t imagerotation;
    int32_t saveCorridor;
    int32_t reserved0;
    int32_t smartIRType;
    // The order is near, far, mid, and the same again in the three smart IR values further down.
    // Code that treats either group as an array must not assume near, mid, far.
    int32_t nearIRLevel;
    int32_t farIRLevel;
    int32_t midIRLevel;
    int32_t lencorrect;
    int32_t smartIrMath;
    int32_t smartIrLimit;
    char chipninterface[64];
    int32_t nearSmartirValue;
    int32_t farSmartirValue;
    int32_t midSmartirValue;
    int32_t lenCorrectType;
    int32_t fovadjust;
    // The text widths differ: 15 characters fit here, 31 in productmodel, softversion and
    // sdkversion, and 63 in chipninterface, each with its NUL.
    char sensortype[16];
    char productmodel[32];
    char softversion[32];
    int32_t smokeddomecover;
    int32_t whiteLedLevel;   // shown as "smartwhitestrength"
    int32_t dnRefocus;
    char sdkversion[32];
    int32_t structuretype;
    int32_t keepCorrectAspectRatio;
    int32_t dayNightSens;
    int32_t nightDaySens;
    int32_t zoomLimit;
    // Holds offset 316 so that the white LED group starts at 320; removing it would move all seven
    // of those fields.
    int32_t reserved1;
    int32_t whiteledLightCtrl;
    int32_t whiteledSensitivity;
    int32_t whiteledDelay;
    int32_t whiteledStart;
    int32_t whiteledStop;
    int32_t whiteledBrightnessCtrl;
    int32_t whiteledBrightness;
    // Two ints bring the block from 348 to its full 356 bytes.
    int32_t reserved2[2];
};

static_assert(sizeof(image_display) == 356, "image_display layout");
static_assert(offsetof(image_display, saveCorridor) == 52, "image_display layout");
static_assert(offsetof(image_display, smartIRType) == 60, "image_display layout");
static_assert(offsetof(image_display, lencorrect) == 76, "image_display layout");
static_assert(offsetof(image_display, chipninterface) == 88, "image_display layout");
static_assert(offsetof(image_display, nearSmartirValue) == 152, "image_display layout");
static_assert(offsetof(image_display, lenCorrectType) == 164, "image_display layout");
static_assert(offsetof(image_display, fovadjust) == 168, "image_display layout");
static_assert(offsetof(image_display, sensortype) == 172, "image_display layout");
static_assert(offsetof(image_display, productmodel) == 188, "image_display layout");
static_assert(offsetof(image_display, softversion) == 220, "image_display layout");
static_assert(offsetof(image_display, smokeddomecover) == 252, "image_display layout");
static_assert(offsetof(image_display, whiteLedLevel) == 256, "image_display layout");
static_assert(offsetof(image_display, sdkversion) == 264, "image_display layout");
static_assert(offsetof(image_display, structuretype) == 296, "image_display layout");
static_assert(offsetof(image_display, zoomLimit) == 312, "image_display layout");
static_assert(offsetof(image_display, whiteledLightCtrl) == 320, "image_display layout");
static_assert(offsetof(image_display, whiteledBrightness) == 344, "image_display layout");

// The same 356 bytes for newer cameras (format 1).
struct image_display_scene {
    // As with the enhancement blocks, the formats share their size but not their offsets: the
    // image rotation is at 40 here and at 48 in image_display.
    int32_t powerlineFreq;
    int32_t dnMode;
    int32_t d2nSensitivity;
    int32_t n2dSensitivity;
    int32_t nightStartHour;
    int32_t nightStartMinute;
    int32_t nightEndHour;
    int32_t nightEndMinute;
    int32_t smartIrMode;
    int32_t irLedLevel;
    int32_t imageRotation;
    // 44 + 312 = 356 keeps this layout as large as the older one, so the set request has the same
    // length for both.
    uint8_t reserved[312];
};

static_assert(sizeof(image_display_scene) == 356, "image_display_scene layout");
static_assert(offsetof(image_display_scene, imageRotation) == 40, "image_display_scene layout");

// The reply to REQ_GET_IMAGE_DISPLAY (payload: the int id).
struct image_display_reply {
    int32_t id;
    // The set request keeps its type at this offset. A received reply therefore cannot be sent
    // back unchanged; the format has to be written here first.
    uint8_t reserved[4];
    image_display block;
};

static_assert(sizeof(image_display_reply) == 364, "image_display_reply layout");
static_assert(offsetof(image_display_reply, block) == 8, "image_display_reply layout");

// The payload of REQ_SET_IMAGE_DISPLAY; its reply is one int, 0 = done.
struct image_display_req {
    // A single id stands where the enhancement set has a channel list, so applying display
    // settings to several channels takes one request for each.
    int32_t id;
    // Selects the union member: 0 goes with flat, 1 with scene. The block starts at 8 in both
    // cases.
    int32_t type;
    union {
        image_display flat;
        image_display_scene scene;
    } block;
};

static_assert(sizeof(image_display_req) == 364, "image_display_req layout");
static_assert(offsetof(image_display_req, block) == 8, "image_display_req layout");

#define IMAGE_TEMPLATES 7
#define IMAGE_EFFECTIVE_ENTRIES 10
#define IMAGE_SCENES 2

// Fourteen ints make 56 bytes. The seven slots are sent whether set or not, so valid has to be
// tested before the other fields of a slot are used.
struct image_template {
    int32_t valid;   // 1 when set
    int32_t enable;
    int32_t startHour;
    int32_t startMinute;
    int32_t endHour;
    int32_t endMinute;
    int32_t exposureLevel;
    int32_t minShutter;
    int32_t maxShutter;
    int32_t gainLevel;
    int32_t irCutLatency;
    int32_t irCutState;
    int32_t irLedState;
    int32_t colorMode;
};

static_assert(sizeof(image_template) == 56, "image_template layout");

// Which template applies when.
struct image_effective_entry {
    char startTime[32];
    char endTime[32];
    // Follows the two 32-byte texts at offset 64. The reserved bytes after it make the entry 72
    // bytes, so entry i starts at i * 72 within the array.
    int32_t templateId;
    uint8_t reserved[4];
};

static_assert(sizeof(image_effective_entry) == 72, "image_effective_entry layout");
static_assert(offsetof(image_effective_entry, templateId) == 64, "image_effective_entry layout");

struct image_templates_body {
    image_template templates[IMAGE_TEMPLATES];
    // Seven templates take 7 * 56 = 392 bytes, which is this field's offset in the body; the
    // request's 8-byte head makes it 400 on the wire.
    int32_t hasSche;
    image_effective_entry effective[IMAGE_EFFECTIVE_ENTRIES];
    // 396 + 10 * 72 + 4 = 1120 bytes, the same as image_scenes_body.
    uint8_t reserved[4];
};

// A day and a night scene with the supplement light (type 1). Per-scene
// values are pairs, scene s at index s; the "Far" brightness fields carry
// the single value of lights without near and far levels.
struct image_scenes_body {
    // Values are grouped by setting and not by scene, unlike the templates. minShutter of scene 1,
    // for example, is at body offset 8 + 4 = 12, right after that of scene 0.
    int32_t valid[IMAGE_SCENES];
    int32_t minShutter[IMAGE_SCENES];
    int32_t maxShutter[IMAGE_SCENES];
    int32_t limitGain[IMAGE_SCENES];
    int32_t irCutInterval[IMAGE_SCENES];
    int32_t irCutStatus[IMAGE_SCENES];
    int32_t irLedStatus[IMAGE_SCENES];
    int32_t colorMode[IMAGE_SCENES];
    int32_t isSupportSupplement;
    int32_t isSupportSupplementIrNearAndFar;
    int32_t isSupportSupplementWhiteNearAndFar;
    int32_t supplementType;
    // In each far and near pair the far value comes first, here and in the custom and IR fields
    // below.
    int32_t whiteFarMaxBrightness;
    int32_t whiteNearMaxBrightness;
    int32_t smartWhiteFarMaxBrightness;
    int32_t smartWhiteNearMaxBrightness;
    int32_t whiteLatency;
    int32_t whiteFarCustomBrightness;
    int32_t whiteNearCustomBrightness;
    int32_t irFarMaxBrightness;
    int32_t irNearMaxBrightness;
    int32_t irFarCustomBrightness;
    int32_t irNearCustomBrightness;
    int32_t whiteMode;
    int32_t irMode;
    // 132 + 988 = 1120 makes both bodies equal in size, so the message stays at 8 + 1120 = 1128
    // bytes for either type.
    uint8_t reserved[988];
};

// The payload of REQ_SET_IMAGE_TEMPLATES and the reply to
// REQ_GET_IMAGE_TEMPLATES (payload: the int id).
struct image_templates_req {
    int32_t channel;
    int32_t type;   // 0: templates, 1: scenes
    union {
        image_templates_body t;
        image_scenes_body s;
    } body;
};

static_assert(sizeof(image_templates_req) == 1128, "image_templates_req layout");
static_assert(offsetof(image_templates_req, body) == 8, "image_templates_req layout");
// offsetof counts from the start of the body, so 8 is added for channel and type. The numbers
// compared are offsets in the whole message.
static_assert(8 + offsetof(image_templates_body, hasSche) == 400, "image_templates_req layout");
static_assert(8 + offsetof(image_templates_body, effective) == 404, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, minShutter) == 16, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, colorMode) == 64, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, isSupportSupplement) == 72, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, supplementType) == 84, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, whiteFarMaxBrightness) == 88, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, smartWhiteFarMaxBrightness) == 96,
              "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, whiteLatency) == 104, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, whiteFarCustomBrightness) == 108,
              "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, irFarMaxBrightness) == 116, "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, irFarCustomBrightness) == 124,
              "image_templates_req layout");
static_assert(8 + offsetof(image_scenes_body, whiteMode) == 132, "image_templates_req layout");

#define IPC_AREAS 16

// An area is given by its four edges, not by a corner and a size: left 10 and right 30 mean a
// width of 20.
struct ipc_area {
    int32_t enable;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

static_assert(sizeof(ipc_area) == 20, "ipc_area layout");

// The reply to REQ_GET_IPC_AREAS (payload: the int id).
struct ipc_areas_reply {
    int32_t id;
    // This switch belongs to the whole set of areas. Each area has an enable of its own, so the
    // two levels have to be read separately.
    int32_t enable;
    uint8_t reserved[4];
    char sdkversion[32];
    // All 16 areas are present: 44 + 16 * 20 = 364 bytes. image_display_reply happens to have the
    // same size, so length alone does not identify the record.
    ipc_area area[IPC_AREAS];
};

static_assert(sizeof(ipc_areas_reply) == 364, "ipc_areas_reply layout");
static_assert(offsetof(ipc_areas_reply, enable) == 4, "ipc_areas_reply layout");
static_assert(offsetof(ipc_areas_reply, sdkversion) == 12, "ipc_areas_reply layout");
static_assert(offsetof(ipc_areas_reply, area) == 44, "ipc_areas_reply layout");

// The payload of REQ_SET_IPC_AREAS: the channels packed from the front.
struct ipc_areas_req {
    // The areas begin at 264 in this request but at 44 in the reply, because the channel list
    // replaces the single id. Copy the area array by itself, not the whole record.
    int32_t channels[IMAGE_CHANNEL_LIST];
    int32_t enable;
    int32_t count;
    ipc_area area[IPC_AREAS];
};

static_assert(sizeof(ipc_areas_req) == 584, "ipc_areas_req layout");
static_assert(offsetof(ipc_areas_req, enable) == 256, "ipc_areas_req layout");
static_assert(offsetof(ipc_areas_req, count) == 260, "ipc_areas_req layout");
static_assert(offsetof(ipc_areas_req, area) == 264, "ipc_areas_req layout");

// The payload of REQ_SET_IPC_AREA_ID.
struct ipc_area_id_req {
    int32_t chan_id;
    int32_t area_id;
};

static_assert(sizeof(ipc_area_id_req) == 8, "ipc_area_id_req layout");

// The camera's own week schedules: A and C share one period shape, B adds
// an exposure time and a gain level to each period.
#define IPC_SCHEDULE_PERIODS 48
// A reply carries one day more than a set accepts. Code that copies a reply into a request has to
// stop after seven days, or it would write past the day array.
#define IPC_SCHEDULE_REPLY_DAYS 8
#define IPC_SCHEDULE_SET_DAYS 7

// Same shape as image_effective_entry, with an action type where that has the template id.
struct ipc_schedule_period {
    char startTime[32];
    char endTime[32];
    int32_t actionType;
    uint8_t reserved[4];
};

struct ipc_schedule_day {
    ipc_schedule_period period[IPC_SCHEDULE_PERIODS];
    // 48 * 72 = 3456, and these 8 bytes make the distance from one day to the next 3464. Stepping
    // by periods alone would drift by 8 bytes a day.
    uint8_t reserved[8];
};

static_assert(sizeof(ipc_schedule_period) == 72, "ipc_schedule_period layout");
static_assert(offsetof(ipc_schedule_period, actionType) == 64, "ipc_schedule_period layout");
static_assert(sizeof(ipc_schedule_day) == 3464, "ipc_schedule_day layout");

// A period is 76 bytes against 72 in A and C, so the second one starts 4 bytes later. The two
// arrays cannot be read through each other's type, although the first 68 bytes of a period agree.
struct ipc_schedule_b_period {
    char startTime[32];
    char endTime[32];
    int32_t actionType;
    int32_t exposureTime;
    int32_t gainLevel;
};

// No reserved tail here: 48 * 76 = 3648 bytes is the full distance between days.
struct ipc_schedule_b_day {
    ipc_schedule_b_period period[IPC_SCHEDULE_PERIODS];
};

static_assert(sizeof(ipc_schedule_b_period) == 76, "ipc_schedule_b_period layout");
static_assert(offsetof(ipc_schedule_b_period, gainLevel) == 72, "ipc_schedule_b_period layout");
static_assert(sizeof(ipc_schedule_b_day) == 3648, "ipc_schedule_b_day layout");

// Replies to REQ_GET_IPC_SCHEDULE_A / _C and _B (payload: the int id).
struct ipc_schedule_reply {
    int32_t id;
    // Day d starts at 4 + d * 3464, so the eighth, d = 7, is at 24252.
    ipc_schedule_day day[IPC_SCHEDULE_REPLY_DAYS];
};

struct ipc_schedule_b_reply {
    int32_t id;
    ipc_schedule_b_day day[IPC_SCHEDULE_REPLY_DAYS];
};

static_assert(sizeof(ipc_schedule_reply) == 27716, "ipc_schedule_reply layout");
static_assert(offsetof(ipc_schedule_reply, day) == 4, "ipc_schedule_reply layout");
static_assert(sizeof(ipc_schedule_b_reply) == 29188, "ipc_schedule_b_reply layout");
static_assert(offsetof(ipc_schedule_b_reply, day) == 4, "ipc_schedule_b_reply layout");

// Payloads of REQ_SET_IPC_SCHEDULE_A / _C and _B: seven days after the
// channel list (padded with -1); the rest stays zero.
struct ipc_schedule_req {
    int32_t channel_list[IMAGE_CHANNEL_LIST];
    ipc_schedule_day day[IPC_SCHEDULE_SET_DAYS];
    // 256 + 7 * 3464 = 24504, and 3212 more bytes bring the request to 27716, exactly the size of
    // ipc_schedule_reply. A change to the day count or day size has to be balanced here.
    uint8_t reserved[3212];
};

struct ipc_schedule_b_req {
    int32_t channel_list[IMAGE_CHANNEL_LIST];
    ipc_schedule_b_day day[IPC_SCHEDULE_SET_DAYS];
    // The same balance for B: 256 + 7 * 3648 + 3396 = 29188, the size of ipc_schedule_b_reply.
    uint8_t reserved[3396];
};

static_assert(sizeof(ipc_schedule_req) == 27716, "ipc_schedule_req layout");
static_assert(offsetof(ipc_schedule_req, day) == 256, "ipc_schedule_req layout");
static_assert(sizeof(ipc_schedule_b_req) == 29188, "ipc_schedule_b_req layout");
static_assert(offsetof(ipc_schedule_b_req, day) == 256, "ipc_schedule_b_req layout");
