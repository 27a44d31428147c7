// The daemon link: one numbered request to the core daemon per exchange.
#pragma once

#include "kxsocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// 0: no reply handled yet; 1: the reply page has been written; other values
// are outcomes that some printers report to their handler. Sequentially
// consistent: what a printer writes before setting it is visible to the
// handler once it has read the new value.
extern std::atomic<int> g_callback_done;

// A reply printer: `count` records of the reply's size in `payload`.
typedef void (*cgi_reply_printer)(int count, const void *payload);

// Opens the link, sends the request and, unless `nowait` is 1, waits until a
// printer has set g_callback_done or the code's budget has run out. -1 for a
// null callback (nothing sent), else 0.
int cgi_start_ipc(kx_sock_callback callback, int code, int size, const void *data, int nowait);
int cgi_stop_ipc();
// The wait budget of a request code, in polls of 40 ms.
int get_ipc_wait_rounds(int code);

void on_cgi_common_json_cb(int count, const void *payload);
void on_cgi_common_text_cb(int ignored, int status, const char *text);

// One reply code a module dispatcher handles: the printer gets the payload
// length divided by `record_size` (remainder dropped), or the byte length
// itself when `record_size` is 0.
struct cgi_reply_route {
    int code;
    uint32_t record_size;
    cgi_reply_printer printer;
};

// The common body of a module dispatcher: a null payload or header, or a
// code without a route, is ignored. Returns `value`.
int cgi_dispatch_reply(const cgi_reply_route *routes, size_t route_count, int value,
                       const uint32_t *header, const void *payload);
// The number of whole records of `record_size` bytes in `length` bytes.
int cgi_reply_count(uint32_t length, uint32_t record_size);
