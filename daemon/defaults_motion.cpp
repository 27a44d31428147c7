// The motion map a camera reports: the map and sensitivity stored for the
// requested channel. The camera-side motion settings and the snapshot
// requests are notifications without a reply.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstdio>
#include <cstring>

static void on_get_motion_map(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    const int32_t chn = daemon_request_channel(req, -1);
    motion m;
    memset(&m, 0, sizeof m);
    if (chn < 0 || read_motion(KXDB_PATH, &m, chn) != 0)
        return;
    motion_map_req r;
    memset(&r, 0, sizeof r);
    snprintf(r.map, sizeof r.map, "%.*s", static_cast<int>(strnlen(m.motionTable, sizeof m.motionTable)),
             m.motionTable);
    r.sensitivity = m.sensitivity;
    r.chn = chn;
    daemon_put(replies, req, r);
}

static const daemon_default motion_defaults[] = {
    {REQ_GET_MOTION_MAP, on_get_motion_map},
};
COREDAEMON_DEFAULTS(motion, motion_defaults)
