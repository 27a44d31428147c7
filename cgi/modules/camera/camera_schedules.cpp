// The camera's own week schedules A, B and C (B with an exposure time and a
// gain level per period), read from the camera and sent to a set of
// channels, and the recorder's exposure table of each channel.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_image_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"

#include <cstring>
#include <memory>

#define SCHEDULE_SET_PERIODS 10
// A shows ten periods a day, B and C twelve.
#define SCHEDULE_A_PERIODS 10
#define SCHEDULE_BC_PERIODS 12

int on_get_ipc_schedule_a(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IPC_SCHEDULE_A, camera_block_id, PAGE_JSON_ERROR);
}

int on_get_ipc_schedule_b(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IPC_SCHEDULE_B, camera_block_id, PAGE_JSON_ERROR);
}

int on_get_ipc_schedule_c(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IPC_SCHEDULE_C, camera_block_id, PAGE_JSON_ERROR);
}

template <typename Period>
static json_object *period_json(const Period &p)
{
    json_object *o = json_object_new_object();
    json_object_object_add(o, "startTime", json_field(p.startTime));
    json_object_object_add(o, "endTime", json_field(p.endTime));
    cgi_json_add_int(o, "actionType", p.actionType);
    return o;
}

// {"schedule": [7 days [`periods` periods]]}, each period extended by `more`.
template <typename Day, typename More>
static void print_schedule_days(const Day (&days)[IPC_SCHEDULE_REPLY_DAYS], int periods, More more)
{
    JsonPtr reply(json_object_new_object());
    json_object *week = json_object_new_array();
    for (int d = 0; d < IPC_SCHEDULE_SET_DAYS; ++d) {
        json_object *day = json_object_new_array();
        for (int k = 0; k < periods; ++k) {
            json_object *o = period_json(days[d].period[k]);
            more(o, days[d].period[k]);
            json_object_array_add(day, o);
        }
        json_object_array_add(week, day);
    }
    json_object_object_add(reply.get(), "schedule", week);
    reply_json(reply.get());
}

static void print_ipc_schedule(const ipc_schedule_reply &r, int periods)
{
    print_schedule_days(r.day, periods, [](json_object *, const ipc_schedule_period &) {});
}

// The replies are large: the record is copied to the heap, not the stack.
template <typename Reply, typename Print>
static void print_schedule_reply(int count, const void *payload, Print print)
{
    if (count < 1 || !payload) {
        page_reply_short();
        return;
    }
    std::unique_ptr<Reply> r(new Reply);
    memcpy(r.get(), payload, sizeof(Reply));
    page_print_done(print, *r);
}

void on_get_ipc_schedule_a_cb(int count, const void *payload)
{
    print_schedule_reply<ipc_schedule_reply>(
        count, payload, [](const ipc_schedule_reply &r) { print_ipc_schedule(r, SCHEDULE_A_PERIODS); });
}

void on_get_ipc_schedule_b_cb(int count, const void *payload)
{
    print_schedule_reply<ipc_schedule_b_reply>(count, payload, [](const ipc_schedule_b_reply &r) {
        print_schedule_days(r.day, SCHEDULE_BC_PERIODS, [](json_object *o, const ipc_schedule_b_period &p) {
            cgi_json_add_int(o, "exposureTime", p.exposureTime);
            cgi_json_add_int(o, "gainLevel", p.gainLevel);
        });
    });
}

void on_get_ipc_schedule_c_cb(int count, const void *payload)
{
    print_schedule_reply<ipc_schedule_reply>(
        count, payload, [](const ipc_schedule_reply &r) { print_ipc_schedule(r, SCHEDULE_BC_PERIODS); });
}

// Element i of a period list as text (at most the field's length - 1) or
// an int; a missing element gives "" or 0. False when the text is refused.
template <size_t N>
static bool period_text(json_object *period, size_t i, char (&field)[N])
{
    return page_string_of(cgi_json_element(period, i), PAGE_STRING_ANY, PAGE_CUT_LONG, field);
}

static int32_t period_int(json_object *period, size_t i)
{
    int v = 0;
    cgi_json_int_value(cgi_json_element(period, i), &v);
    return v;
}

// Reads "channel" and the positional "schedule" into a set request: day d,
// period k = [startTime, endTime, actionType, ...]; `more` reads the rest.
template <typename Req, typename More>
static int set_ipc_schedule(char *arg, int code, More more)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    std::unique_ptr<Req> p(new Req);
    memset(p.get(), 0, sizeof(Req));
    image_channel_list(cgi_json_member(req.get(), "channel"), p->channel_list);
    json_object *week = cgi_json_member(req.get(), "schedule");
    for (size_t d = 0; d < IPC_SCHEDULE_SET_DAYS; ++d) {
        json_object *day = cgi_json_element(week, d);
        for (size_t k = 0; k < SCHEDULE_SET_PERIODS; ++k) {
            json_object *period = cgi_json_element(day, k);
            auto &out = p->day[d].period[k];
            if (!period_text(period, 0, out.startTime) || !period_text(period, 1, out.endTime))
                return -1;
            out.actionType = period_int(period, 2);
            more(period, out);
        }
    }
    page_notify(on_camera_ipc_callback, code, p.get(), sizeof(Req));
    reply_ok();
    return 0;
}

int on_set_ipc_schedule_a(char *arg)
{
    return set_ipc_schedule<ipc_schedule_req>(arg, REQ_SET_IPC_SCHEDULE_A,
                                              [](json_object *, ipc_schedule_period &) {});
}

int on_set_ipc_schedule_b(char *arg)
{
    return set_ipc_schedule<ipc_schedule_b_req>(arg, REQ_SET_IPC_SCHEDULE_B,
                                                [](json_object *period, ipc_schedule_b_period &out) {
                                                    out.exposureTime = period_int(period, 3);
                                                    out.gainLevel = period_int(period, 4);
                                                });
}

int on_set_ipc_schedule_c(char *arg)
{
    return set_ipc_schedule<ipc_schedule_req>(arg, REQ_SET_IPC_SCHEDULE_C,
                                              [](json_object *, ipc_schedule_period &) {});
}

// The exposure table's channel: "channel" 0-63.
static constexpr page_int_rule exposure_channel =
    page_member_index("channel", PAGE_INT_PRESENT, EXPOSURE_CHANNELS);

// The body and its exposure table's channel ("channel" 0-63); false after
// no answer for a body that does not parse, after {status:"CGI ERROR"} for
// one without a channel.
static bool exposure_request(char *arg, JsonPtr &req, int *channel)
{
    return page_body_or_reply(arg, req, PAGE_NO_ANSWER) &&
           page_int_or_reply(req.get(), exposure_channel, channel, PAGE_JSON_ERROR);
}

int on_set_ipc_exposure(char *arg)
{
    JsonPtr req;
    int channel = 0;
    if (!exposure_request(arg, req, &channel))
        return -1;
    exposure rows[EXPOSURE_ROWS];
    memset(rows, 0, sizeof rows);
    json_object *list = cgi_json_member(req.get(), "exposure");
    const size_t n = cgi_json_length(list);
    int count = 0;
    for (size_t i = 0; i < n && count < EXPOSURE_ROWS; ++i, ++count) {
        json_object *row = cgi_json_element(list, i);
        rows[count].exposureTime = cgi_json_member_int(row, "exposureTime");
        rows[count].gainLevel = cgi_json_member_int(row, "gainLevel");
    }
    if (write_exposure(KXDB_PATH, rows, channel, count) != 0 || !page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    reply_ok();
    return 0;
}

int on_get_ipc_exposure(char *arg)
{
    JsonPtr req;
    int channel = 0;
    if (!exposure_request(arg, req, &channel))
        return -1;
    exposure rows[EXPOSURE_ROWS];
    int count = 0;
    if (read_exposure(KXDB_PATH, rows, channel, &count) != 0 || count == 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    JsonPtr reply(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "exposureTime", rows[i].exposureTime);
        cgi_json_add_int(o, "gainLevel", rows[i].gainLevel);
        json_object_array_add(list, o);
    }
    json_object_object_add(reply.get(), "exposure", list);
    reply_json(reply.get());
    return 0;
}
