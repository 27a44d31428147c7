// Licence-plate cameras: every channel's camera is a newer plate camera
// (JSON settings, type 12) that posts its results over HTTP with a stored
// password, reads plates in nine formats, supports plate recognition and
// reports its zoom idle; each set is taken (result 0). The action change
// (REQ_ANPR_EVENT_CHANGED) is a notification without an answer.
#include "anpr_records.h"
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>

// Takes a corner and a size but stores two corners: 40, 60, 380, 140 becomes start (40, 60) and
// end (420, 200). A name longer than its field is cut.
static void set_roi(anpr_roi &roi, const char *name, int x, int y, int w, int h)
{
    snprintf(roi.name, sizeof roi.name, "%s", name);
    roi.startX = x;
    roi.startY = y;
    roi.endX = x + w;
    roi.endY = y + h;
}

static void on_get_anpr_settings(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    anpr_settings_req r;
    // The record is sent as its raw bytes, so whatever is not set below must go out as zero and
    // not as stack content.
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.enable = 1;
    r.resolution_width = 1920;
    r.resolution_height = 1080;
    r.area_width = 460;
    r.area_height = 260;
    r.scene = 1;
    r.direction_enable = 1;
    r.process_mode = 1;
    r.repeat_check_time_value = 5;
    r.repeat_check_time_unit = 1;
    r.post_enable = 1;
    r.post_tcp_port = 80;
    snprintf(r.post_http_user, sizeof r.post_http_user, "%s", "lpr");
    snprintf(r.post_http_password, sizeof r.post_http_password, "%s", "post-secret");
    snprintf(r.post_http_url, sizeof r.post_http_url, "%s", "http://127.0.0.1/lpr/result");
    r.confidence = 80;
    snprintf(r.region[0], sizeof r.region[0], "%s", "Default");
    snprintf(r.cur_area, sizeof r.cur_area, "%s", "Default");
    set_roi(r.roi[0], "ROI 1", 40, 60, 380, 140);
    // Only the first region of each preset is filled, each 10 further right than the one before:
    // preset 2 runs from x 60 to 360.
    for (int p = 0; p < ANPR_PRESETS; ++p)
        set_roi(r.preset[p][0], "Preset ROI", 40 + 10 * p, 60, 300, 120);
    r.night_mode_level = 2;
    // The start hour is larger than the stop hour, so the span runs across midnight.
    r.night_mode_starthour = 18;
    r.night_mode_stophour = 6;
    r.jsonSupport = 1;
    r.aitype = 12;
    snprintf(r.normalPolygons[0].name, sizeof r.normalPolygons[0].name, "%s", "Lane 1");
    // The two lists pair up by position: (40,60), (420,60), (420,200), (40,200), the same
    // rectangle as "ROI 1" above.
    snprintf(r.normalPolygons[0].polygonX, sizeof r.normalPolygons[0].polygonX, "%s", "40,420,420,40");
    snprintf(r.normalPolygons[0].polygonY, sizeof r.normalPolygons[0].polygonY, "%s", "60,60,200,200");
    daemon_put(replies, req, r);
}

static void on_get_anpr_wildcards(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    anpr_wildcards_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.maxPlateCharNum = 10;
    for (int w = 0; w < ANPR_WILDCARDS; ++w) {
        // Only rows 0 and 1 are enabled, though each row gets a format. Row 1 reads AAA0001, whose
        // seven characters match cr_count.
        r.enable[w] = w < 2;
        r.cr_count[w] = 7;
        snprintf(r.format[w], sizeof r.format[w], "AAA%04d", w);
    }
    daemon_put(replies, req, r);
}

static void on_get_anpr_support(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The values are matched to the record's members by position, channel first, so a change in
    // the member order changes what is sent.
    const anpr_support_reply r = {daemon_request_channel(req), 1, 2};
    daemon_put(replies, req, r);
}

static void on_get_zoom_state(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    const ipc_zoom_state_reply r = {daemon_request_channel(req), 0, 1};
    daemon_put(replies, req, r);
}

// The set requests share daemon_confirm, which stores nothing: a get that follows a set still
// returns the fixed values above.
static const daemon_default anpr_defaults[] = {
    {REQ_GET_ANPR_SETTINGS, on_get_anpr_settings},
    {REQ_SET_ANPR_SETTINGS, daemon_confirm},
    {REQ_GET_ANPR_WILDCARDS, on_get_anpr_wildcards},
    {REQ_SET_ANPR_WILDCARDS, daemon_confirm},
    {REQ_GET_ANPR_SUPPORT, on_get_anpr_support},
    {REQ_GET_IPC_ZOOM_STATE, on_get_zoom_state},
};

COREDAEMON_DEFAULTS(anpr, anpr_defaults)
