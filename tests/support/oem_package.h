// Branding packages as the browser uploads them: a ZIP archive of stored
// entries, encrypted with the key the page is given in its query.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The key of the packages the tests make, 32 characters.
extern const std::string kOemKey;

// A random vector and the AES-256-CBC blocks of `plain`, as Base64 text, in
// lines of 64 characters when `wrap` is set.
std::string oem_package(const std::string &plain, const std::string &key = kOemKey, bool wrap = false);

struct ZipEntry {
    std::string name;
    std::string data;
    uint32_t mode = 0100644;
    bool bad_crc = false;
};

// A ZIP archive of stored entries made on a Unix host.
std::string zip_of(const std::vector<ZipEntry> &entries);
