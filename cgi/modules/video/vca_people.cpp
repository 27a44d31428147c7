// People counting: the camera's counting lines and on-screen count, the
// recorder's people-counting event armed when any line counts, and the
// reset of a line's count.
#include "vca.h"
#include "video.h"

#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstring>

// Carries people-counting settings between the web page and a channel's camera, and keeps the
// recorder's own event record in step. A get only sends a request; the reply is turned into JSON
// by the callback. A set fills one zeroed request from the body, then stores the event, stores the
// action dialog and sends the request to the camera, in that order, and the first failure ends it.
// The field tables serve both directions unless marked otherwise, so an entry added to one changes
// what is read as well as what is printed.
static const int vca_event_people_counting = 7;

// Kept apart from the tail table so that the get reply can place osdType, a byte handled by hand,
// between the two groups.
static constexpr record_field<vca_people_req> vca_people_head_fields[] = {
    RECORD_INT(vca_people_req, "width", width),
    RECORD_INT(vca_people_req, "height", height),
    RECORD_INT(vca_people_req, "osdEnable", osdEnable),
    RECORD_INT(vca_people_req, "osdFontSize", osdFontSize),
    RECORD_INT(vca_people_req, "osdTextPos", osdTextPos),
};

static constexpr record_field<vca_people_req> vca_people_tail_fields[] = {
    RECORD_INT(vca_people_req, "sensitivity", sensitivity),
    RECORD_INT(vca_people_req, "lineNum", lineNum),
};

// Set-only keys.
static constexpr record_field<vca_people_req> vca_people_set_fields[] = {
    RECORD_INT(vca_people_req, "chnid", chnid),
    RECORD_INT(vca_people_req, "triggerType", triggerType),
    RECORD_INT(vca_people_req, "triggerEnable", triggerEnable),
    RECORD_INT(vca_people_req, "totalAlarmEnable", totalAlarmEnable),
    RECORD_TEXT(vca_people_req, "copyChn", copyChn),
};

namespace {
// Per-line arrays of the get reply, one element per line.
struct line_int {
    const char *key;
    int32_t vca_people_line::*member;
};
} // namespace

// Used for printing only: take_lines reads the autoReset keys by name and gets the end points from
// "position", so a new entry here also needs a line there.
static const line_int vca_people_line_ints[] = {
    {"startX", &vca_people_line::x1},
    {"startY", &vca_people_line::y1},
    {"stopX", &vca_people_line::x2},
    {"stopY", &vca_people_line::y2},
    {"autoResetWeekday", &vca_people_line::autoResetWeekday},
    {"autoResetHour", &vca_people_line::autoResetHour},
    {"autoResetMin", &vca_people_line::autoResetMin},
    {"autoResetSec", &vca_people_line::autoResetSec},
};

namespace {
// A separate type from line_int because a pointer to an int32_t member cannot point to a uint8_t
// one.
struct line_byte {
    const char *key;
    uint8_t vca_people_line::*member;
};
} // namespace

// Drives both take_lines and the get reply.
static const line_byte vca_people_line_bytes[] = {
    {"lineEnable", &vca_people_line::lineEnable},
    {"autoResetEnable", &vca_people_line::autoResetEnable},
    {"direction", &vca_people_line::direction},
    {"showCntEnable", &vca_people_line::showCntEnable},
};

// Element i of array `key` of the body as an int, 0 when missing.
static int element_int(json_object *body, const char *key, size_t i)
{
    int v = 0;
    return cgi_json_int_value(cgi_json_element(cgi_json_member(body, key), i), &v) ? v : 0;
}

// False when a text is refused.
static bool take_lines(json_object *body, vca_people_req &req)
{
    json_object *thresholds = cgi_json_member(body, "alarmThreshold");
    for (size_t i = 0; i < VCA_PEOPLE_LINES; ++i) {
        vca_people_line &line = req.line[i];
        // The cast keeps the low eight bits, so 257 is stored as 1.
        for (const line_byte &b : vca_people_line_bytes)
            line.*b.member = static_cast<uint8_t>(element_int(body, b.key, i));
        line.autoResetWeekday = element_int(body, "autoResetWeekday", i);
        line.autoResetHour = element_int(body, "autoResetHour", i);
        line.autoResetMin = element_int(body, "autoResetMin", i);
        line.autoResetSec = element_int(body, "autoResetSec", i);
        line.alarmEnable = element_int(body, "alarmEnable", i);
        json_object *own = cgi_json_element(thresholds, i);
        for (size_t t = 0; t < 4; ++t) {
            int v = 0;
            line.alarmThreshold[t] = cgi_json_int_value(cgi_json_element(own, t), &v) ? v : 0;
        }
        // Taken as pixels: the counting lines travel unconverted.
        int p[4];
        json_object *position = cgi_json_element(cgi_json_member(body, "position"), i);
        if (cgi_json_text_refused(position))
            return false;
        // With conversion off the two zero sizes are not used. Empty pieces are skipped rather
        // than read as 0, so "10;;20;30" gives 10, 20, 30, 0.
        vca_parse_position(cgi_json_text(position), VCA_PEOPLE_POSITION_TEXT, false, 0, 0, p);
        line.x1 = p[0];
        line.y1 = p[1];
        line.x2 = p[2];
        line.y2 = p[3];
    }
    return true;
}

// The people-counting event of the channel armed when any line counts;
// false when its record cannot be read or written.
static bool store_people_event(const vca_people_req &req)
{
    smart_event ev;
    memset(&ev, 0, sizeof ev);
    // The stored record is read first so that the write below changes just the channel and the
    // enable and keeps its other fields.
    if (read_smart_event(KXDB_PATH, &ev, req.chnid, vca_event_people_counting) != 0)
        return false;
    ev.chnid = req.chnid;
    // Starts from 0 so that switching off the last line also disarms the event: line enables 0, 1,
    // 0 give 1, all zeros give 0.
    ev.enable = 0;
    for (const vca_people_line &line : req.line)
        if (line.lineEnable != 0)
            ev.enable = 1;
    return write_smart_event(KXDB_PATH, &ev, vca_event_people_counting) == 0;
}

int on_get_vca_people(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_PEOPLE);
}

int on_set_vca_people(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    vca_people_req req;
    // The whole struct is sent as raw bytes, so members that no key fills must be 0 as well.
    memset(&req, 0, sizeof req);
    // All refusable texts are checked here, before anything is stored. Of the schedule's results,
    // just the refused text stops the set.
    if (!record_take(body.get(), vca_people_set_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body.get(), vca_people_head_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body.get(), vca_people_tail_fields, req, RECORD_CLEAR_ABSENT) ||
        get_schedule_by_json_ipc(body.get(), "effective", &req.effective) == CGI_TEXT_REFUSED ||
        !take_lines(body.get(), req)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    req.osdType = static_cast<uint8_t>(cgi_json_member_int(body.get(), "osdType"));
    for (size_t t = 0; t < 4; ++t)
        req.totalAlarmThreshold[t] = element_int(body.get(), "totalAlarmThreshold", t);
    if (!store_people_event(req)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // The mask built from "copyChn" goes along with the dialog. A negative result alone means
    // failure; zero or more lets the set go on.
    if (save_smart_event_dialog_data(vca_event_people_counting, cgi_json_member(body.get(), "dialog"),
                                     get_channel_mask(req.copyChn)) < 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // Comes last, so the camera is asked to change only after both stores succeeded.
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_PEOPLE, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

// The lines both ways: in pixels and on the canvas, each canvas number at
// least 1.
void on_get_vca_people_cb(int count, const void *payload)
{
    page_print_record<vca_people_req>(count, payload, [](const vca_people_req &r) {
        JsonPtr o(json_object_new_object());
        record_print(o.get(), vca_people_head_fields, r);
        cgi_json_add_int(o.get(), "osdType", r.osdType);
        record_print(o.get(), vca_people_tail_fields, r);
        // Builds one array with an element per line, in line order. The add hands the array to the
        // reply object, which frees it with itself.
        auto add_array = [&](const char *key, auto value) {
            json_object *a = json_object_new_array();
            for (const vca_people_line &line : r.line)
                json_object_array_add(a, value(line));
            json_object_object_add(o.get(), key, a);
        };
        for (const line_byte &b : vca_people_line_bytes)
            add_array(b.key, [&b](const vca_people_line &l) { return json_object_new_int(l.*b.member); });
        for (const line_int &n : vca_people_line_ints)
            add_array(n.key, [&n](const vca_people_line &l) { return json_object_new_int(l.*n.member); });
        // Converted points (0,50) and (300,0) print as "1;50;300;1". The startX to stopY arrays
        // above keep the unconverted pixels, which is also the unit take_lines expects in
        // "position".
        add_array("position", [&r](const vca_people_line &l) {
            const std::string text = vca_canvas_position(r.width, r.height, l.x1, l.y1, l.x2, l.y2, 1);
            // json-c copies the string, so the local text may end with the lambda.
            return json_object_new_string(text.c_str());
        });
        reply_json(o.get());
    });
}

int on_vca_clear_people_count(char *arg)
{
    JsonPtr body;
    vca_clear_people_req req;
    memset(&req, 0, sizeof req);
    // The body must parse before its channel is looked up. A body that does not parse gets no
    // answer, a channel outside 0-63 the JSON error, and a missing channel reads as 0.
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) ||
        !page_int_or_reply(body.get(), video_channel_member("channel"), &req.channel,
                           PAGE_JSON_ERROR))
        return -1;
    // Passed on without a range check; a missing key is sent as 0.
    req.line = cgi_json_member_int(body.get(), "line");
    req.resetdb = cgi_json_member_int(body.get(), "resetdb");
    page_exchange(on_video_ipc_callback, REQ_CLEAR_VCA_PEOPLE_COUNT, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}
