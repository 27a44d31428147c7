// Packet capture: the traffic of one interface recorded by tcpdump into a
// two-file ring on a recording disk, stopped, and sent as one tar archive.
// Every tool runs with an argument vector: no request text reaches a shell.
#include "status.h"

#include "base/netif.h"
#include "base/web_utils.h"
#include "json_owner.h"
#include "kxnet.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "sysroot.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define CAPTURE_PREFIX "tqpcap-"
#define CAPTURE_ARCHIVE "packet.tar"

static bool chars_in(const std::string &text, const char *extra, bool letters, bool hex)
{
    for (const char ch : text) {
        const bool digit = ch >= '0' && ch <= '9';
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool hex_letter = (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!(digit || (letters && letter) || (hex && hex_letter) || (ch != '\0' && strchr(extra, ch))))
            return false;
    }
    return true;
}

// An absolute path of letters, digits, '/', '.', '_' and '-' without a
// ".." component.
static bool capture_path_ok(const std::string &dir)
{
    if (dir.empty() || dir[0] != '/' || !chars_in(dir, "/._-", true, false))
        return false;
    size_t start = 0;
    while (start <= dir.size()) {
        size_t end = dir.find('/', start);
        if (end == std::string::npos)
            end = dir.size();
        if (dir.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The mount of "/proc/mounts" that holds the device path `path`: the last
// entry of the longest mount point that is a path prefix of it.
static bool mount_of(const std::string &path, std::string &point, std::string &type)
{
    FILE *f = fopen(sysroot_path("/proc/mounts").c_str(), "r");
    if (!f)
        return false;
    bool found = false;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        char dev[256], mnt[512], fs[64];
        if (sscanf(line, "%255s %511s %63s", dev, mnt, fs) != 3)
            continue;
        const std::string m = mnt;
        const bool holds = m == "/" || path == m || path.compare(0, m.size() + 1, m + "/") == 0;
        if (holds && (!found || m.size() >= point.size())) {
            point = m;
            type = fs;
            found = true;
        }
    }
    fclose(f);
    return found;
}

// True when `dir` is an existing directory that, with its links resolved,
// lies on a recording disk, a RAID set or a network disk: a mount other
// than the root file system, memory file systems and the flash. Captures
// may fill their disk, and the download deletes files where they lie.
static bool capture_dir_on_disk(const std::string &dir)
{
    char resolved[PATH_MAX];
    if (!realpath(sysroot_path(dir).c_str(), resolved))
        return false;
    struct stat st;
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::string device = resolved;
    const std::string root = sysroot_root();
    if (!root.empty()) {
        char root_real[PATH_MAX];
        if (!realpath(root.c_str(), root_real))
            return false;
        const std::string r = root_real;
        if (device == r)
            device = "/";
        else if (device.compare(0, r.size() + 1, r + "/") == 0)
            device = device.substr(r.size());
        else
            return false;
    }
    std::string point, type;
    if (!mount_of(device, point, type))
        return false;
    return point != "/" && point != "/mnt/nand" && point != "/mnt/nand2" && type != "tmpfs" &&
           type != "ramfs";
}

static bool capture_dir_ok(const std::string &dir)
{
    return capture_path_ok(dir) && capture_dir_on_disk(dir);
}

// Member `key` cut to size - 1 characters; "" when absent.
static std::string capture_member(json_object *obj, const char *key, int size)
{
    std::vector<char> buf(static_cast<size_t>(size), '\0');
    if (on_cgi_get_string_from_json(obj, key, buf.data(), size) != 0)
        return "";
    return buf.data();
}

static std::string capture_name_now()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char name[64];
    strftime(name, sizeof name, CAPTURE_PREFIX "%Y%m%d%H%M%S", &local);
    return name;
}

// The earlier captures in `dir`: its regular files named "tqpcap-*".
static void remove_old_captures(const std::string &dir)
{
    const std::string host = sysroot_path(dir);
    DIR *d = opendir(host.c_str());
    if (!d)
        return;
    std::vector<std::string> argv = {"/bin/rm", "-f", "--"};
    while (const struct dirent *e = readdir(d)) {
        struct stat st;
        const std::string path = host + "/" + e->d_name;
        if (strncmp(e->d_name, CAPTURE_PREFIX, strlen(CAPTURE_PREFIX)) == 0 &&
            lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            argv.push_back(path);
    }
    closedir(d);
    if (argv.size() > 3)
        web_system_quiet(argv);
}

// host A[ || host B][ && host ip][ && port p]: A and B the interface's
// IPv4 and IPv6 addresses.
static std::string capture_filter(const std::string &nic, const std::string &ip, const std::string &port)
{
    netconf conf;
    memset(&conf, 0, sizeof conf);
    if_get_netconf(nic.c_str(), &conf);
    char ip6[64] = "", prefix[16] = "";
    if (net_get_ipv6_ifaddr(0, nic.c_str(), ip6, sizeof ip6, prefix, sizeof prefix) != 0 &&
        net_get_ipv6_ifaddr(1, nic.c_str(), ip6, sizeof ip6, prefix, sizeof prefix) != 0)
        ip6[0] = '\0';
    std::string filter = "host " + std::string(conf.ip, strnlen(conf.ip, sizeof conf.ip));
    if (ip6[0])
        filter += " || host " + std::string(ip6);
    if (!ip.empty())
        filter += " && host " + ip;
    if (!port.empty())
        filter += " && port " + port;
    return filter;
}

int on_start_packet_capture(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    const std::string ip = capture_member(obj.get(), "ip", 64);
    const std::string port = capture_member(obj.get(), "port", 32);
    const std::string nic = capture_member(obj.get(), "nic", 8);
    const std::string dir = capture_member(obj.get(), "mntPath", 128);
    if (!chars_in(nic, "._-", true, false) || !chars_in(ip, ".:", false, true) ||
        !chars_in(port, "", false, false) || !capture_dir_ok(dir))
        return -1;
    const std::string name = capture_name_now();
    const std::string filter = capture_filter(nic, ip, port);
    web_system_quiet({"killall", "tcpdump"});
    web_system_quiet({"killall", "webmonitor"});
    remove_old_captures(dir);
    web_system_detach({"tcpdump", "-i", nic, "-s0", filter, "-W", "2", "-C", "25", "-w",
                       sysroot_path(dir + "/" + name)});
    web_system_detach({"/www/webmonitor", "tcpdump", "300"});
    JsonPtr reply(json_object_new_object());
    cgi_json_add_text(reply.get(), "dirPath", dir);
    cgi_json_add_text(reply.get(), "fileName", name);
    reply_json(reply.get());
    return 0;
}

int on_stop_packet_capture(char *)
{
    web_system_quiet({"killall", "tcpdump"});
    reply_ok();
    return 0;
}

static bool capture_name_ok(const std::string &name)
{
    const size_t prefix = strlen(CAPTURE_PREFIX);
    return name.size() == prefix + 14 && name.compare(0, prefix, CAPTURE_PREFIX) == 0 &&
           name.find_first_not_of("0123456789", prefix) == std::string::npos;
}

// Sends the archive open at `fd` from its start and closes it; false when it
// cannot be read.
static bool send_archive(int fd)
{
    FILE *in = fdopen(fd, "rb");
    if (!in) {
        close(fd);
        return false;
    }
    page_reply_file(in, CAPTURE_ARCHIVE);
    return true;
}

int on_download_packet_capture(char *arg)
{
    if (!arg)
        return -1;
    const std::string text = arg;
    const size_t slash = text.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : text.substr(0, slash);
    const std::string name = slash == std::string::npos ? "" : text.substr(slash + 1);
    if (slash == std::string::npos || !capture_path_ok(dir) || !capture_name_ok(name)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    if (!capture_dir_on_disk(dir))
        return -1;
    // Only this capture's files: the ring files and a file of the name itself.
    const std::string host = sysroot_path(dir);
    std::vector<std::string> members;
    for (const std::string &file : {name + "0", name + "1", name}) {
        const std::string path = dir + "/" + file;
        if (IsFileExisted(path.c_str()) == 0 && RemoveFile(path.c_str(), (path + ".pcap").c_str()) == 0)
            members.push_back(file + ".pcap");
    }
    // The archive gets a name that did not exist, so tar never writes
    // through a link, and the page sends the very file it made.
    std::string archive = host + "/" CAPTURE_ARCHIVE ".XXXXXX";
    const int fd = mkostemp(&archive[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<std::string> tar = {"tar", "-cvf", archive, "-C", host, "--"};
    tar.insert(tar.end(), members.begin(), members.end());
    web_system_quiet(tar);
    const bool sent = send_archive(fd);
    std::vector<std::string> rm = {"/bin/rm", "-f", "--", archive};
    for (const std::string &m : members)
        rm.push_back(host + "/" + m);
    web_system_quiet(rm);
    return sent ? 0 : -1;
}
