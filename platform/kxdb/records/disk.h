// The configuration of one disk port: local disks, RAID arrays and network
// disks (NFS and SMB/CIFS shares). Rows are keyed by the port; ports 1 to
// DISK_PORTS are disks, row 0 exists only because the property page takes
// port numbers from 0 (it is stored, but no list shows it).
#pragma once

#include <cstddef>
#include <cstdint>

#define DISK_PORTS 36
#define DISK_TYPE_NFS 3
#define DISK_TYPE_RAID 4
#define DISK_TYPE_SMB 10

struct disk {
    int32_t port;
    int32_t enable;       // 1: a configured disk
    char vendor[64];
    char address[64];     // server of a network disk
    char directory[128];  // shared directory of a network disk
    int32_t type;         // DISK_TYPE_NFS, DISK_TYPE_SMB, else a local disk
    int32_t group;
    int32_t property;     // 0 or 1 (1 in a reset row)
    int32_t reserved0;
    char userName[33];
    char password[33];    // the share's password, as the mount needs it
    uint8_t reserved1[2];
};

static_assert(sizeof(disk) == 348, "disk layout");
static_assert(offsetof(disk, port) == 0, "disk layout");
static_assert(offsetof(disk, enable) == 4, "disk layout");
static_assert(offsetof(disk, vendor) == 8, "disk layout");
static_assert(offsetof(disk, address) == 72, "disk layout");
static_assert(offsetof(disk, directory) == 136, "disk layout");
static_assert(offsetof(disk, type) == 264, "disk layout");
static_assert(offsetof(disk, group) == 268, "disk layout");
static_assert(offsetof(disk, property) == 272, "disk layout");
static_assert(offsetof(disk, reserved0) == 276, "disk layout");
static_assert(offsetof(disk, userName) == 280, "disk layout");
static_assert(offsetof(disk, password) == 313, "disk layout");
static_assert(offsetof(disk, reserved1) == 346, "disk layout");
