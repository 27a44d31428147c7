// Video content analysis: every channel's camera supports it, of kind 2.
#include "daemon_defaults.h"
#include "req_codes.h"
#include "vca_support_records.h"

#include <cstring>

static void on_get_vca_support(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_support_reply r;
    memset(&r, 0, sizeof r);
    r.support = 1;
    r.type = 2;
    daemon_put(replies, req, r);
}

static const daemon_default vca_support_defaults[] = {
    {REQ_GET_VCA_SUPPORT, on_get_vca_support},
};

COREDAEMON_DEFAULTS(vca_support, vca_support_defaults)
