// The e-mail login link: its cookies, redirect and the answers it refuses with.
#include "daemon_harness.h"
#include "req_codes.h"
#include "text_shape.h"
#include "user_fixture.h"

#include <gtest/gtest.h>

namespace {

// Follows an e-mail login link through the CGI: the query text goes to a scripted or built-in
// daemon, and its integer answer decides what the browser gets. An answer of 0 gives five cookies
// and a redirect to the login page, another number a redirect to the home page, and no usable
// answer an error text. The expiry date changes with each run, so accepted replies are compared by
// shape. The journal shows what text was sent on.
const char kExpires[] = "{upper}{lower*2}, {digit*2}-{upper}{lower*2}-{digit*4} {digit*2}:{digit*2}:{digit*2} GMT";

// The shape of the five cookie lines and the redirect to the login page, with
// `domain` (none when empty).
std::string login_page_reply(const std::string &domain)
{
    std::string d = domain.empty() ? "" : "; domain=" + domain;
    std::string shape;
    // The same domain and expiry go on every cookie, and the order of the lines is part of the
    // expected shape.
    for (const char *c : {"userName=temp", "userType=2", "permission=0", "sessionId=0",
                          "language=en-US"})
        shape += std::string("Set-Cookie: ") + c + d + "; expires=" + kExpires + "; path=/\r\n";
    return shape + "Location: ../../html/index.html\r\n\r\n";
}

CgiRequest mail_link(const std::string &query, const std::string &host = "192.168.1.10")
{
    CgiRequest r = get_request("/1018", "", query);
    r.host = host;
    return r;
}

TEST(MailLogin, AcceptedLinkSetsTheCookiesBeforeTheRedirect)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_LOGIN_FROM_MAIL, record_bytes(int32_t(0)))));
    CgiResult r = cgi_run(root, mail_link("id=5&key=abc", "nvr-1.example.com:8080"));
    EXPECT_TRUE(matches_shape(r.out, login_page_reply("nvr-1.example.com"))) << r.out;
    daemon.stop();
    auto journal = daemon.journal();
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(REQ_LOGIN_FROM_MAIL, journal[0].code);
    // The daemon gets a fixed block of 256 bytes: the 12 characters of the query, then zeros.
    Bytes want(256, 0);
    memcpy(want.data(), "id=5&key=abc", 12);
    EXPECT_EQ(want, journal[0].payload);
}

TEST(MailLogin, CookieDomainOnlyFromAPlainHostName)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());   // the built-in answer: 0
    // A port is dropped and the name is cut to 49 characters. The row of 49 b's still counts as
    // plain because its underscore lies past the cut, while bad_host, bracketed IPv6 addresses and
    // names with a semicolon or line break give no domain. The login itself is accepted in all
    // rows.
    struct Case {
        std::string host, domain;
    } cases[] = {
        {"192.168.1.10", "192.168.1.10"},
        {"Nvr.Example-1.com:443", "Nvr.Example-1.com"},
        {std::string(60, 'a'), std::string(49, 'a')},
        {std::string(49, 'b') + "_:80", std::string(49, 'b')},
        {"[::1]:8080", ""},
        {"[fe80::1]", ""},
        {"bad_host", ""},
        {"evil.com;path=/x", ""},
        {"evil.com\r\nSet-Cookie: a=b", ""},
        {"", ""},
        {":8080", ""},
    };
    for (const Case &c : cases) {
        CgiResult r = cgi_run(root, mail_link("x", c.host));
        EXPECT_TRUE(matches_shape(r.out, login_page_reply(c.domain))) << c.host << "\n" << r.out;
    }
}

TEST(MailLogin, OtherAnswersAndNone)
{
    // The whole output is this one line, so no cookie is set for answers other than 0.
    const std::string home = "Location: ../../html/home.html\r\n\r\n";
    const std::string error = "Content-type: text/plain\r\n\r\nCGI ERROR";
    struct Case {
        DaemonScript script;
        std::string out;
    } cases[] = {
        {DaemonScript().reply(REQ_LOGIN_FROM_MAIL, record_bytes(int32_t(1))), home},
        {DaemonScript().reply(REQ_LOGIN_FROM_MAIL, record_bytes(int32_t(-3))), home},
        // A reply shorter than its one integer is no reply; nor is none at all.
        {DaemonScript().reply(REQ_LOGIN_FROM_MAIL, Bytes{0, 0}), error},
        {DaemonScript().silent(REQ_LOGIN_FROM_MAIL), error},
    };
    // A fresh root and daemon per case keep one script from answering the next.
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        ASSERT_TRUE(daemon.start(c.script));
        EXPECT_EQ(c.out, cgi_run(root, mail_link("a")).out);
    }
}

TEST(MailLogin, LinkTextGoesOutCut)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());
    // No link text: nothing is asked and nothing answered.
    EXPECT_EQ("", cgi_run(root, mail_link("")).out);
    cgi_run(root, mail_link(std::string(300, 'q')));
    daemon.stop();
    auto journal = daemon.journal();
    // One entry for two requests shows that the empty link never reached the daemon.
    ASSERT_EQ(1u, journal.size());
    Bytes want(256, 0);
    // Of the 300 characters 255 are sent, so the last byte of the block stays 0 and ends the text.
    memset(want.data(), 'q', 255);
    EXPECT_EQ(want, journal[0].payload);
}

} // namespace
