// The emulated partition: a regular file and its side file "<file>.geom",
// lines "key=value":
//   type=nor|nand  size=<bytes>  erasesize=<bytes>  writesize=<bytes>
//   oobsize=<bytes>  bad=<block>,<block>...  corrupt=<block>,...
// "bad" blocks are refused by erase and write and reported by
// MEMGETBADBLOCK; MEMSETBADBLOCK adds to the list (the side file is
// rewritten, so the mark stays). Bytes read from a "corrupt" block come
// back with their lowest bit flipped: a block that reads back wrong.
//
// Power cuts: NVR_MTD_FAULT="erase:K" or "write:K" makes the K-th erase or
// write of this process (counted over every emulated partition) fail after
// doing half of its work; from then on every erase and write fails, as with
// the power gone. With ":once" after K only that operation fails. A new
// value of the variable starts a new count. The count lives in
// $NVR_ROOT/tmp/.mtd_fault ("<setting> <count> <tripped>"), so that the fake
// erase tool (flash_eraseall_fake.c), a process of its own, counts its
// erases (one per partition) in the same sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct mtd_emul_geometry {
    uint8_t type = 0;            // MTD_NORFLASH or MTD_NANDFLASH
    uint32_t size = 0;
    uint32_t erasesize = 0;
    uint32_t writesize = 1;
    uint32_t oobsize = 0;
    std::vector<uint32_t> bad;     // block indexes
    std::vector<uint32_t> corrupt; // block indexes
};

// The side file of the emulated partition at the host path `file`.
std::string mtd_emul_side_file(const std::string &file);

// Creates (or replaces) an erased partition of the geometry at the host path
// `file` with its side file. 0 or -1.
int mtd_emul_create(const std::string &file, const mtd_emul_geometry &geom);

// Reads the side file of `file`. 0, or -1 when it is missing or malformed.
int mtd_emul_read_geometry(const std::string &file, mtd_emul_geometry &geom);

// Writes the side file of `file`. 0 or -1.
int mtd_emul_write_geometry(const std::string &file, const mtd_emul_geometry &geom);
