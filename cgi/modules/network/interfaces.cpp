// The two Ethernet interfaces and their bond: the network page (one view of
// the record at a time, completed with live addresses), the stored mode, a
// network restart, the factory MAC address and the default route.
#include "network/network.h"

#include "base/netif.h"
#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "kxnet.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The keys of an IPv4 block: "enableNetwork<n>" and the others with a
// suffix ("" for the first block, "2" for LAN 2); the page shows the MAC
// between the head and the tail.
#define NETWORK_IPV4_HEAD(block, n, sfx)                                   \
    RECORD_INT(network, "enableNetwork" n, block.enable),                  \
        RECORD_INT(network, "networkType" sfx, block.networkType),         \
        RECORD_TEXT(network, "ipAddr" sfx, block.ipAddr),                  \
        RECORD_TEXT(network, "netmask" sfx, block.netmask),                \
        RECORD_TEXT(network, "gateway" sfx, block.gateway)
#define NETWORK_IPV4_TAIL(block, sfx)                                      \
    RECORD_TEXT(network, "DNS1" sfx, block.DNS1), RECORD_TEXT(network, "DNS2" sfx, block.DNS2), \
        RECORD_INT(network, "mtu" sfx, block.mtu)

// The bond and LAN 1 use the same JSON keys, such as "ipAddr", for different fields of the record,
// so a reply or request can carry only one of them and the mode decides which. LAN 2 has keys of
// its own: "ipAddr" joined with "2" gives "ipAddr2".
static constexpr record_field<network> bond_ipv4_head[] = {NETWORK_IPV4_HEAD(bond, "1", "")};
static constexpr record_field<network> bond_ipv4_tail[] = {NETWORK_IPV4_TAIL(bond, "")};
static constexpr record_field<network> lan1_ipv4_head[] = {NETWORK_IPV4_HEAD(lan1, "1", "")};
static constexpr record_field<network> lan1_ipv4_tail[] = {NETWORK_IPV4_TAIL(lan1, "")};
static constexpr record_field<network> lan2_ipv4_head[] = {NETWORK_IPV4_HEAD(lan2, "2", "2")};
static constexpr record_field<network> lan2_ipv4_tail[] = {NETWORK_IPV4_TAIL(lan2, "2")};

namespace {
// One IPv6 block: its type, its stored texts, and the live interface.
struct ipv6_view {
    const char *ifname;
    // The type is kept outside the block in the record, so it needs an offset of its own. Both
    // offsets are applied to a `network` as raw bytes and must name an int32_t and a network_ipv6
    // respectively.
    size_t type;   // offset of the block's addressing type
    size_t block;  // offset of the block
    const char *type_key, *addr_key, *prefix_key, *gateway_key;
};
} // namespace

// Shares its keys with lan1_ip6 and differs only in the interface and the offsets. One object can
// therefore hold either the bond or LAN 1, not both.
static const ipv6_view bond_ip6 = {"bond0", offsetof(network, bond_ip6networkType),
                                   offsetof(network, bond_ip6), "ip6networkType",
                                   "ip6Addr", "ip6netmask", "ip6gateway"};
static const ipv6_view lan1_ip6 = {"eth0", offsetof(network, ip6networkType),
                                   offsetof(network, lan1_ip6), "ip6networkType",
                                   "ip6Addr", "ip6netmask", "ip6gateway"};
static const ipv6_view lan2_ip6 = {"eth1", offsetof(network, ip6networkType2),
                                   offsetof(network, lan2_ip6), "ip6networkType2",
                                   "ip6Addr2", "ip6netmask2", "ip6gateway2"};

// Returns a reference into `n` itself, so the printing code can read through it and take_ipv6 can
// assign through it.
static int32_t &ip6_type(network &n, const ipv6_view &v)
{
    return *reinterpret_cast<int32_t *>(reinterpret_cast<char *>(&n) + v.type);
}

static network_ipv6 &ip6_block(network &n, const ipv6_view &v)
{
    return *reinterpret_cast<network_ipv6 *>(reinterpret_cast<char *>(&n) + v.block);
}

// The stored texts, or the live ones where the addressing type asks for them.
static void print_ipv6(json_object *o, network &n, const ipv6_view &v)
{
    const int type = ip6_type(n, v);
    const network_ipv6 &b = ip6_block(n, v);
    // NETWORK_IP6_STORED shows the stored texts even when they are empty. NETWORK_IP6_PREFER needs
    // both an address and a prefix: with an address but an empty prefix, the live values are shown
    // instead.
    const bool stored = type == NETWORK_IP6_STORED ||
                        (type == NETWORK_IP6_PREFER && b.ip6Addr[0] != '\0' && b.ip6netmask[0] != '\0');
    if (stored) {
        json_object_object_add(o, v.addr_key, json_field(b.ip6Addr));
        json_object_object_add(o, v.prefix_key, json_field(b.ip6netmask));
        json_object_object_add(o, v.gateway_key, json_field(b.ip6gateway));
        return;
    }
    char addr[64] = "", prefix[16] = "", gateway[64] = "";
    // When the lookup fails, the address and prefix keys are left out of the reply rather than
    // sent empty.
    if (net_get_ipv6_ifaddr(type == NETWORK_IP6_PREFER ? 1 : 0, v.ifname, addr, sizeof addr, prefix,
                            sizeof prefix) == 0) {
        cgi_json_add_text(o, v.addr_key, addr);
        cgi_json_add_text(o, v.prefix_key, prefix);
    }
    // The gateway is looked up whether or not an address was found. The second call runs only if
    // the first fails, and if both fail the key is left out.
    if (net_get_ipv6_gateway2(0, v.ifname, gateway, sizeof gateway) == 0 ||
        net_get_ipv6_gateway2(1, v.ifname, gateway, sizeof gateway) == 0)
        cgi_json_add_text(o, v.gateway_key, gateway);
}

// Prints the bond's fields in a fixed order, with the MAC address of the first interface standing
// for the bond. The caller adds defaultRoute afterwards.
static void print_bond_view(json_object *o, network &n, const char *mac0)
{
    cgi_json_add_int(o, "mode", n.mode);
    json_object_object_add(o, "hostName", json_field(n.hostName));
    cgi_json_add_int(o, "primaryNet", n.primaryNet);
    record_print(o, bond_ipv4_head, n);
    cgi_json_add_text(o, "macAddr", mac0);
    record_print(o, bond_ipv4_tail, n);
    cgi_json_add_int(o, "ip6networkType", n.bond_ip6networkType);
    print_ipv6(o, n, bond_ip6);
}

// Prints LAN 1 and then LAN 2 into the same flat object. Only the "2" in the keys keeps them
// apart, so a new LAN 2 key without it would collide with that of LAN 1.
static void print_muti_view(json_object *o, network &n, const char *mac0, const char *mac1)
{
    cgi_json_add_int(o, "mode", n.mode);
    json_object_object_add(o, "hostName", json_field(n.hostName));
    record_print(o, lan1_ipv4_head, n);
    cgi_json_add_int(o, "ip6networkType", n.ip6networkType);
    print_ipv6(o, n, lan1_ip6);
    cgi_json_add_text(o, "macAddr", mac0);
    record_print(o, lan1_ipv4_tail, n);
    record_print(o, lan2_ipv4_head, n);
    cgi_json_add_int(o, "ip6networkType2", n.ip6networkType2);
    print_ipv6(o, n, lan2_ip6);
    cgi_json_add_text(o, "macAddr2", mac1);
    record_print(o, lan2_ipv4_tail, n);
}

// The argument picks the view: 0 for the two separate interfaces, 1 or 2 for the bond. Any other
// number, such as 3 or -1, means the view of the stored mode. A null argument ends the page
// without a reply.
int on_get_network_info(char *arg)
{
    if (!arg)
        return -1;
    int view = atoi(arg);
    if (view < 0 || view > 2) {
        view = -1;
        if (!page_stored_or_reply(read_network_mode(KXDB_PATH, &view), PAGE_NO_ANSWER))
            return -1;
    }
    char mac0[18] = "", mac1[18] = "";
    get_mac_addr(mac0, mac1);
    network n;
    memset(&n, 0, sizeof n);
    // Each view reads its own part of the record. The last case is reached only when the stored
    // mode itself lies outside 0 to 2; neither view is printed then, and the reply holds
    // defaultRoute alone.
    const int rc = view == 1 || view == 2 ? read_network_bond(KXDB_PATH, &n)
                   : view == 0            ? read_network_muti(KXDB_PATH, &n)
                                          : read_network(KXDB_PATH, &n);
    if (!page_stored_or_reply(rc, PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    if (view == 1 || view == 2)
        print_bond_view(o.get(), n, mac0);
    else if (view == 0)
        print_muti_view(o.get(), n, mac0, mac1);
    cgi_json_add_int(o.get(), "defaultRoute", n.defaultRoute);
    reply_json(o.get());
    return 0;
}

// The request's IPv6 keys of one block; the gateway only when the block's
// type, as the request leaves it, does not read it live.
// The member's text into `field` when the request holds it (the stored one
// stays when not); false when it is refused.
template <size_t N>
static bool take_present_text(json_object *req, const char *key, char (&field)[N])
{
    // An absent key counts as success and leaves `field` alone. The array reference lets the
    // compiler supply the size of the field, so a plain pointer cannot be passed.
    return !cgi_json_member(req, key) || page_string_in(req, key, PAGE_STRING_PRESENT, PAGE_CUT_LONG, field);
}

// False when a text is refused.
static bool take_ipv6(json_object *req, network &n, const ipv6_view &v)
{
    int type;
    // The type must be taken before the gateway test below, which reads it back from the record.
    // If the request has no type, the stored one decides.
    if (on_cgi_get_int_from_json(req, v.type_key, &type) == 0)
        ip6_type(n, v) = type;
    network_ipv6 &b = ip6_block(n, v);
    // With NETWORK_IP6_LIVE the request's gateway is not looked at, and the stored one stays. The
    // address and prefix are taken for every type.
    return take_present_text(req, v.addr_key, b.ip6Addr) && take_present_text(req, v.prefix_key, b.ip6netmask) &&
           (ip6_type(n, v) == NETWORK_IP6_LIVE || take_present_text(req, v.gateway_key, b.ip6gateway));
}

// A conflict gets a record of its own because it is filed under the exceptions, while the change
// of settings is logged separately by page_log.
static void send_conflict_log()
{
    op_log_record record;
    cgi_init_log_info(&record);
    record.mainType = OP_LOG_MAIN_EXCEPTION;
    record.subType = OP_LOG_IP_CONFLICT;
    record.parameter = OP_LOG_PARAM_NETWORK;
    cgi_send_log_info(on_network_ipc_callback, &record);
}

// Returns 0 when all five numbers are in range and -1 at the first that is not: the mode may be 0,
// 1 or 2, the four others 0 or 1.
int check_network_info(json_object *obj)
{
    if (!page_int_in(obj, {"mode", PAGE_INT_PRESENT, 0, 2}))
        return -1;
    for (const char *key : {"enableNetwork1", "networkType", "enableNetwork2", "networkType2"})
        if (!page_int_in(obj, {key, PAGE_INT_PRESENT, 0, 1}))
            return -1;
    return 0;
}

// Lays the request over the stored record and writes back only the half that the mode selects.
// Absent keys keep their stored values here, unlike in the DDNS and email handlers, so a page may
// send just the part it shows.
int on_set_network_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *req = obj.get();
    network n;
    memset(&n, 0, sizeof n);
    if (read_network(KXDB_PATH, &n) != 0)
        return -1;
    // The request's mode replaces the stored one before the branch below, so a request that
    // switches the mode is read with the keys of the new mode. Without the key, the stored mode
    // decides.
    int mode;
    if (on_cgi_get_int_from_json(req, "mode", &mode) == 0)
        n.mode = mode;
    const int conflict = cgi_json_member_int(req, "Conflict");
    const int32_t slave_clear = cgi_json_member_int(req, "slaveClear");
    int rc;
    // Modes 1 and 2 both use the bond's fields, but primaryNet is taken in mode 2 only. A request
    // with mode 1 leaves the stored primaryNet as it was.
    if (n.mode != 0) {
        int primary;
        if (n.mode == 2 && on_cgi_get_int_from_json(req, "primaryNet", &primary) == 0)
            n.primaryNet = primary;
        if (!record_take(req, bond_ipv4_head, n, RECORD_KEEP_ABSENT) ||
            !record_take(req, bond_ipv4_tail, n, RECORD_KEEP_ABSENT) || !take_ipv6(req, n, bond_ip6))
            return -1;
        rc = write_network_bond(KXDB_PATH, &n);
    } else {
        if (!record_take(req, lan1_ipv4_head, n, RECORD_KEEP_ABSENT) ||
            !record_take(req, lan1_ipv4_tail, n, RECORD_KEEP_ABSENT) ||
            !record_take(req, lan2_ipv4_head, n, RECORD_KEEP_ABSENT) ||
            !record_take(req, lan2_ipv4_tail, n, RECORD_KEEP_ABSENT) || !take_ipv6(req, n, lan1_ip6) ||
            !take_ipv6(req, n, lan2_ip6))
            return -1;
        // The default route is taken only in this branch. A bond request that carries the key does
        // not change it.
        int route;
        if (on_cgi_get_int_from_json(req, "defaultRoute", &route) == 0)
            n.defaultRoute = route;
        rc = write_network_muti(KXDB_PATH, &n);
    }
    // Both branches meet here: unless the write succeeded, the daemon is told nothing, nothing is
    // logged and no ok is sent.
    if (rc != 0)
        return -1;
    // Sent after each successful write, whatever its value, and ahead of the request to apply the
    // network settings.
    page_notify(on_network_ipc_callback, REQ_NETWORK_SLAVE_CLEAR, &slave_clear, sizeof slave_clear);
    network_apply_service("network");
    page_log(on_network_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_NETWORK, 0);
    if (conflict == 1)
        send_conflict_log();
    reply_ok();
    return 0;
}

// Answers with the bare number as text, for example "2", not with a JSON object as the other reads
// here do.
int on_get_network_mode(char *)
{
    int mode = -1;
    if (!page_stored_or_reply(read_network_mode(KXDB_PATH, &mode), PAGE_NO_ANSWER))
        return -1;
    char text[16];
    snprintf(text, sizeof text, "%d", mode);
    reply_text(text);
    return 0;
}

int on_restart_network(char *)
{
    // The request carries 32 zero bytes as its payload. The handler answers ok by itself and does
    // not wait for a result of the restart.
    const char zeros[32] = {};
    page_notify(on_network_ipc_callback, REQ_RESTART_NETWORK, zeros, sizeof zeros);
    reply_ok();
    return 0;
}

// Reads the configured MAC address as a run of digits and puts the colons in. It does not ask the
// live interface, as the network page does.
int on_get_mac0(char *)
{
    char digits[32] = "";
    if (!page_stored_or_reply(read_mac_conf(digits), PAGE_NO_ANSWER))
        return -1;
    char text[32] = "";
    size_t out = 0;
    // `i` walks the digits and `out` the text, which runs ahead by one for each colon. "001122"
    // becomes "00:11:22": a colon follows the digits at 1 and 3, but not the one at 5, since the
    // NUL after it is not alphanumeric. Both bounds keep the last byte free for the terminator.
    for (size_t i = 0; digits[i] != '\0' && out < sizeof text - 1; ++i) {
        text[out++] = digits[i];
        if (i % 2 == 1 && isalnum(static_cast<unsigned char>(digits[i + 1])) &&
            out < sizeof text - 1)
            text[out++] = ':';
    }
    text[out] = '\0';
    JsonPtr o(json_object_new_object());
    cgi_json_add_text(o.get(), "mac0", text);
    reply_json(o.get());
    return 0;
}

// Reads the whole record, changes the one field and writes it all back, so the other settings
// survive. Each storage failure is answered with the JSON error.
int on_cgi_set_default_route(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_JSON_ERROR))
        return -1;
    network n;
    memset(&n, 0, sizeof n);
    if (read_network(KXDB_PATH, &n) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    n.defaultRoute = cgi_json_member_int(obj.get(), "defaultRoute");
    if (write_network(KXDB_PATH, &n) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // A separate int32_t fixes the size of the message at four bytes. The exchange runs only after
    // the route is stored, and its outcome does not change the return value.
    const int32_t route = n.defaultRoute;
    page_exchange(on_network_ipc_callback, REQ_SET_DEFAULT_ROUTE, &route, sizeof route,
                  PAGE_JSON_ERROR);
    return 0;
}
