// The exception kinds: their fixed names and their HTTP-notification rows.
#include "kxdb.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// Kind 13 is a kind this recorder does not have: it stays unnamed.
static const char *const kExceptionNames[EXCEPTION_KINDS] = {
    "diskFull",       "diskError",        "noDisk",         "networkDisconnected",
    "ipConflict",     "illegalAccess",    "recordFailed",   "videoSignalError",
    "diskOffline",    "raidDegraded",     "cameraOffline",  "temperatureHigh",
    "fanFailure",     "",
};

// Finds the named table for both functions below and checks `count` against it, so neither reads
// or stores an id past the table's range. A count of 0 passes; null stands for an unknown name or
// a bad count.
static const kxdb::table *exception_table(const char *table, int count)
{
    const kxdb::table *t = kxdb::named_table("http_notification_params", table, 64);
    return t && count >= 0 && count <= t->ids ? t : nullptr;
}

int get_exception_name(int kind, char *buffer, int size)
{
    if (!buffer || size < 1)
        return -1;
    // Emptied before the kind is checked, so a refused kind leaves an empty text and not the
    // caller's old bytes.
    buffer[0] = '\0';
    if (kind < 0 || kind >= EXCEPTION_KINDS)
        return -1;
    // Cuts to fit: kind 0 with a size of 5 gives "disk". Kind 13 succeeds with an empty text.
    snprintf(buffer, static_cast<size_t>(size), "%s", kExceptionNames[kind]);
    return 0;
}

int read_http_notification_params_init(const char *db, const char *table,
                                       http_notification_params *rows, int count)
{
    const kxdb::table *t = exception_table(table, count);
    if (!t || !rows)
        return -1;
    for (int i = 0; i < count; ++i) {
        memset(&rows[i], 0, sizeof rows[i]);
        rows[i].chnId = -1;
    }
    int filled = 0;
    // `filled` is dropped: the caller gets the result code, not the number of rows found.
    return kxdb::get_range(db, *t, 0, count, rows, &filled);
}

int write_http_notification_params_batch(const char *db, const http_notification_params *rows,
                                         const char *table, int count)
{
    const kxdb::table *t = exception_table(table, count);
    if (!t || !rows)
        return -1;
    // The array index is the row id, which is the exception kind. The pointers lead into the
    // caller's array.
    std::vector<std::pair<long long, const void *>> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(i, &rows[i]);
    return kxdb::put_each(db, *t, out);
}
