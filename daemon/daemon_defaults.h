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

// Adds the reply frame of `req` that holds `record` as its bytes.
template <typename T>
void daemon_put(std::vector<daemon_frame> &replies, const daemon_request &req, const T &record)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&record);
    replies.push_back(daemon_frame{static_cast<uint32_t>(req_reply_code(static_cast<int>(req.code))),
                                   std::vector<unsigned char>(p, p + sizeof record)});
}

// The channel that a request's payload starts with; 0 for a shorter one.
inline int32_t daemon_request_channel(const daemon_request &req)
{
    int32_t ch = 0;
    if (req.payload.size() >= sizeof ch)
        memcpy(&ch, req.payload.data(), sizeof ch);
    return ch;
}

// Fills `replies` with the frames to send back, in order; none for a
// notification.
typedef void (*daemon_handler)(const daemon_request &request, std::vector<daemon_frame> &replies);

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
