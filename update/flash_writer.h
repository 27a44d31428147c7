// Writers of one image payload into one flash partition: the boot loader on
// SPI NOR, the other partitions on NAND (skipping and marking bad blocks).
// Each reads the partition back, compares its CRC with the image header's
// (and the SHA-256 of what it wrote with the verified one, when given) and
// only then records the partition in the boot environment.
#pragma once

#include "sha256.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct update_item {
    char dev[32];     // "/dev/" and the MTD device name of the target
    char part[32];    // the partition name, one of the first 11 g_part_str names
    uint32_t offset;  // payload position in the image file
    uint32_t size;    // payload length
    uint32_t flag;    // printed only
    uint32_t addr;    // printed only
    uint32_t version; // recorded with the partition
    uint32_t date;    // recorded with the partition
    uint32_t pad;     // 1: the last NAND page is filled up with 0xFF
    uint32_t crc32;   // CRC-32 of the payload, from the slot's header entry
    // With has_sha256: the SHA-256 that the verify pass took of the payload.
    // The bytes handed to the flash must have it, or nothing is recorded.
    bool has_sha256;
    sha256_digest sha256;
};

// The image is opened read-only at the device path `image_path`.
int spi_flash_write_file(const char *image_path, const update_item *item);
int nand_flash_write_file(const char *image_path, const update_item *item);
// The same on an image the caller holds open (read with pread only).
int spi_flash_write_fd(int image_fd, const update_item *item);
int nand_flash_write_fd(int image_fd, const update_item *item);
// The same from the payload in memory (item->size bytes at `data`), which
// the caller has read once and verified: the bytes written are those.
int spi_flash_write_data(const unsigned char *data, const update_item *item);
int nand_flash_write_data(const unsigned char *data, const update_item *item);

struct mtd_info_user;
// Whether the NAND writer takes a device of this geometry (OOB and page size).
bool nand_geometry_accepted(const mtd_info_user &info);
// The good erase blocks of the open NAND device, or -1 when a bad-block
// query fails.
long long nand_good_blocks(int fd, const mtd_info_user &info);

// Whether the NAND device `dev` ("/dev/mtdN") holds no image: the first page
// of its first good block, where the writer puts a payload's first page, is
// all 0xFF. 1 erased, 0 not, -1 when it cannot be told (no such device, no
// good block, a failed read).
int nand_image_erased(const std::string &dev);

// Drops the page cache and syncs. 0, or -1 when the cache could not be dropped.
int clean_memory_and_sync();

// size bytes cleared to zero, or nullptr.
void *xzalloc(size_t size);
