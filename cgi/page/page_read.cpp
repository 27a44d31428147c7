// The readers of a page's body that answer for themselves: integers and texts within bounds.
#include "page/page_read.h"

#include "link/cgi_unit.h"
#include "page/json_read.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool page_body_or_reply(const char *arg, JsonPtr &body, const page_answer &fail)
{
    body.reset(get_request_tokener_json_object(arg));
    if (body)
        return true;
    page_answer_write(fail);
    return false;
}

// The member's value by `read`; false when it gives none.
static bool member_int(json_object *body, const char *key, page_int_read read, int *value)
{
    switch (read) {
    case PAGE_INT_PRESENT:
        return on_cgi_get_int_from_json(body, key, value) == 0;
    case PAGE_INT_OR_ZERO:
        *value = cgi_json_member_int(body, key);
        return true;
    case PAGE_INT_WHOLE:
        return cgi_json_int_value(cgi_json_member(body, key), value);
    }
    return false;
}

bool page_int_in(json_object *body, const page_int_rule &rule, int *value)
{
    int v = 0;
    if (!body || !member_int(body, rule.key, rule.read, &v) || v < rule.lo || v > rule.hi)
        return false;
    if (value)
        *value = v;
    return true;
}

bool page_int_or_reply(json_object *body, const page_int_rule &rule, int *value,
                       const page_answer &fail)
{
    if (page_int_in(body, rule, value))
        return true;
    page_answer_write(fail);
    return false;
}

bool page_body_int_or_reply(const char *arg, JsonPtr &body, const page_int_rule &rule,
                            int *value, const page_answer &fail)
{
    return page_body_or_reply(arg, body, fail) && page_int_or_reply(body.get(), rule, value, fail);
}

// A whole decimal integer of the int range; a sign and one final newline
// only when `body_number`.
static bool whole_int(const char *text, bool body_number, int *value)
{
    const char *p = text;
    if (body_number && (*p == '+' || *p == '-'))
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const long long v = strtoll(text, &end, 10);
    if (body_number && *end == '\n')
        ++end;
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// The leading integer as strtoll reads it, held to the int range.
static int leading_int(const char *text)
{
    const long long v = strtoll(text, nullptr, 10);
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

static bool text_int(const char *text, page_text_read read, int *value)
{
    switch (read) {
    case PAGE_TEXT_WHOLE:
        return whole_int(text, true, value);
    case PAGE_TEXT_DIGITS:
        return whole_int(text, false, value);
    case PAGE_TEXT_LEADING:
        *value = leading_int(text);
        return true;
    case PAGE_TEXT_LEADING_SET:
        if (text[0] == '\0')
            return false;
        *value = leading_int(text);
        return true;
    }
    return false;
}

bool page_text_int_or_reply(const char *arg, const page_text_rule &rule, int *value,
                            const page_answer &fail)
{
    int v = 0;
    if (arg && text_int(arg, rule.read, &v) && v >= rule.lo && v <= rule.hi) {
        *value = v;
        return true;
    }
    page_answer_write(fail);
    return false;
}

// The text `v` gives by `read`, with its length; nullptr for none.
static const char *string_value(json_object *v, page_string_read read, size_t *length)
{
    const bool string = json_object_is_type(v, json_type_string);
    const char *text = nullptr;
    switch (read) {
    case PAGE_STRING_ANY:
        text = cgi_json_text(v);
        break;
    case PAGE_STRING_PRESENT:
        text = v ? cgi_json_text(v) : nullptr;
        break;
    case PAGE_STRING_ONLY:
        text = string ? cgi_json_text(v) : nullptr;
        break;
    case PAGE_STRING_SET:
        text = string && json_object_get_string_len(v) > 0 ? cgi_json_text(v) : nullptr;
        break;
    }
    if (!text)
        return nullptr;
    if (cgi_json_text_refused(v)) {
        cgi_unit_refuse();
        return nullptr;
    }
    *length = strlen(text);
    return text;
}

bool page_string_of(json_object *v, page_string_read read, page_string_fit fit, char *field,
                    size_t size)
{
    if (size < 1)
        return false;
    size_t length = 0;
    const char *text = string_value(v, read, &length);
    const bool long_refused = text && fit == PAGE_REFUSE_LONG && length >= size;
    if (long_refused)
        cgi_unit_refuse();
    if (!text || long_refused) {
        // A value that is there but refused leaves nothing behind; none at
        // all leaves the field to the page.
        if (v)
            memset(field, 0, size);
        return false;
    }
    // The whole field: what it held past the text is cleared.
    const size_t taken = length < size - 1 ? length : size - 1;
    memcpy(field, text, taken);
    memset(field + taken, 0, size - taken);
    return true;
}

bool page_string_in(json_object *body, const char *key, page_string_read read, page_string_fit fit,
                    char *field, size_t size)
{
    return page_string_of(cgi_json_member(body, key), read, fit, field, size);
}

bool page_string_in(json_object *body, const char *key, page_string_read read)
{
    size_t length = 0;
    return string_value(cgi_json_member(body, key), read, &length) != nullptr;
}
