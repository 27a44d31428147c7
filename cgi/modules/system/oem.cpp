// The branding package: Base64 text of an AES-encrypted ZIP archive, unpacked
// onto the branding partition.
#include "system.h"

#include "base/web_utils.h"
#include "kxbase.h"
#include "kxcipher.h"
#include "page/page.h"
#include "request/cgi_env.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define OEM_DIR "/mnt/nand2"
#define OEM_MARKER "/mnt/nand2/oem_upload"
#define OEM_ARCHIVE_TEMPLATE "/tmp/oemXXXXXX"
#define OEM_STAGING_TEMPLATE "/mnt/nand2/.oem_stagingXXXXXX"
#define OEM_KEY_LEN 32

// ---------------------------------------------------------------------------
// The archive's entries, read from its central directory before unpacking.

static uint16_t le16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

static uint32_t le32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static const size_t ZIP_END_SIZE = 22;
static const size_t ZIP_CENTRAL_SIZE = 46;
static const size_t ZIP_COMMENT_MAX = 65535;
static const uint32_t ZIP_END_SIG = 0x06054b50;
static const uint32_t ZIP_CENTRAL_SIG = 0x02014b50;

// A name that stays inside the folder it is unpacked to: relative, without a
// ".." component (either slash separates, as the unpacker turns a backslash
// of a foreign archive into one) and without a NUL.
static bool safe_entry_name(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// True when the archive reads whole and none of its entries is a link or has
// a name that leaves the target folder. Archives of more than 65535 entries
// or 4 GiB (ZIP64) are refused; a package is far smaller.
static bool zip_entries_safe(const std::vector<unsigned char> &zip)
{
    const size_t size = zip.size();
    if (size < ZIP_END_SIZE)
        return false;
    // The last end record, as the unpacker finds it.
    size_t end = SIZE_MAX;
    size_t lowest = size - ZIP_END_SIZE > ZIP_COMMENT_MAX ? size - ZIP_END_SIZE - ZIP_COMMENT_MAX : 0;
    for (size_t pos = size - ZIP_END_SIZE + 1; pos-- > lowest;) {
        if (le32(&zip[pos]) == ZIP_END_SIG) {
            end = pos;
            break;
        }
    }
    if (end == SIZE_MAX)
        return false;
    const unsigned char *e = &zip[end];
    uint16_t disk = le16(e + 4), cd_disk = le16(e + 6);
    uint16_t here = le16(e + 8), total = le16(e + 10);
    uint32_t cd_size = le32(e + 12), cd_offset = le32(e + 16);
    if (disk != 0 || cd_disk != 0 || here != total || total == 0xFFFF || cd_size == 0xFFFFFFFF ||
        cd_offset == 0xFFFFFFFF || static_cast<uint64_t>(cd_offset) + cd_size > end)
        return false;
    size_t pos = cd_offset;
    const size_t cd_end = static_cast<size_t>(cd_offset) + cd_size;
    for (unsigned i = 0; i < total; ++i) {
        if (cd_end - pos < ZIP_CENTRAL_SIZE || le32(&zip[pos]) != ZIP_CENTRAL_SIG)
            return false;
        const unsigned char *c = &zip[pos];
        size_t name_len = le16(c + 28), extra_len = le16(c + 30), comment_len = le16(c + 32);
        uint32_t mode = le32(c + 38) >> 16;
        size_t record = ZIP_CENTRAL_SIZE + name_len + extra_len + comment_len;
        if (cd_end - pos < record)
            return false;
        std::string name(reinterpret_cast<const char *>(c + ZIP_CENTRAL_SIZE), name_len);
        if ((mode & S_IFMT) == S_IFLNK || !safe_entry_name(name))
            return false;
        pos += record;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Unpacking

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

static void remove_tree(const std::string &path)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Moves everything of `from` into `to`, folder into folder; false when an
// entry could not be moved.
static bool move_into_place(const std::string &from, const std::string &to)
{
    DIR *d = opendir(from.c_str());
    if (!d)
        return false;
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    bool ok = true;
    for (const std::string &n : names) {
        std::string src = from + "/" + n, dst = to + "/" + n;
        struct stat s, t;
        if (lstat(src.c_str(), &s) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(s.st_mode) && lstat(dst.c_str(), &t) == 0 && S_ISDIR(t.st_mode))
            ok = move_into_place(src, dst) && ok;
        else if (rename(src.c_str(), dst.c_str()) != 0)
            ok = false;
    }
    return ok;
}

// Unpacks the archive into a staging folder beside the branding files and
// moves its contents into place; false when unzip or the move failed.
static bool unpack_package(const std::string &zip)
{
    std::string tmpl = sysroot_path(OEM_STAGING_TEMPLATE);
    if (!mkdtemp(&tmpl[0]))
        return false;
    std::string out;
    bool ok = sysroot_run({"unzip", "-o", zip, "-d", tmpl + "/"}, &out) == 0 &&
              move_into_place(tmpl, sysroot_path(OEM_DIR));
    remove_tree(tmpl);
    return ok;
}

// The temporary file of the package's upload, from the form.
static cgiEntryRecord *package_upload()
{
    for (cgiEntryRecord *e = cgiEntryList; e; e = e->next)
        if (strcmp(e->attr, "file") == 0)
            return e->tfileName && e->tfileName[0] ? e : nullptr;
    return nullptr;
}

static void touch_marker()
{
    int fd = open(sysroot_path(OEM_MARKER).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        futimens(fd, nullptr);
        close(fd);
    }
}

// Decodes and decrypts the package into a new temporary archive; its host
// path, or empty on failure.
static std::string decrypt_package(const char *upload, const char *key)
{
    size_t size = 0;
    std::unique_ptr<char, decltype(&free)> text(kx_get_file_data(upload, &size), free);
    if (!text || size == 0 || size > INT32_MAX)
        return "";
    std::vector<unsigned char> cipher(size), plain(size);
    int clen = kx_base64_decode(text.get(), cipher.data(), static_cast<int>(size));
    if (clen <= 0)
        return "";
    int plen = aesDecryWeb(cipher.data(), key, plain.data(), clen);
    if (plen <= 0)
        return "";
    std::string zip = sysroot_path(OEM_ARCHIVE_TEMPLATE);
    int fd = mkostemp(&zip[0], O_CLOEXEC);
    if (fd < 0)
        return "";
    bool ok = kx_write_all(fd, plain.data(), static_cast<size_t>(plen));
    if (close(fd) != 0 || !ok) {
        unlink(zip.c_str());
        return "";
    }
    return zip;
}

static std::vector<unsigned char> read_host_file(const std::string &path)
{
    std::vector<unsigned char> data;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    return data;
}

int on_upload_oem(char *arg)
{
    const char *aes = arg ? strstr(arg, "aes=") : nullptr;
    cgiEntryRecord *upload = package_upload();
    if (!aes || !upload) {
        reply_text(REPLY_ERROR_CAPS);
        return 0;
    }
    // The key is the next 32 characters, whatever they are.
    char key[OEM_KEY_LEN + 1];
    snprintf(key, sizeof key, "%s", aes + strlen("aes="));

    std::string zip = decrypt_package(upload->tfileName, key);
    if (zip.empty()) {
        reply_text(REPLY_ERROR_CAPS);
        return 0;
    }
    unlink(sysroot_path(upload->tfileName).c_str());
    upload->tfileName[0] = '\0';

    bool ok = zip_entries_safe(read_host_file(zip)) && unpack_package(zip);
    unlink(zip.c_str());
    if (ok)
        touch_marker();
    reply_ok_or(ok, REPLY_ERROR_CAPS);
    return 0;
}
