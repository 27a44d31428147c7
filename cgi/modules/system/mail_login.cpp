// The entry of the links in alarm e-mails: the core daemon judges the link,
// the reply redirects the browser.
#include "link/cgi_ipc.h"
#include "page/page.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "request/cgi_reply.h"
#include "system/system.h"

#include <cstdint>
#include <cstring>
#include <endian.h>

#define MAIL_LINK_TEXT_LEN 256
#define MAIL_COOKIE_SECONDS 600
#define MAIL_DOMAIN_LEN 50

// The host part of HTTP_HOST (before the first ':', at most 49 characters)
// as the cookies' domain; empty unless it is made of letters, digits, '.'
// and '-', so that no other text reaches the header lines.
static void mail_cookie_domain(char (&domain)[MAIL_DOMAIN_LEN])
{
    const char *host = cgiServerAddr ? cgiServerAddr : "";
    size_t n = 0;
    while (host[n] && host[n] != ':' && n < sizeof domain - 1) {
        char c = host[n];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-';
        if (!ok) {
            domain[0] = '\0';
            return;
        }
        domain[n] = c;
        ++n;
    }
    domain[n] = '\0';
}

static void print_mail_login(uint32_t raw)
{
    if (static_cast<int32_t>(le32toh(raw)) != 0) {
        cgiHeaderLocation("../../html/home.html");
    } else {
        char domain[MAIL_DOMAIN_LEN];
        mail_cookie_domain(domain);
        static const char *const cookies[][2] = {
            {"userName", "temp"}, {"userType", "2"}, {"permission", "0"},
            {"sessionId", "0"},   {"language", "en-US"},
        };
        for (const auto &c : cookies)
            cgiHeaderCookieSetString(c[0], c[1], MAIL_COOKIE_SECONDS, "/", domain);
        cgiHeaderLocation("../../html/index.html");
    }
    if (cgiOut)
        fflush(cgiOut);
}

void on_user_login_from_mail_cb(int count, const void *payload)
{
    page_print_record<uint32_t>(count, payload, print_mail_login);
}

int on_user_login_from_mail(char *arg)
{
    if (!arg || arg[0] == '\0')
        return 0;
    char text[MAIL_LINK_TEXT_LEN];
    memset(text, 0, sizeof text);
    memcpy(text, arg, strnlen(arg, sizeof text - 1));
    page_exchange(on_system_ipc_callback, REQ_LOGIN_FROM_MAIL, text, sizeof text, PAGE_TEXT_ERROR);
    return 0;
}
