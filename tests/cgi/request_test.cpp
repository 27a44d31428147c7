// The request entry: GET and POST bodies, methods and media types, and requests not served.
#include "cgi_entry.h"
#include "request/cgi_env.h"
#include "testcgi_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Sends whole requests to testcgi and compares the reply with what its echo handler prints, then
// calls the environment reader and the text helpers directly in this process. In the black-box
// tests a table row becomes a CgiRequest, the fixture's run() supplies a live session when the row
// has no cookie, and the expected output is this header, the path line and the argument line. A
// request that is not served must end with status 0 and no output. The in-process tests share the
// environment and the cgi globals, so they set or unset a variable first and call
// cgiReadRequestEnvironment() before looking at a global.
const char kHeader[] = "Content-type: text/plain\r\n\r\n";

using CgiGet = TestCgi;

// The query reaches the handler raw except that %22 becomes a quote. %20, %41 and + stay as they
// are. %2522 stays too, because its characters are %25 followed by 22 and the sequence %22 does
// not occur in it.
TEST_F(CgiGet, OnlyTheEscapedQuoteIsDecoded)
{
    struct Case {
        std::string query, arg;
    } cases[] = {
        {"a=%22x%22&b=%20", "a=\"x\"&b=%20"},
        {"v=%2522", "v=%2522"},                 // an escaped percent sign stays
        {"p=a+b%41%22%22", "p=a+b%41\"\""},
        {"", ""},
        {std::string(2000, 'q'), std::string(1023, 'q')},   // cut to 1023 characters
    };
    for (const Case &c : cases) {
        CgiRequest req;
        req.path_info = "/6000";
        req.query = c.query;
        CgiResult r = run(req);
        EXPECT_EQ(0, r.status) << c.query;
        // The match is exact, so it also shows that a GET produces no form entry lines after the
        // argument.
        EXPECT_EQ(kHeader + echo("/6000", c.arg), r.out) << c.query;
    }
}

using CgiPost = TestCgi;

// Builds n short lines, 9 to 11 characters each for n up to 200. Two hundred of them make 2090
// characters, far below 30719, so a cut in that row can only come from the line limit.
std::string lines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\"line" + std::to_string(i) + "\",\n";
    return s;
}

// A body of either served type is passed on unchanged, so %22 survives here although a GET query
// would have it decoded. Reaching either limit drops the rest without an error: the status stays
// 0. A body of exactly 128 lines passes whole.
TEST_F(CgiPost, BodyIsCutAt30719CharactersAnd128Lines)
{
    // One line of 40000 characters keeps the line limit out of play. Index 30718 is character
    // number 30719, so a cut one earlier would lose the Z and a cut one later would let an extra
    // 'a' through.
    std::string big(40000, 'a');
    big[30718] = 'Z';   // the last character a handler sees
    struct Case {
        std::string type, body, arg;
    } cases[] = {
        {"application/json", "{\"a\":1}", "{\"a\":1}"},
        {"application/x-www-form-urlencoded", "a=%22&b=+", "a=%22&b=+"},  // raw, not decoded
        {"application/x-www-form-urlencoded", big, big.substr(0, 30719)},
        {"application/json", lines(200), lines(128)},
        {"application/json", lines(128), lines(128)},
        {"application/json", "", ""},
    };
    for (const Case &c : cases) {
        CgiRequest req;
        req.method = "POST";
        req.path_info = "/6000";
        req.content_type = c.type;
        req.body = c.body;
        CgiResult r = run(req);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(kHeader + echo("/6000", c.arg), r.out) << c.body.substr(0, 40);
    }
}

// The header declares 3 bytes for a body of 26, and the handler must still get all 26. Multipart
// uploads differ: there the declared length does bound the body.
TEST_F(CgiPost, ContentLengthIsNotConsulted)
{
    CgiRequest req;
    req.method = "POST";
    req.path_info = "/6000";
    req.content_type = "application/json";
    req.body = "{\"longer\":\"than declared\"}";
    req.content_length = "3";
    EXPECT_EQ(kHeader + echo("/6000", req.body), run(req).out);
}

using CgiMethod = TestCgi;

// Method and media type are compared without regard to case, and parameters after a semicolon are
// ignored. The type must match as a whole, so application/jsonx is refused although it begins with
// a served type. A POST without a type is refused as well.
TEST_F(CgiMethod, MethodAndMediaTypeChooseTheReader)
{
    struct Case {
        const char *method, *type;
        bool served;
    } cases[] = {
        {"post", "Application/JSON; charset=UTF-8", true},
        {"POST", "application/x-www-form-urlencoded", true},
        {"pOsT", "APPLICATION/X-WWW-FORM-URLENCODED;charset=utf-8", true},
        {"POST", "text/plain", false},
        {"POST", "application/jsonx", false},
        {"POST", "", false},
        {"PUT", "application/json", false},
        {"HEAD", "", false},
        {"DELETE", "application/json", false},
        {"OPTIONS", "", false},
        {"", "application/json", false},
    };
    for (const Case &c : cases) {
        CgiRequest req;
        req.method = c.method;
        req.path_info = "/6000";
        req.content_type = c.type;
        req.body = "{\"k\":\"v\"}";
        CgiResult r = run(req);
        EXPECT_EQ(0, r.status) << c.method << " " << c.type;
        if (c.served) {
            EXPECT_EQ(kHeader + echo("/6000", req.body), r.out) << c.method << " " << c.type;
        } else {
            EXPECT_EQ("", r.out) << c.method << " " << c.type;
            // Empty output alone would not show when the request was dropped; this shows that it
            // happened before the body was read.
            EXPECT_TRUE(r.stdin_untouched(req)) << c.method << " " << c.type;
        }
    }
}

// No media type is set here, whereas a POST without one is not served.
TEST_F(CgiMethod, GetInAnyCaseServesTheQuery)
{
    for (const char *method : {"GET", "get", "Get"}) {
        CgiRequest req;
        req.method = method;
        req.path_info = "/6000";
        req.query = "x=1";
        EXPECT_EQ(kHeader + echo("/6000", "x=1"), run(req).out) << method;
    }
}

using CgiNotServed = TestCgi;

// Every kind of request with an empty path, an unknown path or no live
// session: nothing written, status 0, and the body left unread.
TEST_F(CgiNotServed, EmptyPathUnknownPathAndRefusedSessionWriteNothing)
{
    // Both bodies are well formed, so a row that gets no reply is refused for its path or its
    // session and not for its content.
    std::string json = "{\"valid\":true}";
    std::string upload = multipart_body({file_part("file", "a.bin", "DATA")});
    struct Case {
        const char *what;
        std::string method, path, type, body, cookie;
        bool setEmptyPath;
    } cases[] = {
        {"get, no path", "GET", "", "", "", "", false},
        {"post, no path", "POST", "", "application/json", json, "", false},
        {"post, empty path", "POST", "", "application/json", json, "", true},
        {"upload, no path", "POST", "", "multipart/form-data; boundary=XyZzy42", upload, "", false},
        {"unknown path", "POST", "/9999", "application/json", json, "", false},
        {"no cookie", "GET", "/6000", "", "", "language=en", false},
        {"dead session", "POST", "/6000", "application/json", json,
         "userName=admin; sessionId=12345678901234567890123456789012", false},
        {"cookie of another name", "POST", "/6000", "application/json", json,
         "xsessionId=1; userName=admin", false},
        {"upload, no session", "POST", "/3000", "multipart/form-data; boundary=XyZzy42", upload,
         "userName=admin", false},
    };
    for (const Case &c : cases) {
        CgiRequest req;
        req.method = c.method;
        req.path_info = c.path;
        req.content_type = c.type;
        req.body = c.body;
        // The fixture replaces an empty cookie with a live session. The path rows leave it empty
        // and so fail on the path alone, while the session rows need some other cookie text to
        // stay without a session.
        req.cookie = c.cookie;
        // Adds a PATH_INFO that is set but empty, which the table keeps apart from a request that
        // names no path.
        if (c.setEmptyPath)
            req.env.emplace_back("PATH_INFO", "");
        CgiResult r = run(req);
        EXPECT_EQ(0, r.status) << c.what;
        EXPECT_EQ("", r.out) << c.what;
        EXPECT_TRUE(temporaries().empty()) << c.what;
        // Both paths are in testcgi's table as WEB_SESSION, so in these rows the session is the
        // only thing missing. The stdin check is limited to them.
        bool sessionRefused = c.path == "/6000" || c.path == "/3000";
        if (sessionRefused) {
            EXPECT_TRUE(r.stdin_untouched(req)) << c.what;   // refused before the body
        }
    }
}

// The cookie is not empty, so the fixture adds no session. The request is served because /1000 is
// entered in the table as WEB_PUBLIC.
TEST_F(CgiNotServed, LoginPathNeedsNoSession)
{
    CgiRequest req;
    req.method = "POST";
    req.path_info = "/1000";
    req.content_type = "application/json";
    req.body = "{\"userName\":\"admin\"}";
    req.cookie = "language=en";
    EXPECT_EQ(kHeader + echo("/1000", req.body), run(req).out);
}

// In-process: how the entry reads CONTENT_TYPE and CONTENT_LENGTH.
class RequestEnvironment : public ::testing::Test {
protected:
    // The environment and the globals outlive a test. The variables have to be unset first, since
    // the read that follows then brings the globals back to empty strings and 0.
    void TearDown() override
    {
        unsetenv("CONTENT_TYPE");
        unsetenv("CONTENT_LENGTH");
        cgiReadRequestEnvironment();
    }
};

// The parameter name is matched whole and in any case, so boundaryx and xboundary do not count.
// The value ends at a space but not at a semicolon, and quotes stay part of it.
TEST_F(RequestEnvironment, BoundaryIsSplitOffTheMediaType)
{
    // The text before the value is 30 characters long and CONTENT_TYPE is cut to 1023, which
    // leaves 993 of the 2000 b's. The string needs a name because the table keeps only a pointer
    // into it.
    std::string longType = "multipart/form-data; boundary=" + std::string(2000, 'b');
    struct Case {
        const char *type;   // nullptr: unset
        std::string media, boundary;
    } cases[] = {
        {"multipart/form-data; charset=x; BOUNDARY=abc def", "multipart/form-data", "abc"},
        {"multipart/form-data;boundary=----WebKit12", "multipart/form-data", "----WebKit12"},
        {"multipart/form-data; boundary=\"quoted\"", "multipart/form-data", "\"quoted\""},
        {"multipart/form-data; boundary=a;b", "multipart/form-data", "a;b"},
        {"multipart/form-data; boundaryx=1; boundary=z", "multipart/form-data", "z"},
        {"multipart/form-data; xboundary=1", "multipart/form-data", ""},
        {"application/json; charset=UTF-8", "application/json", ""},
        {"text/plain", "text/plain", ""},
        {"", "", ""},
        {nullptr, "", ""},
        {longType.c_str(), "multipart/form-data", std::string(1023 - 30, 'b')},
    };
    for (const Case &c : cases) {
        // A null row must remove the variable, or the value set by the row before it would be read
        // again.
        if (c.type)
            setenv("CONTENT_TYPE", c.type, 1);
        else
            unsetenv("CONTENT_TYPE");
        cgiReadRequestEnvironment();
        EXPECT_EQ(c.media, cgiContentType) << (c.type ? c.type : "(unset)");
        EXPECT_EQ(c.boundary, cgiMultipartBoundary) << (c.type ? c.type : "(unset)");
    }
}

// Leading blanks and a sign are accepted and reading stops at the first other character, so 12abc
// gives 12. Text without a number gives 0, and values out of range are clamped to INT_MAX or
// INT_MIN.
TEST_F(RequestEnvironment, ContentLengthIsASigned32BitDecimal)
{
    struct Case {
        const char *text;   // nullptr: unset
        int value;
    } cases[] = {
        {"42", 42},  {"  +7", 7}, {"-3", -3}, {"12abc", 12}, {"x", 0}, {"", 0},
        {nullptr, 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const Case &c : cases) {
        if (c.text)
            setenv("CONTENT_LENGTH", c.text, 1);
        else
            unsetenv("CONTENT_LENGTH");
        cgiReadRequestEnvironment();
        EXPECT_EQ(c.value, cgiContentLength) << (c.text ? c.text : "(unset)");
    }
}

// After a match the scan goes on behind it in the source, and inserted text is not searched again:
// aaaa with aa replaced by aaa gives six a's. In aaa the first pair becomes b and the single a
// left over is copied. An empty search text changes nothing.
TEST(RequestText, StrrplReplacesLeftToRightWithoutOverlaps)
{
    struct Case {
        const char *src, *oldText, *newText, *result;
    } cases[] = {
        {"a%22b%22", "%22", "\"", "a\"b\""},
        {"%2522", "%22", "\"", "%2522"},
        {"aaa", "aa", "b", "ba"},
        {"aaaa", "aa", "aaa", "aaaaaa"},
        {"xyz", "y", "long", "xlongz"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"%22", "%22", "", ""},
    };
    for (const Case &c : cases) {
        // The call passes no size, so the buffer must have room for the result; the longest here
        // is 6 characters.
        char dst[64];
        EXPECT_STREQ(c.result, strrpl(dst, c.src, c.oldText, c.newText)) << c.src;
    }
}

// The prefix test asks whether the first text begins with the second. The order therefore matters:
// "post " begins with post, but pos does not, and an empty second text is a prefix of anything.
TEST(RequestText, CaseIsIgnoredForLettersOnly)
{
    struct Case {
        const char *a, *b;
        bool same, prefix;
    } cases[] = {
        {"POST", "post", true, true},
        {"MultiPart/Form-Data", "multipart/form-data", true, true},
        {"post ", "post", false, true},
        {"pos", "post", false, false},
        {"@[", "`{", false, false},   // differ by the case bit but are not letters
        {"", "", true, true},
        {"x", "", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.same, cgiSameNoCase(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.prefix, cgiPrefixNoCase(c.a, c.b)) << c.a << " / " << c.b;
    }
}

} // namespace
