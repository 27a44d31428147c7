// Branding packages built as the browser uploads them.
#include "oem_package.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

const std::string kOemKey = "0123456789abcdefghijklmnopqrstuv";

// The vector goes in front of the cipher blocks, and both are encoded as one run of bytes. The
// key's length is not checked: AES-256 reads 32 bytes from it, so a shorter key must not be
// passed.
std::string oem_package(const std::string &plain, const std::string &key, bool wrap)
{
    unsigned char iv[16];
    RAND_bytes(iv, sizeof iv);
    // Room for the 16 bytes of the vector and up to 16 of padding: 20 bytes of text become 32 of
    // cipher, 48 with the vector, in a buffer of 52.
    std::vector<unsigned char> cipher(plain.size() + 32);
    memcpy(cipher.data(), iv, 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.data()), iv);
    EVP_EncryptUpdate(ctx, cipher.data() + 16, &n,
                      reinterpret_cast<const unsigned char *>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, cipher.data() + 16 + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    cipher.resize(16 + static_cast<size_t>(n + tail));
    // Four characters for each three bytes begun, and the NUL that EVP_EncodeBlock writes: 48
    // bytes need 64 + 1, and 69 are set aside. The resize below drops the rest.
    std::string text(4 * (cipher.size() / 3 + 1) + 1, '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&text[0]), cipher.data(),
                              static_cast<int>(cipher.size()));
    text.resize(static_cast<size_t>(len));
    if (!wrap)
        return text;
    std::string lines;
    for (size_t i = 0; i < text.size(); i += 64)
        lines += text.substr(i, 64) + "\n";
    return lines;
}

// CRC-32 bit by bit, lowest bit first. The mask 0 - (crc & 1) is all ones when the low bit is set
// and 0 otherwise, so the polynomial is applied only then. Empty data gives 0.
static uint32_t crc32_of(const std::string &data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as ZIP stores its numbers: 0x0314 becomes 14 03. Higher bits of `v` are dropped.
static void put16(std::string &s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

static void put32(std::string &s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

std::string zip_of(const std::vector<ZipEntry> &entries)
{
    std::string out, central;
    for (const ZipEntry &e : entries) {
        // Flipping one bit makes the sum wrong for the data, while both headers still carry the
        // same value.
        uint32_t crc = crc32_of(e.data) ^ (e.bad_crc ? 1u : 0u);
        // Taken before the local header is written, since the central entry must point at its
        // start. After a first entry with a 1-byte name and 5 bytes of data, the second starts at
        // 30 + 1 + 5 = 36.
        uint32_t offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(e.data.size()));
        put32(out, static_cast<uint32_t>(e.data.size()));
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out += e.name + e.data;

        put32(central, 0x02014b50);
        put16(central, 0x0314);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(e.data.size()));
        put32(central, static_cast<uint32_t>(e.data.size()));
        put16(central, static_cast<uint32_t>(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The Unix mode sits in the upper half of the external attributes: 0100644 is 0x81A4,
        // stored as 0x81A40000.
        put32(central, e.mode << 16);
        put32(central, offset);
        central += e.name;
    }
    // Must be read before the directory is appended, as the end record gives the place where it
    // starts.
    uint32_t cd_offset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, cd_offset);
    put16(out, 0);
    return out;
}
