// Wire records of the firmware and camera upgrade requests, shared with the
// core daemon. Little-endian, as the daemon sends and takes them.
#pragma once

#include <cstddef>
#include <cstdint>

#define UPGRADE_IMAGE_PATH "/dev/shm/updateFM.bin"
#define UPGRADE_CAMERA_IMAGE_PATH "/dev/shm/updateIPCFM.bin"
#define ONLINE_UPGRADE_BLOCK 64

struct online_upgrade_req {
    char url[128];
    char path[128];
};

struct online_upgrade_info {
    int32_t state;
    int32_t fileSize;
    char softversion[64];
    char url[128];
    char description[128];
};

struct camera_upgrade_req {
    int32_t chnid;
    int32_t reset;
    char path[256];
};

struct camera_upgrade_reply {
    int32_t chnid;
    int32_t status;
};

static_assert(sizeof(online_upgrade_req) == 256, "online_upgrade_req layout");
static_assert(sizeof(online_upgrade_info) == 328, "online_upgrade_info layout");
static_assert(offsetof(online_upgrade_info, state) == 0, "online_upgrade_info layout");
static_assert(offsetof(online_upgrade_info, fileSize) == 4, "online_upgrade_info layout");
static_assert(offsetof(online_upgrade_info, softversion) == 8, "online_upgrade_info layout");
static_assert(offsetof(online_upgrade_info, url) == 72, "online_upgrade_info layout");
static_assert(offsetof(online_upgrade_info, description) == 200, "online_upgrade_info layout");
static_assert(sizeof(camera_upgrade_req) == 264, "camera_upgrade_req layout");
static_assert(sizeof(camera_upgrade_reply) == 8, "camera_upgrade_reply layout");
// One reply record of the camera check: the information of all 64 channels.
struct online_upgrade_block {
    online_upgrade_info info[ONLINE_UPGRADE_BLOCK];
};
static_assert(sizeof(online_upgrade_block) == 20992, "online upgrade block layout");
