// Field tables: one row per JSON key of a record, in reply order, bound to a
// member of the record. The get page prints a record with its table, the set
// page takes the request's keys into it, copies move the same members, so a
// key is spelt once for all of them.
//
//     static constexpr record_field<autoreboot_conf> autoreboot_fields[] = {
//         RECORD_INT(autoreboot_conf, "enable", enable),
//         RECORD_INT(autoreboot_conf, "wday", wday),
//     };
//     record_print(obj, autoreboot_fields, conf);                    // get
//     if (!record_take(req, autoreboot_fields, conf, RECORD_CLEAR_ABSENT)) // set
//         return -1;
//
// Keys that need logic of their own (a channel mask, a key that depends on
// the view) stay explicit lines before or after the table call.
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>

enum record_kind {
    RECORD_INT,      // a 32-bit integer member, printed as a JSON integer
    RECORD_TEXT,     // a char array, printed as its text (read within the array)
    RECORD_SECRET,   // a char array that never leaves the recorder: printed as "",
                     // taken only when the request's text is not empty
    RECORD_URL,      // a char array holding a URL: printed without its password
                     // (url_without_password); the printed form sent back
                     // keeps the stored URL, password included
};

template <typename T>
struct record_field {
    const char *key;
    record_kind kind;
    size_t offset;
    size_t size;
};

// Row makers; a row whose member does not fit its kind does not compile in a
// constexpr table.
template <typename T>
constexpr record_field<T> record_row(const char *key, record_kind kind, size_t offset, size_t size)
{
    return (kind == RECORD_INT ? size == sizeof(int32_t) : size > 1)
               ? record_field<T>{key, kind, offset, size}
               : throw "an int row needs a 32-bit member, a text row an array";
}

#define RECORD_INT(T, key, member) record_row<T>(key, RECORD_INT, offsetof(T, member), sizeof(T::member))
#define RECORD_TEXT(T, key, member) record_row<T>(key, RECORD_TEXT, offsetof(T, member), sizeof(T::member))
#define RECORD_SECRET(T, key, member) \
    record_row<T>(key, RECORD_SECRET, offsetof(T, member), sizeof(T::member))
#define RECORD_URL(T, key, member) record_row<T>(key, RECORD_URL, offsetof(T, member), sizeof(T::member))

enum record_absent {
    RECORD_KEEP_ABSENT,    // a key the request lacks keeps the stored value
    RECORD_CLEAR_ABSENT,   // it reads as 0 or "" (a secret is kept all the same)
};

// Untyped forms behind the templates below.
void record_print_rows(json_object *obj, const void *rows, size_t count, const void *record);
[[nodiscard]] bool record_take_rows(json_object *req, const void *rows, size_t count, void *record,
                                    record_absent absent, size_t *taken);
void record_copy_rows(const void *rows, size_t count, void *dst, const void *src);
bool record_same_rows(const void *rows, size_t count, const void *a, const void *b);

// Adds one member per row to `obj` (a JSON object), in row order; a text
// is printed up to its NUL or the end of its member.
template <typename T, size_t N>
void record_print(json_object *obj, const record_field<T> (&rows)[N], const T &record)
{
    record_print_rows(obj, rows, N, &record);
}

// Takes each row's key from the request object `req` into `record`: an
// integer as on_cgi_get_int_from_json reads it (a number, or the leading
// integer of a text), a text cut to its member, the rest of the member
// cleared; a null value counts as absent. Absent keys are kept or cleared by
// `absent`. `taken`, when not null, gets the number of rows whose key the
// request holds. False when a row's text holds a NUL (cgi_json_text_refused):
// its member is then cleared, the other rows taken all the same. A refused
// text is a refused request: the page answers as to a body it cannot read,
// and stores and sends nothing.
template <typename T, size_t N>
[[nodiscard]] bool record_take(json_object *req, const record_field<T> (&rows)[N], T &record,
                               record_absent absent, size_t *taken = nullptr)
{
    return record_take_rows(req, rows, N, &record, absent, taken);
}

// Copies the members of the rows from `src` to `dst`; the rest of `dst`
// stays as it is.
template <typename T, size_t N>
void record_copy(const record_field<T> (&rows)[N], T &dst, const T &src)
{
    record_copy_rows(rows, N, &dst, &src);
}

// True when every row's member holds the same value in both records: the
// same integer, the same text within the array (bytes after its end do not
// count), for secrets too.
template <typename T, size_t N>
bool record_same(const record_field<T> (&rows)[N], const T &a, const T &b)
{
    return record_same_rows(rows, N, &a, &b);
}
