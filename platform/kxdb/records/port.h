// The recorder's service ports, its SSH switch and the host name of the
// e-mail links: one record.
#pragma once

#include <cstddef>
#include <cstdint>

struct port {
    int32_t enableSsh;     // 0 or 1
    int32_t sshPort;
    int32_t httpPort;
    int32_t rtspPort;
    int32_t servicePort;   // the client protocol's port
    char hostName[256];    // host name of the e-mail links
    int32_t enableHostName;
    int32_t httpsPort;
    int32_t reserved;
};

static_assert(sizeof(port) == 288, "port layout");
static_assert(offsetof(port, enableSsh) == 0, "port layout");
static_assert(offsetof(port, sshPort) == 4, "port layout");
static_assert(offsetof(port, httpPort) == 8, "port layout");
static_assert(offsetof(port, rtspPort) == 12, "port layout");
static_assert(offsetof(port, servicePort) == 16, "port layout");
static_assert(offsetof(port, hostName) == 20, "port layout");
static_assert(offsetof(port, enableHostName) == 276, "port layout");
static_assert(offsetof(port, httpsPort) == 280, "port layout");
static_assert(offsetof(port, reserved) == 284, "port layout");
