// Privacy masks a camera keeps: two areas and a full-length SDK version (no
// terminator), and a model type of 0. Setting and deleting masks are
// notifications without a reply.
#include "daemon_defaults.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstdio>
#include <cstring>

static void on_get_ipc_privacy_mask(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    ipc_privacy_mask_reply r;
    memset(&r, 0, sizeof r);
    r.id = daemon_request_channel(req);
    r.enable = 1;
    r.num = 2;
    memset(r.sdkversion, 'v', sizeof r.sdkversion);
    r.maxPtzZoomRatio = 1;
    r.areaEnable = 1;
    strcpy(r.colorList, "0,1,2");
    for (int k = 0; k < 2; ++k) {
        ipc_privacy_mask_area &a = r.area[k];
        a.area_id = k;
        a.enable = 1;
        a.start_x = 10 + 100 * k;
        a.start_y = 20;
        a.area_width = 50;
        a.area_height = 40;
        snprintf(a.name, sizeof a.name, "mask%d", k + 1);
    }
    r.colorSupport = 1;
    r.maxMaskSum = 2;
    daemon_put(replies, req, r);
}

static void on_get_ipc_model_type(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    const int32_t type = 0;
    daemon_put(replies, req, type);
}

static const daemon_default video_defaults[] = {
    {REQ_GET_IPC_PRIVACY_MASK, on_get_ipc_privacy_mask},
    {REQ_GET_IPC_MODEL_TYPE, on_get_ipc_model_type},
};
COREDAEMON_DEFAULTS(video, video_defaults)
