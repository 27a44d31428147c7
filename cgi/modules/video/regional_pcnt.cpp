// Regional people counting: the camera's counting settings with its four
// regions, and the recorder-side actions of each region, stored per
// (channel, region) and copied to the channels of "copyChn".
#include "vca.h"
#include "video.h"

#include "json_owner.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "regional_pcnt_records.h"
#include "req_codes.h"

#include <cstring>

static constexpr record_field<regional_pcnt_req> regional_fields[] = {
    RECORD_INT(regional_pcnt_req, "chnid", chnid),
    RECORD_INT(regional_pcnt_req, "sensitivity", sensitivity),
    RECORD_INT(regional_pcnt_req, "minObjX", minObjX),
    RECORD_INT(regional_pcnt_req, "minObjY", minObjY),
    RECORD_INT(regional_pcnt_req, "minObjWidth", minObjWidth),
    RECORD_INT(regional_pcnt_req, "minObjHeight", minObjHeight),
    RECORD_INT(regional_pcnt_req, "maxObjX", maxObjX),
    RECORD_INT(regional_pcnt_req, "maxObjY", maxObjY),
    RECORD_INT(regional_pcnt_req, "maxObjWidth", maxObjWidth),
    RECORD_INT(regional_pcnt_req, "maxObjHeight", maxObjHeight),
};

static constexpr record_field<regional_pcnt_region> region_fields[] = {
    RECORD_INT(regional_pcnt_region, "enable", enable),
    RECORD_TEXT(regional_pcnt_region, "polygonX", polygonX),
    RECORD_TEXT(regional_pcnt_region, "polygonY", polygonY),
    RECORD_INT(regional_pcnt_region, "maxStayEnable", maxStayEnable),
    RECORD_INT(regional_pcnt_region, "maxStayValue", maxStayValue),
    RECORD_INT(regional_pcnt_region, "minStayEnable", minStayEnable),
    RECORD_INT(regional_pcnt_region, "minStayValue", minStayValue),
    RECORD_INT(regional_pcnt_region, "maxStayTimeEnable", maxStayTimeEnable),
    RECORD_INT(regional_pcnt_region, "maxStayTimeValue", maxStayTimeValue),
};

// The plain keys of a region's actions in the get reply ("triChnAlarms" is
// printed apart).
static constexpr record_field<regional_pcnt_event> regional_action_fields[] = {
    RECORD_INT(regional_pcnt_event, "interval", interval),
    RECORD_INT(regional_pcnt_event, "audioId", audioId),
    RECORD_INT(regional_pcnt_event, "email_interval", email_interval),
    RECORD_INT(regional_pcnt_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(regional_pcnt_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(regional_pcnt_event, "ptz_interval", ptz_interval),
    RECORD_INT(regional_pcnt_event, "white_interval", white_interval),
    RECORD_INT(regional_pcnt_event, "warning_light_interval", warning_light_interval),
    RECORD_INT(regional_pcnt_event, "http_notification_interval", http_notification_interval),
    RECORD_INT(regional_pcnt_event, "alarmout_interval", alarmout_interval),
    RECORD_INT(regional_pcnt_event, "triAlarms", triAlarms),
    RECORD_TEXT(regional_pcnt_event, "triChannels", triChannels),
};

// A schedule kind of the regions, for the instance {channel, region}.
template <int Kind>
static constexpr event_schedule_table region_kind(const char *key)
{
    return {key,
            [](const event_key &k, schedule *s) {
                return read_regional_pcnt_schedule(KXDB_PATH, Kind, s, k.id, k.index);
            },
            [](const event_key &k, const schedule *s) {
                return write_regional_pcnt_schedule(KXDB_PATH, Kind, s, k.id, k.index);
            },
            [](const event_key &k, const schedule *s, uint64_t mask) {
                return copy_regional_pcnt_schedule(KXDB_PATH, Kind, s, mask, k.index);
            }};
}

// The schedules of a region under their keys; the warning light is
// "warnLight" here.
static const event_schedule_table region_schedules[] = {
    region_kind<REGIONAL_PCNT_SCHEDULE_AUDIBLE>("audible"),
    region_kind<REGIONAL_PCNT_SCHEDULE_EMAIL>("email"),
    region_kind<REGIONAL_PCNT_SCHEDULE_PTZ>("ptz"),
    region_kind<REGIONAL_PCNT_SCHEDULE_WHITE>("white"),
    region_kind<REGIONAL_PCNT_SCHEDULE_WARNING_LIGHT>("warnLight"),
    region_kind<REGIONAL_PCNT_SCHEDULE_HTTP>("httpSche"),
};

// The members of a region's actions in the get reply, in order.
static const char *const regional_action_keys[] = {
    "audible", "interval", "audioId", "email", "email_interval", "email_pic_enable",
    "tri_channels_pic", "ptz", "ptz_interval", "ptzParams", "white", "whiteInfo",
    "white_interval", "httpSche", "httpParams", "http_notification_interval",
    "alarmout_interval", "triAlarms", "triChannels", "triChnAlarms",
};

// The channel of a set body: "chnid" (0 when absent), 0-63.
static constexpr page_int_rule regional_channel =
    page_member_index("chnid", PAGE_INT_OR_ZERO, REGIONAL_PCNT_EVENT_CHANNELS);

// Region `region` of `chn` in the store of the smart events' layout: its
// schedules by kind, its own parameter tables and PTZ type, its record.
static smart_event_store region_store(int chn, int region)
{
    const regional_pcnt_tables *t = get_regional_pcnt_tables(region);
    return {{{chn, region},
             region_schedules,
             sizeof region_schedules / sizeof region_schedules[0],
             "",
             t->white_params,
             "",
             t->warning_light_params,
             "",
             t->http_params,
             PTZ_TYPE_REGIONAL_PCNT + region},
            [](const event_key &k, regional_pcnt_event *rec) {
                return read_regional_pcnt_event(KXDB_PATH, rec, k.id, k.index);
            },
            [](const event_key &k, const regional_pcnt_event *rec) {
                return write_regional_pcnt_event(KXDB_PATH, rec, k.index);
            }};
}

// The actions of one region; null when they cannot be read.
static json_object *region_actions_json(int chn, int region)
{
    regional_pcnt_event rec;
    memset(&rec, 0, sizeof rec);
    if (kxdb_cleared_if_absent(read_regional_pcnt_event(KXDB_PATH, &rec, chn, region)) != 0)
        return nullptr;
    JsonPtr o(json_object_new_object());
    if (event_print(o.get(), regional_action_keys, region_store(chn, region).src, regional_action_fields, rec) != 0)
        return nullptr;
    return o.release();
}

static int print_regional_info(const regional_pcnt_req &r)
{
    JsonPtr o(json_object_new_object());
    cgi_json_add_int(o.get(), "result", r.result);
    record_print(o.get(), regional_fields, r);
    json_object *regions = json_object_new_array();
    for (const regional_pcnt_region &region : r.regional) {
        json_object *one = json_object_new_object();
        record_print(one, region_fields, region);
        json_object_array_add(regions, one);
    }
    json_object_object_add(o.get(), "regional", regions);
    json_object_object_add(o.get(), "effective", get_schedule_json_object_ipc(&r.effective));
    // The actions of the channel the camera reports.
    json_object *actions = json_object_new_array();
    json_object_object_add(o.get(), "action", actions);
    for (int region = 0; region < REGIONAL_PCNT_EVENT_REGIONS; ++region) {
        json_object *one = region_actions_json(r.chnid, region);
        if (!one)
            return page_print_failed();
        json_object_array_add(actions, one);
    }
    reply_json(o.get());
    return CGI_REPLY_DONE;
}

// Writes a schedule, a row block or a record for the region and copies it to
// the channels of `mask`. 0, or -1 at the first failed write or refused text.
static int save_region_schedules(json_object *action, const event_source &src, uint64_t mask)
{
    schedule s;
    for (size_t i = 0; i < src.schedule_count; ++i) {
        const int given = get_schedule_by_json(action, src.schedules[i].key, &s);
        if (given == CGI_TEXT_REFUSED)
            return -1;
        if (given != 0)
            continue;
        if (src.schedules[i].write(src.key, &s) != 0 || src.schedules[i].copy(src.key, &s, mask) != 0)
            return -1;
    }
    return 0;
}

static int save_region_params(json_object *action, const event_source &src, uint64_t mask)
{
    const int chn = src.key.id;
    // The stored HTTP row (its password) is read before the rows are written.
    http_notification_params http;
    memset(&http, 0, sizeof http);
    const int http_given = get_http_params_by_json(chn, &http, action, "httpParams", src.http_params.c_str());
    if (http_given < 0)
        return -1;
    ptz_params ptz[PTZ_PARAMS_ROWS];
    json_object *ptz_rows = cgi_json_member(action, "ptzParams");
    if (ptz_rows && get_ptz_params_by_json(chn, src.ptz_type, ptz_rows, ptz) == 0 &&
        (write_ptz_params_all(KXDB_PATH, ptz, src.ptz_type, chn) != 0 ||
         copy_ptz_params_all(KXDB_PATH, ptz, src.ptz_type, mask) != 0))
        return -1;
    whiteled_params white[WHITELED_PARAMS_ROWS];
    if (get_white_params_by_json(chn, white, action, "whiteInfo") == 0 &&
        (write_whiteled_params_all(KXDB_PATH, white, src.white_params.c_str(), chn) != 0 ||
         copy_whiteled_params(KXDB_PATH, src.white_params.c_str(), white, mask) != 0))
        return -1;
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
    if (get_warning_light_params_by_json(chn, light, action, "warnLightInfo") == 0 &&
        (write_warning_light_params_all(KXDB_PATH, light, src.warning_params.c_str(), chn) != 0 ||
         copy_warning_light_params(KXDB_PATH, src.warning_params.c_str(), light, mask) != 0))
        return -1;
    if (http_given == 0 &&
        (write_http_notification_params(KXDB_PATH, &http, src.http_params.c_str(), chn) != 0 ||
         copy_http_notification_params(KXDB_PATH, src.http_params.c_str(), &http, mask) != 0))
        return -1;
    return 0;
}

// Stores the actions of one region of `chn` and copies them to `mask`: each
// schedule and row block the action holds, then the record with its trigger
// keys, rewritten and copied whether or not anything changed. False when
// a read or write failed or a text is refused; the record is read before
// anything is written.
static bool save_region_actions(json_object *action, int chn, int region, uint64_t mask)
{
    const smart_event_store store = region_store(chn, region);
    regional_pcnt_event rec;
    memset(&rec, 0, sizeof rec);
    if (store.read(store.src.key, &rec) != 0)
        return false;
    rec.chnid = chn;
    if (save_region_schedules(action, store.src, mask) != 0 || smart_event_take_triggers(action, rec) < 0)
        return false;
    return save_region_params(action, store.src, mask) == 0 && store.write(store.src.key, &rec) == 0 &&
           copy_regional_pcnt_event(KXDB_PATH, &rec, region, mask) == 0;
}

// The settings of a set body into a cleared request; false when a text is
// refused.
static bool take_regional_settings(json_object *body, regional_pcnt_req &req)
{
    memset(&req, 0, sizeof req);
    if (!record_take(body, regional_fields, req, RECORD_CLEAR_ABSENT) ||
        on_cgi_get_string_from_json(body, "copyChn", req.copyChn, sizeof req.copyChn) == CGI_TEXT_REFUSED)
        return false;
    json_object *regions = cgi_json_member(body, "regional");
    for (size_t i = 0; i < REGIONAL_PCNT_REGIONS; ++i)
        if (!record_take(cgi_json_element(regions, i), region_fields, req.regional[i], RECORD_CLEAR_ABSENT))
            return false;
    return get_schedule_by_json_ipc(body, "effective", &req.effective) != CGI_TEXT_REFUSED;
}

void on_cgi_get_ipc_regional_info_cb(int count, const void *payload)
{
    page_print_record<regional_pcnt_req>(count, payload, print_regional_info);
}

int on_cgi_get_ipc_regional_info(char *arg)
{
    return video_ask_member(arg, "chnid", REQ_GET_REGIONAL_PCNT, PAGE_JSON_ERROR);
}

int on_cgi_set_ipc_regional_info(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR) ||
        !page_int_or_reply(body.get(), regional_channel, nullptr, PAGE_JSON_ERROR))
        return -1;
    regional_pcnt_req req;
    if (!take_regional_settings(body.get(), req)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    const uint64_t mask = get_channel_mask(req.copyChn);
    json_object *actions = cgi_json_member(body.get(), "action");
    for (int region = 0; region < REGIONAL_PCNT_EVENT_REGIONS; ++region) {
        json_object *action = cgi_json_element(actions, static_cast<size_t>(region));
        if (!action)
            break;
        if (!save_region_actions(action, req.chnid, region, mask)) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    page_exchange(on_video_ipc_callback, REQ_SET_REGIONAL_PCNT, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}
