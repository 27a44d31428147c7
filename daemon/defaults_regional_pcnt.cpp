// Regional people counting: the requested channel's camera counts in two
// regions of its picture (objects from 20 x 40 to 200 x 400 pixels), and a
// new setting is taken (result 0).
#include "daemon_defaults.h"
#include "regional_pcnt_records.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>

static void stay_limits(regional_pcnt_region &r, int most, int fewest, int seconds)
{
    r.enable = 1;
    r.maxStayEnable = 1;
    r.maxStayValue = most;
    r.minStayEnable = fewest > 0;
    r.minStayValue = fewest;
    r.maxStayTimeEnable = 1;
    r.maxStayTimeValue = seconds;
}

static void on_get_regional_pcnt(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    regional_pcnt_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.sensitivity = 5;
    r.minObjWidth = 20;
    r.minObjHeight = 40;
    r.maxObjWidth = 200;
    r.maxObjHeight = 400;
    // The left and the right half of the picture, corners as x and y lists.
    snprintf(r.regional[0].polygonX, sizeof r.regional[0].polygonX, "%s", "10,220,220,10");
    snprintf(r.regional[0].polygonY, sizeof r.regional[0].polygonY, "%s", "10,10,250,250");
    stay_limits(r.regional[0], 10, 0, 300);
    snprintf(r.regional[1].polygonX, sizeof r.regional[1].polygonX, "%s", "240,450,450,240");
    snprintf(r.regional[1].polygonY, sizeof r.regional[1].polygonY, "%s", "10,10,250,250");
    stay_limits(r.regional[1], 5, 1, 120);
    for (int day = 0; day < 7; ++day) {
        schedule_period &p = r.effective.day[day].periods[0];
        snprintf(p.startTime, sizeof p.startTime, "%s", "00:00");
        snprintf(p.endTime, sizeof p.endTime, "%s", "24:00");
        r.effective.day[day].wholedayEnable = 1;
    }
    daemon_put(replies, req, r);
}

static const daemon_default regional_pcnt_defaults[] = {
    {REQ_GET_REGIONAL_PCNT, on_get_regional_pcnt},
    {REQ_SET_REGIONAL_PCNT, daemon_confirm},
};

COREDAEMON_DEFAULTS(regional_pcnt, regional_pcnt_defaults)
