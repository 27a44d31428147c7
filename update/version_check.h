// Whether an upgrade image may be installed on this recorder: its firmware
// version against the running one and the boot loader's platform, with the
// branding and the hardware identifiers. One ordered list of rules; the
// first that applies decides.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct part_table;

// What the rules look at. Versions are bytes of version words.
struct upfw_rule_input {
    unsigned new_major = 0, new_minor = 0, new_build = 0; // image slot "fs"
    unsigned cur_major = 0;                               // running root file system record
    bool oem = false;                                     // branded unit
    bool special = false;                                 // special-branding marker
    int phy = -1;                                         // PHY identifier
    int poe = 0;                                          // PoE controller identifier
};

enum class upfw_rule_decision { accept, refuse, accept_and_mark };

struct upfw_rule_result {
    int rule = 0; // 1..10, the rule that decided
    upfw_rule_decision decision = upfw_rule_decision::accept;
    std::string text; // the refusal text as printed
};

// The rule list: a function of its input alone. `new_board` is asked only
// when rules 1 to 7 did not decide.
upfw_rule_result upfw_apply_rules(const upfw_rule_input &in, const std::function<bool()> &new_board);

// 0 when the image may be installed; -1 when it is refused or cannot be
// read; UPFW_PTB_FAILED when the partition table cannot be read.
int UPFW_version_check(const char *path);
// The same on an open image.
int UPFW_version_check_fd(int fd);
// The same on the header of the image, read once by the caller.
struct upfw_header;
int UPFW_version_check_header(const upfw_header &header);

// PART_FS2 when the table's bootargs contains "fs2", else PART_FS1.
int current_fs_row(const part_table &table);
bool oem_db_present();
bool special_oem_present();
// The chip tool names the model and the boot loader is the 1024 MB variant.
bool is_new_board_revision(const part_table &table);
