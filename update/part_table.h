// Partition records kept in the boot environment, the in-memory partition
// table with the boot parameters, and the partition devices of /proc/mtd.
#pragma once

#include <cstdint>

constexpr int PART_COUNT = 11;

// The partition names; the tables use the first 11, "all" is never looked up.
extern const char *const g_part_str[PART_COUNT + 1];

enum part_index_t {
    PART_UBOOT = 0, PART_ENV, PART_BASEPARAM, PART_LOGO, PART_KER1, PART_KER2,
    PART_FS1, PART_FS2, PART_CFG, PART_OEM, PART_RSD,
};

struct part_record {
    char name[32];
    uint32_t size;    // payload bytes
    uint32_t version; // version word of the image slot
    uint32_t date;    // year << 16 | month << 8 | day
};

struct part_table {
    part_record part[PART_COUNT]; // indexed like g_part_str; absent rows all zero
    char bootargs[512];
    char bootcmd[512];
};

struct mtd_part_info {
    char dev[32];  // "/dev/" and the MTD device name
    char part[32]; // the partition name
    uint32_t offset;
};

// The index of `name` among the first 11 names, or -1.
int part_name_index(const char *name);

// Fills the table from the loaded environment. 0, or -1 when bootargs or
// bootcmd has 512 characters or more. A "uboot" row without a memory variant
// is completed from "ver" and, while table reads may save, saved.
int get_env_mtd_table(part_table *table);
// Whether the table reads of this run may save the row they complete (on
// until turned off). A listing beside another run that holds the update
// lock turns it off: its save could fall between that run's load and save.
void upfw_set_table_saves(bool on);
// Saves row `index` under its partition's name (also written into the row).
int set_env_partition(int index, part_record *row);
// Saves every row whose name is its partition's name; the OR of the results.
int set_env_mtd_table(part_table *table);
// Saves bootargs and bootcmd (each when not empty) in one save. 0 or -1.
int set_env_cmdline(const part_table *table);

// Fills the 11 rows from the rooted /proc/mtd, matching each partition name
// exactly. 0 or -1.
int get_mtd_info(mtd_part_info rows[PART_COUNT]);

// Reads "%2d.%2d.%2d.%2d" into a version word from the start of `text` (the
// boot loader's "ver" text goes on after it). 0, or -1 for an invalid text.
int parse_uboot_version(const char *text, uint32_t *version);
// The same for a text that is the version and nothing more: four numbers of
// one or two digits joined by dots (the option's value).
int parse_uboot_version_text(const char *text, uint32_t *version);

// Copies name i (0..10) into dst (32 bytes). 0 or -1.
int get_part_name(int i, char *dst);

// The --show and --version listings.
void show_partition_info();
int display_info();
void print_version_info();
