// MTD partitions: the device's ioctls, or the same calls on an emulated file.
#include "mtd.h"
#include "mtd_emul.h"
#include "sysroot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The partition file mapped into memory: reads are copies without a system
// call. A descriptor opened for writing maps it writable with every page
// populated at once, and programming ANDs the mapped cells in place (left to
// fault, a shared file mapping costs a fault per memory page); where that
// cannot be had, programming reads the cells there and writes the result
// with one pwrite. Only files of at least one huge page (2 MiB) are mapped:
// the page cache holds them in huge pages (mtd_emul_create writes them so),
// which are mapped whole, while the first touch of each 4 KiB page of a
// mapping costs more than a system call (on a virtual machine up to tens of
// microseconds): a smaller file is cheaper to reach with pread and pwrite.
static const off_t MAP_MIN = 2 << 20;

namespace {
struct Mapping {
    unsigned char *bytes = nullptr;
    size_t len = 0;
    bool writable = false;
    Mapping(int fd, int flags)
    {
        struct stat st;
        if ((flags & O_ACCMODE) == O_WRONLY || fstat(fd, &st) != 0 || st.st_size < MAP_MIN)
            return;
        const size_t n = static_cast<size_t>(st.st_size);
        void *p = MAP_FAILED;
        if ((flags & O_ACCMODE) == O_RDWR) {
            p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED && madvise(p, n, MADV_POPULATE_WRITE) != 0) {
                munmap(p, n);
                p = MAP_FAILED;
            }
            writable = p != MAP_FAILED;
        }
        if (p == MAP_FAILED)
            p = mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            writable = false;
            return;
        }
        bytes = static_cast<unsigned char *>(p);
        len = n;
    }
    ~Mapping()
    {
        if (bytes)
            munmap(bytes, len);
    }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    bool covers(off_t off, size_t n) const
    {
        return bytes && off >= 0 && static_cast<uint64_t>(off) + n <= len;
    }
};

struct Emulated {
    std::string file;
    mtd_emul_geometry geom;
    std::shared_ptr<Mapping> map; // shared by the copies of one descriptor
};
} // namespace

static std::mutex g_lock;
// Entries are replaced, never changed: a caller keeps using the one it found
// without holding the lock.
static std::map<int, std::shared_ptr<const Emulated>> g_emulated;

static std::shared_ptr<const Emulated> find_emulated(int fd)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_emulated.find(fd);
    return it == g_emulated.end() ? nullptr : it->second;
}

static bool contains(const std::vector<uint32_t> &blocks, uint64_t block)
{
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

static bool range_has_bad_block(const mtd_emul_geometry &g, uint64_t start, uint64_t length)
{
    if (g.type != MTD_NANDFLASH || length == 0)
        return false;
    for (uint64_t b = start / g.erasesize; b <= (start + length - 1) / g.erasesize; ++b) {
        if (contains(g.bad, b))
            return true;
    }
    return false;
}

namespace {
// Power-cut injection state. The count is shared with the fake erase tool,
// a process of its own, through a file in the root.
enum class Fault { none, cut_now, dead };

struct FaultState {
    std::string spec;
    std::string kind;
    long at = 0;
    bool once = false; // only the K-th operation fails, no power cut
    long count = 0;
    bool tripped = false;
};
} // namespace

static FaultState g_fault;

static std::string fault_file()
{
    const char *root = getenv("NVR_ROOT");
    return root && *root ? std::string(root) + "/tmp/.mtd_fault" : std::string();
}

// Reads the shared count of the current setting (a file of another one, or
// none, is a count of 0).
static void fault_load(const std::string &file)
{
    if (FILE *f = fopen(file.c_str(), "r")) {
        char setting[256] = "";
        long count = 0;
        int tripped = 0;
        if (fscanf(f, "%255s %ld %d", setting, &count, &tripped) == 3 && g_fault.spec == setting) {
            g_fault.count = count;
            g_fault.tripped = tripped != 0;
        }
        fclose(f);
    }
}

static void fault_store(const std::string &file)
{
    if (FILE *f = fopen(file.c_str(), "w")) {
        fprintf(f, "%s %ld %d\n", g_fault.spec.c_str(), g_fault.count, g_fault.tripped ? 1 : 0);
        fclose(f);
    }
}

static Fault fault_check(const char *kind)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const char *env = getenv("NVR_MTD_FAULT");
    if ((!env || !*env) && g_fault.spec.empty())
        return Fault::none;
    std::string spec = env ? env : "";
    const std::string file = fault_file();
    if (spec != g_fault.spec) {
        // A new value starts a new count, here and in the erase tool.
        g_fault = FaultState();
        g_fault.spec = spec;
        std::string::size_type colon = spec.find(':');
        if (colon != std::string::npos) {
            g_fault.kind = spec.substr(0, colon);
            char *end = nullptr;
            g_fault.at = strtol(spec.c_str() + colon + 1, &end, 10);
            g_fault.once = end && strcmp(end, ":once") == 0;
        }
        if (!file.empty()) {
            if (spec.empty())
                unlink(file.c_str());
            else
                fault_store(file);
        }
    }
    if (spec.empty())
        return Fault::none;
    if (!file.empty())
        fault_load(file);
    if (g_fault.tripped)
        return Fault::dead;
    if (g_fault.at <= 0 || g_fault.kind != kind)
        return Fault::none;
    Fault f = ++g_fault.count == g_fault.at ? Fault::cut_now : Fault::none;
    if (f == Fault::cut_now)
        g_fault.tripped = !g_fault.once;
    if (!file.empty())
        fault_store(file);
    return f;
}

// Reads `len` bytes of the partition file at `off`; bytes past the end of the
// file read as erased flash.
static bool file_read(int fd, unsigned char *buf, size_t len, off_t off)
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

static bool file_write(int fd, const unsigned char *buf, size_t len, off_t off)
{
    if (len == 0)
        return true;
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

static int fail(int err)
{
    errno = err;
    return -1;
}

static int emul_erase(int fd, const Emulated &e, uint32_t start, uint32_t length)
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
    if (e.map->writable && e.map->covers(start, n)) {
        memset(e.map->bytes + start, 0xFF, n);
    } else {
        std::vector<unsigned char> erased(n, 0xFF);
        if (!file_write(fd, erased.data(), n, start))
            return -1;
    }
    return f == Fault::cut_now ? fail(EIO) : 0;
}

static ssize_t emul_pread(int fd, const Emulated &e, void *buf, size_t len, off_t off)
{
    const mtd_emul_geometry &g = e.geom;
    if (off < 0)
        return fail(EINVAL);
    if (static_cast<uint64_t>(off) >= g.size)
        return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(len, g.size - static_cast<uint64_t>(off)));
    unsigned char *p = static_cast<unsigned char *>(buf);
    if (e.map->covers(off, n))
        memcpy(p, e.map->bytes + off, n);
    else if (!file_read(fd, p, n, off))
        return -1;
    for (size_t i = 0; i < n && !g.corrupt.empty(); ++i) {
        if (contains(g.corrupt, (static_cast<uint64_t>(off) + i) / g.erasesize))
            p[i] ^= 0x01;
    }
    return static_cast<ssize_t>(n);
}

static ssize_t emul_pwrite(int fd, const Emulated &e, const void *buf, size_t len, off_t off)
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
    const unsigned char *data = static_cast<const unsigned char *>(buf);
    if (e.map->writable && e.map->covers(off, todo)) {
        // Programming flash can only turn 1 bits into 0 bits.
        unsigned char *mapped = e.map->bytes + off;
        for (size_t i = 0; i < todo; ++i)
            mapped[i] &= data[i];
        return f == Fault::cut_now ? fail(EIO) : static_cast<ssize_t>(n);
    }
    thread_local std::vector<unsigned char> cells;
    cells.resize(todo);
    if (e.map->covers(off, todo))
        memcpy(cells.data(), e.map->bytes + off, todo);
    else if (!file_read(fd, cells.data(), todo, off))
        return -1;
    // Programming flash can only turn 1 bits into 0 bits.
    for (size_t i = 0; i < todo; ++i)
        cells[i] &= data[i];
    if (!file_write(fd, cells.data(), todo, off))
        return -1;
    return f == Fault::cut_now ? fail(EIO) : static_cast<ssize_t>(n);
}

static int emul_bad_block(const Emulated &e, long long offset, bool mark)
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
        if (entry.second->file == e.file) {
            auto marked = std::make_shared<Emulated>(*entry.second);
            marked->geom.bad = now.bad;
            entry.second = marked;
        }
    }
    return 0;
}

static int real_ioctl_range(int fd, unsigned long request, uint32_t start, uint32_t length)
{
    struct erase_info_user info;
    info.start = start;
    info.length = length;
    return ioctl(fd, request, &info);
}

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
    e.map = std::make_shared<Mapping>(fd, flags);
    std::lock_guard<std::mutex> guard(g_lock);
    g_emulated[fd] = std::make_shared<const Emulated>(std::move(e));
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
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return ioctl(fd, MEMGETINFO, info);
    memset(info, 0, sizeof *info);
    info->type = ep->geom.type;
    info->flags = ep->geom.type == MTD_NANDFLASH ? MTD_CAP_NANDFLASH : MTD_CAP_NORFLASH;
    info->size = ep->geom.size;
    info->erasesize = ep->geom.erasesize;
    info->writesize = ep->geom.writesize;
    info->oobsize = ep->geom.oobsize;
    return 0;
}

int mtd_erase(int fd, uint32_t start, uint32_t length)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return real_ioctl_range(fd, MEMERASE, start, length);
    return emul_erase(fd, *ep, start, length);
}

int mtd_get_bad_block(int fd, long long offset)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep) {
        loff_t off = offset;
        return ioctl(fd, MEMGETBADBLOCK, &off);
    }
    return emul_bad_block(*ep, offset, false);
}

int mtd_set_bad_block(int fd, long long offset)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep) {
        loff_t off = offset;
        return ioctl(fd, MEMSETBADBLOCK, &off);
    }
    return emul_bad_block(*ep, offset, true);
}

int mtd_lock(int fd, uint32_t start, uint32_t length)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return real_ioctl_range(fd, MEMLOCK, start, length);
    return ep->geom.type == MTD_NORFLASH ? 0 : fail(EOPNOTSUPP);
}

int mtd_unlock(int fd, uint32_t start, uint32_t length)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return real_ioctl_range(fd, MEMUNLOCK, start, length);
    return ep->geom.type == MTD_NORFLASH ? 0 : fail(EOPNOTSUPP);
}

ssize_t mtd_pread(int fd, void *buf, size_t len, off_t offset)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return pread(fd, buf, len, offset);
    return emul_pread(fd, *ep, buf, len, offset);
}

ssize_t mtd_pwrite(int fd, const void *buf, size_t len, off_t offset)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return pwrite(fd, buf, len, offset);
    return emul_pwrite(fd, *ep, buf, len, offset);
}

ssize_t mtd_read(int fd, void *buf, size_t len)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return read(fd, buf, len);
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0)
        return -1;
    ssize_t n = emul_pread(fd, *ep, buf, len, pos);
    if (n > 0)
        lseek(fd, pos + n, SEEK_SET);
    return n;
}

ssize_t mtd_write(int fd, const void *buf, size_t len)
{
    std::shared_ptr<const Emulated> ep = find_emulated(fd);
    if (!ep)
        return write(fd, buf, len);
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0)
        return -1;
    ssize_t n = emul_pwrite(fd, *ep, buf, len, pos);
    if (n > 0)
        lseek(fd, pos + n, SEEK_SET);
    return n;
}

off_t mtd_lseek(int fd, off_t offset, int whence)
{
    return lseek(fd, offset, whence);
}
