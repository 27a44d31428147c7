// Wire formats of the storage requests (disks, RAID, network disks, quotas,
// eSATA backup) and the log details of the storage pages, shared with the
// core daemon. Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#define DISK_RAID_MEMBERS 16
#define NAS_PORT_LIST_PORTS 33
#define NAS_SEARCH_PATHS 64
#define QUOTA_REQUEST_ENTRIES 16
#define ESATA_DISK_TYPE 5

// One disk of reply 8433 (REQ_GET_DISKS).
struct disk_info_reply {
    int32_t port;   // 1 to 36; other values are no disk
    char vendor[64];
    char address[64];
    char directory[128];
    int32_t state;
    int32_t bUsable;
    uint8_t reserved0[4];
    uint64_t totalSize;   // bytes
    uint64_t usedSize;
    uint64_t freeSize;
    int32_t hddType;      // 3 NFS, 10 SMB/CIFS, 4 RAID array, else a local disk
    int32_t group;
    int32_t property;
    uint8_t reserved1[4];
    int32_t raid_level;
    int32_t raid_state;
    int32_t raid_progress;
    int32_t raid_sata_cnt;
    int32_t raid_sata_port[DISK_RAID_MEMBERS];
    char userName[33];
    char password[33];
    uint8_t reserved2[6];
};

static_assert(sizeof(disk_info_reply) == 464, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, vendor) == 4, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, address) == 68, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, directory) == 132, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, state) == 260, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, bUsable) == 264, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, totalSize) == 272, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, usedSize) == 280, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, freeSize) == 288, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, hddType) == 296, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, group) == 300, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, property) == 304, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, raid_level) == 312, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, raid_state) == 316, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, raid_progress) == 320, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, raid_sata_cnt) == 324, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, raid_sata_port) == 328, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, userName) == 392, "disk_info_reply layout");
static_assert(offsetof(disk_info_reply, password) == 425, "disk_info_reply layout");

// The payload of REQ_SET_DISK.
struct disk_set_req {
    int32_t port;
    int32_t property;
    int32_t group;
    int32_t private_;   // "private" of the page
};

static_assert(sizeof(disk_set_req) == 16, "disk_set_req layout");

// REQ_SET_RECYCLE's payload and the reply 8431 to REQ_GET_RECYCLE.
struct recycle_mode {
    int32_t mode;
    int32_t esata;
};

static_assert(sizeof(recycle_mode) == 8, "recycle_mode layout");

// Reply 8403 to REQ_GET_SMART: a text from byte 12 holds "PASSED" when the
// disk's self-evaluation passed.
struct smart_reply {
    uint8_t reserved[12];
    char text[28];
};

static_assert(sizeof(smart_reply) == 40, "smart_reply layout");
static_assert(offsetof(smart_reply, text) == 12, "smart_reply layout");

// The payload of REQ_CREATE_RAID and REQ_REMOVE_RAID (a removal sets only id).
struct raid_record {
    int32_t id;   // the array's port, 10 to 15 when created
    int32_t enable;
    int32_t level;
    int32_t reserved0[2];
    int32_t sata_cnt;
    int32_t sata_port[DISK_RAID_MEMBERS];   // member ports ascending, the rest 0
    uint8_t reserved1[16];
};

static_assert(sizeof(raid_record) == 104, "raid_record layout");
static_assert(offsetof(raid_record, enable) == 4, "raid_record layout");
static_assert(offsetof(raid_record, level) == 8, "raid_record layout");
static_assert(offsetof(raid_record, sata_cnt) == 20, "raid_record layout");
static_assert(offsetof(raid_record, sata_port) == 24, "raid_record layout");
static_assert(offsetof(raid_record, reserved1) == 88, "raid_record layout");

// The payload of REQ_REBUILD_RAID.
struct raid_rebuild_req {
    int32_t diskport;
    int32_t raidport;
};

static_assert(sizeof(raid_rebuild_req) == 8, "raid_rebuild_req layout");

// The payload of REQ_ADD_NAS and REQ_DEL_NAS.
struct nas_port_list {
    int32_t count;
    int32_t port[NAS_PORT_LIST_PORTS];   // count used, the rest 0
};

static_assert(sizeof(nas_port_list) == 136, "nas_port_list layout");
static_assert(offsetof(nas_port_list, port) == 4, "nas_port_list layout");

// The payload of REQ_SEARCH_NAS and its reply 8440.
struct nas_search_req {
    int32_t port;
    char serverAddr[64];
};

static_assert(sizeof(nas_search_req) == 68, "nas_search_req layout");
static_assert(offsetof(nas_search_req, serverAddr) == 4, "nas_search_req layout");

struct nas_search_reply {
    int32_t count;
    char filePath[NAS_SEARCH_PATHS][256];
};

static_assert(sizeof(nas_search_reply) == 16388, "nas_search_reply layout");
static_assert(offsetof(nas_search_reply, filePath) == 4, "nas_search_reply layout");

// REQ_SET_QUOTA's payload; reply 8529 to REQ_GET_QUOTA has the same head and
// as many entries as the daemon sends.
struct quota_entry {
    uint8_t channel;
    uint8_t reserved[3];
    int32_t video_quota;
    int32_t picture_quota;
    int32_t video_used;     // 0 in a request
    int32_t picture_used;
};

static_assert(sizeof(quota_entry) == 20, "quota_entry layout");
static_assert(offsetof(quota_entry, video_quota) == 4, "quota_entry layout");
static_assert(offsetof(quota_entry, picture_quota) == 8, "quota_entry layout");
static_assert(offsetof(quota_entry, video_used) == 12, "quota_entry layout");
static_assert(offsetof(quota_entry, picture_used) == 16, "quota_entry layout");

struct quota_head {
    int32_t enable;
    int32_t count;
};

static_assert(sizeof(quota_head) == 8, "quota_head layout");

struct quota_list {
    int32_t enable;
    int32_t count;
    quota_entry entries[QUOTA_REQUEST_ENTRIES];
};

static_assert(sizeof(quota_list) == 328, "quota_list layout");
static_assert(offsetof(quota_list, entries) == 8, "quota_list layout");

// Reply 6317 to REQ_GET_ESATA_BACKUP_STATUS.
struct esata_backup_status {
    int32_t status;
    char last_time[32];
    float percent;
    int32_t capacity;
    uint8_t reserved[4];
};

static_assert(sizeof(esata_backup_status) == 48, "esata_backup_status layout");
static_assert(offsetof(esata_backup_status, last_time) == 4, "esata_backup_status layout");
static_assert(offsetof(esata_backup_status, percent) == 36, "esata_backup_status layout");
static_assert(offsetof(esata_backup_status, capacity) == 40, "esata_backup_status layout");

// One disk of reply 8457 to REQ_GET_EXPORT_DISK.
struct export_disk_info {
    uint8_t port;
    uint8_t reserved0[151];
    int32_t type;   // ESATA_DISK_TYPE for an eSATA disk
    uint8_t reserved1[28];
};

static_assert(sizeof(export_disk_info) == 184, "export_disk_info layout");
static_assert(offsetof(export_disk_info, type) == 152, "export_disk_info layout");

// Reply 8540 to REQ_GET_FORMAT_INFO.
struct format_info {
    int32_t status;
    uint8_t percent;
    uint8_t port;
    uint8_t reserved[2];
    int32_t type;
};

static_assert(sizeof(format_info) == 12, "format_info layout");
static_assert(offsetof(format_info, percent) == 4, "format_info layout");
static_assert(offsetof(format_info, port) == 5, "format_info layout");
static_assert(offsetof(format_info, type) == 8, "format_info layout");

// Operation-log details of the storage pages, by the kinds of
// kxfs_log_pack_detail.
#define FORMAT_LOG_DETAIL_KIND 102
#define DISK_LOG_DETAIL_KIND 101
#define DISK_LOG_DETAIL_CHANGED_KIND 110

// A format: its port and 1 (formatted) or -1.
struct format_log_detail {
    uint8_t reserved[64];
    int32_t port;
    int32_t result;
};

static_assert(sizeof(format_log_detail) == 72, "format_log_detail layout");
static_assert(offsetof(format_log_detail, port) == 64, "format_log_detail layout");
static_assert(offsetof(format_log_detail, result) == 68, "format_log_detail layout");

// A network disk added, deleted or changed.
struct disk_log_detail {
    char kind[16];   // "NFS" or "SMB/CIFS"
    char address[64];
    char directory[128];
};

static_assert(sizeof(disk_log_detail) == 208, "disk_log_detail layout");
static_assert(offsetof(disk_log_detail, address) == 16, "disk_log_detail layout");
static_assert(offsetof(disk_log_detail, directory) == 80, "disk_log_detail layout");
