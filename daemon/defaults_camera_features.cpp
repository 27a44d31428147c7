// The settings that live in the cameras themselves: a motion grid with a
// working-day schedule, auto tracking, a watermark, an event stream, the
// day mode, an audio option list and capability record, the channel's
// model and a free parameter; the type query answers a text. The changes
// of these settings, of people counting, the point-of-sale terminals, the
// report backups and face capture succeed.
#include "camera_feature_records.h"
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Monday to Friday (days 1-5), 08:00 to 18:00; the camera form marks the
// days it sets.
static void fill_working_days(schedule &s, bool camera)
{
    // Only the first period of days 1 to 5 is written. The other days and periods keep what the
    // caller left there, so each caller zeroes its record first.
    for (int d = 1; d <= 5; ++d) {
        schedule_period &p = s.day[d].periods[0];
        snprintf(p.startTime, sizeof p.startTime, "08:00");
        snprintf(p.endTime, sizeof p.endTime, "18:00");
        // The two forms are opposites: the camera form gets action 0 and the day's flag 1, the
        // other gets action 1 and flag 0. The flag marks a day as set here; the hours stay 08:00
        // to 18:00 in both.
        p.actionType = camera ? 0 : 1;
        s.day[d].wholedayEnable = camera ? 1 : 0;
    }
}

static void on_get_ipc_motion(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    ipc_motion m;
    // Zeroing first ends every text and gives 0 to each field that is not set below, the weekend
    // days included.
    memset(&m, 0, sizeof m);
    m.chnid = daemon_request_channel(request);
    m.enable = 1;
    m.sensitivity = 5;
    m.minsize = 2;
    m.mintime = 1;
    m.adaptability = 1;
    // A grid of 16 x 18 cells, every one watched.
    memset(m.map_mask, '1', 16 * 18);
    // The comparison is strict because one byte must stay free: the 288 cells are followed by a
    // zero left from the memset, which ends the text.
    static_assert(16 * 18 < sizeof m.map_mask, "the grid fits its text");
    fill_working_days(m.effective, true);
    daemon_put(replies, request, m);
}

static void on_get_auto_tracking(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    auto_tracking t;
    memset(&t, 0, sizeof t);
    t.chnid = daemon_request_channel(request);
    t.show = 1;
    t.sensitivity = 5;
    t.time = 10;
    t.zoom_mode = 1;
    t.zoom_number = 2;
    snprintf(t.area, sizeof t.area, "0,0,460,260");
    t.humanVehicleSupport = 1;
    t.trackingObject = 1;
    // The form without day flags: actionType 1 marks the periods, and wholedayEnable stays 0.
    fill_working_days(t.sched, false);
    daemon_put(replies, request, t);
}

static void on_get_watermark(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    watermark_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(request);
    // Channels count from 0 but are shown from 1 with at least two digits: channel 0 gives
    // "NVR-01", channel 11 "NVR-12". 1LL makes the sum a long long, as %lld needs.
    snprintf(r.watermark, sizeof r.watermark, "NVR-%02lld", r.chnid + 1LL);
    daemon_put(replies, request, r);
}

static void on_get_event_stream(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    event_stream r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(request);
    r.enable = 1;
    r.framerate = 25;
    r.bitrate = 2048;
    r.iframeinterval = 50;
    daemon_put(replies, request, r);
}

static void on_get_lpr_night_mode(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    // The values go in by member order, the channel first and then the mode, so a reordering of
    // the record's members would change the answer.
    const lpr_night_mode_reply r = {daemon_request_channel(request), 0};
    daemon_put(replies, request, r);
}

static void on_get_ipc_audio(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    static const int encodings[] = {0, 1};   // G.711 A-law, AAC
    ipc_audio_reply r;
    memset(&r, 0, sizeof r);
    r.support = 1;
    r.supportMode = 1;
    r.supportInputMode = 1;
    // This count, the loop bound and the length of encodings must agree; a third encoding needs
    // all three changed.
    r.option_count = 2;
    // Both options offer the same single rate of 8000 with bitrates 32 and 64, and differ only in
    // the encoding.
    for (int i = 0; i < 2; ++i) {
        ipc_audio_option &opt = r.options[i];
        opt.encodeValue = encodings[i];
        opt.sample_rate_count = 1;
        opt.rates[0].sampleRateValue = 8000;
        opt.rates[0].bitrate_count = 2;
        opt.rates[0].bitrates[0] = 32;
        opt.rates[0].bitrates[1] = 64;
    }
    // The running configuration has to stay within what the options offer: 8000 is their one
    // sample rate and 64 the second of their bitrates.
    r.config.chnid = daemon_request_channel(request);
    r.config.audioEnable = 1;
    r.config.sampleRate = 8000;
    r.config.inputGain = 50;
    r.config.outputVolume = 50;
    r.config.audioBitrate = 64;
    daemon_put(replies, request, r);
}

static void on_get_ipc_system_info(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    ipc_system_info_reply r;
    memset(&r, 0, sizeof r);
    // The channel of the request is not looked at, so every camera reports the same abilities.
    r.audioSupport = 1;
    r.audioSupportMode = 1;
    r.audioLineInputSupport = 1;
    r.systemSpeakerSupport = 1;
    daemon_put(replies, request, r);
}

static void on_get_ipc_custom_param(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    ipc_custom_param_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(request);
    // The data is itself a small JSON text, hence the escaped quotes; it is the same for each
    // channel and whichever parameter is asked for.
    snprintf(r.data, sizeof r.data, "{\"value\":\"1\"}");
    daemon_put(replies, request, r);
}

static void on_get_ipc_type(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    channel_model_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(request);
    // The last number is 100 plus the channel, so channel 3 ends in 103. It remains a valid
    // address part up to channel 155.
    snprintf(r.ipaddr, sizeof r.ipaddr, "192.168.5.%d", 100 + r.chnid);
    snprintf(r.model, sizeof r.model, "IPC-B2");
    snprintf(r.fwversion, sizeof r.fwversion, "V3.1.0 build 240501");
    daemon_put(replies, request, r);
}

static void on_ipc_type_query(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    static const char text[] = "type=IPC-B2;main=1;sub=0";
    // The terminating zero is left out, so 24 characters are sent and the receiver has to take the
    // length from the payload.
    daemon_put(replies, request, text, sizeof text - 1);
}

// Pairs each request code with its handler. The handlers above answer fixed values, so a change
// that is confirmed here does not show in the next get.
static const daemon_default camera_feature_defaults[] = {
    {REQ_GET_IPC_MOTION, on_get_ipc_motion},
    {REQ_SET_IPC_MOTION, daemon_confirm},
    {REQ_IPC_TYPE_QUERY, on_ipc_type_query},
    {REQ_GET_AUTO_TRACKING, on_get_auto_tracking},
    {REQ_SET_AUTO_TRACKING, daemon_confirm},
    {REQ_GET_IPC_TYPE, on_get_ipc_type},
    {REQ_GET_WATERMARK, on_get_watermark},
    {REQ_SET_WATERMARK, daemon_confirm},
    {REQ_GET_EVENT_STREAM, on_get_event_stream},
    {REQ_SET_EVENT_STREAM, daemon_confirm},
    {REQ_GET_LPR_NIGHT_MODE, on_get_lpr_night_mode},
    {REQ_GET_IPC_AUDIO, on_get_ipc_audio},
    {REQ_SET_IPC_AUDIO, daemon_confirm},
    {REQ_GET_IPC_SYSTEM_INFO, on_get_ipc_system_info},
    {REQ_GET_IPC_CUSTOM_PARAM, on_get_ipc_custom_param},
    {REQ_PEOPLECNT_CHANGED, daemon_confirm},
    {REQ_PEOPLECNT_DB_RESET, daemon_confirm},
    {REQ_PEOPLECNT_LIVEVIEW_RESET, daemon_confirm},
    {REQ_PEOPLECNT_ACTION_CHANGED, daemon_confirm},
    {REQ_POS_CHANGED, daemon_confirm},
    {REQ_REPORT_BACKUP_CHANGED, daemon_confirm},
    {REQ_SET_FACE_CONFIG, daemon_confirm},
};
COREDAEMON_DEFAULTS(camera_features, camera_feature_defaults)
