// The update tool's command line: options read and carried out in order.
#include "command_line.h"

#include "boot_params.h"
#include "part_table.h"
#include "update_flow.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <initializer_list>
#include <vector>

// Turns the command line into actions through one table of options. parse_command_line runs the
// action of each option as soon as it is read; an action saves a setting, prints something or
// records a request in upfw_options. The image path, the conflict between -S and -u, and the
// switch with its reboot are handled after the scan. The upfw_command_ functions scan a copy of
// the arguments and look only at the keys, running no action. These scans share getopt's global
// variables, so they must not overlap.
const char *const default_image_path = "/dev/shm/updateFM.bin";

// A colon marks a letter that takes an argument. The letters must agree with the keys and arg
// fields in ROWS, because long options get theirs from the table and short ones from here.
static const char *const SHORT_OPTIONS = "?uaelB:S:N:C:D:E:W:";
static const size_t SHORT_TEXT_MAX = 31;   // sn, pri_file
static const size_t CMDLINE_TEXT_MAX = 511;

namespace {
// An option's action on its argument (nullptr without one): 0 or -1.
using option_action = int (*)(upfw_options &, const char *);

// One option as getopt_long, the dispatcher and the usage text see it. A null arg means that the
// option takes no argument.
struct option_row {
    const char *name;
    int key; // the short letter, or a code of its own
    const char *arg;
    const char *help;
    // Printed without a null check when the action fails, so it may be null only where the action
    // cannot return anything but 0.
    const char *failure;
    option_action action;
};
} // namespace

// The whole argument as a number (automatic base) within [lo, hi].
static bool read_number(const char *arg, long long lo, long long hi, long long *value)
{
    // strtoll would skip leading blanks, so they are refused here, as is an empty argument.
    if (!arg || !*arg || isspace(static_cast<unsigned char>(*arg)))
        return false;
    char *end = nullptr;
    errno = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8. The end check refuses "12k", errno catches
    // overflow, and *value is written only on success.
    long long v = strtoll(arg, &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

static bool fits(const char *arg, size_t max)
{
    // Looks at no more than max + 1 characters, enough to tell a text that is too long: with max
    // 31, a text of 32 or more gives 32.
    return strnlen(arg, max + 1) <= max;
}

// Taking the setter as a template argument gives each one a plain function of the option_action
// type, which the table can point to.
template <int (*setter)(const char *)>
static int text_option(upfw_options &, const char *arg)
{
    return setter(arg) == 0 ? 0 : -1;
}

// The length is tested first, so a text that is too long never reaches the setter and nothing is
// saved.
template <int (*setter)(const char *), size_t max>
static int short_text_option(upfw_options &, const char *arg)
{
    return fits(arg, max) && setter(arg) == 0 ? 0 : -1;
}

static int byte_number(const char *arg, long long *v)
{
    return read_number(arg, 0, 255, v) ? 0 : -1;
}

// The order of the rows is the order of the usage text. Keys must be unique, since find_row
// returns the first match, and a key without a short form must not be the code of a letter, or
// print_usage would show it as one. '?' cannot be used either: getopt returns it for errors.
static const option_row ROWS[] = {
    {"help", 0, nullptr, "display this help and exit", nullptr,
     [](upfw_options &, const char *) { print_usage(); return 0; }},
    {"version", 1, nullptr, "output version information and exit", nullptr,
     [](upfw_options &, const char *) { print_version_info(); return 0; }},
    {"show", 2, nullptr, "Show Vantrelle VIDIZU information ", nullptr,
     [](upfw_options &, const char *) { display_info(); return 0; }},
    {"upfw", 'u', nullptr, "Update Vantrelle upgrade images", nullptr,
     [](upfw_options &o, const char *) { o.upfw = true; return 0; }},
    {"analysis", 'a', nullptr, "Analysis Vantrelle upgrade images", nullptr,
     [](upfw_options &o, const char *) { o.analysis = true; return 0; }},
    {"oem", 'e', nullptr, "Analysis Vantrelle upgrade OEM images", nullptr,
     [](upfw_options &o, const char *) { o.oem = true; return 0; }},
    {"list", 'l', nullptr, "List upgrade image information", nullptr,
     [](upfw_options &o, const char *) { o.list = true; return 0; }},
    {"bootState", 'B', "state", "set boot state", "set boot state faild.\n",
     [](upfw_options &, const char *a) {
         long long v = 0;
         return read_number(a, INT_MIN, INT_MAX, &v) && set_boot_state(static_cast<int>(v)) == 0 ? 0 : -1;
     }},
    {"system", 'S', "id", "Switch Vantrelle System", "switch system faild.\n",
     [](upfw_options &o, const char *a) {
         long long v = 0;
         if (!read_number(a, 0, 2, &v))
             return -1;
         // Only recorded here, because the switch ends in a reboot that would cut off the options
         // still to come. With several -S the last valid one wins. 0 is a real request (swap the
         // pair), so later code tests for >= 0.
         o.switch_id = static_cast<int>(v);
         return 0;
     }},
    {"sn", 'N', "sn", "Update Vantrelle VIDIZU SN ", "update sn faild.\n",
     short_text_option<set_ptb_sn, SHORT_TEXT_MAX>},
    {"cmdline", 'C', "str", "Update Vantrelle VIDIZU cmdline ", "update cmdline faild.\n",
     short_text_option<set_ptb_cmdline, CMDLINE_TEXT_MAX>},
    {"delay", 'D', "digit", "Update Vantrelle VIDIZU bootdelay ", "update bootdelay faild.\n",
     [](upfw_options &, const char *a) {
         long long v = 0;
         return byte_number(a, &v) == 0 && set_ptb_bootdelay(static_cast<int>(v)) == 0 ? 0 : -1;
     }},
    {"auto_boot", 4, "digit", "Update Vantrelle VIDIZU load linux from nandflash or no ", "update auto_boot faild.\n",
     [](upfw_options &, const char *a) {
         long long v = 0;
         return byte_number(a, &v) == 0 ? set_ptb_autoboot(static_cast<int>(v)) : -1;
     }},
    {"auto_dl", 3, "digit", "Update Vantrelle VIDIZU load linux from network or no ", "update auto_dl faild.\n",
     [](upfw_options &, const char *a) {
         long long v = 0;
         return byte_number(a, &v) == 0 ? set_ptb_autodownload(static_cast<int>(v)) : -1;
     }},
    {"pri_addr", 5, "hex", "Update Vantrelle VIDIZU pri_addr ", "update pri_addr faild.\n",
     [](upfw_options &, const char *a) {
         long long v = 0;
         return read_number(a, 0, 0xFFFFFFFFLL, &v) ? set_ptb_pri_addr(static_cast<unsigned long>(v)) : -1;
     }},
    {"pri_file", 6, "str", "Update Vantrelle updated file name(32bytes) ", "update pri_file faild.\n",
     short_text_option<set_ptb_pri_file, SHORT_TEXT_MAX>},
    {"serverip", 20, "ip", "Update Vantrelle VIDIZU tftpd server ip ", "update tftpd ip address faild.\n",
     text_option<set_ptb_tftpd_ip>},
    {"eth0_mac", 'E', "MAC", "Update Vantrelle VIDIZU eth0 MAC ", "update eth0 mac faild.\n",
     text_option<set_ptb_eth_mac>},
    {"eth0_ip", 22, "ip", "Update Vantrelle VIDIZU eth0 lan ip ", "update eth0 ip address faild.\n",
     text_option<set_ptb_eth_ip>},
    {"eth0_mask", 23, "ip", "Update Vantrelle VIDIZU eth0 lan mask ", "update eth0 netmask faild.\n",
     text_option<set_ptb_eth_netmask>},
    {"eth0_gw", 24, "ip", "Update Vantrelle VIDIZU eth0 lan gw ", "update eth0 gateway faild.\n",
     text_option<set_ptb_eth_gateway>},
    {"uboot_ver", 25, "ver", "set uboot version , eg: xx.xx.xx.xx", "update uboot version faild.\n",
     text_option<set_ptb_uboot_version>},
    {"wifi0_mac", 'W', "MAC", "Update Vantrelle VIDIZU wifi0 MAC ", "update wifi0 mac faild.\n",
     text_option<set_ptb_wifi_mac>},
    {"wifi0_ip", 27, "ip", "Update Vantrelle VIDIZU wifi0 ip ", "update wifi0 ip address faild.\n",
     text_option<set_ptb_wifi_ip>},
    {"wifi0_mask", 28, "ip", "Update Vantrelle VIDIZU wifi0 mask", "update wifi0 netmask faild.\n",
     text_option<set_ptb_wifi_netmask>},
    {"wifi0_gw", 29, "ip", "Update Vantrelle VIDIZU wifi0 gw ", "update wifi0 gateway faild.\n",
     text_option<set_ptb_wifi_gateway>},
};
// Adding or removing a row stops the build until this count is changed as well.
static_assert(sizeof ROWS / sizeof ROWS[0] == 26, "the option table");

static const option_row *find_row(int key)
{
    for (const option_row &r : ROWS) {
        if (r.key == key)
            return &r;
    }
    return nullptr;
}

static std::vector<struct option> long_options()
{
    std::vector<struct option> opts;
    // With a null flag, getopt_long returns the key itself, so "--sn" and "-N" both reach the same
    // row. The names point into ROWS and stay valid after the vector is copied.
    for (const option_row &r : ROWS)
        opts.push_back({r.name, r.arg ? required_argument : no_argument, nullptr, r.key});
    // getopt_long finds the end of the list by this all-zero entry.
    opts.push_back({nullptr, 0, nullptr, 0});
    return opts;
}

// The image path: at most one argument besides the options. 0 or -1.
static int take_image_path(int argc, char *argv[], upfw_options &opts)
{
    // Valid only after a complete scan: getopt has by then moved the other arguments behind the
    // options, so "img.bin -u" leaves optind at img.bin.
    int rest = argc - optind;
    if (rest > 1) {
        fprintf(stderr, "Error: more than one upfw_file given\n");
        return -1;
    }
    const char *path = rest == 1 ? argv[optind] : default_image_path;
    // One byte of the field is kept for the NUL, so the copy below never shortens a path.
    if (!fits(path, UPFW_PATH_SIZE - 1)) {
        fprintf(stderr, "Error: upfw_file path longer than %zu characters\n", UPFW_PATH_SIZE - 1);
        return -1;
    }
    snprintf(opts.path, sizeof opts.path, "%s", path);
    return 0;
}

// The keys of the options before the first one that is not in the tables
// (where parsing ends), argv left as it is.
static std::vector<int> option_keys(int argc, char *argv[])
{
    const std::vector<struct option> longs = long_options();
    // getopt reorders the vector it scans: this scan leaves argv as it is.
    std::vector<char *> args(argv, argv + argc);
    args.push_back(nullptr);
    // In glibc, 0 restarts the scanner and drops its state from an earlier scan; opterr 0 silences
    // its own messages.
    optind = 0;
    opterr = 0;
    std::vector<int> keys;
    for (int c; (c = getopt_long(argc, args.data(), SHORT_OPTIONS, longs.data(), nullptr)) != -1;) {
        const option_row *row = c == '?' ? nullptr : find_row(c);
        // The keys found so far are kept, because parse_command_line carries out those options
        // before it stops at the same place: "-D 5 --bogus" gives just 'D', and the boot delay
        // does get saved.
        if (!row)
            break;
        keys.push_back(row->key);
    }
    return keys;
}

static bool is_one_of(int key, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), key) != set.end();
}

bool upfw_command_changes(int argc, char *argv[])
{
    // Help, version, show and the image list: they write neither the flash
    // nor the result log (an analysis writes its failure there, like -u).
    const std::vector<int> keys = option_keys(argc, argv);
    // One key outside the set is enough, so "-l -D 5" counts as changing. With no options at all
    // the answer is false.
    return std::any_of(keys.begin(), keys.end(), [](int key) { return !is_one_of(key, {0, 1, 2, 'l'}); });
}

bool upfw_command_lists_table(int argc, char *argv[])
{
    const std::vector<int> keys = option_keys(argc, argv);
    // Keys 1 and 2 are version and show.
    return std::any_of(keys.begin(), keys.end(), [](int key) { return is_one_of(key, {1, 2}); });
}

bool upfw_has_image_job(const upfw_options &o)
{
    return o.upfw || o.analysis || o.oem || o.list;
}

// A result of -1 does not mean that nothing was done: settings saved by earlier options stay
// saved.
int parse_command_line(int argc, char *argv[], upfw_options *opts)
{
    *opts = upfw_options();
    const std::vector<struct option> longs = long_options();
    optind = 0; // a fresh scan on every call
    opterr = 0;
    bool error = false;
    for (;;) {
        int c = getopt_long(argc, argv, SHORT_OPTIONS, longs.data(), nullptr);
        if (c == -1)
            break;
        const option_row *row = c == '?' ? nullptr : find_row(c);
        // An unknown option or a missing argument ends the run at once, before the path and the
        // switch are looked at. A failed action only sets the error mark, and the options after it
        // are still carried out.
        if (!row) {
            fprintf(stderr, "Error: Unknow option\n");
            return -1;
        }
        if (row->action(*opts, optarg) != 0) {
            fputs(row->failure, stderr);
            error = true;
        }
    }
    if (take_image_path(argc, argv, *opts) != 0)
        error = true;
    // An update boots the pair it writes: a switch to the other one would
    // boot the old system after "update success!".
    if (!error && opts->upfw && opts->switch_id > 0) {
        part_table t;
        // If the table cannot be read, written is 0 and the conflict test is skipped. Otherwise -u
        // with -S 1 is refused when the update writes pair 2. A swap (-S 0) does not come this
        // far.
        int written = get_env_mtd_table(&t) == 0 ? upfw_written_pair(t) : 0;
        if (written != 0 && opts->switch_id != written) {
            fprintf(stderr, "Error: -S %d with -u: the update writes and boots system %d\n", opts->switch_id,
                    written);
            error = true;
        }
    }
    // With an image job the switch and its reboot wait for the job's end.
    if (!error && opts->switch_id >= 0 && !upfw_has_image_job(*opts) && set_switch_filesys(opts->switch_id) != 0) {
        fputs("switch system faild.\n", stderr);
        error = true;
    }
    return error ? -1 : 0;
}

void print_usage()
{
    puts("Usage:\n  update [OPTION] upfw_file \n  Writes to the specified MTD device.");
    for (const option_row &r : ROWS) {
        // Keys that are codes, 0 to 29 in the table, are not letters and get three blanks, the
        // width of "-u ", so that the long names line up.
        if (isalpha(r.key))
            printf("-%c ", r.key);
        else
            printf("   ");
        printf("--%s", r.name);
        if (r.arg)
            printf(" [%s]", r.arg);
        printf("\t%s\n", r.help);
    }
    printf("\n");
}
