// Interface look-ups: IPv4 and IPv6 addresses, netmasks and MAC of an interface.
#include "kxnet.h"

#include "sysroot.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Answers questions about interfaces, routes and ports from the running system. Addresses come
// from a getifaddrs list that is walked, copied out as text and freed before returning; the IPv6
// gateway and the IPv6 test use /proc files found through sysroot_path, and the port test tries a
// real bind. The functions keep no state between calls, so each answer holds only for the moment
// it was made.
int net_get_ifaddr(const char *ifname, char *addr, int size)
{
    if (!ifname || !addr || size < 1)
        return -1;
    // Cleared before the look-up, so a failure from here on leaves an empty text.
    addr[0] = '\0';
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return -1;
    int rc = -1;
    for (struct ifaddrs *a = list; a; a = a->ifa_next) {
        // An interface may have no address, and one with several appears once for each, so both
        // the family and the name are checked.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || strcmp(a->ifa_name, ifname) != 0)
            continue;
        char text[INET_ADDRSTRLEN];
        const struct sockaddr_in *in = reinterpret_cast<const struct sockaddr_in *>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            snprintf(addr, static_cast<size_t>(size), "%s", text);
            rc = 0;
            break;
        }
    }
    freeifaddrs(list);
    return rc;
}

// Counts the set bits of an IPv6 netmask: eight bytes of 0xff followed by zeros give 64. A missing
// mask or one of another family gives 0.
static int prefix_length(const struct sockaddr *mask)
{
    if (!mask || mask->sa_family != AF_INET6)
        return 0;
    const unsigned char *b = reinterpret_cast<const struct sockaddr_in6 *>(mask)->sin6_addr.s6_addr;
    int n = 0;
    for (int i = 0; i < 16; ++i)
        for (int bit = 7; bit >= 0; --bit)
            if (b[i] & (1 << bit))
                ++n;
    return n;
}

int net_get_ipv6_ifaddr(int flag, const char *ifname, char *addr, int addrlen, char *prefix,
                        int prefixlen)
{
    if (!ifname || !addr || addrlen < 1 || !prefix || prefixlen < 1)
        return -1;
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return -1;
    // Both point into the list, so it may be freed only after the chosen address and its mask are
    // turned into text.
    const struct ifaddrs *global = nullptr, *other = nullptr;
    for (struct ifaddrs *a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET6 || strcmp(a->ifa_name, ifname) != 0)
            continue;
        const struct in6_addr *in = &reinterpret_cast<const struct sockaddr_in6 *>(a->ifa_addr)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(in))
            continue;
        // Link-local and site-local addresses do not count as global. With fe80::1 listed before
        // 2001:db8::5, the first goes to other and the second to global, and either flag picks
        // 2001:db8::5. With fe80::1 alone, flag 1 returns it and flag 0 fails.
        bool local = IN6_IS_ADDR_LINKLOCAL(in) || IN6_IS_ADDR_SITELOCAL(in);
        if (!local && !global)
            global = a;
        else if (!other)
            other = a;
    }
    const struct ifaddrs *pick = global ? global : (flag == 1 ? other : nullptr);
    int rc = -1;
    char text[INET6_ADDRSTRLEN];
    if (pick && inet_ntop(AF_INET6, &reinterpret_cast<const struct sockaddr_in6 *>(pick->ifa_addr)->sin6_addr,
                          text, sizeof text)) {
        snprintf(addr, static_cast<size_t>(addrlen), "%s", text);
        snprintf(prefix, static_cast<size_t>(prefixlen), "%d", prefix_length(pick->ifa_netmask));
        rc = 0;
    }
    freeifaddrs(list);
    return rc;
}

// 32 hexadecimal digits of /proc/net/ipv6_route into an address.
static bool parse_hex_address(const char *hex, struct in6_addr *out)
{
    // The length check keeps the sixteen two-digit reads below inside the string.
    if (strlen(hex) != 32)
        return false;
    for (int i = 0; i < 16; ++i) {
        unsigned int byte;
        if (sscanf(hex + 2 * i, "%2x", &byte) != 1)
            return false;
        // Digits are taken in text order, which is network byte order: "fe80" at the start gives
        // bytes 0xfe and 0x80.
        out->s6_addr[i] = static_cast<unsigned char>(byte);
    }
    return true;
}

int net_get_ipv6_gateway2(int flag, const char *ifname, char *gateway, int size)
{
    if (!ifname || !gateway || size < 1)
        return -1;
    FILE *f = fopen(sysroot_path("/proc/net/ipv6_route").c_str(), "r");
    if (!f)
        return -1;
    char line[512];
    int rc = -1;
    // Stops at the first route that fits, so file order decides between several; metrics are not
    // compared.
    while (rc != 0 && fgets(line, sizeof line, f)) {
        char dest[64], src[64], hop[64], dev[64];
        unsigned int dest_len, src_len, metric, refcnt, use, flags;
        // The widths of 63 leave room for the terminator in the 64-byte buffers, and a line
        // without all ten fields is passed over.
        if (sscanf(line, "%63s %x %63s %x %63s %x %x %x %x %63s", dest, &dest_len, src, &src_len, hop,
                   &metric, &refcnt, &use, &flags, dev) != 10)
            continue;
        struct in6_addr d, h;
        if (strcmp(dev, ifname) != 0 || !parse_hex_address(dest, &d) || !parse_hex_address(hop, &h))
            continue;
        // An all-zero next hop means the destination is reached directly, without a gateway.
        if (IN6_IS_ADDR_UNSPECIFIED(&h))
            continue;
        // Unless flag is 1, only ::/0 counts: both the prefix length and the destination must be
        // zero.
        if (flag != 1 && !(dest_len == 0 && IN6_IS_ADDR_UNSPECIFIED(&d)))
            continue;
        char text[INET6_ADDRSTRLEN];
        if (inet_ntop(AF_INET6, &h, text, sizeof text)) {
            snprintf(gateway, static_cast<size_t>(size), "%s", text);
            rc = 0;
        }
    }
    fclose(f);
    return rc;
}

int net_is_haveipv6()
{
    struct stat st;
    return stat(sysroot_path("/proc/net/if_inet6").c_str(), &st) == 0 ? 1 : 0;
}

// Tests a port by binding it for a moment without listening; another process may take it right
// after the close, so a 0 reserves nothing.
int is_port_use(int port)
{
    if (port < 1 || port > 65535)
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A port held only by connections in TIME_WAIT is free for a server.
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // Binding the wildcard address also finds a server that listens on just one local address.
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    int rc = 0;
    // Other failures, such as no permission for a low port, say nothing about its use and give -1.
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&a), sizeof a) != 0)
        rc = errno == EADDRINUSE ? 1 : -1;
    close(fd);
    return rc;
}
