// The readers of a page's request that answer for themselves, in the manner
// of Redis's ...OrReply: each takes the body, or an integer of it, with the
// page's bound and, when the request holds no value within it, writes the
// page's failure answer `fail` (PAGE_NO_ANSWER: none at all) and returns
// false. The caller then only returns.
//
//     static constexpr page_int_rule alarm_in_id =
//         page_member_index("alarmId", PAGE_INT_PRESENT, ALARM_IN_ROWS);
//     JsonPtr body;
//     int id;
//     if (!page_body_int_or_reply(arg, body, alarm_in_id, &id, PAGE_JSON_ERROR))
//         return -1;   // {status:"CGI ERROR"} has been written
//
// The pages read integers in the ways below, each the way a page has always
// read it; a rule names the way, so two pages that read alike share it.
// Texts are read into their fields, with what an over-long one gets named
// at the call:
//
//     if (!page_string_or_reply(req, "name", PAGE_STRING_SET, PAGE_CUT_LONG, name,
//                               PAGE_NO_ANSWER))
//         return 0;
#pragma once

#include "json_owner.h"
#include "page/page_answer.h"
#include "request/cgi_reply.h"

#include <climits>
#include <cstddef>

// How a member of the body is read as an integer.
enum page_int_read {
    PAGE_INT_PRESENT,   // the key must be present (a null value counts as absent);
                        // its value as json-c reads it (on_cgi_get_int_from_json)
    PAGE_INT_OR_ZERO,   // the same, but an absent key reads 0 (cgi_json_member_int)
    PAGE_INT_WHOLE,     // the key must hold a number (a fraction cut off) or a
                        // text that is one whole integer (cgi_json_int_value):
                        // "7" is 7; "7x", true or an object is no value
};

// A member of the body read as an integer within lo..hi (both included).
struct page_int_rule {
    const char *key;
    page_int_read read;
    int lo;
    int hi;
};

// A member that is an index below n: 0..n-1.
constexpr page_int_rule page_member_index(const char *key, page_int_read read, int n)
{
    return {key, read, 0, n - 1};
}

// How the body text itself is read as an integer.
enum page_text_read {
    PAGE_TEXT_WHOLE,        // the whole text is a decimal integer of the int range,
                            // a sign and one final newline allowed ("+3", "-0",
                            // "3\n"; not "", " 3", "3x" or "3\n\n"): the request
                            // core keeps a body's final newline
    PAGE_TEXT_DIGITS,       // the whole text is decimal digits, without a sign or
                            // a newline
    PAGE_TEXT_LEADING,      // the leading integer as strtoll reads it, held to the
                            // int range: "5x" is 5, and "x" or "" is 0
    PAGE_TEXT_LEADING_SET,  // the same, but an empty text is no value
};

// The body text read as an integer within lo..hi (both included).
struct page_text_rule {
    page_text_read read;
    int lo;
    int hi;
};

// The body text as an index below n: 0..n-1.
constexpr page_text_rule page_text_index(page_text_read read, int n)
{
    return {read, 0, n - 1};
}

// The body text as any int.
constexpr page_text_rule page_text_any(page_text_read read)
{
    return {read, INT_MIN, INT_MAX};
}

// The body parsed into `body`; false after `fail` for a null body or one
// that does not parse (get_request_tokener_json_object).
[[nodiscard]] bool page_body_or_reply(const char *arg, JsonPtr &body, const page_answer &fail);

// The member of `rule` read into *value (null: only checked), without an
// answer; false when `body` is null, the member gives no value by the rule's
// read or the value lies outside the rule's bound (*value is then left as it
// was). The predicate beneath the readers below, for checks of several
// members that answer once:
//     if (!page_int_in(req, {"dataBits", PAGE_INT_PRESENT, 5, 8}) || ...)
bool page_int_in(json_object *body, const page_int_rule &rule, int *value = nullptr);

// The member of `rule` read into *value; false after `fail` when `body` is
// null, the member gives no value by the rule's read or the value lies
// outside the rule's bound (*value is then left as it was).
[[nodiscard]] bool page_int_or_reply(json_object *body, const page_int_rule &rule, int *value,
                       const page_answer &fail);

// Both: the body parsed into `body` and the member of `rule` read into
// *value, with the one failure answer for a body that does not parse and
// for a member without a value within the bound.
[[nodiscard]] bool page_body_int_or_reply(const char *arg, JsonPtr &body, const page_int_rule &rule,
                            int *value, const page_answer &fail);

// The body text read by `rule` into *value; false after `fail` for a null
// text, one that gives no value by the rule's read or a value outside the
// bound.
[[nodiscard]] bool page_text_int_or_reply(const char *arg, const page_text_rule &rule, int *value,
                            const page_answer &fail);

// How a JSON value (a member of the body, an element of a list) is read as
// a text. A string holding a NUL is no value by any read: the text is taken
// as the body sent it or not at all. A text refused is a request refused:
// the page answers as to a body it cannot read, and stores and sends nothing.
enum page_string_read {
    PAGE_STRING_ANY,      // a string's value or the JSON text of any other value
                          // (cgi_json_text: 7 reads "7"); none (absent, null) reads ""
    PAGE_STRING_PRESENT,  // the same, but none is no value
    PAGE_STRING_ONLY,     // a JSON string, the empty one too; any other value is none
    PAGE_STRING_SET,      // a JSON string of at least one character
};

// What a text longer than its field (size - 1 characters) gets.
enum page_string_fit {
    PAGE_CUT_LONG,      // cut to the field
    PAGE_REFUSE_LONG,   // no value
};

// `v` read by `read` into `field` of `size` bytes, the bytes past the text
// cleared (a field read into an unset buffer holds nothing else); false when
// it gives no value by `read` or `fit`. The field is then cleared when `v`
// is there (refused: a NUL, too long, not of the read's kind), and left as it
// was when there is none (null: absent), so that a page tells an optional
// key's absence from a refusal by cgi_json_member.
[[nodiscard]] bool page_string_of(json_object *v, page_string_read read, page_string_fit fit, char *field,
                    size_t size);

template <size_t N>
[[nodiscard]] bool page_string_of(json_object *v, page_string_read read, page_string_fit fit, char (&field)[N])
{
    return page_string_of(v, read, fit, field, N);
}

// Member `key` of `body` read as page_string_of reads a value.
[[nodiscard]] bool page_string_in(json_object *body, const char *key, page_string_read read, page_string_fit fit,
                    char *field, size_t size);

template <size_t N>
[[nodiscard]] bool page_string_in(json_object *body, const char *key, page_string_read read, page_string_fit fit,
                    char (&field)[N])
{
    return page_string_in(body, key, read, fit, field, N);
}

// Only whether member `key` gives a text by `read`, of any length, for a
// page that checks a text it keeps in no field.
[[nodiscard]] bool page_string_in(json_object *body, const char *key, page_string_read read);

// The same read as page_string_in; false after `fail` when it gives no value.
template <size_t N>
[[nodiscard]] bool page_string_or_reply(json_object *body, const char *key, page_string_read read,
                          page_string_fit fit, char (&field)[N], const page_answer &fail)
{
    if (page_string_in(body, key, read, fit, field, N))
        return true;
    page_answer_write(fail);
    return false;
}
