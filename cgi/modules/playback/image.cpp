// A channel's picture: its image values (/3000), setting (/3001) and
// resetting them (/3002); and the browser's notices on a channel
// (/4014-/4017, /4024), which only log.
#include "playback.h"

#include "access/access.h"
#include "base/text_field.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "live_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_env.h"

#include <cmath>
#include <cstring>

// Top of the range for brightness, contrast and saturation, and the value that
// image_value_to_percent maps to 100.
#define IMAGE_VALUE_MAX 255
#define IMAGE_VALUE_DEFAULT 128

// Follows the checkers' convention, 0 for a good channel and -1 for a bad one, so callers compare
// with 0 and must not use it as a truth value.
int check_channel_id(int channel)
{
    return channel >= 0 && channel < PLAYBACK_PAGE_CHANNELS ? 0 : -1;
}

int image_value_to_percent(int value)
{
    // Adding 0.5 before the floor rounds to the nearest percent: 128 gives 50.2 and so 50, 254
    // gives 99.6 and so 100.
    return static_cast<int>(std::floor(static_cast<double>(value) * 100.0 / IMAGE_VALUE_MAX + 0.5));
}

int check_image_param_info(json_object *obj)
{
    // Starts outside the valid range, so an id that was never filled in could not pass as channel
    // 0.
    int id = -1;
    if (on_cgi_get_int_from_json(obj, "id", &id) != 0 || check_channel_id(id) != 0)
        return -1;
    // Each of the three must be present and within 0-255; the other image values are not required
    // here.
    for (const char *key : {"brightness", "contrast", "saturation"})
        if (!page_int_in(obj, {key, PAGE_INT_PRESENT, 0, IMAGE_VALUE_MAX}))
            return -1;
    return 0;
}

int on_get_image_param(char *arg)
{
    JsonPtr obj;
    int channel = -1;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) ||
        on_cgi_get_int_from_json(obj.get(), "chnid", &channel) != 0 ||
        check_channel_id(channel) != 0)
        return -1;
    // The request is nothing but the channel number, as a 32-bit integer.
    int32_t req = channel;
    page_exchange(on_stream_callback, REQ_GET_IMAGE_PARAM, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The quoted names are the keys the page reads, and their mixed capitals are part of that:
// "brightness" but "Sharpness".
static constexpr record_field<image_param_reply> image_value_fields[] = {
    RECORD_INT(image_param_reply, "brightness", brightness),
    RECORD_INT(image_param_reply, "contrast", contrast),
    RECORD_INT(image_param_reply, "saturation", saturation),
    RECORD_INT(image_param_reply, "Sharpness", Sharpness),
    RECORD_INT(image_param_reply, "NoiseReduction", NoiseReduction),
    RECORD_INT(image_param_reply, "i2ddnr", i2ddnr),
    RECORD_INT(image_param_reply, "supportLpr", supportLpr),
    RECORD_INT(image_param_reply, "isNtPlatform", isNtPlatform),
    RECORD_INT(image_param_reply, "isPanoramaStitch", isPanoramaStitch),
};

void on_get_image_param_cb(int count, const void *payload)
{
    page_print_record<image_param_reply>(count, payload, [](const image_param_reply &r) {
        JsonPtr page(json_object_new_object());
        // A negative status means there are no values to show, so the page then holds "status"
        // alone.
        cgi_json_add_text(page.get(), "status", r.status < 0 ? "ERROR" : "OK");
        if (r.status >= 0)
            record_print(page.get(), image_value_fields, r);
        reply_json(page.get());
    });
}

static constexpr record_field<image_param_req> image_set_fields[] = {
    RECORD_INT(image_param_req, "id", id),
    RECORD_INT(image_param_req, "brightness", brightness),
    RECORD_INT(image_param_req, "contrast", contrast),
    RECORD_INT(image_param_req, "saturation", saturation),
    RECORD_INT(image_param_req, "Sharpness", Sharpness),
    RECORD_INT(image_param_req, "NoiseReduction", NoiseReduction),
    RECORD_INT(image_param_req, "i2ddnr", i2ddnr),
};

// The log entry of an image change: its five values in percent.
static void log_image_change(const image_param_req &req)
{
    // i2ddnr is stored with the others but has no place in the log entry. A brightness of 128 is
    // logged as 50.
    const image_log_detail detail = {
        image_value_to_percent(req.brightness), image_value_to_percent(req.contrast),
        image_value_to_percent(req.saturation), image_value_to_percent(req.Sharpness),
        image_value_to_percent(req.NoiseReduction),
    };
    // The log counts channels from 1, the requests from 0.
    page_log_detail(on_stream_callback, OP_LOG_IMAGE, OP_LOG_PARAM_GENERAL, req.id + 1, IMAGE_LOG_DETAIL_KIND,
                    &detail, sizeof detail);
}

int on_set_image_param(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_image_param_info(obj.get()) != 0)
        return -1;
    image_param_req req;
    memset(&req, 0, sizeof req);
    // The order matters: the account's right is checked on req.id, which record_take has to fill
    // first.
    if (!record_take(obj.get(), image_set_fields, req, RECORD_CLEAR_ABSENT) ||
        !cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, req.id))
        return -1;
    // Sent without waiting, so the log entry and the "OK" record that the change was requested,
    // not that it took effect.
    page_notify(on_stream_callback, REQ_SET_IMAGE_PARAM, &req, sizeof req);
    log_image_change(req);
    reply_ok();
    return 0;
}

// The channel of a notice body: a whole number 0-15. A body without one
// gets no answer.
static constexpr page_text_rule notice_channel_text =
    page_text_index(PAGE_TEXT_WHOLE, PLAYBACK_PAGE_CHANNELS);

// The notice body's channel when the account may view it.
static bool notice_channel(const char *arg, int *channel)
{
    // The channel is read before the right is checked, and the second call depends on the value
    // the first one stores.
    return page_text_int_or_reply(arg, notice_channel_text, channel, PAGE_NO_ANSWER) &&
           cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, *channel);
}

int on_reset_image_param(char *arg)
{
    int channel = -1;
    if (!notice_channel(arg, &channel))
        return -1;
    // The values are matched by position, so a change in the field order of image_param_req would
    // silently put them in the wrong places. The last one, i2ddnr, is switched to 0 instead of the
    // middle value.
    const image_param_req req = {channel, IMAGE_VALUE_DEFAULT, IMAGE_VALUE_DEFAULT,
                                 IMAGE_VALUE_DEFAULT, IMAGE_VALUE_DEFAULT, IMAGE_VALUE_DEFAULT, 0};
    page_notify(on_stream_callback, REQ_SET_IMAGE_PARAM, &req, sizeof req);
    JsonPtr page(json_object_new_object());
    json_object *o = page.get();
    // The answer repeats the values just sent, not ones read back. Its keys are capitalised,
    // unlike those of on_get_image_param_cb.
    cgi_json_add_int(o, "ChannelId", req.id);
    cgi_json_add_int(o, "Brightness", req.brightness);
    cgi_json_add_int(o, "Contrast", req.contrast);
    cgi_json_add_int(o, "Saturation", req.saturation);
    cgi_json_add_int(o, "Sharpness", req.Sharpness);
    cgi_json_add_int(o, "NoiseReduction", req.NoiseReduction);
    reply_json(o);
    return 0;
}

// Logs `sub_type` on the body's channel and answers "OK".
static int log_notice(const char *arg, int sub_type)
{
    // Shared by the notices that differ only in their log type. A channel that is out of range or
    // not allowed leaves no entry.
    int channel = -1;
    if (!notice_channel(arg, &channel))
        return -1;
    page_log(on_stream_callback, sub_type, OP_LOG_PARAM_GENERAL, channel + 1);
    reply_ok();
    return 0;
}

int on_live_view_notice(char *arg)
{
    return log_notice(arg, OP_LOG_LIVE_VIEW);
}

int on_channel_notice(char *arg)
{
    return log_notice(arg, OP_LOG_CHANNEL_NOTICE);
}

// Unlike the other notices this one writes no log entry: a valid channel number is simply answered
// with "OK".
int on_channel_ack(char *arg)
{
    int channel = -1;
    if (!page_text_int_or_reply(arg, notice_channel_text, &channel, PAGE_NO_ANSWER))
        return -1;
    reply_ok();
    return 0;
}

// The entry names the web server's authenticated user; without one (a
// server without its own authentication) the session's user stays.
int on_remote_user_notice(char *arg)
{
    int channel = -1;
    if (!notice_channel(arg, &channel))
        return -1;
    // The record is built by hand because page_log has no argument for a user name.
    // cgi_init_log_info runs first, so that the lines after it override its values.
    op_log_record record;
    cgi_init_log_info(&record);
    record.subType = OP_LOG_REMOTE_USER;
    record.parameter = OP_LOG_PARAM_GENERAL;
    record.chanNo = channel + 1;
    // Both a null pointer and an empty text count as no user, and then the name already in the
    // record is kept.
    if (cgiRemoteUser && cgiRemoteUser[0])
        copy_field(record.user, cgiRemoteUser);
    cgi_send_log_info(on_stream_callback, &record);
    reply_ok();
    return 0;
}
