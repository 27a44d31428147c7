// MTD partitions for `update`. On the device each call is the ioctl or the
// read/write of the MTD character device. When the rooted path is a regular
// file (tests, demo) the same calls work on that file as on flash: geometry
// and bad blocks come from the side file "<file>.geom" (mtd_emul.h), an erase
// fills 0xFF, and a write can only clear bits, so a missing erase shows.
#pragma once

#include <mtd/mtd-user.h>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Opens the device path (e.g. "/dev/mtd3"; rooted here) with open(2) flags.
// The descriptor must be closed with mtd_close.
int mtd_open(const char *dev_path, int flags);
int mtd_close(int fd);

int mtd_get_info(int fd, struct mtd_info_user *info);        // MEMGETINFO
int mtd_erase(int fd, uint32_t start, uint32_t length);      // MEMERASE
// MEMGETBADBLOCK: 1 bad, 0 good, -1 error (errno set).
int mtd_get_bad_block(int fd, long long offset);
int mtd_set_bad_block(int fd, long long offset);              // MEMSETBADBLOCK
int mtd_lock(int fd, uint32_t start, uint32_t length);        // MEMLOCK
int mtd_unlock(int fd, uint32_t start, uint32_t length);      // MEMUNLOCK

ssize_t mtd_read(int fd, void *buf, size_t len);
ssize_t mtd_write(int fd, const void *buf, size_t len);
ssize_t mtd_pread(int fd, void *buf, size_t len, off_t offset);
ssize_t mtd_pwrite(int fd, const void *buf, size_t len, off_t offset);
off_t mtd_lseek(int fd, off_t offset, int whence);
