#include "mtd.h"
#include "mtd_emul.h"
#include "sysroot.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Emulated {
    std::string file;
    mtd_emul_geometry geom;
};

std::mutex g_lock;
std::map<int, Emulated> g_emulated;

// Returns a copy so that no lock is held during the file operation.
bool find_emulated(int fd, Emulated &out)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_emulated.find(fd);
    if (it == g_emulated.end())
        return false;
    out = it->second;
    return true;
}

bool contains(const std::vector<uint32_t> &blocks, uint64_t block)
{
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

bool range_has_bad_block(const mtd_emul_geometry &g, uint64_t start, uint64_t length)
{
    if (g.type != MTD_NANDFLASH || length == 0)
        return false;
    for (uint64_t b = start / g.erasesize; b <= (start + length - 1) / g.erasesize; ++b) {
        if (contains(g.bad, b))
            return true;
    }
    return false;
}

// Power-cut injection state of this process.
enum class Fault { none, cut_now, dead };

struct FaultState {
    std::string spec;
    std::string kind;
    long at = 0;
    bool once = false; // only the K-th operation fails, no power cut
    long count = 0;
    bool tripped = false;
};
FaultState g_fault;

Fault fault_check(const char *kind)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const char *env = getenv("NVR_MTD_FAULT");
    std::string spec = env ? env : "";
    if (spec != g_fault.spec) {
        g_fault = FaultState();
        g_fault.spec = spec;
        std::string::size_type colon = spec.find(':');
        if (colon != std::string::npos) {
            g_fault.kind = spec.substr(0, colon);
            char *end = nullptr;
            g_fault.at = strtol(spec.c_str() + colon + 1, &end, 10);
            g_fault.once = end && strcmp(end, ":once") == 0;
        }
    }
    if (g_fault.tripped)
        return Fault::dead;
    if (g_fault.at <= 0 || g_fault.kind != kind)
        return Fault::none;
    if (++g_fault.count != g_fault.at)
        return Fault::none;
    g_fault.tripped = !g_fault.once;
    return Fault::cut_now;
}

// Reads `len` bytes of the partition file at `off`; bytes past the end of the
// file read as erased flash.
bool file_read(int fd, unsigned char *buf, size_t len, off_t off)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = pread(fd, buf + done, len - done, off + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    memset(buf + done, 0xFF, len - done);
    return true;
}

bool file_write(int fd, const unsigned char *buf, size_t len, off_t off)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = pwrite(fd, buf + done, len - done, off + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int fail(int err)
{
    errno = err;
    return -1;
}

int emul_erase(int fd, const Emulated &e, uint32_t start, uint32_t length)
{
    const mtd_emul_geometry &g = e.geom;
    uint64_t end = static_cast<uint64_t>(start) + length;
    if (length == 0 || start % g.erasesize || length % g.erasesize || end > g.size)
        return fail(EINVAL);
    if (range_has_bad_block(g, start, length))
        return fail(EIO);
    Fault f = fault_check("erase");
    if (f == Fault::dead)
        return fail(EIO);
    size_t n = f == Fault::cut_now ? length / 2 : length;
    std::vector<unsigned char> erased(n, 0xFF);
    if (!file_write(fd, erased.data(), n, start))
        return -1;
    return f == Fault::cut_now ? fail(EIO) : 0;
}

ssize_t emul_pread(int fd, const Emulated &e, void *buf, size_t len, off_t off)
{
    const mtd_emul_geometry &g = e.geom;
    if (off < 0)
        return fail(EINVAL);
    if (static_cast<uint64_t>(off) >= g.size)
        return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(len, g.size - static_cast<uint64_t>(off)));
    unsigned char *p = static_cast<unsigned char *>(buf);
    if (!file_read(fd, p, n, off))
        return -1;
    for (size_t i = 0; i < n && !g.corrupt.empty(); ++i) {
        if (contains(g.corrupt, (static_cast<uint64_t>(off) + i) / g.erasesize))
            p[i] ^= 0x01;
    }
    return static_cast<ssize_t>(n);
}

ssize_t emul_pwrite(int fd, const Emulated &e, const void *buf, size_t len, off_t off)
{
    const mtd_emul_geometry &g = e.geom;
    if (off < 0)
        return fail(EINVAL);
    if (static_cast<uint64_t>(off) >= g.size)
        return fail(ENOSPC);
    size_t n = static_cast<size_t>(std::min<uint64_t>(len, g.size - static_cast<uint64_t>(off)));
    if (g.type == MTD_NANDFLASH && (off % g.writesize || n % g.writesize))
        return fail(EINVAL);
    if (range_has_bad_block(g, static_cast<uint64_t>(off), n))
        return fail(EIO);
    Fault f = fault_check("write");
    if (f == Fault::dead)
        return fail(EIO);
    size_t todo = f == Fault::cut_now ? n / 2 : n;
    std::vector<unsigned char> cells(todo);
    if (!file_read(fd, cells.data(), todo, off))
        return -1;
    const unsigned char *data = static_cast<const unsigned char *>(buf);
    // Programming flash can only turn 1 bits into 0 bits.
    for (size_t i = 0; i < todo; ++i)
        cells[i] &= data[i];
    if (!file_write(fd, cells.data(), todo, off))
        return -1;
    return f == Fault::cut_now ? fail(EIO) : static_cast<ssize_t>(n);
}

int emul_bad_block(const Emulated &e, long long offset, bool mark)
{
    const mtd_emul_geometry &g = e.geom;
    if (offset < 0 || static_cast<uint64_t>(offset) >= g.size)
        return fail(EINVAL);
    uint32_t block = static_cast<uint32_t>(offset / g.erasesize);
    if (!mark)
        return g.type == MTD_NANDFLASH && contains(g.bad, block) ? 1 : 0;
    if (g.type != MTD_NANDFLASH)
        return fail(EOPNOTSUPP);
    std::lock_guard<std::mutex> guard(g_lock);
    // Every descriptor of this file sees the new mark, and so does the next run.
    mtd_emul_geometry now;
    if (mtd_emul_read_geometry(e.file, now) != 0)
        return fail(EIO);
    if (!contains(now.bad, block))
        now.bad.push_back(block);
    if (mtd_emul_write_geometry(e.file, now) != 0)
        return fail(EIO);
    for (auto &entry : g_emulated) {
        if (entry.second.file == e.file)
            entry.second.geom.bad = now.bad;
    }
    return 0;
}

int real_ioctl_range(int fd, unsigned long request, uint32_t start, uint32_t length)
{
    struct erase_info_user info;
    info.start = start;
    info.length = length;
    return ioctl(fd, request, &info);
}

} // namespace

int mtd_open(const char *dev_path, int flags)
{
    std::string path = sysroot_path(dev_path ? dev_path : "");
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode))
        return open(path.c_str(), flags | O_CLOEXEC);
    Emulated e;
    e.file = path;
    if (mtd_emul_read_geometry(path, e.geom) != 0)
        return fail(ENOTTY);
    // The emulation needs no durability; synchronous writes only slow the tests.
    int fd = open(path.c_str(), (flags & ~(O_SYNC | O_DSYNC | O_CREAT | O_TRUNC)) | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> guard(g_lock);
    g_emulated[fd] = e;
    return fd;
}

int mtd_close(int fd)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_emulated.erase(fd);
    }
    return close(fd);
}

int mtd_get_info(int fd, struct mtd_info_user *info)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return ioctl(fd, MEMGETINFO, info);
    memset(info, 0, sizeof *info);
    info->type = e.geom.type;
    info->flags = e.geom.type == MTD_NANDFLASH ? MTD_CAP_NANDFLASH : MTD_CAP_NORFLASH;
    info->size = e.geom.size;
    info->erasesize = e.geom.erasesize;
    info->writesize = e.geom.writesize;
    info->oobsize = e.geom.oobsize;
    return 0;
}

int mtd_erase(int fd, uint32_t start, uint32_t length)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return real_ioctl_range(fd, MEMERASE, start, length);
    return emul_erase(fd, e, start, length);
}

int mtd_get_bad_block(int fd, long long offset)
{
    Emulated e;
    if (!find_emulated(fd, e)) {
        loff_t off = offset;
        return ioctl(fd, MEMGETBADBLOCK, &off);
    }
    return emul_bad_block(e, offset, false);
}

int mtd_set_bad_block(int fd, long long offset)
{
    Emulated e;
    if (!find_emulated(fd, e)) {
        loff_t off = offset;
        return ioctl(fd, MEMSETBADBLOCK, &off);
    }
    return emul_bad_block(e, offset, true);
}

int mtd_lock(int fd, uint32_t start, uint32_t length)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return real_ioctl_range(fd, MEMLOCK, start, length);
    return e.geom.type == MTD_NORFLASH ? 0 : fail(EOPNOTSUPP);
}

int mtd_unlock(int fd, uint32_t start, uint32_t length)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return real_ioctl_range(fd, MEMUNLOCK, start, length);
    return e.geom.type == MTD_NORFLASH ? 0 : fail(EOPNOTSUPP);
}

ssize_t mtd_pread(int fd, void *buf, size_t len, off_t offset)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return pread(fd, buf, len, offset);
    return emul_pread(fd, e, buf, len, offset);
}

ssize_t mtd_pwrite(int fd, const void *buf, size_t len, off_t offset)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return pwrite(fd, buf, len, offset);
    return emul_pwrite(fd, e, buf, len, offset);
}

ssize_t mtd_read(int fd, void *buf, size_t len)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return read(fd, buf, len);
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0)
        return -1;
    ssize_t n = emul_pread(fd, e, buf, len, pos);
    if (n > 0)
        lseek(fd, pos + n, SEEK_SET);
    return n;
}

ssize_t mtd_write(int fd, const void *buf, size_t len)
{
    Emulated e;
    if (!find_emulated(fd, e))
        return write(fd, buf, len);
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0)
        return -1;
    ssize_t n = emul_pwrite(fd, e, buf, len, pos);
    if (n > 0)
        lseek(fd, pos + n, SEEK_SET);
    return n;
}

off_t mtd_lseek(int fd, off_t offset, int whence)
{
    return lseek(fd, offset, whence);
}
