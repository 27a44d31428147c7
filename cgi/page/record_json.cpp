// Field tables at work: a record printed, taken, copied and compared row by row.
#include "page/record_json.h"

#include "base/web_utils.h"
#include "link/cgi_unit.h"
#include "page/json_read.h"

#include <cassert>
#include <cstring>

namespace {
// Every record_field<T> has the same layout; the rows are read through it.
struct row_view {
    const char *key;
    record_kind kind;
    size_t offset;
    size_t size;
};
// Tables arrive as untyped pointers and are indexed as row_view, so its members must keep the
// order of record_field's; this check compares the sizes only.
static_assert(sizeof(row_view) == sizeof(record_field<row_view>), "one row layout");
} // namespace

static const row_view *view(const void *rows)
{
    return static_cast<const row_view *>(rows);
}

void record_print_rows(json_object *obj, const void *rows, size_t count, const void *record)
{
    const char *base = static_cast<const char *>(record);
    for (size_t i = 0; i < count; ++i) {
        const row_view &r = view(rows)[i];
        json_object *value;
        if (r.kind == RECORD_INT) {
            int32_t v;
            // Copied bytewise, so the read needs no aligned or typed pointer into the record.
            memcpy(&v, base + r.offset, sizeof v);
            value = json_object_new_int(v);
        } else if (r.kind == RECORD_TEXT) {
            // A text from the daemon may fill its field without a NUL.
            const char *text = base + r.offset;
            value = json_object_new_string_len(text, static_cast<int>(strnlen(text, r.size)));
        } else if (r.kind == RECORD_URL) {
            const char *text = base + r.offset;
            value = json_object_new_string(url_without_password(std::string(text, strnlen(text, r.size))).c_str());
        } else {
            // A secret's key is still sent, but empty; record_take_rows reads an empty secret as
            // unchanged, so a form posted back as shown keeps the stored one.
            value = json_object_new_string("");
        }
        // The object takes over the reference to value, so nothing is released here.
        json_object_object_add(obj, r.key, value);
    }
}

bool record_take_rows(json_object *req, const void *rows, size_t count, void *record,
                      record_absent absent, size_t *taken_keys)
{
    assert(rows || count == 0);
    assert(record);
    assert(absent == RECORD_KEEP_ABSENT || absent == RECORD_CLEAR_ABSENT);
    size_t taken = 0;
    bool refused = false;
    char *base = static_cast<char *>(record);
    for (size_t i = 0; i < count; ++i) {
        const row_view &r = view(rows)[i];
        // A row as record_row makes it: a key, an int of 32 bits, a text of
        // room for one character and its end.
        assert(r.key && r.key[0] != '\0');
        assert(r.kind == RECORD_INT || r.kind == RECORD_TEXT || r.kind == RECORD_SECRET ||
               r.kind == RECORD_URL);
        assert(r.kind == RECORD_INT ? r.size == sizeof(int32_t) : r.size > 1);
        char *field = base + r.offset;
        const bool present = cgi_json_member(req, r.key) != nullptr;
        // Counts the key before its value is looked at, so a refused text or an empty secret
        // counts too.
        taken += present;
        if (r.kind == RECORD_INT) {
            int v = 0;
            if (present)
                on_cgi_get_int_from_json(req, r.key, &v);
            // v is still 0 for an absent key, which is what clearing stores; when absent keys are
            // kept, the write is skipped.
            if (present || absent == RECORD_CLEAR_ABSENT) {
                int32_t stored = v;
                memcpy(field, &stored, sizeof stored);
            }
            continue;
        }
        if (!present) {
            if (absent == RECORD_CLEAR_ABSENT && r.kind != RECORD_SECRET)
                memset(field, 0, r.size);
            continue;
        }
        json_object *v = cgi_json_member(req, r.key);
        if (cgi_json_text_refused(v)) {
            // The loop goes on after a refusal, so the record may end up partly changed; a false
            // result means it must not be stored.
            memset(field, 0, r.size);
            refused = true;
            continue;
        }
        const char *text = cgi_json_text(v);
        if (r.kind == RECORD_SECRET && text[0] == '\0')
            continue;
        // The stored URL goes through the same function that record_print_rows uses, so a text
        // equal to the printed form means no change. This has to come before the memset, which
        // would wipe the password.
        if (r.kind == RECORD_URL && url_without_password(std::string(field, strnlen(field, r.size))) == text)
            continue;
        // Clearing first and copying at most size - 1 bytes keeps a final NUL: in a member of 8,
        // "abcdefghij" becomes "abcdefg" and a zero.
        memset(field, 0, r.size);
        memcpy(field, text, strnlen(text, r.size - 1));
    }
    if (taken_keys)
        *taken_keys = taken;
    if (refused)
        cgi_unit_refuse();
    return !refused;
}

void record_copy_rows(const void *rows, size_t count, void *dst, const void *src)
{
    for (size_t i = 0; i < count; ++i) {
        const row_view &r = view(rows)[i];
        // The whole member is copied, bytes past a text's end and secrets included.
        memcpy(static_cast<char *>(dst) + r.offset, static_cast<const char *>(src) + r.offset,
               r.size);
    }
}

bool record_same_rows(const void *rows, size_t count, const void *a, const void *b)
{
    for (size_t i = 0; i < count; ++i) {
        const row_view &r = view(rows)[i];
        const char *x = static_cast<const char *>(a) + r.offset;
        const char *y = static_cast<const char *>(b) + r.offset;
        // Integers compare as raw bytes, texts by length and then by that many bytes: in a member
        // of 4, "ab" matches another "ab" whatever follows the NUL, but not "abc". strnlen also
        // holds for a text that fills its array.
        if (r.kind == RECORD_INT) {
            if (memcmp(x, y, r.size) != 0)
                return false;
        } else if (strnlen(x, r.size) != strnlen(y, r.size) ||
                   memcmp(x, y, strnlen(x, r.size)) != 0) {
            return false;
        }
    }
    return true;
}
