// The boot environment: both copies of the partition built from the input
// with a valid CRC (the first byte sets the counters and which copies are
// whole), then loaded, read, printed, and the partition table and the boot
// loader's version parsed from it.
#include "crc32.h"
#include "fuzz_root.h"
#include "fw_env.h"
#include "mtd_emul.h"
#include "part_table.h"

#include <mtd/mtd-user.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <vector>

// The partition's side file (mtd_emul.h), without which the file is no
// flash partition and nothing would be loaded: written once.
static void describe_partition(const std::string &file)
{
    static const bool done = [&] {
        mtd_emul_geometry g;
        g.type = MTD_NORFLASH;
        g.size = 2 * ENV_COPY_SIZE;
        g.erasesize = ENV_COPY_SIZE;
        return mtd_emul_write_geometry(file, g) == 0;
    }();
    if (!done)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string file = fuzz_root() + "/dev/mtd1";
    describe_partition(file);
    const uint8_t mode = data[0];
    std::vector<unsigned char> part(2 * ENV_COPY_SIZE, 0xff);
    for (int copy = 0; copy < 2; ++copy) {
        unsigned char *c = part.data() + copy * ENV_COPY_SIZE;
        memset(c + 4, 0, env_data_size);
        memcpy(c + 4, data + 1, std::min(size - 1, env_data_size - 1));
        c[ENV_COPY_SIZE - 1] = static_cast<unsigned char>(copy == 0 ? mode >> 4 : mode & 0x0f);
        uint32_t crc = crc32(0, c + 4, env_data_size);
        if (mode & (copy == 0 ? 0x01 : 0x02))
            crc = ~crc;
        memcpy(c, &crc, sizeof crc);
    }
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(part.data()), static_cast<std::streamsize>(part.size()));
    // Both copies are there whole: loading cannot fail (with two bad CRCs it
    // takes the default environment), so a failure is this target's own.
    if (env_init() != 0)
        __builtin_trap();
    hs_getenv("bootargs");
    hs_getenv("");
    hs_printenv();
    part_table table;
    get_env_mtd_table(&table);
    uint32_t version = 0;
    if (const char *v = hs_getenv("ver"))
        parse_uboot_version(v, &version);
    env_deinit();
    return 0;
}
