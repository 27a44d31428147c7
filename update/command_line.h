// The command line of `update`: setting options carried out in the order
// given, then at most one image job (list, extract the tool copy, write) on
// one image file, whose outcome goes to the result log "/mnt/nand/upfw.log".
#pragma once

#include <cstddef>

constexpr size_t UPFW_PATH_SIZE = 128; // at most 127 characters
extern const char *const default_image_path;

struct upfw_options {
    char path[UPFW_PATH_SIZE] = {};
    bool upfw = false;     // write the image
    bool analysis = false; // extract the tool copy
    bool oem = false;      // extract the tool copy, without the compatibility check
    bool list = false;     // list the image
    // -S: the system to switch to (and reboot into) once the image job and
    // its log are done; -1 when not given.
    int switch_id = -1;
};

bool upfw_has_image_job(const upfw_options &opts);

// Whether the command line asks for a change of the flash, the boot
// environment or the result log: an option other than the listings (help,
// version, show, list) before the first option that is not in the tables
// (where parsing ends). Such a run holds the update lock; the image
// analyses count, since they log their failures.
bool upfw_command_changes(int argc, char *argv[]);
// Whether the command line, parsed as above, asks for a listing of the
// partition table (version, show), whose table read may save the boot
// loader's record.
bool upfw_command_lists_table(int argc, char *argv[]);

// The option loop: each setting option acts at once; a failing one prints
// its failure text and parsing goes on; an option that is not in the tables
// ends parsing. Without an image job a requested switch runs at the end.
// 0, or -1 when an error was marked.
int parse_command_line(int argc, char *argv[], upfw_options *opts);

void print_usage();
