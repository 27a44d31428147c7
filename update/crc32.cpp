// CRC-32 as zlib computes it, over libdeflate.
#include "crc32.h"

#include <libdeflate.h>

namespace {
struct Table {
    uint32_t v[256];
};
} // namespace

static constexpr Table make_table()
{
    Table t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.v[n] = c;
    }
    return t;
}

static constexpr Table crc_table = make_table();
static_assert(crc_table.v[1] == 0x77073096u && crc_table.v[255] == 0x2D02EF8Du, "CRC-32 table");

const uint32_t (&crc32_tab)[256] = crc_table.v;

uint32_t crc32_no_comp(uint32_t crc, const unsigned char *buf, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        crc = crc32_tab[(crc ^ buf[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// libdeflate's is the same CRC with the processor's carry-less multiply: a
// table walk, even zlib's of several bytes a step, costs about half as much
// as the flash writes it checks.
uint32_t crc32(uint32_t crc, const unsigned char *buf, size_t len)
{
    return libdeflate_crc32(crc, buf, len);
}

uint32_t crc32_wd(uint32_t crc, const unsigned char *buf, size_t len)
{
    return crc32(crc, buf, len);
}
