// The recording module's questions: every camera switches its ANR, every
// channel supports it, and the recorder's channels pair up as primary and
// secondary streams.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "record_records.h"
#include "req_codes.h"

#include <cstring>

static void on_set_camera_anr(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    camera_anr_reply r;
    memset(&r, 0, sizeof r);
    camera_anr_req req;
    if (daemon_request_read(request, &req)) {
        memcpy(r.chn, req.chn, sizeof r.chn);
        r.cnt = req.cnt;
        r.anr = req.anr;
    }
    daemon_put(replies, request, r);
}

static void on_get_anr_support(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    anr_support_reply r = {0, 1};
    daemon_request_read(request, &r.chnid);   // only a request of the channel alone names it
    daemon_put(replies, request, r);
}

// Channel i records its main stream as primary and its sub-stream as the
// secondary of the same channel.
static void on_get_record_pairs(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    record_pairs_reply r;
    memset(&r, 0, sizeof r);
    int channels = get_param_int("max_cameras", 32);
    if (channels < 0)
        channels = 0;
    if (channels > RECORD_REQ_CHANNELS)
        channels = RECORD_REQ_CHANNELS;
    for (int i = 0; i < channels; ++i) {
        r.primary[i] = i;
        r.secondary[i] = i;
    }
    r.size = channels;
    daemon_put(replies, request, r);
}

static const daemon_default record_defaults[] = {
    {REQ_SET_CAMERA_ANR, on_set_camera_anr},
    {REQ_GET_ANR_SUPPORT, on_get_anr_support},
    {REQ_GET_RECORD_PAIRS, on_get_record_pairs},
};
COREDAEMON_DEFAULTS(record, record_defaults)
