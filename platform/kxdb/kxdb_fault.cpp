// Database failures on demand for tests, as NVR_KXDB_FAULT names them.
#include "kxdb_fault.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kxdb {

namespace {
struct fault_setting {
    fault_kind kind = fault_read;
    bool any = false;      // every call of the kind
    long nth = 0;          // the nth call of the kind, 0: none
    std::string table;     // every call on this table, empty: none
};
} // namespace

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
    else
        return false;
    if (kind.size() == spec.size()) {
        out.any = true;
        return true;
    }
    const std::string arg = spec.substr(kind.size() + 1);
    if (arg.empty())
        return false;
    if (arg.find_first_not_of("0123456789") == std::string::npos) {
        out.nth = strtol(arg.c_str(), nullptr, 10);
        return out.nth > 0;
    }
    out.table = arg;
    return true;
}

static void trace_read(const char *table)
{
    const char *file = getenv("NVR_KXDB_TRACE");
    if (!file || !*file)
        return;
    if (FILE *f = fopen(file, "a")) {
        fprintf(f, "%s\n", table ? table : "");
        fclose(f);
    }
}

bool fault_trips(fault_kind kind, const char *table)
{
    // A new value starts a new count (tests change it within one process).
    static std::string text;
    static fault_setting setting;
    static long calls[3] = {0, 0, 0};
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (kind == fault_read)
        trace_read(table);
    const char *env = getenv("NVR_KXDB_FAULT");
    if (text != (env ? env : "")) {
        text = env ? env : "";
        setting = fault_setting();
        if (!parse(env, setting))
            setting = fault_setting();
        calls[fault_read] = calls[fault_write] = calls[fault_lookup] = 0;
    }
    if (setting.kind != kind || (!setting.any && setting.nth == 0 && setting.table.empty()))
        return false;
    const long call = ++calls[kind];
    if (setting.any)
        return true;
    if (setting.nth > 0)
        return call == setting.nth;
    return table && setting.table == table;
}

} // namespace kxdb
