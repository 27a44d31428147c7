// The daemon's journal (--journal FILE): one JSON line per request received,
//   {"code":3485,"size":672,"flags":1,"payload":"0400..."}
// (flags: the frame's flags word, bit 0 for a notice that wants no reply)
// written and flushed before the request is answered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class daemon_journal {
public:
    daemon_journal() = default;
    daemon_journal(const daemon_journal &) = delete;
    daemon_journal &operator=(const daemon_journal &) = delete;
    ~daemon_journal();

    // Opens `path` for appending; false when it cannot be opened.
    bool open(const std::string &path);
    // Nothing happens when no journal was opened.
    void append(uint32_t code, uint32_t flags, const std::vector<unsigned char> &payload);

private:
    std::mutex mutex_;
    FILE *file_ = nullptr;
};
