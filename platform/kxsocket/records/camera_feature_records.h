// Wire records of the settings that live in a camera itself (its motion
// detection, auto tracking, watermark, event stream, audio, capabilities,
// free parameters) and of its face capture, shared with the core daemon.
// Little-endian; every text is NUL-terminated within its field. A copy
// mask has bit i set for channel i.
#pragma once

#include "camera_info_records.h"
#include "records/schedule.h"

#include <cstddef>
#include <cstdint>

// The camera's own motion detection (reply to REQ_GET_IPC_MOTION).
struct ipc_motion {
    // Six 32-bit ints open the record, so the text after them starts at 6 * 4 = 24. They share one
    // type, and swapping two of them would compile while changing the meaning on the wire.
    int32_t chnid;
    int32_t enable;
    int32_t sensitivity;
    int32_t minsize;
    int32_t mintime;
    int32_t adaptability;
    // The terminating NUL counts toward the 300 bytes, which leaves 299 characters of grid. 24 +
    // 300 = 324 is a multiple of 4, so the next member follows without hidden padding.
    char map_mask[300];                 // the detection grid as text
    // The size of schedule, declared in records/schedule.h, is part of this wire format: 28036 -
    // 324 = 27712 bytes. If that type grows or shrinks, isNtPlatform moves and the checks below
    // stop the build.
    schedule effective;                 // the camera-side week schedule
    int32_t isNtPlatform;
};

// These checks turn a shifted layout into a compile error instead of misread fields at the other
// end. The size adds up as 324 + 27712 + 4 = 28040.
static_assert(sizeof(ipc_motion) == 28040, "ipc_motion layout");
static_assert(offsetof(ipc_motion, adaptability) == 20, "ipc_motion layout");
static_assert(offsetof(ipc_motion, map_mask) == 24, "ipc_motion layout");
static_assert(offsetof(ipc_motion, effective) == 324, "ipc_motion layout");
static_assert(offsetof(ipc_motion, isNtPlatform) == 28036, "ipc_motion layout");

// The set carries the same ipc_motion that the get returns, so a received record can be placed
// here whole once its fields are changed.
struct ipc_motion_set_req {
    // With own channel 2 and a copy to channel 5 the mask is 4 + 32 = 36. Build each bit with a
    // 64-bit shift, because shifting a plain int is undefined for the upper channels.
    uint64_t channel_mask;              // the channels to copy to, the own one included
    ipc_motion motion;
};

// 8 + 28040 = 28048 is a multiple of 8, so the mask's alignment adds no bytes at the end.
static_assert(sizeof(ipc_motion_set_req) == 28048, "ipc_motion_set_req layout");
static_assert(offsetof(ipc_motion_set_req, motion) == 8, "ipc_motion_set_req layout");

// Auto tracking (reply to REQ_GET_AUTO_TRACKING).
struct auto_tracking {
    int32_t chnid;
    int32_t enable;
    int32_t show;
    int32_t sensitivity;
    int32_t time;
    int32_t manual_tracking;
    int32_t zoom_mode;
    int32_t zoom_number;
    // This is the same schedule type as in ipc_motion, so a change to it moves fields in both
    // records. Here 32 + 27712 = 27744 is where area starts.
    schedule sched;
    // At most 299 characters and the NUL; the field ends at 28044, where the next int is already
    // aligned.
    char area[300];
    int32_t humanVehicleSupport;
    int32_t trackingObject;
    int32_t reportMotion;               // the camera answers a byte here, the page writes an int
};

static_assert(sizeof(auto_tracking) == 28056, "auto_tracking layout");
static_assert(offsetof(auto_tracking, zoom_number) == 28, "auto_tracking layout");
static_assert(offsetof(auto_tracking, sched) == 32, "auto_tracking layout");
static_assert(offsetof(auto_tracking, area) == 27744, "auto_tracking layout");
static_assert(offsetof(auto_tracking, humanVehicleSupport) == 28044, "auto_tracking layout");
static_assert(offsetof(auto_tracking, trackingObject) == 28048, "auto_tracking layout");
static_assert(offsetof(auto_tracking, reportMotion) == 28052, "auto_tracking layout");

struct auto_tracking_set_req {
    // The mask has room for channels 0 to 63. It is separate from tracking.chnid, and nothing in
    // the layout keeps the two in step, so whoever fills the record has to set both.
    uint64_t channel_mask;
    auto_tracking tracking;
};

static_assert(sizeof(auto_tracking_set_req) == 28064, "auto_tracking_set_req layout");
static_assert(offsetof(auto_tracking_set_req, tracking) == 8, "auto_tracking_set_req layout");

// The video watermark: the reply of REQ_GET_WATERMARK, and the set.
struct watermark_reply {
    int32_t chnid;
    int32_t enable;
    int32_t reserved;
    // The text starts at offset 12 in the set request too, so the first 44 bytes of both records
    // agree field for field.
    char watermark[32];
};

static_assert(sizeof(watermark_reply) == 44, "watermark_reply layout");
static_assert(offsetof(watermark_reply, enable) == 4, "watermark_reply layout");
static_assert(offsetof(watermark_reply, watermark) == 12, "watermark_reply layout");

struct watermark_set_req {
    int32_t chnid;
    int32_t enable;
    int32_t reserved;                   // 0
    char watermark[32];                 // at most 31 characters
    // Channels are named by characters here, not by bits: 64 of them plus the NUL. With own
    // channel 1 and a copy to channel 3 the text begins "0101". A zero byte in place of '0' would
    // end the text early.
    char copy[65];                      // '0'/'1' per channel to copy to, the own one '1'
    // 44 + 65 = 109, and three more bytes reach the next multiple of 4, 112. The compiler would
    // add them anyway, but as a named member they can be initialized with the rest.
    uint8_t pad[3];
};

static_assert(sizeof(watermark_set_req) == 112, "watermark_set_req layout");
static_assert(offsetof(watermark_set_req, watermark) == 12, "watermark_set_req layout");
static_assert(offsetof(watermark_set_req, copy) == 44, "watermark_set_req layout");

// The event stream: the get request, and the record of its reply and set.
struct event_stream_req {
    int32_t chnid;
    // Offset 4 means the fisheye type in this request but is reserved in event_stream, so the two
    // records share no more than the leading channel.
    int32_t fisheyeType;
};

static_assert(sizeof(event_stream_req) == 8, "event_stream_req layout");

struct event_stream {
    int32_t chnid;
    int32_t reserved;                   // 0 in requests
    int32_t enable;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframeinterval;
};

// The reserved int keeps enable at 8; without it the four settings would each move down by 4
// bytes.
static_assert(sizeof(event_stream) == 24, "event_stream layout");
static_assert(offsetof(event_stream, enable) == 8, "event_stream layout");
static_assert(offsetof(event_stream, iframeinterval) == 20, "event_stream layout");

// The licence-plate camera's night mode (reply to REQ_GET_LPR_NIGHT_MODE).
struct lpr_night_mode_reply {
    int32_t chnid;
    int32_t nightMode;
};

static_assert(sizeof(lpr_night_mode_reply) == 8, "lpr_night_mode_reply layout");

// The camera's audio (reply to REQ_GET_IPC_AUDIO): its options and config.
#define IPC_AUDIO_OPTIONS 9
// The array bounds belong to the wire format. Raising IPC_AUDIO_BITRATES by one, for example,
// would add 9 * 9 * 4 = 324 bytes to ipc_audio_reply and move its config.
#define IPC_AUDIO_SAMPLE_RATES 9
#define IPC_AUDIO_BITRATES 16

struct ipc_audio_sample_rate {
    int32_t sampleRateValue;
    // The count arrives with the message while the array has 16 places, so a loop over bitrates
    // has to stop at the smaller of the two. The same holds for sample_rate_count and option_count
    // with their 9 places.
    int32_t bitrate_count;
    int32_t bitrates[IPC_AUDIO_BITRATES];
};

// The tables nest: an option holds its sample rates, and each rate holds its own bit rates. Unused
// places still take up space, so an option is 8 + 9 * 72 = 656 bytes even when it lists a single
// rate.
struct ipc_audio_option {
    int32_t encodeValue;
    int32_t sample_rate_count;
    ipc_audio_sample_rate rates[IPC_AUDIO_SAMPLE_RATES];
};

struct ipc_audio_config {
    int32_t chnid;
    int32_t audioEnable;
    int32_t audioMode;
    int32_t denoise;
    int32_t encoding;
    int32_t sampleRate;
    int32_t inputGain;
    int32_t inputMode;
    int32_t audioGainControl;
    int32_t outputVolume;
    int32_t audioBitrate;
    // The set request has speakerVol, twoWaySpeakerVol and twoWayOutVol in these three places.
    // Here they are reserved, so this record gives no value to prefill those volumes from.
    int32_t reserved[3];
};

// The result code comes first, so the channel is found in config.chnid at 5940 and not at offset
// 0.
struct ipc_audio_reply {
    int32_t res;
    int32_t support;
    int32_t supportMode;
    int32_t supportInputMode;
    int32_t reserved[4];
    int32_t option_count;
    // All nine places are present whatever option_count says, which is why config has a fixed
    // offset: 36 + 9 * 656 = 5940.
    ipc_audio_option options[IPC_AUDIO_OPTIONS];
    ipc_audio_config config;
};

static_assert(sizeof(ipc_audio_sample_rate) == 72, "ipc_audio_sample_rate layout");
static_assert(sizeof(ipc_audio_option) == 656, "ipc_audio_option layout");
static_assert(offsetof(ipc_audio_option, rates) == 8, "ipc_audio_option layout");
static_assert(sizeof(ipc_audio_reply) == 5996, "ipc_audio_reply layout");
static_assert(offsetof(ipc_audio_reply, supportInputMode) == 12, "ipc_audio_reply layout");
static_assert(offsetof(ipc_audio_reply, option_count) == 32, "ipc_audio_reply layout");
static_assert(offsetof(ipc_audio_reply, options) == 36, "ipc_audio_reply layout");
static_assert(offsetof(ipc_audio_reply, config) == 5940, "ipc_audio_reply layout");
static_assert(offsetof(ipc_audio_reply, config.audioBitrate) == 5980, "ipc_audio_reply layout");

// The eleven ints from chnid to audioBitrate stand in the same order as in ipc_audio_config. The
// last three differ, so copying the whole config over them would put reserved values into the
// volumes.
struct ipc_audio_set_req {
    uint64_t channel_mask;
    int32_t chnid;
    int32_t audioEnable;
    int32_t audioMode;
    int32_t denoise;
    int32_t encoding;
    int32_t sampleRate;
    int32_t inputGain;
    int32_t inputMode;
    int32_t audioGainControl;
    int32_t outputVolume;
    int32_t audioBitrate;
    int32_t speakerVol;
    int32_t twoWaySpeakerVol;
    int32_t twoWayOutVol;
};

static_assert(sizeof(ipc_audio_set_req) == 64, "ipc_audio_set_req layout");
static_assert(offsetof(ipc_audio_set_req, chnid) == 8, "ipc_audio_set_req layout");
static_assert(offsetof(ipc_audio_set_req, audioBitrate) == 48, "ipc_audio_set_req layout");
static_assert(offsetof(ipc_audio_set_req, twoWayOutVol) == 60, "ipc_audio_set_req layout");

// The camera's capability record (reply to REQ_GET_IPC_SYSTEM_INFO).
struct ipc_system_info_reply {
    int32_t res;
    int32_t audioSupport;
    int32_t audioSupportMode;
    int32_t audioLineInputSupport;
    int32_t systemSpeakerSupport;
    int32_t systemManualSpeedSupport;
    // 24 + 140 = 164 puts the next field in its place. To name another int inside this block,
    // split it so that the parts still add up to 140 bytes.
    uint8_t reserved0[140];
    int32_t systemAutoTrackingSupport;
    uint8_t reserved1[744];
};

static_assert(sizeof(ipc_system_info_reply) == 912, "ipc_system_info_reply layout");
static_assert(offsetof(ipc_system_info_reply, systemManualSpeedSupport) == 20,
              "ipc_system_info_reply layout");
static_assert(offsetof(ipc_system_info_reply, systemAutoTrackingSupport) == 164,
              "ipc_system_info_reply layout");

// A free camera parameter by its address.
struct ipc_custom_param_req {
    int32_t chnid;
    // The address may have at most 255 characters, since the NUL needs the last byte.
    char url[256];
};

// The result pushes the channel to offset 4, while the request has it at 0.
struct ipc_custom_param_reply {
    int32_t res;
    int32_t chnid;
    char data[512];
};

static_assert(sizeof(ipc_custom_param_req) == 260, "ipc_custom_param_req layout");
static_assert(sizeof(ipc_custom_param_reply) == 520, "ipc_custom_param_reply layout");
static_assert(offsetof(ipc_custom_param_reply, data) == 8, "ipc_custom_param_reply layout");

// The camera type query; its reply is a text of any length.
struct ipc_type_query_req {
    int32_t chnid;
    int32_t mainType;
    int32_t subType;
    // At most 63 characters fit. The request has a fixed size but its answer has none, so a reader
    // must take the text length from the received message.
    char time[64];
};

static_assert(sizeof(ipc_type_query_req) == 76, "ipc_type_query_req layout");
static_assert(offsetof(ipc_type_query_req, time) == 12, "ipc_type_query_req layout");

// A channel's camera model (reply to REQ_GET_IPC_TYPE): channel_model_reply
// of camera_info_records.h.

// A channel's face-detection settings (REQ_SET_FACE_CONFIG), zero-filled
// before it is built.
#define FACE_SHIELD_AREAS 4
// This bound sizes both captureQuality and snapshot, so one more mode would add 8 bytes to
// face_config_req and shift everything from snapshotType on.
#define FACE_CAPTURE_MODES 3

struct face_shield_area {
    int32_t enable;
    uint8_t reserved[64];
    // The polygon is split into one text for X and one for Y, each limited to 63 characters, so
    // the longer of the two decides whether a polygon fits.
    char polygonX[64];
    char polygonY[64];
};

static_assert(sizeof(face_shield_area) == 196, "face_shield_area layout");
static_assert(offsetof(face_shield_area, polygonX) == 68, "face_shield_area layout");
static_assert(offsetof(face_shield_area, polygonY) == 132, "face_shield_area layout");

struct face_config_req {
    int32_t reserved0;
    // The channel is the second int here, not the first as in the other requests for a single
    // channel; a value written at offset 0 would land in reserved0.
    int32_t chnId;
    uint8_t reserved1[132];
    int32_t enable;
    int32_t width;
    int32_t height;
    int32_t minPixel;
    int32_t captureMode;
    int32_t captureQuality[FACE_CAPTURE_MODES];
    int32_t snapshotType;
    int32_t snapshotInterval;
    int32_t snapshotBackground;
    int32_t poseYaw;
    int32_t poseRoll;
    int32_t posePitch;
    int32_t blurLimit;
    uint8_t reserved2[80];
    char detection_polygonX[64];
    char detection_polygonY[64];
    // Upload, NAS and e-mail each pair an enable with a file type, but HTTP has its notify
    // interval in the second place. A loop over the four pairs would therefore misread the last
    // one.
    int32_t uploadEnable;
    int32_t uploadFileType;
    int32_t nasEnable;
    int32_t nasFileType;
    int32_t emailEnable;
    int32_t emailFileType;
    int32_t httpEnable;
    int32_t httpNotifyInterval;
    // The three texts hold at most 127, 63 and 63 characters. Their full widths lead to snapshot:
    // 440 + 128 + 64 + 64 = 696.
    char httpUrl[128];
    char httpUser[64];
    char httpPassword[64];
    int32_t snapshot[FACE_CAPTURE_MODES];
    int32_t recordSeconds;
    int32_t prerecordSeconds;
    int32_t postEnable;
    int32_t postType;
    uint8_t reserved3[80];
    // Four areas of 196 bytes fill 804 to 1587. An area left untouched after the zero fill has
    // enable 0 and empty polygon texts.
    face_shield_area shield[FACE_SHIELD_AREAS];
    int32_t attributeEnable;
    int32_t attributeType;
    int32_t mosaicEnable;
    int32_t mosaicModeStatus;
    int32_t mutuallyExclusive;
    uint8_t reserved4[12];
};

static_assert(sizeof(face_config_req) == 1620, "face_config_req layout");
static_assert(offsetof(face_config_req, chnId) == 4, "face_config_req layout");
static_assert(offsetof(face_config_req, enable) == 140, "face_config_req layout");
static_assert(offsetof(face_config_req, width) == 144, "face_config_req layout");
static_assert(offsetof(face_config_req, height) == 148, "face_config_req layout");
static_assert(offsetof(face_config_req, minPixel) == 152, "face_config_req layout");
static_assert(offsetof(face_config_req, captureMode) == 156, "face_config_req layout");
static_assert(offsetof(face_config_req, captureQuality) == 160, "face_config_req layout");
static_assert(offsetof(face_config_req, snapshotType) == 172, "face_config_req layout");
static_assert(offsetof(face_config_req, snapshotInterval) == 176, "face_config_req layout");
static_assert(offsetof(face_config_req, snapshotBackground) == 180, "face_config_req layout");
static_assert(offsetof(face_config_req, poseYaw) == 184, "face_config_req layout");
static_assert(offsetof(face_config_req, poseRoll) == 188, "face_config_req layout");
static_assert(offsetof(face_config_req, posePitch) == 192, "face_config_req layout");
static_assert(offsetof(face_config_req, blurLimit) == 196, "face_config_req layout");
static_assert(offsetof(face_config_req, detection_polygonX) == 280, "face_config_req layout");
static_assert(offsetof(face_config_req, detection_polygonY) == 344, "face_config_req layout");
static_assert(offsetof(face_config_req, uploadEnable) == 408, "face_config_req layout");
static_assert(offsetof(face_config_req, uploadFileType) == 412, "face_config_req layout");
static_assert(offsetof(face_config_req, nasEnable) == 416, "face_config_req layout");
static_assert(offsetof(face_config_req, nasFileType) == 420, "face_config_req layout");
static_assert(offsetof(face_config_req, emailEnable) == 424, "face_config_req layout");
static_assert(offsetof(face_config_req, emailFileType) == 428, "face_config_req layout");
static_assert(offsetof(face_config_req, httpEnable) == 432, "face_config_req layout");
static_assert(offsetof(face_config_req, httpNotifyInterval) == 436, "face_config_req layout");
static_assert(offsetof(face_config_req, httpUrl) == 440, "face_config_req layout");
static_assert(offsetof(face_config_req, httpUser) == 568, "face_config_req layout");
static_assert(offsetof(face_config_req, httpPassword) == 632, "face_config_req layout");
static_assert(offsetof(face_config_req, snapshot) == 696, "face_config_req layout");
static_assert(offsetof(face_config_req, recordSeconds) == 708, "face_config_req layout");
static_assert(offsetof(face_config_req, prerecordSeconds) == 712, "face_config_req layout");
static_assert(offsetof(face_config_req, postEnable) == 716, "face_config_req layout");
static_assert(offsetof(face_config_req, postType) == 720, "face_config_req layout");
static_assert(offsetof(face_config_req, shield) == 804, "face_config_req layout");
static_assert(offsetof(face_config_req, attributeEnable) == 1588, "face_config_req layout");
static_assert(offsetof(face_config_req, attributeType) == 1592, "face_config_req layout");
static_assert(offsetof(face_config_req, mosaicEnable) == 1596, "face_config_req layout");
static_assert(offsetof(face_config_req, mosaicModeStatus) == 1600, "face_config_req layout");
static_assert(offsetof(face_config_req, mutuallyExclusive) == 1604, "face_config_req layout");
