// The storage under the configuration-database library: one SQLite file per
// database path (rooted), one table per record family or named table, each
// (id INTEGER PRIMARY KEY, data BLOB NOT NULL) holding the record bytes.
// Table names come only from the fixed family list; every value is bound.
// Request processes share nothing but the file: WAL journal, a busy timeout,
// one transaction per write call, or one per file for a unit of work.
// A database file is made by the first write to it, never by a read: a read
// of a database that is not there fails (-1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The result of a read that finds no row (nor its table): positive, so that
// a caller that requires the row (`!= 0`) refuses it as it refuses a failure
// (-1), and a caller of a table that may be unstored reads it as cleared.
#define KXDB_NO_ROW 1

namespace kxdb {

struct table {
    const char *name;  // SQL table name, from the family list
    size_t size;       // bytes of one stored value
    long long ids;     // valid row ids: 0 .. ids - 1
    // Offset of the record's own 32-bit id field (keyed families), or
    // no_key_field; the factory rows carry their id there.
    size_t key_offset = no_key_field;
    // Tables keyed {chn, index}: row id = index * pair_chns + chn, with the
    // record's index field at index_offset (or no_key_field); 0: not paired.
    long long pair_chns = 0;
    size_t index_offset = no_key_field;
    static constexpr size_t no_key_field = static_cast<size_t>(-1);
};

// One row into `out` (t.size bytes). KXDB_NO_ROW (out untouched) when the
// row or its table is absent, or the stored row has another size (a record
// of another layout, which no page can use); -1 when the database cannot be
// read.
int get(const char *db, const table &t, long long id, void *out);

// Creates or replaces one row.
int put(const char *db, const table &t, long long id, const void *data);

// Rows first .. first + room - 1: the row with id first + i goes to slot i
// of `out`; other slots are left as they are. *filled := highest slot
// filled + 1 (0 when none).
int get_range(const char *db, const table &t, long long first, int room, void *out, int *filled);

// As get_range, for a table that every database holds (the accounts): a
// database without it cannot be read (-1), where get_range finds no rows.
int get_required_range(const char *db, const table &t, long long first, int room, void *out, int *filled);

// Stores every (id, bytes) pair in one transaction: all of them or none.
int put_each(const char *db, const table &t,
             const std::vector<std::pair<long long, const void *>> &rows);

// Reads each present row of `ids`, lets `change` alter its bytes and stores
// it back, all in one write transaction; absent rows are skipped.
int update_each(const char *db, const table &t, const std::vector<long long> &ids,
                const std::function<void(void *)> &change);

// Reads row `id` (a cleared value when it is absent), lets `change` alter
// its bytes and stores it when `change` returns 0, in one write transaction.
// The result of `change`, or -1 when the database fails.
int change_row(const char *db, const table &t, long long id, const std::function<int(void *)> &change);

// Stores a new row at the lowest id of 0 .. t.ids - 1 whose row is absent or
// accepted by `is_free`, in one write transaction: `fill` writes the row's
// t.size bytes (zeroed before) for that id. The id, or -1 when every id is
// taken or the database fails.
long long put_first_free(const char *db, const table &t,
                         const std::function<bool(const void *)> &is_free,
                         const std::function<void(void *, long long)> &fill);

// Makes the database file, without a table, when it is not there: for a
// recorder's first start and the test harness, as a read never does. 0, or
// -1 when it cannot be made or opened.
int create(const char *db);

// Every row, in id order (for the database tool and the test harness).
int list(const char *db, const table &t, std::vector<std::pair<long long, std::string>> &rows);

// Named parameters: the table param(key TEXT PRIMARY KEY, value TEXT NOT NULL).
// 0 with the value, 1 when the key is absent, -1 on a database failure.
int param_get(const char *db, const char *key, std::string &value);
// Creates or replaces (replace = true), or creates only (false: 1 when the
// key exists, the stored value is kept).
int param_put(const char *db, const char *key, const char *value, bool replace);
int param_list(const char *db, std::vector<std::pair<std::string, std::string>> &rows);

// Ids of a 64-bit mask: bit n gives first + n, for n below `limit`.
std::vector<long long> mask_ids(uint64_t mask, long long first, long long limit);

} // namespace kxdb

// A unit of work of the calling thread (a request): from kxdb_unit_begin on,
// the thread's calls share one transaction per database file, begun by the
// first call that reaches the file. Its kind is a kxdb_unit_kind (below).
// Other threads' calls stay outside, each its own transaction.
//   kxdb_unit_begin: starts the unit; -1 when one is on already. `opened`
//     (may be null) is called whenever a changing unit begins a transaction
//     while it holds none: from then on what it writes is not yet stored.
//   kxdb_unit_reading: makes a changing unit that holds no transaction yet
//     a reading one (a request that turns out to store nothing); -1 when it
//     holds one already, or no unit is on.
//   kxdb_unit_commit: ends the unit's transactions: everything stored when
//     every call since the last commit succeeded, else nothing of it (a
//     failed call rolls back what the calls before it stored). The next call
//     begins new ones. KXDB_UNIT_STORED (also when nothing was held),
//     KXDB_UNIT_CALL_FAILED (a call failed: its caller saw the failure) or
//     KXDB_UNIT_COMMIT_FAILED (every call succeeded, the commit did not: a
//     full disk shows here, as the writes reach the file at the commit).
//     A reading unit stores nothing: always KXDB_UNIT_STORED.
//   kxdb_unit_end: kxdb_unit_commit, then the unit is off: calls are their
//     own transactions again.
//   kxdb_unit_pending: true while a changing unit holds a transaction or a
//     failure it has not yet rolled back: what it stores is not yet stored.
//   kxdb_unit_fail: the unit fails as when a call fails (a request its
//     caller refuses): nothing it holds since the last commit is stored;
//     -1 when no unit is on.
#define KXDB_UNIT_STORED 0
#define KXDB_UNIT_CALL_FAILED (-1)
#define KXDB_UNIT_COMMIT_FAILED (-2)
// How a unit takes the database: the one name of the kinds, from the
// library up to the request's row (web_res_unit). A type of its own, so
// that a result code passed for a kind does not compile.
enum class kxdb_unit_kind {
    // One state (a write is a transaction of its own).
    read,
    // The file's write lock from the first call, held until stored: no other
    // writer changes what the unit read before it stores.
    change,
    // One state, and the write lock only when it writes (a repair on the way
    // of a read): it never waits for the lock, and its write fails (-1,
    // nothing stored) when another writer holds the lock or has stored
    // since the unit's first read, so that a repair never overwrites a
    // change it did not read.
    repair,
};
int kxdb_unit_begin(kxdb_unit_kind kind, void (*opened)() = nullptr);
int kxdb_unit_reading();
int kxdb_unit_commit();
int kxdb_unit_end();
bool kxdb_unit_pending();
int kxdb_unit_fail();
