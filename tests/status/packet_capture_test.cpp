// Packet capture through webcgi with fake tcpdump, killall and monitor
// tools and the machine's tar, mv and rm: what runs with which arguments,
// what is refused before anything runs, and what a download packs and
// removes.
#include "base/netif.h"
#include "kxnet.h"
#include "status_fixture.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The one folder here that the mount table below places on a disk, so captures are accepted in it.
const char kDisk[] = "/mnt/hdd1";
// A capture name is "tqpcap-" and 14 digits, 21 characters in all. The files on the disk add a
// digit or an extension to it.
const char kName[] = "tqpcap-20240307090503";
// Ends with the blank line that closes the headers, so its length is also the offset of the first
// archive byte in the output.
const char kDownloadHeader[] =
    "Content-Type:application/octet-stream\r\nContent-Disposition: attachment; filename= packet.tar\r\n\r\n";

// Lays out a root with one folder for each kind of storage the page has to tell apart, and with
// tools whose calls can be read back from logs.
class Capture : public PageTest {
protected:
    Capture()
    {
        // The fakes write their calls to /tmp/<tool>.log. The tools linked after them are real,
        // because the download tests look at the archive and at the files left behind.
        for (const char *fake : {"tcpdump", "killall", "webmonitor"})
            root.add_fake(fake);
        for (const char *tool : {"tar", "mv", "rm"})
            root.link_tool(tool);
        for (const char *dir : {"/mnt/hdd1/ram", "/mnt/other"})
            make_dirs(root.path(dir));
        symlink(root.path("/mnt/nand").c_str(), root.path("/mnt/hdd1/lnk").c_str());
        // /mnt/hdd1/ram lies below the disk's mount point but has its own tmpfs line, so matching
        // the disk's prefix alone would misjudge it. /mnt/other has no line and so belongs to the
        // root file system.
        root.write_file("/proc/mounts", "/dev/root / ext4 ro 0 0\n"
                                        "tmpfs /tmp tmpfs rw 0 0\n"
                                        "ubi0:app /mnt/nand ubifs rw 0 0\n"
                                        "/dev/sda1 /mnt/hdd1 ext4 rw,relatime 0 0\n"
                                        "tmpfs /mnt/hdd1/ram tmpfs rw 0 0\n");
        // The interface look-up reads the routes for the gateway.
        root.write_file("/proc/net/route", "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n");
    }

    // A tool that never ran has no log and reads as empty, so "not called" can be compared like
    // any other log.
    std::string tool_log(const std::string &tool) const
    {
        const std::string path = "/tmp/" + tool + ".log";
        return root.exists(path) ? root.read_file(path) : "";
    }

    // A log collects several calls, so it has to go before a round that expects exact contents.
    void clear_logs() const
    {
        for (const char *tool : {"tcpdump", "killall", "webmonitor"})
            unlink(root.path(std::string("/tmp/") + tool + ".log").c_str());
    }

    // The detached tools end on their own: true once `done` holds (5 s at most).
    template <typename Done>
    bool wait_until(Done done) const
    {
        for (int i = 0; i < 500; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// The log line block of one call of a fake tool.
std::string call(const std::string &tool, const std::vector<std::string> &args)
{
    // The argument count and the brackets keep one argument with spaces apart from several
    // arguments: call("killall", {"tcpdump"}) gives "killall 1" and then "[tcpdump]".
    std::string s = tool + " " + std::to_string(args.size()) + "\n";
    for (const std::string &a : args)
        s += "[" + a + "]\n";
    return s;
}

// The interface's own filter part, as the page finds the addresses.
std::string own_hosts(const char *nic)
{
    // The addresses are those of the machine running the test, so they are looked up rather than
    // written down.
    netconf conf;
    if_get_netconf(nic, &conf);
    std::string hosts = std::string("host ") + conf.ip;
    char ip6[64] = "", prefix[16] = "";
    // The second look-up runs only when the first fails. When both fail, the filter has the IPv4
    // part alone.
    if (net_get_ipv6_ifaddr(0, nic, ip6, sizeof ip6, prefix, sizeof prefix) == 0 ||
        net_get_ipv6_ifaddr(1, nic, ip6, sizeof ip6, prefix, sizeof prefix) == 0)
        hosts += std::string(" || host ") + ip6;
    return hosts;
}

TEST_F(Capture, StartRunsTheToolsWithTheFilterAsOneArgument)
{
    const std::string hosts = own_hosts("lo");
    const struct {
        const char *body;
        std::string filter;
    } cases[] = {
        {R"({"nic":"lo","mntPath":"/mnt/hdd1"})", hosts},
        {R"({"nic":"lo","ip":"10.0.0.9","mntPath":"/mnt/hdd1"})", hosts + " && host 10.0.0.9"},
        {R"({"nic":"lo","ip":"fe80::1","port":"554","mntPath":"/mnt/hdd1"})",
         hosts + " && host fe80::1 && port 554"},
        {R"({"nic":"lo","port":"80","mntPath":"/mnt/hdd1"})", hosts + " && port 80"},
    };
    for (const auto &c : cases) {
        clear_logs();
        // Earlier captures go; other files, folders and links stay.
        for (const char *f : {"/mnt/hdd1/tqpcap-20240101000000" "0", "/mnt/hdd1/tqpcap-20240101000000.pcap",
                              "/mnt/hdd1/keep.pcap", "/mnt/nand/app/target"})
            root.write_file(f, "old");
        // A folder and a link that start like a capture must survive the clean-up, which removes
        // regular files only.
        make_dirs(root.path("/mnt/hdd1/tqpcap-dir"));
        symlink(root.path("/mnt/nand/app/target").c_str(), root.path("/mnt/hdd1/tqpcap-link").c_str());

        JsonPtr reply = reply_object(run(page_post("/8005", c.body)));
        ASSERT_EQ("\"/mnt/hdd1\"", text_of(at(reply.get(), "dirPath"))) << c.body;
        const std::string name = json_object_get_string(at(reply.get(), "fileName"));
        ASSERT_EQ(21u, name.size()) << name;
        EXPECT_EQ(0u, name.rfind("tqpcap-", 0)) << name;
        EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789", 7)) << name;

        // The page answers before the detached tools have finished, so their traces have to be
        // waited for. The monitor's log is compared whole, as a log may be seen half written.
        ASSERT_TRUE(wait_until([&] { return root.exists("/mnt/hdd1/" + name + "0"); })) << c.body;
        const std::string monitor = call("webmonitor", {"tcpdump", "300"});
        ASSERT_TRUE(wait_until([&] { return tool_log("webmonitor") == monitor; })) << tool_log("webmonitor");
        // The filter has to arrive in a single pair of brackets, spaces included. With -C and -W,
        // tcpdump adds a number to the -w name, which is why the file waited for above ends in
        // "0".
        EXPECT_EQ(call("tcpdump", {"-i", "lo", "-s0", c.filter, "-W", "2", "-C", "25", "-w",
                                   root.path("/mnt/hdd1/" + name)}),
                  tool_log("tcpdump"));
        // A running tcpdump is ended first and its monitor second; a swapped order would fail
        // here.
        EXPECT_EQ(call("killall", {"tcpdump"}) + call("killall", {"webmonitor"}), tool_log("killall"));
        EXPECT_EQ((std::vector<std::string>{"keep.pcap", "lnk", "ram", name + "0", "tqpcap-dir", "tqpcap-link"}),
                  root.list(kDisk));
        // Deleting or writing through tqpcap-link would have changed this file.
        EXPECT_EQ("old", root.read_file("/mnt/nand/app/target"));
        // Both names are cleared for the next round, where symlink() would fail on one that
        // exists.
        unlink(root.path("/mnt/hdd1/" + name + "0").c_str());
        unlink(root.path("/mnt/hdd1/tqpcap-link").c_str());
    }
}

TEST_F(Capture, RefusedValuesRunNothingAndAnswerNothing)
{
    // This file is named like an earlier capture, so the clean-up would delete it if the flash, or
    // the link into it, were accepted as a folder.
    root.write_file("/mnt/nand/tqpcap-20240101000000", "flash");
    const char *bodies[] = {
        R"({"nic":"lo","mntPath":"/mnt/hdd1;reboot"})",
        R"({"nic":"lo","mntPath":"/mnt/hdd1'"})",
        R"({"nic":"lo","mntPath":"/mnt/hdd1 x"})",
        R"({"nic":"lo","mntPath":"/mnt/hdd1/../nand"})",
        R"({"nic":"lo","mntPath":"mnt/hdd1"})",
        R"({"nic":"lo","mntPath":""})",
        R"({"nic":"lo","port":"8o","mntPath":"/mnt/hdd1"})",
        R"({"nic":"lo","ip":"10.0.0.1 || host x","mntPath":"/mnt/hdd1"})",
        R"({"nic":"lo;x","mntPath":"/mnt/hdd1"})",
        R"({"nic":"lo","mntPath":"/mnt/other"})",       // not mounted: the root file system
        R"({"nic":"lo","mntPath":"/mnt/nand"})",        // the flash
        R"({"nic":"lo","mntPath":"/tmp"})",             // memory
        R"({"nic":"lo","mntPath":"/mnt/hdd1/ram"})",    // memory mounted on the disk
        R"({"nic":"lo","mntPath":"/mnt/hdd1/lnk"})",    // a link from the disk into the flash
        R"({"nic":"lo","mntPath":"/mnt/hdd1/none"})",   // no such folder
        "nic=lo&mntPath=/mnt/hdd1",
    };
    for (const char *body : bodies) {
        EXPECT_EQ("", run(page_post("/8005", body)).out) << body;
        // The logs are not cleared between bodies because they must stay empty throughout. An
        // empty killall log also shows that a refused request does not end a capture in progress.
        EXPECT_EQ("", tool_log("killall") + tool_log("tcpdump") + tool_log("webmonitor")) << body;
    }
    EXPECT_EQ("flash", root.read_file("/mnt/nand/tqpcap-20240101000000"));
}

TEST_F(Capture, StopEndsTheCapture)
{
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/8006")).out);
    // Unlike a start, a stop ends tcpdump only and does not call killall for the monitor.
    EXPECT_EQ(call("killall", {"tcpdump"}), tool_log("killall"));
}

// Member names and contents of a tar archive.
std::vector<std::pair<std::string, std::string>> tar_members(const std::string &tar)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    // An archive is a run of 512-byte blocks, a header and then the data, and a header that starts
    // with a zero byte marks the end.
    while (at + 512 <= tar.size() && tar[at] != '\0') {
        // A name that fills its 100-byte field has no terminator, so the length has to be bounded.
        const std::string name(tar.c_str() + at, strnlen(tar.c_str() + at, 100));
        // The size is stored as octal text, hence base 8.
        const size_t size = std::stoul(tar.substr(at + 124, 12), nullptr, 8);
        out.emplace_back(name, tar.substr(at + 512, size));
        // Data is padded to whole blocks: 30 bytes give (30 + 511) / 512 * 512 = 512, so the next
        // header starts 1024 bytes after this one.
        at += 512 + (size + 511) / 512 * 512;
    }
    return out;
}

TEST_F(Capture, DownloadPacksAndRemovesOnlyThisCapturesFiles)
{
    const std::string n = kName;
    // Each file is packed under its name with ".pcap" added. The expected order is the page's own:
    // the name without a digit comes last, although '.' sorts before '0'.
    const struct {
        std::vector<std::string> present;   // files of the capture in the folder
        std::vector<std::string> members;
    } cases[] = {
        {{n + "0"}, {n + "0.pcap"}},
        {{n, n + "1", n + "0"}, {n + "0.pcap", n + "1.pcap", n + ".pcap"}},
    };
    for (const auto &c : cases) {
        for (const std::string &f : c.present)
            root.write_file("/mnt/hdd1/" + f, "data of " + f);
        root.write_file("/mnt/hdd1/keep.pcap", "keep");
        // A file of another capture must be neither packed nor removed here, whereas a start would
        // delete it.
        root.write_file("/mnt/hdd1/tqpcap-20240101000000.pcap", "other capture");
        const CgiResult r = run(page_get("/8007", "/mnt/hdd1/" + n));
        ASSERT_EQ(0u, r.out.rfind(kDownloadHeader, 0)) << r.out.substr(0, 200);
        const auto members = tar_members(r.out.substr(strlen(kDownloadHeader)));
        std::vector<std::string> names;
        for (const auto &m : members) {
            names.push_back(m.first);
            // Cutting the five characters of ".pcap" gives back the name the file was written
            // under, and so its contents.
            EXPECT_EQ("data of " + m.first.substr(0, m.first.size() - 5), m.second) << m.first;
        }
        EXPECT_EQ(c.members, names);
        // The capture's own files are gone, and the archive does not stay in the folder either.
        EXPECT_EQ((std::vector<std::string>{"keep.pcap", "lnk", "ram", "tqpcap-20240101000000.pcap"}),
                  root.list(kDisk));
    }
}

// A link named as the archive once had tar overwrite its target, and the
// target sent when tar failed.
TEST_F(Capture, DownloadNeverWritesThroughALink)
{
    const std::string n = kName;
    root.write_file("/mnt/nand/app/flash.bin", "flash");
    // The link sits where an archive of that name would be created, so writing to it by name would
    // end up in the flash file.
    symlink(root.path("/mnt/nand/app/flash.bin").c_str(), root.path("/mnt/hdd1/packet.tar").c_str());
    root.write_file("/mnt/hdd1/" + n + "0", "data of " + n + "0");
    const CgiResult r = run(page_get("/8007", "/mnt/hdd1/" + n));
    ASSERT_EQ(0u, r.out.rfind(kDownloadHeader, 0)) << r.out.substr(0, 200);
    const auto members = tar_members(r.out.substr(strlen(kDownloadHeader)));
    ASSERT_EQ(1u, members.size());
    EXPECT_EQ(n + "0.pcap", members[0].first);
    EXPECT_EQ("flash", root.read_file("/mnt/nand/app/flash.bin"));
    // With tar failing, the page sends the empty file it made.
    unlink(root.path("/bin/tar").c_str());
    root.write_file("/mnt/nand/app/flash.bin", "flash");
    symlink(root.path("/mnt/nand/app/flash.bin").c_str(), root.path("/mnt/hdd1/packet.tar").c_str());
    root.write_file("/mnt/hdd1/" + n + "0", "again");
    // The output is the header and nothing more: neither the flash file's contents nor the
    // capture's.
    EXPECT_EQ(kDownloadHeader, run(page_get("/8007", "/mnt/hdd1/" + n)).out);
    EXPECT_EQ((std::vector<std::string>{"lnk", "packet.tar", "ram"}), root.list(kDisk));
}

TEST_F(Capture, DownloadRefusesOtherTexts)
{
    // A valid capture name in the flash, so the last two cases fail for their folder and not for a
    // missing file.
    root.write_file("/mnt/nand/" + std::string(kName) + "0", "flash");
    // There are two kinds of refusal. Text that is no plain path to a capture name gets the error
    // text, for instance 13 digits or an "x" as the 14th; a well-formed path whose folder is not
    // on a disk gets no output.
    const struct {
        std::string arg;
        std::string answer;
    } cases[] = {
        {kName, TEXT_ERROR},
        {"/mnt/hdd1/tqpcap-2024030709050", TEXT_ERROR},
        {"/mnt/hdd1/tqpcap-2024030709050x", TEXT_ERROR},
        {"/mnt/hdd1/keep.pcap", TEXT_ERROR},
        {"/mnt/hd;1/" + std::string(kName), TEXT_ERROR},
        {"/mnt/hdd1/../nand/" + std::string(kName), TEXT_ERROR},
        {"/mnt/nand/" + std::string(kName), ""},
        {"/mnt/hdd1/lnk/" + std::string(kName), ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.answer, run(page_get("/8007", c.arg)).out) << c.arg;
    }
    // The file is still there under its old name, so no refused request renamed, packed or removed
    // it.
    EXPECT_EQ((std::vector<std::string>{"app", std::string(kName) + "0"}), root.list("/mnt/nand"));
}

} // namespace
