// The network-interface helpers: routes, addresses, traffic and configuration.
#include "base/netif.h"
#include "kxbase.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *ROUTE_HEADER = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

class Netif : public ::testing::Test {
protected:
    void SetUp() override { root.enter(); }
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

TEST_F(Netif, GatewayFromTheRouteTable)
{
    uint32_t gw = 7;
    EXPECT_EQ(-1, if_get_gateway("eth0", &gw));
    // The kernel prints these addresses as a hex number in host order: on a little-endian machine
    // 0101A8C0 lies in memory as C0 A8 01 01, which is 192.168.1.1. The second default route of
    // eth0 shows that the first one wins.
    root.write_file("/proc/net/route", std::string(ROUTE_HEADER) +
                                           "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                           "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                           "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                           "eth0\t00000000\t0201A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                           "veth0\t00000000\t0901A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    ASSERT_EQ(0, if_get_gateway("eth0", &gw));
    // Reads the result byte by byte, because the address is returned in network order.
    const unsigned char *b = reinterpret_cast<const unsigned char *>(&gw);
    EXPECT_EQ("192.168.1.1", std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) +
                                 "." + std::to_string(b[3]));
    gw = 7;
    // eth1 has a route but no default one. The call still returns 0 and leaves the variable alone,
    // so a caller has to set it beforehand to notice that there is no gateway.
    EXPECT_EQ(0, if_get_gateway("eth1", &gw));
    EXPECT_EQ(7u, gw);
    // The table has veth0 but no veth; a comparison of the beginning alone would give that route's
    // gateway.
    EXPECT_EQ(0, if_get_gateway("veth", &gw));
    EXPECT_EQ(7u, gw);
    EXPECT_EQ(-1, if_get_gateway(nullptr, &gw));
}

TEST_F(Netif, AbsentInterfaceGivesZeroAddresses)
{
    root.write_file("/proc/net/route", ROUTE_HEADER);
    netconf c;
    memset(&c, 0x41, sizeof c);
    // An absent interface is not an error for this call: it fills the record with zero addresses.
    // if_get_netinfo and get_ifname_hwaddr do report -1 for the same name.
    ASSERT_EQ(0, if_get_netconf("nvr_none0", &c));
    EXPECT_STREQ("0.0.0.0", c.ip);
    EXPECT_STREQ("00:00:00:00:00:00", c.mac);
    EXPECT_STREQ("0.0.0.0", c.gateway);
    EXPECT_STREQ("0.0.0.0", c.netmask);
    EXPECT_STREQ("0.0.0.0", c.broadcast);
    EXPECT_EQ(0, c.up);
    EXPECT_EQ(0, c.mtu);
    EXPECT_EQ(-1, if_get_netconf(nullptr, &c));
    netinfo info;
    EXPECT_EQ(-1, if_get_netinfo("nvr_none0", &info));
    EXPECT_EQ(-1, if_get_netinfo(nullptr, &info));
    unsigned char hw[6];
    EXPECT_EQ(-1, get_ifname_hwaddr("nvr_none0", hw));
    EXPECT_EQ(-1, if_ip_check("nvr_none0", "10.0.0.1"));
    EXPECT_EQ(-1, if_ip_check("lo", "not an address"));
}

TEST_F(Netif, InterfaceCountAndTraffic)
{
    EXPECT_EQ(0, if_get_netcount());
    // Rewrites the whole table with new counters for eth0. The veth0 line stands before it and
    // contains the same letters, so a search for "eth0" anywhere in the line would pick up 999999.
    auto dev = [&](unsigned long long rx0, unsigned long long tx0) {
        root.write_file(
            "/proc/net/dev",
            "Inter-|   Receive                                                |  Transmit\n"
            " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo "
            "colls carrier compressed\n"
            "    lo:    100       1    0    0    0     0          0         0      100       1    0    0    0 "
            "    0       0          0\n"
            " veth0: 999999     9    0    0    0     0          0         0   999999       9    0    0    0 "
            "    0       0          0\n"
            "  eth0: " + std::to_string(rx0) + "     5    0    0    0     0          0         0 " +
                std::to_string(tx0) + "       5    0    0    0     0       0          0\n"
            "  eth1:    0       0    0    0    0     0          0         0        0       0    0    0    0 "
            "    0       0          0\n");
    };
    dev(1000, 2000);
    // lo is in the table but is not counted.
    EXPECT_EQ(3, if_get_netcount());  // veth0, eth0, eth1

    unsigned long long rx = 9, tx = 9;
    // The first call for an interface has no earlier reading to compare with, so it remembers the
    // counters and reports 0.
    ASSERT_EQ(0, if_get_speed("eth0", &rx, &tx));
    EXPECT_EQ(0u, rx);
    EXPECT_EQ(0u, tx);
    // Lets some time pass between the two readings, as the rate is a difference divided by time.
    usleep(20000);
    dev(1000 + 500000, 2000 + 700000);
    ASSERT_EQ(0, if_get_speed("eth0", &rx, &tx));
    // Half a megabyte and 0.7 MB in what cannot be more than 10 seconds.
    EXPECT_GT(rx, 50000u);
    // Both rates cover the same stretch of time, so 700000 bytes sent must give more than 500000
    // received, however long that was.
    EXPECT_GT(tx, rx);
    // Counters drop when an interface is made anew. The unsigned difference would wrap to a huge
    // number, so the rate must be 0 instead.
    dev(10, 20);  // counters went backwards
    ASSERT_EQ(0, if_get_speed("eth0", &rx, &tx));
    EXPECT_EQ(0u, rx);
    EXPECT_EQ(0u, tx);

    // An unknown name must not use up one of the five places, or wan0 below would find none.
    EXPECT_EQ(-1, if_get_speed("eth9", &rx, &tx));
    // Five interfaces are remembered: eth0 and four more.
    for (const char *n : {"lo", "veth0", "eth1"})
        EXPECT_EQ(0, if_get_speed(n, &rx, &tx)) << n;
    root.write_file("/proc/net/dev", root.read_file("/proc/net/dev") +
                                         "  wan0: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
                                         "  wan1: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n");
    EXPECT_EQ(0, if_get_speed("wan0", &rx, &tx));
    // wan1 is in the table, but eth0, lo, veth0, eth1 and wan0 hold the five places. The names
    // already remembered go on working.
    EXPECT_EQ(-1, if_get_speed("wan1", &rx, &tx));
    EXPECT_EQ(0, if_get_speed("eth0", &rx, &tx));
}

TEST_F(Netif, SameNetworkTest)
{
    struct Case {
        const char *a1, *m1, *a2, *m2;
        int result;
    } cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.99", "255.255.255.0", 0},
        {"192.168.1.10", "255.255.255.0", "192.168.2.1", "255.255.255.0", -1},
        {"10.1.2.3", "255.0.0.0", "10.200.0.1", "255.0.0.0", 0},
        {"10.1.2.3", "255.255.0.0", "10.1.9.9", "255.0.0.0", -1},
        {"bad", "255.255.255.0", "192.168.1.1", "255.255.255.0", -1},
        {nullptr, "255.255.255.0", "192.168.1.1", "255.255.255.0", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, kx_strcmp_two_ip_same_net(c.a1, c.m1, c.a2, c.m2)) << (c.a1 ? c.a1 : "null");
}

TEST_F(Netif, SetNetworkRunsIfconfigWithTheNameAsOneArgument)
{
    // The script stands in for ifconfig and puts brackets around each argument it gets, so the
    // file shows where one argument ends and the next begins.
    root.write_file("/bin/ifconfig", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$NVR_ROOT/tmp/args\"\n");
    chmod(root.path("/bin/ifconfig").c_str(), 0755);
    // On success the result is the length of the command as text, here 16 characters, and not an
    // exit status.
    EXPECT_EQ(static_cast<int>(strlen("ifconfig eth0 up")), if_set_network("eth0", 1));
    EXPECT_EQ(static_cast<int>(strlen("ifconfig a;b down")), if_set_network("a;b", 0));
    // a;b arrives inside one pair of brackets; a shell would have ended the command at the
    // semicolon.
    EXPECT_EQ("[eth0][up][a;b][down]", root.read_file("/tmp/args"));
    EXPECT_EQ(-1, if_set_network(nullptr, 1));
}

// A network namespace of its own with a veth pair eth0 (10.77.0.1/24) and
// p0 (10.77.0.2/24); no eth1. Cases are skipped where that cannot be made.
class NetifNamespace : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a network namespace needs root; interface cases skipped";
        // Opened before the switch, because this descriptor is the way back to the first
        // namespace.
        home_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (home_ < 0 || unshare(CLONE_NEWNET) != 0)
            GTEST_SKIP() << "cannot make a network namespace here; interface cases skipped";
        // Set as soon as the switch has worked. If the ip commands below fail, the test is skipped
        // but TearDown still runs and has to switch back.
        entered_ = true;
        // Fixed hardware addresses let the cases compare exact texts; without them the kernel
        // would pick random ones.
        if (std::system("{ ip link add eth0 type veth peer name p0 &&"
                        " ip link set eth0 address 02:00:00:00:00:0a &&"
                        " ip link set p0 address 02:00:00:00:00:0b &&"
                        " ip addr add 10.77.0.1/24 brd + dev eth0 &&"
                        " ip addr add 10.77.0.2/24 dev p0 &&"
                        " ip link set eth0 up && ip link set p0 up; } >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "cannot make veth interfaces here (ip link add ... type veth); cases skipped";
        // p0 answers ARP requests whose sender is an address of this same
        // namespace (eth0's).
        FILE *f = fopen("/proc/sys/net/ipv4/conf/p0/accept_local", "w");
        if (f) {
            fputs("1", f);
            fclose(f);
        }
        root.enter();
        // Addresses and link state come from the kernel, but the route table is read under the
        // test root. FE004D0A stands for the bytes 0A 4D 00 FE, which is 10.77.0.254.
        root.write_file("/proc/net/route", std::string(ROUTE_HEADER) +
                                               "eth0\t004D0A00\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                               "eth0\t00000000\tFE004D0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    }
    void TearDown() override
    {
        unsetenv("NVR_ROOT");
        // Without the switch back, later tests in this process would run in a namespace that lacks
        // the machine's interfaces.
        if (entered_)
            setns(home_, CLONE_NEWNET);
        if (home_ >= 0)
            close(home_);
    }
    TestRoot root;

private:
    int home_ = -1;
    bool entered_ = false;
};

TEST_F(NetifNamespace, InterfaceConfiguration)
{
    netconf c;
    ASSERT_EQ(0, if_get_netconf("eth0", &c));
    EXPECT_STREQ("10.77.0.1", c.ip);
    EXPECT_STREQ("02:00:00:00:00:0a", c.mac);
    EXPECT_STREQ("10.77.0.254", c.gateway);
    EXPECT_STREQ("255.255.255.0", c.netmask);
    EXPECT_STREQ("10.77.0.255", c.broadcast);
    EXPECT_EQ(1, c.up);
    EXPECT_EQ(1500, c.mtu);

    ASSERT_EQ(0, if_get_netconf("p0", &c));
    EXPECT_STREQ("10.77.0.2", c.ip);
    // p0 has no line in the route file, so it has an address but a zero gateway.
    EXPECT_STREQ("0.0.0.0", c.gateway);

    // 18 bytes hold six pairs of digits, five colons and the NUL.
    char e0[18], e1[18];
    ASSERT_EQ(0, get_mac_addr(e0, e1));
    // These two calls give capital hex digits, while the mac field above has small ones, so the
    // texts cannot be compared directly.
    EXPECT_STREQ("02:00:00:00:00:0A", e0);
    // This namespace has no eth1, and yet the call succeeds and fills in an address for it.
    EXPECT_STREQ("02:5D:8B:3E:41:71", e1);
    ASSERT_EQ(0, if_get_mac_addr(e0, e1));
    EXPECT_STREQ("02:00:00:00:00:0A", e0);
    unsigned char hw[6];
    ASSERT_EQ(0, if_get_hwaddr("p0", hw));
    EXPECT_EQ(0x0b, hw[5]);

    char addr[32];
    ASSERT_EQ(0, net_get_ifaddr("eth0", addr, sizeof addr));
    EXPECT_STREQ("10.77.0.1", addr);

#ifndef NVR_UNDER_EMULATION
    // qemu-user passes no SIOCETHTOOL through.
    netinfo info = {-1, -1, -1};
    ASSERT_EQ(0, if_get_netinfo("eth0", &info));
    EXPECT_EQ(1, info.running);
    EXPECT_GT(info.speed, 0);
    EXPECT_EQ(1, info.duplex);
#endif
}

// 1 means the address is taken and 0 that it is free, so -1 is left for an absent interface or a
// text that is not an address. The second check depends on the accept_local setting made in SetUp.
TEST_F(NetifNamespace, AddressInUse)
{
    EXPECT_EQ(1, if_ip_check("eth0", "10.77.0.1"));   // its own address, nothing sent
    EXPECT_EQ(1, if_ip_check("eth0", "10.77.0.2"));   // the peer answers the ARP request
    EXPECT_EQ(0, if_ip_check("eth0", "10.77.0.99"));  // nobody answers in 2 seconds
}

TEST_F(NetifNamespace, Ipv6Addresses)
{
    // nodad leaves out duplicate address detection. Without it the address would stay tentative
    // for a while, and the look-up could run too early.
    if (std::system("ip -6 addr add 2001:db8::1/64 dev eth0 nodad >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no IPv6 in this kernel; IPv6 address case skipped";
    char addr[64], prefix[16];
    for (int flag : {0, 1}) {
        ASSERT_EQ(0, net_get_ipv6_ifaddr(flag, "eth0", addr, sizeof addr, prefix, sizeof prefix)) << flag;
        EXPECT_STREQ("2001:db8::1", addr);
        EXPECT_STREQ("64", prefix);
    }
    // p0 was given no global IPv6 address, and a link-local one the kernel may have added does not
    // count.
    EXPECT_EQ(-1, net_get_ipv6_ifaddr(0, "p0", addr, sizeof addr, prefix, sizeof prefix));
}

} // namespace
