// A test root for the update tool: emulated flash partitions with a rooted
// /proc/mtd, the fake flash_eraseall (built), sync and reboot, the cache-drop file,
// and images and boot-environment copies built here, independently of the
// tool's own code (zlib's crc32).
#pragma once

#include "test_root.h"

#include "mtd_emul.h"

#include <cstdint>
#include <string>
#include <vector>

// The partition layout of the test recorder: SPI NOR boot loader and
// environment, the rest on NAND with 2048-byte pages.
struct PartitionSpec {
    const char *name;
    bool nand;
    uint32_t blocks;
};
extern const PartitionSpec kLayout[11];
constexpr uint32_t kNorBlock = 0x10000;
constexpr uint32_t kNandPage = 2048;
constexpr uint32_t kNandBlock = 8 * kNandPage;

mtd_emul_geometry nor_geometry(uint32_t blocks);
mtd_emul_geometry nand_geometry(uint32_t blocks);

class FlashRoot : public TestRoot {
public:
    // Enters the root (NVR_ROOT, a small NVR_TIME_SCALE) and lays out kLayout.
    FlashRoot();
    ~FlashRoot();

    // Copies the built program `program` into bin/ as `as`.
    void install_tool(const std::string &program, const std::string &as) const;

    // "/dev/mtd<index>" of the partition `name` of kLayout.
    static std::string dev(const std::string &name);
    // Replaces partition `index` by one of the given geometry (the /proc/mtd
    // line follows).
    void set_partition(int index, const mtd_emul_geometry &geom) const;
    mtd_emul_geometry geometry(const std::string &name) const;
    void write_proc_mtd() const;

    // The bytes of a partition, and a range of them.
    std::string flash(const std::string &name) const;
    void write_flash(const std::string &name, uint32_t offset, const std::string &bytes) const;

    // Lines of the log of fake tool `tool` ($NVR_ROOT/tmp/<tool>.log).
    std::vector<std::string> tool_log(const std::string &tool) const;

    // Environment copies on "/dev/mtd1".
    void write_env(int copy, const std::string &bytes) const;
    std::string read_env(int copy) const;
};

// One 64 KiB environment copy: the entries, the counter byte and the CRC
// (computed with zlib over bytes 4..65535, unless `good_crc` is false).
std::string env_copy(const std::vector<std::string> &entries, unsigned counter, bool good_crc = true);
// The entries of a copy, its counter and whether its CRC is right.
std::vector<std::string> env_entries(const std::string &copy);
unsigned env_counter(const std::string &copy);
bool env_crc_ok(const std::string &copy);

uint32_t zcrc(const std::string &bytes);
// `payload` with byte `flip` inverted and bytes `fix` to `fix` + 3 set so
// that its CRC-32 stays the same: a change that a CRC check cannot see.
std::string crc_keeping_change(const std::string &payload, size_t flip, size_t fix);

// An upgrade image built field by field.
struct SlotSpec {
    std::string name;
    std::string payload;
    uint32_t version = 0;
    uint32_t date = 0x07EA0516;
    uint32_t flag = 0;
    bool present = true;     // offset and size filled
    int crc_delta = 0;       // added to the CRC of the header entry
};

class ImageBuilder {
public:
    ImageBuilder &slot(int index, const SlotSpec &spec);
    // Header and payloads (each payload at the next 2048-byte boundary).
    std::string build() const;
    // The offset of slot `index` in the built image.
    uint32_t offset(int index) const;

private:
    SlotSpec slots_[8];
    bool used_[8] = {};
};

// `n` bytes of a pattern that differs per seed.
std::string pattern(size_t n, unsigned seed);
