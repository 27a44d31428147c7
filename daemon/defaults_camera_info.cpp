// The camera information answers: the models of the 64 channels from the
// stored slots, the channels in motion, the chip code, the local display's
// answer to a command, and a few days of each month with recordings.
#include "camera_info_records.h"
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

static void on_get_channels_model(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    std::unique_ptr<channels_model_reply> r(new channels_model_reply);
    memset(r.get(), 0, sizeof *r);
    for (int i = 0; i < CHANNEL_MODELS; ++i) {
        channel_model_reply &m = r->channel[i];
        m.chnid = i;
        camera slot;
        memset(&slot, 0, sizeof slot);
        if (read_camera(KXDB_PATH, &slot, i) != 0 || !slot.enable)
            continue;
        snprintf(m.ipaddr, sizeof m.ipaddr, "%.*s", static_cast<int>(sizeof m.ipaddr - 1), slot.ipAddr);
        snprintf(m.model, sizeof m.model, "IPC-D200");
        snprintf(m.fwversion, sizeof m.fwversion, "V1.0.4");
    }
    daemon_put(replies, request, *r);
}

static void on_get_motion_status(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    const uint64_t moving = 0x5;
    daemon_put(replies, request, moving);
}

static void on_get_chip_code(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    static const char code[] = "HI3798MV300";
    daemon_put(replies, request, code);
}

static void on_gui_command(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    gui_command_req cmd;
    memset(&cmd, 0, sizeof cmd);
    memcpy(&cmd, request.payload.data(), std::min(request.payload.size(), sizeof cmd));
    cmd.cmd[sizeof cmd.cmd - 1] = '\0';
    const std::string text = std::string("done: ") + cmd.cmd;
    std::vector<char> reply(GUI_COMMAND_RESULT_OFFSET + text.size() + 1, '\0');
    memcpy(reply.data() + GUI_COMMAND_RESULT_OFFSET, text.data(), text.size());
    daemon_put(replies, request, reply.data(), reply.size());
}

// Recordings on the 1st, the 2nd and the 15th; the daemon's reply is 132 bytes.
static void on_get_record_days(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    int32_t days[33];
    memset(days, 0, sizeof days);
    days[1] = days[2] = days[15] = 1;
    daemon_put(replies, request, days);
}

static const daemon_default camera_info_defaults[] = {
    {REQ_GET_CHANNELS_MODEL, on_get_channels_model},
    {REQ_GET_MOTION_STATUS, on_get_motion_status},
    {REQ_GET_CHIP_CODE, on_get_chip_code},
    {REQ_GUI_COMMAND, on_gui_command},
    {REQ_GET_RECORD_DAYS, on_get_record_days},
};
COREDAEMON_DEFAULTS(camera_info, camera_info_defaults)
