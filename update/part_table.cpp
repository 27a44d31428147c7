// The partition records of the boot environment and the boot loader's version.
#include "part_table.h"

#include "fw_env.h"
#include "sysroot.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Converts between the boot environment's text and a part_table. Each partition has one variable,
// named by its entry here, that holds its record; get_env_mtd_table parses the records and
// set_env_partition writes one back, both on the environment that env_init loaded. The order must
// match part_index_t, because one index finds both the row and the name.
const char *const g_part_str[PART_COUNT + 1] = {"uboot", "env", "baseparam", "logo", "ker1", "ker2",
                                                "fs1",   "fs2", "cfg",       "oem",  "rsd",  "all"};

// read_record parses this layout, its blanks matching the tabs, so both must change together.
static const char *const RECORD_FORMAT = "name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ";

// Checked only in get_env_mtd_table; direct calls of set_env_partition save regardless.
static bool g_table_saves = true;

void upfw_set_table_saves(bool on)
{
    g_table_saves = on;
}

int part_name_index(const char *name)
{
    for (int i = 0; name && i < PART_COUNT; ++i) {
        if (strcmp(name, g_part_str[i]) == 0)
            return i;
    }
    return -1;
}

int parse_uboot_version(const char *text, uint32_t *version)
{
    int a = -1, b = -1, c = -1, d = -1;
    if (!text || sscanf(text, "%2d.%2d.%2d.%2d", &a, &b, &c, &d) != 4 || a < 0 || b < 0 || c < 0 || d < 0) {
        printf("uboot version format invalid, eg: xx.xx.xx.xx\n");
        return -1;
    }
    *version = uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
    return 0;
}

int parse_uboot_version_text(const char *text, uint32_t *version)
{
    // Four numbers of one or two digits joined by dots, and nothing else.
    uint32_t word = 0;
    const char *p = text;
    bool ok = p != nullptr;
    for (int i = 0; ok && i < 4; ++i) {
        ok = i == 0 || *p++ == '.';
        unsigned value = 0, digits = 0;
        for (; ok && digits < 2 && isdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
            value = value * 10 + static_cast<unsigned>(*p - '0');
        ok = ok && digits > 0;
        word = word << 8 | value;
    }
    // ok must be tested before *p: for "1" the search for a dot has already moved p past the
    // terminator.
    if (!ok || *p != '\0') {
        printf("uboot version format invalid, eg: xx.xx.xx.xx\n");
        return -1;
    }
    *version = word;
    return 0;
}

static void read_record(const char *value, part_record &row)
{
    char name[32] = "";
    unsigned ver = 0, size = 0, date = 0;
    // n counts the fields read in order, so a record cut short fills its leading fields and leaves
    // the others as they were.
    int n = sscanf(value, "name:%31s ver:0x%x size:%u date:0x%x", name, &ver, &size, &date);
    if (n >= 1)
        snprintf(row.name, sizeof row.name, "%s", name);
    if (n >= 2)
        row.version = ver;
    if (n >= 3)
        row.size = size;
    if (n >= 4)
        row.date = date;
}

// Copies an environment value into a 512-byte field; false when it does not fit.
static bool copy_param(char (&dst)[512], const char *value)
{
    // An absent variable leaves dst untouched, which relies on the caller having zeroed it.
    if (!value)
        return true;
    if (strlen(value) >= sizeof dst)
        return false;
    snprintf(dst, sizeof dst, "%s", value);
    return true;
}

int get_env_mtd_table(part_table *table)
{
    memset(table, 0, sizeof *table);
    for (int i = 0; i < PART_COUNT; ++i) {
        if (const char *value = hs_getenv(g_part_str[i]))
            read_record(value, table->part[i]);
    }
    if (!copy_param(table->bootargs, hs_getenv("bootargs")) || !copy_param(table->bootcmd, hs_getenv("bootcmd")))
        return -1;
    part_record &uboot = table->part[PART_UBOOT];
    const char *ver = hs_getenv("ver");
    const char *at = ver ? strstr(ver, "72.") : nullptr;
    uint32_t version = 0;
    // The third number is the memory variant. When it is zero in the record, the version is taken
    // from "ver", starting at its first "72.". The table gets it even when saving is off.
    if (((uboot.version >> 8) & 0xFF) == 0 && at && parse_uboot_version(at, &version) == 0) {
        uboot.version = version;
        if (g_table_saves)
            set_env_partition(PART_UBOOT, &uboot);
    }
    return 0;
}

int set_env_partition(int index, part_record *row)
{
    if (index < 0 || index >= PART_COUNT)
        return -1;
    // The name goes into the row too, since set_env_mtd_table skips rows without their partition's
    // name. The longest record, for "baseparam" with a ten-digit size, has 62 characters and fits
    // value.
    snprintf(row->name, sizeof row->name, "%s", g_part_str[index]);
    char value[128];
    snprintf(value, sizeof value, RECORD_FORMAT, row->name, row->version, row->size, row->date);
    return hs_setenv(g_part_str[index], value);
}

int set_env_mtd_table(part_table *table)
{
    int rc = 0;
    for (int i = 0; i < PART_COUNT; ++i) {
        // Absent rows have an empty name and are skipped. Each match is a save of its own, and a
        // failure does not stop the later ones.
        if (strcmp(table->part[i].name, g_part_str[i]) == 0)
            rc |= set_env_partition(i, &table->part[i]);
    }
    return rc;
}

int set_env_cmdline(const part_table *table)
{
    // Both variables go into one save, so that no power loss between two saves can pair one
    // system's kernel with the other's root file system.
    std::vector<std::pair<std::string, std::string>> vars;
    if (table->bootargs[0])
        vars.emplace_back("bootargs", std::string(table->bootargs, strnlen(table->bootargs, sizeof table->bootargs)));
    if (table->bootcmd[0])
        vars.emplace_back("bootcmd", std::string(table->bootcmd, strnlen(table->bootcmd, sizeof table->bootcmd)));
    if (vars.empty())
        return 0;
    return env_set_vars(vars) == 0 ? 0 : -1;
}

// The quoted partition name of a /proc/mtd line ("mtd3: 00400000 00020000 "logo""),
// and the device name before the colon.
static bool parse_mtd_line(const std::string &line, std::string &dev, std::string &name)
{
    std::string::size_type colon = line.find(':');
    std::string::size_type open = line.find('"');
    std::string::size_type close = line.rfind('"');
    // Lines without a quoted name, such as the heading, are refused here; a lone quote gives close
    // == open. The example line yields "mtd3" and "logo".
    if (colon == std::string::npos || open == std::string::npos || close <= open || colon > open)
        return false;
    dev = line.substr(0, colon);
    name = line.substr(open + 1, close - open - 1);
    return true;
}

int get_mtd_info(mtd_part_info rows[PART_COUNT])
{
    std::ifstream in(sysroot_path("/proc/mtd"));
    if (!in) {
        perror("open /proc/mtd");
        return -1;
    }
    std::vector<std::pair<std::string, std::string>> parts;
    std::string line, dev, name;
    while (std::getline(in, line)) {
        if (parse_mtd_line(line, dev, name))
            parts.emplace_back(name, dev);
    }
    for (int i = 0; i < PART_COUNT; ++i) {
        mtd_part_info &row = rows[i];
        memset(&row, 0, sizeof row);
        snprintf(row.part, sizeof row.part, "%s", g_part_str[i]);
        // A bare "/dev/" stays when no device matches; check_targets compares with exactly this
        // text to find missing partitions.
        snprintf(row.dev, sizeof row.dev, "/dev/");
        for (const auto &p : parts) {
            if (p.first == g_part_str[i]) {
                snprintf(row.dev, sizeof row.dev, "/dev/%s", p.second.c_str());
                break;
            }
        }
    }
    return 0;
}

int get_part_name(int i, char *dst)
{
    if (i < 0 || i >= PART_COUNT)
        return -1;
    snprintf(dst, 32, "%s", g_part_str[i]);
    return 0;
}
