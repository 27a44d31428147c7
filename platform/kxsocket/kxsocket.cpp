// The link to the core daemon: frames over the local socket and the reader of replies.
#include "kxsocket.h"

#include "sysroot.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <endian.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
struct Link {
    kx_sock_callback callback = nullptr;
    std::string path;   // rooted socket path
    int fd = -1;
    uint32_t seq = 0;
    std::atomic<bool> stopping{false};
    std::thread reader;

    ~Link() { disconnect(); }

    void read_replies()
    {
        for (;;) {
            // A buffer of exactly the payload's size for each frame, so that a
            // printer reading past it shows under the sanitizers.
            uint32_t header[KX_HDR_WORDS];
            std::vector<unsigned char> payload;
            if (kx_frame_read(fd, header, payload) != 1)
                break;
            // A reply that arrives while the link closes is no longer wanted.
            if (stopping.load())
                break;
            if (header[KX_HDR_KIND] != KX_KIND_REPLY || !callback)
                continue;
            callback(0, header, payload.empty() ? nullptr : payload.data());
        }
    }

    bool connect_now()
    {
        if (path.empty())
            return false;
        sockaddr_un addr;
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path)
            return false;
        memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        int rc;
        do {
            rc = connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            close(s);
            return false;
        }
        fd = s;
        stopping.store(false);
        reader = std::thread([this] { read_replies(); });
        return true;
    }

    // Wakes the reader (a shut-down socket ends its read), waits for it, so
    // that no callback of this link runs afterwards, and closes the socket.
    void disconnect()
    {
        if (fd < 0)
            return;
        stopping.store(true);
        shutdown(fd, SHUT_RDWR);
        if (reader.joinable())
            reader.join();
        close(fd);
        fd = -1;
    }
};
} // namespace

// The links of this thread, newest last.
static thread_local std::vector<std::unique_ptr<Link>> t_links;

static bool io_full(int fd, struct iovec *iov, int count)
{
    while (count > 0) {
        msghdr msg;
        memset(&msg, 0, sizeof msg);
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(count);
        ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= iov->iov_len) {
            done -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char *>(iov->iov_base) + done;
            iov->iov_len -= done;
        }
    }
    return true;
}

// 1 when all `size` bytes were read, 0 at the end of the stream before the
// first byte, -1 otherwise.
static int read_full(int fd, void *buf, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = recv(fd, static_cast<char *>(buf) + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return (n == 0 && got == 0) ? 0 : -1;
        got += static_cast<size_t>(n);
    }
    return 1;
}

int kx_frame_read(int fd, uint32_t *header, std::vector<unsigned char> &payload)
{
    uint32_t raw[KX_HDR_WORDS];
    int rc = read_full(fd, raw, sizeof raw);
    if (rc <= 0)
        return rc;
    for (int i = 0; i < KX_HDR_WORDS; ++i)
        header[i] = le32toh(raw[i]);
    if (header[KX_HDR_MAGIC] != KX_SOCK_MAGIC || header[KX_HDR_LEN] > KX_SOCK_MAX_PAYLOAD)
        return -1;
    payload.assign(header[KX_HDR_LEN], 0);
    if (!payload.empty() && read_full(fd, payload.data(), payload.size()) != 1)
        return -1;
    return 1;
}

int kx_frame_write(int fd, uint32_t kind, uint32_t seq, uint32_t code, uint32_t flags,
                   const void *data, uint32_t size)
{
    if (fd < 0 || size > KX_SOCK_MAX_PAYLOAD || (size > 0 && !data))
        return -1;
    uint32_t header[KX_HDR_WORDS] = {0};
    header[KX_HDR_MAGIC] = htole32(KX_SOCK_MAGIC);
    header[KX_HDR_KIND] = htole32(kind);
    header[KX_HDR_SEQ] = htole32(seq);
    header[KX_HDR_CODE] = htole32(code);
    header[KX_HDR_FLAGS] = htole32(flags);
    header[KX_HDR_LEN] = htole32(size);
    struct iovec iov[2];
    iov[0].iov_base = header;
    iov[0].iov_len = sizeof header;
    iov[1].iov_base = const_cast<void *>(data);
    iov[1].iov_len = size;
    return io_full(fd, iov, size > 0 ? 2 : 1) ? 0 : -1;
}

int kx_sock_init(kx_sock_callback callback, int a, int b, const char *path)
{
    (void)a;
    (void)b;
    auto link = std::make_unique<Link>();
    link->callback = callback;
    if (path)
        link->path = sysroot_path(path);
    bool connected = link->connect_now();
    t_links.push_back(std::move(link));
    return connected ? 0 : -1;
}

int kx_sock_send_msg(int type, int code, const void *data, int size, uint64_t flags)
{
    if (t_links.empty() || size < 0 || static_cast<uint32_t>(size) > KX_SOCK_MAX_PAYLOAD ||
        (size > 0 && !data))
        return -1;
    Link &link = *t_links.back();
    if (link.fd < 0 && !link.connect_now())
        return -1;
    if (kx_frame_write(link.fd, static_cast<uint32_t>(type), ++link.seq, static_cast<uint32_t>(code),
                       static_cast<uint32_t>(flags), data, static_cast<uint32_t>(size)) != 0) {
        // The daemon went away: the next try connects afresh.
        link.disconnect();
        return -1;
    }
    return 0;
}

int kx_sock_uninit(int a)
{
    (void)a;
    if (t_links.empty())
        return -1;
    t_links.pop_back();
    return 0;
}
