// The branding package: decoding, decryption, the archive's entries and the
// unpacking onto the branding partition.
#include "page_requests.h"
#include "kxcipher.h"
#include "oem_package.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OemCipher, DecodeAndDecrypt)
{
    // The space after \x04 ends the escape; a letter such as "b" would be read as another hex
    // digit. The text is longer than 16 bytes, so more than one cipher block is used.
    const std::string plain = "PK\x03\x04 branding archive bytes, more than one block long";
    for (bool wrap : {false, true}) {
        std::string text = oem_package(plain, kOemKey, wrap);
        // Decoded Base64 is shorter than its text, and the plain text is no longer than the cipher
        // text, so the size of the text is enough for both buffers.
        std::vector<unsigned char> cipher(text.size()), out(text.size());
        int clen = kx_base64_decode(text.data(), cipher.data(), static_cast<int>(text.size()));
        ASSERT_GT(clen, 0);
        EXPECT_EQ(0, clen % 16);
        int plen = aesDecryWeb(cipher.data(), kOemKey.c_str(), out.data(), clen);
        // The returned length is that of the plain text without padding, and only that many bytes
        // are compared.
        ASSERT_EQ(static_cast<int>(plain.size()), plen);
        EXPECT_EQ(plain, std::string(reinterpret_cast<char *>(out.data()), plain.size()));
        // Another key, a cut key, a cut cipher text.
        // A wrong key gives no plain text, or garbage whose padding happened
        // to look valid (one time in 256 with a random vector).
        int wrong = aesDecryWeb(cipher.data(), "0123456789abcdefghijklmnopqrstuw", out.data(), clen);
        EXPECT_TRUE(wrong <= 0 ||
                    std::string(reinterpret_cast<char *>(out.data()), static_cast<size_t>(wrong)) != plain);
        // The key must have 32 characters; 31 are refused.
        EXPECT_LE(aesDecryWeb(cipher.data(), kOemKey.substr(0, 31).c_str(), out.data(), clen), 0);
        // One byte short is no longer a multiple of 16. The single block tried next is a whole
        // one, but yields no plain text either.
        EXPECT_LE(aesDecryWeb(cipher.data(), kOemKey.c_str(), out.data(), clen - 1), 0);
        EXPECT_LE(aesDecryWeb(cipher.data(), kOemKey.c_str(), out.data(), 16), 0);
    }
    unsigned char out[16];
    EXPECT_EQ(-1, kx_base64_decode("not*base64", out, 10));
    // Four characters stand for three bytes: "YWJj" is "abc". Three characters without padding are
    // no complete group and give -1.
    EXPECT_EQ(3, kx_base64_decode("YWJj", out, 4));
    EXPECT_EQ(-1, kx_base64_decode("YWJ", out, 3));
}

// A root with the unzip tool and a branding partition that already holds two files: one that the
// packages replace and one that they must leave alone.
class OemUpload : public ::testing::Test {
protected:
    OemUpload()
    {
        root_.link_tool("unzip");
        root_.write_file("/mnt/nand2/logo.jpg", "old logo");
        root_.write_file("/mnt/nand2/keep.txt", "kept");
    }

    // The key travels in the query. Tests pass their own query to leave it out, cut it or put
    // other parameters around it.
    CgiResult upload(const std::string &file, const std::string &query = "aes=" + kOemKey)
    {
        return run_page(root_, page_upload("/oem", "oem.bin", file, query));
    }

    // The partition holds its old files only, and no marker.
    void expect_unchanged(const std::string &what)
    {
        // The full list of names is compared, so a leftover staging folder or a new oem_upload
        // marker would be noticed as well.
        EXPECT_EQ(std::vector<std::string>({"keep.txt", "logo.jpg"}), root_.list("/mnt/nand2")) << what;
        EXPECT_EQ("old logo", root_.read_file("/mnt/nand2/logo.jpg")) << what;
        EXPECT_TRUE(root_.list("/tmp").empty()) << what;
    }

    TestRoot root_;
};

TEST_F(OemUpload, PackageIsUnpackedIntoPlace)
{
    // 040755 is the mode of a folder, so "res/" is stored as a folder entry ahead of the file
    // inside it.
    std::string zip = zip_of({{"logo.jpg", "new logo"}, {"res/", "", 040755}, {"res/gui.rcc", "gui"},
                              {"oem.db", "users"}});
    EXPECT_EQ(TEXT_HEADER "OK", upload(oem_package(zip, kOemKey, true)).out);
    EXPECT_EQ("new logo", root_.read_file("/mnt/nand2/logo.jpg"));
    EXPECT_EQ("gui", root_.read_file("/mnt/nand2/res/gui.rcc"));
    EXPECT_EQ("users", root_.read_file("/mnt/nand2/oem.db"));
    // keep.txt is still there, so the package is added to the partition and does not replace it.
    // oem_upload is the marker of a finished upload.
    EXPECT_EQ(std::vector<std::string>({"keep.txt", "logo.jpg", "oem.db", "oem_upload", "res"}),
              root_.list("/mnt/nand2"));   // no staging folder left
    EXPECT_TRUE(root_.list("/tmp").empty());   // neither the upload nor the archive

    // A second package merges into the folders the first one made.
    zip = zip_of({{"res/more.txt", "more"}, {"res/gui.rcc", "gui 2"}});
    // Here the key is not the first parameter of the query, and the package text is not wrapped.
    EXPECT_EQ(TEXT_HEADER "OK", upload(oem_package(zip), "x=1&aes=" + kOemKey).out);
    EXPECT_EQ("gui 2", root_.read_file("/mnt/nand2/res/gui.rcc"));
    EXPECT_EQ("more", root_.read_file("/mnt/nand2/res/more.txt"));
}

TEST_F(OemUpload, KeyIsTheNext32Characters)
{
    std::string zip = zip_of({{"logo.jpg", "new logo"}});
    // The key ends after 32 characters, so the parameter behind it is ignored.
    EXPECT_EQ(TEXT_HEADER "OK", upload(oem_package(zip), "aes=" + kOemKey + "&lang=en").out);
    EXPECT_EQ("new logo", root_.read_file("/mnt/nand2/logo.jpg"));
    // The '&' of a further parameter is part of a short key.
    const std::string shortKey = kOemKey.substr(0, 28) + "&x=1";
    EXPECT_EQ(TEXT_HEADER "OK", upload(oem_package(zip, shortKey), "aes=" + shortKey).out);
}

// The rows follow the steps of the page: finding the key, decoding, decrypting, checking the entry
// names and types, unpacking. Several packages put a harmless logo.jpg before the refused entry,
// so a page that unpacked entries while still checking would replace the old logo.
TEST_F(OemUpload, RefusedPackagesChangeNothing)
{
    const std::string good = zip_of({{"logo.jpg", "new logo"}});
    struct Case {
        std::string what;
        std::string file;
        std::string query;
    } cases[] = {
        {"no key", oem_package(good), "key=" + kOemKey},
        {"key cut short", oem_package(good), "aes=" + kOemKey.substr(0, 20)},
        {"wrong key", oem_package(good, "vutsrqponmlkjihgfedcba9876543210"), "aes=" + kOemKey},
        {"not Base64", "@@@@ not base64 @@@@", "aes=" + kOemKey},
        {"not an archive", oem_package("just some text that is no zip"), "aes=" + kOemKey},
        {"absolute name", oem_package(zip_of({{"logo.jpg", "x"}, {"/etc/evil", "x"}})), "aes=" + kOemKey},
        {"parent folder", oem_package(zip_of({{"logo.jpg", "x"}, {"../evil", "x"}})), "aes=" + kOemKey},
        {"inner parent folder", oem_package(zip_of({{"a/../../evil", "x"}})), "aes=" + kOemKey},
        {"backslash parent", oem_package(zip_of({{"a\\..\\..\\evil", "x"}})), "aes=" + kOemKey},
        {"link", oem_package(zip_of({{"logo.jpg", "/etc/passwd", 0120777}})), "aes=" + kOemKey},
        // unzip itself refuses it: a damaged entry.
        {"unzip fails", oem_package(zip_of({{"logo.jpg", "new logo", 0100644, true}})), "aes=" + kOemKey},
    };
    // Each row starts from the untouched partition, because the row before is checked to have
    // changed nothing.
    for (const Case &c : cases) {
        EXPECT_EQ(TEXT_HEADER "ERROR", upload(c.file, c.query).out) << c.what;
        expect_unchanged(c.what);
        // The names with ".." would end up outside the partition, so the top of the root is
        // checked as well.
        EXPECT_FALSE(root_.exists("/evil")) << c.what;
    }
    // Without an upload there is no package.
    EXPECT_EQ(TEXT_HEADER "ERROR", run_page(root_, page_get("/oem", "/mnt/nand2/keep.txt & aes=" + kOemKey)).out);
    // The request named a file of the partition with a valid key; that file must neither be read
    // as a package nor removed.
    expect_unchanged("no upload");
}

} // namespace
