// Network look-ups of the operating-system services library. Files of
// /proc are read under the path root.
#pragma once

// The IPv4 address of interface `ifname` as dotted text; 0, or -1 when it has
// none (addr then empty) or an argument is null.
int net_get_ifaddr(const char *ifname, char *addr, int size);

// An IPv6 address of `ifname` and its prefix length as decimal text. flag 0:
// a global-scope address only; flag 1: the first address of any scope, a
// global one preferred. 0, or -1 when there is none.
int net_get_ipv6_ifaddr(int flag, const char *ifname, char *addr, int addrlen, char *prefix,
                        int prefixlen);

// The IPv6 gateway of `ifname` from "/proc/net/ipv6_route". flag 0: the next
// hop of its default route; flag 1: the next hop of any of its routes. 0, or
// -1 when there is none.
int net_get_ipv6_gateway2(int flag, const char *ifname, char *gateway, int size);

// 1 when the kernel has IPv6 ("/proc/net/if_inet6" exists), else 0.
int net_is_haveipv6();

// 1 when local TCP port `port` is taken (binding it gives EADDRINUSE), 0
// when it is free, -1 for a port outside 1-65535 or when it cannot be told.
int is_port_use(int port);
