// The daemon's built-in answers, by request code. Each area registers a table
// of its own from a file defaults_<area>.cpp:
//
//   static void answer_x(const daemon_request &req, std::vector<daemon_frame> &replies) { ... }
//   static const daemon_default system_defaults[] = {
//       {REQ_X, answer_x},
//   };
//   COREDAEMON_DEFAULTS(system, system_defaults)
//
// A script entry for a code takes the place of its built-in answer.
#pragma once

#include "req_codes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

struct daemon_request {
    uint32_t code;
    const std::vector<unsigned char> &payload;
};

struct daemon_frame;

// Makes the next frame of a streamed answer into `next`; false when the
// stream has ended (`next` is then not sent).
typedef std::function<bool(daemon_frame &next)> daemon_stream;

struct daemon_frame {
    uint32_t code;
    std::vector<unsigned char> payload;
    int delay_ms = 0;   // a pause before the frame goes out (a job that takes time)
    // After this frame, the frames of the stream follow, each made when the
    // one before has been taken by the socket, until the stream ends or the
    // client has gone.
    daemon_stream stream = nullptr;
};

// Every answer goes out through these: a frame of `reply_code` holding the
// `size` bytes at `data` (an empty frame when `size` is 0). The frame is
// returned so that the caller can give it a pause.
daemon_frame &daemon_put_frame(std::vector<daemon_frame> &replies, int reply_code, const void *data,
                               size_t size);

// The reply frame of `req` (its reply code) holding the `count` records at
// `records`; none makes an empty frame.
template <typename T>
daemon_frame &daemon_put(std::vector<daemon_frame> &replies, const daemon_request &req, const T *records,
                         size_t count)
{
    static_assert(std::is_trivially_copyable<T>::value, "a record is sent as its bytes");
    return daemon_put_frame(replies, req_reply_code(static_cast<int>(req.code)), records, sizeof(T) * count);
}

// The reply frame of `req` holding `record` (an array: all its elements).
template <typename T>
daemon_frame &daemon_put(std::vector<daemon_frame> &replies, const daemon_request &req, const T &record)
{
    static_assert(!std::is_pointer<T>::value, "the record, not its address");
    return daemon_put(replies, req, &record, 1);
}

// The reply of `req` whose frames `stream` fills in turn (their payloads):
// the first at once, each next one when the socket has taken the one
// before, until it returns false. Nothing is sent when it fills no first
// frame.
void daemon_put_stream(std::vector<daemon_frame> &replies, const daemon_request &req, daemon_stream stream);

// The T that a request's payload starts with; `none` for a shorter payload.
template <typename T>
T daemon_request_head(const daemon_request &req, T none = T{})
{
    static_assert(std::is_trivially_copyable<T>::value, "a record is read as its bytes");
    T v = none;
    if (req.payload.size() >= sizeof v)
        memcpy(&v, req.payload.data(), sizeof v);
    return v;
}

// The channel (or id) that a request's payload starts with; `none` for a
// shorter payload.
inline int32_t daemon_request_channel(const daemon_request &req, int32_t none = 0)
{
    return daemon_request_head(req, none);
}

// The payload as one T: false, and `out` untouched, unless it is exactly
// one T long.
template <typename T>
bool daemon_request_read(const daemon_request &req, T *out)
{
    static_assert(std::is_trivially_copyable<T>::value, "a record is read as its bytes");
    if (req.payload.size() != sizeof *out)
        return false;
    memcpy(out, req.payload.data(), sizeof *out);
    return true;
}

// Fills `replies` with the frames to send back, in order; none for a
// notification.
typedef void (*daemon_handler)(const daemon_request &request, std::vector<daemon_frame> &replies);

// The answer of a change or command that is always taken: the int32 0.
void daemon_confirm(const daemon_request &request, std::vector<daemon_frame> &replies);

struct daemon_default {
    int code;
    daemon_handler handler;
};

// Adds a table; a code that another table already holds is a conflict that
// keeps the daemon from starting (daemon_defaults_conflicts). Returns the
// number of rows added.
int daemon_defaults_register(const daemon_default *table, size_t count);
// The handler of `code`, or null.
daemon_handler daemon_default_find(int code);
// The codes registered twice, empty when the tables agree.
std::vector<int> daemon_defaults_conflicts();

// Registers `table` (an array of daemon_default) at start-up.
#define COREDAEMON_DEFAULTS(area, table)                                                           \
    __attribute__((constructor)) static void area##_defaults_ctor()                                \
    {                                                                                              \
        daemon_defaults_register(table, sizeof(table) / sizeof(table[0]));                         \
    }
