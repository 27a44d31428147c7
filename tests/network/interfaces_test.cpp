// The network page: its three views of the network record, the partial
// writes of each view, the IPv6 look-ups, the mode, the restart, the factory
// MAC and the default route.
#include "base/netif.h"
#include "json_owner.h"
#include "network/network.h"
#include "page/json_read.h"
#include "network_fixture.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "record_text.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

void set_ipv4(network_ipv4 &b, int n, int enable, int type)
{
    const std::string net = "10." + std::to_string(n) + ".0.";
    b.enable = enable;
    b.networkType = type;
    set_text(b.ipAddr, (net + "1").c_str());
    set_text(b.netmask, n == 1 ? "255.255.0.0" : n == 2 ? "255.255.255.0" : "255.255.255.128");
    set_text(b.gateway, (net + "254").c_str());
    set_text(b.DNS1, (net + "53").c_str());
    set_text(b.DNS2, (net + "54").c_str());
    b.mtu = 1500 + n;
}

// Does the same for an IPv6 block, with the prefix length given as text. n has to stay a single
// digit: 2 gives "fd02::1" and "fd02::fe", while 10 would give a first group of five hex digits,
// which is no address.
void set_ipv6(network_ipv6 &b, int n, const char *prefix)
{
    const std::string net = "fd0" + std::to_string(n) + "::";
    set_text(b.ip6Addr, (net + "1").c_str());
    set_text(b.ip6netmask, prefix);
    set_text(b.ip6gateway, (net + "fe").c_str());
}

// Every block with values of its own (bond 1, LAN 1 2, LAN 2 3), the
// reserved bytes and the padding marked, the IPv6 addresses stored ones.
network distinct_network(int mode)
{
    network n;
    // The fill comes before the assignments, so bytes that no line below sets keep 0x5a. The write
    // tests compare whole records, and a page that cleared or rebuilt those bytes would fail
    // there.
    memset(&n, 0x5a, sizeof n);
    n.mode = mode;
    set_text(n.hostName, "nvr-host");
    // 7 is a value no test posts, so finding it in a page or a record proves it came from storage.
    n.primaryNet = 7;
    set_ipv4(n.bond, 1, 1, 0);
    set_ipv4(n.lan1, 2, 1, 1);
    set_ipv4(n.lan2, 3, 0, 1);
    set_ipv6(n.bond_ip6, 1, "64");
    set_ipv6(n.lan1_ip6, 2, "48");
    set_ipv6(n.lan2_ip6, 3, "56");
    // With this type, which the views print as 0, the pages show the stored IPv6 texts. The
    // expected pages below depend on it, since another type could bring in live values of the test
    // machine.
    n.bond_ip6networkType = NETWORK_IP6_STORED;
    n.ip6networkType = NETWORK_IP6_STORED;
    n.ip6networkType2 = NETWORK_IP6_STORED;
    n.defaultRoute = 1;
    return n;
}

struct Macs {
    std::string eth0, eth1;
};

// The live MAC texts, as the page reads them on this machine.
Macs live_macs()
{
    // 17 characters of a colon-separated MAC and the terminator. Both start as empty texts, so a
    // buffer that the call leaves untouched still gives a valid string.
    char a[18] = "", b[18] = "";
    get_mac_addr(a, b);
    return {a, b};
}

// Builds the expected single-interface page for distinct_network(mode). The literals repeat what
// set_ipv4 and set_ipv6 give for n = 1, for example MTU 1501, and must change along with them. The
// mode is the stored one, which the page prints even when the argument asked for this view.
std::string bond_view(int mode, const Macs &m)
{
    return "{ \"mode\": " + std::to_string(mode) +
           ", \"hostName\": \"nvr-host\", \"primaryNet\": 7, \"enableNetwork1\": 1, "
           "\"networkType\": 0, \"ipAddr\": \"10.1.0.1\", \"netmask\": \"255.255.0.0\", "
           "\"gateway\": \"10.1.0.254\", \"macAddr\": \"" + m.eth0 +
           "\", \"DNS1\": \"10.1.0.53\", \"DNS2\": \"10.1.0.54\", \"mtu\": 1501, "
           "\"ip6networkType\": 0, \"ip6Addr\": \"fd01::1\", \"ip6netmask\": \"64\", "
           "\"ip6gateway\": \"fd01::fe\", \"defaultRoute\": 1 }";
}

// Builds the expected two-interface page from the n = 2 and n = 3 blocks. Keys of the second
// interface end in an extra 2, so "DNS12" is its DNS1 and "DNS22" its DNS2. Unlike the bond page
// it has no primaryNet, and the IPv6 keys come before the MAC.
std::string muti_view(int mode, const Macs &m)
{
    return "{ \"mode\": " + std::to_string(mode) +
           ", \"hostName\": \"nvr-host\", \"enableNetwork1\": 1, \"networkType\": 1, "
           "\"ipAddr\": \"10.2.0.1\", \"netmask\": \"255.255.255.0\", \"gateway\": \"10.2.0.254\", "
           "\"ip6networkType\": 0, \"ip6Addr\": \"fd02::1\", \"ip6netmask\": \"48\", "
           "\"ip6gateway\": \"fd02::fe\", \"macAddr\": \"" + m.eth0 +
           "\", \"DNS1\": \"10.2.0.53\", \"DNS2\": \"10.2.0.54\", \"mtu\": 1502, "
           "\"enableNetwork2\": 0, \"networkType2\": 1, \"ipAddr2\": \"10.3.0.1\", "
           "\"netmask2\": \"255.255.255.128\", \"gateway2\": \"10.3.0.254\", "
           "\"ip6networkType2\": 0, \"ip6Addr2\": \"fd03::1\", \"ip6netmask2\": \"56\", "
           "\"ip6gateway2\": \"fd03::fe\", \"macAddr2\": \"" + m.eth1 +
           "\", \"DNS12\": \"10.3.0.53\", \"DNS22\": \"10.3.0.54\", \"mtu2\": 1503, "
           "\"defaultRoute\": 1 }";
}

using NetworkPage = PageTest;

// 0 selects the two-interface view and 1 or 2 the bond view, whatever mode is stored. Other
// numbers fall back to the stored mode: "-1" with mode 2 stored gives the bond view.
TEST_F(NetworkPage, ArgumentChoosesTheViewAndOutOfRangeTakesTheStoredMode)
{
    const Macs macs = live_macs();
    struct Case {
        int stored_mode;
        const char *arg;
        std::string page;
    } cases[] = {
        {1, "0", muti_view(1, macs)},
        {1, "", muti_view(1, macs)},          // the empty text reads as 0
        {0, "1", bond_view(0, macs)},
        {0, "2", bond_view(0, macs)},
        {1, "5", bond_view(1, macs)},         // the stored mode's view
        {0, "5", muti_view(0, macs)},
        {2, "-1", bond_view(2, macs)},
        {7, "5", "{ \"defaultRoute\": 1 }"},  // no view for an unknown mode
    };
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        db.record("network", 0, distinct_network(c.stored_mode));
        EXPECT_EQ(JSON_HEADER + c.page, run(page_get("/7040", c.arg)).out)
            << "mode " << c.stored_mode << " argument '" << c.arg << "'";
    }
    // Showing the settings sends the daemon no message.
    EXPECT_TRUE(journal().empty());
}

// Each case stores a full record, posts a partial body, and applies the expected change to a copy
// of the stored record. Comparing all the bytes then also catches a field that was touched without
// being named in the change.
TEST_F(NetworkPage, WritesOnlyTheViewOfTheModeAndKeepsAbsentKeys)
{
    const std::string long_text(40, '7');
    struct Case {
        const char *what;
        std::string body;
        std::function<void(network &)> change;   // the expected record from the stored one
    } cases[] = {
        {"the mode alone", R"({"mode":1})", [](network &n) { n.mode = 1; }},
        {"bond: a type-2 gateway, the route and LAN 2 keys are not taken",
         R"({"mode":1,"ipAddr":"10.9.9.9","ip6networkType":2,"ip6gateway":"fd09::9",)"
         R"("defaultRoute":0,"enableNetwork2":1,"primaryNet":3,"ip6Addr":"fd09::1"})",
         [](network &n) {
             // The address keys without a suffix land in the bond block here, while the same keys
             // land in LAN 1 under mode 0. The posted gateway is dropped because the body also
             // sets the IPv6 type to 2, and primaryNet stays 7 because mode 1 does not take it.
             n.mode = 1;
             set_text(n.bond.ipAddr, "10.9.9.9");
             n.bond_ip6networkType = 2;
             set_text(n.bond_ip6.ip6Addr, "fd09::1");
         }},
        {"mode 2 takes the primary interface", R"({"mode":2,"primaryNet":3,"mtu":9000,"DNS2":""})",
         [](network &n) {
             n.mode = 2;
             n.primaryNet = 3;
             n.bond.mtu = 9000;
             // A key that is present with an empty text clears the field; only an absent key keeps
             // the stored value.
             set_text(n.bond.DNS2, "");
         }},
        {"two interfaces", R"({"mode":0,"ipAddr":"10.8.8.8","DNS22":"9.9.9.9","ip6networkType2":2,)"
                           R"("ip6gateway2":"fd08::8","ip6gateway":"fd07::7","defaultRoute":2,)"
                           R"("primaryNet":5,"enableNetwork2":1,"mtu2":"1400"})",
         [](network &n) {
             // The gateway rule works per interface: LAN 2 is set to type 2 and loses its posted
             // gateway, while LAN 1 keeps its stored type and takes "fd07::7". In this mode
             // defaultRoute is taken and primaryNet is not.
             n.mode = 0;
             set_text(n.lan1.ipAddr, "10.8.8.8");
             set_text(n.lan2.DNS2, "9.9.9.9");
             n.ip6networkType2 = 2;
             set_text(n.lan1_ip6.ip6gateway, "fd07::7");
             n.defaultRoute = 2;
             n.lan2.enable = 1;
             // The body carries this number as the text "1400", which is converted.
             n.lan2.mtu = 1400;
         }},
        {"texts are cut to their field",
         R"({"mode":0,"netmask":")" + long_text + R"(","ip6Addr2":")" + std::string(70, 'a') + "\"}",
         [](network &n) {
             // 40 sevens leave 15 and 70 letters leave 63. The page answers "OK" although neither
             // text is an address, so it cuts the texts without checking them.
             n.mode = 0;
             set_text(n.lan1.netmask, std::string(15, '7').c_str());
             set_text(n.lan2_ip6.ip6Addr, std::string(63, 'a').c_str());
         }},
    };
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        // The stored mode is chosen to differ from the posted one: 1 for bodies with mode 0,
        // otherwise 0. This makes the write of the mode visible and shows that the posted mode,
        // not the stored one, decides which blocks change.
        const network stored = distinct_network(c.body.find("\"mode\":0") != std::string::npos ? 1 : 0);
        db.record("network", 0, stored);
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7041", c.body)).out) << c.what;
        network expected = stored;
        c.change(expected);
        std::optional<network> got = db.read<network>("network", 0);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(record_bytes(expected), record_bytes(*got)) << c.what;
    }
    std::vector<JournalEntry> j = journal();
    // The messages one successful write sends, in order. The journal runs across all the cases, so
    // the expected list repeats this group once per case.
    std::vector<std::string> one = {"3023", "1702", "3485:204/914"};
    std::vector<std::string> all;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        all.insert(all.end(), one.begin(), one.end());
    EXPECT_EQ(all, sent_codes(j));
    // The bodies above have no slaveClear key, and the message is still sent, carrying 0.
    EXPECT_EQ(int_bytes<int32_t>(0), sent(j, REQ_NETWORK_SLAVE_CLEAR)[0].payload);
    // The section name travels in a fixed field of 32 bytes, so the size is checked apart from the
    // text.
    const Bytes section = sent(j, REQ_APPLY_SERVICE)[0].payload;
    EXPECT_EQ(32u, section.size());
    EXPECT_EQ("network", payload_text(section));
}

// The body names no setting, so the record must stay as it was, yet the usual messages still go
// out. The conflict adds a fourth message, a second log record. The three bad bodies that follow
// get an empty answer and add nothing to the journal.
TEST_F(NetworkPage, ConflictAddsAnExceptionLogAndSlaveClearIsSent)
{
    db.record("network", 0, distinct_network(1));
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7041", R"({"Conflict":1,"slaveClear":3})")).out);
    for (const char *body : {"", "mode=1", "{\"mode\":"})
        EXPECT_EQ("", run(page_post("/7041", body)).out) << body;
    std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<std::string>{"3023", "1702", "3485:204/914", "3485:406/914"}), sent_codes(j));
    // The first message carries the slaveClear value of the body, 3.
    EXPECT_EQ(int_bytes<int32_t>(3), j[0].payload);
    // The two log records differ in their main type: 4 for the ordinary one, 32 for the one the
    // conflict adds.
    EXPECT_EQ(4, journal_record<op_log_record>(j[2]).mainType);
    EXPECT_EQ(32, journal_record<op_log_record>(j[3]).mainType);
    const network expected = distinct_network(1);
    EXPECT_EQ(record_bytes(expected), record_bytes(*db.read<network>("network", 0)));
}

using BareNetworkPage = BareRootPageTest;

// Each page has its own answer to a missing record: nothing for the write, "-1" for the mode and
// the JSON error for the default route. The write must not create a record from a partial body
// either.
TEST_F(BareNetworkPage, WithoutTheRecordNothingIsWrittenOrSent)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ("", run(page_post("/7041", R"({"mode":1})")).out);
    EXPECT_EQ(TEXT_HEADER "-1", run(page_get("/7042")).out);
    EXPECT_EQ(JSON_ERROR, run(page_post("/7096", R"({"defaultRoute":1})")).out);
    EXPECT_FALSE(db.bytes("network", 0));
    EXPECT_TRUE(journal().empty());
}

// "/proc/net/ipv6_route" lines: destination, its prefix, source, its
// prefix, next hop, metric, references, use, flags, interface.
const char kRouteOfBond[] =
    "fd000000000000000000000000000000 28 00000000000000000000000000000000 00 "
    "fe800000000000000000000000000001 00000400 00000001 00000000 00000003    bond0\n";
// An all-zero destination with prefix 00 marks a default route. The next hops of the three samples
// end in 1, 2 and 9, so the printed gateway tells which line was used.
const char kDefaultOfBond[] =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fe800000000000000000000000000002 00000400 00000001 00000000 00000003    bond0\n";
const char kDefaultOfOther[] =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fe800000000000000000000000000009 00000400 00000001 00000000 00000003     eth7\n";

// Type 1 uses the stored texts only when both address and prefix are there. Type 2 ignores them
// even when both are stored. A live value that cannot be found has its key left out, not printed
// empty, which is why some tails are empty.
TEST_F(NetworkPage, Ipv6TextsAreStoredOrLiveByTheirType)
{
    struct Case {
        const char *what;
        int type;
        const char *addr, *prefix;
        std::string routes;   // empty: no route file
        std::string tail;     // the page after "ip6networkType"
    } cases[] = {
        {"type 0 prints the stored texts", 0, "", "", kDefaultOfBond,
         "\"ip6Addr\": \"\", \"ip6netmask\": \"\", \"ip6gateway\": \"fd01::fe\""},
        {"type 1 with address and prefix stored", 1, "fd01::1", "64", kDefaultOfBond,
         "\"ip6Addr\": \"fd01::1\", \"ip6netmask\": \"64\", \"ip6gateway\": \"fd01::fe\""},
        {"type 1 without a prefix: live, the interface is missing", 1, "fd01::1", "", "", ""},
        {"type 2, a route that is not the default: gateway of the second look-up", 2, "fd01::1", "64",
         std::string(kDefaultOfOther) + kRouteOfBond, "\"ip6gateway\": \"fe80::1\""},
        {"type 2 prefers the default route", 2, "", "",
         std::string(kRouteOfBond) + kDefaultOfBond, "\"ip6gateway\": \"fe80::2\""},
        {"type 2, only another interface's routes", 2, "", "", kDefaultOfOther, ""},
    };
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        network n = distinct_network(1);
        n.bond_ip6networkType = c.type;
        set_text(n.bond_ip6.ip6Addr, c.addr);
        set_text(n.bond_ip6.ip6netmask, c.prefix);
        db.record("network", 0, n);
        // The file outlives a case, so a case without routes has to remove what an earlier one
        // wrote.
        if (!c.routes.empty())
            root.write_file("/proc/net/ipv6_route", c.routes);
        else if (root.exists("/proc/net/ipv6_route"))
            unlink(root.path("/proc/net/ipv6_route").c_str());
        const std::string page = run(page_get("/7040", "1")).body();
        const std::string head = "\"ip6networkType\": " + std::to_string(c.type);
        const size_t at = page.find(head);
        ASSERT_NE(std::string::npos, at) << c.what << ": " << page;
        // The comparison runs to the end of the page, so an unexpected extra key fails too. With
        // an empty tail defaultRoute must follow the type directly.
        const std::string expected =
            head + (c.tail.empty() ? "" : ", " + c.tail) + ", \"defaultRoute\": 1 }";
        EXPECT_EQ(expected, page.substr(at)) << c.what;
    }
}

TEST_F(NetworkPage, ModeRestartAndFactoryMac)
{
    network n = distinct_network(2);
    db.record("network", 0, n);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "2", run(page_get("/7042")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/7043")).out);
    // A colon goes before every second character of the stored text, counted from its start. In
    // "00-11" the dash sits at such a place and gets none, while the last 1, at offset 4, does.
    // The limit of 31 counts the colons: 21 stored characters and 10 colons.
    struct Case {
        const char *stored;
        const char *shown;
    } macs[] = {
        {"0011AABBCCDD", "00:11:AA:BB:CC:DD"},
        {"0011aabbccd", "00:11:aa:bb:cc:d"},
        {"00-11", "00-1:1"},   // positions count in the stored text
        {"0123456789abcdef0123456789abcdef", "01:23:45:67:89:ab:cd:ef:01:23:4"},   // 31 at most
    };
    for (const Case &c : macs) {
        db.param("mac_conf", c.stored);
        EXPECT_EQ(JSON_HEADER "{ \"mac0\": \"" + std::string(c.shown) + "\" }", run(page_get("/7044")).out)
            << c.stored;
    }
    // Of the requests above only the restart reaches the daemon, with a payload of 32 zero bytes.
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_RESTART_NETWORK}), journal_codes(j));
    EXPECT_EQ(Bytes(32, 0), j[0].payload);
}

// A missing parameter still gives a complete page with an empty text, not an error.
TEST_F(BareNetworkPage, FactoryMacWithoutAStoredOneIsEmpty)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"mac0\": \"\" }", run(page_get("/7044")).out);
}

TEST_F(NetworkPage, DefaultRouteIsStoredThenAskedOfTheDaemon)
{
    const network stored = distinct_network(1);
    db.record("network", 0, stored);
    // 5 is neither posted nor stored as a route, so seeing it in "res" proves the page passes on
    // the daemon's reply.
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_SET_DEFAULT_ROUTE, int32_t(5))));
    EXPECT_EQ(JSON_HEADER "{ \"res\": 5 }", run(page_post("/7096", R"({"defaultRoute":2})")).out);
    network expected = stored;
    expected.defaultRoute = 2;
    EXPECT_EQ(record_bytes(expected), record_bytes(*db.read<network>("network", 0)));
    // Without the key the route is 0; a body that is no JSON is an error.
    EXPECT_EQ(JSON_HEADER "{ \"res\": 5 }", run(page_post("/7096", "{}")).out);
    // The 2 stored just before is overwritten, unlike in the settings write, where an absent key
    // keeps its value.
    EXPECT_EQ(0, db.read<network>("network", 0)->defaultRoute);
    EXPECT_EQ(JSON_ERROR, run(page_post("/7096", "defaultRoute=1")).out);
    std::vector<JournalEntry> j = journal();
    // Three requests but two messages: the body that is no JSON stops before the daemon is asked.
    ASSERT_EQ(std::vector<int>(2, REQ_SET_DEFAULT_ROUTE), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(2), j[0].payload);
    EXPECT_EQ(int_bytes<int32_t>(0), j[1].payload);
}

// The validator of the network body: each row breaks one rule of a valid
// body, or keeps to its edges.
TEST(CheckNetworkInfo, Table)
{
    // The mode sits at its upper edge, 2, and the second row covers the lower edge, 0, with the
    // four flags reversed. The failing rows show that an absent key and a null count as errors,
    // just as a number out of range does.
    const char *const valid = R"({"mode":2,"enableNetwork1":1,"networkType":0,"enableNetwork2":0,"networkType2":1})";
    struct {
        const char *body;
        int expected;
    } const cases[] = {
        {valid, 0},
        {R"({"mode":0,"enableNetwork1":0,"networkType":1,"enableNetwork2":1,"networkType2":0})", 0},
        {R"({"mode":3,"enableNetwork1":1,"networkType":0,"enableNetwork2":0,"networkType2":1})", -1},
        {R"({"mode":-1,"enableNetwork1":1,"networkType":0,"enableNetwork2":0,"networkType2":1})", -1},
        {R"({"enableNetwork1":1,"networkType":0,"enableNetwork2":0,"networkType2":1})", -1},
        {R"({"mode":1,"networkType":0,"enableNetwork2":0,"networkType2":1})", -1},
        {R"({"mode":1,"enableNetwork1":2,"networkType":0,"enableNetwork2":0,"networkType2":1})", -1},
        {R"({"mode":1,"enableNetwork1":1,"networkType":0,"enableNetwork2":0})", -1},
        {R"({"mode":1,"enableNetwork1":1,"networkType":0,"enableNetwork2":0,"networkType2":null})", -1},
        {R"({"mode":1,"enableNetwork1":1,"networkType":-1,"enableNetwork2":0,"networkType2":1})", -1},
    };
    for (const auto &c : cases) {
        JsonPtr obj(get_request_tokener_json_object(c.body));
        EXPECT_EQ(check_network_info(obj.get()), c.expected) << c.body;
    }
    // A null object is refused with the same -1 as a bad field.
    EXPECT_EQ(check_network_info(nullptr), -1);
}

} // namespace
