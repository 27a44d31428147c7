// The typed layer between the family list and the storage: every generated
// read_/write_/copy_ function is one of these templates over its table.
// The wrappers pass each table with the record type of its own family; the
// asserts hold that, and what the id helpers promise, in the checked builds.
#pragma once

#include "kxdb_engine.h"
#include "records/alarm_chn_key.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

namespace kxdb {

template <typename T>
int read_record(const char *db, const table &t, long long id, T *out)
{
    assert(t.size == sizeof(T));
    return out ? get(db, t, id, out) : -1;
}

template <typename T>
int write_record(const char *db, const table &t, long long id, const T *in)
{
    assert(t.size == sizeof(T));
    return in ? put(db, t, id, in) : -1;
}

// *count: on entry the room of `rows`, on return the slots filled (row id i
// in slot i; highest filled slot + 1).
template <typename T>
int read_records(const char *db, const table &t, T *rows, int *count)
{
    assert(t.size == sizeof(T));
    if (!rows || !count)
        return -1;
    long long room = *count < 0 ? 0 : *count;
    if (room > t.ids)
        room = t.ids;
    return get_range(db, t, 0, static_cast<int>(room), rows, count);
}

// Stores rows[i] as row i for every i below `count` whose mask bit is set,
// with its key field (when the record has one) set to i.
template <typename T>
int write_records(const char *db, const table &t, const T *rows, int count, uint64_t mask,
                  int32_t T::*key)
{
    assert(t.size == sizeof(T));
    if (!rows)
        return -1;
    std::vector<long long> ids = mask_ids(mask, 0, count < t.ids ? count : t.ids);
    if (ids.empty())
        return 0;
    std::vector<T> copies;
    copies.reserve(ids.size());
    std::vector<std::pair<long long, const void *>> out;
    for (long long id : ids) {
        assert(id >= 0 && id < count && id < t.ids);
        copies.push_back(rows[id]);
        if (key)
            copies.back().*key = static_cast<int32_t>(id);
    }
    for (size_t i = 0; i < ids.size(); ++i)
        out.emplace_back(ids[i], &copies[i]);
    return put_each(db, t, out);
}

// Stores `src` as the row of every target whose mask bit is set (target n is
// row first + n), its key field set to n.
template <typename T>
int copy_records(const char *db, const table &t, long long first, long long targets, const T *src,
                 uint64_t mask, int32_t T::*key)
{
    assert(t.size == sizeof(T));
    assert(first >= 0 && first + targets <= t.ids);
    if (!src)
        return -1;
    std::vector<long long> ids = mask_ids(mask, first, targets);
    if (ids.empty())
        return 0;
    std::vector<T> copies(ids.size(), *src);
    std::vector<std::pair<long long, const void *>> out;
    for (size_t i = 0; i < ids.size(); ++i) {
        assert(ids[i] >= first && ids[i] - first < targets);
        if (key)
            copies[i].*key = static_cast<int32_t>(ids[i] - first);
        out.emplace_back(ids[i], &copies[i]);
    }
    return put_each(db, t, out);
}

// A block of N rows is stored as one value. Its rows that carry the source's
// id (the id of row 0) are the source's; a copy gives them the target's id.
template <typename Row, size_t N>
void set_block_key(std::array<Row, N> &rows, int32_t Row::*key, int32_t id)
{
    int32_t source = rows[0].*key;
    for (Row &r : rows)
        if (r.*key == source)
            r.*key = id;
}

template <typename Row, size_t N>
int read_block(const char *db, const table &t, long long id, Row (&rows)[N], int *count)
{
    static_assert(sizeof(Row[N]) > 0, "block");
    if (count)
        *count = 0;
    if (t.size != sizeof rows)
        return -1;
    int rc = get(db, t, id, rows);
    if (rc == 0 && count)
        *count = static_cast<int>(N);
    return rc;
}

template <typename Row, size_t N>
int write_block(const char *db, const table &t, long long id, const Row (&rows)[N])
{
    return t.size == sizeof rows ? put(db, t, id, rows) : -1;
}

template <typename Row, size_t N>
int copy_blocks(const char *db, const table &t, long long first, long long targets,
                const Row (&rows)[N], uint64_t mask, int32_t Row::*key)
{
    if (t.size != sizeof rows)
        return -1;
    assert(first >= 0 && first + targets <= t.ids);
    std::vector<long long> ids = mask_ids(mask, first, targets);
    if (ids.empty())
        return 0;
    std::vector<std::array<Row, N>> copies(ids.size());
    std::vector<std::pair<long long, const void *>> out;
    for (size_t i = 0; i < ids.size(); ++i) {
        assert(ids[i] >= first && ids[i] - first < targets);
        for (size_t r = 0; r < N; ++r)
            copies[i][r] = rows[r];
        set_block_key(copies[i], key, static_cast<int32_t>(ids[i] - first));
        out.emplace_back(ids[i], copies[i].data());
    }
    return put_each(db, t, out);
}

// Tables keyed {chn, index}: the row of a key, -1 for a key outside the
// table's channels and indexes.
inline long long pair_id(const table &t, int chn, int index)
{
    // A paired table holds whole indexes of all its channels.
    assert(t.pair_chns <= 0 || t.ids % t.pair_chns == 0);
    if (t.pair_chns <= 0 || chn < 0 || chn >= t.pair_chns || index < 0 ||
        index >= t.ids / t.pair_chns)
        return -1;
    return static_cast<long long>(index) * t.pair_chns + chn;
}

template <typename T>
int read_pair(const char *db, const table &t, const alarm_chn_key *key, T *out)
{
    long long id = key ? pair_id(t, key->chn, key->index) : -1;
    return id < 0 ? -1 : read_record(db, t, id, out);
}

template <typename T>
int write_pair(const char *db, const table &t, int chn, int index, const T *in)
{
    long long id = pair_id(t, chn, index);
    return id < 0 ? -1 : write_record(db, t, id, in);
}

// The rows of channels 0 .. count - 1 of `index`; absent rows are left as
// they are.
template <typename T>
int read_pairs(const char *db, const table &t, T *rows, int count, int index)
{
    assert(t.size == sizeof(T));
    if (!rows || count < 0 || pair_id(t, 0, index) < 0)
        return -1;
    int room = count < t.pair_chns ? count : static_cast<int>(t.pair_chns);
    int filled = 0;
    return get_range(db, t, pair_id(t, 0, index), room, rows, &filled);
}

// rows[n] for every bit n below `count`, each stored under its own {chn,
// index} fields; a row whose fields name no key fails the whole write.
template <typename T>
int write_pairs(const char *db, const table &t, const T *rows, int count, uint64_t mask,
                int32_t T::*chn, int32_t T::*index)
{
    assert(t.size == sizeof(T));
    if (!rows)
        return -1;
    std::vector<std::pair<long long, const void *>> out;
    for (long long n : mask_ids(mask, 0, count < t.pair_chns ? count : t.pair_chns)) {
        long long id = pair_id(t, rows[n].*chn, rows[n].*index);
        if (id < 0)
            return -1;
        out.emplace_back(id, &rows[n]);
    }
    return out.empty() ? 0 : put_each(db, t, out);
}

// `src` as the row of every channel of the mask under `index`, its channel
// field (when it has one) set to the channel.
template <typename T>
int copy_pairs(const char *db, const table &t, const T *src, int index, uint64_t mask,
               int32_t T::*chn)
{
    long long first = pair_id(t, 0, index);
    return first < 0 ? -1 : copy_records(db, t, first, t.pair_chns, src, mask, chn);
}

// The table of a named family, looked up in the fixed name list; the name is
// read within `max` bytes. nullptr for a name the list does not hold.
const table *named_table(const char *family, const char *name, size_t max);

} // namespace kxdb
