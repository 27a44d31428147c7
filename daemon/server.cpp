// The stand-in's server: the socket, one connection per client, requests and replies.
#include "server.h"

#include "daemon_defaults.h"
#include "keep.h"
#include "kxsocket.h"
#include "sysroot.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <endian.h>
#include <list>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
// What to send for one request: frames, each after an optional pause.
struct Outgoing {
    int delay_ms;
    uint32_t seq;
    daemon_frame frame;
};

// Set once when the daemon stops; wakes every scripted pause.
struct StopSignal {
    std::mutex mutex;
    std::condition_variable cv;
    bool stopping = false;

    void pause(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
    void raise()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        cv.notify_all();
    }
};

class Connection {
public:
    Connection(int fd, StopSignal &stop) : fd_(fd), stop_(stop)
    {
        sender_ = std::thread([this] { send_loop(); });
    }
    ~Connection()
    {
        finish();
        sender_.join();
        close(fd_);
    }

    int fd() const { return fd_; }
    bool at_end() const { return at_end_; }

    // Reads what has arrived without blocking and hands every whole frame to
    // `take`. At the end of the stream, or on a broken frame, reading stops.
    template <typename Take>
    void read_available(Take take)
    {
        if (at_end_)
            return;
        unsigned char buf[65536];
        for (;;) {
            ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                at_end_ = true;
                break;
            }
            input_.insert(input_.end(), buf, buf + n);
        }
        while (!broken_ && input_.size() >= KX_HDR_WORDS * 4) {
            uint32_t header[KX_HDR_WORDS];
            memcpy(header, input_.data(), sizeof header);
            for (uint32_t &w : header)
                w = le32toh(w);
            if (header[KX_HDR_MAGIC] != KX_SOCK_MAGIC || header[KX_HDR_KIND] != KX_KIND_REQUEST ||
                header[KX_HDR_LEN] > KX_SOCK_MAX_PAYLOAD) {
                broken_ = true;
                break;
            }
            size_t total = sizeof header + header[KX_HDR_LEN];
            if (input_.size() < total)
                break;
            std::vector<unsigned char> payload(input_.data() + sizeof header, input_.data() + total);
            // total is bounded by KX_SOCK_MAX_PAYLOAD above.
            input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(total));
            take(header, payload);
        }
        if (broken_) {
            at_end_ = true;
            input_.clear();
        }
    }

    void queue(std::vector<Outgoing> frames)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Outgoing &o : frames)
            queue_.push_back(std::move(o));
        cv_.notify_one();
    }

    // True once the client has closed and every answer has gone out.
    bool done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return at_end_ && queue_.empty() && !sending_;
    }

private:
    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        cv_.notify_one();
    }

    void send_loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return finished_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            Outgoing o = std::move(queue_.front());
            queue_.pop_front();
            sending_ = true;
            lock.unlock();
            if (o.delay_ms > 0)
                stop_.pause(o.delay_ms);
            // A client that has gone away no longer gets its answer.
            bool sent = write_frame(o.seq, o.frame);
            for (daemon_frame next{0, {}}; sent && o.frame.stream && o.frame.stream(next);)
                sent = write_frame(o.seq, next);
            lock.lock();
            sending_ = false;
        }
    }

    bool write_frame(uint32_t seq, const daemon_frame &f)
    {
        return kx_frame_write(fd_, KX_KIND_REPLY, seq, f.code, 0, f.payload.data(),
                              static_cast<uint32_t>(f.payload.size())) == 0;
    }

    const int fd_;
    StopSignal &stop_;
    std::vector<unsigned char> input_;   // read by the reading thread only
    bool at_end_ = false;
    bool broken_ = false;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Outgoing> queue_;
    bool sending_ = false;
    bool finished_ = false;
    std::thread sender_;
};

class Server {
public:
    Server(const daemon_script &script, daemon_journal &journal) : script_(script), journal_(journal) {}
    int run(int stop_fd);

private:
    bool listen_on(const std::string &path);
    void accept_waiting();
    void read_all();
    std::vector<Outgoing> answer(uint32_t seq, uint32_t code, const std::vector<unsigned char> &payload);

    const daemon_script &script_;
    daemon_journal &journal_;
    keep_store kept_;   // used by the reading thread only
    int listen_fd_ = -1;
    StopSignal stop_;
    std::list<std::unique_ptr<Connection>> connections_;   // in the order accepted
};
} // namespace

static bool socket_address(const std::string &path, sockaddr_un &addr)
{
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when a daemon already answers on `addr`.
static bool someone_listens(const sockaddr_un &addr)
{
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    bool live = connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    close(s);
    return live;
}

bool Server::listen_on(const std::string &path)
{
    sockaddr_un addr;
    if (!socket_address(path, addr)) {
        fprintf(stderr, "coredaemon: socket path too long: %s\n", path.c_str());
        return false;
    }
    for (std::string::size_type i = 1; i < path.size(); ++i) {
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    }
    if (someone_listens(addr)) {
        fprintf(stderr, "coredaemon: a daemon already listens on %s\n", path.c_str());
        return false;
    }
    // A socket left behind by a daemon that ended without cleaning up.
    unlink(path.c_str());
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 ||
        listen(listen_fd_, 128) < 0) {
        fprintf(stderr, "coredaemon: cannot listen on %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    return true;
}

std::vector<Outgoing> Server::answer(uint32_t seq, uint32_t code, const std::vector<unsigned char> &payload)
{
    std::vector<Outgoing> out;
    auto scripted = script_.find(static_cast<int>(code));
    if (scripted != script_.end()) {
        for (const script_reply &r : scripted->second) {
            if (r.silent)
                continue;
            for (int i = 0; i < r.frames; ++i)
                out.push_back(Outgoing{i == 0 ? r.delay_ms : 0, seq, daemon_frame{r.reply_code, r.payload}});
        }
        return out;
    }
    kept_.take(static_cast<int>(code), payload);
    if (daemon_handler handler = daemon_default_find(static_cast<int>(code))) {
        std::vector<daemon_frame> replies;
        handler(daemon_request{code, payload}, replies);
        for (daemon_frame &f : replies) {
            if (f.code == static_cast<uint32_t>(req_reply_code(static_cast<int>(code))))
                kept_.answer(static_cast<int>(code), payload, f.payload);
            const int delay = f.delay_ms;
            out.push_back(Outgoing{delay, seq, std::move(f)});
        }
    }
    return out;
}

// Clients are accepted in the order they connected.
void Server::accept_waiting()
{
    int fd;
    while ((fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
        connections_.push_back(std::make_unique<Connection>(fd, stop_));
}

// Every connection in the order accepted: what a client sent on an earlier
// connection was there before its later connection existed, so it is taken
// first.
void Server::read_all()
{
    for (auto &c : connections_) {
        Connection *conn = c.get();
        conn->read_available([&](const uint32_t *header, const std::vector<unsigned char> &payload) {
            journal_.append(header[KX_HDR_CODE], header[KX_HDR_FLAGS], payload);
            conn->queue(answer(header[KX_HDR_SEQ], header[KX_HDR_CODE], payload));
        });
    }
    for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->done())
            it = connections_.erase(it);
        else
            ++it;
    }
}

int Server::run(int stop_fd)
{
    const std::string path = sysroot_path("/var/run/kxsocket");
    if (!listen_on(path)) {
        if (listen_fd_ >= 0)
            close(listen_fd_);
        return 1;
    }
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{listen_fd_, POLLIN, 0}, {stop_fd, POLLIN, 0}});
        for (auto &c : connections_) {
            if (!c->at_end())
                fds.push_back({c->fd(), POLLIN, 0});
        }
        // Finished senders are collected at the next event, or within a second.
        int n = poll(fds.data(), fds.size(), 1000);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && fds[1].revents)
            break;
        accept_waiting();
        read_all();
    }
    // Clients whose connect has gone through are served like the others.
    accept_waiting();
    close(listen_fd_);
    unlink(path.c_str());
    read_all();
    stop_.raise();
    connections_.clear();   // each sends what it still has, then closes
    return 0;
}

int run_daemon_server(const daemon_script &script, daemon_journal &journal, int stop_fd)
{
    Server server(script, journal);
    return server.run(stop_fd);
}
