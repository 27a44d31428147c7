// The accounts' notices and the e-mail link: nothing to reload here, and
// every e-mail link is answered 0, which sends the browser to the login page.
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstdint>

static void on_users_changed(const daemon_request &, std::vector<daemon_frame> &)
{
}

static const daemon_default users_defaults[] = {
    {REQ_USERS_CHANGED, on_users_changed},
    {REQ_LOGIN_FROM_MAIL, daemon_confirm},
};
COREDAEMON_DEFAULTS(users, users_defaults)
