// P2P access: the daemon's client status, its switch, the unbinding from the
// cloud account and the connection test against the P2P server.
#include "network/network.h"

#include "base/netif.h"
#include "json_owner.h"
#include "kxcipher.h"
#include "kxdb.h"
#include "network_records.h"
#include "p2p.h"
#include "p2p_test_msg.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Status, switch and unbinding go to the daemon, and callbacks print its replies; the connection
// test runs here over a socket of its own. Switching on leaves the storing to the daemon, while
// switching off writes the stored record first. The test builds its body from the request and the
// recorder's identity, connects, sets up the key, sends a header and the body, and hands the text
// that comes back to the daemon.
#define P2P_WORK_SIZE 2048

// The results of the connection test.
#define P2P_TEST_OK 0
// Returned for an answer header whose status is 2.
#define P2P_TEST_REFUSED 2
// Also the starting result in on_test_p2p, so it covers a failed socket, name lookup or connect as
// well as a failed send or receive.
#define P2P_TEST_NETWORK 3
// The key file could not be made or the key step on the socket failed; the test's header and body
// have not been sent by then.
#define P2P_TEST_KEY 4

static constexpr record_field<p2p_status_reply> p2p_status_fields[] = {
    RECORD_INT(p2p_status_reply, "enable", enable),
    RECORD_TEXT(p2p_status_reply, "company", company),
    RECORD_TEXT(p2p_status_reply, "email", email),
    RECORD_INT(p2p_status_reply, "p2pstatus", p2pstatus),
    RECORD_TEXT(p2p_status_reply, "cloudAccount", cloudAccount),
    RECORD_TEXT(p2p_status_reply, "registerCode", registerCode),
    RECORD_TEXT(p2p_status_reply, "dealer", dealer),
    RECORD_TEXT(p2p_status_reply, "model", model),
    RECORD_TEXT(p2p_status_reply, "ipc", ipc),
    RECORD_TEXT(p2p_status_reply, "cloudServer", cloudServer),
    RECORD_INT(p2p_status_reply, "region", region),
};

int on_get_p2p_info(char *)
{
    page_exchange(on_network_ipc_callback, REQ_GET_P2P_STATUS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_p2p_status_info_cb(int count, const void *payload)
{
    page_print_record<p2p_status_reply>(count, payload, [](const p2p_status_reply &r) {
        page_reply_record(p2p_status_fields, r);
    });
}

int on_set_p2p_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    const int enable = cgi_json_member_int(obj.get(), "enableP2P");
    const int region = cgi_json_member_int(obj.get(), "region");
    p2p_info info;
    // When switching on, the daemon gets a record with these two fields set and the rest zero; the
    // stored record is not read on that path.
    memset(&info, 0, sizeof info);
    if (enable != 0) {
        // The daemon stores the record once its client runs.
        info.enable = enable;
        info.region = region;
        page_exchange(on_network_ipc_callback, REQ_ENABLE_P2P, &info, sizeof info, PAGE_TEXT_ERROR);
        return 0;
    }
    // Switching off starts from the stored record, so that the write below keeps its other fields,
    // such as the identities used by the connection test.
    if (read_p2p_info(KXDB_PATH, &info) != 0)
        return -1;
    info.enable = 0;
    info.region = region;
    // Written before the daemon is asked, so a failed write leaves its client untouched.
    if (write_p2p_info(KXDB_PATH, &info) != 0)
        return -1;
    page_exchange(on_network_ipc_callback, REQ_DISABLE_P2P, &info, sizeof info, PAGE_TEXT_ERROR);
    return 0;
}

// These are the daemon's codes, not the P2P_TEST_ results: 2 is ERR_NOTFOUND here but a refusal
// there. Codes without a case, such as 1 or 4, come out as ERR_UNKNOWN.
static const char *p2p_result_text(int result)
{
    switch (result) {
    case 0:
        return "ERR_OK";
    case 2:
        return "ERR_NOTFOUND";
    case 3:
        return "ERR_NETWORK";
    case 5:
        return "ERR_MAC_FORMAT";
    case 6:
        return "ERR_AUTH_FAILED";
    case 7:
        return "ERR_NO_UUID";
    default:
        return "ERR_UNKNOWN";
    }
}

void on_enable_p2p_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload,
                               [](int32_t result) { reply_text(p2p_result_text(result)); });
}

void on_disable_p2p_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload,
                               [](int32_t result) { reply_ok_or(result == 0, "ERR"); });
}

int on_cgi_p2p_unbind_device(char *)
{
    page_exchange(on_network_ipc_callback, REQ_P2P_UNBIND, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// Any answer of the daemon counts as unbound.
void on_cgi_p2p_unbind_device_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t) { reply_int("res", 0); });
}

// The first IPv4 address of the P2P server `host` (the "p2p_server"
// setting) as text; false when none is set or it does not resolve.
static bool p2p_server_address(const char *host, char *address, size_t size)
{
    if (host[0] == '\0')
        return false;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    // Limits the lookup to IPv4, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    // The text must be made before freeaddrinfo, since the address still points into the list.
    const bool ok = inet_ntop(AF_INET, &a->sin_addr, address, static_cast<socklen_t>(size)) != nullptr;
    freeaddrinfo(found);
    return ok;
}

// False when a text of the body is refused or the recorder's identity
// cannot be read.
static bool p2p_test_body_fill(json_object *req, p2p_test_body &body)
{
    memset(&body, 0, sizeof body);
    if (on_cgi_get_string_from_json(req, "deviceName", body.deviceName, sizeof body.deviceName) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(req, "sn", body.sn, sizeof body.sn) == CGI_TEXT_REFUSED)
        return false;
    // Room for 17 characters and the NUL. Both buffers are needed for the call, but only the first
    // address goes into the body.
    char eth0[18] = "";
    char eth1[18] = "";
    get_mac_addr(eth0, eth1);
    snprintf(body.mac, sizeof body.mac, "%s", eth0);
    p2p_info info;
    memset(&info, 0, sizeof info);
    if (kxdb_cleared_if_absent(read_p2p_info(KXDB_PATH, &info)) != 0)
        return false;
    // The lengths are those of the body's fields, so each identity in p2p_info must be at least as
    // large as its counterpart there.
    memcpy(body.identity1, info.identity1, sizeof body.identity1);
    memcpy(body.identity2, info.identity2, sizeof body.identity2);
    memcpy(body.identity3, info.identity3, sizeof body.identity3);
    memcpy(body.identity4, info.identity4, sizeof body.identity4);
    return true;
}

// The exchange over a connected socket; the test's result.
static int p2p_test_exchange(int sock, const p2p_test_body &body)
{
    // The key has to be in place before the first p2p_send; when the file cannot be made, the
    // socket is not used at all.
    if (p2p_create_keyfile() != 0 || p2p_cli_switch_keyfile(sock) != 0)
        return P2P_TEST_KEY;
    p2p_test_header header;
    memset(&header, 0, sizeof header);
    header.kind = 2;
    // The announced length comes from rsa_cal_ensize, as does the receive length of the answer
    // header below; it is not the plain size of the body.
    header.size = rsa_cal_ensize(P2P_TEST_BODY_SIZE);
    header.one = 1;
    unsigned char work[P2P_WORK_SIZE];
    // The p2p_recv calls below pass sizeof work as the limit of this buffer too, so the two must
    // stay the same size.
    unsigned char plain[P2P_WORK_SIZE];
    if (p2p_send(sock, &header, sizeof header, work, sizeof work) < 0 ||
        p2p_send(sock, &body, sizeof body, work, sizeof work) < 0)
        return P2P_TEST_NETWORK;
    // Asks for the length of one header only, so that the text following it is left for the second
    // receive.
    const int got = p2p_recv(sock, work, rsa_cal_ensize(sizeof header), plain, sizeof work);
    // The cast keeps the comparison signed: a result of -1 would otherwise turn into a huge
    // unsigned number and pass as long enough.
    if (got < static_cast<int>(sizeof header))
        return P2P_TEST_NETWORK;
    p2p_test_header answer;
    memcpy(&answer, plain, sizeof answer);
    if (answer.status == 2)
        return P2P_TEST_REFUSED;
    // Only status 0 is followed by a text. Any other value that gets here, such as 1, ends the
    // test as OK without a second receive or a notice to the daemon.
    if (answer.status != 0)
        return P2P_TEST_OK;
    // Clears the header's bytes, which would otherwise show up behind a shorter text.
    memset(plain, 0, sizeof plain);
    if (p2p_recv(sock, work, sizeof work, plain, sizeof work) < 0)
        return P2P_TEST_NETWORK;
    // The copy leaves out the last byte, which stays zero from the initialiser and ends the text
    // for strlen. P2P_TEST_ANSWER_TEXT may not exceed P2P_WORK_SIZE by more than that byte.
    char text[P2P_TEST_ANSWER_TEXT] = "";
    memcpy(text, plain, sizeof text - 1);
    // The length leaves out the NUL: a text of 5 characters goes out as 5 bytes.
    page_notify(on_network_ipc_callback, REQ_ENABLE_P2P, text, static_cast<int>(strlen(text)));
    return P2P_TEST_OK;
}

int on_test_p2p(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    p2p_test_body body;
    char host[256];
    if (!p2p_test_body_fill(obj.get(), body) ||
        !page_param_text_or_reply("p2p_server", host, sizeof host, "", PAGE_NO_ANSWER))
        return -1;
    // A failed connection is a result and not an error of the handler: the page gets the bare
    // number, here "3", and the handler returns 0.
    int result = P2P_TEST_NETWORK;
    int sock = -1;
    char address[INET_ADDRSTRLEN] = "";
    if (socket_create(AF_INET, SOCK_STREAM, 0, &sock) == 0) {
        // The lookup has to come first because it fills the address that the connect uses.
        if (p2p_server_address(host, address, sizeof address) &&
            socket_connect(sock, address, P2P_TEST_PORT) == 0)
            result = p2p_test_exchange(sock, body);
        socket_destroy(sock);
    }
    char text[16];
    snprintf(text, sizeof text, "%d", result);
    reply_text(text);
    return 0;
}
