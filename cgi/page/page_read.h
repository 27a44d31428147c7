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
#pragma once

#include "json_owner.h"
#include "page/page_answer.h"
#include "request/cgi_reply.h"

#include <climits>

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
bool page_body_or_reply(const char *arg, JsonPtr &body, const page_answer &fail);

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
bool page_int_or_reply(json_object *body, const page_int_rule &rule, int *value,
                       const page_answer &fail);

// Both: the body parsed into `body` and the member of `rule` read into
// *value, with the one failure answer for a body that does not parse and
// for a member without a value within the bound.
bool page_body_int_or_reply(const char *arg, JsonPtr &body, const page_int_rule &rule,
                            int *value, const page_answer &fail);

// The body text read by `rule` into *value; false after `fail` for a null
// text, one that gives no value by the rule's read or a value outside the
// bound.
bool page_text_int_or_reply(const char *arg, const page_text_rule &rule, int *value,
                            const page_answer &fail);
