// Licence-plate cameras: the recorder's actions for each plate-list mode,
// the camera's recognition settings and plate formats, and two camera
// queries (plate support, zoom state).
#include "anpr_records.h"
#include "base/web_utils.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_copy.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "video/vca.h"
#include "video/video.h"

#include <cstring>
#include <initializer_list>

// ---------------------------------------------------------------------------
// The actions of a list mode

namespace {
// The named action tables of a mode; the any-plate mode shares the visitor's.
struct anpr_mode_tables {
    // Each pair names a schedule table and then its parameter table. The three constants below are
    // filled by position and all members have the same type, so a swapped order would compile and
    // quietly mix up the actions.
    const char *white_schedule, *white_params;
    const char *warning_schedule, *warning_params;
    const char *http_schedule, *http_params;
};
} // namespace

static const anpr_mode_tables black_list_tables = {
    "lpr_black_whiteled_esche", "lpr_black_white_led_params",
    "lpr_black_warning_light_esche", "lpr_black_warning_light_params",
    "lpr_black_mode_http_notification_sche", "lpr_black_mode_http_notification_params"};
static const anpr_mode_tables white_list_tables = {
    "lpr_white_whiteled_esche", "lpr_white_white_led_params",
    "lpr_white_warning_light_esche", "lpr_white_warning_light_params",
    "lpr_white_mode_http_notification_sche", "lpr_white_mode_http_notification_params"};
// The odd spellings, such as "vistor" beside "visitor" and "esche" beside "sche", are part of the
// names handed on; changing one here alone would point the page at a different table.
static const anpr_mode_tables visitor_list_tables = {
    "lpr_vistor_whiteled_esche", "lpr_vistor_white_led_params",
    "lpr_vistor_warning_light_esche", "lpr_vistor_warning_light_params",
    "lpr_visitor_mode_http_notification_sche", "lpr_visitor_mode_http_notification_params"};

// Mode 0 is the black list and 1 the white list; both 2 and the any-plate mode -1 end up at the
// visitor tables, so a change made in one of these two shows in the other.
static const anpr_mode_tables &mode_tables(int mode)
{
    return mode == 0 ? black_list_tables : mode == 1 ? white_list_tables : visitor_list_tables;
}

// A schedule of (channel, mode): the key's id is the channel, its index the mode.
template <int (*Read)(const char *, schedule *, int, int),
          int (*Write)(const char *, const schedule *, int, int)>
static constexpr event_schedule_table anpr_kind(const char *key)
{
    // Read and Write are template arguments, so the two functions need no captures. With the key
    // {5, 1} they work on the schedule of channel 5 in mode 1.
    return {key, [](const event_key &k, schedule *s) { return Read(KXDB_PATH, s, k.id, k.index); },
            [](const event_key &k, const schedule *s) { return Write(KXDB_PATH, s, k.id, k.index); },
            nullptr};
}

// The keys and their order match the list that on_get_anpr_mode_params prints through
// add_anpr_schedules. A kind added here must be added there too, or the page could save a schedule
// that it does not get back.
static const event_schedule_table anpr_schedules[] = {
    anpr_kind<read_anpr_effective_schedule, write_anpr_effective_schedule>("effective"),
    anpr_kind<read_anpr_audible_schedule, write_anpr_audible_schedule>("audible"),
    anpr_kind<read_anpr_mail_schedule, write_anpr_mail_schedule>("email"),
    anpr_kind<read_anpr_ptz_schedule, write_anpr_ptz_schedule>("ptz"),
};

// The PTZ rows of a mode are its own type and the channel's, whatever the
// dialog's "ptzType" and "ptzChnId" say.
static event_source anpr_source(int chn, int mode)
{
    // The members are filled by position, and the result points only at static tables and names,
    // so it may be returned by value and kept. The PTZ type follows from the mode: the white list,
    // mode 1, uses PTZ_TYPE_ANPR + 1.
    const anpr_mode_tables &t = mode_tables(mode);
    return {{chn, mode},
            anpr_schedules,
            sizeof anpr_schedules / sizeof anpr_schedules[0],
            t.white_schedule,
            t.white_params,
            t.warning_schedule,
            t.warning_params,
            t.http_schedule,
            t.http_params,
            PTZ_TYPE_ANPR + mode};
}

// The record's keys of a mode's reply ("enable" is printed apart).
static constexpr record_field<anpr_event> anpr_action_fields[] = {
    RECORD_INT(anpr_event, "triAlarms", triAlarms),
    RECORD_INT(anpr_event, "interval", interval),
    RECORD_INT(anpr_event, "audioId", audioId),
    RECORD_INT(anpr_event, "email_interval", email_interval),
    RECORD_INT(anpr_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(anpr_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(anpr_event, "ptz_interval", ptz_interval),
    RECORD_INT(anpr_event, "alarmout_interval", alarmout_interval),
    RECORD_INT(anpr_event, "white_interval", white_interval),
    RECORD_INT(anpr_event, "warning_light_interval", warning_light_interval),
    RECORD_INT(anpr_event, "http_notification_interval", http_notification_interval),
    RECORD_TEXT(anpr_event, "triChannels", triChannels),
};

// The reply of a list mode: the record's keys, the four schedules, then the
// named tables and the rest.
static const char *const anpr_record_keys[] = {
    "triAlarms", "interval", "email_interval", "email_pic_enable", "tri_channels_pic",
    "ptz_interval", "alarmout_interval", "white_interval", "warning_light_interval",
    "http_notification_interval", "triChannels",
};
// Printed by a second event_print call, once the schedules are in the reply. "audioId" is a field
// of the record but stands here and not in the first list, which puts it next to "audioIdMask".
static const char *const anpr_table_keys[] = {
    "triChnAlarms", "white", "whiteInfo", "warningLight", "warningLightInfo", "httpSche",
    "httpParams", "audioId", "audioIdMask", "ptzParams",
};

// ---------------------------------------------------------------------------
// The camera's settings

static constexpr record_field<anpr_settings_req> anpr_head_fields[] = {
    RECORD_INT(anpr_settings_req, "chnid", chnid),
    RECORD_INT(anpr_settings_req, "enable", enable),
    RECORD_INT(anpr_settings_req, "resolution_width", resolution_width),
    RECORD_INT(anpr_settings_req, "resolution_height", resolution_height),
    RECORD_INT(anpr_settings_req, "area_x", area_x),
    RECORD_INT(anpr_settings_req, "area_y", area_y),
    RECORD_INT(anpr_settings_req, "area_width", area_width),
    RECORD_INT(anpr_settings_req, "area_height", area_height),
    RECORD_INT(anpr_settings_req, "day_night_mode_enable", day_night_mode_enable),
    RECORD_INT(anpr_settings_req, "scene", scene),
    RECORD_INT(anpr_settings_req, "direction_enable", direction_enable),
    RECORD_INT(anpr_settings_req, "region_enable", region_enable),
    RECORD_INT(anpr_settings_req, "roiid_enable", roiid_enable),
    RECORD_INT(anpr_settings_req, "process_mode", process_mode),
    RECORD_INT(anpr_settings_req, "repeat_check_time_value", repeat_check_time_value),
    RECORD_INT(anpr_settings_req, "repeat_check_time_unit", repeat_check_time_unit),
    RECORD_INT(anpr_settings_req, "post_enable", post_enable),
    RECORD_INT(anpr_settings_req, "post_type", post_type),
    RECORD_INT(anpr_settings_req, "post_tcp_port", post_tcp_port),
    RECORD_TEXT(anpr_settings_req, "post_http_user", post_http_user),
    RECORD_SECRET(anpr_settings_req, "post_http_password", post_http_password),
    RECORD_TEXT(anpr_settings_req, "post_http_url", post_http_url),
    RECORD_INT(anpr_settings_req, "confidence", confidence),
};

// The settings rows are split where the reply needs an array between them: "region" follows this
// group, and "roi" and "preset" follow the area group. A set reads the same rows, so a key added
// to a group works in both directions.
static constexpr record_field<anpr_settings_req> anpr_night_fields[] = {
    RECORD_INT(anpr_settings_req, "night_mode_enable", night_mode_enable),
    RECORD_INT(anpr_settings_req, "night_mode_level", night_mode_level),
    RECORD_INT(anpr_settings_req, "night_mode_starthour", night_mode_starthour),
    RECORD_INT(anpr_settings_req, "night_mode_startminute", night_mode_startminute),
    RECORD_INT(anpr_settings_req, "night_mode_stophour", night_mode_stophour),
    RECORD_INT(anpr_settings_req, "night_mode_stopminute", night_mode_stopminute),
    RECORD_INT(anpr_settings_req, "night_mode_effective_mode", night_mode_effective_mode),
};

// After "region"; in_night_mode is the camera's to report.
static constexpr record_field<anpr_settings_req> anpr_area_fields[] = {
    RECORD_TEXT(anpr_settings_req, "cur_area", cur_area),
    RECORD_INT(anpr_settings_req, "in_night_mode", in_night_mode),
};

// After "roi" and "preset"; irLedExternalSupport is the camera's to report.
static constexpr record_field<anpr_settings_req> anpr_tail_fields[] = {
    RECORD_INT(anpr_settings_req, "platecolorEnable", platecolorEnable),
    RECORD_INT(anpr_settings_req, "vehicletypeEnable", vehicletypeEnable),
    RECORD_INT(anpr_settings_req, "vehiclecolorEnable", vehiclecolorEnable),
    RECORD_INT(anpr_settings_req, "jsonSupport", jsonSupport),
    RECORD_INT(anpr_settings_req, "irLedExternalSupport", irLedExternalSupport),
    RECORD_INT(anpr_settings_req, "vehicleEnhancement", vehicleEnhancement),
    RECORD_INT(anpr_settings_req, "vehicleBrandEnable", vehicleBrandEnable),
    RECORD_INT(anpr_settings_req, "aitype", aitype),
};

// A region of interest as a set reads it and as "roi" prints it.
static constexpr record_field<anpr_roi> anpr_roi_fields[] = {
    RECORD_TEXT(anpr_roi, "name", name),
    RECORD_INT(anpr_roi, "startX", startX),
    RECORD_INT(anpr_roi, "startY", startY),
    RECORD_INT(anpr_roi, "endX", endX),
    RECORD_INT(anpr_roi, "endY", endY),
};

// "preset" prints its end row in lower case: the browser reads "endy" there.
static constexpr record_field<anpr_roi> anpr_preset_roi_fields[] = {
    RECORD_TEXT(anpr_roi, "name", name),
    RECORD_INT(anpr_roi, "startX", startX),
    RECORD_INT(anpr_roi, "startY", startY),
    RECORD_INT(anpr_roi, "endX", endX),
    RECORD_INT(anpr_roi, "endy", endY),
};

// Taken as plain text: a '%' is stored as it is.
static constexpr record_field<anpr_polygon> anpr_polygon_fields[] = {
    RECORD_TEXT(anpr_polygon, "name", name),
    RECORD_TEXT(anpr_polygon, "polygonX", polygonX),
    RECORD_TEXT(anpr_polygon, "polygonY", polygonY),
};

// The channel printed is the one in the camera's answer, not a copy of the one asked for.
static constexpr record_field<anpr_support_reply> anpr_support_fields[] = {
    RECORD_INT(anpr_support_reply, "chnid", chnid),
    RECORD_INT(anpr_support_reply, "vca_support", vca_support),
    RECORD_INT(anpr_support_reply, "vca_version", vca_version),
};

static constexpr record_field<ipc_zoom_state_reply> zoom_state_fields[] = {
    RECORD_INT(ipc_zoom_state_reply, "chnid", chnid),
    RECORD_INT(ipc_zoom_state_reply, "state", state),
    RECORD_INT(ipc_zoom_state_reply, "zoomNumber", zoomNumber),
};

// While a settings set fetches the camera's current settings, the record it
// is about to send: the reply only gives it the stored post password. Null
// while a get page prints the reply. Set before the request goes out, so
// the dispatcher's thread sees it.
static anpr_settings_req *g_anpr_pending = nullptr;

// The body's "chnid" (0-63; a missing one reads as 0) and its list mode
// "mode" (-1..2, the same).
static constexpr page_int_rule anpr_channel =
    page_member_index("chnid", PAGE_INT_OR_ZERO, ANPR_CHANNELS);
// A body without "mode" therefore means mode 0, the black list, and not the any-plate mode, which
// has to be asked for with -1.
static constexpr page_int_rule anpr_mode = {"mode", PAGE_INT_OR_ZERO, ANPR_MODE_ANY,
                                            ANPR_MODE_VISITOR};

// Sends a request that carries the channel and waits; the printer answers.
static void anpr_query(int code, int chn)
{
    // The request carries exactly four bytes, whatever the size of int. The answer is printed by
    // the callback that belongs to the request code, so callers have nothing left to write.
    const int32_t payload = chn;
    page_exchange(on_video_ipc_callback, code, &payload, sizeof payload, PAGE_JSON_ERROR);
}

// False when a text is refused.
static bool fill_anpr_wildcards(json_object *obj, int chn, anpr_wildcards_req &req)
{
    // The record goes out as raw bytes, so the clearing also covers padding and the slots for
    // which no card was sent.
    memset(&req, 0, sizeof req);
    req.chnid = chn;
    req.filter = cgi_json_member_int(obj, "filter");
    req.maxPlateCharNum = cgi_json_member_int(obj, "maxPlateCharNum");
    json_object *cards = cgi_json_member(obj, "wildcards");
    // Runs over the slots of the record and not over the array sent: missing cards stay zero, and
    // cards beyond ANPR_WILDCARDS are ignored.
    for (size_t w = 0; w < ANPR_WILDCARDS; ++w) {
        json_object *card = cgi_json_element(cards, w);
        if (!card)
            continue;
        req.enable[w] = cgi_json_member_int(card, "enable");
        req.cr_count[w] = cgi_json_member_int(card, "cr_count");
        // A refused text leaves the record half filled, so a caller must drop it on false and not
        // send it.
        if (!page_string_in(card, "format", PAGE_STRING_ANY, PAGE_CUT_LONG, req.format[w]))
            return false;
    }
    return true;
}

// The camera's answer to the formats that go out with the settings: not
// this page's reply, which is the settings' own. Dropped, so that an answer
// that comes before the link closes prints nothing.
static int drop_format_reply(int, const uint32_t *, const void *)
{
    return 0;
}

// The set's "formatData" into `req`, which goes to the camera first,
// unawaited: 1 when it names a channel, 0 when it is skipped, -1 when a text
// is refused.
static int take_anpr_format_data(json_object *format, anpr_wildcards_req &req)
{
    // The formats carry a "chnid" of their own, which is used in place of the channel of the
    // settings around them. A missing "formatData" is not an object and is skipped; `req` then
    // stays unfilled and may be read only when the result is 1.
    int chn;
    if (!json_object_is_type(format, json_type_object) || !page_int_in(format, anpr_channel, &chn))
        return 0;
    return fill_anpr_wildcards(format, chn, req) ? 1 : -1;
}

// False when a text is refused.
static bool fill_anpr_settings(json_object *body, int chn, anpr_settings_req &req)
{
    // Builds the whole record from the body alone. RECORD_CLEAR_ABSENT and the clearing here mean
    // that a key left out is sent as zero or empty and does not keep the camera's present value;
    // only the post password is looked after later, by keep_camera_post_password.
    memset(&req, 0, sizeof req);
    if (!record_take(body, anpr_head_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body, anpr_night_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body, anpr_area_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body, anpr_tail_fields, req, RECORD_CLEAR_ABSENT))
        return false;
    // Must follow the reads above: the head rows contain "chnid" too and would put the body's raw
    // number over the checked channel.
    req.chnid = chn;
    // The area and tail rows accept this field and the next from the body, although both are the
    // camera's to report. They are cleared after the reads so that what a page echoes back is not
    // sent.
    req.in_night_mode = 0;
    req.irLedExternalSupport = 0;
    json_object *regions = cgi_json_member(body, "region");
    // As with the wildcards, the record's slots set the number of rounds here and in the loops
    // below, so surplus elements are ignored.
    for (size_t i = 0; i < ANPR_REGIONS; ++i)
        if (!page_string_of(cgi_json_element(regions, i), PAGE_STRING_ANY, PAGE_CUT_LONG, req.region[i]))
            return false;
    json_object *rois = cgi_json_member(body, "roi");
    for (size_t r = 0; r < ANPR_ROIS; ++r)
        if (!record_take(cgi_json_element(rois, r), anpr_roi_fields, req.roi[r], RECORD_CLEAR_ABSENT))
            return false;
    json_object *presets = cgi_json_member(body, "preset");
    // "preset" is an array of arrays, one list of regions for each preset. It is read with the
    // rows of "roi", so a set has to send "endY" here, although the reply prints "endy".
    for (size_t p = 0; p < ANPR_PRESETS; ++p) {
        json_object *preset = cgi_json_element(presets, p);
        for (size_t j = 0; j < ANPR_ROIS; ++j)
            if (!record_take(cgi_json_element(preset, j), anpr_roi_fields, req.preset[p][j], RECORD_CLEAR_ABSENT))
                return false;
    }
    json_object *polygons = cgi_json_member(body, "normalPolygons");
    // jsonSupport and aitype are the values just read from the body by the tail rows, so this test
    // has to stay below them. When it fails, polygons in the body are passed over without an error
    // and the slots stay zero.
    if (req.jsonSupport != 0 && on_cgi_is_kx_lpr(req.aitype) && polygons)
        for (size_t k = 0; k < ANPR_POLYGONS; ++k)
            if (!record_take(cgi_json_element(polygons, k), anpr_polygon_fields, req.normalPolygons[k],
                             RECORD_CLEAR_ABSENT))
                return false;
    return true;
}

// An empty post password keeps the camera's: the camera's current settings
// give their stored one. False when they did not come as a whole record.
static bool keep_camera_post_password(anpr_settings_req &req)
{
    // Hands the record to on_get_anpr_settings_cb, which fills in the password on the dispatcher's
    // thread while this call waits in page_exchange. The record must therefore outlive the
    // exchange.
    g_anpr_pending = &req;
    const int32_t payload = req.chnid;
    // No error text is given here because the caller writes the error reply itself when this
    // returns false; a second one would spoil the answer.
    const int done = page_exchange(on_video_ipc_callback, REQ_GET_ANPR_SETTINGS, &payload,
                                   sizeof payload, PAGE_NO_ANSWER);
    // The record is a local of the caller, so a pointer left behind would dangle, and a later get
    // would be swallowed instead of printed.
    g_anpr_pending = nullptr;
    return done != 0;
}

// Prints each slot, unused ones included, so the position in the array stays the slot number. The
// row list is passed in because "roi" and "preset" differ in one key; its type fixes it at five
// rows, so both lists must grow together. The caller owns the array until it adds it to another
// object.
static json_object *anpr_rois_json(const anpr_roi (&rois)[ANPR_ROIS],
                                   const record_field<anpr_roi> (&rows)[5])
{
    json_object *arr = json_object_new_array();
    for (const anpr_roi &roi : rois) {
        json_object *o = json_object_new_object();
        record_print(o, rows, roi);
        json_object_array_add(arr, o);
    }
    return arr;
}

// Prints the record in the order the groups of rows are laid out for, with the arrays placed
// between them. Added arrays belong to the object, so the caller has only the returned object to
// release.
static json_object *anpr_settings_json(const anpr_settings_req &r)
{
    json_object *obj = json_object_new_object();
    record_print(obj, anpr_head_fields, r);
    record_print(obj, anpr_night_fields, r);
    json_object *regions = json_object_new_array();
    for (const auto &region : r.region)
        json_object_array_add(regions, json_field(region));
    json_object_object_add(obj, "region", regions);
    record_print(obj, anpr_area_fields, r);
    json_object_object_add(obj, "roi", anpr_rois_json(r.roi, anpr_roi_fields));
    json_object *presets = json_object_new_array();
    for (const auto &preset : r.preset)
        json_object_array_add(presets, anpr_rois_json(preset, anpr_preset_roi_fields));
    json_object_object_add(obj, "preset", presets);
    record_print(obj, anpr_tail_fields, r);
    // The same condition as in fill_anpr_settings, here on the camera's own values. When it does
    // not hold, the key is missing altogether and not an empty array.
    if (r.jsonSupport != 0 && on_cgi_is_kx_lpr(r.aitype)) {
        json_object *polygons = json_object_new_array();
        for (const anpr_polygon &poly : r.normalPolygons) {
            json_object *o = json_object_new_object();
            record_print(o, anpr_polygon_fields, poly);
            json_object_array_add(polygons, o);
        }
        json_object_object_add(obj, "normalPolygons", polygons);
    }
    return obj;
}

// Reads one schedule by its number: 0 audible, 1 mail, 2 PTZ, 3 effective. These numbers are not
// positions in anpr_schedules, where the effective schedule comes first. The result is a new
// object owned by the caller, or null when the read failed.
json_object *get_anpr_schedule(int channel, int mode, int kind)
{
    schedule s;
    // Cleared before the read, so that whatever the database does not fill is printed as zero and
    // not as leftover stack content.
    memset(&s, 0, sizeof s);
    int rc = 0;
    switch (kind) {
    case 0:
        rc = read_anpr_audible_schedule(KXDB_PATH, &s, channel, mode);
        break;
    case 1:
        rc = read_anpr_mail_schedule(KXDB_PATH, &s, channel, mode);
        break;
    case 2:
        rc = read_anpr_ptz_schedule(KXDB_PATH, &s, channel, mode);
        break;
    case 3:
        rc = read_anpr_effective_schedule(KXDB_PATH, &s, channel, mode);
        break;
    default:
        // Another kind reads nothing and leaves rc at 0, so it is not treated as a read error.
        break;
    }
    return kxdb_cleared_if_absent(rc) == 0 ? get_schedule_json_object(&s) : nullptr;
}

namespace {
// Pairs a number of get_anpr_schedule with the key it is printed under; the order of a caller's
// list becomes the order of the keys.
struct anpr_schedule_key {
    int kind;   // of get_anpr_schedule
    const char *key;
};
} // namespace

// Adds the schedules of (chn, mode) under their keys, in order; false at the
// first that cannot be read.
static bool add_anpr_schedules(json_object *obj, int chn, int mode,
                               std::initializer_list<anpr_schedule_key> schedules)
{
    // Schedules added before a failure stay in `obj`, so the callers give up the whole object and
    // answer with an error.
    for (const anpr_schedule_key &s : schedules) {
        json_object *value = get_anpr_schedule(chn, mode, s.kind);
        if (!value)
            return false;
        // The value belongs to `obj` from here on and must not be released separately.
        json_object_object_add(obj, s.key, value);
    }
    return true;
}

// Stores the dialog's tables and PTZ rows, but puts the triggers only into `record`; writing that
// is left to the caller. Returns the number of changes that call for it, -1 on failure, and 0
// without a dialog or with a mode or channel out of range.
int save_anpr_dialog_data(json_object *dialog, anpr_event *record, int mode, int channel)
{
    if (!dialog || !record || anpr_mode_index(mode) < 0 || channel < 0 || channel >= ANPR_CHANNELS)
        return 0;
    const event_source src = anpr_source(channel, mode);
    // The smart-event dialog's steps, over the record the caller holds.
    const int ptz = event_save_tables(dialog, src) == 0 ? event_save_ptz(dialog, src) : -1;
    // Each step runs only if the one before succeeded. Saved tables add nothing to the sum, so a
    // dialog with schedules alone can return 0 although something was stored; 2 from the triggers
    // and 1 from PTZ give 3.
    const int triggers = ptz < 0 ? -1 : smart_event_take_triggers(dialog, *record);
    return triggers < 0 ? -1 : triggers + ptz;
}

int on_get_anpr_mode_params(char *arg)
{
    JsonPtr body;
    int chn = 0, mode = 0;
    // The two readers have already answered when they fail, so nothing is written here; a second
    // reply would follow the first.
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR) ||
        !page_int_or_reply(body.get(), anpr_mode, &mode, PAGE_JSON_ERROR))
        return -1;
    body.reset();
    JsonPtr obj(json_object_new_object());
    cgi_json_add_int(obj.get(), "chnid", chn);
    cgi_json_add_int(obj.get(), "mode", mode);
    // The any-plate mode has no action record in this reply: it gets the channel, the mode and its
    // effective schedule. Its actions are set along with the camera's settings.
    if (mode == ANPR_MODE_ANY) {
        if (!add_anpr_schedules(obj.get(), chn, mode, {{3, "effective"}})) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        reply_json(obj.get());
        return 0;
    }
    anpr_event rec;
    memset(&rec, 0, sizeof rec);
    if (read_anpr_event(KXDB_PATH, &rec, chn, mode) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    const event_source src = anpr_source(chn, mode);
    cgi_json_add_int(obj.get(), "enable", rec.enable);
    // Three calls keep the keys in the order of the reply: record fields, schedules, named tables.
    // Nothing is sent until all three have succeeded, so a failure produces the error alone and no
    // partial object.
    if (event_print(obj.get(), anpr_record_keys, src, anpr_action_fields, rec) != 0 ||
        !add_anpr_schedules(obj.get(), chn, mode, {{3, "effective"}, {0, "audible"}, {1, "email"}, {2, "ptz"}}) ||
        event_print(obj.get(), anpr_table_keys, src, anpr_action_fields, rec) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    reply_json(obj.get());
    return 0;
}

int on_set_anpr_mode_params(char *arg)
{
    JsonPtr body;
    int chn = 0, mode = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR) ||
        !page_int_or_reply(body.get(), anpr_mode, &mode, PAGE_JSON_ERROR))
        return -1;
    anpr_event rec;
    memset(&rec, 0, sizeof rec);
    // Starts from the stored record, so fields that the body does not mention keep their values
    // through the write below.
    if (read_anpr_event(KXDB_PATH, &rec, chn, mode) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // write_anpr_event is given the mode but no channel, so the record itself has to say which
    // channel it belongs to.
    rec.chnid = chn;
    int changes = save_anpr_dialog_data(cgi_json_member(body.get(), "dialog"), &rec, mode, chn);
    // "enable" counts as a change by being present, whatever its value. A body with "enable" and
    // no dialog gives 0 + 1 = 1, so the record is written; without the key the stored state stays.
    if (changes >= 0 && cgi_json_member(body.get(), "enable")) {
        rec.enable = cgi_json_member_int(body.get(), "enable");
        ++changes;
    }
    // The record is written only for counted changes, but page_store runs even at 0, because the
    // dialog's tables may have been saved without being counted.
    if (changes < 0 || (changes > 0 && write_anpr_event(KXDB_PATH, &rec, mode) != 0) || !page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Sent only after the store succeeded, so whoever acts on the notice finds the new values in
    // the database.
    const anpr_event_changed changed = {chn, mode};
    page_notify(on_video_ipc_callback, REQ_ANPR_EVENT_CHANGED, &changed, sizeof changed);
    reply_ok();
    return 0;
}

int on_get_anpr_settings(char *arg)
{
    JsonPtr body;
    int chn = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    body.reset();
    // Goes out while g_anpr_pending is null, so on_get_anpr_settings_cb prints the record as the
    // reply.
    anpr_query(REQ_GET_ANPR_SETTINGS, chn);
    return 0;
}

int on_set_anpr_settings(char *arg)
{
    JsonPtr body;
    int chn = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    // A set that keeps the camera's password sends the settings it fetched:
    // no other set may reach the camera between the fetch and the set.
    page_copy_lock lock("anpr_settings");
    // The lock object lives to the end of the function, so the lock also covers the final exchange
    // with the camera.
    if (!lock.held()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Everything sent is read before anything is stored.
    anpr_wildcards_req format;
    // Kept apart from `format` because the two go out as separate requests: the formats as a
    // notice, this record as an exchange whose result is the page's reply.
    anpr_settings_req req;
    const int has_format = take_anpr_format_data(cgi_json_member(body.get(), "formatData"), format);
    // The any-plate actions are stored first: a failing camera leaves them.
    anpr_event rec;
    memset(&rec, 0, sizeof rec);
    // The tests run from left to right: a refused format text or setting ends the request before
    // the database is read, and `rec` is used further down only after a successful read.
    if (has_format < 0 || !fill_anpr_settings(body.get(), chn, req) ||
        read_anpr_event(KXDB_PATH, &rec, chn, ANPR_MODE_ANY) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    rec.chnid = chn;
    // The dialog is saved under the any-plate mode, so its light and HTTP actions go to the
    // visitor tables, as mode_tables decides.
    const int changes = save_anpr_dialog_data(cgi_json_member(body.get(), "dialog"), &rec, ANPR_MODE_ANY, chn);
    if (changes < 0 || (changes > 0 && write_anpr_event(KXDB_PATH, &rec, ANPR_MODE_ANY) != 0)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The formats go to the camera first, unawaited.
    if (has_format > 0)
        page_notify(drop_format_reply, REQ_SET_ANPR_WILDCARDS, &format, sizeof format);
    // Both records hold copies of the texts, so the body can be released before the waits for the
    // camera.
    body.reset();
    // Without the camera's password the set would clear it.
    if (req.post_http_password[0] == '\0' && !keep_camera_post_password(req)) {
        // At this point the actions are stored and the formats are on their way; the error says
        // that the settings themselves were not sent.
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // The reply to the page comes from on_set_anpr_settings_cb, which prints the camera's result.
    page_exchange(on_video_ipc_callback, REQ_SET_ANPR_SETTINGS, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

int on_get_anpr_support_anpr(char *arg)
{
    JsonPtr body;
    int chn = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    body.reset();
    anpr_query(REQ_GET_ANPR_SUPPORT, chn);
    return 0;
}

int on_get_ipc_zoom_state(char *arg)
{
    JsonPtr body;
    int chn = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    body.reset();
    // Shares the channel rule and the query helper with the plate pages, though zoom has nothing
    // to do with plates; on_get_ipc_zoom_state_cb prints the answer.
    anpr_query(REQ_GET_IPC_ZOOM_STATE, chn);
    return 0;
}

int on_get_ipc_anpr_wildcards(char *arg)
{
    JsonPtr body;
    int chn = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    body.reset();
    // The answer comes back in the same record type that a set sends, anpr_wildcards_req.
    anpr_query(REQ_GET_ANPR_WILDCARDS, chn);
    return 0;
}

int on_set_ipc_anpr_wildcards(char *arg)
{
    JsonPtr body;
    int chn = 0;
    if (!page_body_int_or_reply(arg, body, anpr_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    anpr_wildcards_req req;
    // Here the formats are the request itself, so the channel is the one already checked in the
    // body and the camera's result is awaited, unlike the formats sent along with the settings.
    if (!fill_anpr_wildcards(body.get(), chn, req)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    body.reset();
    page_exchange(on_video_ipc_callback, REQ_SET_ANPR_WILDCARDS, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_get_anpr_settings_cb(int count, const void *payload)
{
    page_print_record<anpr_settings_req>(count, payload, [](const anpr_settings_req &r) {
        // Serves two requests: for a get page it prints the settings; while a set waits in
        // keep_camera_post_password it only takes the password over. Nothing may be printed in the
        // second case, as the page's one reply is the result of the set that follows.
        if (anpr_settings_req *pending = g_anpr_pending) {
            // Only the password is copied; the other fields of the pending record are the page's
            // new values and must not be replaced by the camera's old ones.
            copy_field(pending->post_http_password, field_text(r.post_http_password).c_str());
            return;
        }
        JsonPtr obj(anpr_settings_json(r));
        reply_json(obj.get());
    });
}

// The page's name for the shared printer of a set's result.
void on_set_anpr_settings_cb(int count, const void *payload)
{
    on_vca_set_result_cb(count, payload);
}

void on_get_anpr_support_anpr_cb(int count, const void *payload)
{
    page_print_record<anpr_support_reply>(count, payload, [](const anpr_support_reply &r) {
        // The answer is flat, so the row list is the whole reply; a key added to
        // anpr_support_fields appears here without further code.
        page_reply_record(anpr_support_fields, r);
    });
}

void on_get_ipc_zoom_state_cb(int count, const void *payload)
{
    page_print_record<ipc_zoom_state_reply>(count, payload, [](const ipc_zoom_state_reply &r) {
        page_reply_record(zoom_state_fields, r);
    });
}

void on_get_ipc_anpr_wildcards_cb(int count, const void *payload)
{
    page_print_record<anpr_wildcards_req>(count, payload, [](const anpr_wildcards_req &r) {
        // The keys are the ones fill_anpr_wildcards reads, so a page can send back what it got. A
        // key renamed on one side only would be read as zero or empty on the next set.
        JsonPtr obj(json_object_new_object());
        cgi_json_add_int(obj.get(), "chnid", r.chnid);
        cgi_json_add_int(obj.get(), "filter", r.filter);
        cgi_json_add_int(obj.get(), "maxPlateCharNum", r.maxPlateCharNum);
        json_object *cards = json_object_new_array();
        // Unused slots are printed too, since a card is matched to its slot by its position alone;
        // leaving one out would move the cards behind it on the next set.
        for (size_t w = 0; w < ANPR_WILDCARDS; ++w) {
            json_object *card = json_object_new_object();
            cgi_json_add_int(card, "enable", r.enable[w]);
            cgi_json_add_int(card, "cr_count", r.cr_count[w]);
            json_object_object_add(card, "format", json_field(r.format[w]));
            json_object_array_add(cards, card);
        }
        json_object_object_add(obj.get(), "wildcards", cards);
        reply_json(obj.get());
    });
}

// The page's name for the shared printer of a set's result.
void on_set_ipc_anpr_wildcards_cb(int count, const void *payload)
{
    on_vca_set_result_cb(count, payload);
}
