// Library calls of the camera pages beyond the typed record functions.
#include "kxdb.h"
#include "kxdb_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Converts between stored fixed-size records and the buffers or arrays the callers hold. Names and
// exposure rows are copied into the caller's storage with their lengths clamped, while the
// protocol and model lists go through read_rows_where into a new array that the caller owns. Such
// an array goes back through the release call of its type, since it comes from new[].
int read_osd_name(const char *db, int id, char *name, int size)
{
    if (!name || size < 1)
        return -1;
    // Emptied before the read, so a failed read leaves a valid empty string.
    name[0] = '\0';
    osd o;
    const int rc = read_osd(db, &o, id);
    if (rc != 0)
        return rc;
    // The precision stops at the field's end even without a NUL, and snprintf cuts to the buffer:
    // size 4 turns "Front" into "Fro".
    snprintf(name, static_cast<size_t>(size), "%.*s", static_cast<int>(strnlen(o.name, sizeof o.name - 1)),
             o.name);
    return 0;
}

int read_exposure(const char *db, exposure (&rows)[EXPOSURE_ROWS], int channel, int *count)
{
    if (!count)
        return -1;
    *count = 0;
    if (channel < 0 || channel >= EXPOSURE_CHANNELS)
        return -1;
    exposure_list list;
    memset(&list, 0, sizeof list);
    const int rc = read_exposure(db, &list, channel);
    if (rc != 0)
        return kxdb_cleared_if_absent(rc);
    // The stored count is not relied on as an array bound: -2 becomes 0, and anything above
    // EXPOSURE_ROWS becomes EXPOSURE_ROWS.
    const int n = list.count < 0 ? 0 : list.count > EXPOSURE_ROWS ? EXPOSURE_ROWS : list.count;
    for (int i = 0; i < n; ++i)
        rows[i] = list.rows[i];
    *count = n;
    return 0;
}

int write_exposure(const char *db, const exposure *rows, int channel, int count)
{
    if (channel < 0 || channel >= EXPOSURE_CHANNELS || count < 0 || (count > 0 && !rows))
        return -1;
    exposure_list list;
    // Rows past the count are stored as zeros instead of stack contents.
    memset(&list, 0, sizeof list);
    list.count = count > EXPOSURE_ROWS ? EXPOSURE_ROWS : count;
    for (int i = 0; i < list.count; ++i)
        list.rows[i] = rows[i];
    return write_exposure(db, &list, channel);
}

// Every row of `t` that `keep` accepts, in id order, into a new array.
template <typename T, typename Keep>
static int read_rows_where(const char *db, const kxdb::table &t, T **list, int *count, Keep keep)
{
    if (!list || !count)
        return -1;
    *list = nullptr;
    *count = 0;
    std::vector<std::pair<long long, std::string>> rows;
    if (kxdb::list(db, t, rows) != 0)
        return -1;
    std::vector<T> kept;
    for (const auto &row : rows) {
        // A record of another size cannot be read as T, so it is skipped without failing the list.
        if (row.second.size() != sizeof(T))
            continue;
        T rec;
        memcpy(&rec, row.second.data(), sizeof rec);
        if (keep(rec))
            kept.push_back(rec);
    }
    // No match is a success with a null list and a zero count.
    if (kept.empty())
        return 0;
    *list = new T[kept.size()];
    std::copy(kept.begin(), kept.end(), *list);
    *count = static_cast<int>(kept.size());
    return 0;
}

int read_ipc_protocols(const char *db, ipc_protocol **list, int *count)
{
    return read_rows_where(db, kxdb_table_ipc_protocol, list, count,
                           [](const ipc_protocol &) { return true; });
}

void release_ipc_protocol(ipc_protocol **list)
{
    if (!list)
        return;
    // Nulling the caller's pointer afterwards makes a second release harmless.
    delete[] *list;
    *list = nullptr;
}

int read_ipc_models_by_protocol(const char *db, ipc_model **list, int protocol, int *count)
{
    return read_rows_where(db, kxdb_table_ipc_model, list, count,
                           [protocol](const ipc_model &m) { return m.protocol == protocol; });
}

void ipc_destroy(ipc_model *list)
{
    // The pointer comes by value, so the caller's copy still holds the old address afterwards.
    delete[] list;
}
