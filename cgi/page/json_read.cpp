// The JSON body and member readers of the handlers.
#include "page/json_read.h"

#include "json_owner.h"
#include "link/cgi_unit.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Turns a request body into values through json-c, folding a missing key, a null value and a wrong
// container type into one result the caller can test. The parser returns an object the caller
// owns, while the member and element lookups return pointers borrowed from it, which must not
// outlive it. The keyed integer and text readers go through cgi_json_member and leave the output
// untouched when it finds nothing. Two kinds of integer reading exist: the keyed one takes
// whatever json-c makes of the value, the cgi_json_int_value pair rejects what is not a number.
json_object *get_request_tokener_json_object(const char *body)
{
    if (!body)
        return nullptr;
    json_object *obj = json_tokener_parse(body);
    // Older json-c marked a parse error with a pointer in the last 4000
    // addresses; treat such a value as no object as well.
    if (reinterpret_cast<uintptr_t>(obj) >= static_cast<uintptr_t>(-4000))
        return nullptr;
    return obj;
}

json_object *cgi_json_member(json_object *obj, const char *key)
{
    json_object *v = nullptr;
    if (!obj || !key || !json_object_is_type(obj, json_type_object))
        return nullptr;
    if (!json_object_object_get_ex(obj, key, &v))
        return nullptr;
    // json-c holds a JSON null as a null pointer, so {"a":null} passes the lookup above and still
    // returns nullptr here.
    return v;
}

json_object *cgi_json_element(json_object *arr, size_t i)
{
    if (!arr || !json_object_is_type(arr, json_type_array) || i >= json_object_array_length(arr))
        return nullptr;
    return json_object_array_get_idx(arr, i);
}

size_t cgi_json_length(json_object *arr)
{
    return arr && json_object_is_type(arr, json_type_array) ? json_object_array_length(arr) : 0;
}

// The returned pointer belongs to `v`, so copy the text before the tree that holds it is released.
const char *cgi_json_text(json_object *v)
{
    const char *s = v ? json_object_get_string(v) : nullptr;
    return s ? s : "";
}

bool cgi_json_text_refused(json_object *v)
{
    return json_object_is_type(v, json_type_string) &&
           memchr(json_object_get_string(v), '\0', static_cast<size_t>(json_object_get_string_len(v)));
}

bool cgi_json_texts_refused(json_object *v)
{
    if (json_object_is_type(v, json_type_object)) {
        json_object_object_foreach(v, key, member)
        {
            (void)key;
            if (cgi_json_texts_refused(member))
                return true;
        }
        return false;
    }
    // cgi_json_length gives 0 for a scalar or null, so those skip the loop and are judged by the
    // return below.
    for (size_t i = 0; i < cgi_json_length(v); ++i)
        if (cgi_json_texts_refused(json_object_array_get_idx(v, i)))
            return true;
    return cgi_json_text_refused(v);
}

bool cgi_json_int_value(json_object *v, int *out)
{
    if (!v || !out)
        return false;
    // A JSON number outside the int range is clamped by json-c, so 3000000000 yields 2147483647
    // and true, whereas the text "3000000000" is rejected by the range test below.
    switch (json_object_get_type(v)) {
    case json_type_int:
    case json_type_double:
        *out = json_object_get_int(v);
        return true;
    case json_type_string: {
        const char *s = json_object_get_string(v);
        char *end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // reject a good number.
        errno = 0;
        long n = strtol(s, &end, 10);
        // `end == s` catches text without digits, such as "", and `*end` catches a tail, as in
        // "12x". The INT limits matter where long is wider than int.
        if (end == s || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
            return false;
        *out = static_cast<int>(n);
        return true;
    }
    default:
        return false;
    }
}

bool cgi_json_int64_value(json_object *v, int64_t *out)
{
    if (!v || !out)
        return false;
    switch (json_object_get_type(v)) {
    case json_type_int:
    case json_type_double:
        *out = json_object_get_int64(v);
        return true;
    case json_type_string: {
        const char *s = json_object_get_string(v);
        char *end = nullptr;
        errno = 0;
        long long n = strtoll(s, &end, 10);
        // No limit test follows here, because strtoll reports overflow of a 64-bit value through
        // ERANGE itself.
        if (end == s || *end != '\0' || errno == ERANGE)
            return false;
        *out = n;
        return true;
    }
    default:
        return false;
    }
}

int on_cgi_get_value_by_json(const char *body, const char *key, int *value)
{
    if (!body || !key || !value)
        return -1;
    // A failed parse leaves this null, which the read below reports as -1 like an absent key.
    JsonPtr obj(get_request_tokener_json_object(body));
    return on_cgi_get_int_from_json(obj.get(), key, value);
}

int on_cgi_get_int_from_json(json_object *obj, const char *key, int *value)
{
    // Presence decides the result, not type: a member such as "abc" stores 0 and still returns 0.
    json_object *v = cgi_json_member(obj, key);
    if (!v || !value)
        return -1;
    *value = json_object_get_int(v);
    return 0;
}

int on_cgi_get_int64_from_json(json_object *obj, const char *key, int64_t *value)
{
    json_object *v = cgi_json_member(obj, key);
    if (!v || !value)
        return -1;
    *value = json_object_get_int64(v);
    return 0;
}

int on_cgi_get_string_from_json(json_object *obj, const char *key, char *buf, int size)
{
    json_object *v = cgi_json_member(obj, key);
    if (!v || !buf || size < 1)
        return -1;
    const size_t field = static_cast<size_t>(size);
    if (cgi_json_text_refused(v)) {
        memset(buf, 0, field);
        cgi_unit_refuse();
        return CGI_TEXT_REFUSED;
    }
    const char *text = cgi_json_text(v);
    const size_t length = strlen(text);
    // One byte is kept for the terminator: with size 8, a 10-character text gives 7 bytes and one
    // zero, a 3-character text gives 3 bytes and five zeros.
    const size_t taken = length < field - 1 ? length : field - 1;
    memcpy(buf, text, taken);
    memset(buf + taken, 0, field - taken);
    return 0;
}

int cgi_json_member_int(json_object *obj, const char *key)
{
    // A failed read leaves this 0 in place, so callers cannot tell an absent key from a stored 0.
    int v = 0;
    on_cgi_get_int_from_json(obj, key, &v);
    return v;
}

void cgi_json_add_int(json_object *obj, const char *key, int value)
{
    json_object_object_add(obj, key, json_object_new_int(value));
}

void cgi_json_add_text(json_object *obj, const char *key, const std::string &text)
{
    // Passing the length keeps the bytes after a NUL in `text`. The object takes ownership of the
    // new value.
    json_object_object_add(obj, key,
                           json_object_new_string_len(text.data(), static_cast<int>(text.size())));
}
