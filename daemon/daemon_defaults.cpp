// The stand-in's table of built-in answers by request code, and the answer helpers.
#include "daemon_defaults.h"

#include <map>
#include <utility>

namespace {
struct Registry {
    std::map<int, daemon_handler> handlers;
    std::vector<int> conflicts;
};
} // namespace

// Constructed on first use: tables register from start-up constructors.
static Registry &registry()
{
    static Registry r;
    return r;
}

// emplace leaves an existing entry alone, so the first table to register a code keeps it; the
// later row is only noted in conflicts and not counted. A null table adds nothing.
int daemon_defaults_register(const daemon_default *table, size_t count)
{
    Registry &r = registry();
    int added = 0;
    for (size_t i = 0; table && i < count; ++i) {
        if (!r.handlers.emplace(table[i].code, table[i].handler).second) {
            r.conflicts.push_back(table[i].code);
            continue;
        }
        ++added;
    }
    return added;
}

daemon_handler daemon_default_find(int code)
{
    const Registry &r = registry();
    auto it = r.handlers.find(code);
    return it == r.handlers.end() ? nullptr : it->second;
}

std::vector<int> daemon_defaults_conflicts()
{
    return registry().conflicts;
}

// The returned reference points into `replies` and is valid only until the next frame is added, so
// a pause must be set on it straight away.
daemon_frame &daemon_put_frame(std::vector<daemon_frame> &replies, int reply_code, const void *data,
                               size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    replies.push_back(daemon_frame{static_cast<uint32_t>(reply_code), std::vector<unsigned char>(p, p + size)});
    return replies.back();
}

void daemon_confirm(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    daemon_put(replies, request, int32_t{0});
}

void daemon_put_stream(std::vector<daemon_frame> &replies, const daemon_request &req, daemon_stream stream)
{
    const uint32_t code = static_cast<uint32_t>(req_reply_code(static_cast<int>(req.code)));
    daemon_frame first{code, {}};
    // The first frame is made before anything is queued, so a stream that ends at once adds no
    // reply.
    if (!stream(first))
        return;
    // `stream` is copied after its first call, so a position it holds by value has already moved
    // on. The wrapper stamps the reply code on each later frame, which leaves the stream only
    // payloads to fill.
    first.stream = [code, stream](daemon_frame &next) {
        next.code = code;
        return stream(next);
    };
    replies.push_back(std::move(first));
}
