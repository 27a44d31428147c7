// Log search (/1002) and the detail of one log entry (/1021).
#include "system.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxbase.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "log_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <endian.h>

// Carries a log search from the browser to the core daemon and prints the page of entries that
// comes back. on_get_log_info checks the request, packs it into a log_search_req and sends it;
// on_log_search_info_cb later hands the answer to print_log_page. The language and page number
// reach that printer through two file statics, so they must be set before the exchange. Each
// printed entry holds raw values beside its translated texts, and on_get_log_details builds the
// same record again from those raw values to ask for the entry's full text.
#define LOG_TEXT_SIZE 128

// What the search printer needs of the request.
static char g_log_language[32];
// Echoed to the browser as curPageNum: print_log_page takes the number from here, not from the
// daemon's reply.
static int g_log_page;

// Returns 0 when the request may be packed, -1 otherwise. It checks form only: the times are
// parsed and the length of subTypeArr is limited afterwards in on_get_log_info.
int check_log_search_info(json_object *obj)
{
    char language[32];
    if (on_cgi_get_string_from_json(obj, "language", language, sizeof language) != 0 ||
        !trans_language_is_plain(language))
        return -1;
    if (!page_int_in(obj, {"mainType", PAGE_INT_PRESENT, OP_LOG_MAIN_ALL, OP_LOG_MAIN_DEBUG}))
        return -1;
    // A request without a first sub type is refused, so a search names at least one.
    json_object *first = cgi_json_element(cgi_json_member(obj, "subTypeArr"), 0);
    if (!first || json_object_get_int(first) < OP_LOG_SUB_ALL)
        return -1;
    // Presence is enough here; a time that is present but malformed is caught by log_parse_time.
    for (const char *key : {"startTime", "endTime", "curPageNum"})
        if (!cgi_json_member(obj, key))
            return -1;
    return 0;
}

// Main types have catalogue keys of their own, 1 to 6, while sub types serve directly as keys. An
// unknown main type gives -1.
int log_main_type_to_key(int main_type)
{
    switch (main_type) {
    case OP_LOG_MAIN_ALL: return 1;
    case OP_LOG_MAIN_EVENT: return 2;
    case OP_LOG_MAIN_OPERATION: return 3;
    case OP_LOG_MAIN_INFORMATION: return 4;
    case OP_LOG_MAIN_EXCEPTION: return 5;
    case OP_LOG_MAIN_DEBUG: return 6;
    default: return -1;
    }
}

// Disk operations, network disks and the disk exceptions and notices carry
// the disk's port in chanNo.
int log_channo_is_disk(int main_type, int sub_type)
{
    // A sub type counts only under its own main type: 401 is a disk entry under
    // OP_LOG_MAIN_EXCEPTION, but under OP_LOG_MAIN_OPERATION it is looked up in the other list.
    // Main types without a list always give 0.
    static const int operations[] = {OP_LOG_DISK_FORMAT, OP_LOG_NAS_ADD, OP_LOG_NAS_DELETE,
                                     OP_LOG_NAS_CHANGE, OP_LOG_DISK_DELETE};
    static const int exceptions[] = {401, 402, 403, 404, 413};
    static const int information[] = {502, 503, 519};
    auto in = [sub_type](const int *list, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (list[i] == sub_type)
                return 1;
        return 0;
    };
    switch (main_type) {
    case OP_LOG_MAIN_OPERATION: return in(operations, sizeof operations / sizeof operations[0]);
    case OP_LOG_MAIN_EXCEPTION: return in(exceptions, sizeof exceptions / sizeof exceptions[0]);
    case OP_LOG_MAIN_INFORMATION: return in(information, sizeof information / sizeof information[0]);
    default: return 0;
    }
}

std::string log_display_ip(const char *ip, size_t size)
{
    std::string text(ip, strnlen(ip, size));
    if (text.compare(0, 7, "::ffff:") == 0 && text.find('.') != std::string::npos)
        return text.substr(7);
    std::string::size_type zone = text.find('%');
    if (zone != std::string::npos)
        return text.substr(0, zone);
    return text;
}

// Reads `text` as local time and stores seconds since 1970. Null, a mismatch or anything left over
// after the pattern gives -1 and leaves *seconds untouched. Times outside 32 bits are clamped, so
// with a 64-bit time_t a date in 2040 becomes 2147483647 instead of wrapping to a negative number.
int log_parse_time(const char *text, const char *pattern, int32_t *seconds)
{
    struct tm tm;
    // strptime fills in just the parts the pattern names, and mktime reads the others too.
    memset(&tm, 0, sizeof tm);
    const char *end = text ? strptime(text, pattern, &tm) : nullptr;
    if (!end || *end != '\0')
        return -1;
    // Daylight saving is the system's to decide.
    tm.tm_isdst = -1;
    long long t = static_cast<long long>(mktime(&tm));
    *seconds = static_cast<int32_t>(t < INT32_MIN ? INT32_MIN : t > INT32_MAX ? INT32_MAX : t);
    return 0;
}

// Answers a refused request itself and returns -1. On 0 the request has been passed to
// page_exchange, and the entries are printed by the callback.
int on_get_log_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_JSON_ERROR))
        return -1;
    if (check_log_search_info(obj.get()) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Sent as raw bytes, so unused subType slots and fields the request leaves out go to the
    // daemon as zeros.
    log_search_req req;
    memset(&req, 0, sizeof req);
    json_object *subs = cgi_json_member(obj.get(), "subTypeArr");
    char start[32], end[32];
    // Everything that can refuse the search is tested before the sub types are copied. The limit
    // of LOG_SUB_TYPES is what keeps the copying loop below inside req.subType.
    if (!page_string_in(obj.get(), "startTime", PAGE_STRING_ANY, PAGE_CUT_LONG, start) ||
        !page_string_in(obj.get(), "endTime", PAGE_STRING_ANY, PAGE_CUT_LONG, end) ||
        !page_string_in(obj.get(), "language", PAGE_STRING_ANY, PAGE_CUT_LONG, g_log_language) ||
        log_parse_time(start, "%Y-%m-%d %H:%M:%S", &req.startTime) != 0 ||
        log_parse_time(end, "%Y-%m-%d %H:%M:%S", &req.endTime) != 0 ||
        cgi_json_length(subs) > LOG_SUB_TYPES) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    on_cgi_get_int_from_json(obj.get(), "mainType", &req.mainType);
    req.subTypeNum = static_cast<int32_t>(cgi_json_length(subs));
    for (int i = 0; i < req.subTypeNum; ++i)
        req.subType[i] = json_object_get_int(cgi_json_element(subs, static_cast<size_t>(i)));
    g_log_page = 0;
    on_cgi_get_int_from_json(obj.get(), "curPageNum", &g_log_page);
    req.page = g_log_page;
    // Room for 64 characters and the terminator.
    char mask[65];
    if (!page_string_in(obj.get(), "chnMask", PAGE_STRING_ANY, PAGE_CUT_LONG, mask)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    req.chnMask = get_channel_mask(mask);
    on_cgi_get_int_from_json(obj.get(), "searchNoChn", &req.noChn);

    // print_log_page reads g_log_language and g_log_page when the reply comes, so both are set by
    // now.
    page_exchange(on_system_ipc_callback, REQ_SEARCH_LOG, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// The catalogue's text of `key`, empty when it has none.
static json_object *log_text_json(int key)
{
    char text[LOG_TEXT_SIZE];
    text[0] = '\0';
    trans_get_value(key, text, sizeof text);
    return json_object_new_string(text);
}

// `no` is the entry's place within this page, from 0. The keys mainTypeValue, subTypeValue, pts,
// parameterValue, remote, chanNo, size, detail2, ip and user are read back by on_get_log_details:
// renaming one here means renaming it there.
static json_object *log_entry_json(int no, const op_log_record &e)
{
    const int sub_type = static_cast<int32_t>(e.subType);
    json_object *o = json_object_new_object();
    json_object_object_add(o, "no", json_object_new_int(no));
    json_object_object_add(o, "mainTypeValue", json_object_new_int(e.mainType));
    json_object_object_add(o, "mainType", log_text_json(log_main_type_to_key(e.mainType)));
    json_object_object_add(o, "subTypeValue", json_object_new_int(sub_type));
    json_object_object_add(o, "subType", log_text_json(sub_type));
    json_object_object_add(o, "pts", json_object_new_int(e.pts));
    // localtime_r takes a pointer to time_t, which may be wider than pts, so the value is copied
    // and not pointed at.
    time_t when = e.pts;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    localtime_r(&when, &tm);
    char ptc[64];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 2024-01.
    snprintf(ptc, sizeof ptc, "%4d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    json_object_object_add(o, "ptc", json_object_new_string(ptc));
    json_object_object_add(o, "parameterValue", json_object_new_int(e.parameter));
    json_object_object_add(o, "parameter", log_text_json(e.parameter));
    json_object_object_add(o, "remote", json_object_new_int(e.remote));
    json_object_object_add(o, "chanNo", json_object_new_int(e.chanNo));
    json_object_object_add(o, "disk", json_object_new_int(log_channo_is_disk(e.mainType, sub_type)));
    json_object_object_add(o, "size", json_object_new_int(e.size));
    json_object_object_add(o, "detail", json_field(e.detail));
    // The detail bytes four at a time, the first byte most significant, so
    // that /1021 can restore them exactly.
    json_object *groups = json_object_new_array();
    // The bytes 01 02 03 04 become 0x01020304, printed as 16909060. The 64-bit JSON integer keeps
    // a group with its top bit set positive: FF 00 00 00 prints as 4278190080. memcpy is used
    // because the detail bytes need not be aligned for a uint32_t.
    for (size_t i = 0; i < OP_LOG_DETAIL_LEN; i += 4) {
        uint32_t be;
        memcpy(&be, e.detail + i, sizeof be);
        json_object_array_add(groups, json_object_new_int64(be32toh(be)));
    }
    json_object_object_add(o, "detail2", groups);
    json_object_object_add(o, "ip", json_object_new_string(log_display_ip(e.ip, sizeof e.ip).c_str()));
    json_object_object_add(o, "user", json_field(e.user));
    return o;
}

// A reply without a whole page gets "ERROR" (the route's short answer).
static void print_log_page(const log_search_reply &page_reply)
{
    const log_search_reply *reply = &page_reply;
    // log_entry_json looks up its texts in the catalogue, so the entries are built between
    // trans_init and trans_deinit.
    trans_init(g_log_language);
    // The daemon's number of entries, within the page it sent.
    int num = reply->num < 0 ? 0 : reply->num > LOG_PAGE_ENTRIES ? LOG_PAGE_ENTRIES : reply->num;
    JsonPtr page(json_object_new_object());
    json_object *entries = json_object_new_array();
    for (int i = 0; i < num; ++i) {
        op_log_record e;
        memcpy(&e, &reply->log[i], sizeof e);
        json_object_array_add(entries, log_entry_json(i, e));
    }
    // count is passed on as the daemon sent it, while num is the limited number and matches the
    // length of the log array.
    json_object_object_add(page.get(), "count", json_object_new_int(reply->count));
    json_object_object_add(page.get(), "num", json_object_new_int(num));
    json_object_object_add(page.get(), "curPageNum", json_object_new_int(g_log_page));
    // The array now belongs to the page object, which JsonPtr frees along with it.
    json_object_object_add(page.get(), "log", entries);
    reply_json(page.get());
    trans_deinit();
}

void on_log_search_info_cb(int count, const void *payload)
{
    page_print_record<log_search_reply>(count, payload, print_log_page);
}

// Takes the fields of one entry as log_entry_json printed them and sends them as an op_log_record.
// The record starts zeroed, so numbers missing from the request go out as 0.
int on_get_log_details(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    op_log_record rec;
    memset(&rec, 0, sizeof rec);
    int v = 0;
    // The value passes through `v` and is stored only after a successful read, so the sub type
    // cannot pick up what was read for the main type.
    if (on_cgi_get_int_from_json(obj.get(), "mainTypeValue", &v) == 0)
        rec.mainType = v;
    if (on_cgi_get_int_from_json(obj.get(), "subTypeValue", &v) == 0)
        rec.subType = v;
    on_cgi_get_int_from_json(obj.get(), "pts", &rec.pts);
    on_cgi_get_int_from_json(obj.get(), "parameterValue", &rec.parameter);
    on_cgi_get_int_from_json(obj.get(), "remote", &rec.remote);
    on_cgi_get_int_from_json(obj.get(), "chanNo", &rec.chanNo);
    on_cgi_get_int_from_json(obj.get(), "size", &rec.size);
    json_object *groups = cgi_json_member(obj.get(), "detail2");
    // Undoes the grouping of log_entry_json: 16909060 becomes the bytes 01 02 03 04 again on any
    // byte order. A missing group becomes four zero bytes, so a short array still fills the whole
    // detail.
    for (size_t i = 0; i < OP_LOG_DETAIL_LEN / 4; ++i) {
        json_object *g = cgi_json_element(groups, i);
        uint32_t be = htobe32(static_cast<uint32_t>(g ? json_object_get_int64(g) : 0));
        memcpy(rec.detail + i * 4, &be, sizeof be);
    }
    if (!page_string_in(obj.get(), "ip", PAGE_STRING_ANY, PAGE_CUT_LONG, rec.ip) ||
        !page_string_in(obj.get(), "user", PAGE_STRING_ANY, PAGE_CUT_LONG, rec.user))
        return -1;

    page_exchange(on_system_ipc_callback, REQ_GET_LOG_DETAIL, &rec, sizeof rec, PAGE_TEXT_ERROR);
    return 0;
}

// The reply is plain text, not JSON. It ends at the first zero byte or at the payload's end,
// whichever comes first, and an empty text is shown as "N/A".
void on_log_web_get_log_detail_cb(int length, const void *payload)
{
    page_print_bytes(length, payload, 1, [](const char *bytes, size_t size) {
        std::string text(bytes, strnlen(bytes, size));
        reply_text(text.empty() ? "N/A" : text.c_str());
    });
}
