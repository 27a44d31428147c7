// The linked actions of one smart event of a channel: the whole action set
// (read and store), the quick change of one trigger field, and the trigger
// fields alone.
#include "vca.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"
#include "video.h"

#include <cstring>

// Shows and changes what a smart event of one channel triggers. The handlers parse the body, take
// the channel and event from it, load the stored record into a cleared smart_event and then print
// it or alter some of its fields. The setters write back, run page_store and only then call
// notify_channel and reply ok, so a failed write sends no change notice. Schedules and parameter
// tables are reached through the source that smart_event_store_of builds.
static constexpr record_field<smart_event> smart_action_fields[] = {
    RECORD_INT(smart_event, "enable", enable),
    RECORD_INT(smart_event, "triAlarms", triAlarms),
    RECORD_INT(smart_event, "interval", interval),
    RECORD_INT(smart_event, "email_interval", email_interval),
    RECORD_INT(smart_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(smart_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(smart_event, "ptz_interval", ptz_interval),
    RECORD_INT(smart_event, "alarmout_interval", alarmout_interval),
    RECORD_TEXT(smart_event, "triChannels", triChannels),
    RECORD_INT(smart_event, "white_interval", white_interval),
    RECORD_INT(smart_event, "warning_light_interval", warning_light_interval),
    RECORD_INT(smart_event, "audioId", audioId),
};

// The action object after "chnid" and "event"; no HTTP notification.
static const char *const smart_action_keys[] = {
    "enable", "triAlarms", "interval", "email_interval", "email_pic_enable", "tri_channels_pic",
    "ptz_interval", "alarmout_interval", "triChannels", "effective", "audible", "email", "ptz",
    "triChnAlarms", "white", "whiteInfo", "white_interval", "warningLight", "warningLightInfo",
    "warning_light_interval", "audioId", "audioIdMask", "ptzParams",
};

// The short reply of on_get_vca_common_para. "chnid" is printed from the record here, whereas the
// action object of on_get_smart_event_schedule takes it from the request.
static constexpr record_field<smart_event> common_fields[] = {
    RECORD_INT(smart_event, "chnid", chnid),
    RECORD_INT(smart_event, "enable", enable),
    RECORD_INT(smart_event, "triAlarms", triAlarms),
    RECORD_INT(smart_event, "interval", interval),
    RECORD_INT(smart_event, "email_interval", email_interval),
    RECORD_INT(smart_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(smart_event, "tri_channels_pic", tri_channels_pic),
    RECORD_TEXT(smart_event, "triChannels", triChannels),
};

// The smart event a body addresses: its channel, "chnid" or "channel", and
// its "event" (each 0 when absent).
static constexpr page_int_rule smart_event_channel_of(const char *key)
{
    return page_member_index(key, PAGE_INT_OR_ZERO, SMART_EVENT_CHANNELS);
}
static constexpr page_int_rule smart_event_channel = smart_event_channel_of("chnid");
static constexpr page_int_rule smart_event_kind =
    page_member_index("event", PAGE_INT_OR_ZERO, SMART_EVENTS);

// The change request carries a channel mask, so the single channel becomes one bit: channel 5
// gives 0x20. Call it after page_store has succeeded.
static void notify_channel(int chn)
{
    uint64_t mask = 0;
    kx_set_bit(&mask, chn);
    event_notify_mask(on_video_ipc_callback, REQ_SMART_EVENT_CHANGED_MASK, mask);
}

int on_get_smart_event_schedule(char *arg)
{
    int chn = 0, event = 0;
    {
        // The body is needed only for the two numbers, so this block frees it before the record is
        // read and the reply is built.
        JsonPtr body;
        if (!page_body_int_or_reply(arg, body, smart_event_channel, &chn, PAGE_JSON_ERROR) ||
            !page_int_or_reply(body.get(), smart_event_kind, &event, PAGE_JSON_ERROR))
            return -1;
    }
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    if (!page_stored_or_reply(read_smart_event(KXDB_PATH, &rec, chn, event), PAGE_JSON_ERROR))
        return -1;
    JsonPtr o(json_object_new_object());
    json_object *list = json_object_new_array();
    // Each node is attached to its parent before it is filled. The tree then belongs to o, and the
    // early return after a failed print frees all of it.
    json_object_object_add(o.get(), "action", list);
    json_object *action = json_object_new_object();
    json_object_array_add(list, action);
    json_object_object_add(action, "chnid", json_object_new_int(chn));
    json_object_object_add(action, "event", json_object_new_int(event));
    // The key list sets the order of the members; plain values come from rec, schedules and row
    // blocks from the tables named in the source.
    if (event_print(action, smart_action_keys, smart_event_store_of(chn, event).src, smart_action_fields, rec) !=
        0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    reply_json(o.get());
    return 0;
}

int on_set_smart_event_schedule(char *arg)
{
    if (!arg || !*arg) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    int chn = 0, event = 0;
    if (!page_int_or_reply(body.get(), smart_event_channel, &chn, PAGE_TEXT_ERROR) ||
        !page_int_or_reply(body.get(), smart_event_kind, &event, PAGE_TEXT_ERROR))
        return -1;
    // This page writes every event's effective schedule and no HTTP action.
    event_source src = smart_event_store_of(chn, event).src;
    // src is this request's own copy, so emptying the two names changes nothing for other users of
    // smart_event_store_of.
    src.http_schedule.clear();
    src.http_params.clear();
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    // The record is read first: when that fails, event_save_tables does not run and no table has
    // been touched.
    if (read_smart_event(KXDB_PATH, &rec, chn, event) != 0 || event_save_tables(body.get(), src) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // write_smart_event is given the event but no channel, so the record itself must carry the
    // channel it is stored under.
    rec.chnid = chn;
    // A negative result is an error, 0 means the body held no trigger field, and a positive one
    // calls for writing the record. With 0 the write is skipped, but page_store still runs because
    // event_save_tables may have changed schedules or rows.
    const int triggers = event_take_triggers(body.get(), smart_action_fields, rec);
    if (triggers < 0 || (triggers > 0 && write_smart_event(KXDB_PATH, &rec, event) != 0) || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    notify_channel(chn);
    reply_ok();
    return 0;
}

// The trigger page's failure answer, spelt as its web client expects it.
static constexpr char trigger_set_error[] = "ERROT";

// Changes one part of a stored record, chosen by "type": 0 replaces triAlarms, 1 replaces the
// trigger channels. The write takes the whole record, so the stored one is read first to keep its
// other fields. With another "type" the record is written back with only chnid set, and the page
// still notifies and replies ok.
int on_set_vca_allrtm_others(char *arg)
{
    JsonPtr body;
    // Another JSON value would read as channel 0, event 0.
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || !json_object_is_type(body.get(), json_type_object))
        return -1;
    int chn = 0, event = 0;
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    // page_int_in only reports failure and sends no answer, which lets this page reply with its
    // own error text.
    if (!page_int_in(body.get(), smart_event_channel_of("channel"), &chn) ||
        !page_int_in(body.get(), smart_event_kind, &event) || read_smart_event(KXDB_PATH, &rec, chn, event) != 0) {
        reply_text(trigger_set_error);
        return -1;
    }
    rec.chnid = chn;
    switch (cgi_json_member_int(body.get(), "type")) {
    case 0:
        rec.triAlarms = cgi_json_member_int(body.get(), "triAlarms");
        break;
    case 1:
        // The new list replaces the stored one, so nothing of the old text may stay in the buffer.
        memset(rec.triChannels, 0, sizeof rec.triChannels);
        if (on_cgi_get_string_from_json(body.get(), "triChannels", rec.triChannels, sizeof rec.triChannels) ==
            CGI_TEXT_REFUSED)
            return -1;
        // The record holds the list both as text and as a mask; they must change together.
        rec.triChannelsMask = get_channel_mask(rec.triChannels);
        break;
    default:
        break;
    }
    if (write_smart_event(KXDB_PATH, &rec, event) != 0 || !page_store()) {
        reply_text(trigger_set_error);
        return -1;
    }
    notify_channel(chn);
    reply_ok();
    return 0;
}

// "type" is the event number here, while in on_set_vca_allrtm_others it selects the field to
// change and "event" gives the number.
int on_get_vca_common_para(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    int chn = 0;
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    if (!page_int_in(body.get(), smart_event_channel_of("channel"), &chn) ||
        read_smart_event(KXDB_PATH, &rec, chn, cgi_json_member_int(body.get(), "type")) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    page_reply_record(common_fields, rec);
    return 0;
}
