// The boot parameters: the A/B switch of kernel and root file system.
#include "boot_params.h"

#include "flash_writer.h"
#include "fw_env.h"
#include "part_table.h"
#include "sysroot.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

const char *const default_bootargs =
    "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:rootfs rw rootfstype=ubifs mmz=ddr,0,0,150M";

// Sets ('0' + id) or, with id 0, swaps ('1' <-> '2') the digit at `c`;
// false when the digit there is neither '1' nor '2'.
static bool set_or_swap_digit(char *c, int id)
{
    if (*c != '1' && *c != '2')
        return false;
    *c = id ? static_cast<char>('0' + id) : static_cast<char>(99 - *c);
    return true;
}

// A record that is there with size 0 is what a failed write leaves (the
// writer clears it before the erase): that partition holds no whole image.
static bool half_written(const part_record &row)
{
    return row.name[0] && row.size == 0;
}

// A partition that shows no image where its writer begins one (erased, never
// written) boots nothing; one that cannot be read is taken for such.
static bool holds_no_image(const mtd_part_info &row)
{
    return nand_image_erased(std::string(row.dev, strnlen(row.dev, sizeof row.dev))) != 0;
}

int set_env_boot(int id)
{
    if (id < 0 || id > 2) {
        printf("Unknown fs index, please choose 1 or 2\n");
        return -1;
    }
    part_table t;
    if (get_env_mtd_table(&t) != 0) {
        printf("get_env_mtd_table faild!\n");
        return -1;
    }
    char *ker = strstr(t.bootcmd, "ker");
    if (!ker) {
        printf("Can't find kernel partition!\n");
        return -1;
    }
    if (!set_or_swap_digit(ker + 3, id)) {
        printf("  unknow bootcmd!\n");
        return -1;
    }
    char *fs = strstr(t.bootargs, "=fs");
    if (!fs) {
        snprintf(t.bootargs, sizeof t.bootargs, "%s", default_bootargs);
        fs = strstr(t.bootargs, "=fs");
    }
    if (!set_or_swap_digit(fs + 3, id)) {
        printf("unknow fs partition!\n");
        return -1;
    }
    const part_record &kernel = t.part[ker[3] == '1' ? PART_KER1 : PART_KER2];
    const part_record &filesys = t.part[fs[3] == '1' ? PART_FS1 : PART_FS2];
    if (half_written(kernel) || half_written(filesys)) {
        printf("ker%c or fs%c holds no whole image, not switching!\n", ker[3], fs[3]);
        return -1;
    }
    mtd_part_info rows[PART_COUNT];
    if (get_mtd_info(rows) != 0 || holds_no_image(rows[ker[3] == '1' ? PART_KER1 : PART_KER2]) ||
        holds_no_image(rows[fs[3] == '1' ? PART_FS1 : PART_FS2])) {
        printf("ker%c or fs%c holds no image, not switching!\n", ker[3], fs[3]);
        return -1;
    }
    printf("\tFilesys will switch to fs%c after reboot!\n", fs[3]);
    return set_env_cmdline(&t);
}

int set_switch_filesys(int id)
{
    if (id < 0 || id > 2) {
        printf("Unknown fs index, please choose 1 or 2\n");
        return -1;
    }
    if (set_env_boot(id) != 0)
        return -1;
    sysroot_sleep_ms(3000);
    return sysroot_run({"reboot"});
}

int set_cmdline_memory(int mb)
{
    part_table t;
    if (get_env_mtd_table(&t) != 0)
        return -1;
    char *mem = strstr(t.bootargs, "mem=");
    if (!mem) {
        printf("unknow memory of env!\n");
        return -1;
    }
    const char *size = mb == 148 ? "148" : mb == 256 ? "256" : "128";
    char *digits = mem + 4;
    size_t old_len = strspn(digits, "0123456789");
    std::string args = std::string(t.bootargs, digits) + size + (digits + old_len);
    if (args.size() >= sizeof t.bootargs)
        return -1;
    snprintf(t.bootargs, sizeof t.bootargs, "%s", args.c_str());
    return set_env_cmdline(&t);
}

int set_boot_state(int state)
{
    const char *value = hs_getenv("bootState");
    if (!value)
        return 0;
    if (state && strstr(value, "None"))
        return hs_setenv("bootState", "Done");
    if (!state && strstr(value, "Done"))
        return hs_setenv("bootState", "None");
    return 0;
}

// The boot loader expands these variables inside the commands it runs: a
// value holds no control byte (a newline would end its command), and an
// address or a MAC is nothing else.
static bool plain_text(const char *text)
{
    for (const char *p = text; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return text != nullptr;
}

// Four decimal numbers 0 to 255 joined by dots, or the empty text (which
// clears the variable).
static bool ipv4_or_empty(const char *text)
{
    if (!text)
        return false;
    const char *p = text;
    for (int i = 0; *text && i < 4; ++i) {
        if (i > 0 && *p++ != '.')
            return false;
        unsigned value = 0, digits = 0;
        for (; digits < 3 && isdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
            value = value * 10 + static_cast<unsigned>(*p - '0');
        if (digits == 0 || value > 255)
            return false;
    }
    return *p == '\0';
}

// Six pairs of hexadecimal digits joined by colons, or the empty text.
static bool mac_or_empty(const char *text)
{
    if (!text)
        return false;
    for (int i = 0; *text && i < 6; ++i) {
        const char *pair = text + 3 * i;
        if (!isxdigit(static_cast<unsigned char>(pair[0])) || !isxdigit(static_cast<unsigned char>(pair[1])) ||
            pair[2] != (i < 5 ? ':' : '\0'))
            return false;
    }
    return true;
}

// Saves `value` under `name` when it passed its check; -1 otherwise.
static int set_checked(bool valid, const char *name, const char *value)
{
    return valid ? hs_setenv(name, value) : -1;
}

int set_ptb_cmdline(const char *text)
{
    return set_checked(plain_text(text), "bootargs", text);
}

int set_ptb_sn(const char *text)
{
    return set_checked(plain_text(text), "sn", text);
}

int set_ptb_bootdelay(int n)
{
    char value[8];
    snprintf(value, sizeof value, "%d", n & 0xFF);
    return hs_setenv("bootdelay", value);
}

int set_ptb_pri_file(const char *text)
{
    return set_checked(plain_text(text), "bootfile", text);
}

int set_ptb_tftpd_ip(const char *text)
{
    return set_checked(ipv4_or_empty(text), "serverip", text);
}

int set_ptb_eth_mac(const char *text)
{
    return set_checked(mac_or_empty(text), "ethaddr", text);
}

int set_ptb_eth_ip(const char *text)
{
    return set_checked(ipv4_or_empty(text), "ipaddr", text);
}

int set_ptb_eth_netmask(const char *text)
{
    return set_checked(ipv4_or_empty(text), "netmask", text);
}

int set_ptb_eth_gateway(const char *text)
{
    return set_checked(ipv4_or_empty(text), "gateway", text);
}

int set_ptb_wifi_mac(const char *text)
{
    return set_checked(mac_or_empty(text), "wifimac", text);
}

int set_ptb_wifi_ip(const char *text)
{
    return set_checked(ipv4_or_empty(text), "wifiip", text);
}

int set_ptb_wifi_netmask(const char *text)
{
    return set_checked(ipv4_or_empty(text), "wifinm", text);
}

int set_ptb_wifi_gateway(const char *text)
{
    return set_checked(ipv4_or_empty(text), "wifigw", text);
}

int set_ptb_uboot_version(const char *text)
{
    uint32_t version = 0;
    if (parse_uboot_version_text(text, &version) != 0)
        return -1;
    part_table t;
    if (get_env_mtd_table(&t) != 0)
        return -1;
    t.part[PART_UBOOT].version = version;
    return set_env_partition(PART_UBOOT, &t.part[PART_UBOOT]);
}

int set_ptb_autoboot(int)
{
    return 0;
}

int set_ptb_autodownload(int)
{
    return 0;
}

int set_ptb_pri_addr(unsigned long)
{
    return 0;
}
