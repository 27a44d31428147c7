// The update flow: which payloads go where, and the switch to the new pair.
#include "update_flow.h"

#include "crc32.h"
#include "flash_writer.h"
#include "fw_env.h"
#include "full_io.h"
#include "mtd.h"
#include "part_table.h"
#include "sysroot.h"
#include "upfw_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

static const int SLOT_BLD = 0, SLOT_KER = 1, SLOT_FS = 2, SLOT_PARAM = 4, SLOT_JPG = 5, SLOT_BLD2 = 6;

static unsigned variant(uint32_t version)
{
    return (version >> 8) & 0xFF;
}

// The pair digit after `key` in `text`: 1 or 2; 0 when `key` is absent; -1
// for any other character.
static int pair_digit(const char *text, const char *key)
{
    const char *at = strstr(text, key);
    if (!at)
        return 0;
    char c = at[strlen(key)];
    return c == '1' ? 1 : c == '2' ? 2 : -1;
}

static void set_digit(char *text, const char *key, int pair)
{
    if (char *at = strstr(text, key))
        at[strlen(key)] = static_cast<char>('0' + pair);
}

// A boot loader built for the installed memory variant and newer than it.
static bool newer_loader(const upfw_entry &e, const part_record &uboot)
{
    return upfw_entry_present(e) && variant(e.version) == variant(uboot.version) && e.version > uboot.version;
}

static bool other_version(const upfw_entry &e, const part_record &installed)
{
    return upfw_entry_present(e) && variant(e.version) == variant(installed.version) &&
           e.version != installed.version;
}

// The slots that the image check skips (no name) are checked here: every
// slot that is written has its CRC proved first, and its digest taken.
static int verify_unnamed_slots(int fd, const upfw_header &h, const bool selected[UPFW_SLOTS], upfw_digests &digests)
{
    for (int i = 0; i < UPFW_SLOTS; ++i) {
        const upfw_entry &e = h.entry[i];
        if (!selected[i] || !upfw_entry_name(e).empty())
            continue;
        uint32_t crc = 0;
        if (upfw_payload_crc(fd, e.offset, e.size, &crc, &digests.sha256[i]) != 0 ||
            upfw_crc_matches(e.crc32, crc) != 0) {
            fprintf(stderr, "check_img_crc slot %d failed\n", i);
            return -1;
        }
    }
    return 0;
}

static void print_item(const update_item &item)
{
    printf("Update %s partition:\n", item.part);
    printf("dev \t    = %s\n", item.dev);
    printf("offset   = 0x%08X\n", item.offset);
    printf("size\t    = 0x%08X (%d K)\n", item.size, item.size >> 10);
    printf("addr\t    = 0x%08X\n", item.addr);
    printf("flag\t    = 0x%08X\n", item.flag);
    printf("date\t    = %d/%d/%d\n", item.date >> 16, (item.date >> 8) & 0xFF, item.date & 0xFF);
    printf("version = %d.%d.%d.%d\n", item.version >> 24, (item.version >> 16) & 0xFF, (item.version >> 8) & 0xFF,
           item.version & 0xFF);
}

static int write_failure_status(int slot)
{
    switch (slot) {
    case SLOT_BLD:
    case SLOT_BLD2:
        return UPFW_BLD_FAILED;
    case SLOT_KER:
        return UPFW_KERNEL_FAILED;
    case SLOT_FS:
        return UPFW_FILESYS_FAILED;
    default:
        fprintf(stderr, "nand_flash_write_file unkown parttition faild!\n");
        return UPFW_FAILED;
    }
}

static bool in_place_slot(int slot)
{
    return slot == SLOT_BLD || slot == SLOT_BLD2 || slot == SLOT_PARAM || slot == SLOT_JPG;
}

static bool spi_slot(int slot)
{
    return slot == SLOT_BLD || slot == SLOT_BLD2;
}

// Whether the open device takes `size` payload bytes from its writer: the
// whole payload on SPI NOR; on NAND a geometry the writer knows, whole pages
// in the device and enough good blocks for them.
static bool target_takes(int fd, const mtd_info_user &info, bool spi, uint32_t size, const char *name,
                         const std::string &dev)
{
    if (!spi && (!nand_geometry_accepted(info) || info.erasesize == 0)) {
        fprintf(stderr, "%s: Unknown flash (not normal NAND)\n", name);
        return false;
    }
    const uint64_t page = spi ? 1 : info.writesize;
    const uint64_t need = (uint64_t(size) + page - 1) / page * page;
    if (info.size < need) {
        fprintf(stderr, "%s: payload of %u bytes does not fit into %s (%u bytes)!\n", name, size, dev.c_str(),
                info.size);
        return false;
    }
    if (spi)
        return true;
    const long long good = nand_good_blocks(fd, info);
    const uint64_t blocks = (need + info.erasesize - 1) / info.erasesize;
    if (good < 0 || static_cast<uint64_t>(good) < blocks) {
        fprintf(stderr, "%s: %lld good blocks in %s, the payload needs %llu\n", name, good, dev.c_str(),
                static_cast<unsigned long long>(blocks));
        return false;
    }
    return true;
}

// Every target must be a device of /proc/mtd that the writer of its slot
// takes with its payload: found out before the first erase, not after the
// boot loader has been rewritten and other partitions erased. 0 or the
// status of the slot's write.
static int check_targets(const upfw_header &h, const bool selected[UPFW_SLOTS], int target,
                         const mtd_part_info rows[PART_COUNT])
{
    for (int slot = 0; slot < UPFW_SLOTS; ++slot) {
        if (!selected[slot])
            continue;
        const int part = upfw_slot_partition(slot, target);
        const std::string dev(rows[part].dev, strnlen(rows[part].dev, sizeof rows[part].dev));
        if (dev == "/dev/") {
            fprintf(stderr, "%s is not in /proc/mtd!\n", g_part_str[part]);
            return write_failure_status(slot);
        }
        int fd = mtd_open(dev.c_str(), O_RDONLY);
        struct mtd_info_user info;
        if (fd < 0 || mtd_get_info(fd, &info) != 0) {
            if (fd >= 0)
                mtd_close(fd);
            fprintf(stderr, "%s: %s is no MTD device!\n", g_part_str[part], dev.c_str());
            return write_failure_status(slot);
        }
        const bool takes = target_takes(fd, info, spi_slot(slot), h.entry[slot].size, g_part_str[part], dev);
        mtd_close(fd);
        if (!takes)
            return write_failure_status(slot);
    }
    return 0;
}

// The in-place payloads (boot loader, base parameters, logo: small, and no
// larger than their partitions, which check_targets has made sure of) are
// read once and their CRC is proved on those bytes; the writer writes them,
// so an image changed under the tool cannot put unverified bytes there.
static int load_in_place(int fd, const upfw_header &h, const bool selected[UPFW_SLOTS],
                         std::vector<unsigned char> data[UPFW_SLOTS])
{
    for (int slot = 0; slot < UPFW_SLOTS; ++slot) {
        if (!selected[slot] || !in_place_slot(slot))
            continue;
        const upfw_entry &e = h.entry[slot];
        try {
            data[slot].resize(e.size);
        } catch (const std::bad_alloc &) {
            fprintf(stderr, "no memory for the %u bytes of slot %d\n", e.size, slot);
            return -1;
        }
        ssize_t got = pread_full(fd, data[slot].data(), e.size, static_cast<off_t>(e.offset));
        if (got != static_cast<ssize_t>(e.size) || crc32(0, data[slot].data(), e.size) != e.crc32) {
            fprintf(stderr, "check_img_crc slot %d failed\n", slot);
            return -1;
        }
    }
    return 0;
}

// Writes slot `slot` into partition `part`: from `data` when the payload was
// read into memory, else from the open image, which the writer reads again:
// then what it writes must have the digest the verify pass took. 0 or the
// flow's status.
static int write_slot(int fd, const std::vector<unsigned char> &data, const upfw_entry &e, int slot, int part,
                      const mtd_part_info rows[PART_COUNT], const upfw_digests &digests)
{
    update_item item;
    memset(&item, 0, sizeof item);
    snprintf(item.dev, sizeof item.dev, "%.*s", static_cast<int>(sizeof rows[part].dev), rows[part].dev);
    snprintf(item.part, sizeof item.part, "%s", g_part_str[part]);
    item.offset = e.offset;
    item.size = e.size;
    item.flag = e.flag;
    item.addr = e.addr;
    item.version = e.version;
    item.date = e.date;
    item.pad = 1;
    item.crc32 = e.crc32;
    item.has_sha256 = !in_place_slot(slot);
    item.sha256 = digests.sha256[slot];
    print_item(item);
    clean_memory_and_sync();
    bool spi = spi_slot(slot);
    int rc;
    if (in_place_slot(slot))
        rc = spi ? spi_flash_write_data(data.data(), &item) : nand_flash_write_data(data.data(), &item);
    else
        rc = nand_flash_write_fd(fd, &item);
    if (rc != 0)
        return write_failure_status(slot);
    clean_memory_and_sync();
    return 0;
}

// After a failed final save one copy on the flash may already boot the new
// pair: the pair that the environment read back from the flash boots (the
// boot loader chooses its copy as env_init does), as a line for the log.
static std::string next_boot_line()
{
    if (env_init() != 0)
        return "the boot environment cannot be read back\n";
    const char *args = hs_getenv("bootargs"), *cmd = hs_getenv("bootcmd");
    const int fs = args ? pair_digit(args, "=fs") : 0, ker = cmd ? pair_digit(cmd, "ker") : 0;
    if (fs <= 0 || fs != ker)
        return "no kernel and root file system pair boots next\n";
    return "ker" + std::to_string(ker) + " and fs" + std::to_string(fs) + " boot next\n";
}

int upfw_boot_pair(const part_table &t)
{
    int fs = pair_digit(t.bootargs, "=fs");
    if (fs == 0) {
        printf("cmdline: %s \n", t.bootargs);
        fprintf(stderr, "bootargs not find fs, maybe NFS!\n");
        return UPFW_PTB_FAILED;
    }
    if (fs < 0) {
        fprintf(stderr, "unknow fs partition!\n");
        return UPFW_PTB_FAILED;
    }
    printf("  current is fs%d ", fs);
    int ker = pair_digit(t.bootcmd, "ker");
    if (ker == 0) {
        fprintf(stderr, " bootcmd is null!\n");
        return UPFW_PTB_FAILED;
    }
    if (ker < 0) {
        fprintf(stderr, "  unknow bootcmd!\n");
        return UPFW_PTB_FAILED;
    }
    printf("  current is ker%d ", ker);
    if (fs != ker) {
        // Writing either pair could leave the boot loader starting a kernel
        // and a root file system that do not belong together.
        fprintf(stderr, "\nbootargs boots fs%d but bootcmd boots ker%d!\n", fs, ker);
        return UPFW_PTB_FAILED;
    }
    return fs;
}

int upfw_written_pair(const part_table &t)
{
    int fs = pair_digit(t.bootargs, "=fs"), ker = pair_digit(t.bootcmd, "ker");
    return fs > 0 && fs == ker ? 3 - fs : 0;
}

int upfw_running_pair()
{
    std::ifstream in(sysroot_path("/proc/cmdline"));
    if (!in)
        return 0;
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::max(pair_digit(cmdline.c_str(), "=fs"), 0);
}

void upfw_set_boot_pair(part_table &t, int pair)
{
    set_digit(t.bootargs, "=fs", pair);
    set_digit(t.bootcmd, "ker", pair);
}

int upfw_slot_partition(int slot, int target)
{
    switch (slot) {
    case SLOT_BLD:
    case SLOT_BLD2:
        return PART_UBOOT;
    case SLOT_KER:
        return target == 2 ? PART_KER2 : PART_KER1;
    case SLOT_FS:
        return target == 2 ? PART_FS2 : PART_FS1;
    case SLOT_PARAM:
        return PART_BASEPARAM;
    case SLOT_JPG:
        return PART_LOGO;
    default:
        return -1;
    }
}

int upfw_select_slots(const upfw_header &h, const part_table &t, bool selected[UPFW_SLOTS])
{
    for (int i = 0; i < UPFW_SLOTS; ++i)
        selected[i] = false;
    const part_record &uboot = t.part[PART_UBOOT];
    selected[SLOT_BLD] = newer_loader(h.entry[SLOT_BLD], uboot);
    selected[SLOT_BLD2] = newer_loader(h.entry[SLOT_BLD2], uboot);
    selected[SLOT_PARAM] = other_version(h.entry[SLOT_PARAM], t.part[PART_BASEPARAM]);
    selected[SLOT_JPG] = other_version(h.entry[SLOT_JPG], t.part[PART_LOGO]);
    if (!upfw_entry_present(h.entry[SLOT_FS])) {
        fprintf(stderr, "No filesys image!\n");
        return UPFW_FILESYS_FAILED;
    }
    if (!upfw_entry_present(h.entry[SLOT_KER])) {
        fprintf(stderr, "No kernel image!\n");
        return UPFW_KERNEL_FAILED;
    }
    selected[SLOT_FS] = selected[SLOT_KER] = true;
    return 0;
}

int UPFW_run_update_header(int fd, const char *path, const upfw_header &h, upfw_update_report *report)
{
    upfw_update_report local;
    upfw_update_report &rep = report ? *report : local;
    rep = upfw_update_report();
    if (fd < 0) {
        fprintf(stderr, "image_get_header_info faild!\n");
        return UPFW_FAILED;
    }
    printf("Get old ptb information!\n");
    part_table t;
    // An environment that cannot be saved fails here, before the first
    // record is cleared, not as the write of the partition that comes first.
    if (get_env_mtd_table(&t) != 0 || env_check_terminated() != 0) {
        fprintf(stderr, "flprog_get_part_table faild!\n");
        return UPFW_PTB_FAILED;
    }
    printf("Verify image %s \n", path);
    upfw_digests digests;
    if (upfw_verify_fd(fd, h, &digests) != 0) {
        fprintf(stderr, "Verify update firmware faild!\n");
        return UPFW_VERIFY_FAILED;
    }
    printf("Get mtd device information!\n");
    mtd_part_info rows[PART_COUNT];
    if (get_mtd_info(rows) != 0) {
        fprintf(stderr, "get_mtd_info faild!\n");
        return UPFW_PTB_FAILED;
    }
    int pair = upfw_boot_pair(t);
    if (pair < 0)
        return UPFW_PTB_FAILED;
    const int target = 3 - pair;
    if (upfw_running_pair() == target) {
        // An update since the last boot: the other pair is the running one.
        fprintf(stderr, "\nfs%d is the running system, reboot before the next update!\n", target);
        return UPFW_PTB_FAILED;
    }
    upfw_set_boot_pair(t, target);
    bool selected[UPFW_SLOTS];
    if (int rc = upfw_select_slots(h, t, selected))
        return rc;
    if (variant(t.part[PART_UBOOT].version) == 0 &&
        (upfw_entry_present(h.entry[SLOT_BLD]) || upfw_entry_present(h.entry[SLOT_BLD2]))) {
        // Without a record the memory variant is unknown: no loader fits for sure.
        rep.note = "no uboot record: boot loader not updated\n";
        printf("%s", rep.note.c_str());
    }
    if (int rc = check_targets(h, selected, target, rows))
        return rc;
    std::vector<unsigned char> data[UPFW_SLOTS];
    if (verify_unnamed_slots(fd, h, selected, digests) != 0 || load_in_place(fd, h, selected, data) != 0) {
        fprintf(stderr, "Verify update firmware faild!\n");
        return UPFW_VERIFY_FAILED;
    }
    for (int slot = 0; slot < UPFW_SLOTS; ++slot) {
        if (!selected[slot])
            continue;
        if (int rc = write_slot(fd, data[slot], h.entry[slot], slot, upfw_slot_partition(slot, target), rows,
                                digests))
            return rc;
    }
    if (set_env_cmdline(&t) != 0) {
        fprintf(stderr, "set_env_cmdline faild!\n");
        rep.note += next_boot_line();
        return UPFW_CMDLINE_FAILED;
    }
    rep.target = target;
    printf("Update Success:\n");
    return UPFW_SUCCESS;
}

int UPFW_run_update_fd(int fd, const char *path)
{
    upfw_header h;
    if (fd < 0 || upfw_read_header_fd(fd, path, &h) != 0) {
        fprintf(stderr, "image_get_header_info faild!\n");
        return UPFW_FAILED;
    }
    return UPFW_run_update_header(fd, path, h, nullptr);
}

int UPFW_run_update(const char *path)
{
    int fd = path ? upfw_open_image(path) : -1;
    int rc = UPFW_run_update_fd(fd, path ? path : "");
    if (fd >= 0)
        close(fd);
    return rc;
}
