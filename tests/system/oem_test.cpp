// The branding package: decoding, decryption, the archive's entries and the
// unpacking onto the branding partition.
#include "page_requests.h"
#include "kxcipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

const std::string kKey = "0123456789abcdefghijklmnopqrstuv";

// What the browser uploads: a random vector and the AES-256-CBC blocks of
// `plain`, as Base64 text, in lines of 64 characters when `wrap` is set.
std::string package(const std::string &plain, const std::string &key = kKey, bool wrap = false)
{
    unsigned char iv[16];
    RAND_bytes(iv, sizeof iv);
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

uint32_t crc32_of(const std::string &data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct ZipEntry {
    std::string name;
    std::string data;
    uint32_t mode = 0100644;
    bool bad_crc = false;
};

void put16(std::string &s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string &s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A ZIP archive of stored entries made on a Unix host.
std::string zip_of(const std::vector<ZipEntry> &entries)
{
    std::string out, central;
    for (const ZipEntry &e : entries) {
        uint32_t crc = crc32_of(e.data) ^ (e.bad_crc ? 1u : 0u);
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
        put32(central, e.mode << 16);
        put32(central, offset);
        central += e.name;
    }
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

TEST(OemCipher, DecodeAndDecrypt)
{
    const std::string plain = "PK\x03\x04 branding archive bytes, more than one block long";
    for (bool wrap : {false, true}) {
        std::string text = package(plain, kKey, wrap);
        std::vector<unsigned char> cipher(text.size()), out(text.size());
        int clen = kx_base64_decode(text.data(), cipher.data(), static_cast<int>(text.size()));
        ASSERT_GT(clen, 0);
        EXPECT_EQ(0, clen % 16);
        int plen = aesDecryWeb(cipher.data(), kKey.c_str(), out.data(), clen);
        ASSERT_EQ(static_cast<int>(plain.size()), plen);
        EXPECT_EQ(plain, std::string(reinterpret_cast<char *>(out.data()), plain.size()));
        // Another key, a cut key, a cut cipher text.
        // A wrong key gives no plain text, or garbage whose padding happened
        // to look valid (one time in 256 with a random vector).
        int wrong = aesDecryWeb(cipher.data(), "0123456789abcdefghijklmnopqrstuw", out.data(), clen);
        EXPECT_TRUE(wrong <= 0 ||
                    std::string(reinterpret_cast<char *>(out.data()), static_cast<size_t>(wrong)) != plain);
        EXPECT_LE(aesDecryWeb(cipher.data(), kKey.substr(0, 31).c_str(), out.data(), clen), 0);
        EXPECT_LE(aesDecryWeb(cipher.data(), kKey.c_str(), out.data(), clen - 1), 0);
        EXPECT_LE(aesDecryWeb(cipher.data(), kKey.c_str(), out.data(), 16), 0);
    }
    unsigned char out[16];
    EXPECT_EQ(-1, kx_base64_decode("not*base64", out, 10));
    EXPECT_EQ(3, kx_base64_decode("YWJj", out, 4));
    EXPECT_EQ(-1, kx_base64_decode("YWJ", out, 3));
}

class OemUpload : public ::testing::Test {
protected:
    OemUpload()
    {
        root_.link_tool("unzip");
        root_.write_file("/mnt/nand2/logo.jpg", "old logo");
        root_.write_file("/mnt/nand2/keep.txt", "kept");
    }

    CgiResult upload(const std::string &file, const std::string &query = "aes=" + kKey)
    {
        return run_page(root_, page_upload("/oem", "oem.bin", file, query));
    }

    // The partition holds its old files only, and no marker.
    void expect_unchanged(const std::string &what)
    {
        EXPECT_EQ(std::vector<std::string>({"keep.txt", "logo.jpg"}), root_.list("/mnt/nand2")) << what;
        EXPECT_EQ("old logo", root_.read_file("/mnt/nand2/logo.jpg")) << what;
        EXPECT_TRUE(root_.list("/tmp").empty()) << what;
    }

    TestRoot root_;
};

TEST_F(OemUpload, PackageIsUnpackedIntoPlace)
{
    std::string zip = zip_of({{"logo.jpg", "new logo"}, {"res/", "", 040755}, {"res/gui.rcc", "gui"},
                              {"oem.db", "users"}});
    EXPECT_EQ(TEXT_HEADER "OK", upload(package(zip, kKey, true)).out);
    EXPECT_EQ("new logo", root_.read_file("/mnt/nand2/logo.jpg"));
    EXPECT_EQ("gui", root_.read_file("/mnt/nand2/res/gui.rcc"));
    EXPECT_EQ("users", root_.read_file("/mnt/nand2/oem.db"));
    EXPECT_EQ(std::vector<std::string>({"keep.txt", "logo.jpg", "oem.db", "oem_upload", "res"}),
              root_.list("/mnt/nand2"));   // no staging folder left
    EXPECT_TRUE(root_.list("/tmp").empty());   // neither the upload nor the archive

    // A second package merges into the folders the first one made.
    zip = zip_of({{"res/more.txt", "more"}, {"res/gui.rcc", "gui 2"}});
    EXPECT_EQ(TEXT_HEADER "OK", upload(package(zip), "x=1&aes=" + kKey).out);
    EXPECT_EQ("gui 2", root_.read_file("/mnt/nand2/res/gui.rcc"));
    EXPECT_EQ("more", root_.read_file("/mnt/nand2/res/more.txt"));
}

TEST_F(OemUpload, KeyIsTheNext32Characters)
{
    std::string zip = zip_of({{"logo.jpg", "new logo"}});
    EXPECT_EQ(TEXT_HEADER "OK", upload(package(zip), "aes=" + kKey + "&lang=en").out);
    EXPECT_EQ("new logo", root_.read_file("/mnt/nand2/logo.jpg"));
    // The '&' of a further parameter is part of a short key.
    const std::string shortKey = kKey.substr(0, 28) + "&x=1";
    EXPECT_EQ(TEXT_HEADER "OK", upload(package(zip, shortKey), "aes=" + shortKey).out);
}

TEST_F(OemUpload, RefusedPackagesChangeNothing)
{
    const std::string good = zip_of({{"logo.jpg", "new logo"}});
    struct Case {
        std::string what;
        std::string file;
        std::string query;
    } cases[] = {
        {"no key", package(good), "key=" + kKey},
        {"key cut short", package(good), "aes=" + kKey.substr(0, 20)},
        {"wrong key", package(good, "vutsrqponmlkjihgfedcba9876543210"), "aes=" + kKey},
        {"not Base64", "@@@@ not base64 @@@@", "aes=" + kKey},
        {"not an archive", package("just some text that is no zip"), "aes=" + kKey},
        {"absolute name", package(zip_of({{"logo.jpg", "x"}, {"/etc/evil", "x"}})), "aes=" + kKey},
        {"parent folder", package(zip_of({{"logo.jpg", "x"}, {"../evil", "x"}})), "aes=" + kKey},
        {"inner parent folder", package(zip_of({{"a/../../evil", "x"}})), "aes=" + kKey},
        {"backslash parent", package(zip_of({{"a\\..\\..\\evil", "x"}})), "aes=" + kKey},
        {"link", package(zip_of({{"logo.jpg", "/etc/passwd", 0120777}})), "aes=" + kKey},
        // unzip itself refuses it: a damaged entry.
        {"unzip fails", package(zip_of({{"logo.jpg", "new logo", 0100644, true}})), "aes=" + kKey},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TEXT_HEADER "ERROR", upload(c.file, c.query).out) << c.what;
        expect_unchanged(c.what);
        EXPECT_FALSE(root_.exists("/evil")) << c.what;
    }
    // Without an upload there is no package.
    EXPECT_EQ(TEXT_HEADER "ERROR", run_page(root_, page_get("/oem", "/mnt/nand2/keep.txt & aes=" + kKey)).out);
    expect_unchanged("no upload");
}

} // namespace
