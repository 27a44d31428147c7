// The readers that answer for themselves: what each way of reading takes,
// the bound, and the page's answer on failure (and none on success).
#include "json_owner.h"
#include "page/json_read.h"
#include "page/page_read.h"
#include "request/cgi_env.h"

#include "cgi_out_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kJsonError[] = "Content-type: application/json\r\n\r\n{status:\"CGI ERROR\"}";
const char kTextError[] = "Content-type: text/plain\r\n\r\nCGI ERROR";

// Each read gives what the member reader it names gives, within the bound.
TEST(PageRead, MemberReadsAreTheReadersTheyName)
{
    const char *bodies[] = {
        R"({"k":7})",   R"({"k":"7"})",  R"({"k":"7x"})", R"({"k":"x"})",  R"({"k":true})",
        R"({"k":3.9})", R"({"k":null})", R"({})",         R"({"k":{}})",   R"({"k":-1})",
        R"({"k":64})",  R"({"k":"63"})", R"({"k":[1]})",  R"({"k":" 5"})", R"({"k":"-0"})",
    };
    for (const char *text : bodies) {
        JsonPtr body(get_request_tokener_json_object(text));
        ASSERT_TRUE(body) << text;
        int old_value = -1;
        const bool present = on_cgi_get_int_from_json(body.get(), "k", &old_value) == 0 &&
                             old_value >= 0 && old_value < 64;
        const int zero_value = cgi_json_member_int(body.get(), "k");
        const bool or_zero = zero_value >= 0 && zero_value < 64;
        int whole_value = -1;
        const bool whole = cgi_json_int_value(cgi_json_member(body.get(), "k"), &whole_value) &&
                           whole_value >= 0 && whole_value < 64;
        struct Case {
            page_int_read read;
            bool ok;
            int value;
        } cases[] = {{PAGE_INT_PRESENT, present, old_value},
                     {PAGE_INT_OR_ZERO, or_zero, zero_value},
                     {PAGE_INT_WHOLE, whole, whole_value}};
        for (const Case &c : cases) {
            int v = -7;
            bool ok = false;
            const std::string out = cgi_out_of([&] {
                ok = page_int_or_reply(body.get(), page_member_index("k", c.read, 64), &v,
                                       PAGE_JSON_ERROR);
            });
            EXPECT_EQ(c.ok, ok) << text << " read " << c.read;
            EXPECT_EQ(c.ok ? c.value : -7, v) << text << " read " << c.read;
            EXPECT_EQ(c.ok ? "" : kJsonError, out) << text << " read " << c.read;
        }
    }
}

TEST(PageRead, BoundsAreInclusiveAndANullBodyHoldsNoMember)
{
    JsonPtr body(get_request_tokener_json_object(R"({"mode":-1,"tour":8,"zero":0})"));
    int v = 0;
    EXPECT_TRUE(page_int_or_reply(body.get(), {"mode", PAGE_INT_OR_ZERO, -1, 2}, &v, PAGE_NO_ANSWER));
    EXPECT_EQ(-1, v);
    EXPECT_TRUE(page_int_or_reply(body.get(), {"tour", PAGE_INT_PRESENT, 1, 8}, &v, PAGE_NO_ANSWER));
    EXPECT_EQ(8, v);
    EXPECT_FALSE(page_int_or_reply(body.get(), {"zero", PAGE_INT_PRESENT, 1, 8}, &v, PAGE_NO_ANSWER));
    EXPECT_TRUE(page_int_or_reply(body.get(), {"absent", PAGE_INT_OR_ZERO, 0, 0}, &v, PAGE_NO_ANSWER));
    // A source count of none takes no index.
    EXPECT_FALSE(page_int_or_reply(body.get(), page_member_index("zero", PAGE_INT_OR_ZERO, 0), &v,
                                   PAGE_NO_ANSWER));
    for (page_int_read read : {PAGE_INT_PRESENT, PAGE_INT_OR_ZERO, PAGE_INT_WHOLE})
        EXPECT_EQ(kTextError, cgi_out_of([&] {
                      EXPECT_FALSE(page_int_or_reply(nullptr, {"k", read, 0, 9}, &v, PAGE_TEXT_ERROR));
                  }));
}

TEST(PageRead, TheBodyAndItsMemberWithOneAnswer)
{
    for (const char *text : {static_cast<const char *>(nullptr), "", "{", "not json"}) {
        JsonPtr body;
        int v = 0;
        EXPECT_EQ(kJsonError, cgi_out_of([&] {
                      EXPECT_FALSE(page_body_int_or_reply(text, body, {"k", PAGE_INT_OR_ZERO, 0, 9},
                                                          &v, PAGE_JSON_ERROR));
                  }));
        EXPECT_EQ("", cgi_out_of([&] { EXPECT_FALSE(page_body_or_reply(text, body, PAGE_NO_ANSWER)); }));
        EXPECT_FALSE(body);
    }
    JsonPtr body;
    int v = 0;
    EXPECT_EQ(kTextError, cgi_out_of([&] {
                  EXPECT_FALSE(page_body_int_or_reply(R"({"k":10})", body,
                                                      {"k", PAGE_INT_PRESENT, 0, 9}, &v,
                                                      PAGE_TEXT_ERROR));
              }));
    EXPECT_EQ("", cgi_out_of([&] {
                  EXPECT_TRUE(page_body_int_or_reply(R"({"k":9})", body,
                                                     {"k", PAGE_INT_PRESENT, 0, 9}, &v,
                                                     PAGE_TEXT_ERROR));
              }));
    EXPECT_EQ(9, v);
    EXPECT_TRUE(body);
    // A page's own answer text.
    EXPECT_EQ("Content-type: application/json\r\n\r\nERROR", cgi_out_of([&] {
                  EXPECT_FALSE(page_body_or_reply("[", body, {CGI_KIND_JSON, "ERROR"}));
              }));
}

TEST(PageRead, TextReads)
{
    const int none = -99;   // no value
    struct Case {
        const char *text;
        int whole, digits, leading, leading_set;
    } cases[] = {
        {"3", 3, 3, 3, 3},
        {"+3", 3, none, 3, 3},
        {"-0", 0, none, 0, 0},
        {"-5", -5, none, -5, -5},
        {"", none, none, 0, none},
        {"x", none, none, 0, 0},
        {"5x", none, none, 5, 5},
        {" 3", none, none, 3, 3},
        {"3\n", 3, none, 3, 3},
        {"-3\n", -3, none, -3, -3},
        {"3\n\n", none, none, 3, 3},
        {"\n", none, none, 0, 0},
        {"2147483647", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {"2147483648", none, none, INT_MAX, INT_MAX},
        {"-2147483649", none, none, INT_MIN, INT_MIN},
        {"99999999999999999999", none, none, INT_MAX, INT_MAX},
        {nullptr, none, none, none, none},
    };
    for (const Case &c : cases) {
        const struct {
            page_text_read read;
            int want;
        } reads[] = {{PAGE_TEXT_WHOLE, c.whole},
                     {PAGE_TEXT_DIGITS, c.digits},
                     {PAGE_TEXT_LEADING, c.leading},
                     {PAGE_TEXT_LEADING_SET, c.leading_set}};
        for (const auto &r : reads) {
            int v = none;
            bool ok = false;
            const std::string out = cgi_out_of(
                [&] { ok = page_text_int_or_reply(c.text, page_text_any(r.read), &v, PAGE_TEXT_ERROR); });
            EXPECT_EQ(r.want != none, ok) << (c.text ? c.text : "null") << " read " << r.read;
            EXPECT_EQ(r.want, v) << (c.text ? c.text : "null") << " read " << r.read;
            EXPECT_EQ(ok ? "" : kTextError, out) << (c.text ? c.text : "null") << " read " << r.read;
        }
    }
    int v = 0;
    EXPECT_TRUE(page_text_int_or_reply("63", page_text_index(PAGE_TEXT_DIGITS, 64), &v, PAGE_NO_ANSWER));
    EXPECT_FALSE(page_text_int_or_reply("64", page_text_index(PAGE_TEXT_DIGITS, 64), &v, PAGE_NO_ANSWER));
    EXPECT_TRUE(page_text_int_or_reply("16", {PAGE_TEXT_WHOLE, 0, 16}, &v, PAGE_NO_ANSWER));
    EXPECT_FALSE(page_text_int_or_reply("-1", {PAGE_TEXT_WHOLE, 0, 16}, &v, PAGE_NO_ANSWER));
}

// Each read of a member as a text, in a field of 4 bytes (3 characters):
// what it gives, what an over-long text gets by each fit, and that a failed
// read answers the page's error and leaves the field cleared, or as it was
// when the member is absent.
TEST(PageRead, StringReads)
{
    const char *none = "(none)";   // no value"
    struct Case {
        const char *body;
        const char *any, *present, *only, *set;
    } cases[] = {
        {R"({"k":"ab"})", "ab", "ab", "ab", "ab"},
        {R"({"k":""})", "", "", "", none},
        {R"({"k":7})", "7", "7", none, none},
        {R"({"k":true})", "true", "true", none, none},
        {R"({"k":null})", "", none, none, none},
        {R"({})", "", none, none, none},
        {R"({"k":[1]})", "[ 1 ]", "[ 1 ]", none, none},
        // A text holding a NUL is none, however it fits: the body said no
        // such text.
        {R"({"k":"\u0000ab"})", none, none, none, none},
        {R"({"k":"a\u0000"})", none, none, none, none},
        {R"({"k":"a\u0000bcdef"})", none, none, none, none},
        // Another value's JSON text holds a NUL escaped.
        {R"({"k":["\u0000"]})", R"([ "\u0000" ])", R"([ "\u0000" ])", none, none},
        // One character over.
        {R"({"k":"abcd"})", "abcd", "abcd", "abcd", "abcd"},
    };
    for (const Case &c : cases) {
        JsonPtr body(get_request_tokener_json_object(c.body));
        ASSERT_TRUE(body) << c.body;
        const struct {
            page_string_read read;
            const char *want;
        } reads[] = {{PAGE_STRING_ANY, c.any},
                     {PAGE_STRING_PRESENT, c.present},
                     {PAGE_STRING_ONLY, c.only},
                     {PAGE_STRING_SET, c.set}};
        for (const auto &r : reads) {
            const std::string want = r.want;
            const bool has = want != none;
            const bool fits = want.size() <= 3;
            const std::string failed = cgi_json_member(body.get(), "k") ? "" : "old";
            EXPECT_EQ(has, page_string_in(body.get(), "k", r.read)) << c.body << " read " << r.read;
            for (page_string_fit fit : {PAGE_CUT_LONG, PAGE_REFUSE_LONG}) {
                const bool ok_wanted = has && (fits || fit == PAGE_CUT_LONG);
                char field[4] = "old";
                bool ok = false;
                const std::string out = cgi_out_of([&] {
                    ok = page_string_or_reply(body.get(), "k", r.read, fit, field, PAGE_JSON_ERROR);
                });
                const std::string where = std::string(c.body) + " read " + std::to_string(r.read) +
                                          " fit " + std::to_string(fit);
                EXPECT_EQ(ok_wanted, ok) << where;
                EXPECT_EQ(ok_wanted ? want.substr(0, 3) : failed, std::string(field)) << where;
                EXPECT_EQ(ok_wanted ? "" : kJsonError, out) << where;
                char element[4] = "old";
                EXPECT_EQ(ok_wanted, page_string_of(cgi_json_member(body.get(), "k"), r.read, fit,
                                                    element))
                    << where;
                EXPECT_STREQ(field, element) << where;
            }
        }
    }
    // A field of exactly the text's size holds it whole.
    JsonPtr body(get_request_tokener_json_object(R"({"k":"abc"})"));
    char field[4] = "";
    EXPECT_TRUE(page_string_in(body.get(), "k", PAGE_STRING_SET, PAGE_REFUSE_LONG, field));
    EXPECT_STREQ("abc", field);
    EXPECT_FALSE(page_string_in(nullptr, "k", PAGE_STRING_PRESENT));
}

// A text is taken as the body sent it or not at all: one holding a NUL is
// refused however long it is, and one taken or refused fills its whole
// field, the rest cleared, so that a field never keeps what it held before
// (an unset buffer's bytes) past the text.
TEST(PageRead, TextsAreTakenAsSent)
{
    // A field of 63 characters, sent "a", a NUL and 64 more: by its first
    // NUL it would fit.
    const std::string nul = "a" + std::string("\\u0000") + std::string(64, 'b');
    const std::string text = R"({"k":")" + nul + R"(","list":[")" + nul + R"("]})";
    JsonPtr body(get_request_tokener_json_object(text.c_str()));
    ASSERT_TRUE(body);
    json_object *element = cgi_json_element(cgi_json_member(body.get(), "list"), 0);
    for (page_string_read read : {PAGE_STRING_ANY, PAGE_STRING_PRESENT, PAGE_STRING_ONLY, PAGE_STRING_SET}) {
        EXPECT_FALSE(page_string_in(body.get(), "k", read)) << read;
        for (page_string_fit fit : {PAGE_CUT_LONG, PAGE_REFUSE_LONG}) {
            char field[64];
            memset(field, 'o', sizeof field);
            EXPECT_FALSE(page_string_in(body.get(), "k", read, fit, field)) << read << " " << fit;
            EXPECT_EQ(std::string(sizeof field, '\0'), std::string(field, sizeof field));
            memset(field, 'o', sizeof field);
            EXPECT_FALSE(page_string_of(element, read, fit, field)) << read << " " << fit;
            EXPECT_EQ(std::string(sizeof field, '\0'), std::string(field, sizeof field));
            bool ok = true;
            EXPECT_EQ(kTextError, cgi_out_of([&] {
                          ok = page_string_or_reply(body.get(), "k", read, fit, field, PAGE_TEXT_ERROR);
                      }));
            EXPECT_FALSE(ok);
        }
    }

    // Taken whole and cut: the tail of the field is cleared.
    JsonPtr texts(get_request_tokener_json_object(R"({"short":"ab","long":"abcdefghij"})"));
    const struct {
        const char *key;
        page_string_fit fit;
        std::string want;   // the whole field
    } cases[] = {{"short", PAGE_REFUSE_LONG, std::string("ab\0\0\0\0\0\0", 8)},
                 {"short", PAGE_CUT_LONG, std::string("ab\0\0\0\0\0\0", 8)},
                 {"long", PAGE_CUT_LONG, std::string("abcdefg\0", 8)}};
    for (const auto &c : cases) {
        char field[8];
        memset(field, 'o', sizeof field);
        EXPECT_TRUE(page_string_in(texts.get(), c.key, PAGE_STRING_SET, c.fit, field)) << c.key;
        EXPECT_EQ(c.want, std::string(field, sizeof field)) << c.key << " " << c.fit;
        memset(field, 'o', sizeof field);
        EXPECT_TRUE(page_string_of(cgi_json_member(texts.get(), c.key), PAGE_STRING_ANY, c.fit, field));
        EXPECT_EQ(c.want, std::string(field, sizeof field)) << c.key << " " << c.fit;
    }
}

} // namespace
