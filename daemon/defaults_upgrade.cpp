// Firmware and camera upgrades: the substitute applies nothing; it reports
// whether the image the web side put in place is there and finds no newer
// firmware online.
#include "daemon_defaults.h"
#include "upgrade_records.h"
#include "req_codes.h"
#include "sysroot.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static bool image_present(const char *device_path)
{
    struct stat st;
    return stat(sysroot_path(device_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// 0 (applied) when the recorder image is in place, else -1.
static void on_upgrade_firmware(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    daemon_put(replies, req, int32_t{image_present(UPGRADE_IMAGE_PATH) ? 0 : -1});
}

static online_upgrade_info no_new_firmware()
{
    online_upgrade_info info;
    memset(&info, 0, sizeof info);
    snprintf(info.softversion, sizeof info.softversion, "%s", "7x.7.0.9");
    return info;
}

static void on_check_online(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    online_upgrade_info info = no_new_firmware();
    daemon_put(replies, req, info);
}

// No upgrade server is reachable from the substitute.
static void on_download_online(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    daemon_put(replies, req, int32_t{-1});
}

static void on_delete_online(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    unlink(sysroot_path(UPGRADE_CAMERA_IMAGE_PATH).c_str());
    daemon_confirm(req, replies);
}

static void on_check_ipc_online(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    online_upgrade_info block[ONLINE_UPGRADE_BLOCK];
    memset(block, 0, sizeof block);
    daemon_put(replies, req, block);
}

// Status 0 when the camera image is in place, else -1.
static void on_upgrade_camera(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    camera_upgrade_reply rep = {0, image_present(UPGRADE_CAMERA_IMAGE_PATH) ? 0 : -1};
    if (req.payload.size() == sizeof(camera_upgrade_req))
        memcpy(&rep.chnid, req.payload.data() + offsetof(camera_upgrade_req, chnid), sizeof rep.chnid);
    daemon_put(replies, req, rep);
}

static const daemon_default upgrade_defaults[] = {
    {REQ_UPGRADE_FIRMWARE, on_upgrade_firmware},
    {REQ_CHECK_ONLINE_UPGRADE, on_check_online},
    {REQ_DOWNLOAD_ONLINE_UPGRADE, on_download_online},
    {REQ_DELETE_ONLINE_UPGRADE, on_delete_online},
    {REQ_CHECK_IPC_ONLINE_UPGRADE, on_check_ipc_online},
    {REQ_UPGRADE_CAMERA, on_upgrade_camera},
};
COREDAEMON_DEFAULTS(upgrade, upgrade_defaults)
