// The access check of every request: session, account, right and site, and the channel check.
#include "access/access.h"

#include "access/session_store.h"
#include "request/cgi_env.h"
#include "request/cgi_reply.h"

#include <cstdlib>
#include <cstring>
#include <string>

static user g_session_account;
static bool g_have_account = false;
// What the request's row needs, as cgiCheckSession found it (0: no row).
static web_access g_request_access = static_cast<web_access>(0);
static kxdb_unit_kind g_request_unit = kxdb_unit_kind::read;

const user *cgi_session_account()
{
    return g_have_account ? &g_session_account : nullptr;
}

bool cgi_session_is_admin()
{
    return g_have_account && g_session_account.type == 0;
}

// True when `account` holds the right `access` names (a WEB_RIGHT_* value);
// administrators hold every right, no one holds WEB_ADMIN but them.
static bool cgi_account_has_access(const user &account, web_access access)
{
    if (access == WEB_PUBLIC || access == WEB_SESSION)
        return true;
    if (account.type == 0)
        return true;
    switch (access) {
    case WEB_RIGHT_SHUTDOWN: return account.remoteShutdown != 0;
    case WEB_RIGHT_SETTINGS: return account.remoteSettings != 0;
    case WEB_RIGHT_CAMERA: return account.remoteCamera != 0;
    case WEB_RIGHT_EVENT: return account.remoteEvent != 0;
    case WEB_RIGHT_SMART_ANALYSIS: return account.remoteSmartAnalysis != 0;
    case WEB_RIGHT_STORAGE: return account.remoteStorage != 0;
    case WEB_RIGHT_LIVE_VIEW: return account.remoteLiveView != 0;
    case WEB_RIGHT_PLAYBACK: return account.remotePlayback != 0;
    case WEB_RIGHT_RETRIEVE: return account.remoteRetrieve != 0;
    default: return false;   // WEB_ADMIN, and no value at all
    }
}

bool cgi_channel_allowed(web_access right, int channel)
{
    if (cgi_session_is_admin())
        return true;
    const user *account = cgi_session_account();
    if (account && channel >= 0 && channel < 64) {
        const char *text = right == WEB_RIGHT_LIVE_VIEW ? account->remoteliveview
                                                        : account->remoteplayback;
        const size_t size = sizeof account->remoteliveview;
        if (static_cast<size_t>(channel) < strnlen(text, size) && text[channel] == '1')
            return true;
    }
    CGI_LOG("refused: the account lacks channel %d", channel);
    return false;
}

static std::string lower_text(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "scheme://host:port" in lower case, without the default port of the scheme.
static std::string site_of(const std::string &scheme, std::string authority)
{
    authority = lower_text(authority);
    const std::string tail = scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
    if (!tail.empty() && authority.size() > tail.size() &&
        authority.compare(authority.size() - tail.size(), tail.size(), tail) == 0)
        authority.erase(authority.size() - tail.size());
    return scheme + "://" + authority;
}

// The site of an Origin or Referer value: its scheme's host and port; empty
// for a value that names none ("null", a relative reference).
static std::string site_of_url(const char *url)
{
    const std::string text = url;
    const std::string::size_type sep = text.find("://");
    if (sep == std::string::npos || sep == 0)
        return "";
    const std::string scheme = lower_text(text.substr(0, sep));
    const std::string rest = text.substr(sep + 3);
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // Credentials in the authority are no part of the site.
    const std::string::size_type at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    return authority.empty() ? "" : site_of(scheme, authority);
}

static const char *env_text(const char *name)
{
    const char *v = getenv(name);
    return v ? v : "";
}

bool cgi_request_same_site()
{
    const std::string fetch_site = lower_text(env_text("HTTP_SEC_FETCH_SITE"));
    if (fetch_site == "cross-site" || fetch_site == "same-site")
        return false;
    const char *https = getenv("HTTPS");
    const std::string scheme = https && cgiSameNoCase(https, "on") ? "https" : "http";
    // Without HTTP_HOST no header can match.
    const std::string host =
        cgiServerAddr && cgiServerAddr[0] ? site_of(scheme, cgiServerAddr) : "-";
    const char *origin = getenv("HTTP_ORIGIN");
    if (origin)
        return site_of_url(origin) == host;
    const char *referer = cgiReferrer && cgiReferrer[0] ? cgiReferrer : nullptr;
    if (referer)
        return site_of_url(referer) == host;
    return true;
}

// The account of the live session the cookie names, into
// g_session_account, as long as it holds the credential the session was
// issued for and the login would accept it. Any other live session is
// ended, whoever changed its account (a page, a restore, an import); one
// whose account cannot be read is refused and kept.
static bool read_session_account()
{
    char id[64];
    char name[USER_NAME_LEN];
    char stamp[SESSION_STAMP_LEN + 1];
    if (!get_request_session_id(id, sizeof id) || session_store_user(id, name, sizeof name, stamp) != 0)
        return false;
    memset(&g_session_account, 0, sizeof g_session_account);
    const int got = read_user_by_name(KXDB_PATH, &g_session_account, name);
    if (got < 0) {
        CGI_LOG("refused: the session's account cannot be read");
        return false;
    }
    if (got != 0 || !session_store_issued_for(id, stamp, g_session_account)) {
        session_store_remove(id);
        CGI_LOG("session of a changed, removed or disabled account ended");
        return false;
    }
    g_have_account = true;
    return true;
}

static const web_res *row_in_use(const char *path)
{
    const web_res *row = FindWebRes(path);
    if (!row)
        return nullptr;
    const size_t slot = static_cast<size_t>(row - g_web_res_registry.rows);
    return g_web_res_registry.used[slot] ? row : nullptr;
}

bool cgi_request_is_public()
{
    return g_request_access == WEB_PUBLIC;
}

kxdb_unit_kind cgi_request_unit()
{
    return g_request_unit;
}

bool cgiCheckSession()
{
    g_have_account = false;
    const char *path = cgiPathInfo ? cgiPathInfo : "";
    const web_res *row = row_in_use(path);
    const web_access access = row ? web_res_access(*row) : static_cast<web_access>(0);
    g_request_access = access;
    g_request_unit = row ? web_res_unit(*row) : kxdb_unit_kind::read;
    if (access == WEB_PUBLIC)
        return true;
    if (!row || !read_session_account())
        return false;
    // Rows that only read change things too (a repaired switch, a started
    // scan): no row with a session answers another site.
    if (!cgi_request_same_site()) {
        CGI_LOG("refused %s: a request from another site", path);
        return false;
    }
    if (access == WEB_SESSION)
        return true;
    if (access == WEB_OWN_ACCOUNT || cgi_account_has_access(g_session_account, access))
        return true;
    CGI_LOG("refused %s: the account lacks the right", path);
    return false;
}
