// Live view and the image adjustment: live streams start with an address of
// the channel, every stored camera has its stream addresses, the recorder
// is idle and a picture has its middle values. Stops and image changes are
// notifications without an answer.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "live_records.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>

// Answers the live view, port, busy-state and image requests with replies that are mostly fixed.
// Each handler fills a reply and passes it to daemon_put together with the request it answers; the
// table at the end ties request codes to handlers. Only the stream address handler reads the
// database. A request that fails a handler's size or read check gets no reply at all.
#define LIVE_RTSP_PORT 554

static void on_start_live(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    live_stream_req stream;
    if (!daemon_request_read(req, &stream))
        return;
    live_start_reply live;
    // Cleared first, so a field not set below goes out as zero instead of stack contents.
    memset(&live, 0, sizeof live);
    live.ch = stream.id;
    live.port = LIVE_RTSP_PORT;
    // Only type 0 selects the main stream; any other value gets the sub stream. Channel 3 with
    // type 1 gives the path "/ch3/sub".
    const char *kind = stream.streamType == 0 ? "main" : "sub";
    snprintf(live.rtspAddr, sizeof live.rtspAddr, "rtsp://127.0.0.1:%d/ch%d/%s", LIVE_RTSP_PORT,
             stream.id, kind);
    snprintf(live.resPath, sizeof live.resPath, "/ch%d/%s", stream.id, kind);
    daemon_put(replies, req, live);
}

// One record per stored camera slot, with the stream accounts' passwords as
// the recorder holds them.
static void on_get_rtsp_addr(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The buffer has room for every slot, and count goes in as that capacity. What count holds
    // after the call sizes the reply; a failed read becomes zero rows, and daemon_put is still
    // called.
    std::vector<camera> cameras(CAMERA_SLOTS);
    int count = CAMERA_SLOTS;
    if (read_cameras(KXDB_PATH, cameras.data(), &count) != 0)
        count = 0;
    std::vector<rtsp_addr_reply> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rtsp_addr_reply &r = rows[static_cast<size_t>(i)];
        memset(&r, 0, sizeof r);
        // The path uses the stored id, not the row index: a first row with id 5 gives "/ch5/main".
        const int ch = cameras[static_cast<size_t>(i)].id;
        snprintf(r.main, sizeof r.main, "rtsp://127.0.0.1:%d/ch%d/main", LIVE_RTSP_PORT, ch);
        snprintf(r.sub, sizeof r.sub, "rtsp://127.0.0.1:%d/ch%d/sub", LIVE_RTSP_PORT, ch);
        r.mainPort = r.subPort = LIVE_RTSP_PORT;
        r.mainExternalPort = r.subExternalPort = 10554;
        r.mainDDNSPort = r.subDDNSPort = 20554;
        r.mainExternalHttpPort = r.subExternalHttpPort = 10080;
        r.mainDDNSHttpPort = r.subDDNSHttpPort = 20080;
        snprintf(r.mainUsername, sizeof r.mainUsername, "%s", "viewer");
        snprintf(r.mainPassword, sizeof r.mainPassword, "%s", "stream-main-secret");
        snprintf(r.mainResPath, sizeof r.mainResPath, "/ch%d/main", ch);
        snprintf(r.subUsername, sizeof r.subUsername, "%s", "viewer");
        snprintf(r.subPassword, sizeof r.subPassword, "%s", "stream-sub-secret");
        snprintf(r.subResPath, sizeof r.subResPath, "/ch%d/sub", ch);
    }
    daemon_put(replies, req, rows.data(), rows.size());
}

static void on_get_extern_port(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The same two HTTP ports on_get_rtsp_addr puts in each row as external and DDNS port, so
    // change both places together.
    const extern_port_reply ports = {10080, 20080};
    daemon_put(replies, req, ports);
}

static void on_get_busy_state(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    const int32_t idle = 0;
    daemon_put(replies, req, idle);
}

static void on_get_image_param(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The payload must be exactly one 32-bit integer, since the copy below reads that many bytes.
    // The integer is returned unchanged in the reserved field.
    if (req.payload.size() != sizeof(int32_t))
        return;
    image_param_reply image;
    memset(&image, 0, sizeof image);
    memcpy(&image.reserved, req.payload.data(), sizeof image.reserved);
    image.brightness = image.contrast = image.saturation = 128;
    image.Sharpness = image.NoiseReduction = 128;
    daemon_put(replies, req, image);
}

static const daemon_default live_defaults[] = {
    {REQ_START_LIVE, on_start_live},
    {REQ_GET_RTSP_ADDR, on_get_rtsp_addr},
    {REQ_GET_EXTERN_PORT, on_get_extern_port},
    {REQ_GET_BUSY_STATE, on_get_busy_state},
    {REQ_GET_IMAGE_PARAM, on_get_image_param},
};

COREDAEMON_DEFAULTS(live, live_defaults)
