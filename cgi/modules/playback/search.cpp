// Recording search (/4000), its next page (/4023) and the day maps.
#include "playback.h"

#include "access/access.h"
#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "nvr_limits.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "playback_records.h"
#include "req_codes.h"

#include <algorithm>
#include <cstring>

// The recorder's channel count: the device record's maxCameras cut to
// 0-NVR_MAX_CHANNELS, or "max_cameras" when no record is stored; -1 when the
// database cannot be read.
static int search_channel_count()
{
    sys_info_reply device;
    memset(&device, 0, sizeof device);
    int count = 0;
    // A stored record wins; only a missing row falls back to the parameter. Any other database
    // error gives -1, so the caller can tell a failed read from a recorder with 0 channels.
    const int read = db_get_device(KXDB_PATH, &device);
    if (read == 0)
        count = device.maxCameras;
    else if (read != KXDB_NO_ROW || kxdb_param_int("max_cameras", 32, &count) != 0)
        return -1;
    // The upper bound keeps the mask loop of on_search_record inside chnMask, and a negative
    // stored count becomes 0.
    return std::clamp(count, 0, NVR_MAX_CHANNELS);
}
static_assert(sizeof(search_record_req::chnMask) >= NVR_MAX_CHANNELS,
              "the search mask has a place for every channel");

// The previous session of the page is closed before a new search.
static void close_previous_session(int sid)
{
    // The close request takes a list of sessions, here with one entry, while the release takes the
    // bare number. The close is sent first.
    playback_sessions_req close;
    memset(&close, 0, sizeof close);
    close.sid[0] = sid;
    close.num = 1;
    page_notify(on_stream_callback, REQ_CLOSE_PLAYBACK, &close, sizeof close);
    int32_t release = sid;
    page_notify(on_stream_callback, REQ_RELEASE_SESSION, &release, sizeof release);
}

int on_search_record(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    // The five members must all be present before any value is used; a missing one ends the
    // request with nothing sent.
    for (const char *key : {"channelId", "sid", "streamType", "time", "endTime"})
        if (!cgi_json_member(o, key))
            return -1;
    const int channel = cgi_json_member_int(o, "channelId");
    // Refused before anything is sent: a refusal closes no session either.
    if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, channel))
        return -1;
    const int sid = cgi_json_member_int(o, "sid");

    search_record_req req;
    memset(&req, 0, sizeof req);
    if (on_cgi_get_string_from_json(o, "time", req.startTime, sizeof req.startTime) != 0 ||
        on_cgi_get_string_from_json(o, "endTime", req.endTime, sizeof req.endTime) != 0)
        return -1;
    const int count = search_channel_count();
    if (count < 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The mask is text with one character for each channel: 4 channels and channel 2 give "0010",
    // and the places after them stay zero bytes. A channel at or above count leaves only '0'
    // characters.
    for (int i = 0; i < count; ++i)
        req.chnMask[i] = i == channel ? '1' : '0';
    req.always_one = 1;
    req.mainStream = cgi_json_member_int(o, "streamType") == 1 ? 1 : 0;
    req.always_minus_one[0] = -1;
    req.always_minus_one[1] = -1;

    // Comes after the last check that can fail, so a rejected search leaves the page's earlier
    // session open. A negative sid means there is none to close.
    if (sid >= 0)
        close_previous_session(sid);
    page_exchange(on_stream_callback, REQ_SEARCH_RECORD, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

int on_search_record_page(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    search_record_page_req req;
    memset(&req, 0, sizeof req);
    req.sid = cgi_json_member_int(obj.get(), "sid");
    req.page = cgi_json_member_int(obj.get(), "page");
    page_exchange(on_stream_callback, REQ_SEARCH_RECORD_PAGE, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The members printed for each section. camId and sid are left out because print_sections writes
// them once for the whole answer.
static constexpr record_field<record_section_reply> section_fields[] = {
    RECORD_TEXT(record_section_reply, "startTime", startTime),
    RECORD_TEXT(record_section_reply, "endTime", endTime),
    RECORD_INT(record_section_reply, "recordType", recordType),
    RECORD_INT(record_section_reply, "lock", lock),
};

// Needs at least one section, since it reads front() and back(). Each json object passes to the
// parent it is added to, so page frees the whole tree at the end.
static void print_sections(const std::vector<record_section_reply> &sections)
{
    JsonPtr page(json_object_new_object());
    json_object *o = page.get();
    cgi_json_add_text(o, "status", "OK");
    cgi_json_add_int(o, "camId", sections.back().camId);
    cgi_json_add_int(o, "sectionNum", static_cast<int>(sections.size()));
    cgi_json_add_int(o, "sid", sections.front().sid);
    json_object *list = json_object_new_array();
    for (const record_section_reply &s : sections) {
        json_object *item = json_object_new_object();
        record_print(item, section_fields, s);
        json_object_array_add(list, item);
    }
    json_object_object_add(o, "section", list);
    reply_json(o);
}

void on_search_record_cb(int count, const void *payload)
{
    page_print_records<record_section_reply>(count, payload, print_sections);
}

// Walks the map in runs of equal type, with end as the last minute of the run. If minutes 60 to 89
// hold type 1, the section goes from 01:00:00 to 01:29:59, as the end time takes in the whole last
// minute. A run of type 0 only moves start forward.
std::string day_map_json(const void *record, time_t midnight)
{
    day_map_reply map;
    memcpy(&map, record, sizeof map);
    JsonPtr page(json_object_new_object());
    json_object *list = json_object_new_array();
    int sections = 0;
    for (int start = 0; start < DAY_MAP_MINUTES;) {
        int end = start;
        while (end + 1 < DAY_MAP_MINUTES && map.types[end + 1] == map.types[start])
            ++end;
        if (map.types[start] != 0) {
            json_object *item = json_object_new_object();
            cgi_json_add_text(item, "startTime", playback_time_text(midnight + start * 60));
            cgi_json_add_text(item, "endTime", playback_time_text(midnight + end * 60 + 59));
            cgi_json_add_int(item, "recordType", map.types[start]);
            json_object_array_add(list, item);
            ++sections;
        }
        start = end + 1;
    }
    json_object *o = page.get();
    cgi_json_add_text(o, "status", sections > 0 ? "OK" : "NO MATCHES");
    cgi_json_add_int(o, "camId", map.channel);
    cgi_json_add_int(o, "sectionNum", sections);
    json_object_object_add(o, "section", list);
    // The text belongs to the json object; returning std::string copies it before page frees that
    // object.
    return json_object_to_json_string(o);
}

// The local midnight that starts today.
static time_t today_midnight()
{
    const time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Lets mktime work out daylight saving for midnight itself. On the day the clocks go forward,
    // an afternoon flag of 1 kept for midnight would give a time one hour off.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

void on_day_map_cb(int count, const void *payload)
{
    // The route's record is longer than the map: the payload holds a whole one.
    if (count < 1 || !payload) {
        page_reply_short();
        return;
    }
    // Only the first record is printed, and its minutes are placed on today's date.
    page_print_done([payload] {
        cgi_writeback_webserver(CGI_KIND_JSON, day_map_json(payload, today_midnight()).c_str());
    });
}
