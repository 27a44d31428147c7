// JSON body and member readers of the request handlers: each read states
// what an absent, null or mistyped member gives.
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The parsed body, or nullptr for a null body or one that does not parse.
// The caller releases it (JsonPtr).
json_object *get_request_tokener_json_object(const char *body);

// Parses `body` and stores the integer value of member `key`; 0, or -1 for a
// null argument, a body that does not parse or an absent key.
int on_cgi_get_value_by_json(const char *body, const char *key, int *value);

// The integer value of member `key` (as json-c reads one: "7" gives 7); 0, or
// -1 when an argument is null or the key is absent (a null value counts as
// absent, here and in every member read below).
int on_cgi_get_int_from_json(json_object *obj, const char *key, int *value);

// The same read 64 bits wide (json_object_get_int64), for values beyond the
// int range such as 32-bit channel masks; 0, or -1 as above.
int on_cgi_get_int64_from_json(json_object *obj, const char *key, int64_t *value);

// What on_cgi_get_string_from_json returns for a text it refuses.
constexpr int CGI_TEXT_REFUSED = -2;

// The member's text (a string's value, the JSON text of any other value) cut
// to size - 1 characters, the rest of the buffer cleared; 0, or -1 when an
// argument is null, size < 1 or the key is absent (the buffer is then left
// as it was), or CGI_TEXT_REFUSED when its string holds a NUL
// (cgi_json_text_refused; the buffer is then cleared). A refused text is a
// refused request: the page answers as to a body it cannot read, and an
// optional key's absence is told from a refusal by the result.
[[nodiscard]] int on_cgi_get_string_from_json(json_object *obj, const char *key, char *buf, int size);

// The integer of member `key` as on_cgi_get_int_from_json reads it; 0 when
// the key is absent.
int cgi_json_member_int(json_object *obj, const char *key);

// Adds member `key` to the object `obj`: an integer, or a text (copied).
void cgi_json_add_int(json_object *obj, const char *key, int value);
void cgi_json_add_text(json_object *obj, const char *key, const std::string &text);

// Member `key` of an object; nullptr when `obj` is not an object, the key is
// absent or its value is null.
json_object *cgi_json_member(json_object *obj, const char *key);
// Element i of an array; nullptr when `arr` is not an array, i is beyond it
// or the element is null.
json_object *cgi_json_element(json_object *arr, size_t i);
// Number of elements; 0 when `arr` is not an array.
size_t cgi_json_length(json_object *arr);
// A string's value, the JSON text of another value, "" for none. A string
// holding a NUL gives the text before it: a reader checks
// cgi_json_text_refused first.
const char *cgi_json_text(json_object *v);
// True when `v` is a string holding a NUL. No reader takes such a text: a C
// text would end at the NUL, short of what the body said. Another value's
// JSON text holds none (json-c escapes it).
bool cgi_json_text_refused(json_object *v);
// True when a string within `v`, at any depth, holds a NUL: for a reader
// that takes a whole member (a schedule, a list of rows) or none of it.
bool cgi_json_texts_refused(json_object *v);
// True with *out for a number or a text holding a whole integer; false for
// any other value (objects, arrays, booleans, null).
bool cgi_json_int_value(json_object *v, int *out);
// The same 64 bits wide, for values beyond the int range (a text within
// the range of a long long).
bool cgi_json_int64_value(json_object *v, int64_t *out);
