// The network pages' requests: the clock, the default route, multicast,
// address conflicts and the per-channel access switch. This substitute
// changes nothing on the machine it runs on; it confirms each request.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "network_records.h"
#include "req_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// The manual time arrives in double quotes, as data; the substitute reads
// it and reports it instead of setting the machine's clock.
static void on_set_system_time(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    system_time_req req;
    memset(&req, 0, sizeof req);
    memcpy(&req, request.payload.data(), std::min(request.payload.size(), sizeof req));
    std::string text(req.text, strnlen(req.text, sizeof req.text));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    if (!text.empty()) {
        const char *end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
        if (end && *end == '\0')
            fprintf(stderr, "coredaemon: clock set by hand to %s\n", text.c_str());
        else
            fprintf(stderr, "coredaemon: no time in the manual clock request\n");
    }
    daemon_confirm(request, replies);
}

// The daemon owns the access switch: it stores the value it is sent.
static void on_set_ch_access(const daemon_request &request, std::vector<daemon_frame> &)
{
    int32_t access;
    if (!daemon_request_read(request, &access))
        return;
    if (set_param_int("ch_access", access) != 0)
        fprintf(stderr, "coredaemon: cannot store the access switch\n");
}

static const daemon_default network_defaults[] = {
    {REQ_SET_SYSTEM_TIME, on_set_system_time},
    {REQ_SET_DEFAULT_ROUTE, daemon_confirm},
    {REQ_SET_MULTICAST, daemon_confirm},
    {REQ_CHECK_IP_CONFLICT, daemon_confirm},
    {REQ_CHECK_IP_CONFLICT_DEV, daemon_confirm},
    {REQ_SET_CH_ACCESS, on_set_ch_access},
};
COREDAEMON_DEFAULTS(network, network_defaults)
