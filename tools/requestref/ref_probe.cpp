// The reference probe: linked into a copy of webcgi with these calls wrapped
// (-Wl,--wrap), it appends what a page does with its request, one fact a
// line, to the file that NVR_REF_PROBE names:
//   get KEY                    a JSON member the page asks for
//   take TABLE KEY KIND        a field-table row the page takes from the body
//   print TABLE KEY KIND       a field-table row the page prints
//   channel CHARACTER          a channel checked against the account's
//                              "remoteliveview" or "remoteplayback"
//   type KEY TYPE              how the page reads a member's value: int,
//                              number, text, bool, array or object
//   bound KEY LO HI            an integer member checked within LO..HI
//   present KEY                an integer member whose check fails when it
//                              is absent
//   wait CODE                  a request the page sends and waits for
// TABLE tells the tables apart within one run (their address).
#include "access/access.h"
#include "link/cgi_ipc.h"
#include "json_key_probe.h"
#include "json_owner.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "ref_wraps.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <map>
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
    return kind == RECORD_INT ? "int" : kind == RECORD_SECRET ? "secret" : "text";
}

// The member each value the page looked up came from, so that the accessor
// it then reads the value with names the member's type.
static std::map<const json_object *, std::string> &member_of()
{
    static std::map<const json_object *, std::string> members;
    return members;
}

static void remember_member(const char *key, const json_object *value)
{
    if (key && value)
        member_of()[value] = key;
}

static void note_type(const json_object *value, const char *type)
{
    auto at = member_of().find(value);
    if (at != member_of().end())
        note("type", nullptr, (at->second + " " + type).c_str(), nullptr);
}

// Every record_field<T> has this layout (record_json.cpp reads rows alike).
struct probe_row {
    const char *key;
    record_kind kind;
    size_t offset;
    size_t size;
};
static_assert(sizeof(probe_row) == sizeof(record_field<probe_row>), "one row layout");

// A text row's kind carries the characters its field holds: "text:31".
static void note_rows(const char *what, const void *rows, size_t count)
{
    const probe_row *r = static_cast<const probe_row *>(rows);
    for (size_t i = 0; i < count; ++i) {
        std::string kind = kind_name(r[i].kind);
        if (r[i].kind != RECORD_INT)
            kind += ":" + std::to_string(r[i].size - 1);
        note(what, rows, r[i].key, kind.c_str());
    }
}

void probe_json_key(const char *key, const json_object *value)
{
    note("get", nullptr, key, nullptr);
    remember_member(key, value);
}

extern "C" {
int32_t __wrap_json_object_get_int(const json_object *obj)
{
    note_type(obj, "int");
    return __real_json_object_get_int(obj);
}

int64_t __wrap_json_object_get_int64(const json_object *obj)
{
    note_type(obj, "int");
    return __real_json_object_get_int64(obj);
}

double __wrap_json_object_get_double(const json_object *obj)
{
    note_type(obj, "number");
    return __real_json_object_get_double(obj);
}

const char *__wrap_json_object_get_string(json_object *obj)
{
    note_type(obj, "text");
    return __real_json_object_get_string(obj);
}

json_bool __wrap_json_object_get_boolean(const json_object *obj)
{
    note_type(obj, "bool");
    return __real_json_object_get_boolean(obj);
}

size_t __wrap_json_object_array_length(const json_object *obj)
{
    note_type(obj, "array");
    return __real_json_object_array_length(obj);
}

// The readers call each other within their object file, where no call is
// wrapped: each notes its rule.
static void note_bound(const char *key, int lo, int hi)
{
    if (key)
        note("bound", nullptr, (std::string(key) + " " + std::to_string(lo) + " " + std::to_string(hi)).c_str(),
             nullptr);
}

static void note_rule(const page_int_rule &rule)
{
    note_bound(rule.key, rule.lo, rule.hi);
    if (rule.key && rule.read != PAGE_INT_OR_ZERO)
        note("present", nullptr, rule.key, nullptr);
}

bool __wrap__Z11page_int_inP11json_objectRK13page_int_rulePi(json_object *body, const page_int_rule &rule,
                                                             int *value)
{
    note_rule(rule);
    return __real__Z11page_int_inP11json_objectRK13page_int_rulePi(body, rule, value);
}

bool __wrap__Z17page_int_or_replyP11json_objectRK13page_int_rulePiRK10cgi_answer(json_object *body,
                                                                                 const page_int_rule &rule,
                                                                                 int *value,
                                                                                 const page_answer &fail)
{
    note_rule(rule);
    return __real__Z17page_int_or_replyP11json_objectRK13page_int_rulePiRK10cgi_answer(body, rule, value, fail);
}

bool __wrap__Z22page_body_int_or_replyPKcRSt10unique_ptrI11json_object7JsonPutERK13page_int_rulePiRK10cgi_answer(
    const char *arg, JsonPtr &body, const page_int_rule &rule, int *value, const page_answer &fail)
{
    note_rule(rule);
    return __real__Z22page_body_int_or_replyPKcRSt10unique_ptrI11json_object7JsonPutERK13page_int_rulePiRK10cgi_answer(
        arg, body, rule, value, fail);
}

// The bare number of a page's body is noted as the member "(body)".
bool __wrap__Z22page_text_int_or_replyPKcRK14page_text_rulePiRK10cgi_answer(const char *arg,
                                                                           const page_text_rule &rule,
                                                                           int *value, const page_answer &fail)
{
    note_bound("(body)", rule.lo, rule.hi);
    return __real__Z22page_text_int_or_replyPKcRK14page_text_rulePiRK10cgi_answer(arg, rule, value, fail);
}

int __wrap__Z13cgi_start_ipcPFiiPKjPKvEiiS2_i(kx_sock_callback callback, int code, int size,
                                             const void *data, int nowait)
{
    if (!nowait)
        note("wait", nullptr, std::to_string(code).c_str(), nullptr);
    return __real__Z13cgi_start_ipcPFiiPKjPKvEiiS2_i(callback, code, size, data, nowait);
}

bool __wrap__Z16record_take_rowsP11json_objectPKvmPv13record_absentPm(json_object *req, const void *rows,
                                                                    size_t count, void *record,
                                                                    record_absent absent, size_t *taken)
{
    note_rows("take", rows, count);
    return __real__Z16record_take_rowsP11json_objectPKvmPv13record_absentPm(req, rows, count, record, absent,
                                                                            taken);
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
