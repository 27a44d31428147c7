// The reference probe: linked into a copy of webcgi with these calls wrapped
// (-Wl,--wrap), it appends what a page does with its request, one fact a
// line, to the file that NVR_REF_PROBE names:
//   get KEY                    a JSON member the page asks for
//   take TABLE KEY KIND        a field-table row the page takes from the body
//   print TABLE KEY KIND       a field-table row the page prints
//   channel CHARACTER          a channel checked against the account's
//                              "remoteliveview" or "remoteplayback"
// TABLE tells the tables apart within one run (their address).
#include "access/access.h"
#include "json_key_probe.h"
#include "page/record_json.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

// Each fact once a run: a list page prints the same rows for every record.
static void note(const char *what, const void *table, const char *key, const char *kind)
{
    const char *file = getenv("NVR_REF_PROBE");
    if (!file || !key)
        return;
    char line[512];
    if (table)
        snprintf(line, sizeof line, "%s %p %s %s\n", what, table, key, kind);
    else
        snprintf(line, sizeof line, "%s %s\n", what, key);
    static std::set<std::string> noted;
    if (!noted.insert(line).second)
        return;
    if (FILE *f = fopen(file, "a")) {
        fputs(line, f);
        fclose(f);
    }
}

static const char *kind_name(record_kind kind)
{
    return kind == RECORD_INT ? "int" : kind == RECORD_TEXT ? "text" : "secret";
}

// Every record_field<T> has this layout (record_json.cpp reads rows alike).
struct probe_row {
    const char *key;
    record_kind kind;
    size_t offset;
    size_t size;
};
static_assert(sizeof(probe_row) == sizeof(record_field<probe_row>), "one row layout");

static void note_rows(const char *what, const void *rows, size_t count)
{
    const probe_row *r = static_cast<const probe_row *>(rows);
    for (size_t i = 0; i < count; ++i)
        note(what, rows, r[i].key, kind_name(r[i].kind));
}

void probe_json_key(const char *key)
{
    note("get", nullptr, key, nullptr);
}

extern "C" {
// The C++ functions by their mangled names (a 64-bit size_t).
size_t __real__Z16record_take_rowsP11json_objectPKvmPv13record_absent(json_object *, const void *, size_t,
                                                                      void *, record_absent);
void __real__Z17record_print_rowsP11json_objectPKvmS2_(json_object *, const void *, size_t,
                                                        const void *);
bool __real__Z19cgi_channel_allowed10web_accessi(web_access, int);

size_t __wrap__Z16record_take_rowsP11json_objectPKvmPv13record_absent(json_object *req, const void *rows,
                                                                      size_t count, void *record,
                                                                      record_absent absent)
{
    note_rows("take", rows, count);
    return __real__Z16record_take_rowsP11json_objectPKvmPv13record_absent(req, rows, count, record, absent);
}

void __wrap__Z17record_print_rowsP11json_objectPKvmS2_(json_object *obj, const void *rows, size_t count,
                                                        const void *record)
{
    note_rows("print", rows, count);
    __real__Z17record_print_rowsP11json_objectPKvmS2_(obj, rows, count, record);
}

bool __wrap__Z19cgi_channel_allowed10web_accessi(web_access right, int channel)
{
    note("channel", nullptr, right == WEB_RIGHT_LIVE_VIEW ? "remoteliveview" : "remoteplayback", nullptr);
    return __real__Z19cgi_channel_allowed10web_accessi(right, channel);
}
}
