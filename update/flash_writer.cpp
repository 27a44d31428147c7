// Writes one image payload into one flash partition and checks it.
#include "flash_writer.h"

#include "crc32.h"
#include "full_io.h"
#include "mtd.h"
#include "part_table.h"
#include "sysroot.h"
#include "upfw_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static const size_t SPI_PIECE = 10240;
static const size_t NAND_MAX_PAGE = 2048;

namespace {
// The NAND writer's work block, allocated once per process. No OOB data is
// written, so it holds no OOB buffer.
struct nand_globals {
    unsigned char page[NAND_MAX_PAGE];
    unsigned char verify[NAND_MAX_PAGE];
};
} // namespace

static nand_globals *ptr_to_globals;

namespace {
struct RecordTexts {
    const char *get_failed;
    const char *set_failed;
};
} // namespace

static const RecordTexts SPI_TEXTS = {"flprog_get_part_table faild!\n", "flprog_set_part_table faild!\n"};
static const RecordTexts NAND_TEXTS = {"get_env_mtd_table faild!\n", "set_env_partition faild!\n"};

// A text field of the item as a string, read within its bytes.
template <size_t N>
static std::string field(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

// The partition's row index, or -1 with the message: checked before the
// flash is touched, so that a payload is never written to no known partition.
static int item_part_index(const update_item &item)
{
    int index = part_name_index(field(item.part).c_str());
    if (index < 0)
        fprintf(stderr, "Not valid image, exit without update ptb!\n");
    return index;
}

// The partitions rewritten in place: their record tells which payload (the
// platform and the memory variant) fits the unit, so clearing keeps that.
static bool in_place(int index)
{
    return index == PART_UBOOT || index == PART_BASEPARAM || index == PART_LOGO;
}

// Saves the record of partition `index`: the item's size, version and date,
// or cleared when `item` is null. A cleared in-place record keeps the
// platform and variant bytes of its version: a retry after a failed write
// must still select the payload built for this unit.
static int save_record(int index, const update_item *item, const RecordTexts &texts)
{
    part_table t;
    if (get_env_mtd_table(&t) != 0) {
        fprintf(stderr, "%s", texts.get_failed);
        return -1;
    }
    part_record &row = t.part[index];
    row.size = item ? item->size : 0;
    row.version = item ? item->version : in_place(index) ? row.version & 0xFF00FF00u : 0;
    row.date = item ? item->date : 0;
    if (set_env_partition(index, &row) != 0) {
        fprintf(stderr, "%s", texts.set_failed);
        return -1;
    }
    return 0;
}

namespace {
// Where a writer takes the payload from: the open image, or bytes that the
// caller read once and verified in memory.
struct payload_source {
    int fd = -1;
    const unsigned char *data = nullptr;
    // Read-ahead of the image: one read serves many pages.
    std::vector<unsigned char> ahead;
    uint64_t ahead_at = 0; // payload position of ahead[0]
    size_t ahead_len = 0;
};
} // namespace

static const size_t READ_AHEAD = 256 * 1024;

// The image must hold the whole payload before anything is erased.
static bool image_holds_payload(const payload_source &src, const update_item &item)
{
    if (src.data)
        return true;
    struct stat st;
    if (fstat(src.fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < uint64_t(item.offset) + item.size) {
        fprintf(stderr, "The image ends before the payload of %s ! \n", field(item.part).c_str());
        return false;
    }
    return true;
}

// Reads `len` payload bytes from payload position `at`; the bytes read, or -1.
static ssize_t read_payload(payload_source &src, const update_item &item, void *buf, size_t len, uint64_t at)
{
    if (src.data) {
        size_t n = at >= item.size ? 0 : static_cast<size_t>(std::min<uint64_t>(len, item.size - at));
        memcpy(buf, src.data + at, n);
        return static_cast<ssize_t>(n);
    }
    if (at < src.ahead_at || at + len > src.ahead_at + src.ahead_len) {
        size_t want = std::max<size_t>(len, static_cast<size_t>(std::min<uint64_t>(READ_AHEAD, item.size - std::min<uint64_t>(at, item.size))));
        try {
            src.ahead.resize(want);
        } catch (const std::bad_alloc &) {
            errno = ENOMEM;
            return -1;
        }
        ssize_t got = pread_full(src.fd, src.ahead.data(), want, static_cast<off_t>(item.offset + at));
        src.ahead_at = at;
        src.ahead_len = got > 0 ? static_cast<size_t>(got) : 0;
        if (got < 0)
            return -1;
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(len, src.ahead_at + src.ahead_len - at));
    memcpy(buf, src.ahead.data() + (at - src.ahead_at), n);
    return static_cast<ssize_t>(n);
}

static ssize_t mtd_pread_full(int fd, void *buf, size_t len, off_t off)
{
    return pread_full_with(mtd_pread, fd, buf, len, off);
}

static void flash_sync()
{
    sysroot_run({"sync"});
}

static bool check_flash_crc(uint32_t flash_crc, const update_item &item)
{
    if (flash_crc == item.crc32)
        return true;
    fprintf(stderr, "CRC of %s read back 0x%08x, image header 0x%08x\n", field(item.part).c_str(), flash_crc,
            item.crc32);
    return false;
}

// The image file is read again for the write: what reached the flash must be
// what the verify pass proved, a change that keeps the CRC-32 included.
static bool check_written_digest(const sha256_state &handed, const update_item &item)
{
    if (!item.has_sha256)
        return true;
    sha256_digest d;
    if (handed.digest(&d) && d == item.sha256)
        return true;
    fprintf(stderr, "SHA-256 of the %s payload written differs from the verified image\n", field(item.part).c_str());
    return false;
}

// Copies the payload to the NOR device from 0 and compares it back; true
// when all of it is on the flash with the header's CRC.
static bool spi_copy_and_compare(payload_source &src, int dev_fd, const update_item &item)
{
    unsigned char buf[SPI_PIECE], flash[SPI_PIECE];
    sha256_state handed;
    for (uint32_t done = 0; done < item.size;) {
        size_t n = std::min<size_t>(SPI_PIECE, item.size - done);
        ssize_t got = read_payload(src, item, buf, n, done);
        if (got != static_cast<ssize_t>(n)) {
            fprintf(stderr, "Read image count error, result = [0x%x] ! \n", static_cast<unsigned>(got));
            return false;
        }
        ssize_t put = mtd_pwrite(dev_fd, buf, n, done);
        if (put != static_cast<ssize_t>(n)) {
            fprintf(stderr, "Write image count error, reault = [0x%x] ! \n", static_cast<unsigned>(put));
            return false;
        }
        if (item.has_sha256)
            handed.update(buf, n);
        done += static_cast<uint32_t>(n);
    }
    uint32_t crc = 0;
    for (uint32_t done = 0; done < item.size;) {
        size_t n = std::min<size_t>(SPI_PIECE, item.size - done);
        ssize_t got = read_payload(src, item, buf, n, done);
        if (got != static_cast<ssize_t>(n)) {
            fprintf(stderr, " Verify that flash, read image count error, result = [0x%x] ! \n",
                    static_cast<unsigned>(got));
            return false;
        }
        got = mtd_pread_full(dev_fd, flash, n, done);
        if (got != static_cast<ssize_t>(n)) {
            fprintf(stderr, " Verify that flash, write image count error, result = [0x%x] ! \n",
                    static_cast<unsigned>(got));
            return false;
        }
        if (memcmp(buf, flash, n) != 0) {
            fprintf(stderr, "File does not seem to match flash data. ");
            return false;
        }
        crc = crc32(crc, flash, n);
        done += static_cast<uint32_t>(n);
    }
    return check_flash_crc(crc, item) && check_written_digest(handed, item);
}

// Writes the payload page by page from the start of the erased device,
// skipping bad blocks and marking those whose pages read back wrong. The
// CRC-32 of what was read back (the payload bytes of the pages that stay) is
// computed on the read-back itself, and with the item's digest the SHA-256
// of the payload bytes handed to those pages. The bytes left unwritten (0 on
// success), or -1 on an error.
static long long nand_write_pages(payload_source &src, int dev_fd, const mtd_info_user &info,
                                  const update_item &item, uint32_t *crc, sha256_state *handed)
{
    nand_globals &g = *ptr_to_globals;
    const uint64_t page = info.writesize, block = info.erasesize, devsize = info.size;
    uint64_t mtdoffset = 0, input = 0;
    long long left = item.size;
    long long blockstart = -1;
    uint32_t c = 0, block_crc = 0; // block_crc: the CRC before the current block
    sha256_state block_sha;         // the digest before the current block
    while (left > 0 && mtdoffset < devsize) {
        while (mtdoffset < devsize && blockstart != static_cast<long long>(mtdoffset / block * block)) {
            blockstart = static_cast<long long>(mtdoffset / block * block);
            block_crc = c;
            if (item.has_sha256)
                block_sha = *handed;
            int bad = mtd_get_bad_block(dev_fd, blockstart);
            if (bad < 0) {
                perror("ioctl(MEMGETBADBLOCK)");
                return -1;
            }
            if (bad) {
                fprintf(stderr, "Bad block at %llx, %u block(s) from %llx will be skipped\n", blockstart, 1u,
                        blockstart);
                mtdoffset = static_cast<uint64_t>(blockstart) + block;
            }
        }
        if (mtdoffset >= devsize)
            break;
        size_t readlen = page;
        if (item.pad && static_cast<uint64_t>(left) < page) {
            readlen = static_cast<size_t>(left);
            memset(g.page + readlen, 0xFF, page - readlen);
        }
        ssize_t got = read_payload(src, item, g.page, readlen, input);
        if (got != static_cast<ssize_t>(readlen)) {
            if (got != 0)
                perror("File I/O error on input file");
            else
                fprintf(stderr, "read file return 0 size!\n");
            return -1;
        }
        if (mtd_pwrite(dev_fd, g.page, page, static_cast<off_t>(mtdoffset)) != static_cast<ssize_t>(page)) {
            perror("pwrite");
            return -1;
        }
        if (mtd_pread_full(dev_fd, g.verify, page, static_cast<off_t>(mtdoffset)) != static_cast<ssize_t>(page)) {
            perror("pread");
            return -1;
        }
        if (memcmp(g.page, g.verify, readlen) != 0) {
            if (mtd_set_bad_block(dev_fd, blockstart) != 0) {
                perror("ioctl(MEMSETBADBLOCK)");
                return -1;
            }
            uint64_t rewind = mtdoffset - static_cast<uint64_t>(blockstart);
            input -= rewind;
            left += static_cast<long long>(rewind);
            c = block_crc;
            if (item.has_sha256)
                *handed = block_sha;
            mtdoffset = static_cast<uint64_t>(blockstart) + block;
            continue;
        }
        c = crc32(c, g.verify, readlen);
        if (item.has_sha256)
            handed->update(g.page, readlen);
        left -= static_cast<long long>(readlen);
        mtdoffset += page;
        input += page;
    }
    *crc = c;
    return left;
}

static int open_image(const char *image_path, const char *failure_text, bool use_perror)
{
    int fd = image_path ? upfw_open_regular(image_path) : -1;
    if (fd < 0) {
        if (use_perror)
            perror(failure_text);
        else
            fprintf(stderr, "%s", failure_text);
    }
    return fd;
}

bool nand_geometry_accepted(const mtd_info_user &info)
{
    static const uint32_t accepted[][2] = {{16, 512}, {8, 256}, {64, 2048}, {60, 2048}, {32, 2048}};
    for (const auto &g : accepted) {
        if (info.oobsize == g[0] && info.writesize == g[1])
            return true;
    }
    return false;
}

long long nand_good_blocks(int fd, const mtd_info_user &info)
{
    long long good = 0;
    for (uint64_t at = 0; info.erasesize && at < info.size; at += info.erasesize) {
        int bad = mtd_get_bad_block(fd, static_cast<long long>(at));
        if (bad < 0) {
            perror("ioctl(MEMGETBADBLOCK)");
            return -1;
        }
        good += bad ? 0 : 1;
    }
    return good;
}

int nand_image_erased(const std::string &dev)
{
    int fd = mtd_open(dev.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct mtd_info_user info;
    int erased = -1;
    if (mtd_get_info(fd, &info) == 0 && info.erasesize && info.writesize && info.writesize <= NAND_MAX_PAGE) {
        for (uint64_t at = 0; at < info.size; at += info.erasesize) {
            const int bad = mtd_get_bad_block(fd, static_cast<long long>(at));
            if (bad > 0)
                continue;
            unsigned char page[NAND_MAX_PAGE];
            if (bad == 0 && mtd_pread_full(fd, page, info.writesize, static_cast<off_t>(at)) ==
                                static_cast<ssize_t>(info.writesize))
                erased = std::all_of(page, page + info.writesize, [](unsigned char b) { return b == 0xFF; });
            break;
        }
    }
    mtd_close(fd);
    return erased;
}

void *xzalloc(size_t size)
{
    void *p = calloc(1, size);
    if (!p)
        fprintf(stderr, "out of memory\n");
    return p;
}

int clean_memory_and_sync()
{
    int fd = open(sysroot_path("/proc/sys/vm/drop_caches").c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = fd >= 0 && write(fd, "3\n", 2) == 2;
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    if (!ok) {
        printf("clean memory error!\n");
        return -1;
    }
    flash_sync();
    return 0;
}

static int spi_write(payload_source &src, const update_item *item)
{
    const std::string devname = field(item->dev);
    int dev = mtd_open(devname.c_str(), O_RDWR | O_SYNC);
    struct mtd_info_user info;
    if (dev < 0 || mtd_get_info(dev, &info) != 0) {
        fprintf(stderr, "This doesn't seem to be a valid MTD flash device! \n");
        if (dev >= 0)
            mtd_close(dev);
        return -1;
    }
    int index = -1;
    bool ok = image_holds_payload(src, *item);
    if (ok && info.size < item->size) {
        printf("The image length > mtd size ! ");
        ok = false;
    }
    if (ok)
        ok = (index = item_part_index(*item)) >= 0;
    // Cleared first: from the erase on, no record may describe what is gone.
    if (ok)
        ok = save_record(index, nullptr, SPI_TEXTS) == 0;
    if (!ok) {
        mtd_close(dev);
        return -1;
    }
    uint32_t erase_len = (item->size + info.erasesize - 1) / info.erasesize * info.erasesize;
    if (mtd_erase(dev, 0, erase_len) != 0) {
        fprintf(stderr, "Fail erasing blocks from 0x%.8x-0x%.8x on %s \n", 0u, erase_len, devname.c_str());
        mtd_close(dev);
        return -1;
    }
    ok = spi_copy_and_compare(src, dev, *item);
    mtd_close(dev);
    if (!ok) {
        fprintf(stderr, "Data was only partially written due to error\n");
        return -1;
    }
    if (save_record(index, item, SPI_TEXTS) != 0)
        return -1;
    flash_sync();
    return 0;
}

int spi_flash_write_fd(int image_fd, const update_item *item)
{
    payload_source src;
    src.fd = image_fd;
    return spi_write(src, item);
}

int spi_flash_write_data(const unsigned char *data, const update_item *item)
{
    payload_source src;
    src.data = data;
    return spi_write(src, item);
}

int spi_flash_write_file(const char *image_path, const update_item *item)
{
    int fd = open_image(image_path, "Open image failed ! \n", false);
    if (fd < 0)
        return -1;
    int rc = spi_flash_write_fd(fd, item);
    close(fd);
    return rc;
}

static int nand_write(payload_source &src, const update_item *item)
{
    if (!ptr_to_globals && !(ptr_to_globals = static_cast<nand_globals *>(xzalloc(sizeof(nand_globals)))))
        return -1;
    memset(ptr_to_globals, 0, sizeof *ptr_to_globals);
    const std::string devname = field(item->dev);
    int dev = mtd_open(devname.c_str(), O_RDWR);
    if (dev < 0) {
        perror("open flash");
        return -1;
    }
    struct mtd_info_user info;
    if (mtd_get_info(dev, &info) != 0) {
        perror("MEMGETINFO");
        mtd_close(dev);
        return -1;
    }
    if (!nand_geometry_accepted(info)) {
        fprintf(stderr, "Unknown flash (not normal NAND)\n");
        mtd_close(dev);
        return -1;
    }
    int index = -1;
    bool ok = image_holds_payload(src, *item);
    if (ok && !item->pad && item->size % info.writesize) {
        fprintf(stderr, "Input file is not page aligned\n");
        ok = false;
    }
    // What is written is whole pages: the padded size must fit.
    uint64_t written = (uint64_t(item->size) + info.writesize - 1) / info.writesize * info.writesize;
    if (ok && info.size < written) {
        fprintf(stderr, "Image %d bytes, NAND page %d bytes, OOB area %u bytes, device size %u bytes\n",
                static_cast<int>(item->size), static_cast<int>(info.writesize), info.oobsize, info.size);
        errno = EFBIG;
        perror("Input file does not fit into device");
        ok = false;
    }
    if (ok)
        ok = (index = item_part_index(*item)) >= 0;
    if (ok)
        ok = save_record(index, nullptr, NAND_TEXTS) == 0;
    if (!ok) {
        mtd_close(dev);
        return -1;
    }
    if (sysroot_run({"/usr/sbin/flash_eraseall", sysroot_path(devname)}) != 0) {
        fprintf(stderr, "Fail on erase mtd device!\n");
        mtd_close(dev);
        fprintf(stderr, "Data was only partially written due to error\n");
        return -1;
    }
    uint32_t crc = 0;
    sha256_state handed;
    long long left = nand_write_pages(src, dev, info, *item, &crc, &handed);
    mtd_close(dev);
    if (left != 0) {
        fprintf(stderr, "Data was only partially written due to error\n");
        return -1;
    }
    printf("image_length = 0x%08x\n", item->size);
    printf("image_crc = 0x%08x\n", crc);
    if (!check_flash_crc(crc, *item) || !check_written_digest(handed, *item) ||
        save_record(index, item, NAND_TEXTS) != 0)
        return -1;
    flash_sync();
    return 0;
}

int nand_flash_write_fd(int image_fd, const update_item *item)
{
    payload_source src;
    src.fd = image_fd;
    return nand_write(src, item);
}

int nand_flash_write_data(const unsigned char *data, const update_item *item)
{
    payload_source src;
    src.data = data;
    return nand_write(src, item);
}

int nand_flash_write_file(const char *image_path, const update_item *item)
{
    int fd = open_image(image_path, "open input file", true);
    if (fd < 0)
        return -1;
    int rc = nand_flash_write_fd(fd, item);
    close(fd);
    return rc;
}
