// Shared pieces of the network page tests: a local port held open, and the
// text of a fixed payload.
#pragma once

#include "daemon_harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// A TCP port that this process listens on, on every address, while it lives.
class HeldPort {
public:
    HeldPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t len = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            listen(fd_, 1) != 0 || getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            ADD_FAILURE() << "no port to hold";
        port_ = ntohs(a.sin_port);
    }
    ~HeldPort()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    HeldPort(const HeldPort &) = delete;
    HeldPort &operator=(const HeldPort &) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A payload as text, cut at its first NUL.
inline std::string payload_text(const Bytes &payload)
{
    std::string s(payload.begin(), payload.end());
    return s.substr(0, s.find('\0'));
}
