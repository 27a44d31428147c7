// Playback controls: stop, pause, resume, step, fast and slow play, speed,
// jump (/4003-/4009, /3003, /4022) and transcoding (/4025, /4026).
#include "playback.h"

#include "access/access.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "playback_records.h"
#include "req_codes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

// The entries a list request takes: "num" cut to 0-64 and to the length of
// each of its id lists, so that no entry is read past a list's end.
static int list_count(json_object *obj, std::initializer_list<const char *> lists)
{
    // The cut starts from "num", and each list can only lower it: "num" 5 with lists of 3 and 4
    // entries gives 3, and a negative "num" gives 0.
    size_t n = static_cast<size_t>(std::clamp(cgi_json_member_int(obj, "num"), 0, PLAYBACK_MAX_IDS));
    for (const char *key : lists)
        n = std::min(n, cgi_json_length(cgi_json_member(obj, key)));
    return static_cast<int>(n);
}

// Element i of the list `key`, as json-c reads an int.
static int32_t list_int(json_object *obj, const char *key, int i)
{
    // json-c converts where it can, so the text "7" reads as 7, and a null element reads as 0
    // instead of failing.
    return json_object_get_int(cgi_json_element(cgi_json_member(obj, key), static_cast<size_t>(i)));
}

// A playback_sessions_req of the first n ids of `key` (and their speeds).
static playback_sessions_req sessions_of(json_object *obj, const char *key, int n,
                                         const char *speeds = nullptr)
{
    // The struct is sent as raw bytes, so it is cleared first: entries past n, and all speeds when
    // no speed list is named, go out as 0.
    playback_sessions_req req;
    memset(&req, 0, sizeof req);
    // n must already be within PLAYBACK_MAX_IDS and the length of the id list, as nothing is
    // tested here. Callers get it from list_count or cut it themselves.
    for (int i = 0; i < n; ++i) {
        req.sid[i] = list_int(obj, key, i);
        if (speeds)
            req.speed[i] = list_int(obj, speeds, i);
    }
    req.num = n;
    return req;
}

// A playback_speed_req of "speed" and the first "num" ids of `key`.
static playback_speed_req speed_req_of(json_object *obj, const char *key)
{
    playback_speed_req req;
    memset(&req, 0, sizeof req);
    req.speed = cgi_json_member_int(obj, "speed");
    // The count comes from the id list, not from "speed", which is a single number for all the ids
    // in this request.
    req.count = list_count(obj, {key});
    for (int i = 0; i < req.count; ++i)
        req.ids[i] = list_int(obj, key, i);
    return req;
}

// Sends `req` with `code` without waiting and answers "OK".
template <typename T>
static int playback_notify_ok(int code, const T &req)
{
    // The "OK" means only that the request was handed on. A failure in the daemon does not reach
    // the browser by this path.
    page_notify(on_stream_callback, code, &req, sizeof req);
    reply_ok();
    return 0;
}

// Sends up to three kinds of message in a fixed order: a release for each session, one stop for
// the whole list, and a close when the page asks for it.
int on_stop_playback(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    const playback_sessions_req req = sessions_of(o, "sid", list_count(o, {"sid"}));
    for (int i = 0; i < req.num; ++i) {
        // A negative id gets no release of its own, but it stays in the list that the stop and
        // close requests carry.
        if (req.sid[i] < 0)
            continue;
        int32_t sid = req.sid[i];
        page_notify(on_stream_callback, REQ_RELEASE_SESSION, &sid, sizeof sid);
    }
    page_notify(on_stream_callback, REQ_STOP_PLAYBACK, &req, sizeof req);
    // Only the number 1 closes; any other "close" value leaves it at the stop.
    if (cgi_json_member_int(o, "close") == 1)
        page_notify(on_stream_callback, REQ_CLOSE_PLAYBACK, &req, sizeof req);
    reply_ok();
    return 0;
}

// Sends the first "num" sessions of "sid" with `code`.
static int send_sessions(char *arg, int code)
{
    // Pause and single step differ only in the request code, so both take their sessions from
    // here. A count of 0 is still sent and answered "OK".
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    const playback_sessions_req req = sessions_of(o, "sid", list_count(o, {"sid"}));
    return playback_notify_ok(code, req);
}

int on_pause_playback(char *arg)
{
    return send_sessions(arg, REQ_PAUSE_PLAYBACK);
}

int on_step_foward_playback(char *arg)
{
    return send_sessions(arg, REQ_STEP_PLAYBACK);
}

int on_resume_playback(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    // Here "sid" is one number, not a list as for pause, so a single session is resumed per
    // request.
    resume_playback_req req = {cgi_json_member_int(obj.get(), "sid"),
                               cgi_json_member_int(obj.get(), "direction")};
    return playback_notify_ok(REQ_RESUME_PLAYBACK, req);
}

int on_step_playback_batch(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    // No "num" is read: the length of "sessionId" decides, cut to what the request can hold. The
    // minimum is taken as size_t, so a very long list is cut before it is narrowed to int.
    const int n = static_cast<int>(
        std::min<size_t>(cgi_json_length(cgi_json_member(o, "sessionId")), PLAYBACK_MAX_IDS));
    playback_sessions_req req = sessions_of(o, "sessionId", n);
    // This request goes out with num 0 although its ids are filled. sessions_of sets num, so the
    // reset has to come after that call.
    req.num = 0;
    return playback_notify_ok(REQ_STEP_PLAYBACK_BATCH, req);
}

// The body of a fast or slow play: its "chind" present and, read as an int
// (a list reads as 0), not negative. Any other body gets no answer.
static bool playback_speed_body(const char *arg, JsonPtr &obj)
{
    // The body must be parsed first: page_int_in reads the object that page_body_or_reply fills.
    return page_body_or_reply(arg, obj, PAGE_NO_ANSWER) &&
           page_int_in(obj.get(), {"chind", PAGE_INT_PRESENT, 0, INT_MAX});
}

int on_fastforward_playback(char *arg)
{
    JsonPtr obj;
    if (!playback_speed_body(arg, obj))
        return -1;
    json_object *o = obj.get();
    // The ids decide the count; a missing speed reads as 0.
    const playback_sessions_req req = sessions_of(o, "sessionId", list_count(o, {"sessionId"}), "speed");
    return playback_notify_ok(REQ_FAST_PLAYBACK, req);
}

int on_slowforward_playback(char *arg)
{
    JsonPtr obj;
    if (!playback_speed_body(arg, obj))
        return -1;
    // "chind" is read as the list of channels here, which passes playback_speed_body because a
    // list reads as 0 there.
    const playback_speed_req req = speed_req_of(obj.get(), "chind");
    // Every channel is checked before anything is sent, so one refused channel drops the whole
    // request, the allowed ones included.
    for (int i = 0; i < req.count; ++i)
        if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, req.ids[i]))
            return -1;
    return playback_notify_ok(REQ_SLOW_PLAYBACK, req);
}

int on_set_speed_playback(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    // The count is settled before the flag is derived from it: speed 2 with one id gives flag 1,
    // while speed 2 with two ids, or speed 4 with one, gives 0.
    playback_speed_req req = speed_req_of(obj.get(), "sid");
    // Double speed of a single session.
    req.flag = req.speed == 2 && req.count == 1 ? 1 : 0;
    return playback_notify_ok(REQ_SET_PLAYBACK_SPEED, req);
}

int on_jump_playback(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    // Only the presence of the keys is tested here; their contents are judged below by the count,
    // the channel check and the reading of the time.
    for (const char *key : {"jumpTime", "sid", "chnid", "num"})
        if (!cgi_json_member(o, key))
            return -1;
    jump_playback_req req;
    memset(&req, 0, sizeof req);
    // Both lists limit the count, so that each channel keeps its session: "num" 4 with three sids
    // and two chnids jumps the first two pairs.
    req.num = list_count(o, {"sid", "chnid"});
    // Without a single complete pair there is nothing to jump, and the browser is told so with the
    // error answer.
    if (req.num < 1) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The request is filled and checked in one pass. It is sent only after the loop, so a channel
    // refused halfway leaves no session moved.
    for (int i = 0; i < req.num; ++i) {
        req.chnid[i] = list_int(o, "chnid", i);
        req.sid[i] = list_int(o, "sid", i);
        if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, req.chnid[i]))
            return -1;
    }
    if (on_cgi_get_string_from_json(o, "jumpTime", req.jumpTime, sizeof req.jumpTime) != 0)
        return -1;
    // The handler writes no "OK" of its own after the exchange; PAGE_JSON_ERROR is what it passes
    // along as the answer for a failure.
    page_exchange(on_stream_callback, REQ_JUMP_PLAYBACK, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// {"status": "ERROR" for result -1, else "OK"}.
void on_playback_state_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        playback_reply_status(result == -1 ? "ERROR" : "OK");
    });
}

// Stricter than on_playback_state_cb: only 0 counts as success. A result of 5 is "ERROR" here but
// "OK" there.
void on_jump_playback_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        playback_reply_status(result == 0 ? "OK" : "ERROR");
    });
}

// The quoted names are the keys of the request body, so they must keep their exact spelling,
// "trancodingmode" included.
static constexpr record_field<transcoding_set_req> transcoding_set_fields[] = {
    RECORD_INT(transcoding_set_req, "ch", ch),
    RECORD_INT(transcoding_set_req, "sid", sid),
    RECORD_INT(transcoding_set_req, "trancodingmode", trancodingmode),
    RECORD_INT(transcoding_set_req, "framesize", framesize),
    RECORD_INT(transcoding_set_req, "bitrate", bitrate),
    RECORD_INT(transcoding_set_req, "framerate", framerate),
};

static constexpr record_field<transcoding_get_req> transcoding_get_fields[] = {
    RECORD_INT(transcoding_get_req, "ch", ch),
    RECORD_INT(transcoding_get_req, "sid", sid),
};

static constexpr record_field<transcoding_state_reply> transcoding_state_fields[] = {
    RECORD_INT(transcoding_state_reply, "ch", ch),
    RECORD_INT(transcoding_state_reply, "sid", sid),
    RECORD_INT(transcoding_state_reply, "state", state),
};

int on_set_transcoding(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_JSON_ERROR))
        return -1;
    // Cleared as a whole because the struct is sent byte for byte.
    transcoding_set_req req;
    memset(&req, 0, sizeof req);
    if (!record_take(obj.get(), transcoding_set_fields, req, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The channel is known only once record_take has filled the request, so the right is checked
    // after it and before the exchange.
    if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, req.ch))
        return -1;
    page_exchange(on_stream_callback, REQ_SET_TRANSCODING, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

int on_get_transcoding(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_JSON_ERROR))
        return -1;
    transcoding_get_req req;
    memset(&req, 0, sizeof req);
    // A body whose fields cannot be taken gets the same error answer as one that cannot be parsed.
    if (!record_take(obj.get(), transcoding_get_fields, req, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    page_exchange(on_stream_callback, REQ_GET_TRANSCODING, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_set_transcoding_cb(int count, const void *payload)
{
    // "status" is always "OK" once a record arrives; the outcome itself is in "state", which is
    // passed on without being judged.
    page_print_record<transcoding_state_reply>(count, payload, [](const transcoding_state_reply &r) {
        JsonPtr page(json_object_new_object());
        record_print(page.get(), transcoding_state_fields, r);
        cgi_json_add_text(page.get(), "status", "OK");
        reply_json(page.get());
    });
}

void on_get_transcoding_cb(int count, const void *payload)
{
    // Prints the same three fields as the answer to setting, but adds no "status" key.
    page_print_record<transcoding_state_reply>(count, payload, [](const transcoding_state_reply &r) {
        page_reply_record(transcoding_state_fields, r);
    });
}
