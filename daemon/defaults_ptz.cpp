// The PTZ camera: a few named presets and one tour of three points, the basic
// settings of the asked channel, direct control that succeeds and an LED that
// is off. The PTZ support and the camera's speed are the camera's defaults.
#include "daemon_defaults.h"
#include "ptz_records.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <vector>

static void on_get_ptz_info(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    static ptz_info_reply info;
    memset(&info, 0, sizeof info);
    const char *names[] = {"Gate", "Yard", "Door"};
    for (int i = 0; i < 3; ++i) {
        info.preset[i].enable = 1;
        snprintf(info.preset[i].name, sizeof info.preset[i].name, "%s", names[i]);
        info.tour[0].preset_id[i] = i + 1;
        info.tour[0].timeout[i] = 10;
        info.tour[0].speed[i] = 5;
    }
    daemon_put(replies, request, info);
}

static void on_get_ptz_basic(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    ptz_basic_req basic;
    memset(&basic, 0, sizeof basic);
    basic.chnId = daemon_request_channel(request);
    basic.presetSpeed = 5;
    basic.manualSpeed = 5;
    basic.resumeTime = 30;
    daemon_put(replies, request, basic);
}

static void on_get_led_status(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    daemon_put(replies, request, ptz_led_status_reply{daemon_request_channel(request), 0});
}

static const daemon_default ptz_defaults[] = {
    {REQ_GET_PTZ_INFO, on_get_ptz_info},
    {REQ_GET_FISHEYE_PTZ_INFO, on_get_ptz_info},
    {REQ_GET_PTZ_BASIC, on_get_ptz_basic},
    {REQ_SET_PTZ_BASIC, daemon_confirm},
    {REQ_SET_PTZ_CONTROL, daemon_confirm},
    {REQ_GET_PTZ_LED_STATUS, on_get_led_status},
};
COREDAEMON_DEFAULTS(ptz, ptz_defaults)
