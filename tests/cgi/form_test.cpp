// The form decoder: fields of a query or a URL-encoded body, as the handlers read them.
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "test_root.h"
#include "text_shape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Form entries as the multipart parser leaves them.
class CgiForm : public ::testing::Test {
protected:
    void SetUp() override { root_.enter(); }
    void TearDown() override
    {
        cgiReleaseAll();
        cgiCookie = "";
        cgiOut = stdout;
        unsetenv("NVR_ROOT");
    }
    // file is separate from fileName and type, so a test can build an upload that has a temporary
    // file but no name. The list takes over the record and its strings, and the zeroed next ends
    // the walk to the tail.
    void add(const std::string &name, const std::string &value, const std::string &fileName = "",
             const std::string &type = "", const std::string &fileBytes = "", bool file = false)
    {
        cgiEntryRecord *e = static_cast<cgiEntryRecord *>(calloc(1, sizeof(cgiEntryRecord)));
        std::string temp;
        if (file) {
            temp = "/tmp/cgictest" + std::to_string(files_++);
            root_.write_file(temp, fileBytes);
        }
        e->attr = strdup(name.c_str());
        e->value = strdup(value.c_str());
        e->valueLength = static_cast<int>(file ? fileBytes.size() : value.size());
        e->fileName = strdup(fileName.c_str());
        e->contentType = strdup(type.c_str());
        e->tfileName = strdup(temp.c_str());
        cgiEntryRecord **tail = &cgiEntryList;
        while (*tail)
            tail = &(*tail)->next;
        *tail = e;
    }
    TestRoot root_;
    int files_ = 0;
};

// CR LF, LF CR and a lone CR each become one LF, so "x\r\r\ny\n\rz" reads as x, two breaks, y, one
// break, z. The NoNewlines form drops them all, which turns "\r\n" from a success into an empty
// result.
TEST_F(CgiForm, StringsWithNormalisedLineBreaks)
{
    add("t", "a\r\n\r\nb");
    add("cr", "x\r\r\ny\n\rz");
    add("empty", "");
    add("long", "abcd");
    add("breaks", "\r\n");
    // size includes the terminator: "abcd" in 3 bytes is truncated to "ab", and in 5 it just fits.
    // A missing field still yields an empty string.
    struct Case {
        const char *name;
        int size;
        cgiFormResultType r, rNoNl;
        std::string value, valueNoNl;
    } cases[] = {
        {"t", 64, cgiFormSuccess, cgiFormSuccess, "a\n\nb", "ab"},
        {"cr", 64, cgiFormSuccess, cgiFormSuccess, "x\n\ny\nz", "xyz"},
        {"empty", 64, cgiFormEmpty, cgiFormEmpty, "", ""},
        {"long", 3, cgiFormTruncated, cgiFormTruncated, "ab", "ab"},
        {"long", 5, cgiFormSuccess, cgiFormSuccess, "abcd", "abcd"},
        {"breaks", 64, cgiFormSuccess, cgiFormEmpty, "\n", ""},
        {"missing", 64, cgiFormNotFound, cgiFormNotFound, "", ""},
    };
    for (const Case &c : cases) {
        // The filler makes an unwritten or unterminated buffer differ from the expected text.
        std::vector<char> buf(static_cast<size_t>(c.size), 'j');
        EXPECT_EQ(c.r, cgiFormString(c.name, buf.data(), c.size)) << c.name;
        EXPECT_EQ(c.value, buf.data()) << c.name;
        std::fill(buf.begin(), buf.end(), 'j');
        EXPECT_EQ(c.rNoNl, cgiFormStringNoNewlines(c.name, buf.data(), c.size)) << c.name;
        EXPECT_EQ(c.valueNoNl, buf.data()) << c.name;
    }
    // The space includes the terminator, so "abcd" needs 5 and a missing field still needs 1.
    int need = 0;
    EXPECT_EQ(cgiFormSuccess, cgiFormStringSpaceNeeded("long", &need));
    EXPECT_EQ(5, need);
    EXPECT_EQ(cgiFormNotFound, cgiFormStringSpaceNeeded("missing", &need));
    EXPECT_EQ(1, need);
}

// Leading blanks, tabs and line breaks are skipped and text after the digits is ignored, so "+5x"
// is 5. An empty value is Empty, but one of blanks alone is BadType. As an integer ".5" has no
// digit before the dot and is refused, and "99999999999" stops at 2147483647.
TEST_F(CgiForm, NumbersWithDefaultsAndBounds)
{
    for (auto kv : std::vector<std::pair<const char *, const char *>>{
             {"sp", " 42"}, {"x", "x1"}, {"e", ""}, {"blank", " \t\r\n-7"}, {"plus", "+5x"},
             {"big", "12"}, {"low", "0"}, {"dot", ".5"}, {"huge", "99999999999"}, {"ws", "   "}})
        add(kv.first, kv.second);
    // A value out of bounds moves to the nearer bound, not to the default: with 1 to 10, 12 gives
    // 10 and 0 gives 1. The default of -1 is handed out as it stands, even where it lies outside
    // the bounds.
    struct IntCase {
        const char *name;
        int min, max;   // min > max: unbounded
        cgiFormResultType r;
        int value;
    } ints[] = {
        {"sp", 1, 0, cgiFormSuccess, 42},      {"x", 1, 0, cgiFormBadType, -1},
        {"e", 1, 0, cgiFormEmpty, -1},         {"missing", 1, 0, cgiFormNotFound, -1},
        {"blank", 1, 0, cgiFormSuccess, -7},   {"plus", 1, 0, cgiFormSuccess, 5},
        {"dot", 1, 0, cgiFormBadType, -1},     {"huge", 1, 0, cgiFormSuccess, 2147483647},
        {"ws", 1, 0, cgiFormBadType, -1},
        {"big", 1, 10, cgiFormConstrained, 10}, {"low", 1, 10, cgiFormConstrained, 1},
        {"sp", 1, 100, cgiFormSuccess, 42},    {"x", 1, 10, cgiFormBadType, -1},
    };
    for (const IntCase &c : ints) {
        int v = 0;
        cgiFormResultType r = c.min > c.max ? cgiFormInteger(c.name, &v, -1)
                                            : cgiFormIntegerBounded(c.name, &v, c.min, c.max, -1);
        EXPECT_EQ(c.r, r) << c.name;
        EXPECT_EQ(c.value, v) << c.name;
    }
    double d = 0;
    EXPECT_EQ(cgiFormSuccess, cgiFormDouble("dot", &d, -1));
    EXPECT_DOUBLE_EQ(0.5, d);
    EXPECT_EQ(cgiFormBadType, cgiFormDouble("x", &d, -1.5));
    EXPECT_DOUBLE_EQ(-1.5, d);
    EXPECT_EQ(cgiFormConstrained, cgiFormDoubleBounded("sp", &d, 0, 10.5, -1));
    EXPECT_DOUBLE_EQ(10.5, d);
    EXPECT_EQ(cgiFormNotFound, cgiFormDoubleBounded("missing", &d, 0, 1, 0.25));
    EXPECT_DOUBLE_EQ(0.25, d);
}

TEST_F(CgiForm, ChoicesAndMultipleEntries)
{
    add("c", "red");
    add("c", "pink");
    add("c", "blue");
    add("one", "Green");
    add("two", "green");
    const char *const colours[] = {"red", "green", "blue"};
    int idx = 0;
    EXPECT_EQ(cgiFormSuccess, cgiFormSelectSingle("two", colours, 3, &idx, 9));
    EXPECT_EQ(1, idx);
    // Choices are matched by case, so "Green" is not "green". The default 9 lies outside the array
    // and cannot be taken for a real index.
    EXPECT_EQ(cgiFormNoSuchChoice, cgiFormRadio("one", colours, 3, &idx, 9));
    EXPECT_EQ(9, idx);
    EXPECT_EQ(cgiFormNotFound, cgiFormSelectSingle("none", colours, 3, &idx, 8));
    EXPECT_EQ(8, idx);

    // Starting from 7 shows that each flag is written, to 0 where the choice was not sent.
    int flags[3] = {7, 7, 7};
    int invalid = -1;
    // One valid value is enough for success; "pink" matches no choice and only adds to invalid.
    EXPECT_EQ(cgiFormSuccess, cgiFormCheckboxMultiple("c", colours, 3, flags, &invalid));
    EXPECT_EQ(1, flags[0]);
    EXPECT_EQ(0, flags[1]);
    EXPECT_EQ(1, flags[2]);
    EXPECT_EQ(1, invalid);
    // The field is there, but its sole value "Green" is no choice, so the result is NotFound with
    // 1 invalid and the flags cleared.
    EXPECT_EQ(cgiFormNotFound, cgiFormSelectMultiple("one", colours, 3, flags, &invalid));
    EXPECT_EQ(1, invalid);
    EXPECT_EQ(0, flags[0] + flags[1] + flags[2]);

    EXPECT_EQ(cgiFormSuccess, cgiFormCheckboxSingle("one"));
    EXPECT_EQ(cgiFormNotFound, cgiFormCheckboxSingle("three"));

    char **values = nullptr;
    // The array ends with a null pointer and belongs to the caller, so the strings are copied into
    // got before it is freed.
    ASSERT_EQ(cgiFormSuccess, cgiFormStringMultiple("c", &values));
    std::vector<std::string> got;
    for (char **p = values; *p; ++p)
        got.push_back(*p);
    cgiStringArrayFree(values);
    EXPECT_EQ((std::vector<std::string>{"red", "pink", "blue"}), got);
    // A miss also hands out an array, holding just the null end, and it has to be freed like the
    // others.
    ASSERT_EQ(cgiFormNotFound, cgiFormStringMultiple("none", &values));
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(nullptr, values[0]);
    cgiStringArrayFree(values);

    char **names = nullptr;
    // A name comes once, at its first appearance: the three "c" entries give one name.
    ASSERT_EQ(cgiFormSuccess, cgiFormEntries(&names));
    got.clear();
    for (char **p = names; *p; ++p)
        got.push_back(*p);
    cgiStringArrayFree(names);
    EXPECT_EQ((std::vector<std::string>{"c", "one", "two"}), got);
}

TEST_F(CgiForm, FileFields)
{
    add("plain", "v");
    add("file", "", "D\\fake\\a.bin", "application/x-bin", std::string(1500, 'z'), true);
    add("nameless", "", "", "", "", true);
    // A size of 5 keeps four characters, "D\fa" and "appl", while the file size is still 1500. A
    // plain field is NotAFile; a file without a name has a size, 0 here, but neither name nor
    // type.
    struct Case {
        const char *name;
        int size;
        cgiFormResultType nameR, typeR, sizeR;
        std::string fileName, type;
        int bytes;
    } cases[] = {
        {"file", 64, cgiFormSuccess, cgiFormSuccess, cgiFormSuccess, "D\\fake\\a.bin", "application/x-bin", 1500},
        {"file", 5, cgiFormTruncated, cgiFormTruncated, cgiFormSuccess, "D\\fa", "appl", 1500},
        {"plain", 64, cgiFormNoFileName, cgiFormNoContentType, cgiFormNotAFile, "", "", 0},
        {"nameless", 64, cgiFormNoFileName, cgiFormNoContentType, cgiFormSuccess, "", "", 0},
        {"missing", 64, cgiFormNotFound, cgiFormNotFound, cgiFormNotFound, "", "", 0},
    };
    for (const Case &c : cases) {
        std::vector<char> buf(static_cast<size_t>(c.size), 'j');
        EXPECT_EQ(c.nameR, cgiFormFileName(c.name, buf.data(), c.size)) << c.name;
        EXPECT_EQ(c.fileName, buf.data()) << c.name;
        EXPECT_EQ(c.typeR, cgiFormFileContentType(c.name, buf.data(), c.size)) << c.name;
        EXPECT_EQ(c.type, buf.data()) << c.name;
        int bytes = -1;
        EXPECT_EQ(c.sizeR, cgiFormFileSize(c.name, &bytes)) << c.name;
        EXPECT_EQ(c.bytes, bytes) << c.name;
    }

    cgiFilePtr f = nullptr;
    ASSERT_EQ(cgiFormSuccess, cgiFormFileOpen("file", &f));
    std::string all;
    char piece[1024];
    int got = 0;
    // The 1500 bytes need more than one read into the 1024-byte buffer. The first read past the
    // end stops the loop, and one more must still say EOF with a count of 0.
    while (cgiFormFileRead(f, piece, sizeof piece, &got) == cgiFormSuccess)
        all.append(piece, static_cast<size_t>(got));
    EXPECT_EQ(cgiFormEOF, cgiFormFileRead(f, piece, sizeof piece, &got));
    EXPECT_EQ(0, got);
    EXPECT_EQ(cgiFormSuccess, cgiFormFileClose(f));
    EXPECT_EQ(std::string(1500, 'z'), all);

    // A failed open sets the handle to null, so f does not keep the stream closed above.
    EXPECT_EQ(cgiFormNotAFile, cgiFormFileOpen("plain", &f));
    EXPECT_EQ(nullptr, f);
    EXPECT_EQ(cgiFormNotFound, cgiFormFileOpen("missing", &f));
    EXPECT_EQ(cgiFormNoHandle, cgiFormFileRead(nullptr, piece, 1, &got));
    EXPECT_EQ(cgiFormNoHandle, cgiFormFileClose(nullptr));
    // "file" was the first upload added, so its bytes are in cgictest0. The entry is still listed,
    // which makes the result IO and not NotFound.
    unlink(root_.path("/tmp/cgictest0").c_str());
    EXPECT_EQ(cgiFormIO, cgiFormFileOpen("file", &f));
}

TEST_F(CgiForm, CookieLookUp)
{
    // Only a whole name matches: neither "session" nor the tail of "asessionId" finds sessionId.
    // The first '=' splits, so "k=a=b" gives "a=b". "j=" is a success with an empty value, where
    // an empty form field would be Empty, and a name with no '=' is not found.
    struct Case {
        const char *cookie, *name;
        int size;
        cgiFormResultType r;
        std::string value;
    } cases[] = {
        {"userName=a; sessionId=123", "sessionId", 64, cgiFormSuccess, "123"},
        {"userName=a; sessionId=123", "session", 64, cgiFormNotFound, ""},
        {"userName=a; sessionId=123", "userName", 64, cgiFormSuccess, "a"},
        {"userName=a; sessionId=123", "sessionId", 3, cgiFormTruncated, "12"},
        {"x=1;y=2", "y", 64, cgiFormSuccess, "2"},
        {"k=a=b; j=", "k", 64, cgiFormSuccess, "a=b"},
        {"k=a=b; j=", "j", 64, cgiFormSuccess, ""},
        {"asessionId=9;   sessionId=1", "sessionId", 64, cgiFormSuccess, "1"},
        {"sessionId", "sessionId", 64, cgiFormNotFound, ""},
        {"", "a", 64, cgiFormNotFound, ""},
    };
    for (const Case &c : cases) {
        cgiCookie = c.cookie;
        std::vector<char> buf(static_cast<size_t>(c.size), 'j');
        EXPECT_EQ(c.r, cgiCookieString(c.name, buf.data(), c.size)) << c.cookie << " " << c.name;
        EXPECT_EQ(c.value, buf.data()) << c.cookie << " " << c.name;
    }

    cgiCookie = "n=42; s=x; language=en";
    int v = 0;
    EXPECT_EQ(cgiFormSuccess, cgiCookieInteger("n", &v, -1));
    EXPECT_EQ(42, v);
    EXPECT_EQ(cgiFormNotFound, cgiCookieInteger("m", &v, -1));
    EXPECT_EQ(-1, v);
    char **names = nullptr;
    ASSERT_EQ(cgiFormSuccess, cgiCookies(&names));
    std::vector<std::string> got;
    for (char **p = names; *p; ++p)
        got.push_back(*p);
    cgiStringArrayFree(names);
    EXPECT_EQ((std::vector<std::string>{"n", "s", "language"}), got);
}

// Everything written to cgiOut by `write`.
template <typename Write>
std::string written(Write write)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    cgiOut = out;
    write();
    // The text and size of a memory stream are valid only after a flush or close, so it is closed
    // before they are read.
    fclose(out);
    cgiOut = stdout;
    // Built from the size because the output may hold nul bytes.
    std::string s(text, size);
    free(text);
    return s;
}

TEST_F(CgiForm, CookieExpiryIsInGmt)
{
    // 1767225600 is midnight GMT at the start of 2026: ten minutes more gives 00:10:00 that day,
    // and one second less is still 2025. A conversion in local time would shift these wherever the
    // zone is not GMT.
    struct Case {
        time_t when;
        const char *text;
    } cases[] = {
        {1767225600 + 600, "Thu, 01-Jan-2026 00:10:00 GMT"},
        {0, "Thu, 01-Jan-1970 00:00:00 GMT"},
        {951782400, "Tue, 29-Feb-2000 00:00:00 GMT"},
        {1767225599, "Wed, 31-Dec-2025 23:59:59 GMT"},
    };
    for (const Case &c : cases) {
        char out[64];
        cgiCookieExpiry(c.when, out, sizeof out);
        EXPECT_STREQ(c.text, out);
    }

    // The header reads the clock itself, and the clock may tick during the call. Each second from
    // before to after is therefore accepted, with the lifetime of 600 added.
    time_t before = time(nullptr);
    std::string line = written([] { cgiHeaderCookieSetString("sessionId", "1", 600, "/", "10.0.0.1"); });
    time_t after = time(nullptr);
    std::vector<std::string> allowed;
    for (time_t t = before; t <= after; ++t) {
        char exp[64];
        cgiCookieExpiry(t + 600, exp, sizeof exp);
        allowed.push_back(std::string("Set-Cookie: sessionId=1; domain=10.0.0.1; expires=") + exp +
                          "; path=/\r\n");
    }
    EXPECT_NE(allowed.end(), std::find(allowed.begin(), allowed.end(), line)) << line;
    // Only the form of the date is checked here, so no clock readings are needed.
    line = written([] { cgiHeaderCookieSetInteger("n", -5, 0, "/x", "d"); });
    EXPECT_TRUE(matches_shape(line, "Set-Cookie: n=-5; domain=d; expires={upper}{lower*2}, "
                                    "{digit*2}-{upper}{lower*2}-{digit*4} {digit*2}:{digit*2}:{digit*2} GMT; "
                                    "path=/x\r\n"))
        << line;
}

TEST_F(CgiForm, HeaderLinesAndEscapes)
{
    // "%s" and "%d" must come out as they went in, so the texts cannot serve as format strings.
    // HTML escaping leaves quotes alone and escapes an existing "&amp;" again; value escaping
    // changes only the double quote. The Data calls go by length: the 3 bytes "a", nul and "<"
    // become 6.
    struct Case {
        std::string got, want;
    } cases[] = {
        {written([] { cgiHeaderLocation("/index.html?a=%s"); }), "Location: /index.html?a=%s\r\n\r\n"},
        {written([] { cgiHeaderStatus(404, "Not %d Found"); }), "Status: 404 Not %d Found\r\n\r\n"},
        {written([] { cgiHeaderContentType("text/html"); }), "Content-type: text/html\r\n\r\n"},
        {written([] { cgiHtmlEscape("<a href=\"x\">&amp;</a>"); }),
         "&lt;a href=\"x\"&gt;&amp;amp;&lt;/a&gt;"},
        {written([] { cgiHtmlEscapeData("a\0<", 3); }), std::string("a\0&lt;", 6)},
        {written([] { cgiValueEscape("say \"hi\" <b>"); }), "say &#34;hi&#34; <b>"},
        {written([] { cgiValueEscapeData("\"\0\"", 2); }), std::string("&#34;\0", 6)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.want, c.got);

    // A stream opened for reading refuses writes, which forces the IO result; the empty text
    // writes nothing and so succeeds on the same stream.
    FILE *readOnly = fopen("/dev/null", "r");
    ASSERT_NE(nullptr, readOnly);
    cgiOut = readOnly;
    EXPECT_EQ(cgiFormIO, cgiHtmlEscape("x"));
    EXPECT_EQ(cgiFormIO, cgiValueEscapeData("\"", 1));
    EXPECT_EQ(cgiFormSuccess, cgiHtmlEscape(""));
    // cgiOut must stop pointing at the stream before it is closed.
    cgiOut = stdout;
    fclose(readOnly);
}

} // namespace
