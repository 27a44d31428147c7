// The boot environment: its two copies on flash, read, changed and written.
#include "fw_env.h"

#include "crc32.h"
#include "mtd.h"
#include "sysroot.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One entry per copy of the environment, indexed by copy number. The position and sizes are fixed
// by env_setup_devices; mtd_type stays 0 until env_read_copy has asked the device, so bad-block
// checks mean something only after that.
struct env_device {
    const char *devname;
    off_t devoff;
    size_t env_size;
    size_t erase_size;
    size_t sectors;
    uint8_t mtd_type;
};
} // namespace

static env_device g_devices[2];

// Both copies sit in the same MTD device, 0x10000 apart and with an erase size of 0x10000, so
// erasing one copy leaves the other untouched. Each env_init runs this again, which also clears
// the flash types learned before.
static void env_setup_devices()
{
    g_devices[0] = {"/dev/mtd1", 0x00000, ENV_COPY_SIZE, 0x10000, 1, 0};
    g_devices[1] = {"/dev/mtd1", 0x10000, ENV_COPY_SIZE, 0x10000, 1, 0};
}

// Bytes that entries and the closing NUL may use: the variable area less the
// counter byte.
static constexpr size_t ENTRY_SPACE = env_data_size - 1;

// Entries are NUL-terminated "name=value" strings, and an empty entry ends the list. env_init
// copies the whole array, closing NULs included, over a damaged image, so whatever stays behind it
// is never scanned.
static const char default_environment[] =
    "bootcmd=bootp; setenv bootargs root=/dev/nfs nfsroot=${serverip}:${rootpath} "
    "ip=${ipaddr}:${serverip}:${gatewayip}:${netmask}:${hostname}::off; bootm\0"
    "bootdelay=5\0"
    "baudrate=115200\0"
    "\0";
static_assert(sizeof default_environment == 180, "default environment with its closing NULs");

namespace {
using EnvImage = std::vector<unsigned char>;

// One copy as it lies on flash: four CRC bytes, then the entries from byte 4, and the save counter
// in the last byte. `current` is the number of the copy the image came from; env_save uses it to
// decide which copy to overwrite last.
struct LoadedEnv {
    EnvImage image = EnvImage(ENV_COPY_SIZE);
    int current = 0;
    unsigned char *data() { return image.data() + 4; }
    unsigned char &flag() { return image[ENV_COPY_SIZE - 1]; }
};
} // namespace

// The loaded environment that the getters and setters share, null when none is loaded. env_init
// fills it only once both copies have been read, so after a failed load it stays null.
static std::unique_ptr<LoadedEnv> g_env;

// The CRC is stored low byte first whatever the processor's byte order: the bytes 78 56 34 12 give
// 0x12345678. store_crc writes the same order.
static uint32_t stored_crc(const EnvImage &img)
{
    return uint32_t(img[0]) | uint32_t(img[1]) << 8 | uint32_t(img[2]) << 16 | uint32_t(img[3]) << 24;
}

// The sum starts behind the CRC bytes and takes in the save counter, so a change of the counter
// alone also needs a new CRC.
static uint32_t computed_crc(const EnvImage &img)
{
    return crc32(0, img.data() + 4, env_data_size);
}

static void store_crc(EnvImage &img)
{
    uint32_t c = computed_crc(img);
    for (size_t i = 0; i < 4; ++i)
        img[i] = static_cast<unsigned char>(c >> (8 * i));
}

// The value when `entry` begins with `name` followed by "=".
static const char *env_match_name(const char *name, const char *entry)
{
    // The check for "=" keeps a name from matching a longer one: "boot" against "bootcmd=..."
    // finds "c" at index 4 and fails. That index is within the string, since the n characters
    // before it matched.
    size_t n = strlen(name);
    if (strncmp(entry, name, n) == 0 && entry[n] == '=')
        return entry + n + 1;
    return nullptr;
}

// Calls f(offset, entry) for every entry of the variable area; the offset of
// the closing NUL, or -1 when an entry runs past the area.
template <typename F>
static long env_scan(const unsigned char *data, F f)
{
    // For "a=1", "b=2" and the closing NUL, f sees the offsets 0 and 4 and the result is 8. When f
    // returns false the scan stops, and the result is the offset of that entry instead.
    size_t pos = 0;
    while (pos < ENTRY_SPACE && data[pos]) {
        // The end is found before f runs, for two reasons: f may use strlen on the entry, and
        // env_apply may move the entry while the scan still knows where the next one starts.
        const void *end = memchr(data + pos, 0, ENTRY_SPACE - pos);
        if (!end)
            return -1;
        const char *entry = reinterpret_cast<const char *>(data + pos);
        if (!f(pos, entry))
            return static_cast<long>(pos);
        pos = static_cast<size_t>(static_cast<const unsigned char *>(end) - data) + 1;
    }
    return pos < ENTRY_SPACE ? static_cast<long>(pos) : -1;
}

namespace {
enum class Apply { ok, not_terminated, overflow };
} // namespace

// Deletes every entry of `name` (one left behind would still be what a
// reader finds first) and, with a value, appends "name=value", in `img` only.
static Apply env_apply(EnvImage &img, const std::string &name, const std::string *value)
{
    unsigned char *data = img.data() + 4;
    long kept = 0;
    long end = env_scan(data, [&](size_t pos, const char *entry) {
        const size_t len = strlen(entry) + 1;
        if (!env_match_name(name.c_str(), entry)) {
            // Kept entries slide down over deleted ones. `kept` never exceeds `pos`, so entries
            // not yet scanned stay intact. Deleting b from "a=1", "b=2", "c=3" moves c from offset
            // 8 to 4 and leaves the new end at 8.
            memmove(data + kept, data + pos, len);
            kept += static_cast<long>(len);
        }
        return true;
    });
    if (end < 0)
        return Apply::not_terminated;
    end = kept;
    data[end] = 0;
    if (!value)
        return Apply::ok;
    std::string entry = name + "=" + *value;
    // The 2 stands for the NUL of the new entry and the NUL that closes the list. Because the old
    // entries of the name are already gone, replacing a value needs room only for the new one.
    if (static_cast<size_t>(end) + entry.size() + 2 > ENTRY_SPACE)
        return Apply::overflow;
    memcpy(data + end, entry.data(), entry.size());
    data[end + static_cast<long>(entry.size())] = 0;
    data[end + static_cast<long>(entry.size()) + 1] = 0;
    return Apply::ok;
}

static int open_device(int copy, int flags)
{
    int fd = mtd_open(g_devices[copy].devname, flags);
    if (fd < 0)
        fprintf(stderr, "Can't open %s: %s\n", g_devices[copy].devname, strerror(errno));
    return fd;
}

// 1 when the NAND block at `offset` is bad, 0 when good, -1 on error.
static int env_block_is_bad(int fd, const env_device &dev, off_t offset)
{
    // Bad-block marks are a NAND matter; on other types the device is not asked. This relies on
    // mtd_type having been filled by env_read_copy.
    if (dev.mtd_type != MTD_NANDFLASH)
        return 0;
    int bad = mtd_get_bad_block(fd, offset);
    if (bad < 0)
        perror("Cannot read bad block mark");
    return bad;
}

static int env_read_range(int fd, const env_device &dev, unsigned char *buf)
{
    // The copy occupies one erase block; a bad one leaves no room to move to.
    int bad = env_block_is_bad(fd, dev, dev.devoff);
    if (bad < 0)
        return -1;
    if (bad) {
        fprintf(stderr, "Too few good blocks within range\n");
        return -1;
    }
    size_t done = 0;
    while (done < dev.env_size) {
        ssize_t n = mtd_pread(fd, buf + done, dev.env_size - done, dev.devoff + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fprintf(stderr, "Read error on %s: %s\n", dev.devname, n < 0 ? strerror(errno) : "short read");
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

static int env_read_copy(int fd, int copy, unsigned char *buf)
{
    env_device &dev = g_devices[copy];
    struct mtd_info_user info;
    if (mtd_get_info(fd, &info) != 0) {
        perror("Cannot get MTD information");
        return -1;
    }
    if (info.type != MTD_NORFLASH && info.type != MTD_NANDFLASH) {
        fprintf(stderr, "Unsupported flash type %u\n", info.type);
        return -1;
    }
    // Stored before the range is read, because the bad-block check in there depends on it. Later
    // writes through env_write_range use the same value.
    dev.mtd_type = info.type;
    return env_read_range(fd, dev, buf);
}

static int env_write_range(int fd, const env_device &dev, const unsigned char *buf)
{
    int bad = env_block_is_bad(fd, dev, dev.devoff);
    if (bad < 0)
        return -1;
    if (bad) {
        fprintf(stderr, "End of range reached, aborting\n");
        return -1;
    }
    uint32_t start = static_cast<uint32_t>(dev.devoff);
    uint32_t len = static_cast<uint32_t>(dev.erase_size);
    mtd_unlock(fd, start, len);
    // Flash programming can only clear bits, so the block has to be erased before the new image is
    // written. From here until the write completes this copy is not valid, which is why env_save
    // handles one copy at a time.
    if (mtd_erase(fd, start, len) != 0) {
        fprintf(stderr, "MTD erase error on %s: %s\n", dev.devname, strerror(errno));
        return -1;
    }
    if (mtd_lseek(fd, dev.devoff, SEEK_SET) != dev.devoff) {
        fprintf(stderr, "Seek error on %s: %s\n", dev.devname, strerror(errno));
        return -1;
    }
    ssize_t n = mtd_write(fd, buf, dev.env_size);
    if (n != static_cast<ssize_t>(dev.env_size)) {
        fprintf(stderr, "Write error on %s: %s\n", dev.devname, n < 0 ? strerror(errno) : "short write");
        return -1;
    }
    mtd_lock(fd, start, len);
    return 0;
}

// Writes the loaded environment as copy `copy`, one save count on.
static int env_write_copy(int fd, int copy)
{
    LoadedEnv &env = *g_env;
    // The counter goes up before store_crc because the CRC covers it. It is a single byte, so 255
    // is followed by 0; choose_copy knows that case.
    env.flag() = static_cast<unsigned char>(env.flag() + 1);
    store_crc(env.image);
    return env_write_range(fd, g_devices[copy], env.image.data());
}

static int close_device(int fd, int copy)
{
    if (mtd_close(fd) != 0) {
        fprintf(stderr, "I/O error on %s: %s\n", g_devices[copy].devname, strerror(errno));
        return -1;
    }
    return 0;
}

// Saves the loaded environment: the other copy first, then the current one,
// so that one of them is whole whenever the power fails.
static int env_save()
{
    // With a loaded count of 5 the other copy is written with 6 and the current one with 7, so
    // after a full save both hold the same entries and the current copy stays the newer. If power
    // fails in between, the other copy with 6 is the one that loads.
    int current = g_env->current, other = 1 - current;
    int fd_current = open_device(current, O_RDWR);
    if (fd_current < 0)
        return -1;
    // Both devices are opened before either is written, so a failed open leaves the flash as it
    // was.
    int fd_other = open_device(other, O_RDWR);
    if (fd_other < 0) {
        mtd_close(fd_current);
        return -1;
    }
    // A failed first write must not be followed by overwriting the only
    // copy that is still whole.
    int rc = env_write_copy(fd_other, other);
    if (rc == 0)
        rc = env_write_copy(fd_current, current);
    // A close that reports an error turns even a completed write into a failed save.
    if (close_device(fd_other, other) != 0)
        rc = -1;
    if (close_device(fd_current, current) != 0)
        rc = -1;
    return rc;
}

static int read_copy(int copy, EnvImage &buf)
{
    int fd = open_device(copy, O_RDONLY);
    if (fd < 0)
        return -1;
    int rc = env_read_copy(fd, copy, buf.data());
    if (close_device(fd, copy) != 0)
        rc = -1;
    return rc;
}

// Which copy is current when both are valid.
static int choose_copy(unsigned char flag0, unsigned char flag1)
{
    // The higher save count wins, except across the wrap: 0 is newer than 255, so counts 0 and 255
    // choose copy 0, and 255 and 0 choose copy 1. Equal counts choose copy 0.
    if (flag0 == 0 && flag1 == 255)
        return 0;
    if ((flag0 == 255 && flag1 == 0) || flag1 > flag0)
        return 1;
    return 0;
}

int env_init()
{
    // Dropping the old environment first makes every pointer that hs_getenv handed out before
    // invalid, even if the load then fails.
    g_env.reset();
    env_setup_devices();
    for (const env_device &dev : g_devices) {
        struct stat st;
        if (stat(sysroot_path(dev.devname).c_str(), &st) != 0) {
            fprintf(stderr, "Cannot access MTD device %s: %s\n", dev.devname, strerror(errno));
            return -1;
        }
    }
    std::unique_ptr<LoadedEnv> copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i].reset(new (std::nothrow) LoadedEnv);
        if (!copies[i]) {
            fprintf(stderr, "Not enough memory for environment (%ld bytes)\n", static_cast<long>(ENV_COPY_SIZE));
            return -1;
        }
        if (read_copy(i, copies[i]->image) != 0)
            return -1;
    }
    if (g_devices[0].mtd_type != g_devices[1].mtd_type) {
        fprintf(stderr, "Incompatible flash types!\n");
        return -1;
    }
    bool valid0 = stored_crc(copies[0]->image) == computed_crc(copies[0]->image);
    bool valid1 = stored_crc(copies[1]->image) == computed_crc(copies[1]->image);
    // Two valid copies are decided by their counters, and a single valid one is taken as it is.
    // With none, copy 0 gets the default entries in memory and the load still succeeds; the flash
    // is not changed until something is set.
    int current = 0;
    if (valid0 && valid1)
        current = choose_copy(copies[0]->flag(), copies[1]->flag());
    else if (valid1)
        current = 1;
    else if (!valid0) {
        fprintf(stderr, "Warning: Bad CRC, using default environment\n");
        memcpy(copies[0]->data(), default_environment, sizeof default_environment);
    }
    g_env = std::move(copies[current]);
    g_env->current = current;
    return 0;
}

int env_deinit()
{
    g_env.reset();
    return 0;
}

// Returns the value of the first matching entry, or null when there is none or nothing is loaded.
// The pointer leads into the loaded image: it ends with the next env_init, env_deinit or change,
// so a caller that needs it longer has to copy it.
const char *hs_getenv(const char *name)
{
    if (!g_env || !name)
        return nullptr;
    const char *value = nullptr;
    env_scan(g_env->data(), [&](size_t, const char *entry) {
        value = env_match_name(name, entry);
        return value == nullptr;
    });
    return value;
}

// The message of an environment whose last entry runs past its area; -1.
static int not_terminated()
{
    fprintf(stderr, "## Error: environment not terminated\n");
    return -1;
}

int hs_printenv()
{
    if (!g_env)
        return 0;
    long end = env_scan(g_env->data(), [](size_t, const char *entry) {
        printf("%s\n", entry);
        return true;
    });
    return end < 0 ? not_terminated() : 0;
}

int env_check_terminated()
{
    if (g_env && env_scan(g_env->data(), [](size_t, const char *) { return true; }) < 0)
        return not_terminated();
    return 0;
}

// Applies every change to a copy of the loaded environment; only when all
// fit does the copy become the loaded environment and get saved.
static int env_change(const std::vector<std::pair<std::string, const std::string *>> &changes)
{
    if (!g_env)
        return -1;
    // Working on a copy makes the list all or nothing: if the third change overflows, the first
    // two are dropped with it and the flash is not touched. Changes apply in order, so of two
    // values for one name the later stays. A null value deletes the name.
    EnvImage next = g_env->image;
    for (const auto &c : changes) {
        Apply a = env_apply(next, c.first, c.second);
        if (a == Apply::not_terminated) {
            errno = EINVAL;
            return not_terminated();
        }
        if (a == Apply::overflow) {
            fprintf(stderr, "Error: environment overflow, \"%s\" not set\n", c.first.c_str());
            return -1;
        }
    }
    // The swap has to come before env_save, which writes what g_env holds. The old image is freed
    // on return, along with the strings that earlier lookups pointed into.
    g_env->image.swap(next);
    if (env_save() != 0) {
        fprintf(stderr, "Error: can't write fw_env to flash\n");
        return -1;
    }
    return 0;
}

int env_set_vars(const std::vector<std::pair<std::string, std::string>> &vars)
{
    std::vector<std::pair<std::string, const std::string *>> changes;
    // The list holds pointers to the strings in `vars`, so the loop variable must stay a
    // reference; a copy would be gone before env_change reads it. All variables share one save,
    // hence one erase of each copy.
    for (const auto &v : vars)
        changes.emplace_back(v.first, &v.second);
    return env_change(changes);
}

int hs_setenv(const char *name, const char *value)
{
    if (!name)
        return -1;
    // A null value stores an empty one ("name="), after which hs_getenv returns an empty string
    // and not null. Deleting is left to fw_setenv.
    return env_set_vars({{name, value ? value : ""}});
}

int kx_env_init()
{
    return env_init();
}

int kx_env_deinit()
{
    return env_deinit();
}

const char *kx_getenv(const char *name)
{
    return hs_getenv(name);
}

int kx_setenv(const char *name, const char *value)
{
    return hs_setenv(name, value) == 0 ? 0 : -1;
}

const char *fw_getenv(const char *name)
{
    // The environment is read from flash again on each call, so no earlier env_init is needed, but
    // the pointer returned by a previous call is no longer valid.
    if (env_init() != 0)
        return nullptr;
    return hs_getenv(name);
}

int fw_printenv(int argc, char *argv[])
{
    if (env_init() != 0)
        return -1;
    if (argc <= 1)
        return hs_printenv();
    int first = 1;
    bool value_only = false;
    if (strcmp(argv[1], "-n") == 0) {
        if (argc != 3) {
            fprintf(stderr, "## Error: `-n' option requires exactly one argument\n");
            return -1;
        }
        value_only = true;
        first = 2;
    }
    int rc = 0;
    // An undefined name is reported and the remaining ones are still printed; the result is then
    // -1.
    for (int i = first; i < argc; ++i) {
        const char *value = hs_getenv(argv[i]);
        if (!value) {
            fprintf(stderr, "## Error: \"%s\" not defined\n", argv[i]);
            rc = -1;
        } else if (value_only) {
            printf("%s\n", value);
        } else {
            printf("%s=%s\n", argv[i], value);
        }
    }
    return rc;
}

int fw_setenv(int argc, char *argv[])
{
    if (argc < 2 || !argv[1]) {
        errno = EINVAL;
        return -1;
    }
    if (env_init() != 0)
        return -1;
    const char *name = argv[1];
    // "serial#" can be set once: as soon as it has a value, both overwriting and deleting are
    // refused. The lookup needs the environment loaded just above.
    if (strcmp(name, "serial#") == 0 && hs_getenv(name)) {
        fprintf(stderr, "Can't overwrite \"%s\"\n", name);
        errno = EROFS;
        return -1;
    }
    // A name without a value deletes the variable, whereas an empty third argument stores "name=".
    if (argc == 2)
        return env_change({{name, nullptr}});
    std::string value;
    // The arguments after the name are joined with single spaces, so "a" and "b" are stored as "a
    // b".
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            value += ' ';
        value += argv[i];
    }
    return env_change({{name, &value}});
}
