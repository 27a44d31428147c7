// The boot environment: both copies of the partition built from the input
// with a valid CRC (the first byte sets the counters and which copies are
// whole), then loaded, read, printed, and the partition table and the boot
// loader's version parsed from it.
#include "crc32.h"
#include "fuzz_root.h"
#include "fw_env.h"
#include "part_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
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
    std::ofstream(fuzz_root() + "/dev/mtd1", std::ios::binary)
        .write(reinterpret_cast<const char *>(part.data()), static_cast<std::streamsize>(part.size()));
    if (env_init() == 0) {
        hs_getenv("bootargs");
        hs_getenv("");
        hs_printenv();
        part_table table;
        get_env_mtd_table(&table);
        uint32_t version = 0;
        if (const char *v = hs_getenv("ver"))
            parse_uboot_version(v, &version);
        env_deinit();
    }
    return 0;
}
