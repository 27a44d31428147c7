// The link to the recorder's core daemon: framed requests and replies on the
// local stream socket "/var/run/kxsocket".
#pragma once

#include <cstdint>

// A frame header: eight little-endian 32-bit words.
enum {
    KX_HDR_MAGIC = 0,   // KX_SOCK_MAGIC
    KX_HDR_KIND = 1,    // 1 request, 2 reply
    KX_HDR_SEQ = 2,
    KX_HDR_CODE = 3,
    KX_HDR_FLAGS = 4,   // bit 0: no reply wanted
    KX_HDR_LEN = 5,     // payload length in bytes
    KX_HDR_WORDS = 8,
};

#define KX_SOCK_MAGIC 0x4b58534bu   // "KSXK"
#define KX_SOCK_MAX_PAYLOAD (16u * 1024u * 1024u)

// Called on the link's reader thread for every reply frame: `value` is the
// library's own value, handed back when the reply is not handled.
typedef int (*kx_sock_callback)(int value, const uint32_t *header, const void *payload);

int kx_sock_init(kx_sock_callback callback, int a, int b, const char *path);
// 0 once the request is handed over; any other value asks for another try.
int kx_sock_send_msg(int type, int code, const void *data, int size, uint64_t flags);
// Closes the link; no callback runs after it returns.
int kx_sock_uninit(int a);
