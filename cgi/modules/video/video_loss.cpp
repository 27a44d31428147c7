// The older video-loss pages of a channel: the basic fields and the plain
// schedule.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstring>

// The keys of a set body: the channel 0-63, the enable 0-2, the others at
// least 0.
static constexpr page_int_rule videolost_channel =
    page_member_index("camId", PAGE_INT_PRESENT, VIDEO_LOSS_CHANNELS);
static constexpr page_int_rule videolost_ints[] = {
    videolost_channel,
    {"enable", PAGE_INT_PRESENT, 0, 2},
    {"triAlarms", PAGE_INT_PRESENT, 0, INT32_MAX},
    {"interval", PAGE_INT_PRESENT, 0, INT32_MAX},
};

int check_videolost_info(json_object *obj)
{
    return video_ints_in(obj, videolost_ints) ? 0 : -1;
}

int check_videolost_schedule(json_object *obj)
{
    return page_int_in(obj, videolost_channel) ? 0 : -1;
}

// The channel of a body of decimal text, 0-63. Another body gets no answer.
static constexpr page_text_rule text_channel =
    page_text_index(PAGE_TEXT_LEADING_SET, VIDEO_LOSS_CHANNELS);

static constexpr record_field<video_loss> videolost_fields[] = {
    RECORD_INT(video_loss, "camId", id),
    RECORD_INT(video_loss, "enable", enable),
    RECORD_INT(video_loss, "triAlarms", triAlarms),
    RECORD_INT(video_loss, "interval", interval),
};

int on_get_videolost_info(char *arg)
{
    int chn;
    if (!page_text_int_or_reply(arg, text_channel, &chn, PAGE_NO_ANSWER))
        return -1;
    video_loss rec;
    memset(&rec, 0, sizeof rec);
    if (!page_stored_or_reply(read_video_lost(KXDB_PATH, &rec, chn), PAGE_NO_ANSWER))
        return -1;
    page_reply_record(videolost_fields, rec);
    return 0;
}

int on_get_videolost_schedule(char *arg)
{
    int chn;
    if (!page_text_int_or_reply(arg, text_channel, &chn, PAGE_NO_ANSWER))
        return -1;
    schedule s;
    memset(&s, 0, sizeof s);
    if (!page_stored_or_reply(read_videoloss_audible_schedule(KXDB_PATH, &s, chn), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(get_schedule_json_object(&s));
    reply_json(o.get());
    return 0;
}

// The body, passed by `check`, and the stored record of its "camId"; the
// channel, or -1 (nothing answered) when the body does not parse, fails the
// check or the record cannot be read.
static int read_videolost_body(const char *arg, int (*check)(json_object *), JsonPtr &body, video_loss &rec)
{
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check(body.get()) != 0)
        return -1;
    const int chn = cgi_json_member_int(body.get(), "camId");
    memset(&rec, 0, sizeof rec);
    if (read_video_lost(KXDB_PATH, &rec, chn) != 0)
        return -1;
    rec.id = chn;
    return chn;
}

int on_set_videolost_info(char *arg)
{
    JsonPtr body;
    video_loss rec;
    const int chn = read_videolost_body(arg, check_videolost_info, body, rec);
    if (chn < 0)
        return -1;
    // The enable the body carries is checked but stored by the schedule page.
    rec.triAlarms = cgi_json_member_int(body.get(), "triAlarms");
    rec.interval = cgi_json_member_int(body.get(), "interval");
    if (write_video_lost(KXDB_PATH, &rec) != 0)
        return -1;
    event_notify(on_video_ipc_callback, REQ_VIDEOLOSS_CHANGED, chn);
    event_log(on_video_ipc_callback, OP_LOG_PARAM_VIDEO_LOSS, chn);
    reply_ok();
    return 0;
}

int on_set_videolost_schedule(char *arg)
{
    JsonPtr body;
    video_loss rec;
    const int chn = read_videolost_body(arg, check_videolost_schedule, body, rec);
    if (chn < 0)
        return -1;
    schedule s;
    if (!get_plain_schedule_by_json(body.get(), "schedule", &s) || write_video_loss_schedule(KXDB_PATH, &s, chn) != 0)
        return -1;
    rec.enable = cgi_json_member_int(body.get(), "enable");
    if (write_video_lost(KXDB_PATH, &rec) != 0)
        return -1;
    event_notify(on_video_ipc_callback, REQ_VIDEOLOSS_CHANGED, chn);
    reply_ok();
    return 0;
}
