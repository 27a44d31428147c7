// Playback sessions: opening one by channel (/4001) or by channel masks
// (/4020), its stream address, and the play time (/4002).
#include "playback.h"

#include "access/access.h"
#include "base/text_field.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "playback_records.h"
#include "req_codes.h"

#include <climits>
#include <cstring>

// Opens a playback session in the daemon, then answers the page with the session's stream address,
// and separately answers requests for play and jump times. A handler checks the body and the
// account's channel rights, sends the open request and goes on only when its reply printer
// returned CGI_REPLY_DONE. g_playback_session links the two steps: it must hold the session number
// before the address is requested, and the address printer takes the play time from it. The
// remaining printers turn times in seconds into text.
int check_start_playback_info(json_object *obj)
{
    if (!page_int_in(obj, playback_page_channel("channelId")))
        return -1;
    for (const char *key : {"playTime", "startTime", "endTime", "sid"})
        if (!cgi_json_member(obj, key))
            return -1;
    return 0;
}

// The masks only have to be present; their values are read later. playTime must parse to a time
// that is not negative, and on_start_playback_mask relies on this when it parses the text again.
int check_start_playback_mask(json_object *obj)
{
    for (const char *key : {"mask0", "mask1", "mask2", "mask3", "mask4", "mask5", "mask6", "mask7"})
        if (!cgi_json_member(obj, key))
            return -1;
    char text[32];
    time_t t = -1;
    if (on_cgi_get_string_from_json(obj, "playTime", text, sizeof text) != 0 ||
        !playback_parse_time(text, &t) || t < 0)
        return -1;
    return 0;
}

// Opens a session with `code` and `req`: true when the daemon opened it. A
// refusal is answered with the JSON error, as a silent daemon is.
template <typename T>
static bool playback_open_session(int code, const T &req)
{
    const int done = page_exchange(on_stream_callback, code, &req, sizeof req, PAGE_JSON_ERROR);
    // Results other than CGI_REPLY_DONE and 0 are refusals and get their answer here. For 0
    // nothing is written, since page_exchange was already given the same error text.
    if (done != CGI_REPLY_DONE && done != 0)
        page_answer_write(PAGE_JSON_ERROR);
    return done == CGI_REPLY_DONE;
}

// Asks for the stream address of the current session and logs the opened
// playback under `channel`.
static void answer_stream_address(int channel)
{
    // Reads the number from the shared session, so on_start_playback must store it first; for the
    // masks on_playback_session_cb does so. The log entry is written whatever came of the address
    // request.
    int32_t sid = g_playback_session.sid;
    page_exchange(on_stream_callback, REQ_GET_PLAYBACK_URL, &sid, sizeof sid, PAGE_JSON_ERROR);
    page_log(on_stream_callback, OP_LOG_PLAYBACK, OP_LOG_PARAM_GENERAL, channel);
}

int on_start_playback(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_start_playback_info(obj.get()) != 0)
        return -1;
    json_object *o = obj.get();
    const int channel = cgi_json_member_int(o, "channelId");
    if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, channel))
        return -1;
    playback_open_req req;
    memset(&req, 0, sizeof req);
    req.ch = channel;
    req.sid = cgi_json_member_int(o, "sid");
    // The tests run from left to right, so the daemon is asked to open a session only after the
    // three times have been read.
    if (on_cgi_get_string_from_json(o, "startTime", req.startTime, sizeof req.startTime) != 0 ||
        on_cgi_get_string_from_json(o, "endTime", req.endTime, sizeof req.endTime) != 0 ||
        on_cgi_get_string_from_json(o, "playTime", req.playTime, sizeof req.playTime) != 0 ||
        !playback_open_session(REQ_OPEN_PLAYBACK, req))
        return -1;
    // The reply to this open request carries only a result, so the session keeps the sid that the
    // page sent. playTime is stored too, because on_playback_url_cb prints it as realPlayTime.
    g_playback_session.sid = req.sid;
    copy_field(g_playback_session.playTime, req.playTime);
    // The log counts channels from 1: page channel 0 is logged as 1. The mask handler passes 0
    // instead, as its request can cover several channels.
    answer_stream_address(channel + 1);
    return 0;
}

// The channels of the masks that the session's account may not play back:
// true when there are none.
static bool mask_channels_allowed(const uint32_t (&mask)[8])
{
    // Bit 3 of word 1 stands for channel 1 * 32 + 3 = 35. A single channel without the right
    // refuses the whole request, and masks without a set bit pass.
    for (int word = 0; word < 8; ++word)
        for (int bit = 0; bit < 32; ++bit)
            if ((mask[word] >> bit) & 1u)
                if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, word * 32 + bit))
                    return false;
    return true;
}

int on_start_playback_mask(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_start_playback_mask(obj.get()) != 0)
        return -1;
    json_object *o = obj.get();
    playback_mask_open_req req;
    memset(&req, 0, sizeof req);
    if (on_cgi_get_string_from_json(o, "playTime", req.playTimeText, sizeof req.playTimeText) != 0)
        return -1;
    time_t t = 0;
    // The result is not tested because check_start_playback_mask has already parsed this member.
    playback_parse_time(req.playTimeText, &t);
    // The request holds 32-bit seconds, so a time after 2038-01-19 03:14:07 UTC is cut to
    // 2147483647 instead of wrapping to a negative number. The check has already ruled out times
    // below 0.
    req.playTime = t > INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
    for (int i = 0; i < 8; ++i) {
        const std::string key = "mask" + std::to_string(i);
        // Read as 64 bits because a word with bit 31 set does not fit a signed int. Both
        // 4294967295 and -1 end up as 0xFFFFFFFF, all 32 channels of the word.
        int64_t mask = 0;
        on_cgi_get_int64_from_json(o, key.c_str(), &mask);
        // A 32-bit word of channel bits: the low 32 bits, whatever the sign.
        req.mask[i] = static_cast<uint32_t>(static_cast<uint64_t>(mask));
    }
    if (!mask_channels_allowed(req.mask))
        return -1;
    if (!playback_open_session(REQ_OPEN_PLAYBACK_MASK, req))
        return -1;
    answer_stream_address(0);
    return 0;
}

// Prints nothing: the returned code tells playback_open_session whether to go on. Zero and
// positive results count as opened.
void on_open_playback_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        return result < 0 ? CGI_REPLY_REFUSED : CGI_REPLY_DONE;
    });
}

// Here only result 0 means opened. The daemon picks the session number, so it is stored from the
// reply, in time for answer_stream_address; a refusal leaves the previous session as it was.
void on_playback_session_cb(int count, const void *payload)
{
    page_print_record<playback_session_reply>(count, payload, [](const playback_session_reply &r) {
        if (r.result != 0)
            return CGI_REPLY_REFUSED;
        g_playback_session.sid = r.sid;
        copy_field(g_playback_session.playTime, field_text(r.playTime).c_str());
        return CGI_REPLY_DONE;
    });
}

// The address members are split into two tables so that status and realPlayTime can be written
// between them.
static constexpr record_field<playback_url_reply> url_fields[] = {
    RECORD_INT(playback_url_reply, "sessionId", sessionId),
    RECORD_TEXT(playback_url_reply, "sourcePath", sourcePath),
    RECORD_INT(playback_url_reply, "port", port),
};

static constexpr record_field<playback_url_reply> url_port_fields[] = {
    RECORD_INT(playback_url_reply, "external_port", external_port),
    RECORD_INT(playback_url_reply, "external_http_port", external_http_port),
    RECORD_INT(playback_url_reply, "ddns_port", ddns_port),
    RECORD_INT(playback_url_reply, "ddns_http_port", ddns_http_port),
};

void on_playback_url_cb(int count, const void *payload)
{
    page_print_record<playback_url_reply>(count, payload, [](const playback_url_reply &r) {
        JsonPtr page(json_object_new_object());
        json_object *o = page.get();
        record_print(o, url_fields, r);
        cgi_json_add_text(o, "status", "OK");
        // Comes from the stored session, not from this reply, so the session must be set before
        // the address is requested.
        cgi_json_add_text(o, "realPlayTime", field_text(g_playback_session.playTime));
        record_print(o, url_port_fields, r);
        reply_json(o);
    });
}

// The argument is one whole number as text, not a JSON body. It goes to the daemon as a bare
// 32-bit session number.
int on_get_play_time(char *arg)
{
    int sid = 0;
    if (!page_text_int_or_reply(arg, page_text_any(PAGE_TEXT_WHOLE), &sid, PAGE_NO_ANSWER))
        return -1;
    int32_t req = sid;
    page_exchange(on_stream_callback, REQ_GET_PLAY_TIME, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_play_time_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t t) {
        // Zero or a negative number is not taken as a play time and gets the JSON error instead of
        // a date around 1970.
        if (t <= 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return;
        }
        JsonPtr page(json_object_new_object());
        cgi_json_add_text(page.get(), "status", "OK");
        cgi_json_add_text(page.get(), "curPlayTime", playback_time_text(t));
        reply_json(page.get());
    });
}

// Prints the time as it comes, without the lower bound that on_play_time_cb applies.
void on_jump_time_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t t) {
        JsonPtr page(json_object_new_object());
        cgi_json_add_text(page.get(), "status", "OK");
        cgi_json_add_text(page.get(), "realJumpTime", playback_time_text(t));
        reply_json(page.get());
    });
}

// {"status":"OK", list: [{time_key, "sid"}]} of every entry.
static void print_time_entries(const std::vector<playback_time_entry> &entries, const char *list_key,
                               const char *time_key)
{
    JsonPtr page(json_object_new_object());
    cgi_json_add_text(page.get(), "status", "OK");
    json_object *list = json_object_new_array();
    for (const playback_time_entry &e : entries) {
        json_object *item = json_object_new_object();
        cgi_json_add_text(item, time_key, playback_time_text(e.time));
        cgi_json_add_int(item, "sid", e.sid);
        json_object_array_add(list, item);
    }
    json_object_object_add(page.get(), list_key, list);
    reply_json(page.get());
}

void on_jump_times_cb(int count, const void *payload)
{
    page_print_records<playback_time_entry>(count, payload, [](const std::vector<playback_time_entry> &e) {
        print_time_entries(e, "JumpTime", "realJumpTime");
    });
}

// curPlayTime is a list here, with the time of each entry under PlayTime, whereas on_play_time_cb
// gives curPlayTime as a single text.
void on_play_times_cb(int count, const void *payload)
{
    page_print_records<playback_time_entry>(count, payload, [](const std::vector<playback_time_entry> &e) {
        print_time_entries(e, "curPlayTime", "PlayTime");
    });
}
