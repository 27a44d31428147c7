// The --show and --version listings of the partition records.
#include "part_table.h"

#include "fw_env.h"
#include "sysroot.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

// Prints the partition records that get_env_mtd_table takes from the loaded environment, so
// env_init must have run before. A row is marked current when its name occurs in bootargs or
// bootcmd; display_info adds the MTD list and the raw environment.
static void print_name_line(const part_table &t, const char *name)
{
    if (strstr(t.bootargs, name) || strstr(t.bootcmd, name))
        printf("%s:(current)\n", name);
    else if (strstr(t.bootargs, "nfs") && strstr(name, "fs"))
        printf("%s:(nfs)\n", name);
    else
        printf("%s:\n", name);
}

// One byte per number, highest first: 0x01020304 prints as 1.2.3.4.
static void print_version_line(uint32_t v)
{
    printf("\tversion = %d.%d.%d.%d\n", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

static void print_date_line(uint32_t d)
{
    printf("\tdate    = %d/%d/%d\n", d >> 16, (d >> 8) & 0xFF, d & 0xFF);
}

void show_partition_info()
{
    printf("Vantrelle update version: %s \n", "1.0.1");
    part_table t;
    // The rows are filled before the boot parameters are copied, so they can still be listed after
    // a failure.
    if (get_env_mtd_table(&t) != 0)
        printf("flprog_get_part_table faild!\n");
    for (int i = 0; i < PART_COUNT; ++i) {
        const part_record &r = t.part[i];
        if (r.size == 0)
            continue;
        print_name_line(t, g_part_str[i]);
        print_version_line(r.version);
        printf("\tsize    = 0x%08X (%d K)\n", r.size, r.size >> 10);
        print_date_line(r.date);
    }
}

int display_info()
{
    show_partition_info();
    printf("\nMore details:\n");
    printf("Mtd information: \n");
    std::ifstream mtd(sysroot_path("/proc/mtd"), std::ios::binary);
    if (mtd) {
        // Flushing before and after the copy keeps it in its place between the printf lines, even
        // if cout and stdout buffer separately.
        fflush(stdout);
        std::cout << mtd.rdbuf();
        std::cout.flush();
    }
    int rc = hs_printenv();
    if (rc != 0)
        printf("hs_printenv faild!\n");
    return rc;
}

void print_version_info()
{
    printf("Vantrelle update version: %s\n", "0.1.0.1");
    part_table t;
    get_env_mtd_table(&t);
    for (int i = 0; i < PART_COUNT; ++i) {
        const part_record &r = t.part[i];
        // Rows are chosen by version here but by size in show_partition_info, so the two listings
        // can differ.
        if (r.version == 0)
            continue;
        print_name_line(t, g_part_str[i]);
        print_version_line(r.version);
        printf("\tsize    = %d K\n", r.size >> 10);
        print_date_line(r.date);
    }
}
