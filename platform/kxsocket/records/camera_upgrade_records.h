// Wire records of the camera firmware upgrade, shared with the core daemon.
// Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#define IPC_UPGRADE_CHANNELS 16
#define IPC_UPGRADE_IMAGE_PATH "/dev/shm/updateIPCFM.bin"

// The payload of REQ_UPGRADE_IPC_FROM_FILE.
struct ipc_upgrade_file_req {
    uint64_t channel_mask;   // the channels to upgrade
    uint64_t keep_mask;      // bit clear: the channel is reset to factory settings after it
    int32_t fileSize;
    uint8_t reserved[260];
};

static_assert(sizeof(ipc_upgrade_file_req) == 280, "ipc_upgrade_file_req layout");
static_assert(offsetof(ipc_upgrade_file_req, keep_mask) == 8, "ipc_upgrade_file_req layout");
static_assert(offsetof(ipc_upgrade_file_req, fileSize) == 16, "ipc_upgrade_file_req layout");

// The payload of REQ_UPGRADE_IPC_FROM_URL.
struct ipc_upgrade_url_req {
    uint64_t channel_mask;
    int64_t reset;
    uint8_t reserved[4];
    char url[128];
    char path[132];   // where the daemon puts the downloaded image
};

static_assert(sizeof(ipc_upgrade_url_req) == 280, "ipc_upgrade_url_req layout");
static_assert(offsetof(ipc_upgrade_url_req, reset) == 8, "ipc_upgrade_url_req layout");
static_assert(offsetof(ipc_upgrade_url_req, url) == 20, "ipc_upgrade_url_req layout");
static_assert(offsetof(ipc_upgrade_url_req, path) == 148, "ipc_upgrade_url_req layout");

// The replies of an upgrade from a URL and of REQ_GET_IPC_UPGRADE_STATUS.
struct ipc_upgrade_status_reply {
    uint64_t channel_mask;                  // the channels in the upgrade
    int32_t status[IPC_UPGRADE_CHANNELS];   // status of channel i
};

static_assert(sizeof(ipc_upgrade_status_reply) == 72, "ipc_upgrade_status_reply layout");
static_assert(offsetof(ipc_upgrade_status_reply, status) == 8, "ipc_upgrade_status_reply layout");
