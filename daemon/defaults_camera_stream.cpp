// Camera streams: every camera offers four main and three sub resolutions
// and runs the first of each; a change is done on every channel asked for.
#include "camera_records.h"
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstring>
#include <vector>

// `res` needs at least one entry, because the running size is taken from res[0], and `count` must
// not exceed the block's own list. Slots past `count` keep the caller's zeros.
static void fill_block(stream_block &b, const stream_resolution *res, int count, int bitrate)
{
    for (int i = 0; i < count; ++i)
        b.res[i] = res[i];
    b.framerateMax = 30;
    b.framerateMin = 1;
    // The upper limit follows the running bitrate: 4096 gives 8192 for the main stream and 512
    // gives 1024 for the sub stream.
    b.bitrateMax = bitrate * 2;
    b.bitrateMin = 64;
    b.width = res[0].width;
    b.height = res[0].height;
    b.framerate = 25;
    b.bitrate = bitrate;
    b.iframeinterval = 50;
    b.iframeIntervalMin = 1;
    b.iframeIntervalMax = 120;
}

static void on_get_stream_params(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    static const stream_resolution main_res[] = {{2560, 1440}, {1920, 1080}, {1280, 720}, {704, 576}};
    static const stream_resolution sub_res[] = {{704, 576}, {640, 360}, {352, 288}};
    stream_params_reply r;
    memset(&r, 0, sizeof r);
    r.id = daemon_request_channel(request);
    // The counts 4 and 3 are written by hand and must match the two tables above.
    fill_block(r.main, main_res, 4, 4096);
    fill_block(r.sub, sub_res, 3, 512);
    r.subEnable = 1;
    r.videoTypeEnable = 1;
    r.mainStream = 1;
    r.subStream = 1;
    r.mainGop = 50;
    r.subGop = 50;
    daemon_put(replies, request, r);
}

static void on_set_stream_params(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    // If the request cannot be read the mask stays 0, and that is still answered: no channel done.
    uint64_t done = 0;
    stream_params_req req;
    if (daemon_request_read(request, &req)) {
        // Character i of the text stands for channel i, so a text starting "101" with no later '1'
        // gives the mask 5. The one is shifted as a 64-bit value, since an int could not reach
        // channels 32 to 63.
        for (int i = 0; i < 64; ++i)
            if (req.channels[i] == '1')
                done |= uint64_t{1} << i;
    }
    daemon_put(replies, request, done);
}

static const daemon_default camera_stream_defaults[] = {
    {REQ_GET_STREAM_PARAMS, on_get_stream_params},
    {REQ_SET_STREAM_PARAMS, on_set_stream_params},
};
COREDAEMON_DEFAULTS(camera_stream, camera_stream_defaults)
