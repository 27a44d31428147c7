// Upload naming: the client's file name cleaned or refused.
#include "cgi_upload.h"
#include "request/cgi_env.h"
#include "request/cgi_upload_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls the naming helpers for uploads directly: cleaning a client's file name, taking a value out
// of the query, and telling which paths take the upload themselves. Cleaning drops slashes,
// backslashes and control bytes first and judges what is left, so "a &\x01 b" is refused because
// it turns into "a & b". The last helper takes no argument and reads the global cgiPathInfo, which
// its test must set before each call.
TEST(UploadName, CleaningAndRefusal)
{
    struct Case {
        std::string name;
        int result;
        std::string clean;
    } cases[] = {
        {"backup.cfg", 0, "backup.cfg"},
        {"a/b", 0, "ab"},
        {"a\\b", 0, "ab"},
        {"x\ty\r\n.bin", 0, "xy.bin"},
        {"\x1f" "a\x7f", 0, "a\x7f"},             // only bytes 1-31 are control bytes here
        {"name with spaces &'quotes'", 0, "name with spaces &'quotes'"},
        {"a&b &c", 0, "a&b &c"},
        {"victim & x.pem", -1, ""},   // " & " would end the path in the argument
        {"a &\x01 b", -1, ""},
        {"a.", 0, "a."},
        {std::string(127, 'n'), 0, std::string(127, 'n')},
        {"", -1, ""},
        {"..cfg", -1, ""},
        {"a..b", -1, ""},
        {"x/../y", -1, ""},
        {".hidden", -1, ""},
        {".", -1, ""},
        {"/\\\x01", -1, ""},                      // nothing left
        {std::string(128, 'n'), -1, ""},
    };
    for (const Case &c : cases) {
        // Starts with text in it so that a refused name, for which the table expects an empty
        // string, shows that the function cleared the buffer.
        char out[128] = "junk";
        EXPECT_EQ(c.result, sanitize_upload_name(out, sizeof out, c.name.c_str())) << c.name;
        EXPECT_EQ(c.clean, out) << c.name;
    }
    // Four bytes hold three characters and the terminator. abcd is refused rather than shortened,
    // while a/b fits because the size counts after cleaning.
    char small[4];
    EXPECT_EQ(-1, sanitize_upload_name(small, sizeof small, "abcd"));
    EXPECT_EQ(0, sanitize_upload_name(small, sizeof small, "a/b"));
    EXPECT_STREQ("ab", small);
}

// The key includes its colon. Unlike a file name, a value that is too long is shortened to fit:
// size 3 turns 12345 into 12, and size 1 leaves an empty string with result 0. A missing or empty
// key, a null query and size 0 give -1.
TEST(UploadName, QueryValueRunsToTheNextAmpersand)
{
    struct Case {
        const char *query, *key;
        size_t size;
        int result;
        std::string value;
    } cases[] = {
        {"param:7&x=1", "param:", 256, 0, "7"},
        {"x=1&param:abc", "param:", 256, 0, "abc"},
        {"a=1&param:", "param:", 256, 0, ""},
        {"param:12345", "param:", 3, 0, "12"},
        {"param:7", "param:", 1, 0, ""},
        {"x=1", "param:", 256, -1, ""},
        {"param:7", "", 256, -1, ""},
        {"param:7", "param:", 0, -1, ""},
        {nullptr, "param:", 256, -1, ""},
    };
    for (const Case &c : cases) {
        char out[256] = "";
        EXPECT_EQ(c.result, get_query_value(c.query, c.key, out, c.size)) << (c.query ? c.query : "null");
        EXPECT_EQ(c.value, out) << (c.query ? c.query : "null");
    }
}

// The whole path has to match, so neither the longer /10100 nor the shorter /101 counts as /1010.
TEST(UploadName, PathsThatTakeTheUploadThemselves)
{
    struct Case {
        const char *path;
        bool temp;
    } cases[] = {
        {"/1010", true}, {"/6082", true}, {"/2079", true}, {"/1019", false},
        {"/oem", false}, {"/10100", false}, {"/101", false}, {"", false},
    };
    for (const Case &c : cases) {
        cgiPathInfo = c.path;
        EXPECT_EQ(c.temp, is_upload_temp_path()) << c.path;
    }
    // The global outlives this test, so it is left empty for the tests after it.
    cgiPathInfo = "";
}

} // namespace
