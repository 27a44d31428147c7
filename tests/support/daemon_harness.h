// The core-daemon substitute in a test: a script built from the project's own
// records, the running coredaemon process of a TestRoot, and its journal.
#pragma once

#include "test_root.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The bytes of a record as they go on the wire.
template <typename T>
Bytes record_bytes(const T &record)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&record);
    return Bytes(p, p + sizeof record);
}

template <typename T>
Bytes record_bytes(const std::vector<T> &records)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(records.data());
    return Bytes(p, p + sizeof(T) * records.size());
}

// The replies of the daemon by request code; entries of one code answer each
// request in the order they were added.
class DaemonScript {
public:
    // `frames` copies of the reply (code + 5000) holding `payload`, sent
    // `delay_ms` after the request.
    DaemonScript &reply(int code, const Bytes &payload, int frames = 1, int delay_ms = 0);
    // The same with a reply code of the test's choice.
    DaemonScript &reply_as(int code, int reply_code, const Bytes &payload, int frames = 1,
                           int delay_ms = 0);
    template <typename T>
    DaemonScript &reply_record(int code, const T &record, int frames = 1, int delay_ms = 0)
    {
        return reply(code, record_bytes(record), frames, delay_ms);
    }
    // No answer at all to `code` (also no built-in one).
    DaemonScript &silent(int code);

    std::string json() const;
    // True when some code is answered with silence.
    bool has_silence() const { return silent_; }

private:
    std::vector<std::string> entries_;
    bool silent_ = false;
};

// True while a DaemonHarness of the root `root_dir` runs a script without
// silence: every request gets an answer then (cgi_run's default waits).
bool daemon_answers_all(const std::string &root_dir);

struct JournalEntry {
    int code;
    size_t size;
    Bytes payload;
    uint32_t flags = 0;   // the frame's flags word: KX_FLAG_NO_REPLY for a notice
};

class DaemonHarness {
public:
    explicit DaemonHarness(const TestRoot &root);
    ~DaemonHarness();
    DaemonHarness(const DaemonHarness &) = delete;
    DaemonHarness &operator=(const DaemonHarness &) = delete;

    // Starts NVR_BINARY_DIR/daemon/coredaemon in the root with the script;
    // true once its socket accepts connections.
    bool start(const DaemonScript &script = DaemonScript());
    // SIGTERM, then waits for the process: it answers what it has received
    // before it ends. Returns its exit status (-1 when it was not running or
    // ended by a signal); a status other than 0 also fails the test.
    int stop();
    bool running() const { return pid_ > 0; }

    // The requests received so far, in order.
    std::vector<JournalEntry> journal() const;
    // Where the journal ends now, and the requests journaled after such a
    // mark: a long test reads only what one run added, not the whole
    // journal each time.
    size_t journal_mark() const;
    std::vector<JournalEntry> journal_since(size_t mark) const;
    const std::string &journal_path() const { return journal_path_; }

private:
    const TestRoot &root_;
    std::string script_path_;
    std::string journal_path_;
    pid_t pid_ = -1;
};
