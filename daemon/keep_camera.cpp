// The kept changes of a camera's own settings: its image, areas, week
// schedules, motion detection, tracking, watermark, event stream, audio,
// free parameters, streams, basic PTZ settings, alarm inputs and outputs
// and the live image controls.
#include "keep.h"

#include "alarm_records.h"
#include "camera_feature_records.h"
#include "camera_image_records.h"
#include "camera_records.h"
#include "live_records.h"
#include "ptz_records.h"
#include "req_codes.h"

// Only the flat form of older cameras is the image reads' record.
#define IMAGE_FORMAT_FLAT 0

// The fields from `first` up to `end` of a block that the change holds at
// `set_block` and the answer at `get_block`.
#define BLOCK_SPAN(set_block, get_block, T, first, end)                                            \
    keep_span{(set_block) + offsetof(T, first), (get_block) + offsetof(T, first),                  \
              offsetof(T, end) - offsetof(T, first)}

// The flat enhancement block but its SDK version, which the camera reports.
static std::vector<keep_span> enhancement_spans()
{
    // The change carries its type and channel_list as well as the block, so the block's start is
    // measured in each record. The offsets inside the block are the same on both sides.
    const size_t set_block = offsetof(image_enhancement_req, block);
    const size_t get_block = offsetof(image_enhancement_reply, block);
    using E = image_enhancement;
    // The first span stops just before sdkversion and the second runs from lensType to the end of
    // the record, so sdkversion and whatever lies between it and lensType stay as the camera
    // answered. A field added at the end of image_enhancement is kept without a change here.
    return {
        BLOCK_SPAN(set_block, get_block, E, smartir, sdkversion),
        keep_span{set_block + offsetof(E, lensType), get_block + offsetof(E, lensType),
                  sizeof(E) - offsetof(E, lensType)},
    };
}

// The flat display block without what the camera reports of itself (its
// chip, sensor, model, versions, lens and light figures).
static std::vector<keep_span> display_spans()
{
    const size_t set_block = offsetof(image_display_req, block);
    const size_t get_block = offsetof(image_display_reply, block);
    using D = image_display;
    // What lies between two spans is never written: reserved0 up to smartIRType, smartIrMath up to
    // fovadjust, and so on. The spans follow the field order of image_display, so a field moved in
    // that record moves into or out of what is kept. An end that came before its first field would
    // wrap to a huge size, and copy_spans would then skip the span as not fitting the answer.
    return {
        BLOCK_SPAN(set_block, get_block, D, colorkiller, reserved0),
        BLOCK_SPAN(set_block, get_block, D, smartIRType, smartIrMath),
        BLOCK_SPAN(set_block, get_block, D, fovadjust, sensortype),
        BLOCK_SPAN(set_block, get_block, D, smokeddomecover, sdkversion),
        BLOCK_SPAN(set_block, get_block, D, keepCorrectAspectRatio, reserved1),
        BLOCK_SPAN(set_block, get_block, D, whiteledLightCtrl, reserved2),
    };
}

// The int32 `field` of each of `count` rows of `Row` at `rows` in the
// change, over the answer's int32 array at `to`.
template <typename Row>
static void add_row_words(std::vector<keep_span> &spans, size_t rows, size_t field, size_t to, size_t count)
{
    // The change holds whole rows while the answer holds one array per field, so each word gets
    // its own span. For i = 2 the source is rows + 2 * sizeof(Row) + field and the target is to +
    // 8.
    for (size_t i = 0; i < count; ++i)
        spans.push_back({rows + sizeof(Row) * i + field, to + sizeof(int32_t) * i, sizeof(int32_t)});
}

// Each input's switch and type, and their number.
static std::vector<keep_span> alarm_in_spans()
{
    using S = camera_alarm_in_set_req;
    using R = camera_alarm_in_reply;
    std::vector<keep_span> spans;
    // All CAMERA_ALARM_INPUTS rows are copied whatever alarmCnt says, first the switches and then
    // the types, which makes 2 * CAMERA_ALARM_INPUTS + 1 spans with the count.
    add_row_words<camera_alarm_in_row>(spans, offsetof(S, rows), offsetof(camera_alarm_in_row, enable),
                                       offsetof(R, enable), CAMERA_ALARM_INPUTS);
    add_row_words<camera_alarm_in_row>(spans, offsetof(S, rows), offsetof(camera_alarm_in_row, type),
                                       offsetof(R, type), CAMERA_ALARM_INPUTS);
    spans.push_back({offsetof(S, alarmCnt), offsetof(R, alarmCnt), sizeof(int32_t)});
    return spans;
}

// Each output's type, and their number.
static std::vector<keep_span> alarm_out_spans()
{
    using S = camera_alarm_out_set_req;
    using R = camera_alarm_out_reply;
    std::vector<keep_span> spans;
    // Only type is carried over from a row; apart from alarmCnt, the rest of the answer stays the
    // camera's.
    add_row_words<camera_alarm_out_row>(spans, offsetof(S, rows), offsetof(camera_alarm_out_row, type),
                                        offsetof(R, type), CAMERA_ALARM_OUTPUTS);
    spans.push_back({offsetof(S, alarmCnt), offsetof(R, alarmCnt), sizeof(int32_t)});
    return spans;
}

// A stream change names the streams' current encoding; -1 keeps a value.
static std::vector<keep_span> stream_spans()
{
    using S = stream_params_req;
    using R = stream_params_reply;
    // copy_spans walks these spans in int32 steps and leaves out words that are -1, so a span here
    // must start on an int32 field and hold nothing but int32 values. A stream's encoding words go
    // over as one run into its stream_block, while SmartStream and the word after it lie outside
    // that block in the answer and need their own span. A change with subEnable 0 and -1 elsewhere
    // replaces just that word.
    return {
        {offsetof(S, videoTypeEnable), offsetof(R, videoTypeEnable), sizeof(int32_t)},
        {offsetof(S, subEnable), offsetof(R, subEnable), sizeof(int32_t)},
        {offsetof(S, mainVideoType), offsetof(R, main) + offsetof(stream_block, videoType),
         offsetof(S, SmartStream) - offsetof(S, mainVideoType)},
        {offsetof(S, SmartStream), offsetof(R, SmartStream), 2 * sizeof(int32_t)},
        {offsetof(S, subVideoType), offsetof(R, sub) + offsetof(stream_block, videoType),
         offsetof(S, SubSmartStream) - offsetof(S, subVideoType)},
        {offsetof(S, SubSmartStream), offsetof(R, SubSmartStream), 2 * sizeof(int32_t)},
    };
}

// The span's size comes from the change but its target is a run inside stream_block, so a longer
// run would spill into iframeIntervalMin and a shorter one would stop before it. Only the length
// is compared; the order of the words has to be kept in step by hand.
static_assert(offsetof(stream_params_req, SmartStream) - offsetof(stream_params_req, mainVideoType) ==
                  offsetof(stream_block, iframeIntervalMin) - offsetof(stream_block, videoType),
              "a stream's encoding words in the change and the answer");
static_assert(offsetof(stream_params_req, SubSmartStream) - offsetof(stream_params_req, subVideoType) ==
                  offsetof(stream_block, iframeIntervalMin) - offsetof(stream_block, videoType),
              "a stream's encoding words in the change and the answer");

// The week days of a schedule change (seven) over the answer's first days.
template <typename Req, typename Reply>
static keep_span schedule_days()
{
    // The size is that of the change's day array, so days the answer holds beyond it stay as they
    // were. The null pointer is never followed, since sizeof does not evaluate its operand.
    return {offsetof(Req, day), offsetof(Reply, day), sizeof(static_cast<Req *>(nullptr)->day)};
}

// Ties each set code to the read code whose answer shows the change, with the key that says whom
// it concerns and the spans to lay over the answer. Channels come as a list, a mask, flags or a
// single id, and keep_keys turns all of these into the same channel key, so a change to many
// channels is found by a read of one.
static std::vector<keep_row> camera_rows()
{
    // The first two rows hold only for IMAGE_FORMAT_FLAT: keep_store::take drops a change of
    // another type, as the spans describe the flat block. Schedules A and C share one record and
    // are kept apart by their codes alone. The event stream is read with event_stream_req, so its
    // read key is measured in that record. The parameter row's key is all the bytes before value,
    // so the set and the read have to carry them identically to match.
    return {
        keep_when(keep_whole<image_enhancement_req>(REQ_SET_IMAGE_ENHANCEMENT, REQ_GET_IMAGE_ENHANCEMENT,
                                                    KEEP_LIST(image_enhancement_req, channel_list),
                                                    enhancement_spans()),
                  offsetof(image_enhancement_req, type), IMAGE_FORMAT_FLAT),
        keep_when(keep_whole<image_display_req>(REQ_SET_IMAGE_DISPLAY, REQ_GET_IMAGE_DISPLAY,
                                                KEEP_INT(image_display_req, id), display_spans()),
                  offsetof(image_display_req, type), IMAGE_FORMAT_FLAT),
        keep_whole<image_templates_req>(REQ_SET_IMAGE_TEMPLATES, REQ_GET_IMAGE_TEMPLATES,
                                        KEEP_INT(image_templates_req, channel),
                                        {KEEP_SAME_TAIL(image_templates_req, type)}),
        keep_whole<ipc_areas_req>(
            REQ_SET_IPC_AREAS, REQ_GET_IPC_AREAS, KEEP_COUNTED_LIST(ipc_areas_req, channels, count),
            {{offsetof(ipc_areas_req, enable), offsetof(ipc_areas_reply, enable), sizeof(int32_t)},
             {offsetof(ipc_areas_req, area), offsetof(ipc_areas_reply, area), sizeof(ipc_areas_req::area)}}),
        keep_whole<ipc_schedule_req>(REQ_SET_IPC_SCHEDULE_A, REQ_GET_IPC_SCHEDULE_A,
                                     KEEP_LIST(ipc_schedule_req, channel_list),
                                     {schedule_days<ipc_schedule_req, ipc_schedule_reply>()}),
        keep_whole<ipc_schedule_b_req>(REQ_SET_IPC_SCHEDULE_B, REQ_GET_IPC_SCHEDULE_B,
                                       KEEP_LIST(ipc_schedule_b_req, channel_list),
                                       {schedule_days<ipc_schedule_b_req, ipc_schedule_b_reply>()}),
        keep_whole<ipc_schedule_req>(REQ_SET_IPC_SCHEDULE_C, REQ_GET_IPC_SCHEDULE_C,
                                     KEEP_LIST(ipc_schedule_req, channel_list),
                                     {schedule_days<ipc_schedule_req, ipc_schedule_reply>()}),
        keep_whole<ipc_motion_set_req>(
            REQ_SET_IPC_MOTION, REQ_GET_IPC_MOTION, KEEP_MASK(ipc_motion_set_req, channel_mask),
            {BLOCK_SPAN(offsetof(ipc_motion_set_req, motion), 0, ipc_motion, enable, isNtPlatform)}),
        keep_whole<auto_tracking_set_req>(
            REQ_SET_AUTO_TRACKING, REQ_GET_AUTO_TRACKING, KEEP_MASK(auto_tracking_set_req, channel_mask),
            {keep_span{offsetof(auto_tracking_set_req, tracking) + offsetof(auto_tracking, enable),
                       offsetof(auto_tracking, enable), sizeof(auto_tracking) - offsetof(auto_tracking, enable)}}),
        keep_whole<watermark_set_req>(REQ_SET_WATERMARK, REQ_GET_WATERMARK, KEEP_FLAGS(watermark_set_req, copy),
                                      {KEEP_SAME(watermark_set_req, enable, copy)}),
        keep_whole<event_stream>(REQ_SET_EVENT_STREAM, REQ_GET_EVENT_STREAM, KEEP_INT(event_stream, chnid),
                                 {KEEP_SAME_TAIL(event_stream, enable)}, KEEP_INT(event_stream_req, chnid)),
        keep_fields<ipc_audio_set_req>(
            REQ_SET_IPC_AUDIO, REQ_GET_IPC_AUDIO, KEEP_MASK(ipc_audio_set_req, channel_mask),
            {{offsetof(ipc_audio_set_req, audioEnable),
              offsetof(ipc_audio_reply, config) + offsetof(ipc_audio_config, audioEnable),
              offsetof(ipc_audio_set_req, speakerVol) - offsetof(ipc_audio_set_req, audioEnable)}}),
        // Kept by the parameter's name, which the read asks by.
        keep_fields<camera_http_param_req>(REQ_SET_IPC_PARAM, REQ_GET_IPC_PARAM,
                                           KEEP_BYTES(0, offsetof(camera_http_param_req, value)),
                                           {{offsetof(camera_http_param_req, value),
                                             offsetof(camera_http_param_reply, value),
                                             sizeof(camera_http_param_req::value)}},
                                           KEEP_BYTES(0, offsetof(camera_http_param_req, value))),
        keep_minus_one(keep_fields<stream_params_req>(REQ_SET_STREAM_PARAMS, REQ_GET_STREAM_PARAMS,
                                                      KEEP_FLAGS(stream_params_req, channels), stream_spans())),
        keep_whole<ptz_basic_req>(REQ_SET_PTZ_BASIC, REQ_GET_PTZ_BASIC, KEEP_INT(ptz_basic_req, chnId),
                                  {KEEP_SAME(ptz_basic_req, zoomStatus, channelMask)}),
        keep_fields<camera_alarm_in_set_req>(REQ_SET_CAMERA_ALARMIN, REQ_GET_CAMERA_ALARMIN,
                                             KEEP_MASK(camera_alarm_in_set_req, mask), alarm_in_spans()),
        keep_fields<camera_alarm_out_set_req>(REQ_SET_CAMERA_ALARMOUT, REQ_GET_CAMERA_ALARMOUT,
                                              KEEP_MASK(camera_alarm_out_set_req, mask), alarm_out_spans()),
        keep_whole<image_param_req>(REQ_SET_IMAGE_PARAM, REQ_GET_IMAGE_PARAM, KEEP_INT(image_param_req, id),
                                    {{offsetof(image_param_req, brightness), offsetof(image_param_reply, brightness),
                                      sizeof(image_param_req) - offsetof(image_param_req, brightness)}}),
    };
}

const std::vector<keep_row> &keep_rows_camera()
{
    // Built on the first call and then kept for the life of the program. keep_rows copies these
    // rows in this order, and the first row with a code is the one found.
    static const std::vector<keep_row> rows = camera_rows();
    return rows;
}
