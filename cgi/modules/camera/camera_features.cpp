// Camera-side features passed through the core daemon: the video
// watermark, the event stream, the licence-plate night mode, the audio, the
// capability record and free camera parameters.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_feature_records.h"
#include "json_owner.h"
#include "kxbase.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Watermark

int on_cgi_get_watermark(char *arg)
{
    // Only the channel number travels to the daemon; on_cgi_get_watermark_cb prints the record
    // that comes back.
    return camera_get_by_chnid(arg, REQ_GET_WATERMARK);
}

void on_cgi_get_watermark_cb(int count, const void *payload)
{
    page_print_record<watermark_reply>(count, payload, [](const watermark_reply &r) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "chnid", r.chnid);
        cgi_json_add_int(o.get(), "enable", r.enable);
        json_object_object_add(o.get(), "watermark", json_field(r.watermark));
        reply_json(o.get());
    });
}

int on_cgi_set_watermark(char *arg)
{
    JsonPtr body;
    int chnid;
    // The range check matters beyond the request itself: the number is used below as an index into
    // the copy flags.
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_JSON_ERROR))
        return -1;
    watermark_set_req req;
    // The whole record goes out as raw bytes, so whatever the body does not fill has to be zero.
    memset(&req, 0, sizeof req);
    req.chnid = chnid;
    req.enable = cgi_json_member_int(body.get(), "enable");
    // Each text is limited by the size of its own field. Only CGI_TEXT_REFUSED stops the request;
    // any other result lets it go on with what the field then holds.
    if (on_cgi_get_string_from_json(body.get(), "watermark", req.watermark, sizeof req.watermark) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(body.get(), "copy", req.copy, sizeof req.copy) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // A shorter text would leave the own channel's '1' behind its end.
    const size_t used = strnlen(req.copy, NVR_MAX_CHANNELS);
    // Fills the flags up to all 64 channels. With "101" and channel 5, `used` is 3, bytes 3-63
    // become '0' and byte 5 then becomes '1', giving "101001" followed by zeros. The bound of
    // strnlen keeps the subtraction from going below zero.
    memset(req.copy + used, '0', NVR_MAX_CHANNELS - used);
    // This comes after the padding, which would otherwise wipe it, and it overrides a '0' the page
    // sent for its own channel.
    req.copy[chnid] = '1';
    // Everything needed is in `req` by now, so the JSON tree is freed before the exchange with the
    // daemon.
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_SET_WATERMARK, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_watermark_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// ---------------------------------------------------------------------------
// Event stream

static constexpr record_field<event_stream> event_stream_fields[] = {
    RECORD_INT(event_stream, "chnid", chnid),
    RECORD_INT(event_stream, "enable", enable),
    RECORD_INT(event_stream, "framerate", framerate),
    RECORD_INT(event_stream, "bitrate", bitrate),
    RECORD_INT(event_stream, "iframeinterval", iframeinterval),
};

int on_cgi_get_ipc_event_stream(char *arg)
{
    JsonPtr body;
    int chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_JSON_ERROR))
        return -1;
    // Two ints go out here, which is why the shared getter camera_get_by_chnid, sending just one,
    // does not fit. "fisheyeType" is passed on without a range check and must be read before the
    // body is freed.
    event_stream_req req = {chnid, cgi_json_member_int(body.get(), "fisheyeType")};
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_GET_EVENT_STREAM, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_cgi_get_ipc_event_stream_cb(int count, const void *payload)
{
    page_print_record<event_stream>(count, payload, [](const event_stream &r) {
        // The reply has the same record type and field table as the setter's request, so a page
        // can change the object it got and send it back.
        page_reply_record(event_stream_fields, r);
    });
}

int on_cgi_set_ipc_event_stream(char *arg)
{
    JsonPtr body;
    int chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_JSON_ERROR))
        return -1;
    event_stream req;
    memset(&req, 0, sizeof req);
    // The table includes "chnid", so this also writes req.chnid, straight from the body.
    if (!record_take(body.get(), event_stream_fields, req, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Puts the checked channel back over the one record_take stored. Moved above that call, it
    // would be overwritten and the 0-63 check would no longer cover what is sent.
    req.chnid = chnid;
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_SET_EVENT_STREAM, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_ipc_event_stream_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

// ---------------------------------------------------------------------------
// Licence-plate night mode

int on_cgi_get_ipc_lpr_night_mode(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_LPR_NIGHT_MODE);
}

void on_cgi_get_ipc_lpr_night_mode_cb(int count, const void *payload)
{
    page_print_record<lpr_night_mode_reply>(count, payload, [](const lpr_night_mode_reply &r) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "chnid", r.chnid);
        cgi_json_add_int(o.get(), "nightMode", r.nightMode);
        reply_json(o.get());
    });
}

// ---------------------------------------------------------------------------
// Audio

static constexpr record_field<ipc_audio_config> audio_config_fields[] = {
    RECORD_INT(ipc_audio_config, "chnid", chnid),
    RECORD_INT(ipc_audio_config, "audioEnable", audioEnable),
    RECORD_INT(ipc_audio_config, "audioMode", audioMode),
    RECORD_INT(ipc_audio_config, "denoise", denoise),
    RECORD_INT(ipc_audio_config, "encoding", encoding),
    RECORD_INT(ipc_audio_config, "sampleRate", sampleRate),
    RECORD_INT(ipc_audio_config, "inputGain", inputGain),
    RECORD_INT(ipc_audio_config, "inputMode", inputMode),
    RECORD_INT(ipc_audio_config, "audioGainControl", audioGainControl),
    RECORD_INT(ipc_audio_config, "outputVolume", outputVolume),
    RECORD_INT(ipc_audio_config, "audioBitrate", audioBitrate),
};

// Differs from the printed configuration in two ways: it has three more volume fields, and it
// lacks "chnid", which the setter stores itself after checking it. The channel mask is not a plain
// integer key and is filled by camera_channels_mask.
static constexpr record_field<ipc_audio_set_req> audio_set_fields[] = {
    RECORD_INT(ipc_audio_set_req, "audioEnable", audioEnable),
    RECORD_INT(ipc_audio_set_req, "audioMode", audioMode),
    RECORD_INT(ipc_audio_set_req, "denoise", denoise),
    RECORD_INT(ipc_audio_set_req, "encoding", encoding),
    RECORD_INT(ipc_audio_set_req, "sampleRate", sampleRate),
    RECORD_INT(ipc_audio_set_req, "inputGain", inputGain),
    RECORD_INT(ipc_audio_set_req, "inputMode", inputMode),
    RECORD_INT(ipc_audio_set_req, "audioGainControl", audioGainControl),
    RECORD_INT(ipc_audio_set_req, "outputVolume", outputVolume),
    RECORD_INT(ipc_audio_set_req, "audioBitrate", audioBitrate),
    RECORD_INT(ipc_audio_set_req, "speakerVol", speakerVol),
    RECORD_INT(ipc_audio_set_req, "twoWaySpeakerVol", twoWaySpeakerVol),
    RECORD_INT(ipc_audio_set_req, "twoWayOutVol", twoWayOutVol),
};

// A count of the reply bounded by its array.
static int bounded_count(int32_t count, int room)
{
    // With room for 8, a count of -3 gives 0, 5 stays 5 and 20 gives 8. The loops below index
    // fixed arrays by the result, so a count from the daemon must not be used without it.
    return std::min(std::max(count, 0), room);
}

// Builds one encoding with its sample rates, each holding its own list of bitrates. Both counts
// are bounded, and a count of 0 prints an empty list, not a missing key. Adding a child hands it
// to its parent, so only the returned object has an owner to find: the caller, who adds it to the
// options list.
static json_object *audio_option_json(const ipc_audio_option &opt)
{
    json_object *o = json_object_new_object();
    cgi_json_add_int(o, "encodeValue", opt.encodeValue);
    json_object *rates = json_object_new_array();
    for (int r = 0; r < bounded_count(opt.sample_rate_count, IPC_AUDIO_SAMPLE_RATES); ++r) {
        const ipc_audio_sample_rate &rate = opt.rates[r];
        json_object *entry = json_object_new_object();
        cgi_json_add_int(entry, "sampleRateValue", rate.sampleRateValue);
        json_object *bitrates = json_object_new_array();
        for (int b = 0; b < bounded_count(rate.bitrate_count, IPC_AUDIO_BITRATES); ++b)
            json_object_array_add(bitrates, json_object_new_int(rate.bitrates[b]));
        json_object_object_add(entry, "bitrateInfo", bitrates);
        json_object_array_add(rates, entry);
    }
    json_object_object_add(o, "sampleRateInfo", rates);
    return o;
}

int on_cgi_get_ipc_audio_info(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_IPC_AUDIO);
}

void on_cgi_get_ipc_audio_info_cb(int count, const void *payload)
{
    page_print_record<ipc_audio_reply>(count, payload, [](const ipc_audio_reply &r) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "res", r.res);
        cgi_json_add_int(o.get(), "support", r.support);
        cgi_json_add_int(o.get(), "supportMode", r.supportMode);
        cgi_json_add_int(o.get(), "supportInputMode", r.supportInputMode);
        json_object *config = json_object_new_object();
        // The configuration is printed whatever "res" and "support" hold; the page has to look at
        // those two first.
        record_print(config, audio_config_fields, r.config);
        json_object_object_add(o.get(), "config", config);
        json_object *options = json_object_new_array();
        // A zero or negative count still leaves an "options" key with an empty list.
        for (int i = 0; i < bounded_count(r.option_count, IPC_AUDIO_OPTIONS); ++i)
            json_object_array_add(options, audio_option_json(r.options[i]));
        json_object_object_add(o.get(), "options", options);
        reply_json(o.get());
    });
}

// A body that is not JSON, or a channel outside 0-63, gets no answer and
// sends nothing.
int on_cgi_set_ipc_audio_info(char *arg)
{
    JsonPtr body;
    int chnid;
    if (!page_body_int_or_reply(arg, body, camera_chnid, &chnid, PAGE_NO_ANSWER))
        return -1;
    ipc_audio_set_req req;
    memset(&req, 0, sizeof req);
    // The mask always includes the request's own channel: a "channels" text of "0000" with channel
    // 3 gives mask 8. The field table does not name the mask, so record_take leaves it alone. A
    // refusal by either call returns before anything is sent.
    if (!camera_channels_mask(body.get(), "channels", chnid, &req.channel_mask) ||
        !record_take(body.get(), audio_set_fields, req, RECORD_CLEAR_ABSENT))
        return -1;
    // The field table has no "chnid", so without this line the request would name channel 0.
    req.chnid = chnid;
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_SET_IPC_AUDIO, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// Unlike the watermark and event stream setters, which print the number as "res", this one turns
// it into a text: 0 is OK and any other value the error in REPLY_ERROR_CAPS.
void on_cgi_set_ipc_audio_info_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload,
                               [](int32_t res) { reply_ok_or(res == 0, REPLY_ERROR_CAPS); });
}

// ---------------------------------------------------------------------------
// Capability record

static constexpr record_field<ipc_system_info_reply> system_info_fields[] = {
    RECORD_INT(ipc_system_info_reply, "res", res),
    RECORD_INT(ipc_system_info_reply, "audioSupport", audioSupport),
    RECORD_INT(ipc_system_info_reply, "audioSupportMode", audioSupportMode),
    RECORD_INT(ipc_system_info_reply, "audioLineInputSupport", audioLineInputSupport),
    RECORD_INT(ipc_system_info_reply, "systemSpeakerSupport", systemSpeakerSupport),
    RECORD_INT(ipc_system_info_reply, "systemManualSpeedSupport", systemManualSpeedSupport),
    RECORD_INT(ipc_system_info_reply, "systemAutoTrackingSupport", systemAutoTrackingSupport),
};

int on_cgi_get_ipc_system_info(char *arg)
{
    return camera_get_by_chnid(arg, REQ_GET_IPC_SYSTEM_INFO);
}

void on_cgi_get_ipc_system_info_cb(int count, const void *payload)
{
    page_print_record<ipc_system_info_reply>(count, payload, [](const ipc_system_info_reply &r) {
        // "res" is printed as one more field and does not hold back the others, so the page has to
        // judge by it whether the capabilities count.
        page_reply_record(system_info_fields, r);
    });
}

// ---------------------------------------------------------------------------
// Free camera parameter

int on_cgi_get_ipc_custom_param(char *arg)
{
    JsonPtr body;
    int chnid;
    // The body and the channel are checked in two steps because they fail with different answers:
    // PAGE_JSON_ERROR for a body that does not parse, PAGE_TEXT_ERROR for a bad channel. The order
    // also ensures that body.get() is only used after a successful parse.
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR) ||
        !page_int_or_reply(body.get(), camera_chnid, &chnid, PAGE_TEXT_ERROR))
        return -1;
    ipc_custom_param_req req;
    // Zeroed because the request is sent at its full size, however short the url is.
    memset(&req, 0, sizeof req);
    req.chnid = chnid;
    // A refused url is answered here and nothing goes to the daemon.
    if (on_cgi_get_string_from_json(body.get(), "url", req.url, sizeof req.url) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The url has been copied into `req`, so the body can go before the exchange.
    body.reset();
    page_exchange(on_camera_ipc_callback, REQ_GET_IPC_CUSTOM_PARAM, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_cgi_get_ipc_custom_param_cb(int count, const void *payload)
{
    // "data" is printed next to "res" even when "res" reports a failure; the printer does not
    // choose between them.
    page_print_record<ipc_custom_param_reply>(count, payload, [](const ipc_custom_param_reply &r) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "res", r.res);
        cgi_json_add_int(o.get(), "chnid", r.chnid);
        json_object_object_add(o.get(), "data", json_field(r.data));
        reply_json(o.get());
    });
}
