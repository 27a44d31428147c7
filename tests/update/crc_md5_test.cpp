// CRC-32 against zlib's, and the MD5 digest against RFC 1321.
#include "crc32.h"
#include "flash_root.h"
#include "md5.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

// The running crc goes in as the seed, so the result of one piece can start the next: ours(ours(0,
// "1234"), "56789") must equal ours(0, "123456789").
uint32_t ours(uint32_t crc, const std::string &s)
{
    return crc32(crc, reinterpret_cast<const unsigned char *>(s.data()), s.size());
}

TEST(Crc32, MatchesZlibOverPiecesAndWhole)
{
    const z_crc_t *table = get_crc_table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], crc32_tab[i]) << i;
    // 0xCBF43926 is the standard CRC-32 check value for these nine digits.
    EXPECT_EQ(0xCBF43926u, ours(0, "123456789"));
    EXPECT_EQ(0u, ours(0, ""));
    // 1023, 1024 and 1025 step over a power of two.
    for (size_t len : {1u, 7u, 1023u, 1024u, 1025u, 5000u, 70001u}) {
        std::string buf = pattern(len, static_cast<unsigned>(len));
        uint32_t whole = ours(0, buf);
        EXPECT_EQ(zcrc(buf), whole) << len;
        // An empty piece on either side must hand the seed through unchanged. For length 1 the
        // cuts come to 0, 0, 0 and 1.
        for (size_t cut : {size_t(0), len / 3, len - 1, len}) {
            EXPECT_EQ(whole, ours(ours(0, buf.substr(0, cut)), buf.substr(cut))) << len << "/" << cut;
        }
        const unsigned char *p = reinterpret_cast<const unsigned char *>(buf.data());
        // This variant leaves out both complements, so the caller seeds with ~0 and inverts the
        // result.
        EXPECT_EQ(whole, ~crc32_no_comp(~0u, p, len));
        EXPECT_EQ(whole, crc32_wd(0, p, len));
        EXPECT_EQ(zcrc(buf.substr(1)), crc32(uint32_t{0}, p + 1, len - 1)) << "unaligned start, " << len;
    }
}

TEST(Md5, Rfc1321Vectors)
{
    struct Case {
        const char *input;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case &c : cases) {
        unsigned char d[16];
        md5(reinterpret_cast<const unsigned char *>(c.input), strlen(c.input), d);
        char hex[33];
        // Each call writes two digits and a NUL that the next call overwrites; the last NUL lands
        // in hex[32].
        for (int i = 0; i < 16; ++i)
            snprintf(hex + 2 * i, 3, "%02x", d[i]);
        EXPECT_STREQ(c.digest, hex) << c.input;
        // In pieces, the same digest.
        MD5Context ctx;
        MD5Init(&ctx);
        // The 80-digit input splits into 40 and 40, so the second update has to complete a 64-byte
        // block begun by the first. For "" and "a" the first piece is empty.
        size_t half = strlen(c.input) / 2;
        MD5Update(&ctx, reinterpret_cast<const unsigned char *>(c.input), half);
        MD5Update(&ctx, reinterpret_cast<const unsigned char *>(c.input) + half, strlen(c.input) - half);
        unsigned char d2[16];
        MD5Final(d2, &ctx);
        EXPECT_EQ(0, memcmp(d, d2, 16)) << c.input;
    }
}

} // namespace
