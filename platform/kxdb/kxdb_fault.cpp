// Database failures on demand for tests, as NVR_KXDB_FAULT names them.
#include "kxdb_fault.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace kxdb {

namespace {
// Decides for each database call whether it is to fail, and along the way writes the trace and
// holds the process at a chosen call. fault_trips does this in a fixed order under one lock:
// trace, hold, reread the environment, count, compare. The setting, its source text and the four
// counters are statics of that function, so they last as long as the process. busy_wait stands
// apart and keeps no state: it works out the time already waited from the number of tries.
struct fault_setting {
    fault_kind kind = fault_read;
    bool any = false;      // every call of the kind
    long nth = 0;          // the nth call of the kind, 0: none
    std::string table;     // every call on this table, empty: none
};
} // namespace

// Splits at the first colon: "write:3" gives fault_write with nth 3, "read:disk" gives fault_read
// with table "disk". An unknown kind, "write:" and "write:0" return false, possibly with `out`
// partly filled.
static bool parse(const char *text, fault_setting &out)
{
    if (!text || !*text)
        return false;
    const std::string spec = text;
    const std::string kind = spec.substr(0, spec.find(':'));
    if (kind == "read")
        out.kind = fault_read;
    else if (kind == "write")
        out.kind = fault_write;
    else if (kind == "lookup")
        out.kind = fault_lookup;
    else if (kind == "commit")
        out.kind = fault_commit;
    else
        return false;
    if (kind.size() == spec.size()) {
        out.any = true;
        return true;
    }
    const std::string arg = spec.substr(kind.size() + 1);
    if (arg.empty())
        return false;
    // An argument of digits alone is always a count, so a table with such a name cannot be chosen
    // here.
    if (arg.find_first_not_of("0123456789") == std::string::npos) {
        out.nth = strtol(arg.c_str(), nullptr, 10);
        return out.nth > 0;
    }
    out.table = arg;
    return true;
}

static void trace(const char *prefix, const char *table)
{
    const char *file = getenv("NVR_KXDB_TRACE");
    if (!file || !*file)
        return;
    // Opened for appending and closed again for each line, so earlier lines stay and a reader sees
    // each one at once.
    if (FILE *f = fopen(file, "a")) {
        fprintf(f, "%s%s\n", prefix, table ? table : "");
        fclose(f);
    }
}

void trace_commit()
{
    trace("commit", "");
}

static void make_file(const std::string &path)
{
    if (FILE *f = fopen(path.c_str(), "w"))
        fclose(f);
}

// The first write of the process, or its first read of NVR_KXDB_HOLD_READ's
// table, waits for the test's go (NVR_KXDB_HOLD).
static void hold_once(fault_kind kind, const char *table)
{
    static bool held = false;
    const char *dir = getenv("NVR_KXDB_HOLD");
    if (held || !dir || !*dir)
        return;
    const char *read_table = getenv("NVR_KXDB_HOLD_READ");
    const bool at_read = read_table && *read_table;
    // With a read table set, writes no longer hold; without one, only a write does.
    if (at_read ? kind != fault_read || !table || strcmp(table, read_table) != 0 : kind != fault_write)
        return;
    // Set before the wait, so the process holds once even if "go" never comes. The lock of
    // fault_trips guards this flag.
    held = true;
    make_file(std::string(dir) + "/held");
    const std::string go = std::string(dir) + "/go";
    // 6000 waits of 5 ms make 30 s; after that the call goes on without "go".
    for (int i = 0; i < 6000 && access(go.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool fault_trips(fault_kind kind, const char *table)
{
    // A new value starts a new count (tests change it within one process).
    static std::string text;
    static fault_setting setting;
    static long calls[4] = {0, 0, 0, 0};
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (kind == fault_read)
        trace("", table);
    if (kind == fault_write)
        trace("write:", table);
    hold_once(kind, table);
    const char *env = getenv("NVR_KXDB_FAULT");
    if (text != (env ? env : "")) {
        text = env ? env : "";
        setting = fault_setting();
        // A text that does not parse may have set some fields, so the setting goes back to its
        // defaults, which the next test takes as no fault.
        if (!parse(env, setting))
            setting = fault_setting();
        calls[fault_read] = calls[fault_write] = calls[fault_lookup] = calls[fault_commit] = 0;
    }
    // Returns before counting: with "write:2", reads in between do not bring the second write
    // closer.
    if (setting.kind != kind || (!setting.any && setting.nth == 0 && setting.table.empty()))
        return false;
    const long call = ++calls[kind];
    if (setting.any)
        return true;
    if (setting.nth > 0)
        return call == setting.nth;
    return table && setting.table == table;
}

int busy_wait(int tries, int budget_ms)
{
    // SQLite's own steps: short waits first, for the usual short write.
    static const int steps_ms[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static const int nsteps = static_cast<int>(sizeof steps_ms / sizeof steps_ms[0]);
    if (tries == 0) {
        const char *mark = getenv("NVR_KXDB_BUSY");
        if (mark && *mark)
            make_file(mark);
    }
    // With a budget of 100 ms the first seven waits add up to 78; the eighth is cut from 25 to 22,
    // and the call after it returns 0.
    int waited = 0;
    for (int i = 0; i < tries; ++i)
        waited += steps_ms[i < nsteps ? i : nsteps - 1];
    if (waited >= budget_ms)
        return 0;
    const int step = steps_ms[tries < nsteps ? tries : nsteps - 1];
    std::this_thread::sleep_for(std::chrono::milliseconds(step < budget_ms - waited ? step : budget_ms - waited));
    return 1;
}

} // namespace kxdb
