// The services library: URL coding, channel masks and network look-ups.
#include "kxbase.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Checks the shared helpers for URL coding, for channel masks and for network look-ups. The coding
// and mask cases are plain tables of input and expected output. The IPv6 cases read /proc files
// written under a test root, while the port and loopback cases ask the running kernel.
TEST(UrlCoding, PercentForm)
{
    struct Case {
        const char *plain, *encoded;
    } cases[] = {
        {"/tmp/diag 1.tar.gz", "%2Ftmp%2Fdiag%201.tar.gz"},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a&b=c?d#e%f+g", "a%26b%3Dc%3Fd%23e%25f%2Bg"},
        {"\xe4\xb8\xad", "%E4%B8%AD"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char out[128];
        EXPECT_EQ(static_cast<int>(strlen(c.encoded)), get_url_encode(c.plain, out, sizeof out)) << c.plain;
        EXPECT_STREQ(c.encoded, out);
        char text[128];
        // Decoding works in place, so it needs a writable copy and not the literal. Both calls
        // return the length of their result without the NUL.
        snprintf(text, sizeof text, "%s", c.encoded);
        EXPECT_EQ(static_cast<int>(strlen(c.plain)), get_url_decode(text));
        EXPECT_STREQ(c.plain, text);
    }
    // Escapes are never cut; a text that does not fit reports -1.
    char small[5];
    // "ab%20" needs six bytes with its NUL and there are five, so the output stops before the
    // escape and is still terminated.
    EXPECT_EQ(-1, get_url_encode("ab cd", small, sizeof small));
    EXPECT_STREQ("ab", small);
    EXPECT_EQ(-1, get_url_encode(nullptr, small, sizeof small));
    EXPECT_EQ(-1, get_url_encode("a", small, 0));

    // An escape without two hex digits stays as it is, and a plus sign is not turned into a space.
    struct Dec {
        const char *in, *out;
    } decs[] = {{"%zz%4", "%zz%4"}, {"a%2", "a%2"}, {"%41%62c", "Abc"}, {"a+b", "a+b"}, {"%", "%"}};
    for (const Dec &d : decs) {
        char text[32];
        snprintf(text, sizeof text, "%s", d.in);
        get_url_decode(text);
        EXPECT_STREQ(d.out, text) << d.in;
    }
    EXPECT_EQ(-1, get_url_decode(nullptr));
}

TEST(ChannelMask, TextToMaskAndBits)
{
    // Character i of the text stands for bit i, so ones at both ends of 64 characters set bits 0
    // and 63. Characters after the 64th are ignored.
    std::string t(64, '0');
    t[0] = t[63] = '1';
    EXPECT_EQ(1ull | (1ull << 63), get_channel_mask(t.c_str()));
    EXPECT_EQ(1ull | (1ull << 63), get_channel_mask((t + "1111").c_str()));
    // A character other than 1 leaves its bit clear but still takes a place: "1x1" sets bits 0 and
    // 2, which makes 5.
    EXPECT_EQ(0x5ull, get_channel_mask("1x1"));
    EXPECT_EQ(0u, get_channel_mask(""));
    EXPECT_EQ(0u, get_channel_mask(nullptr));

    // Bits 31 and 32 lie on both sides of the 32-bit border, where a shift done in int would go
    // wrong. 64 and -1 are out of range and change nothing.
    uint64_t m = 0;
    for (int bit : {0, 31, 32, 63, 64, -1})
        kx_set_bit(&m, bit);
    EXPECT_EQ(1ull | (1ull << 31) | (1ull << 32) | (1ull << 63), m);
    kx_set_bit(nullptr, 1);
}

TEST(NetLookups, Ipv6GatewayAndSupportFromTheRootedProc)
{
    TestRoot root;
    root.enter();
    EXPECT_EQ(0, net_is_haveipv6());
    char gw[64] = "";
    EXPECT_EQ(-1, net_get_ipv6_gateway2(0, "eth0", gw, sizeof gw));

    // An empty file is enough, as the support test asks whether the file exists and not what it
    // holds.
    root.write_file("/proc/net/if_inet6", "");
    EXPECT_EQ(1, net_is_haveipv6());
    root.write_file("/proc/net/ipv6_route",
                    "20010db8000000000000000000000000 40 00000000000000000000000000000000 00 "
                    "fe800000000000000000000000000001 00000100 00000001 00000000 00000003     eth1\n"
                    "20010db8000000000000000000000000 40 00000000000000000000000000000000 00 "
                    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
                    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                    "fe800000000000000000000000000abc 00000400 00000001 00000000 00000003     eth0\n");
    // With flag 0 the default route is wanted, the line whose destination and prefix are zero.
    // With flag 1 eth1's route to a single network will do, which is why eth1 fails with 0 and
    // succeeds with 1.
    EXPECT_EQ(0, net_get_ipv6_gateway2(0, "eth0", gw, sizeof gw));
    EXPECT_STREQ("fe80::abc", gw);
    EXPECT_EQ(-1, net_get_ipv6_gateway2(0, "eth1", gw, sizeof gw));
    EXPECT_EQ(0, net_get_ipv6_gateway2(1, "eth1", gw, sizeof gw));
    EXPECT_STREQ("fe80::1", gw);
    EXPECT_EQ(-1, net_get_ipv6_gateway2(1, "eth2", gw, sizeof gw));
    EXPECT_EQ(-1, net_get_ipv6_gateway2(0, nullptr, gw, sizeof gw));
    unsetenv("NVR_ROOT");
}

TEST(NetLookups, PortInUse)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<struct sockaddr *>(&a), sizeof a));
    ASSERT_EQ(0, listen(fd, 1));
    // The port was left at 0 by the memset, so the kernel picked a free one at bind; getsockname
    // tells which.
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<struct sockaddr *>(&a), &len);
    int port = ntohs(a.sin_port);
    EXPECT_EQ(1, is_port_use(port));
    close(fd);
    // No connection was ever made, so closing the listener frees the port at once.
    EXPECT_EQ(0, is_port_use(port));
    EXPECT_EQ(-1, is_port_use(0));
    EXPECT_EQ(-1, is_port_use(65536));
}

TEST(NetLookups, LoopbackAddress)
{
    char addr[32] = "x";
    if (net_get_ifaddr("lo", addr, sizeof addr) != 0)
        GTEST_SKIP() << "no IPv4 address on lo here";
    EXPECT_STREQ("127.0.0.1", addr);
    EXPECT_EQ(-1, net_get_ifaddr("no_such_if0", addr, sizeof addr));
    EXPECT_STREQ("", addr);
    EXPECT_EQ(-1, net_get_ifaddr(nullptr, addr, sizeof addr));
}

} // namespace
