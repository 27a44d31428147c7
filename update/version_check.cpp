// Whether an upgrade image may be installed on this recorder.
#include "version_check.h"

#include "board_probe.h"
#include "part_table.h"
#include "sysroot.h"
#include "upfw_image.h"
#include "upfw_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Decides whether an upgrade image may go onto the running system and answers with a return code.
// Control narrows step by step: a path becomes a descriptor, the descriptor a header, and the
// header, with the partition table and the probed identifiers, one input for the rule list. The
// rule list only returns a decision; printing the refusal and touching the marker are left to the
// header check that called it.
static const char *const OEM_DB = "/mnt/nand2/oem.db";
static const char *const SPECIAL_OEM = "/opt/app/bin/special_oem.cfg";
static const char *const UPDATE_DB_MARK = "/mnt/nand/updb.cfg";
static const int PHY_SUPPORTED = 0x4D;

// Byte 0 is the lowest, so for 0x02070109 n = 2 gives 7 and n = 0 gives 9. n must stay within 0 to
// 3, as a shift by 32 or more is undefined.
static unsigned byte_of(uint32_t word, int n)
{
    return (word >> (8 * n)) & 0xFF;
}

// Any failure of stat counts as absent, and a link whose target is gone does too.
static bool file_exists(const char *path)
{
    struct stat st;
    return stat(sysroot_path(path).c_str(), &st) == 0;
}

static upfw_rule_result decide(int rule, upfw_rule_decision d, const std::string &text = "")
{
    return {rule, d, text};
}

static upfw_rule_result accept(int rule)
{
    return decide(rule, upfw_rule_decision::accept);
}

static upfw_rule_result refuse(int rule, const std::string &text)
{
    return decide(rule, upfw_rule_decision::refuse, text);
}

// The first 2048 bytes of the open image; 0 or -1.
static int read_image_header(int fd, upfw_header *h)
{
    // pread takes its own offset, so the descriptor's position stays put, and a short read resumes
    // at `done`.
    size_t done = 0;
    while (done < sizeof *h) {
        ssize_t n = pread(fd, reinterpret_cast<char *>(h) + done, sizeof *h - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file leaves errno unset; EIO gives perror a meaningful reason for a truncated
            // image.
            if (n == 0)
                errno = EIO;
            perror("read output imager");
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Order matters: later rules rely on the earlier ones having returned. For example, 8.0.3 over
// major 7 on an unbranded unit passes rules 1 to 8 and ends at rule 9, while a branded unit is
// decided at rule 2 and never reaches the marker.
upfw_rule_result upfw_apply_rules(const upfw_rule_input &in, const std::function<bool()> &new_board)
{
    const unsigned nm = in.new_major, cm = in.cur_major;
    if (nm <= 7 && cm <= 7 && in.oem) {
        if (in.new_minor == 0 && in.special)
            return refuse(1, "OEM special do not support update 7.0.x ");
        return accept(1);
    }
    if (nm > 7 && cm <= 7 && in.oem)
        return in.special ? accept(2) : refuse(2, "OEM do not support update 7.x to 8.x ");
    if (nm <= 7 && cm > 7 && in.oem)
        return refuse(3, "OEM do not support update 8.x to 7.x ");
    // A branded unit with cm up to 7 has already left at rule 2, so here cm is 8.
    if (nm > 8 && cm <= 8 && in.oem)
        return in.special ? accept(4) : refuse(4, "OEM do not support update 8.x to 9.x ");
    if (nm <= 7 && in.new_build <= 8 && in.phy != PHY_SUPPORTED)
        return refuse(5, "OEM do not support update < 7.x.9 ");
    if (nm <= 8 && cm > 8)
        return refuse(6, "do not support back to < 9.0.1 form 9.0.x. ");
    if (nm <= 7 && in.new_build <= 9 && (in.poe == 0x44 || in.poe == 0xE3)) {
        char text[64];
        snprintf(text, sizeof text, "do not support update < 8.x.10 0x%x\n", static_cast<unsigned>(in.poe));
        return refuse(7, text);
    }
    // Called before the version is compared, so the board is probed even when nm is not 9.
    if (new_board() && nm == 9 && in.new_build <= 9)
        return refuse(8, "new 6943 do not support update < 9.x.10 ");
    if (nm > 7 && cm <= 7)
        return decide(9, upfw_rule_decision::accept_and_mark);
    return accept(10);
}

// A plain substring search: "fs2" anywhere in bootargs selects the second row.
int current_fs_row(const part_table &table)
{
    return strstr(table.bootargs, "fs2") ? PART_FS2 : PART_FS1;
}

bool oem_db_present()
{
    return file_exists(OEM_DB);
}

bool special_oem_present()
{
    return file_exists(SPECIAL_OEM);
}

bool is_new_board_revision(const part_table &table)
{
    return board_model_matches() && byte_of(table.part[PART_UBOOT].version, 1) == 1;
}

int UPFW_version_check_fd(int fd)
{
    upfw_header h;
    if (fd < 0 || read_image_header(fd, &h) != 0)
        return -1;
    return UPFW_version_check_header(h);
}

int UPFW_version_check_header(const upfw_header &h)
{
    part_table t;
    if (get_env_mtd_table(&t) != 0) {
        fprintf(stderr, "flprog_get_part_table faild!\n");
        return UPFW_PTB_FAILED;
    }
    const uint32_t fs_version = h.entry[2].version;
    upfw_rule_input in;
    in.new_major = byte_of(fs_version, 2);
    in.new_minor = byte_of(fs_version, 1);
    in.new_build = byte_of(fs_version, 0);
    in.cur_major = byte_of(t.part[current_fs_row(t)].version, 2);
    printf("version = %d.%d.%d\n", in.new_major, in.new_minor, in.new_build);
    const unsigned platform = byte_of(t.part[PART_UBOOT].version, 3);
    // One match is enough: the image is refused only if slots 0 and 6 both differ from the boot
    // loader's platform byte.
    if (byte_of(h.entry[0].version, 3) != platform && byte_of(h.entry[6].version, 3) != platform) {
        printf("platform dismatch !\n");
        return -1;
    }
    in.oem = oem_db_present();
    in.special = special_oem_present();
    in.phy = read_phy_id();
    in.poe = get_poe_id();
    // The lambda borrows `t` and runs only inside this call, which spares the board probe when an
    // earlier rule decides.
    upfw_rule_result r = upfw_apply_rules(in, [&] { return is_new_board_revision(t); });
    switch (r.decision) {
    case upfw_rule_decision::refuse:
        // The texts are the rule list's own; rule 7's already ends its line.
        fputs(r.text.c_str(), stdout);
        if (r.text.empty() || r.text.back() != '\n')
            fputc('\n', stdout);
        return -1;
    case upfw_rule_decision::accept_and_mark:
        // A marker for the updated system; nothing here reads it.
        sysroot_run({"touch", sysroot_path(UPDATE_DB_MARK)});
        return 0;
    case upfw_rule_decision::accept:
        break;
    }
    return 0;
}

// Owns the descriptor it opens; the descriptor variant leaves closing to its caller.
int UPFW_version_check(const char *path)
{
    if (!path)
        return -1;
    int fd = upfw_open_image(path);
    if (fd < 0)
        return -1;
    int rc = UPFW_version_check_fd(fd);
    close(fd);
    return rc;
}
