// Fisheye cameras and the privacy-mask edit: every channel reports a
// ceiling-mounted fisheye view, every camera checked is a fisheye camera,
// and each setting is taken (result 0).
#include "daemon_defaults.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstring>

static void on_get_fisheye_info(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    fisheye_mode r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.fishmount = 1;
    r.fishdisplay = 1;
    daemon_put(replies, req, r);
}

static void on_check_fisheye_info(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    fisheye_check_reply r;
    memset(&r, 0, sizeof r);
    r.support = 1;
    r.install = 1;
    r.display = 1;
    r.streamCnt = 2;
    daemon_put(replies, req, r);
}

static const daemon_default fisheye_defaults[] = {
    {REQ_GET_FISHEYE_INFO, on_get_fisheye_info},
    {REQ_SET_FISHEYE_MODE, daemon_confirm},
    {REQ_CHECK_FISHEYE_INFO, on_check_fisheye_info},
    {REQ_SET_FISHEYE_INFO, daemon_confirm},
    {REQ_SET_PRIVACY_EDIT, daemon_confirm},
};

COREDAEMON_DEFAULTS(fisheye, fisheye_defaults)
