// A camera's own overlay, I/O event and volume detection: each channel's
// camera draws its name and the date, and has both events off with no
// recording channel; an overlay set is taken (result 0). The event sets are
// notifications without an answer.
#include "daemon_defaults.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstdio>
#include <cstring>

static void on_get_osd_config(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    osd_config_req r;
    memset(&r, 0, sizeof r);
    r.ch = daemon_request_channel(req);
    r.enable_text = 1;
    snprintf(r.text_name, sizeof r.text_name, "Camera %lld", r.ch + 1LL);
    r.enable_date = 1;
    r.datepos = 1;
    r.enable_text_sub = 1;
    snprintf(r.text_name_sub, sizeof r.text_name_sub, "Camera %lld", r.ch + 1LL);
    r.enable_date_sub = 1;
    r.datepos_sub = 1;
    daemon_put(replies, req, r);
}

static void on_get_cameraio(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    cameraio_reply r;
    memset(&r, 0, sizeof r);
    r.camId = daemon_request_channel(req);
    memset(r.triChannels, '0', 64);
    daemon_put(replies, req, r);
}

static void on_get_volumedetect(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    volumedetect_reply r;
    memset(&r, 0, sizeof r);
    r.camId = daemon_request_channel(req);
    r.volume = 50;
    r.duration = 5;
    memset(r.triChannels, '0', 64);
    daemon_put(replies, req, r);
}

static const daemon_default camera_event_defaults[] = {
    {REQ_GET_OSD_CONFIG, on_get_osd_config},
    {REQ_SET_OSD_CONFIG, daemon_confirm},
    {REQ_GET_CAMERAIO, on_get_cameraio},
    {REQ_GET_VOLUMEDETECT, on_get_volumedetect},
};

COREDAEMON_DEFAULTS(camera_events, camera_event_defaults)
