// The daemon link: one numbered request to the core daemon per exchange.
#pragma once

#include "kxsocket.h"

#include <atomic>

// 0: no reply handled yet; 1: the reply page has been written; other values
// are outcomes that some printers report to their handler.
extern std::atomic<int> g_callback_done;

// A reply printer: `count` records of the reply's size in `payload`.
typedef void (*cgi_reply_printer)(int count, const void *payload);

int cgi_start_ipc(kx_sock_callback callback, int code, int size, const void *data, int nowait);
int cgi_stop_ipc();
int get_ipc_wait_rounds(int code);

void on_cgi_common_json_cb(int count, const void *payload);
void on_cgi_common_text_cb(int ignored, int status, const char *text);
