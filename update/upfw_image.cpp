// The upgrade image: its header, entries and what --show prints of them.
#include "upfw_image.h"

#include "crc32.h"
#include "full_io.h"
#include "kxbase.h"
#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Reads an upgrade image: it lists the header, checks payload CRCs and extracts payloads into
// files. The functions that take a path open the image, read the header and pass both to the
// descriptor or header variants, which leave the descriptor open for their caller. Those variants
// share one file position, so each read of the header or a payload seeks first and they can be
// called in any order on one descriptor. Extraction checks the CRC itself and does not depend on
// an earlier verify run.
const char *const img_name[UPFW_SLOTS] = {"bld", "ker", "fs", "cmd", "param", "jpg", "bld2", "tool"};
const uint32_t ver_hex[UPFW_SLOTS] = {0x4801011A, 0x4801000A, 0x48090013, 0x00010001,
                                      0x48010001, 0x48010002, 0x4801021A, 0x00000100};
const uint32_t load_flag[UPFW_SLOTS] = {0, 0, 1, 1, 1, 1, 0, 1};
const uint32_t load_addr[UPFW_SLOTS] = {0, 0, 0, 0, 0, 0, 0, 0};
// Indexed by slot; upfw_analysis_header uses the first four when asked for all files.
const char *const out_upfw_name[UPFW_SLOTS] = {"/dev/shm/bld.bin", "/dev/shm/ker.bin",   "/dev/shm/ubifs.bin",
                                               "/dev/shm/update",  "/dev/shm/param",     "/dev/shm/boot.jpg",
                                               "/dev/shm/bld2.bin", "/dev/shm/tool.bin"};

static const char *const TOOL_COPY_NAME = "cmd";
static const char *const TOOL_COPY_PATH = "/dev/shm/update";
static const size_t PIECE = 1024;

bool upfw_entry_present(const upfw_entry &e)
{
    // The header occupies the start of the image, so offset 0 can't be a payload.
    return e.offset != 0 && e.size != 0;
}

std::string upfw_entry_name(const upfw_entry &e)
{
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // the field size.
    return std::string(e.name, strnlen(e.name, sizeof e.name));
}

static void print_version(uint32_t v)
{
    // One byte per part, highest first: 0x4801011A prints as 72.1.1.26.
    printf("version = %d.%d.%d.%d\n", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

static void print_date(uint32_t d)
{
    // The year takes the upper 16 bits, then a byte each for month and day: 0x07EA0516 prints as
    // 2026/5/22.
    printf("date    = %d/%d/%d\n", d >> 16, (d >> 8) & 0xFF, d & 0xFF);
}

int upfw_open_regular(const char *path)
{
    // Without blocking: a FIFO would wait in open for a writer.
    int fd = open(sysroot_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        // Set after close, which could overwrite errno, so that the caller's perror reports the
        // rejected file type.
        errno = EINVAL;
        fd = -1;
    }
    return fd;
}

int upfw_open_image(const char *path)
{
    int fd = upfw_open_regular(path);
    if (fd < 0)
        perror("open output imager");
    return fd;
}

int upfw_read_header_fd(int fd, const char *path, upfw_header *header)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        perror("fstat output imager");
        return -1;
    }
    if (st.st_size < static_cast<off_t>(UPFW_HEADER_SIZE)) {
        fprintf(stderr, "Bad size: \"%s\" is no valid image\n", path);
        return -1;
    }
    // Rewinding lets the header be read again from a descriptor that payload reads have already
    // moved.
    if (lseek(fd, 0, SEEK_SET) != 0 || !read_all(fd, header, sizeof *header)) {
        perror("read output imager");
        return -1;
    }
    return 0;
}

// Opens the image and reads its header; the descriptor, or -1.
static int open_with_header(const char *path, upfw_header *header)
{
    if (!path) {
        fprintf(stderr, "Please input datafile\n");
        return -1;
    }
    int fd = upfw_open_image(path);
    if (fd < 0)
        return -1;
    if (upfw_read_header_fd(fd, path, header) != 0) {
        // On failure the descriptor is closed here; on success it belongs to the caller.
        close(fd);
        return -1;
    }
    return fd;
}

int upfw_read_header(const char *path, upfw_header *header)
{
    int fd = open_with_header(path, header);
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}

// Returns 0 for a match, like the status codes around it, so it must not be used as a truth value.
int upfw_crc_matches(uint32_t expected, uint32_t computed)
{
    return expected == computed ? 0 : -1;
}

// Reads in pieces to keep memory use fixed: 2500 bytes go through as 1024, 1024 and 452. *crc is
// written only when everything succeeded, and a null `sha256` skips the hashing.
int upfw_payload_crc(int fd, uint32_t offset, uint32_t size, uint32_t *crc, sha256_digest *sha256)
{
    if (lseek(fd, offset, SEEK_SET) < 0) {
        perror("lseek output imager");
        return -1;
    }
    unsigned char buf[PIECE];
    uint32_t c = 0;
    sha256_state sha;
    for (uint32_t left = size; left > 0;) {
        size_t n = left < PIECE ? left : PIECE;
        if (!read_all(fd, buf, n)) {
            perror("read output imager");
            return -1;
        }
        c = crc32(c, buf, n);
        if (sha256)
            sha.update(buf, n);
        left -= static_cast<uint32_t>(n);
    }
    if (sha256 && !sha.digest(sha256)) {
        fprintf(stderr, "SHA-256 of the payload failed\n");
        return -1;
    }
    *crc = c;
    return 0;
}

int UPFW_list_intfo(const char *path)
{
    upfw_header h;
    int fd = open_with_header(path, &h);
    if (fd < 0)
        return -1;
    // The header is already copied into h, so printing needs no open file.
    close(fd);
    upfw_list_header(h);
    return 0;
}

int upfw_list_fd(int fd, const char *path)
{
    upfw_header h;
    if (fd < 0 || upfw_read_header_fd(fd, path, &h) != 0)
        return -1;
    upfw_list_header(h);
    return 0;
}

void upfw_list_header(const upfw_header &h)
{
    printf("Image info: \n");
    for (const upfw_entry &e : h.entry) {
        std::string name = upfw_entry_name(e);
        // An entry without a name is left out entirely, while a named one without a payload still
        // shows its version.
        if (name.empty())
            continue;
        printf("%s: \n", name.c_str());
        if (upfw_entry_present(e)) {
            printf("offset  = 0x%08X\n", e.offset);
            printf("size    = %d K\n", e.size >> 10);
            printf("addr    = 0x%08X\n", e.addr);
            printf("flag    = 0x%08X\n", e.flag);
            print_date(e.date);
            printf("crc32   = 0x%08X\n", e.crc32);
        }
        print_version(e.version);
    }
}

// Stops at the first payload that can't be read or doesn't match, so the last entry printed is the
// one that failed. Skipped slots leave their digest as the caller set it, and a header without any
// payload passes.
int upfw_verify_fd(int fd, const upfw_header &h, upfw_digests *digests)
{
    for (int slot = 0; slot < UPFW_SLOTS; ++slot) {
        const upfw_entry &e = h.entry[slot];
        std::string name = upfw_entry_name(e);
        if (name.empty() || !upfw_entry_present(e))
            continue;
        printf("%s: \n", name.c_str());
        printf("offset  = 0x%08X\n", e.offset);
        printf("size    = 0x%08X (%d K)\n", e.size, e.size >> 10);
        printf("addr    = 0x%08X\n", e.addr);
        printf("flag    = 0x%08X\n", e.flag);
        print_date(e.date);
        printf("crc32   = 0x%08X\n", e.crc32);
        print_version(e.version);
        uint32_t crc = 0;
        if (upfw_payload_crc(fd, e.offset, e.size, &crc, digests ? &digests->sha256[slot] : nullptr) != 0)
            return -1;
        if (upfw_crc_matches(e.crc32, crc) != 0) {
            fprintf(stderr, "check_img_crc %s failed\n", name.c_str());
            return -1;
        }
    }
    return 0;
}

int UPFW_verify(const char *path, const part_table *)
{
    upfw_header h;
    int fd = open_with_header(path, &h);
    if (fd < 0)
        return -1;
    int rc = upfw_verify_fd(fd, h);
    close(fd);
    return rc;
}

// Copies the payload into `out_fd`; 0 when exactly `size` bytes with the CRC
// `crc` were copied.
static int copy_checked(int image_fd, int out_fd, const char *out_path, uint32_t offset, uint32_t size,
                        uint32_t crc)
{
    if (lseek(image_fd, offset, SEEK_SET) < 0) {
        perror("lseek input imager");
        return -1;
    }
    unsigned char buf[PIECE];
    uint32_t c = 0;
    for (uint32_t left = size; left > 0;) {
        size_t want = left < PIECE ? left : PIECE;
        ssize_t n = read(image_fd, buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            perror("read input imager");
            return -1;
        }
        // End of file before `left` reaches 0 means the header promises more than the image holds;
        // without this test the loop would never end.
        if (n == 0) {
            fprintf(stderr, "%s: image ends %u bytes before the end of the payload\n", out_path, left);
            return -1;
        }
        // Data goes out before its CRC is known, which is why upfw_extract_entry passes a
        // temporary file here and not the target.
        if (!kx_write_all(out_fd, buf, static_cast<size_t>(n))) {
            perror("write output imager");
            return -1;
        }
        c = crc32(c, buf, static_cast<size_t>(n));
        // Counts what read returned, not what was wanted, because a read may come back short.
        left -= static_cast<uint32_t>(n);
    }
    if (upfw_crc_matches(crc, c) != 0) {
        fprintf(stderr, "check_img_crc %s failed\n", out_path);
        return -1;
    }
    return 0;
}

int upfw_extract_entry(int image_fd, const char *out_path, uint32_t offset, uint32_t size, uint32_t crc,
                       mode_t mode)
{
    if (!out_path || !*out_path) {
        fprintf(stderr, "Please check outfile\n");
        return -1;
    }
    std::string target = sysroot_path(out_path);
    // The temporary file sits in the target's own directory because rename can't cross file
    // systems.
    std::string tmp = target + ".XXXXXX";
    // mkstemp replaces the X characters in place, so it needs a writable, terminated copy of the
    // name.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int out = mkstemp(name.data());
    if (out < 0) {
        perror("open output file");
        return -1;
    }
    int rc = copy_checked(image_fd, out, out_path, offset, size, crc);
    // mkstemp creates the file for its owner only, and fchmod ignores the umask, so `mode` is
    // applied exactly as given.
    if (rc == 0 && fchmod(out, mode) != 0) {
        perror("chmod output file");
        rc = -1;
    }
    // Closes in every case but reports only if nothing failed earlier. It comes before the rename
    // so that a late write error keeps the old target in place.
    if (close(out) != 0 && rc == 0) {
        perror("close output file");
        rc = -1;
    }
    // The target is replaced in one step: a reader opens either the old file or the complete,
    // checked new one.
    if (rc == 0 && rename(name.data(), target.c_str()) != 0) {
        perror("rename output file");
        rc = -1;
    }
    // Any failure, a failed rename included, leaves the temporary file under its own name, so it
    // is removed here.
    if (rc != 0)
        unlink(name.data());
    return rc;
}

// The mode a newly created file of mode 0666 gets under the process umask.
static mode_t default_file_mode()
{
    // The umask can't be read without setting it, hence the second call to put it back. A mask of
    // 022 gives mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// With `all` zero only entries named "cmd" are extracted; otherwise slots 0 to 3 are, whatever
// their names. The loop ends at the first failure and keeps files already written. Finding nothing
// to extract counts as success.
int upfw_analysis_header(int fd, const upfw_header &h, int all)
{
    int rc = 0;
    for (int i = 0; i < UPFW_SLOTS && rc == 0; ++i) {
        const upfw_entry &e = h.entry[i];
        if (!upfw_entry_present(e))
            continue;
        const char *out = nullptr;
        mode_t mode = 0;
        // Matched by the name in the header, not by slot number, so the tool is found in whichever
        // slot carries it.
        if (!all && upfw_entry_name(e) == TOOL_COPY_NAME) {
            out = TOOL_COPY_PATH;
            mode = 0755; // executable, but writable by its owner only
        } else if (all && i <= 3) {
            out = out_upfw_name[i];
            mode = default_file_mode();
        }
        if (!out)
            continue;
        printf("Create file: %s \n", out);
        if (upfw_extract_entry(fd, out, e.offset, e.size, e.crc32, mode) != 0) {
            fprintf(stderr, "write %s faild\n", out);
            rc = -1;
        }
    }
    return rc;
}

int UPFW_analysis_img(const char *path, int all)
{
    // Tested before the printf below, which must not be given a null string; open_with_header
    // would check too late.
    if (!path) {
        fprintf(stderr, "Please input datafile\n");
        return -1;
    }
    printf("==============name %s=\n", path);
    upfw_header h;
    int fd = open_with_header(path, &h);
    if (fd < 0)
        return -1;
    int rc = upfw_analysis_header(fd, h, all);
    close(fd);
    return rc;
}

int upfw_analysis_fd(int fd, const char *path, int all)
{
    printf("==============name %s=\n", path);
    upfw_header h;
    if (fd < 0 || upfw_read_header_fd(fd, path, &h) != 0)
        return -1;
    return upfw_analysis_header(fd, h, all);
}
