// Camera alarm inputs and outputs: every camera has 2 inputs and 2 outputs,
// all enabled and idle; the reply names the channel asked for.
#include "alarm_records.h"
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstring>

#define DEMO_CAMERA_ALARMS 2

static void on_get_alarm_inputs(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    camera_alarm_in_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    for (int i = 0; i < DEMO_CAMERA_ALARMS; ++i)
        r.enable[i] = 1;
    r.alarmCnt = DEMO_CAMERA_ALARMS;
    daemon_put(replies, req, r);
}

static void on_get_alarm_outputs(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    camera_alarm_out_reply r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.alarmCnt = DEMO_CAMERA_ALARMS;
    daemon_put(replies, req, r);
}

static const daemon_default alarm_defaults[] = {
    {REQ_GET_CAMERA_ALARMOUT, on_get_alarm_outputs},
    {REQ_GET_CAMERA_ALARMIN, on_get_alarm_inputs},
};
COREDAEMON_DEFAULTS(alarms, alarm_defaults)
