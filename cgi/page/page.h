// The building blocks of a page: its exchange with the core daemon, its
// notifications and operation-log entries, its plain answers, and the helper
// that every reply printer is written with.
//
// A page that asks the daemon:
//     if (page_exchange(on_system_ipc_callback, REQ_GET_SYSTEM_INFO, nullptr, 0,
//                       PAGE_JSON_ERROR) == 0)
//         return 0;   // the error answer has been written
// and its printer, registered in the module's reply routes as
// record_route<sys_info_reply>(req_reply_code(REQ_GET_SYSTEM_INFO), on_get_system_info_cb):
//     void on_get_system_info_cb(int count, const void *payload)
//     {
//         page_print_record<sys_info_reply>(count, payload, [](const sys_info_reply &r) {
//             page_reply_record(sys_info_fields, r);   // or more keys, then reply_json
//         });
//     }
#pragma once

#include "link/cgi_ipc.h"
#include "page/page_answer.h"
#include "page/record_json.h"
#include "request/cgi_reply.h"

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

// Sends request `code` with `len` bytes of `payload` (null for none), with
// the module's dispatcher `module` as the link's callback, and waits for its
// reply (cgi_start_ipc), then closes the link. When no printer answered (a
// silent daemon, a short or missing reply without a route answer) writes
// `error` (PAGE_NO_ANSWER: nothing). Returns g_callback_done after the link is
// closed: 0 when nothing answered, else what the printer stored (1 as a rule).
int page_exchange(kx_sock_callback module, int code, const void *payload, int len,
                  page_answer error);

// Stores what the request has changed so far (its unit of work) before the
// page decides its answer: true when stored, or when nothing was changed.
// The disk may take a change at its writes and refuse it at the commit (a
// full disk fails there); a page whose answer says that its change is
// stored asks for it in the condition of its last write,
//     if (write_motion(KXDB_PATH, &rec) != 0 || !page_store())
// so that such a change answers as a failed write does, and nothing of it
// is stored or sent.
bool page_store();

// Sends request `code` without waiting for a reply, and closes the link.
void page_notify(kx_sock_callback module, int code, const void *payload, int len);

// Sends an operation-log entry of this request (main type 4, the session's
// user, the client address) with the given sub-type, parameter and channel.
void page_log(kx_sock_callback module, int sub_type, int parameter, int channel);

// The same with a detail: `size` bytes of `detail`, a record of kind `kind`
// as the log viewer reads it (kxfs_log_pack_detail).
void page_log_detail(kx_sock_callback module, int sub_type, int parameter, int channel, int kind,
                     const void *detail, int size);

// The same as one batch entry (REQ_LOG_WRITE_MASK) that also names the
// instances of `mask`.
void page_log_mask(kx_sock_callback module, int sub_type, int parameter, int channel,
                   uint64_t mask);

// Plain answers: "OK" and other texts behind the text header, a JSON object
// as json-c prints it behind the JSON header.
void reply_ok();
void reply_text(const char *text);
// The same for `size` bytes of `data`, NULs included.
void reply_text_bytes(const char *data, size_t size);
void reply_json(json_object *obj);

// The answer texts pages give beside "OK" (each page keeps its own).
inline constexpr char REPLY_ERROR[] = "Error";
inline constexpr char REPLY_ERROR_CAPS[] = "ERROR";
inline constexpr char REPLY_FAILED[] = "Failed";

// "OK" when `ok`, else the text `failure` (REPLY_ERROR, ...).
void reply_ok_or(bool ok, const char *failure);

// A JSON object of one integer, {key: value}, behind the JSON header: the
// one-integer answers ("res", "result", "status") of the pages.
void reply_int(const char *key, int value);

// A file download: the download header naming `name`, then every byte of
// `in` from where it stands; `in` is closed. A read error ends the body early
// (the header has gone out by then).
void page_reply_file(FILE *in, const char *name);

// The one-record reply: a JSON object of the rows of `record` (record_print),
// answered as reply_json answers it.
void page_reply_rows(const void *rows, size_t count, const void *record);
template <typename T, size_t N>
void page_reply_record(const record_field<T> (&rows)[N], const T &record)
{
    page_reply_rows(rows, N, &record);
}

// Ends the wait of the page at once without an answer of the printer: the
// page then writes its error.
void page_reply_short();

// What a printer returns to page_print_done when it cannot print, a read of
// its own having failed: the wait ends without an answer (page_reply_short)
// and the page writes its error. 0, the outcome of no answer.
int page_print_failed();

// Calls print(args...) and marks the reply handled: g_callback_done is what
// `print` returns, or CGI_REPLY_DONE when it returns nothing.
template <typename Print, typename... Args>
void page_print_done(Print &&print, const Args &...args)
{
    if constexpr (std::is_void<decltype(print(args...))>::value) {
        print(args...);
        g_callback_done.store(CGI_REPLY_DONE);
    } else {
        g_callback_done.store(print(args...));
    }
}

// The printer helper for a reply of records of type T. With at least one
// record (`count` from the dispatcher, `payload` not null) the first record
// is copied out of the payload (it may be unaligned) and handed to `print`
// through page_print_done. Without a record nothing is printed and the page's wait
// ends with its error (page_reply_short).
template <typename T, typename Print>
void page_print_record(int count, const void *payload, Print &&print)
{
    static_assert(std::is_trivially_copyable<T>::value, "reply records are plain bytes");
    if (count < 1 || !payload) {
        page_reply_short();
        return;
    }
    T record;
    memcpy(&record, payload, sizeof record);
    page_print_done(print, record);
}

// The same for all `count` records of the reply, handed to `print` as a
// vector (copied within count * sizeof(T) bytes of the payload).
template <typename T, typename Print>
void page_print_records(int count, const void *payload, Print &&print)
{
    static_assert(std::is_trivially_copyable<T>::value, "reply records are plain bytes");
    if (count < 1 || !payload) {
        page_reply_short();
        return;
    }
    std::vector<T> records(static_cast<size_t>(count));
    memcpy(records.data(), payload, records.size() * sizeof(T));
    page_print_done(print, records);
}

// For a route of CGI_ROUTE_BYTES that carries a list of T: every whole
// record within `length` bytes, handed to `print` as a vector (empty when
// the payload is shorter than one record: a list of none). Without a payload
// nothing is printed and the page's wait ends with its error.
template <typename T, typename Print>
void page_print_list(int length, const void *payload, Print &&print)
{
    static_assert(std::is_trivially_copyable<T>::value, "reply records are plain bytes");
    if (length < 1 || !payload) {
        page_reply_short();
        return;
    }
    std::vector<T> records(static_cast<size_t>(length) / sizeof(T));
    if (!records.empty())
        memcpy(records.data(), payload, records.size() * sizeof(T));
    page_print_done(print, records);
}

// For a route of CGI_ROUTE_BYTES: at least `min` bytes (and one), handed to
// `print` as the bytes and their length; otherwise as a reply without record.
template <typename Print>
void page_print_bytes(int length, const void *payload, size_t min, Print &&print)
{
    if (!payload || length < 1 || static_cast<size_t>(length) < min) {
        page_reply_short();
        return;
    }
    const char *bytes = static_cast<const char *>(payload);
    const size_t size = static_cast<size_t>(length);
    page_print_done(print, bytes, size);
}

// The common printers: a status record answered as {"status": n} (a reply
// without a whole record is short), and a status with an optional text
// answered as "CGI OK status:[n]" or "CGI ERROR status:[n]" followed by
// ", data:[text]" when it fits in 255 characters.
void on_cgi_common_json_cb(int count, const void *payload);
void on_cgi_common_text_cb(int ignored, int status, const char *text);
