// The network interfaces as the kernel reports them: addresses, MAC, link, routes.
#include "base/netif.h"

#include "base/text_field.h"
#include "sysroot.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/if_ether.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Asks the kernel about network interfaces, by ioctl on short-lived sockets and by parsing files
// under /proc/net, and probes for an address with a raw ARP request. An ioctl query starts with
// name_request, which clears the request and sets the name; ask then clears the previous answer
// before each further query on it. Traffic rates need two calls, because the counters of the last
// call are kept in a static table and compared with the new ones. Addresses stay in network byte
// order throughout and are printed byte by byte.
class socket_fd {
public:
    socket_fd(int domain, int type, int protocol) : fd_(socket(domain, type | SOCK_CLOEXEC, protocol)) {}
    ~socket_fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    socket_fd(const socket_fd &) = delete;
    socket_fd &operator=(const socket_fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};
} // namespace

static void name_request(struct ifreq &ifr, const char *ifname)
{
    // The zeroed last byte ends the name, which is cut to 15 characters.
    memset(&ifr, 0, sizeof ifr);
    memcpy(ifr.ifr_name, ifname, strnlen(ifname, IFNAMSIZ - 1));
}

// Clears the answer part of the request and asks; perror on failure.
static bool ask(int fd, unsigned long request, struct ifreq &ifr, const char *message)
{
    // The answers share one union, so without this a failed query would leave the previous answer
    // to be read as its own. Callers that go on after a failure rely on reading zeros.
    memset(&ifr.ifr_ifru, 0, sizeof ifr.ifr_ifru);
    if (ioctl(fd, request, &ifr) == 0)
        return true;
    perror(message);
    return false;
}

template <size_t N>
static void dotted(char (&out)[N], const struct sockaddr &sa)
{
    const unsigned char *b = reinterpret_cast<const unsigned char *>(&reinterpret_cast<const struct sockaddr_in &>(sa).sin_addr);
    snprintf(out, N, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

static long long now_us()
{
    struct timespec ts;
    // The monotonic clock keeps elapsed times right when the system time is set.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The received and sent byte counters of the interface's line in
// "/proc/net/dev" (the first 2047 bytes): the 1st and 9th numbers after its
// "name:".
static bool read_counters(const char *ifname, unsigned long long &rx, unsigned long long &tx)
{
    FILE *f = fopen(sysroot_path("/proc/net/dev").c_str(), "r");
    if (!f)
        return false;
    char buf[2048];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = '\0';
    for (char *line = buf; line && *line;) {
        char *next = strchr(line, '\n');
        if (next)
            *next++ = '\0';
        // The two heading lines hold no colon and drop out here.
        char *colon = strchr(line, ':');
        if (colon) {
            *colon = '\0';
            // The kernel pads names on the left to align them.
            const char *name = line + strspn(line, " \t");
            unsigned long long v[9];
            if (strcmp(name, ifname) == 0 &&
                sscanf(colon + 1, "%llu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                       &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]) == 9) {
                rx = v[0];
                tx = v[8];
                return true;
            }
        }
        line = next;
    }
    return false;
}

namespace {
struct speed_sample {
    char name[IFNAMSIZ];
    unsigned long long rx, tx;
    long long when_us;
};
} // namespace

// One entry per interface name, never removed: after five names a sixth is refused.
static speed_sample g_speed_samples[5];
static int g_speed_count = 0;

// Bytes per second: 3000000 bytes more after 2000000 us give 1500000. A counter that went back, as
// after a reset, gives 0 and not a huge unsigned difference.
static unsigned long long rate(unsigned long long now, unsigned long long before, long long elapsed_us)
{
    if (now < before || elapsed_us <= 0)
        return 0;
    return (now - before) * 1000000ULL / static_cast<unsigned long long>(elapsed_us);
}

static void format_mac(char *out, const unsigned char *b)
{
    // 17 characters and the NUL: `out` must hold 18 bytes.
    snprintf(out, 18, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
}

// Returns 0 even when the interface has no default route and then leaves *gateway as it was, so
// the caller should set it beforehand.
int if_get_gateway(const char *ifname, uint32_t *gateway)
{
    if (!ifname || !gateway)
        return -1;
    FILE *f = fopen(sysroot_path("/proc/net/route").c_str(), "r");
    if (!f) {
        perror("fopen");
        return -1;
    }
    char line[512];
    bool header = true;
    while (fgets(line, sizeof line, f)) {
        if (header) {
            header = false;
            continue;
        }
        char name[64];
        unsigned long dest, gw;
        // Destination 0 is the default route. The file prints the address as a raw number in host
        // order, so storing it back restores the network-order bytes: on a little-endian machine
        // 0101A8C0 becomes C0 A8 01 01, 192.168.1.1.
        if (sscanf(line, "%63s %lX %lX", name, &dest, &gw) == 3 && dest == 0 && strcmp(name, ifname) == 0) {
            *gateway = static_cast<uint32_t>(gw);
            break;
        }
    }
    fclose(f);
    return 0;
}

int if_get_netconf(const char *ifname, netconf *conf)
{
    if (!ifname || !conf)
        return -1;
    memset(conf, 0, sizeof *conf);
    socket_fd s(AF_INET, SOCK_STREAM, 0);
    if (s.get() < 0) {
        perror("socket");
        return -1;
    }
    struct ifreq ifr;
    name_request(ifr, ifname);

    ask(s.get(), SIOCGIFMTU, ifr, "[SIOCGIFMTU] ioctl");
    conf->mtu = ifr.ifr_mtu;
    if (!ask(s.get(), SIOCGIFFLAGS, ifr, "[SIOCGIFFLAGS] ioctl"))
        memset(&ifr, 0, sizeof ifr);
    conf->up = (ifr.ifr_flags & IFF_UP) ? 1 : 0;
    ask(s.get(), SIOCGIFADDR, ifr, "[SIOCGIFADDR] ioctl");
    dotted(conf->ip, ifr.ifr_addr);
    ask(s.get(), SIOCGIFHWADDR, ifr, "[SIOCGIFHWADDR] ioctl");
    const unsigned char *hw = reinterpret_cast<const unsigned char *>(ifr.ifr_hwaddr.sa_data);
    snprintf(conf->mac, sizeof conf->mac, "%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x", hw[0], hw[1], hw[2], hw[3],
             hw[4], hw[5]);
    ask(s.get(), SIOCGIFNETMASK, ifr, "[SIOCGIFNETMASK] ioctl");
    dotted(conf->netmask, ifr.ifr_netmask);
    ask(s.get(), SIOCGIFBRDADDR, ifr, "[SIOCGIFBRDADDR] ioctl");
    dotted(conf->broadcast, ifr.ifr_broadaddr);

    uint32_t gw = 0;
    if (if_get_gateway(ifname, &gw) == 0) {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&gw);
        snprintf(conf->gateway, sizeof conf->gateway, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    }
    return 0;
}

// Unlike if_get_netconf, stops at the first query that fails; info->running may then be set
// already while speed and duplex are untouched.
int if_get_netinfo(const char *ifname, netinfo *info)
{
    if (!ifname || !info)
        return -1;
    socket_fd s(AF_INET, SOCK_DGRAM, 0);
    if (s.get() < 0) {
        perror("create socket error");
        return -1;
    }
    struct ifreq ifr;
    name_request(ifr, ifname);
    if (!ask(s.get(), SIOCGIFFLAGS, ifr, "[SIOCGIFFLAGS] ioctl"))
        return -1;
    info->running = (ifr.ifr_flags & IFF_RUNNING) ? 1 : 0;
    struct ethtool_cmd cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.cmd = ETHTOOL_GSET;
    // ifr_data lies in the same union as the flags just read, so the request is built anew.
    name_request(ifr, ifname);
    ifr.ifr_data = reinterpret_cast<char *>(&cmd);
    if (ioctl(s.get(), SIOCETHTOOL, &ifr) != 0) {
        perror("[SIOCETHTOOL] ioctl");
        return -1;
    }
    // The speed comes in two 16-bit halves: 100000 Mb/s is 1 and 34464, as 65536 + 34464 = 100000.
    // Two halves of 0xffff, an unknown speed, come out as -1.
    info->speed = static_cast<int>((static_cast<uint32_t>(cmd.speed_hi) << 16) | cmd.speed);
    info->duplex = cmd.duplex;
    return 0;
}

// Counts the interfaces other than "lo"; 0 also stands for a file that could not be opened.
int if_get_netcount()
{
    FILE *f = fopen(sysroot_path("/proc/net/dev").c_str(), "r");
    if (!f) {
        fprintf(stderr, "Open /proc/net/dev failed!errno:%d\n", errno);
        return 0;
    }
    char line[512];
    int count = 0;
    while (fgets(line, sizeof line, f)) {
        char *colon = strchr(line, ':');
        if (!colon)
            continue;
        *colon = '\0';
        const char *name = line + strspn(line, " \t");
        if (*name && strcmp(name, "lo") != 0)
            ++count;
    }
    fclose(f);
    return count;
}

// Gives the rates since the previous call for the same interface in this process. The first call
// only stores the counters and returns 0 with both rates 0.
int if_get_speed(const char *ifname, unsigned long long *rx, unsigned long long *tx)
{
    if (!ifname || !rx || !tx)
        return -1;
    unsigned long long now_rx = 0, now_tx = 0;
    if (!read_counters(ifname, now_rx, now_tx))
        return -1;
    long long now = now_us();
    speed_sample *s = nullptr;
    for (int i = 0; i < g_speed_count; ++i)
        if (strcmp(g_speed_samples[i].name, ifname) == 0)
            s = &g_speed_samples[i];
    *rx = 0;
    *tx = 0;
    if (!s) {
        if (g_speed_count >= 5)
            return -1;
        s = &g_speed_samples[g_speed_count++];
        copy_field(s->name, ifname);
    } else {
        long long elapsed = now - s->when_us;
        // A sample 10 s old or older is not averaged over: after a gap of 12 s both rates are 0,
        // and the sample stored below serves the next call.
        if (elapsed < 10000000) {
            *rx = rate(now_rx, s->rx, elapsed);
            *tx = rate(now_tx, s->tx, elapsed);
        }
    }
    s->rx = now_rx;
    s->tx = now_tx;
    s->when_us = now;
    return 0;
}

// Writes 6 raw bytes, and leaves `hwaddr` untouched on failure.
int get_ifname_hwaddr(const char *ifname, unsigned char *hwaddr)
{
    if (!ifname || !hwaddr)
        return -1;
    socket_fd s(AF_INET, SOCK_STREAM, 0);
    if (s.get() < 0) {
        fprintf(stderr, "create socket fail\n");
        return -1;
    }
    struct ifreq ifr;
    name_request(ifr, ifname);
    if (ioctl(s.get(), SIOCGIFHWADDR, &ifr) != 0)
        return -1;
    memcpy(hwaddr, ifr.ifr_hwaddr.sa_data, 6);
    return 0;
}

int if_get_hwaddr(const char *ifname, unsigned char *hwaddr)
{
    return get_ifname_hwaddr(ifname, hwaddr);
}

// Either buffer may be null and is then skipped; one given needs 18 bytes. An interface that
// cannot be read gets a fixed address and the result is still 0, so the caller cannot tell the two
// apart.
int get_mac_addr(char *eth0, char *eth1)
{
    unsigned char hw[6];
    if (eth0) {
        if (get_ifname_hwaddr("eth0", hw) == 0)
            format_mac(eth0, hw);
        else
            snprintf(eth0, 18, "%s", "02:5D:8B:3E:41:70");
    }
    if (eth1) {
        if (get_ifname_hwaddr("eth1", hw) == 0)
            format_mac(eth1, hw);
        else
            snprintf(eth1, 18, "%s", "02:5D:8B:3E:41:71");
    }
    return 0;
}

int if_get_mac_addr(char *eth0, char *eth1)
{
    return get_mac_addr(eth0, eth1);
}

namespace {
struct arp_frame {
    struct ether_header eth;
    struct ether_arp arp;
} __attribute__((packed));

// 14 bytes of Ethernet header and 28 of ARP; packed, as the struct is sent and received as it lies
// in memory.
static_assert(sizeof(arp_frame) == 42, "ARP frame");
} // namespace

// Waits up to 2 s for an ARP reply to `own_mac` from `target`: 1 when one
// came (or the wait failed), 0 when none did.
static int wait_arp_reply(int fd, const unsigned char *own_mac, struct in_addr target)
{
    // Fixed once, so that signals and unrelated frames cannot prolong the wait.
    long long deadline = now_us() + 2000000;
    for (;;) {
        long long left = deadline - now_us();
        if (left <= 0)
            return 0;
        struct pollfd p = {fd, POLLIN, 0};
        // Rounded up to whole milliseconds: 500 us left waits 1 ms, where 0 would make the loop
        // spin.
        int rc = poll(&p, 1, static_cast<int>((left + 999) / 1000));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return 1;
        if (rc == 0)
            return 0;
        arp_frame f;
        ssize_t n = recv(fd, &f, sizeof f, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        // Frames padded beyond 42 bytes are cut by recv and still pass; requests from other hosts
        // do not.
        if (n < static_cast<ssize_t>(sizeof f) || ntohs(f.eth.ether_type) != ETHERTYPE_ARP ||
            ntohs(f.arp.ea_hdr.ar_op) != ARPOP_REPLY)
            continue;
        if (memcmp(f.arp.arp_tha, own_mac, 6) == 0 && memcmp(f.arp.arp_spa, &target, 4) == 0)
            return 1;
    }
}

// 1 when the address is taken, or when binding, sending or waiting failed; 0 when nobody answered
// within the wait; -1 when an argument is bad or the probe could not be prepared.
int if_ip_check(const char *ifname, const char *ip)
{
    struct in_addr target;
    if (!ifname || !ip || inet_aton(ip, &target) == 0)
        return -1;
    socket_fd s(AF_INET, SOCK_DGRAM, 0);
    if (s.get() < 0)
        return -1;
    struct ifreq ifr;
    name_request(ifr, ifname);
    if (ioctl(s.get(), SIOCGIFADDR, &ifr) != 0)
        return -1;
    // Copied out now, as the next name_request clears the answer.
    struct in_addr own = reinterpret_cast<struct sockaddr_in &>(ifr.ifr_addr).sin_addr;
    name_request(ifr, ifname);
    if (ioctl(s.get(), SIOCGIFINDEX, &ifr) != 0)
        return -1;
    int index = ifr.ifr_ifindex;
    name_request(ifr, ifname);
    if (ioctl(s.get(), SIOCGIFHWADDR, &ifr) != 0)
        return -1;
    unsigned char mac[6];
    memcpy(mac, ifr.ifr_hwaddr.sa_data, 6);
    // The interface's own address counts as taken without a probe.
    if (own.s_addr == target.s_addr)
        return 1;

    socket_fd p(AF_PACKET, SOCK_RAW, htons(ETH_P_ARP));
    int one = 1;
    if (p.get() < 0 || setsockopt(p.get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0)
        return -1;
    // Binding to the index limits reception to this interface; the same struct later serves as the
    // destination of the send.
    struct sockaddr_ll ll;
    memset(&ll, 0, sizeof ll);
    ll.sll_family = AF_PACKET;
    ll.sll_protocol = htons(ETH_P_ARP);
    ll.sll_ifindex = index;
    if (bind(p.get(), reinterpret_cast<struct sockaddr *>(&ll), sizeof ll) != 0)
        return 1;

    // A broadcast request asking who has `target`. arp_tha stays zero, being the very address
    // asked for.
    arp_frame f;
    memset(&f, 0, sizeof f);
    memset(f.eth.ether_dhost, 0xff, 6);
    memcpy(f.eth.ether_shost, mac, 6);
    f.eth.ether_type = htons(ETHERTYPE_ARP);
    f.arp.ea_hdr.ar_hrd = htons(ARPHRD_ETHER);
    f.arp.ea_hdr.ar_pro = htons(ETHERTYPE_IP);
    f.arp.ea_hdr.ar_hln = 6;
    f.arp.ea_hdr.ar_pln = 4;
    f.arp.ea_hdr.ar_op = htons(ARPOP_REQUEST);
    memcpy(f.arp.arp_sha, mac, 6);
    memcpy(f.arp.arp_spa, &own, 4);
    memcpy(f.arp.arp_tpa, &target, 4);
    ll.sll_halen = 6;
    memset(ll.sll_addr, 0xff, 6);
    if (sendto(p.get(), &f, sizeof f, 0, reinterpret_cast<struct sockaddr *>(&ll), sizeof ll) !=
        static_cast<ssize_t>(sizeof f))
        return 1;
    return wait_arp_reply(p.get(), mac, target);
}

// Returns the length of the command text, at most 127, whatever the command did: "ifconfig eth0
// up" gives 16. The text serves only for that length; the command gets its arguments as a list.
int if_set_network(const char *ifname, int up)
{
    if (!ifname)
        return -1;
    const char *state = up ? "up" : "down";
    char text[128];
    int n = snprintf(text, sizeof text, "ifconfig %s %s", ifname, state);
    sysroot_run({"ifconfig", ifname, state});
    return n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1;
}

int kx_strcmp_two_ip_same_net(const char *ip1, const char *mask1, const char *ip2, const char *mask2)
{
    struct in_addr a1, m1, a2, m2;
    if (!ip1 || !mask1 || !ip2 || !mask2 || !inet_aton(ip1, &a1) || !inet_aton(mask1, &m1) ||
        !inet_aton(ip2, &a2) || !inet_aton(mask2, &m2))
        return -1;
    return (a1.s_addr & m1.s_addr) == (a2.s_addr & m2.s_addr) ? 0 : -1;
}
