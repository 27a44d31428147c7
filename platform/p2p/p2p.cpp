// The P2P client: TCP sockets with time-outs and keyed messages.
#include "p2p.h"

#include "kxcipher.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// Moves size-prefixed, XOR-keyed frames over TCP sockets. One process-wide client key is drawn
// first; the switch call sends it and files a copy in g_keys under the socket number, while the
// accepting end reads it and files it likewise. Sending and receiving look the key up there and
// fail without one, so the key exchange must come before the first frame. Destroying the socket
// drops its key.
static constexpr int kBlock = 128;
static constexpr int kBlockData = 117;
static constexpr char kKeyMagic[4] = {'K', 'X', 'P', '2'};

namespace {
using Key = std::array<unsigned char, P2P_KEY_BYTES>;
} // namespace

static Key g_client_key;
static bool g_client_key_ready = false;
// The key of each connection, by socket.
static std::map<int, Key> g_keys;

static bool send_all(int sock, const unsigned char *data, size_t length)
{
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would by default end the process.
        const ssize_t n = send(sock, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

static bool recv_all(int sock, unsigned char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = recv(sock, data, length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the peer closed, and a time-out comes back as -1; either way the bytes read so
        // far are given up.
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// XOR undoes itself, so this one routine serves both directions. It starts at key byte 0 on each
// call, so both ends must apply it to a whole frame.
static void apply_key(const Key &key, unsigned char *data, int length)
{
    for (int i = 0; i < length; ++i)
        data[i] ^= key[static_cast<size_t>(i) % key.size()];
}

int socket_create(int domain, int type, int protocol, int *sock)
{
    if (!sock)
        return -1;
    const int fd = socket(domain, type, protocol);
    if (fd < 0)
        return -1;
    timeval limit;
    limit.tv_sec = P2P_TIMEOUT_SECONDS;
    limit.tv_usec = 0;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        close(fd);
        return -1;
    }
    *sock = fd;
    return 0;
}

int socket_connect(int sock, const char *address, int port)
{
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (!address || port <= 0 || port > 65535 || inet_pton(AF_INET, address, &a.sin_addr) != 1)
        return -1;
    return connect(sock, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 ? 0 : -1;
}

void socket_destroy(int sock)
{
    // The kernel reuses descriptor numbers, so an entry left behind would put a later connection
    // under the old key.
    g_keys.erase(sock);
    if (sock >= 0)
        close(sock);
}

int p2p_create_keyfile()
{
    if (getrandom(g_client_key.data(), g_client_key.size(), 0) != static_cast<ssize_t>(g_client_key.size()))
        return -1;
    g_client_key_ready = true;
    return 0;
}

int p2p_cli_switch_keyfile(int sock)
{
    if (!g_client_key_ready)
        return -1;
    unsigned char frame[sizeof kKeyMagic + P2P_KEY_BYTES];
    memcpy(frame, kKeyMagic, sizeof kKeyMagic);
    memcpy(frame + sizeof kKeyMagic, g_client_key.data(), P2P_KEY_BYTES);
    if (!send_all(sock, frame, sizeof frame))
        return -1;
    // Filed only after the whole key went out, so a failed switch does not change this socket's
    // entry.
    g_keys[sock] = g_client_key;
    return 0;
}

int p2p_srv_take_key(int sock)
{
    unsigned char frame[sizeof kKeyMagic + P2P_KEY_BYTES];
    if (!recv_all(sock, frame, sizeof frame) || memcmp(frame, kKeyMagic, sizeof kKeyMagic) != 0)
        return -1;
    Key key;
    memcpy(key.data(), frame + sizeof kKeyMagic, P2P_KEY_BYTES);
    g_keys[sock] = key;
    return 0;
}

// 200 plain bytes become two blocks with counts 117 and 83, and the return value is 256: the 4
// size bytes are not counted.
int p2p_send(int sock, const void *data, int length, unsigned char *work, int work_size)
{
    const auto key = g_keys.find(sock);
    const int size = rsa_cal_ensize(length);
    if (key == g_keys.end() || !data || !work || size == 0 || size > work_size)
        return -1;
    const unsigned char *plain = static_cast<const unsigned char *>(data);
    // Clears leftovers in `work`, which would otherwise go out in the unused tail of a block.
    memset(work, 0, static_cast<size_t>(size));
    for (int at = 0, block = 0; at < length; at += kBlockData, block += kBlock) {
        const int n = length - at < kBlockData ? length - at : kBlockData;
        work[block] = static_cast<unsigned char>(n);
        memcpy(work + block + 1, plain + at, static_cast<size_t>(n));
    }
    apply_key(key->second, work, size);
    const uint32_t wire = htole32(static_cast<uint32_t>(size));
    if (!send_all(sock, reinterpret_cast<const unsigned char *>(&wire), sizeof wire) ||
        !send_all(sock, work, static_cast<size_t>(size)))
        return -1;
    return size;
}

int p2p_recv(int sock, unsigned char *work, int length, unsigned char *out, int work_size)
{
    const auto key = g_keys.find(sock);
    uint32_t wire = 0;
    if (key == g_keys.end() || !work || !out ||
        !recv_all(sock, reinterpret_cast<unsigned char *>(&wire), sizeof wire))
        return -1;
    const uint32_t size = le32toh(wire);
    // The size is checked before the body is read into `work`, so a refused size leaves the body
    // unread in the stream.
    if (size == 0 || size % kBlock != 0 || size > static_cast<uint32_t>(length) ||
        size > static_cast<uint32_t>(work_size) || !recv_all(sock, work, size))
        return -1;
    apply_key(key->second, work, static_cast<int>(size));
    int plain = 0;
    for (uint32_t block = 0; block < size; block += kBlock) {
        const int n = work[block];
        // A count byte can hold up to 255; a wrong key can produce one over 117, which would copy
        // past the block's data.
        if (n > kBlockData || plain + n > length)
            return -1;
        memcpy(out + plain, work + block + 1, static_cast<size_t>(n));
        plain += n;
    }
    return plain;
}
