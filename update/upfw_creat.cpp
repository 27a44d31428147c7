// The build-host side of the image format: writing a new image.
#include "upfw_image.h"

#include "crc32.h"
#include "kxbase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Builds an upgrade image from the input files named per slot. UPFW_creat_img first has
// fill_header pad each input in place, then measure it, checksum it and give it an offset. Only
// after that does it write the header and append the same files. Both loops walk the slots in the
// same order and skip the same empty names, and this is what makes the recorded offsets match
// where the payloads land. The inputs must stay unchanged between the two passes.
std::string img_file[UPFW_SLOTS] = {"bld.bin", "ker.bin", "ubifs.bin", "update",
                                    "param.bin", "boot.jpg", "bld2.bin", ""};
std::string upfw_creat_output = "updateFM.bin";

static const uint32_t CREATOR_DATE = 0x07EA0516; // 2026/5/22
static const char *const CREATOR_VERSION = "9.0.19-r9-c1";
static const size_t ALIGN = 2048;

long long upfw_file_size(const char *path)
{
    // 64-bit result so that -1 stays distinct from any size; fill_header relies on this to test
    // the sum before narrowing it to 32 bits.
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    return st.st_size;
}

int upfw_pad_file(const char *path)
{
    int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        perror("open");
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        perror("fstat pc_file_name");
        close(fd);
        return -1;
    }
    // The outer modulo turns a full block of fill into none. A file of 5000 bytes leaves 904, so
    // 1144 bytes are added to reach 6144; a file of 4096 or 0 bytes gets nothing.
    size_t fill = (ALIGN - static_cast<size_t>(st.st_size) % ALIGN) % ALIGN;
    std::vector<unsigned char> pad(fill, 0xFF);
    if (fill && !kx_write_all(fd, pad.data(), fill)) {
        perror("write pc_file_name");
        close(fd);
        return -1;
    }
    // A delayed write error can show up at close, so its result counts as part of the padding.
    return close(fd) == 0 ? 0 : -1;
}

// Continues from the value already in *crc, so the caller must set it first; fill_header starts
// each file at 0.
int upfw_file_crc(const char *path, uint32_t *crc)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror("open");
        return -1;
    }
    unsigned char buf[1024];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            perror("read datafile failed");
            close(fd);
            return -1;
        }
        if (n == 0)
            break;
        *crc = crc32(*crc, buf, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

int upfw_append_file(int out_fd, const char *path, int align4)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror("open datafile");
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        perror("fstat datafile");
        close(fd);
        return -1;
    }
    size_t len = static_cast<size_t>(st.st_size);
    bool ok = true;
    // mmap rejects a length of zero, so an empty file skips the copy and still succeeds.
    if (len > 0) {
        void *map = mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            perror("mmap datafile");
            close(fd);
            return -1;
        }
        ok = kx_write_all(out_fd, map, len);
        munmap(map, len);
    }
    close(fd);
    if (ok && align4 && len % 4) {
        static const unsigned char zeros[4] = {0, 0, 0, 0};
        // For a length of 10 the remainder is 2, so 2 zero bytes follow.
        ok = kx_write_all(out_fd, zeros, 4 - len % 4);
    }
    return ok ? 0 : -1;
}

// Fills the header from the input files; 0 or -1.
static int fill_header(upfw_header &h)
{
    // Slots without an input file keep offset 0 and size 0, which upfw_entry_present reads as no
    // payload.
    memset(&h, 0, sizeof h);
    uint64_t next = UPFW_HEADER_SIZE;
    for (int i = 0; i < UPFW_SLOTS; ++i) {
        upfw_entry &e = h.entry[i];
        if (!img_file[i].empty()) {
            const char *in = img_file[i].c_str();
            uint32_t crc = 0;
            long long size = -1;
            // The order matters: size and CRC have to cover the padding, so padding runs first and
            // the short circuit stops at the first failure.
            if (upfw_pad_file(in) != 0 || (size = upfw_file_size(in)) < 0 || upfw_file_crc(in, &crc) != 0)
                return -1;
            // The sum is made in 64 bits because offset and size are stored in 32; the end of
            // every payload must fit too, not just its start.
            if (next + static_cast<uint64_t>(size) > 0xFFFFFFFFull) {
                fprintf(stderr, "%s: image larger than 4 GiB\n", in);
                return -1;
            }
            e.offset = static_cast<uint32_t>(next);
            e.size = static_cast<uint32_t>(size);
            next += static_cast<uint64_t>(size);
            e.flag = load_flag[i];
            e.addr = load_addr[i];
            e.date = CREATOR_DATE;
            e.crc32 = crc;
        }
        // Set for empty slots as well, so a listing still shows their name and version.
        e.version = ver_hex[i];
        snprintf(e.name, sizeof e.name, "%s", img_name[i]);
    }
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    strftime(h.build_time, sizeof h.build_time, "%Y-%m-%d %H:%M:%S", &tm);
    snprintf(h.fw_version, sizeof h.fw_version, "%s", CREATOR_VERSION);
    return 0;
}

int UPFW_creat_img()
{
    upfw_header h;
    // Runs before the output is opened with O_TRUNC, so a bad input leaves an existing image
    // untouched.
    if (fill_header(h) != 0)
        return -1;
    int out = open(upfw_creat_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        perror("open output imager");
        return -1;
    }
    if (!kx_write_all(out, &h, sizeof h)) {
        perror("write output imager");
        close(out);
        return -1;
    }
    printf("Copy data to image!!!\n");
    for (int i = 0; i < UPFW_SLOTS; ++i) {
        if (img_file[i].empty())
            continue;
        // No alignment is requested, since padding has already made each length a multiple of 2048
        // and the header's offsets allow for no extra bytes.
        if (upfw_append_file(out, img_file[i].c_str(), 0) != 0 || fsync(out) != 0) {
            printf("   Copy %s: %s failed!\n", img_name[i], img_file[i].c_str());
            printf("image_copy_data faild.\n");
            close(out);
            return -1;
        }
    }
    if (close(out) != 0) {
        fprintf(stderr, "close output imager\n");
        return -1;
    }
    return 0;
}
