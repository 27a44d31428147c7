// The link to the recorder's core daemon: framed requests and replies on the
// local stream socket "/var/run/kxsocket".
//
// Links are kept per thread: kx_sock_init opens a link for the calling
// thread, kx_sock_send_msg sends on the calling thread's newest link and
// kx_sock_uninit closes it. A reply callback (running on a link's reader
// thread) may therefore open, use and close a link of its own while the
// thread that opened the first link waits or closes it.
#pragma once

#include <cstdint>
#include <vector>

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
#define KX_KIND_REQUEST 1u
#define KX_KIND_REPLY 2u
#define KX_FLAG_NO_REPLY 1u

// Called on the link's reader thread for every reply frame: `value` is the
// library's own value, handed back when the reply is not handled. `header`
// holds the KX_HDR_WORDS words in host order; `payload` is null when the
// frame carries none, else exactly header[KX_HDR_LEN] bytes.
typedef int (*kx_sock_callback)(int value, const uint32_t *header, const void *payload);

// Opens a link to the socket `path` (rooted) for the calling thread; `a` and
// `b` are constants of the calling convention that this library does not
// use. Returns 0 when connected, -1 when not (the link is opened anyway and
// every send tries to connect again), so each call is paired with an uninit.
int kx_sock_init(kx_sock_callback callback, int a, int b, const char *path);
// Sends one frame of kind `type` on the calling thread's newest link; the low
// 32 bits of `flags` go into the header. 0 once the request is handed over;
// any other value asks for another try (no daemon, a broken connection, or a
// payload that is refused: negative size, over KX_SOCK_MAX_PAYLOAD, or null
// data with a size).
int kx_sock_send_msg(int type, int code, const void *data, int size, uint64_t flags);
// Closes the calling thread's newest link; no callback of it runs after it
// returns. -1 when the thread has no link open.
int kx_sock_uninit(int a);

// Writes one whole frame on a connected stream socket (the daemon's replies
// go out the same way); 0, or -1 when the connection failed or the payload is
// refused.
int kx_frame_write(int fd, uint32_t kind, uint32_t seq, uint32_t code, uint32_t flags,
                   const void *data, uint32_t size);

// Reads one whole frame from a connected stream socket: 1 with `header`
// (KX_HDR_WORDS words) in host order and `payload` sized to its length, 0 at
// the end of the stream before a frame began, -1 for a broken or invalid
// frame (wrong magic, length over KX_SOCK_MAX_PAYLOAD).
int kx_frame_read(int fd, uint32_t *header, std::vector<unsigned char> &payload);
