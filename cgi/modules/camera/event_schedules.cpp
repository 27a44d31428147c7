// The effective week schedules of a channel's motion detection and of its
// analytics events, shown and changed together.
#include "camera/camera.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/schedule_json.h"

#include <algorithm>
#include <cstring>

// Shows and stores a channel's nine week schedules through one kind number, so callers need not
// know which table holds which schedule. The get page reads the kinds in order into a cleared
// record and prints each under the key at the same index of the key table. The set page takes a
// range of kinds from the body and saves those whose key holds a schedule. Both reach storage
// through the same pair of read and write helpers, which must agree on how a kind maps to a table.
#define EVENT_SCHEDULE_KINDS 9

// Kind 0 is motion; kind k from 1 on is analytics event k - 1.
static const char *const event_schedule_keys[EVENT_SCHEDULE_KINDS] = {
    "schedule_motion",         "schedule_region_entrance", "schedule_region_exit",
    "schedule_advanced_motion", "schedule_tamper_detection", "schedule_line_crossing",
    "schedule_loitering",      "schedule_human_detection", "schedule_people_counting",
};

static int read_event_schedule(int channel, int kind, schedule *s)
{
    // Kind 1 reads analytics event 0 and kind 8 reads event 7; the write helper uses the same
    // shift.
    if (kind == 0)
        return read_motion_effective_schedule(KXDB_PATH, s, channel);
    return read_smart_event_effective_schedule(KXDB_PATH, s, channel, kind - 1);
}

static int write_event_schedule(int channel, int kind, const schedule *s)
{
    if (kind == 0)
        return write_motion_effective_schedule(KXDB_PATH, s, channel);
    return write_smart_event_effective_schedule(KXDB_PATH, s, channel, kind - 1);
}

// A period never set prints as a day's midnight.
static json_object *event_schedule_json(const schedule &s)
{
    json_object *days = json_object_new_array();
    for (int d = 0; d < WEB_SCHEDULE_DAYS; ++d) {
        json_object *periods = json_object_new_array();
        for (int p = 0; p < WEB_SCHEDULE_PERIODS; ++p) {
            const schedule_period &per = s.day[d].periods[p];
            // An empty start time marks an unset period. It still takes its place in the array,
            // because the position is all that tells the reader which period it is.
            if (per.startTime[0] != '\0') {
                json_object_array_add(periods, get_schedule_period_json_object(&per));
                continue;
            }
            json_object *o = json_object_new_object();
            json_object_object_add(o, "startTime", json_object_new_string("00:00"));
            json_object_object_add(o, "endTime", json_object_new_string("00:00"));
            json_object_object_add(o, "actionType", json_object_new_int(0));
            json_object_array_add(periods, o);
        }
        // The array takes over the reference, so periods must not be released here.
        json_object_array_add(days, periods);
    }
    return days;
}

// The body's channel: "channel", a whole number 0-63. Both pages answer
// nothing to a body without one.
static constexpr page_int_rule event_schedule_channel =
    page_member_index("channel", PAGE_INT_WHOLE, NVR_MAX_CHANNELS);

int on_get_event_schedules(char *arg)
{
    JsonPtr body;
    int channel;
    if (!page_body_int_or_reply(arg, body, event_schedule_channel, &channel, PAGE_NO_ANSWER))
        return -1;
    JsonPtr reply(json_object_new_object());
    for (int kind = 0; kind < EVENT_SCHEDULE_KINDS; ++kind) {
        schedule s;
        // Cleared for each kind, so nothing carries over from the kind before.
        memset(&s, 0, sizeof s);
        if (!page_stored_or_reply(read_event_schedule(channel, kind, &s), PAGE_NO_ANSWER))
            return -1;
        json_object_object_add(reply.get(), event_schedule_keys[kind], event_schedule_json(s));
    }
    reply_json(reply.get());
    return 0;
}

int save_event_schedule_by_kind(int channel, json_object *body, int kind)
{
    // Checked before the key table is indexed. An unknown kind counts as nothing to do, not as a
    // failure.
    if (kind < 0 || kind >= EVENT_SCHEDULE_KINDS)
        return 0;
    schedule s;
    const int given = get_schedule_by_json(body, event_schedule_keys[kind], &s);
    // Three outcomes: 0 means a schedule was parsed and the write decides the result, a refused
    // text gives -1, and any other value leaves the stored schedule alone and gives 0.
    return given == 0 ? write_event_schedule(channel, kind, &s) : given == CGI_TEXT_REFUSED ? -1 : 0;
}

// Without a channel the body would rewrite channel 0: it gets no answer.
int on_set_event_schedules(char *arg)
{
    JsonPtr body;
    int channel;
    if (!page_body_int_or_reply(arg, body, event_schedule_channel, &channel, PAGE_NO_ANSWER))
        return -1;
    // The range is clamped to the kinds that exist: start -3 and end 20 become 0 and 8. With start
    // 5 and end 2 the loop does not run and the answer is still ok.
    const int start = std::max(cgi_json_member_int(body.get(), "start"), 0);
    const int end = std::min(cgi_json_member_int(body.get(), "end"), EVENT_SCHEDULE_KINDS - 1);
    for (int kind = start; kind <= end; ++kind)
        if (save_event_schedule_by_kind(channel, body.get(), kind) != 0)
            return -1;
    reply_ok();
    return 0;
}
