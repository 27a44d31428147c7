// Bounded copies into and out of fixed text fields: a copy never leaves a
// field without its NUL, and a read never runs past the field: a text read
// out of a field ends at its NUL or at the field's end, since a record from
// the daemon may fill a field with no NUL left.
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// Copies `src` cut to N - 1 characters; a null source gives the empty text.
template <size_t N>
void copy_field(char (&dst)[N], const char *src)
{
    snprintf(dst, N, "%s", src ? src : "");
}

// The text of a field: at most N characters.
template <size_t N>
std::string field_text(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

// A new JSON string of a field's text.
template <size_t N>
json_object *json_field(const char (&f)[N])
{
    return json_object_new_string_len(f, static_cast<int>(strnlen(f, N)));
}
