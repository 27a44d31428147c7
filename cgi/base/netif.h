// Questions to the kernel about the network interfaces: addresses, MAC,
// MTU, state, default gateway, link speed, traffic and address use. The
// files of /proc are read under the path root; a failed request prints a
// short message on standard error.
#pragma once

#include <cstddef>
#include <cstdint>

struct netconf {
    char ip[24];         // IPv4 address, dotted
    char mac[24];        // "%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x"
    char gateway[24];    // default gateway of the interface, "0.0.0.0" when none
    char netmask[24];
    char broadcast[24];
    int32_t up;          // 1 when IFF_UP
    int32_t mtu;
};

static_assert(sizeof(netconf) == 128, "netconf layout");
static_assert(offsetof(netconf, ip) == 0, "netconf layout");
static_assert(offsetof(netconf, mac) == 24, "netconf layout");
static_assert(offsetof(netconf, gateway) == 48, "netconf layout");
static_assert(offsetof(netconf, netmask) == 72, "netconf layout");
static_assert(offsetof(netconf, broadcast) == 96, "netconf layout");
static_assert(offsetof(netconf, up) == 120, "netconf layout");
static_assert(offsetof(netconf, mtu) == 124, "netconf layout");

struct netinfo {
    int running;   // 1 when IFF_RUNNING
    int speed;     // Mbit/s
    int duplex;
};

// Fills `conf` (cleared first) as far as the requests succeed; 0 when a
// socket could be opened, -1 for a null argument or no socket.
int if_get_netconf(const char *ifname, netconf *conf);

// The gateway of the interface's first default route in "/proc/net/route",
// as the 32-bit value of the file (its bytes in memory order are the dotted
// address); 0 also when there is none (*gateway unchanged), -1 when the file
// does not open.
int if_get_gateway(const char *ifname, uint32_t *gateway);

// Running flag, speed and duplex; 0, or -1 for a null name or a failed request.
int if_get_netinfo(const char *ifname, netinfo *info);

// Interfaces of "/proc/net/dev" other than "lo"; 0 when it does not open.
int if_get_netcount();

// Bytes per second received and sent since this process's previous call for
// the interface (within 10 seconds; else 0 and 0). The first call records it
// and gives 0 and 0; up to 5 interfaces are remembered, a sixth gives -1, and
// so does an interface whose counters cannot be read.
int if_get_speed(const char *ifname, unsigned long long *rx, unsigned long long *tx);

// MAC texts "%02X:%02X:%02X:%02X:%02X:%02X" of eth0 and eth1 into two 18-byte
// buffers; an interface that cannot be asked gets its fixed text. Returns 0.
int get_mac_addr(char *eth0, char *eth1);
int if_get_mac_addr(char *eth0, char *eth1);

// The six bytes of the interface's hardware address; 0 or -1.
int get_ifname_hwaddr(const char *ifname, unsigned char *hwaddr);
int if_get_hwaddr(const char *ifname, unsigned char *hwaddr);

// 1 when the IPv4 address is in use on the interface's network (its own
// address, or an ARP reply within 2 seconds), 0 when free, -1 on error.
int if_ip_check(const char *ifname, const char *ip);

// Runs "ifconfig <name> up|down" (the name one argument, no shell); the
// length of that command text, -1 for a null name.
int if_set_network(const char *ifname, int up);

// 0 when ip1 AND mask1 equals ip2 AND mask2 (dotted texts), else -1.
int kx_strcmp_two_ip_same_net(const char *ip1, const char *mask1, const char *ip2, const char *mask2);
