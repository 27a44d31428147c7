// Steering a PTZ camera: moves, presets, patterns, zoom, the camera's speed,
// and reading back the presets, tours and patterns it holds.
#include "ptz/ptz.h"

#include "access/access.h"
#include "base/text_field.h"
#include "camera_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "nvr_limits.h"
#include "page/ipc_param.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "ptz_records.h"
#include "req_codes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

// Turns the JSON bodies of the steering pages into records for the daemon, and the daemon's
// replies into JSON or text. A handler reads the body, fills a local record and then takes one of
// two paths. A notify does not wait, so the handler itself answers "OK"; an exchange leaves the
// answer to the reply that comes through on_ptz_ipc_callback. Moves and fisheye presets use both,
// the notify first, and only the exchange answers. Where a request is logged, the entry comes
// last. No state is kept between requests.
#define PTZ_HTTP_NAME "vsetting.html"
// These are the action numbers that the code itself tests or sends; the command and preset pages
// pass other actions on to the daemon as they came.
#define PTZ_ACTION_AUTO_FOCUS 12
#define PTZ_ACTION_FOCUS 21
#define PTZ_ACTION_SET_PRESET 22
#define PTZ_FISHEYE 1
// Both lengths leave out the final NUL, so the buffers that take the names are one byte larger.
#define PTZ_NAME_MAX 30
#define PTZ_FISHEYE_NAME_MAX 31

// "channelId" present, below the recorder's camera count and below
// NVR_MAX_CHANNELS; false too when the count cannot be read.
static bool valid_channel(json_object *req)
{
    int limit = 0;
    // The clamp keeps the bound usable whatever count is stored: a count of 16 lets channels 0 to
    // 15 pass, a count above NVR_MAX_CHANNELS is cut to it, and a negative one becomes 0, which
    // lets no channel pass.
    return kxdb_param_int("max_cameras", 32, &limit) == 0 &&
           page_int_in(req, page_member_index("channelId", PAGE_INT_PRESENT,
                                              std::clamp(limit, 0, NVR_MAX_CHANNELS)));
}

int check_ptz_cmd_info(json_object *req)
{
    // A move needs only its channel and action. on_send_ptz_cmd runs this before it builds the
    // record, so its access check gets a channel already in range.
    return valid_channel(req) && page_int_in(req, {"action", PAGE_INT_PRESENT, 0, INT_MAX}) ? 0 : -1;
}

int check_preset_info(json_object *req)
{
    // The bounds of a rule are inclusive, so a "presetId" equal to PTZ_PRESETS still passes.
    if (!valid_channel(req) || !page_int_in(req, {"presetId", PAGE_INT_PRESENT, 0, PTZ_PRESETS}))
        return -1;
    // All four speeds must be present even for an action that makes no use of them. With INT_MAX
    // as the upper bound, only a missing or negative value fails.
    for (const char *key : {"action", "panSpeed", "tiltSpeed", "zoomSpeed", "focusSpeed"})
        if (!page_int_in(req, {key, PAGE_INT_PRESENT, 0, INT_MAX}))
            return -1;
    return 0;
}

// The command record of the body's channel, action, speeds and fisheye view.
static ptz_cmd_req take_ptz_cmd(json_object *req)
{
    ptz_cmd_req cmd;
    // The record is sent as raw bytes, so all of it is cleared: id and name are not set here and
    // stay zero unless on_preset_op fills them.
    memset(&cmd, 0, sizeof cmd);
    cmd.chn = cgi_json_member_int(req, "channelId");
    cmd.action = cgi_json_member_int(req, "action");
    cmd.panSpeed = cgi_json_member_int(req, "panSpeed");
    cmd.tiltSpeed = cgi_json_member_int(req, "tiltSpeed");
    cmd.zoomSpeed = cgi_json_member_int(req, "zoomSpeed");
    cmd.focusSpeed = cgi_json_member_int(req, "focusSpeed");
    cmd.fisheyeType = cgi_json_member_int(req, "fisheyeType");
    cmd.streamId = cgi_json_member_int(req, "streamId");
    return cmd;
}

// Sets one PTZ value on the camera and answers "OK" from its reply, or
// "CGI ERROR" when the camera does not answer.
static void set_camera_value(int chn, const char *key, const char *value)
{
    camera_http_param_req param;
    cgi_fill_ipc_param(param, chn, "", PTZ_HTTP_NAME, key, value, false);
    // This exchange gives the page its answer, so a caller must not call reply_ok as well.
    page_exchange(on_ptz_ipc_callback, REQ_SET_IPC_PARAM, &param, sizeof param, PAGE_TEXT_ERROR);
}

// The camera's speed is one below the page's, and at least 1.
static void set_camera_speed(int chn, int speed)
{
    char value[16];
    // Page speeds up to 2 all give 1, 3 gives 2 and 64 gives 63. Testing before subtracting also
    // keeps the smallest int from overflowing.
    snprintf(value, sizeof value, "%d", speed <= 2 ? 1 : speed - 1);
    set_camera_value(chn, "ptzspeed", value);
}

// Most pages pass the channel to the daemon unchecked, as the camera decides;
// the largest int then logs wrapped instead of overflowing.
void ptz_log(int parameter, int chn)
{
    // The sum is made in unsigned arithmetic, where wrapping is defined: 0 gives 1, -1 gives 0,
    // and 2147483647 gives -2147483648.
    page_log(on_ptz_ipc_callback, OP_LOG_PTZ, parameter,
             static_cast<int>(static_cast<uint32_t>(chn) + 1u));
}

int ptz_notify_ok(int code, const void *cmd, size_t size, int parameter, int chn)
{
    // The command leaves before the answer and nothing is waited for, so "OK" means that it was
    // handed over, not that the camera carried it out.
    page_notify(on_ptz_ipc_callback, code, cmd, static_cast<int>(size));
    reply_ok();
    ptz_log(parameter, chn);
    return 0;
}

// A move sends the command, for some focus requests a second command, and last the camera's speed.
// That last message is an exchange and answers the page, so there is no reply_ok here.
int on_send_ptz_cmd(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_ptz_cmd_info(req.get()) != 0)
        return -1;
    ptz_cmd_req cmd = take_ptz_cmd(req.get());
    if (!cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, cmd.chn))
        return -1;
    page_notify(on_ptz_ipc_callback, REQ_PTZ_COMMAND, &cmd, sizeof cmd);
    // A focus action with "isAutoFocus" 1 sends the same record twice, first with action 21 and
    // then with 12; channel and speeds stay the same.
    if (cmd.action == PTZ_ACTION_FOCUS && cgi_json_member_int(req.get(), "isAutoFocus") == 1) {
        cmd.action = PTZ_ACTION_AUTO_FOCUS;
        page_notify(on_ptz_ipc_callback, REQ_PTZ_COMMAND, &cmd, sizeof cmd);
    }
    // The pan speed alone decides the camera's speed: a "panSpeed" of 5 sets "ptzspeed" to 4.
    set_camera_speed(cmd.chn, cmd.panSpeed);
    ptz_log(OP_LOG_PARAM_GENERAL, cmd.chn);
    return 0;
}

int on_set_ipc_speed(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    const int chn = cgi_json_member_int(req.get(), "chn");
    // The key is "Speed" with a capital letter. The exchange inside answers the page, so only the
    // log entry is left to do.
    set_camera_speed(chn, cgi_json_member_int(req.get(), "Speed"));
    ptz_log(OP_LOG_PARAM_PTZ_SETTING, chn);
    return 0;
}

int on_preset_op(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_preset_info(req.get()) != 0)
        return -1;
    ptz_cmd_req cmd = take_ptz_cmd(req.get());
    cmd.id = cgi_json_member_int(req.get(), "presetId");
    char name[PTZ_FISHEYE_NAME_MAX + 1] = "";
    // The name is read only when a preset is stored; for other actions both copies stay empty. It
    // is read twice because the daemon's record takes up to 30 bytes and the fisheye text up to
    // 31. A refusal of either ends the request before anything is sent.
    if (cmd.action == PTZ_ACTION_SET_PRESET &&
        (on_cgi_get_string_from_json(req.get(), "name", cmd.name, PTZ_NAME_MAX + 1) == CGI_TEXT_REFUSED ||
         on_cgi_get_string_from_json(req.get(), "name", name, sizeof name) == CGI_TEXT_REFUSED))
        return -1;
    page_notify(on_ptz_ipc_callback, REQ_PTZ_PRESET, &cmd, sizeof cmd);
    // Each branch answers once: the fisheye one through the exchange, the other with reply_ok.
    if (cmd.fisheyeType == PTZ_FISHEYE && cmd.action == PTZ_ACTION_SET_PRESET) {
        char value[sizeof camera_http_param_req::value];
        // Stream 1, preset 3 and the name Gate give "1:3:Gate". The buffer has the size of the
        // record's value field, so snprintf cuts a longer text to what the field can hold.
        snprintf(value, sizeof value, "%d:%d:%s", cmd.streamId, cmd.id, name);
        set_camera_value(cmd.chn, "ipncptz=setfishpreset", value);
    } else {
        reply_ok();
    }
    ptz_log(OP_LOG_PARAM_PTZ_SETTING, cmd.chn);
    return 0;
}

// The daemon's command number of a pattern action of the page.
static int pattern_command(int action)
{
    // The page's action is the index: 0 gives 26, 1 gives 21, 2 gives 25, 3 gives 27 and 4 gives
    // 40. Other actions give 0 without touching the table, and the 5 below must follow its length.
    static const int commands[] = {26, 21, 25, 27, 40};
    return action >= 0 && action < 5 ? commands[action] : 0;
}

int on_set_ptz_pattern(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    ptz_cmd_req cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.chn = cgi_json_member_int(req.get(), "chn");
    cmd.action = pattern_command(cgi_json_member_int(req.get(), "action"));
    // The pattern number travels in id, the field that holds the preset number in on_preset_op.
    cmd.id = cgi_json_member_int(req.get(), "tourid");
    return ptz_notify_ok(REQ_PTZ_PATTERN, &cmd, sizeof cmd, OP_LOG_PARAM_PTZ_SETTING, cmd.chn);
}

int on_set_ptz_preset_call(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    ptz_preset_call_req call = {cgi_json_member_int(req.get(), "channelId"),
                                cgi_json_member_int(req.get(), "action")};
    // The right is checked before ptz_notify_ok, which sends at once and leaves no later point to
    // stop the command.
    if (!cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, call.channelId))
        return -1;
    return ptz_notify_ok(REQ_PTZ_PRESET_CALL, &call, sizeof call, OP_LOG_PARAM_GENERAL,
                         call.channelId);
}

int on_set_ptz_zomm(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    // The braces fill the record by position: channel, zoom, zoom speed.
    ptz_zoom_req zoom = {cgi_json_member_int(req.get(), "camId"), cgi_json_member_int(req.get(), "Zoom"),
                         cgi_json_member_int(req.get(), "ZoomSpeed")};
    if (!cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, zoom.camId))
        return -1;
    return ptz_notify_ok(REQ_PTZ_ZOOM, &zoom, sizeof zoom, OP_LOG_PARAM_GENERAL, zoom.camId);
}

int on_get_ptz_info(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    const int chn = cgi_json_member_int(req.get(), "chn");
    // A fisheye view is named by channel and stream, so it needs a record of two numbers, while
    // the other request is the bare channel. A "fisheyeType" other than 0 takes this branch, not
    // just PTZ_FISHEYE.
    if (cgi_json_member_int(req.get(), "fisheyeType") != 0) {
        ptz_fisheye_info_req info = {chn, cgi_json_member_int(req.get(), "streamId")};
        page_exchange(on_ptz_ipc_callback, REQ_GET_FISHEYE_PTZ_INFO, &info, sizeof info, PAGE_JSON_ERROR);
    } else {
        page_exchange(on_ptz_ipc_callback, REQ_GET_PTZ_INFO, &chn, sizeof chn, PAGE_JSON_ERROR);
    }
    return 0;
}

// A tour's points up to its first unused one.
static json_object *tour_points(const ptz_tour_info &tour)
{
    // Preset numbers 5, 9, 0, 7 give two points, as the loop ends at the 0 and does not reach the
    // 7. The caller must hand the returned array to a parent, since nothing here frees it.
    json_object *points = json_object_new_array();
    for (int i = 0; i < PTZ_TOUR_POINTS && tour.preset_id[i] > 0; ++i) {
        json_object *point = json_object_new_object();
        cgi_json_add_int(point, "preset_id", tour.preset_id[i]);
        cgi_json_add_int(point, "speed", tour.speed[i]);
        cgi_json_add_int(point, "timeout", tour.timeout[i]);
        json_object_array_add(points, point);
    }
    return points;
}

static json_object *int_array(const int32_t *values, int n)
{
    // The length cannot be checked here, so n must not exceed the array behind values; the 5 and 8
    // passed below have to follow the reply record.
    json_object *arr = json_object_new_array();
    for (int i = 0; i < n; ++i)
        json_object_array_add(arr, json_object_new_int(values[i]));
    return arr;
}

void on_ptz_reply_info(int count, const void *payload)
{
    page_print_record<ptz_info_reply>(count, payload, [](const ptz_info_reply &r) {
        // Only the root is owned by a JsonPtr. Adding a child to its parent passes the reference
        // on, so freeing the root frees the whole tree, and a child must not be released
        // separately.
        JsonPtr reply(json_object_new_object());
        cgi_json_add_text(reply.get(), "status", "OK");
        json_object *presets = json_object_new_array();
        // Disabled presets are printed too: an entry carries no number, so the page can tell a
        // preset only by its position.
        for (const ptz_preset_info &p : r.preset) {
            json_object *preset = json_object_new_object();
            cgi_json_add_int(preset, "enable", p.enable);
            json_object_object_add(preset, "name", json_field(p.name));
            json_object_array_add(presets, preset);
        }
        json_object_object_add(reply.get(), "PRESET", presets);
        json_object *tours = json_object_new_array();
        // A tour without points still adds an empty array, which keeps the later tours at their
        // positions.
        for (const ptz_tour_info &t : r.tour)
            json_object_array_add(tours, tour_points(t));
        json_object_object_add(reply.get(), "TOUR", tours);
        json_object *patterns = json_object_new_array();
        for (int32_t enable : r.enable) {
            json_object *pattern = json_object_new_object();
            cgi_json_add_int(pattern, "enable", enable);
            json_object_array_add(patterns, pattern);
        }
        json_object_object_add(reply.get(), "PATTERN", patterns);
        json_object_object_add(reply.get(), "autoscan_status", int_array(r.autoscan_status, 5));
        json_object *status = json_object_new_array();
        for (const auto &row : r.tour_status)
            json_object_array_add(status, int_array(row, 8));
        json_object_object_add(reply.get(), "tour_status", status);
        reply_json(reply.get());
    });
}

// The command has gone out before the camera's speed is set: a camera that
// refuses the speed still moves, so any reply is "OK".
void on_set_ipc_common_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t) { reply_ok(); });
}

int on_get_ptzsupport_info(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    const int cam = cgi_json_member_int(req.get(), "camId");
    page_exchange(on_ptz_ipc_callback, REQ_GET_PTZ_SUPPORT, &cam, sizeof cam, PAGE_TEXT_ERROR);
    return 0;
}

void on_ip_ptzsupport_cb(int count, const void *payload)
{
    // Only -1 is told apart; 0, 1 or another value all reach the page as "0".
    page_print_record<int32_t>(count, payload,
                               [](int32_t support) { reply_text(support == -1 ? "-1" : "0"); });
}
