// The update flow: writes the kernel and root file system of an upgrade
// image into the pair that is not booted, rewrites the boot loader, base
// parameters and logo in place when the image carries suitable ones, and
// only when every write succeeded switches bootargs and bootcmd to the
// freshly written pair in one environment save.
#pragma once

#include "upfw_image.h"

#include <string>

struct part_table;

// What an update run tells its caller besides the status.
struct upfw_update_report {
    int target = 0;   // the pair written and switched to; 0 unless the run succeeded
    // Added to the result log after the status text ("" or lines); after a
    // failed final save it names the pair that boots next.
    std::string note;
};

// UPFW_SUCCESS or a negative status (upfw_log.h): UPFW_FAILED unreadable
// header or failed base-parameter / logo write, UPFW_VERIFY_FAILED a payload
// CRC mismatch, UPFW_PTB_FAILED partition records, /proc/mtd or boot
// parameters unusable (also: an environment that is not terminated, the
// target pair is the running one),
// UPFW_BLD_FAILED boot-loader write, UPFW_KERNEL_FAILED no kernel or kernel
// write, UPFW_FILESYS_FAILED no root file system or its write,
// UPFW_CMDLINE_FAILED the final save (the loaded environment is then the one
// read back from the flash). A target that is not in /proc/mtd or too small
// for its payload gives the status of its write before anything is erased.
int UPFW_run_update(const char *path);
// The same on an open image: every phase reads this one file.
int UPFW_run_update_fd(int fd, const char *path);
// The same with the header the caller has read from `fd` once; `report` may
// be null.
int UPFW_run_update_header(int fd, const char *path, const upfw_header &header, upfw_update_report *report);

// The pair (1 or 2) that bootargs and bootcmd boot; UPFW_PTB_FAILED with the
// message when they name none, or different pairs.
int upfw_boot_pair(const part_table &table);
// The pair an update would write, silently: the other one of a bootargs and
// bootcmd that agree; 0 when they name none or different pairs.
int upfw_written_pair(const part_table &table);
// The pair the running system started from, as the rooted /proc/cmdline
// tells it: 1, 2, or 0 when it cannot be told (no file, NFS root).
int upfw_running_pair();
// Sets both bootargs and bootcmd of the table (in memory) to pair `pair`.
void upfw_set_boot_pair(part_table &table, int pair);

// The slots to write, by the target rules: 0, UPFW_KERNEL_FAILED (no kernel)
// or UPFW_FILESYS_FAILED (no root file system).
int upfw_select_slots(const upfw_header &header, const part_table &table, bool selected[UPFW_SLOTS]);
// The partition (PART_*) that slot `slot` is written to when pair `target`
// (1 or 2) is written; -1 for slots that are never written.
int upfw_slot_partition(int slot, int target);
