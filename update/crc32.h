// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), as zlib computes
// it: image payloads and the boot environment.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t (&crc32_tab)[256];

// Continues from a previous result `crc` (0 to start): the CRC over pieces
// equals the CRC over the whole.
uint32_t crc32(uint32_t crc, const unsigned char *buf, size_t len);
// The bare table update, without the inversions before and after.
uint32_t crc32_no_comp(uint32_t crc, const unsigned char *buf, size_t len);
// Same as crc32.
uint32_t crc32_wd(uint32_t crc, const unsigned char *buf, size_t len);
