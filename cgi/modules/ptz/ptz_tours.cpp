// PTZ tours: the stored tours of a channel, the tours of a fisheye stream,
// and tour start and stop.
#include "ptz/ptz.h"

#include "access/access.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "ptz_records.h"
#include "req_codes.h"

#include <algorithm>
#include <cstring>

// The body's "tourid", one of the 8 tours, and its "chn", a stored channel
// row. A body without them gets no answer.
static constexpr page_int_rule tour_number = {"tourid", PAGE_INT_PRESENT, 1, PTZ_TOURS};
static constexpr page_int_rule tour_channel =
    page_member_index("chn", PAGE_INT_PRESENT, PTZ_TOUR_ROWS);

// The points of "path" that the tour takes: "rowsize" of them, at most 48
// and at most as many as "path" holds.
static int taken_points(json_object *req)
{
    const int rowsize = std::clamp(cgi_json_member_int(req, "rowsize"), 0, PTZ_TOUR_POINTS);
    const size_t held = cgi_json_length(cgi_json_member(req, "path"));
    return static_cast<int>(std::min(static_cast<size_t>(rowsize), held));
}

// Point i of the body's "path".
static ptz_tour_point path_point(json_object *req, int i)
{
    json_object *p = cgi_json_element(cgi_json_member(req, "path"), static_cast<size_t>(i));
    return {cgi_json_member_int(p, "preset"), cgi_json_member_int(p, "time"),
            cgi_json_member_int(p, "speed")};
}

// The body of a stored tour's page: its channel row, tour number and the
// channel's stored tours. False, without an answer, when the body lacks one
// or the row cannot be read.
static bool ptz_tour_body(const char *arg, JsonPtr &req, int *chn, int *tourid, ptz_tour *stored)
{
    return page_body_int_or_reply(arg, req, tour_channel, chn, PAGE_NO_ANSWER) &&
           page_int_or_reply(req.get(), tour_number, tourid, PAGE_NO_ANSWER) &&
           read_ptz_tour(KXDB_PATH, stored, *chn) == 0;
}

// Stores the channel's tours, then announces `cmd` with `code`, answers "OK"
// and logs; tours that are not stored are not announced and get no answer.
template <typename T>
static int ptz_store_tour(int chn, const ptz_tour &stored, int code, const T &cmd)
{
    if (write_ptz_tour(KXDB_PATH, &stored, chn) != 0)
        return -1;
    return ptz_notify_ok(code, &cmd, sizeof cmd, OP_LOG_PARAM_PTZ_SETTING, chn);
}

int on_set_ptz_tour_set(char *arg)
{
    JsonPtr req;
    int chn, tourid;
    ptz_tour stored;
    if (!ptz_tour_body(arg, req, &chn, &tourid, &stored))
        return -1;
    ptz_tour_set_req set;
    memset(&set, 0, sizeof set);
    set.chn = chn;
    set.tourid = tourid;
    set.rowsize = taken_points(req.get());
    for (int i = 0; i < set.rowsize; ++i) {
        const ptz_tour_point p = path_point(req.get(), i);
        set.point[i] = {p.preset, p.time, p.speed};
        stored.point[tourid - 1][i] = p;
    }
    return ptz_store_tour(chn, stored, REQ_PTZ_TOUR_SET, set);
}

// The tour command of the body: channel, tour number and fisheye view as
// received.
static ptz_tour_req take_tour_req(json_object *req)
{
    ptz_tour_req cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.chn = cgi_json_member_int(req, "chn");
    cmd.tourid = cgi_json_member_int(req, "tourid");
    cmd.fisheyeType = cgi_json_member_int(req, "fisheyeType");
    cmd.streamId = cgi_json_member_int(req, "streamId");
    return cmd;
}

// Clearing a tour unsets its presets; the stored times and speeds stay.
int on_set_ptz_tour_clear(char *arg)
{
    JsonPtr req;
    int chn, tourid;
    ptz_tour stored;
    if (!ptz_tour_body(arg, req, &chn, &tourid, &stored))
        return -1;
    for (ptz_tour_point &p : stored.point[tourid - 1])
        p.preset = 0;
    return ptz_store_tour(chn, stored, REQ_PTZ_TOUR_CLEAR, take_tour_req(req.get()));
}

int on_set_fish_ptz_tour_set(char *arg)
{
    JsonPtr req;
    int tourid;
    if (!page_body_int_or_reply(arg, req, tour_number, &tourid, PAGE_NO_ANSWER))
        return -1;
    fisheye_tour_req set;
    memset(&set, 0, sizeof set);
    set.chn = cgi_json_member_int(req.get(), "chn");
    set.streamId = cgi_json_member_int(req.get(), "streamId");
    set.tour = tourid - 1;
    fisheye_tour &tour = set.tours[set.tour];
    const int points = taken_points(req.get());
    for (int i = 0; i < points; ++i) {
        const ptz_tour_point p = path_point(req.get(), i);
        tour.preset[i] = p.preset;
        tour.time[i] = p.time;
        tour.speed[i] = p.speed;
    }
    return ptz_notify_ok(REQ_FISHEYE_TOUR_SET, &set, sizeof set, OP_LOG_PARAM_PTZ_SETTING, set.chn);
}

// Tour start and stop are plain commands to the daemon.
static int send_tour_command(const char *arg, int code)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    const ptz_tour_req cmd = take_tour_req(req.get());
    if (!cgi_channel_allowed(WEB_RIGHT_LIVE_VIEW, cmd.chn))
        return -1;
    return ptz_notify_ok(code, &cmd, sizeof cmd, OP_LOG_PARAM_GENERAL, cmd.chn);
}

int on_set_ptz_tour_run(char *arg)
{
    return send_tour_command(arg, REQ_PTZ_TOUR_RUN);
}

int on_set_ptz_tour_stop(char *arg)
{
    return send_tour_command(arg, REQ_PTZ_TOUR_STOP);
}
