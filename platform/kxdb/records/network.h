// The recorder's network record: one record holding the addressing of the
// three views (bond0, LAN 1, LAN 2), each with an IPv4 and an IPv6 block.
// The host name belongs to the system settings; the network pages print it
// and never change it.
#pragma once

#include <cstddef>
#include <cstdint>

struct network_ipv4 {
    int32_t enable;        // 0 or 1
    int32_t networkType;   // addressing type, 0 or 1
    char ipAddr[16];
    char netmask[16];
    char gateway[16];
    char DNS1[16];
    char DNS2[16];
    int32_t mtu;
};

static_assert(sizeof(network_ipv4) == 92, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, enable) == 0, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, networkType) == 4, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, ipAddr) == 8, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, netmask) == 24, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, gateway) == 40, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, DNS1) == 56, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, DNS2) == 72, "network_ipv4 layout");
static_assert(offsetof(network_ipv4, mtu) == 88, "network_ipv4 layout");

struct network_ipv6 {
    char ip6Addr[64];
    char ip6netmask[16];   // the prefix length as text
    char ip6gateway[64];
};

static_assert(sizeof(network_ipv6) == 144, "network_ipv6 layout");
static_assert(offsetof(network_ipv6, ip6Addr) == 0, "network_ipv6 layout");
static_assert(offsetof(network_ipv6, ip6netmask) == 64, "network_ipv6 layout");
static_assert(offsetof(network_ipv6, ip6gateway) == 80, "network_ipv6 layout");

// IPv6 addressing types of ip6networkType, ip6networkType2 and
// bond_ip6networkType.
#define NETWORK_IP6_STORED 0   // the stored addresses
#define NETWORK_IP6_PREFER 1   // the stored ones when address and prefix are stored, else live
#define NETWORK_IP6_LIVE 2     // always live; a write keeps the stored gateway

struct network {
    int32_t mode;          // 0 two interfaces; 1 bonded; 2 bonded with a primary interface
    char hostName[128];
    uint8_t reserved0[4];
    int32_t primaryNet;    // primary interface of mode 2
    network_ipv4 bond;     // "bond0"
    network_ipv4 lan1;     // "eth0" in mode 0
    network_ipv4 lan2;     // "eth1" in mode 0
    uint8_t reserved[36];
    network_ipv6 lan1_ip6;
    network_ipv6 lan2_ip6;
    int32_t ip6networkType;    // of "eth0"
    int32_t ip6networkType2;   // of "eth1"
    network_ipv6 bond_ip6;
    int32_t bond_ip6networkType;
    int32_t defaultRoute;  // the interface of the default route
};

static_assert(sizeof(network) == 900, "network layout");
static_assert(offsetof(network, mode) == 0, "network layout");
static_assert(offsetof(network, hostName) == 4, "network layout");
static_assert(offsetof(network, primaryNet) == 136, "network layout");
static_assert(offsetof(network, bond) == 140, "network layout");
static_assert(offsetof(network, lan1) == 232, "network layout");
static_assert(offsetof(network, lan2) == 324, "network layout");
static_assert(offsetof(network, reserved) == 416, "network layout");
static_assert(offsetof(network, lan1_ip6) == 452, "network layout");
static_assert(offsetof(network, lan2_ip6) == 596, "network layout");
static_assert(offsetof(network, ip6networkType) == 740, "network layout");
static_assert(offsetof(network, ip6networkType2) == 744, "network layout");
static_assert(offsetof(network, bond_ip6) == 748, "network layout");
static_assert(offsetof(network, bond_ip6networkType) == 892, "network layout");
static_assert(offsetof(network, defaultRoute) == 896, "network layout");
