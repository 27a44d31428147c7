// The daemon link: one numbered request to the core daemon per exchange.
#pragma once

#include "kxsocket.h"
#include "request/cgi_reply.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// A flag of the exchange, set on the socket library's thread and read on the
// handler's. Sequentially consistent: what a printer writes before a store is
// visible to the handler once it has read the new value. Every store wakes a
// handler waiting in cgi_start_ipc, so that the wait ends at the store.
class cgi_reply_flag {
public:
    constexpr cgi_reply_flag() = default;
    cgi_reply_flag(const cgi_reply_flag &) = delete;
    cgi_reply_flag &operator=(const cgi_reply_flag &) = delete;

    int load() const { return value_.load(); }
    void store(int value);

private:
    std::atomic<int> value_{0};
};

// 0: no reply handled yet; else the printer's outcome below, which some
// handlers act on after page_exchange returns it.
extern cgi_reply_flag g_callback_done;

// A printer's outcome: the reply page has been written (DONE), and where a
// page tells two answers apart, the second: the daemon refused (the storage
// and certificate pages), or the camera took the change (the camera setters
// and the login test mark a success so).
inline constexpr int CGI_REPLY_DONE = 1;
inline constexpr int CGI_REPLY_REFUSED = 2;
inline constexpr int CGI_REPLY_APPLIED = 2;
// Set by a dispatcher when a reply of a code it handles came without the
// payload its printer needs: the wait ends at once, g_callback_done stays 0.
extern cgi_reply_flag g_reply_short;

// A reply printer: `count` records of the reply's size in `payload`.
typedef void (*cgi_reply_printer)(int count, const void *payload);

// Opens the link and sends the request: up to 3000 tries, 10 ms apart. A
// notification (`nowait` 1) then returns 10 ms after its send; any other
// request waits at once until a printer has set g_callback_done, a short reply
// has set g_reply_short or the code's budget has run out (both flags are
// cleared before the send). The wait ends at the store that sets a flag; the
// budget is a time, scaled by NVR_TIME_SCALE like the pauses. -1 for a null
// callback (nothing sent), else 0.
// Before it sends, the request's unit of work stores what it holds
// (cgi_store_unit, link/cgi_unit.h): the daemon reads what the request
// stored, and never waits for the request's lock on the database. When the
// unit could not store (a failed database call, a failed commit), nothing
// is sent and there is no wait: g_callback_done stays 0.
int cgi_start_ipc(kx_sock_callback callback, int code, int size, const void *data, int nowait);
int cgi_stop_ipc();

// A notification with its link (cgi_start_ipc with `nowait` 1, then
// cgi_stop_ipc), held while the request's unit holds changes not yet stored
// (cgi_after_store): sent when it stores them, in the order of the calls,
// never when it stores nothing. Its frame carries KX_FLAG_NO_REPLY, where
// cgi_start_ipc sends flags 0 (a download's request, sent with `nowait` 1,
// still takes the replies that stream in).
void cgi_send_notice(kx_sock_callback callback, int code, int size, const void *data);

// The wait budget of a request code, in units of 40 ms.
int get_ipc_wait_rounds(int code);

// The printer of the route gets the payload's byte length instead of a count.
#define CGI_ROUTE_BYTES 1u
// The reply's arrival is all it says: the printer is called (count 0) with or
// without payload, and the reply is never short. `record_size` is 0.
#define CGI_ROUTE_CONFIRM 2u

// One reply code a module dispatcher handles. The printer gets the payload
// length divided by `record_size` (remainder dropped), or with
// CGI_ROUTE_BYTES the byte length itself. A reply shorter than `record_size`
// bytes (or without payload) is short: the printer is not called; the route's
// `short_answer` is written when it has one (and the reply counts as handled),
// else g_reply_short ends the wait and the page writes its own error.
struct cgi_reply_route {
    int code;
    uint32_t record_size;
    cgi_reply_printer printer;
    unsigned flags = 0;
    cgi_answer short_answer = CGI_NO_ANSWER;
};

// The route makers: a module's table is written with them, so that a route's
// size follows from what its printer reads.
//
// A reply of records of type T, the record that `printer` reads: the size is
// sizeof(T).
template <typename T>
constexpr cgi_reply_route record_route(int code, cgi_reply_printer printer,
                                       cgi_answer short_answer = CGI_NO_ANSWER)
{
    static_assert(std::is_trivially_copyable<T>::value, "reply records are plain bytes");
    return {code, static_cast<uint32_t>(sizeof(T)), printer, 0, short_answer};
}

// A reply of records of `size` bytes that no type lays out (a record longer
// than what its printer reads of it).
constexpr cgi_reply_route sized_route(int code, uint32_t size, cgi_reply_printer printer)
{
    return {code, size, printer, 0, CGI_NO_ANSWER};
}

// A route of CGI_ROUTE_BYTES: its printer gets the byte length of a reply of
// at least `min_length` bytes.
constexpr cgi_reply_route bytes_route(int code, uint32_t min_length, cgi_reply_printer printer)
{
    return {code, min_length, printer, CGI_ROUTE_BYTES, CGI_NO_ANSWER};
}

// A route of CGI_ROUTE_CONFIRM: its printer is called on the reply's arrival.
constexpr cgi_reply_route confirm_route(int code, cgi_reply_printer printer)
{
    return {code, 0, printer, CGI_ROUTE_CONFIRM, CGI_NO_ANSWER};
}

// A module's reply routes, for its dispatcher and for the checks over all.
struct cgi_reply_routes {
    const cgi_reply_route *rows;
    size_t count;
};

// The common body of a module dispatcher: a null header, or a code without a
// route, is ignored. Returns `value`.
int cgi_dispatch_reply(const cgi_reply_routes &routes, int value, const uint32_t *header,
                       const void *payload);
// The number of whole records of `record_size` bytes in `length` bytes.
int cgi_reply_count(uint32_t length, uint32_t record_size);
