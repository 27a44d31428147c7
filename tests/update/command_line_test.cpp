// The `update` program from its command line: options, usage, image jobs,
// the result log and the switch after a job.
#include "update_root.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path inside the emulated root. Tests that need the real file go through root.path().
const char *const kLog = "/mnt/nand/upfw.log";
using Args = std::vector<std::string>;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The exit status of a negative status, as the parent sees it.
int exit_of(int status)
{
    // The parent sees only the low eight bits of an exit status, so -1 arrives as 255, -8 as 248
    // and -14 as 242.
    return status & 0xFF;
}

// A valid image lies at the default path, so the unchanged snapshot shows that the program left it
// alone and not that there was nothing to do.
TEST(UpdateCommand, NoArgumentsDoNothing)
{
    UpdateRoot root;
    root.put_image(root.release());
    std::vector<std::string> before = root.snapshot();
    RunResult r = root.run({});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_FALSE(root.exists(kLog));
    EXPECT_TRUE(before == root.snapshot());
}

// Command-line errors: the failure text, the usage, exit -1, no image job,
// no log, no reboot, and the value not saved.
TEST(UpdateCommand, UsageErrors)
{
    // Nine characters of folder and 200 of name make 209, well over the limit. The other path has
    // 9 + 118 = 127, the longest one accepted.
    const std::string long_path = "/dev/shm/" + std::string(200, 'p');
    const std::string path127 = "/dev/shm/" + std::string(118, 'p');
    // Most rows put -l first, so that the missing listing shows a bad option also cancels the job
    // asked for before it. The lengths 40, 32 and 512 are too long for their variables. Numbers
    // must be read to the last character and be in range, which rules out 3x, an empty text, a
    // leading blank and 256.
    struct Case {
        Args args;
        const char *message;
        const char *var; // must keep its seeded value
    } cases[] = {
        {{"-?"}, "Error: Unknow option\n", nullptr},
        {{"--nosuch", "-l"}, "Error: Unknow option\n", nullptr},
        {{"-l", "-D"}, "Error: Unknow option\n", nullptr},
        {{"-l", "-N", std::string(40, 's')}, "update sn faild.\n", "sn"},
        {{"-l", "--pri_file", std::string(32, 'f')}, "update pri_file faild.\n", "bootfile"},
        {{"-l", "-C", std::string(512, 'c')}, "update cmdline faild.\n", "bootargs"},
        {{"-l", "-D", "3x"}, "update bootdelay faild.\n", "bootdelay"},
        {{"-l", "-D", "256"}, "update bootdelay faild.\n", "bootdelay"},
        {{"-l", "-D", "-1"}, "update bootdelay faild.\n", "bootdelay"},
        {{"-l", "-D", ""}, "update bootdelay faild.\n", "bootdelay"},
        {{"-l", "-D", " 3"}, "update bootdelay faild.\n", "bootdelay"},
        {{"-l", "-S", "3"}, "switch system faild.\n", "bootargs"},
        {{"-l", "-S", "1.0"}, "switch system faild.\n", "bootargs"},
        {{"-l", "-B", "1x"}, "set boot state faild.\n", "bootState"},
        {{"-l", "--auto_boot", "x"}, "update auto_boot faild.\n", nullptr},
        {{"-l", "--auto_dl", "300"}, "update auto_dl faild.\n", nullptr},
        {{"-l", "--pri_addr", "0x100000000"}, "update pri_addr faild.\n", nullptr},
        {{"-l", "--uboot_ver", "1.2"}, "update uboot version faild.\n", "uboot"},
        // The whole text is the version (it drives the loader's selection).
        {{"-l", "--uboot_ver", "72.1.1.300"}, "update uboot version faild.\n", "uboot"},
        {{"-l", "--uboot_ver", "72.1.1.1abc"}, "update uboot version faild.\n", "uboot"},
        {{"-l", "--uboot_ver", "72. 1.1.1"}, "update uboot version faild.\n", "uboot"},
        {{"-l", "--uboot_ver", "72.+1.1.1"}, "update uboot version faild.\n", "uboot"},
        {{"-l", "--uboot_ver", "72.1.1."}, "update uboot version faild.\n", "uboot"},
        // The boot loader expands these values inside the commands it runs.
        {{"-l", "--serverip", "1.2.3.4;run bootcmd"}, "update tftpd ip address faild.\n", "serverip"},
        {{"-l", "-E", "00:11:22:33:44:55;reset"}, "update eth0 mac faild.\n", "ethaddr"},
        {{"-l", "--eth0_ip", "999.1.1.1"}, "update eth0 ip address faild.\n", "ipaddr"},
        {{"-l", "--eth0_mask", "255.255.255"}, "update eth0 netmask faild.\n", "netmask"},
        {{"-l", "--eth0_gw", " 10.0.0.1"}, "update eth0 gateway faild.\n", "gateway"},
        {{"-l", "--wifi0_ip", "10.0.0.1.2"}, "update wifi0 ip address faild.\n", "wifiip"},
        {{"-l", "--wifi0_mask", "255.255.0.+0"}, "update wifi0 netmask faild.\n", "wifinm"},
        {{"-l", "--wifi0_gw", "1000.0.0.1"}, "update wifi0 gateway faild.\n", "wifigw"},
        {{"-l", "-W", "00:11:22:33:44"}, "update wifi0 mac faild.\n", "wifimac"},
        {{"-l", "-W", "00:11:22:33:44:5g"}, "update wifi0 mac faild.\n", "wifimac"},
        {{"-l", "-N", "SN0001\nbootcmd=reset"}, "update sn faild.\n", "sn"},
        {{"-l", "-C", "console=ttyS0\x1b[2J"}, "update cmdline faild.\n", "bootargs"},
        {{"-l", "--pri_file", "kernel\timg"}, "update pri_file faild.\n", "bootfile"},
        {{"-l", "--serverip", "10.0.0.1\n"}, "update tftpd ip address faild.\n", "serverip"},
        {{"-l", "/dev/shm/updateFM.bin", "/dev/shm/other.bin"}, "more than one upfw_file", nullptr},
        {{"-l", long_path}, "upfw_file path longer than 127", nullptr},
    };
    for (const Case &c : cases) {
        // Only the first 40 characters go into the label, since some arguments are hundreds of
        // characters long.
        SCOPED_TRACE(c.args.back().substr(0, 40));
        UpdateRoot root;
        root.seed_env(root.env_for(1, {"bootState=None"}));
        root.put_image(root.release());
        // Taken after seeding, so the check at the end of the loop compares with what was really
        // stored and needs no expected value in the table.
        const std::string before = c.var ? root.env(c.var) : "";
        RunResult r = root.run(c.args);
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_TRUE(has(r.out, "Usage:\n  update [OPTION] upfw_file \n")) << r.out;
        // This text opens a listing, so its absence shows that -l was dropped although a valid
        // image was in place.
        EXPECT_FALSE(has(r.out, "List upfw"));
        EXPECT_FALSE(root.exists(kLog));
        EXPECT_FALSE(root.exists("/tmp/reboot.log"));
        if (c.var) {
            EXPECT_EQ(before, root.env(c.var));
        }
    }
    // A path of 127 characters is taken (the file does not exist).
    UpdateRoot root;
    // The status is 255 here as well, so only the message tells that the path was accepted and the
    // listing then failed on the missing file.
    RunResult r = root.run({"-l", path127});
    EXPECT_EQ(255, r.status);
    EXPECT_TRUE(has(r.err, "List upfw " + path127 + " infomation failed!\n")) << r.err;
}

// Each option is applied as soon as it is read. The overlong -N fails, -D 3 is still saved,
// --bogus ends the parsing and the second -N is never reached. What was saved before the error is
// not undone, although the run ends with 255.
TEST(UpdateCommand, OptionsActInOrderUntilAnUnknownOne)
{
    UpdateRoot root;
    RunResult r = root.run({"-N", std::string(40, 's'), "-D", "3", "--bogus", "-N", "late"});
    EXPECT_EQ(255, r.status);
    EXPECT_EQ("3", root.env("bootdelay")); // a failing option does not stop the parsing
    EXPECT_EQ("(none)", root.env("sn"));   // nothing after the unknown option
    // With the same variable set twice, the later option wins.
    r = root.run({"-N", "first", "--sn", "second"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("second", root.env("sn"));
}

TEST(UpdateCommand, SettingOptions)
{
    struct Case {
        Args args;
        const char *var;
        std::string value;
    } cases[] = {
        {{"-N", "SN0001"}, "sn", "SN0001"},
        {{"-N", std::string(31, 'n')}, "sn", std::string(31, 'n')},
        {{"-C", "console=ttyS0 ubi.mtd=fs2"}, "bootargs", "console=ttyS0 ubi.mtd=fs2"},
        {{"-D", "0x10"}, "bootdelay", "16"},
        {{"--delay", "010"}, "bootdelay", "8"},
        {{"--pri_file", "kernel.img"}, "bootfile", "kernel.img"},
        {{"--serverip", "10.0.0.9"}, "serverip", "10.0.0.9"},
        {{"-E", "00:11:22:33:44:55"}, "ethaddr", "00:11:22:33:44:55"},
        {{"--eth0_ip", "192.168.1.10"}, "ipaddr", "192.168.1.10"},
        {{"--eth0_mask", "255.255.255.0"}, "netmask", "255.255.255.0"},
        {{"--eth0_gw", "192.168.1.1"}, "gateway", "192.168.1.1"},
        {{"-W", "00:11:22:33:44:66"}, "wifimac", "00:11:22:33:44:66"},
        {{"--wifi0_ip", "192.168.2.10"}, "wifiip", "192.168.2.10"},
        {{"--wifi0_mask", "255.255.0.0"}, "wifinm", "255.255.0.0"},
        {{"--wifi0_gw", "192.168.2.1"}, "wifigw", "192.168.2.1"},
        {{"--serverip", ""}, "serverip", ""},
        {{"-E", ""}, "ethaddr", ""},
        {{"-W", "AA:bb:0C:dd:EE:ff"}, "wifimac", "AA:bb:0C:dd:EE:ff"},
        {{"--eth0_ip", "0.0.0.0"}, "ipaddr", "0.0.0.0"},
        {{"-C", "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs1;x=\"y\""}, "bootargs",
         "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs1;x=\"y\""},
        {{"--uboot_ver", "72.1.1.30"}, "uboot", "name:uboot\tver:0x4801011e\tsize:196608\tdate:0x07ea0101 "},
        {{"--uboot_ver", "7.02.0.99"}, "uboot", "name:uboot\tver:0x07020063\tsize:196608\tdate:0x07ea0101 "},
        {{"-B", "1"}, "bootState", "Done"},
        {{"--bootState", "0"}, "bootState", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        UpdateRoot root;
        // Starts bootState at the opposite of what the -B rows ask for. If it began at the wanted
        // value, an option that did nothing would pass.
        root.seed_env(root.env_for(1, {"bootState=" + std::string(c.args[1] == "0" ? "Done" : "None")}));
        RunResult r = root.run(c.args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(c.value, root.env(c.var));
        EXPECT_FALSE(root.exists(kLog));
    }
}

// The numbers are read, so a malformed one is an error as in UsageErrors, but nothing is saved.
// Comparing the whole device shows that not even an unchanged environment was written again.
TEST(UpdateCommand, OptionsWithoutEffectReadTheirNumbers)
{
    UpdateRoot root;
    const std::string env = root.read_file("/dev/mtd1");
    RunResult r = root.run({"--auto_boot", "1", "--auto_dl", "0", "--pri_addr", "0x82000000"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(env == root.read_file("/dev/mtd1"));
}

TEST(UpdateCommand, HelpVersionAndShowListAndGoOn)
{
    UpdateRoot root;
    // Help does not end the run: the -N behind it must still take effect.
    RunResult r = root.run({"--help", "-N", "after-help"});
    EXPECT_EQ(0, r.status);
    EXPECT_TRUE(has(r.out, "-D --delay [digit]\tUpdate Vantrelle VIDIZU bootdelay \n   --auto_boot [digit]\t")) << r.out;
    EXPECT_EQ("after-help", root.env("sn"));
    r = root.run({"--version"});
    EXPECT_EQ(0, r.status);
    EXPECT_TRUE(has(r.out, "Vantrelle update version: 0.1.0.1\n")) << r.out;
    EXPECT_TRUE(has(r.out, "fs1:(current)\n\tversion = 72.9.0.19\n")) << r.out;
    r = root.run({"--show"});
    EXPECT_EQ(0, r.status);
    EXPECT_TRUE(has(r.out, "Mtd information: \n" + root.read_file("/proc/mtd"))) << r.out;
    EXPECT_TRUE(has(r.out, "bootdelay=1\n"));
}

TEST(UpdateCommand, ListingLeavesNoLog)
{
    UpdateRoot root;
    root.put_image(root.release());
    // No path is given, so the listing takes the default image path.
    RunResult r = root.run({"-l"});
    EXPECT_EQ(0, r.status);
    EXPECT_TRUE(has(r.out, "List upfw /dev/shm/updateFM.bin infomation.\nImage info: \nbld: \n")) << r.out;
    r = root.run({"-l", "/dev/shm/missing.bin"});
    EXPECT_EQ(255, r.status);
    EXPECT_TRUE(has(r.err, "List upfw /dev/shm/missing.bin infomation failed!\n"));
    EXPECT_FALSE(root.exists(kLog));
}

// The image jobs: compatibility check, extraction, update, and the log.
TEST(UpdateCommand, ImageJobsAndTheirLog)
{
    // Replaces the boot loader slot by one whose version starts with 0x47, which is 71. The
    // compatibility check refuses such an image.
    auto foreign = [](ImageBuilder &b, const Payloads &p) {
        b.slot(0, {"bld", p.bld, 0x4701011B, kNewDate});
    };
    // Shifts the checksum of the cmd slot by one, so the compatibility check still passes and the
    // extraction fails.
    auto bad_cmd = [](ImageBuilder &b, const Payloads &p) {
        SlotSpec s{"cmd", p.cmd, 0x00010001, kNewDate, 1};
        s.crc_delta = 1;
        b.slot(3, s);
    };
    // Leaves the kernel slot without a payload, which lets the run get as far as the kernel step
    // of the update.
    auto no_kernel = [](ImageBuilder &b, const Payloads &) {
        b.slot(1, {"ker", "", kNewKernel, kNewDate, 0, false});
    };
    auto same = [](ImageBuilder &, const Payloads &) {};
    struct Case {
        const char *what;
        Args args;
        std::function<void(ImageBuilder &, const Payloads &)> image;
        int status;
        const char *log; // nullptr: no log
        bool extracted, written;
    };
    // The log holds the status and one line of text. A failure writes it for extraction and update
    // alike, but a success only when an update ran, so -a alone leaves none. With -e the foreign
    // image is installed, because that option skips the check. A failed extraction also keeps the
    // -u behind it from running.
    const std::vector<Case> cases = {
        {"refused image", {"-a"}, foreign, -14, "-14\nfirmware mismatch!\n", false, false},
        {"refused image, update", {"-u"}, foreign, -14, "-14\nfirmware mismatch!\n", false, false},
        {"extraction only", {"-a"}, same, 0, nullptr, true, false},
        {"OEM: no check", {"-e", "-u"}, foreign, 0, "0\nupdate success!\n", true, true},
        {"extract and update", {"-a", "-u"}, same, 0, "0\nupdate success!\n", true, true},
        {"update", {"-u"}, same, 0, "0\nupdate success!\n", false, true},
        {"failed extraction stops", {"-a", "-u"}, bad_cmd, -1,
         "-1\nAnalysis /dev/shm/updateFM.bin faild!\n", false, false},
        {"no kernel", {"-u"}, no_kernel, -8, "-8\nupdate kernel partition faild!\n", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        ImageBuilder b = root.release();
        c.image(b, root.p);
        root.put_image(b);
        RunResult r = root.run(c.args);
        EXPECT_EQ(exit_of(c.status), r.status) << r.err;
        if (c.log) {
            EXPECT_EQ(c.log, root.read_file(kLog));
            struct stat st;
            ASSERT_EQ(0, stat(root.path(kLog).c_str(), &st));
            // The mask 07777 takes in the set-id and sticky bits too, so the mode must be 0644 and
            // nothing more.
            EXPECT_EQ(0644u, st.st_mode & 07777);
        } else {
            EXPECT_FALSE(root.exists(kLog));
        }
        // The path must be absent in the other rows: an update alone extracts nothing, and a
        // failed extraction leaves no partial file.
        EXPECT_EQ(c.extracted, root.exists("/dev/shm/update"));
        if (c.extracted) {
            EXPECT_EQ(root.p.cmd, root.read_file("/dev/shm/update"));
        }
        // The root boots pair 1 by default, so the update goes to pair 2. A good update also makes
        // that pair the one to boot, without any -S, while a failed one leaves pair 1.
        EXPECT_EQ(c.written, root.holds("fs2", root.p.fs));
        EXPECT_EQ(c.written ? 2 : 1, root.boot_pair());
    }
}

// Only a regular file is an image: a FIFO at the image path (whose default
// lies in world-writable /dev/shm) or a folder is refused as an image that
// cannot be opened is, at once and without waiting for a writer.
TEST(UpdateCommand, AnImageThatIsNoRegularFileIsRefused)
{
    // The status depends on the step that meets the odd file first. With -u and -a that is the
    // compatibility check, with -14. The option -e skips it and fails in the extraction with -1,
    // and -l fails without a log.
    struct Case {
        Args args;
        int status;
        const char *log; // nullptr: no log
    } cases[] = {
        {{"-u"}, -14, "-14\nfirmware mismatch!\n"},
        {{"-a"}, -14, "-14\nfirmware mismatch!\n"},
        {{"-e"}, -1, "-1\nAnalysis /dev/shm/updateFM.bin faild!\n"},
        {{"-l"}, -1, nullptr},
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Each returns 0 on
    // success, as the ASSERT below expects.
    const std::vector<std::pair<const char *, int (*)(const char *)>> kinds = {
        {"FIFO", [](const char *p) { return mkfifo(p, 0666); }},
        {"folder", [](const char *p) { return mkdir(p, 0755); }},
    };
    for (const auto &kind : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.first) + " " + c.args[0]);
            UpdateRoot root;
            // Writing any file there makes sure the folder exists. Neither mkfifo nor mkdir
            // creates missing parent folders.
            root.write_file("/dev/shm/.keep", "");
            ASSERT_EQ(0, kind.second(root.path(kImagePath).c_str()));
            std::vector<std::string> before = root.snapshot();
            RunResult r = root.run(c.args);
            EXPECT_EQ(exit_of(c.status), r.status) << r.err;
            if (c.log) {
                EXPECT_EQ(c.log, root.read_file(kLog));
            } else {
                EXPECT_FALSE(root.exists(kLog));
            }
            EXPECT_FALSE(root.exists("/dev/shm/update"));
            // Compared in the rows that leave a log too, so the snapshot has to leave the log file
            // out.
            EXPECT_TRUE(before == root.snapshot());
        }
    }
}

// The log is written to a new file and renamed over its path: a link there
// is replaced, never followed (a root run would write through it), and the
// log's mode is 0644 whatever the umask.
TEST(UpdateCommand, TheLogReplacesALinkAtItsPath)
{
    struct Case {
        const char *what;
        bool target_exists;
    } cases[] = {{"link to a file", true}, {"dangling link", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRoot root;
        root.put_image(root.release());
        if (c.target_exists)
            root.write_file("/tmp/victim", "precious\n");
        ASSERT_EQ(0, symlink(root.path("/tmp/victim").c_str(), root.path(kLog).c_str()));
        // The child inherits this mask. A log created with it in force would end up as 0600, so
        // the 0644 below has to be set explicitly. The old mask is restored right after the run,
        // before a check can end the test.
        const mode_t mask = umask(077);
        RunResult r = root.run({"-u"});
        umask(mask);
        EXPECT_EQ(0, r.status) << r.err;
        struct stat st;
        // lstat looks at the path itself. With stat a link that was still there would pass as the
        // regular file it points to.
        ASSERT_EQ(0, lstat(root.path(kLog).c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0644u, st.st_mode & 07777);
        EXPECT_EQ("0\nupdate success!\n", root.read_file(kLog));
        // For the dangling link this means that the run must not have created the target.
        EXPECT_EQ(c.target_exists, root.exists("/tmp/victim"));
        if (c.target_exists) {
            EXPECT_EQ("precious\n", root.read_file("/tmp/victim"));
        }
        // rfind with position 0 returns 0 only when the name starts with the prefix, so this finds
        // temporary log files that were not renamed.
        for (const std::string &name : root.list("/mnt/nand"))
            EXPECT_NE(0u, name.rfind("upfw.log.", 0)) << "left behind: " << name;
    }
}

// The path contains conversion characters and ends up in the log text. If that text were used as a
// format, %s and %n would read or write through arguments that do not exist.
TEST(UpdateCommand, LogTextIsNeverAFormat)
{
    UpdateRoot root;
    RunResult r = root.run({"-e", "/dev/shm/%s%n%x.bin"});
    EXPECT_EQ(255, r.status);
    EXPECT_EQ("-1\nAnalysis /dev/shm/%s%n%x.bin faild!\n", root.read_file(kLog));
    // An old log is replaced, not appended to.
    root.put_image(root.release());
    r = root.run({"-u"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("0\nupdate success!\n", root.read_file(kLog));
}

TEST(UpdateCommand, SwitchWaitsForTheImageJob)
{
    // With an update the switch reboots into the pair written; an id naming
    // the other pair is a usage error, refused before anything is written.
    struct Case {
        int pair; // booted before the update
        Args args;
        bool refused;
    };
    // The update writes the pair that is not booted. From pair 1 that is pair 2, so 0 and 2 both
    // lead there and only 1 is refused. From pair 2 it is the other way round. The rows with both
    // option orders show that the position of -S does not matter.
    const std::vector<Case> cases = {
        {1, {"-S", "0", "-u"}, false}, {1, {"-u", "-S", "0"}, false}, {1, {"-S", "2", "-u"}, false},
        {1, {"-u", "-S", "2"}, false}, {2, {"-u", "-S", "1"}, false}, {1, {"-S", "1", "-u"}, true},
        {1, {"-u", "-S", "1"}, true},  {2, {"-S", "2", "-u"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2] + ", booting " + std::to_string(c.pair));
        UpdateRoot root(c.pair);
        root.put_image(root.release());
        const std::string written = c.pair == 1 ? "fs2" : "fs1";
        RunResult r = root.run(c.args);
        if (c.refused) {
            EXPECT_EQ(255, r.status);
            EXPECT_TRUE(has(r.out, "Usage:"));
            EXPECT_FALSE(root.holds(written, root.p.fs));
            EXPECT_EQ(c.pair, root.boot_pair());
            EXPECT_FALSE(root.exists(kLog));
            EXPECT_FALSE(root.exists("/tmp/reboot.log"));
        } else {
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_EQ("0\nupdate success!\n", root.read_file(kLog));
            EXPECT_TRUE(root.holds(written, root.p.fs));
            // Maps 1 to 2 and 2 to 1, the pair that was just written.
            EXPECT_EQ(3 - c.pair, root.boot_pair());
            // Exactly one entry is expected. The blank after the name shows that reboot was called
            // without arguments.
            EXPECT_EQ(std::vector<std::string>{"reboot "}, root.tool_log("reboot"));
        }
    }
    {
        SCOPED_TRACE("after a failed update");
        UpdateRoot root;
        ImageBuilder b = root.release();
        // With no kernel payload the update ends with -8, and the pending switch must then be
        // dropped.
        b.slot(1, {"ker", "", kNewKernel, kNewDate, 0, false});
        root.put_image(b);
        RunResult r = root.run({"-u", "-S", "0"});
        EXPECT_EQ(exit_of(-8), r.status);
        EXPECT_EQ(1, root.boot_pair());
        EXPECT_FALSE(root.exists("/tmp/reboot.log"));
    }
    {
        // The root file system's write failed (its blocks read back wrong):
        // its record is cleared, and no later switch boots the pair.
        SCOPED_TRACE("a switch of its own after a failed update");
        UpdateRoot root;
        root.put_image(root.release());
        // Each block of fs2 is marked corrupt, so the write cannot succeed at any place in the
        // partition.
        mtd_emul_geometry g = root.geometry("fs2");
        for (uint32_t b = 0; b < g.size / g.erasesize; ++b)
            g.corrupt.push_back(b);
        mtd_emul_write_geometry(root.path(FlashRoot::dev("fs2")), g);
        RunResult r = root.run({"-u"});
        EXPECT_EQ(exit_of(-9), r.status);
        // The pair is named directly and then reached by the toggle. Both ways must be refused,
        // and pair 1 stays the boot pair for the second try.
        for (const char *id : {"2", "0"}) {
            r = root.run({"-S", id});
            EXPECT_EQ(255, r.status);
            EXPECT_TRUE(has(r.err, "switch system faild.\n")) << r.err;
            EXPECT_EQ(1, root.boot_pair());
            EXPECT_FALSE(root.exists("/tmp/reboot.log"));
        }
    }
    {
        SCOPED_TRACE("without an image job");
        UpdateRoot root;
        // Pair 2 is empty in a new root and would be refused, so it gets a kernel and a root file
        // system first.
        root.write_flash("ker2", 0, root.p.ker);
        root.write_flash("fs2", 0, root.p.fs);
        // The -N stands after -S and must still be saved, so the reboot may only come once the
        // whole command line has been read.
        RunResult r = root.run({"-S", "2", "-N", "with-switch"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(2, root.boot_pair());
        EXPECT_EQ("with-switch", root.env("sn"));
        EXPECT_EQ(std::vector<std::string>{"reboot "}, root.tool_log("reboot"));
        EXPECT_FALSE(root.exists(kLog));
    }
    {
        // Erased and without records, as a pair that was never written.
        SCOPED_TRACE("to a pair never written");
        UpdateRoot root;
        // Nothing was written to pair 2 here. The refusal counts as an option error, so the usage
        // is printed as well.
        RunResult r = root.run({"-S", "2"});
        EXPECT_EQ(255, r.status);
        EXPECT_TRUE(has(r.err, "switch system faild.\n")) << r.err;
        EXPECT_TRUE(has(r.out, "Usage:"));
        EXPECT_EQ(1, root.boot_pair());
        EXPECT_FALSE(root.exists("/tmp/reboot.log"));
    }
}

} // namespace
