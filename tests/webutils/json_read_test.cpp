// The JSON body and member readers.
#include "json_owner.h"
#include "page/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the readers that take a request body or a parsed object and hand back numbers, texts or
// elements. Output variables start with a marker value, so the cases show both the result code and
// whether a failed read left the variable alone. The member readers convert loosely, as json-c
// does, while cgi_json_int_value at the end accepts just what is plainly a number.
TEST(JsonRead, BodiesThatDoNotParseGiveNoObject)
{
    EXPECT_EQ(nullptr, get_request_tokener_json_object(nullptr));
    EXPECT_EQ(nullptr, get_request_tokener_json_object("{\"a\":"));
    EXPECT_EQ(nullptr, get_request_tokener_json_object("not json"));
    EXPECT_EQ(nullptr, get_request_tokener_json_object(""));
    JsonPtr ok(get_request_tokener_json_object("{\"a\":1}"));
    ASSERT_NE(nullptr, ok.get());
    EXPECT_TRUE(json_object_is_type(ok.get(), json_type_object));
}

TEST(JsonRead, ValueFromABody)
{
    // A null member counts as absent and gives -1, but an object as the value counts as present
    // and reads as 0. A result of 0 therefore does not prove that the member was a number.
    struct Case {
        const char *body;
        const char *key;
        int result, value;
    } cases[] = {
        {"{\"id\":\"7\"}", "id", 0, 7},   {"{\"id\":7}", "id", 0, 7},    {"{\"id\":true}", "id", 0, 1},
        {"{\"id\":{\"a\":1}}", "id", 0, 0}, {"{\"id\":null}", "id", -1, -9}, {"{\"x\":1}", "id", -1, -9},
        {"not json", "id", -1, -9},       {"[1]", "id", -1, -9},         {"{\"id\":1}", nullptr, -1, -9},
        {nullptr, "id", -1, -9},
    };
    for (const Case &c : cases) {
        int v = -9;
        EXPECT_EQ(c.result, on_cgi_get_value_by_json(c.body, c.key, &v)) << (c.body ? c.body : "null");
        EXPECT_EQ(c.value, v) << (c.body ? c.body : "null");
    }
    EXPECT_EQ(-1, on_cgi_get_value_by_json("{\"id\":1}", "id", nullptr));
}

// Masks above 2147483647 keep their bits: the int read would saturate them.
TEST(JsonRead, WideIntegerMembers)
{
    // 4294967295 and 2147483648 do not fit a 32-bit int, and the text "4294967296" is one past the
    // 32-bit unsigned range, so each needs the 64-bit read.
    JsonPtr obj(json_tokener_parse(
        "{\"max\":4294967295,\"bit31\":2147483648,\"neg\":-1,\"text\":\"4294967296\",\"z\":null}"));
    struct Case {
        const char *key;
        int result;
        int64_t value;
    } cases[] = {
        {"max", 0, 4294967295LL}, {"bit31", 0, 2147483648LL}, {"neg", 0, -1},
        {"text", 0, 4294967296LL}, {"z", -1, 7},              {"missing", -1, 7},
    };
    for (const Case &c : cases) {
        int64_t v = 7;
        EXPECT_EQ(c.result, on_cgi_get_int64_from_json(obj.get(), c.key, &v)) << c.key;
        EXPECT_EQ(c.value, v) << c.key;
    }
    EXPECT_EQ(-1, on_cgi_get_int64_from_json(obj.get(), "max", nullptr));
}

TEST(JsonRead, IntegerAndTextMembers)
{
    JsonPtr obj(json_tokener_parse(
        "{\"n\":\"12\",\"d\":3.7,\"s\":\"01234567890123456789\",\"o\":{\"k\":[1]},\"z\":null,\"i\":42,"
        "\"nul\":\"a\\u0000b\",\"q\":[\"\\u0000\"]}"));
    int v = -1;
    EXPECT_EQ(0, on_cgi_get_int_from_json(obj.get(), "n", &v));
    EXPECT_EQ(12, v);
    EXPECT_EQ(0, on_cgi_get_int_from_json(obj.get(), "d", &v));
    // The fraction is cut, not rounded: 3.7 gives 3.
    EXPECT_EQ(3, v);
    // Resets the 3 read above, so the check after the next two calls shows that a missing and a
    // null member both leave the variable alone.
    v = -1;
    EXPECT_EQ(-1, on_cgi_get_int_from_json(obj.get(), "missing", &v));
    EXPECT_EQ(-1, on_cgi_get_int_from_json(obj.get(), "z", &v));
    EXPECT_EQ(-1, v);
    EXPECT_EQ(-1, on_cgi_get_int_from_json(nullptr, "n", &v));

    // The size counts the NUL: 8 bytes hold "0123456" and 1 byte holds an empty text. A size of 0
    // has no room even for the NUL, so it fails and the buffer keeps "keep". An object is given as
    // its JSON text in json-c's spaced form.
    struct Case {
        const char *key;
        int size, result;
        std::string text;
    } cases[] = {
        {"s", 8, 0, "0123456"},   {"s", 64, 0, "01234567890123456789"}, {"s", 1, 0, ""},
        {"i", 8, 0, "42"},        {"o", 64, 0, "{ \"k\": [ 1 ] }"},     {"missing", 8, -1, "keep"},
        {"z", 8, -1, "keep"},     {"s", 0, -1, "keep"},
        // A text holding a NUL is refused, as the body said no such text,
        // and leaves its field cleared; the JSON text of another value
        // holds the NUL escaped.
        {"nul", 64, CGI_TEXT_REFUSED, ""}, {"nul", 2, CGI_TEXT_REFUSED, ""}, {"q", 64, 0, "[ \"\\u0000\" ]"},
    };
    for (const Case &c : cases) {
        char buf[64] = "keep";
        EXPECT_EQ(c.result, on_cgi_get_string_from_json(obj.get(), c.key, buf, c.size)) << c.key;
        EXPECT_EQ(c.text, buf) << c.key << " " << c.size;
        // What is read or refused fills the field: past the text it is cleared.
        if (c.result != -1) {
            // For "42" in 8 bytes, 8 - 2 = 6 bytes must be NUL. A refused text expects an empty
            // string, so there the whole given size is checked.
            const size_t rest = static_cast<size_t>(c.size) - c.text.size();
            EXPECT_EQ(std::string(rest, '\0'), std::string(buf + c.text.size(), rest)) << c.key << " " << c.size;
        }
    }
    // An array has no members, so a look-up by name must fail instead of treating it as an object.
    JsonPtr arr(json_tokener_parse("[\"s\"]"));
    char buf[8] = "keep";
    EXPECT_EQ(-1, on_cgi_get_string_from_json(arr.get(), "s", buf, sizeof buf));
}

TEST(JsonRead, ElementAccessChecksTypes)
{
    JsonPtr obj(json_tokener_parse("{\"a\":[1,null,\"x\"],\"o\":{\"b\":2}}"));
    json_object *a = cgi_json_member(obj.get(), "a");
    EXPECT_EQ(3u, cgi_json_length(a));
    EXPECT_EQ(0u, cgi_json_length(cgi_json_member(obj.get(), "o")));
    // A null element and an index past the end both give null, although the length of 3 counts the
    // null one.
    EXPECT_EQ(nullptr, cgi_json_element(a, 1));
    EXPECT_EQ(nullptr, cgi_json_element(a, 3));
    EXPECT_EQ(nullptr, cgi_json_element(cgi_json_member(obj.get(), "o"), 0));
    EXPECT_EQ(nullptr, cgi_json_member(a, "b"));
    EXPECT_STREQ("x", cgi_json_text(cgi_json_element(a, 2)));
    EXPECT_STREQ("", cgi_json_text(nullptr));

    // Stricter than the member readers: true, a partly numeric text such as "1x" and an empty text
    // are refused instead of read as 1 or 0. 99999999999 is refused because it does not fit an
    // int. A fraction is still cut, so 2.9 gives 2.
    struct Case {
        const char *json;
        bool ok;
        int value;
    } cases[] = {{"5", true, 5},       {"-3", true, -3},      {"2.9", true, 2},  {"\"17\"", true, 17},
                 {"\"1x\"", false, 0}, {"\"\"", false, 0},     {"true", false, 0}, {"[1]", false, 0},
                 {"{}", false, 0},     {"\"99999999999\"", false, 0}};
    for (const Case &c : cases) {
        JsonPtr v(json_tokener_parse(c.json));
        int out = 0;
        EXPECT_EQ(c.ok, cgi_json_int_value(v.get(), &out)) << c.json;
        // The variable is compared only on success, so these cases promise nothing about its value
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(c.value, out) << c.json;
        }
    }
    int out;
    EXPECT_FALSE(cgi_json_int_value(nullptr, &out));
}

} // namespace
