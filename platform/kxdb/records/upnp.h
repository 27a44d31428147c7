// The UPnP port mapping: one record, stored and applied by the core daemon.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds the mapping's switch and type, then a port and a status for HTTP and for RTSP, at fixed
// offsets.
struct upnp {
    int32_t enable;
    int32_t type;
    // Covers bytes 8 to 135 and keeps the port and status pairs at 136 and 144.
    uint8_t reserved[128];
    int32_t external_http_port;
    int32_t http_status;
    int32_t external_rtsp_port;
    int32_t rtsp_status;
};

static_assert(sizeof(upnp) == 152, "upnp layout");
static_assert(offsetof(upnp, enable) == 0, "upnp layout");
static_assert(offsetof(upnp, type) == 4, "upnp layout");
static_assert(offsetof(upnp, external_http_port) == 136, "upnp layout");
static_assert(offsetof(upnp, http_status) == 140, "upnp layout");
static_assert(offsetof(upnp, external_rtsp_port) == 144, "upnp layout");
static_assert(offsetof(upnp, rtsp_status) == 148, "upnp layout");
