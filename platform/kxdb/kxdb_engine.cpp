// The SQLite storage under the configuration database: files, tables, rows and transactions.
#include "kxdb_engine.h"

#include "kxdb_fault.h"
#include "kxdb_sql.h"
#include "sysroot.h"

#include <algorithm>
#include <map>
#include <cstring>

namespace kxdb {

// Long enough for every request process queued on the write lock; a write
// holds it only for one record or one copy.
static const int BUSY_TIMEOUT_MS = 15000;

// A handle's wait for another process's lock, bounded: a wait that runs out
// fails the call.
static int wait_when_busy(void *, int tries)
{
    return busy_wait(tries, BUSY_TIMEOUT_MS);
}

namespace {
// Open handles per database file and thread, for the life of the thread: a
// request reads several records, and each open (the file, the WAL and its
// shared memory, the first statement) costs more than the reads. Threads keep
// handles of their own, so that their write transactions wait for each other
// on the database's lock instead of meeting in one.
//
// Reads go through a read-only handle: it skips the journal-mode statement,
// and its close at the end of the process does not try the checkpoint that
// the last writer's close runs. A thread that has written reads through its
// read-write handle.
class handle_cache {
public:
    // Readers first: the writer's close checkpoints only when no other
    // handle holds the database.
    ~handle_cache()
    {
        for (auto &entry : handles_)
            sqlite3_close_v2(entry.second.reader);
        for (auto &entry : handles_)
            sqlite3_close_v2(entry.second.writer);
    }

    // Null when the database is not there: a read never makes it.
    sqlite3 *reader(const std::string &path)
    {
        pair &p = handles_[path];
        if (p.writer)
            return p.writer;
        if (!p.reader)
            p.reader = open_reader(path);
        return p.reader;
    }

    // `create`: a database that is not there is made (for a write); else
    // null then.
    sqlite3 *writer(const std::string &path, bool create)
    {
        pair &p = handles_[path];
        if (!p.writer)
            p.writer = open_writer(path, create);
        return p.writer;
    }

private:
    struct pair {
        sqlite3 *reader = nullptr;
        sqlite3 *writer = nullptr;
    };

    static sqlite3 *open_reader(const std::string &path)
    {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(h);
            return nullptr;
        }
        sqlite3_busy_handler(h, wait_when_busy, nullptr);
        return h;
    }

    static sqlite3 *open_writer(const std::string &path, bool create)
    {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0),
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(h);
            return nullptr;
        }
        sqlite3_busy_handler(h, wait_when_busy, nullptr);
        // Persistent in the file; a database left in rollback mode still works.
        sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // The log is cut to nothing when the last handle closes (and when a
        // write restarts it). A process that opens the database while no
        // other has it open rebuilds the log's index from the whole log: a
        // log that only grew made each such request replay every write since
        // the database was seeded.
        sqlite3_exec(h, "PRAGMA journal_size_limit=0", nullptr, nullptr, nullptr);
        // The WAL and its index stay when a process closes the database, so
        // the next request process does not make them again.
        int persist = 1;
        sqlite3_file_control(h, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        return h;
    }

    std::map<std::string, pair> handles_;
};
} // namespace

static handle_cache &handles()
{
    thread_local handle_cache cache;
    return cache;
}

namespace {
enum access_mode { READ, WRITE };

// The unit of work of the calling thread (kxdb_unit_begin): while it is on,
// the calls share one transaction per database file, begun by the first call
// that reaches the file and ended by kxdb_unit_commit. A changing unit takes
// the write lock with its first call, so that what it reads stays as read
// until it has stored; a reading unit reads one state. Other threads (the
// daemon link's printers) stay outside it, each call its own transaction.
struct unit_state {
    bool active = false;
    bool changing = false;               // its writes join it
    bool repair = false;                 // the write lock only at a write
    bool failed = false;                 // a call since the last commit failed
    bool wrote = false;                  // a write since the last commit
    void (*opened)() = nullptr;          // told when a changing unit opens
    // The files with a transaction of the unit, and its handle of each.
    std::vector<std::pair<std::string, sqlite3 *>> open;
};
} // namespace

static unit_state &unit()
{
    thread_local unit_state state;
    return state;
}

static bool exec_on(sqlite3 *h, const char *sql)
{
    return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Ends one transaction of the unit: stored (`keep`), or rolled back. False
// when what it holds is not stored.
static bool end_unit_transaction(sqlite3 *h, bool keep)
{
    if (keep && exec_on(h, "COMMIT"))
        return true;
    exec_on(h, "ROLLBACK");
    return false;
}

namespace {
// The calling thread's handle of a database; closed when the thread ends.
// Inside the thread's unit it is the unit's transaction on the file.
class connection {
public:
    connection(const char *db, access_mode mode)
    {
        if (!db || db[0] == '\0')
            return;
        const std::string path = sysroot_path(db);
        unit_state &u = unit();
        if (u.active && (u.changing || mode == READ)) {
            h_ = join_unit(u, path, mode);
            in_unit_ = true;
            u.wrote = u.wrote || mode == WRITE;
            return;
        }
        // A reading unit that writes after all: what it read is no longer
        // one state with what it stores, so its transaction ends here and the
        // write is one of its own.
        if (u.active)
            leave_unit(u, path);
        h_ = mode == READ ? handles().reader(path) : handles().writer(path, true);
    }
    connection(const connection &) = delete;
    connection &operator=(const connection &) = delete;

    explicit operator bool() const { return h_ != nullptr; }
    sqlite3 *get() const { return h_; }
    // True when the connection is a unit's transaction: its calls neither
    // begin nor end one.
    bool in_unit() const { return in_unit_; }
    bool exec(const char *sql) { return exec_on(h_, sql); }

private:
    static sqlite3 *join_unit(unit_state &u, const std::string &path, access_mode mode)
    {
        for (const auto &t : u.open)
            if (t.first == path)
                return t.second;
        sqlite3 *h = u.changing ? handles().writer(path, mode == WRITE) : handles().reader(path);
        if (!h || !exec_on(h, u.changing && !u.repair ? "BEGIN IMMEDIATE" : "BEGIN"))
            return nullptr;
        if (u.changing && !u.repair && u.open.empty() && u.opened)
            u.opened();
        u.open.emplace_back(path, h);
        return h;
    }

    static void leave_unit(unit_state &u, const std::string &path)
    {
        for (auto it = u.open.begin(); it != u.open.end(); ++it)
            if (it->first == path) {
                end_unit_transaction(it->second, true);
                u.open.erase(it);
                return;
            }
    }

    sqlite3 *h_ = nullptr;
    bool in_unit_ = false;
};
} // namespace

// Table names reach SQL text; the family list gives only plain identifiers,
// and anything else is refused here as well.
static bool is_identifier(const char *name)
{
    if (!name || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z') ||
                   name[0] == '_'))
        return false;
    for (const char *p = name; *p; ++p) {
        char c = *p;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// A table name in SQL: quoted, so that a family may be named like an SQL
// keyword ("group"); names are identifiers (is_identifier) before they get here.
static std::string sql_name(const char *name)
{
    return std::string("\"") + name + "\"";
}

static bool valid(const table &t, long long id)
{
    return is_identifier(t.name) && t.size > 0 && id >= 0 && id < t.ids;
}

static int table_exists(connection &c, const char *name)
{
    return sql_table_exists(c.get(), name);
}

static bool create_table(connection &c, const char *name)
{
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + sql_name(name) +
                      " (id INTEGER PRIMARY KEY, data BLOB NOT NULL)";
    return c.exec(sql.c_str());
}

static bool create_param_table(connection &c)
{
    return c.exec("CREATE TABLE IF NOT EXISTS param (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

// Runs `body` inside BEGIN IMMEDIATE ... COMMIT: the write lock is taken
// before anything is read, so concurrent writers queue instead of failing.
// Inside a unit the body runs in the unit's transaction, and a failure rolls
// the whole unit back when it commits.
template <typename Body>
static int write_transaction(connection &c, Body body)
{
    if (!c)
        return -1;
    if (c.in_unit())
        return body();
    if (!c.exec("BEGIN IMMEDIATE"))
        return -1;
    int rc = body();
    if (rc < 0 || !c.exec("COMMIT")) {
        c.exec("ROLLBACK");
        return -1;
    }
    return rc;
}

// A call's result, noted in the thread's unit: a failure inside it keeps
// everything the unit stored from being kept.
template <typename T>
static T noted(T rc)
{
    if (rc < 0 && unit().active)
        unit().failed = true;
    return rc;
}

static bool store_row(connection &c, const table &t, long long id, const void *data)
{
    statement st(c.get(), std::string("INSERT OR REPLACE INTO ") + sql_name(t.name) + " (id, data) VALUES (?1, ?2)");
    if (!st)
        return false;
    sqlite3_bind_int64(st.get(), 1, id);
    sqlite3_bind_blob(st.get(), 2, data, static_cast<int>(t.size), SQLITE_STATIC);
    return sqlite3_step(st.get()) == SQLITE_DONE;
}

// 1 when read, 0 when absent or of another size, -1 on failure.
static int fetch_row(connection &c, const table &t, long long id, void *out)
{
    statement st(c.get(), std::string("SELECT data FROM ") + sql_name(t.name) + " WHERE id = ?1");
    if (!st)
        return -1;
    sqlite3_bind_int64(st.get(), 1, id);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE)
        return 0;
    if (rc != SQLITE_ROW)
        return -1;
    const void *blob = sqlite3_column_blob(st.get(), 0);
    if (static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)) != t.size || !blob)
        return 0;
    memcpy(out, blob, t.size);
    return 1;
}

int sql_table_exists(sqlite3 *h, const char *name)
{
    if (fault_trips(fault_lookup, name))
        return -1;
    statement st(h, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
    if (!st)
        return -1;
    sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st.get());
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

static int sql_read_call(const char *db, const char *table, const std::function<int(sqlite3 *)> &body)
{
    if (fault_trips(fault_read, table))
        return -1;
    connection c(db, READ);
    return c ? body(c.get()) : -1;
}

static int sql_write_call(const char *db, const char *table, const std::function<int(sqlite3 *)> &body)
{
    if (fault_trips(fault_write, table))
        return -1;
    connection c(db, WRITE);
    return write_transaction(c, [&] { return body(c.get()); });
}

static int get_call(const char *db, const table &t, long long id, void *out)
{
    if (!out || !valid(t, id) || fault_trips(fault_read, t.name))
        return -1;
    connection c(db, READ);
    if (!c)
        return -1;
    const int exists = table_exists(c, t.name);
    if (exists <= 0)
        return exists < 0 ? -1 : KXDB_NO_ROW;
    int got = fetch_row(c, t, id, out);
    return got == 1 ? 0 : got == 0 ? KXDB_NO_ROW : -1;
}

int put(const char *db, const table &t, long long id, const void *data)
{
    if (!data)
        return -1;
    return put_each(db, t, {{id, data}});
}

static int get_range_call(const char *db, const table &t, long long first, int room, void *out, int *filled,
                          bool required)
{
    if (filled)
        *filled = 0;
    if (!out || !filled || room < 0 || !valid(t, first) || fault_trips(fault_read, t.name))
        return -1;
    connection c(db, READ);
    if (!c)
        return -1;
    const int exists = table_exists(c, t.name);
    if (exists <= 0)
        return exists < 0 || required ? -1 : 0;
    statement st(c.get(), std::string("SELECT id, data FROM ") + sql_name(t.name) +
                              " WHERE id >= ?1 AND id < ?2 ORDER BY id");
    if (!st)
        return -1;
    sqlite3_bind_int64(st.get(), 1, first);
    sqlite3_bind_int64(st.get(), 2, first + room);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        long long slot = sqlite3_column_int64(st.get(), 0) - first;
        const void *blob = sqlite3_column_blob(st.get(), 1);
        if (slot < 0 || slot >= room || !blob ||
            static_cast<size_t>(sqlite3_column_bytes(st.get(), 1)) != t.size)
            continue;
        memcpy(static_cast<char *>(out) + static_cast<size_t>(slot) * t.size, blob, t.size);
        *filled = static_cast<int>(slot + 1);
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

static int put_each_call(const char *db, const table &t,
                         const std::vector<std::pair<long long, const void *>> &rows)
{
    for (const auto &r : rows)
        if (!r.second || !valid(t, r.first))
            return -1;
    if (!is_identifier(t.name) || fault_trips(fault_write, t.name))
        return -1;
    connection c(db, WRITE);
    return write_transaction(c, [&] {
        if (!create_table(c, t.name))
            return -1;
        for (const auto &r : rows)
            if (!store_row(c, t, r.first, r.second))
                return -1;
        return 0;
    });
}

static int update_each_call(const char *db, const table &t, const std::vector<long long> &ids,
                            const std::function<void(void *)> &change)
{
    for (long long id : ids)
        if (!valid(t, id))
            return -1;
    if (!is_identifier(t.name) || fault_trips(fault_write, t.name))
        return -1;
    connection c(db, WRITE);
    std::vector<char> buf(t.size);
    return write_transaction(c, [&] {
        if (!create_table(c, t.name))
            return -1;
        for (long long id : ids) {
            int got = fetch_row(c, t, id, buf.data());
            if (got < 0)
                return -1;
            if (got == 0)
                continue;
            change(buf.data());
            if (!store_row(c, t, id, buf.data()))
                return -1;
        }
        return 0;
    });
}

static int change_row_call(const char *db, const table &t, long long id, const std::function<int(void *)> &change)
{
    if (!valid(t, id) || !is_identifier(t.name) || fault_trips(fault_write, t.name))
        return -1;
    connection c(db, WRITE);
    std::vector<char> buf(t.size, 0);
    int result = -1;
    int rc = write_transaction(c, [&] {
        if (!create_table(c, t.name))
            return -1;
        if (fetch_row(c, t, id, buf.data()) < 0)
            return -1;
        result = change(buf.data());
        if (result != 0)
            return 0;
        return store_row(c, t, id, buf.data()) ? 0 : -1;
    });
    return rc < 0 ? -1 : result;
}

static long long put_first_free_call(const char *db, const table &t,
                                     const std::function<bool(const void *)> &is_free,
                                     const std::function<void(void *, long long)> &fill)
{
    if (!is_identifier(t.name) || t.size == 0 || fault_trips(fault_write, t.name))
        return -1;
    connection c(db, WRITE);
    long long chosen = -1;
    int rc = write_transaction(c, [&] {
        if (!create_table(c, t.name))
            return -1;
        std::vector<char> buf(t.size);
        for (long long id = 0; id < t.ids; ++id) {
            int got = fetch_row(c, t, id, buf.data());
            if (got < 0)
                return -1;
            if (got == 1 && !is_free(buf.data()))
                continue;
            std::fill(buf.begin(), buf.end(), 0);
            fill(buf.data(), id);
            if (!store_row(c, t, id, buf.data()))
                return -1;
            chosen = id;
            return 0;
        }
        return -1;
    });
    return rc < 0 ? -1 : chosen;
}

static int list_call(const char *db, const table &t, std::vector<std::pair<long long, std::string>> &rows)
{
    rows.clear();
    if (!is_identifier(t.name) || fault_trips(fault_read, t.name))
        return -1;
    connection c(db, READ);
    if (!c)
        return -1;
    const int exists = table_exists(c, t.name);
    if (exists <= 0)
        return exists;
    statement st(c.get(), std::string("SELECT id, data FROM ") + sql_name(t.name) + " ORDER BY id");
    if (!st)
        return -1;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const char *blob = static_cast<const char *>(sqlite3_column_blob(st.get(), 1));
        // SQLite reports a byte count, never below zero.
        size_t n = static_cast<size_t>(sqlite3_column_bytes(st.get(), 1));
        rows.emplace_back(sqlite3_column_int64(st.get(), 0), std::string(blob ? blob : "", blob ? n : 0));
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

static int param_get_call(const char *db, const char *key, std::string &value)
{
    if (!key || fault_trips(fault_read, "param"))
        return -1;
    connection c(db, READ);
    if (!c)
        return -1;
    const int exists = table_exists(c, "param");
    if (exists <= 0)
        return exists < 0 ? -1 : 1;
    statement st(c.get(), "SELECT value FROM param WHERE key = ?1");
    if (!st)
        return -1;
    sqlite3_bind_text(st.get(), 1, key, -1, SQLITE_STATIC);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE)
        return 1;
    if (rc != SQLITE_ROW)
        return -1;
    const unsigned char *text = sqlite3_column_text(st.get(), 0);
    value.assign(text ? reinterpret_cast<const char *>(text) : "");
    return 0;
}

static int param_put_call(const char *db, const char *key, const char *value, bool replace)
{
    if (!key || !value || fault_trips(fault_write, "param"))
        return -1;
    connection c(db, WRITE);
    return write_transaction(c, [&] {
        if (!create_param_table(c))
            return -1;
        statement st(c.get(), replace ? "INSERT OR REPLACE INTO param (key, value) VALUES (?1, ?2)"
                                      : "INSERT OR IGNORE INTO param (key, value) VALUES (?1, ?2)");
        if (!st)
            return -1;
        sqlite3_bind_text(st.get(), 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(st.get(), 2, value, -1, SQLITE_STATIC);
        if (sqlite3_step(st.get()) != SQLITE_DONE)
            return -1;
        return sqlite3_changes(c.get()) > 0 ? 0 : 1;
    });
}

static int param_list_call(const char *db, std::vector<std::pair<std::string, std::string>> &rows)
{
    rows.clear();
    if (fault_trips(fault_read, "param"))
        return -1;
    connection c(db, READ);
    if (!c)
        return -1;
    const int exists = table_exists(c, "param");
    if (exists <= 0)
        return exists;
    statement st(c.get(), "SELECT key, value FROM param ORDER BY key");
    if (!st)
        return -1;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const unsigned char *k = sqlite3_column_text(st.get(), 0);
        const unsigned char *v = sqlite3_column_text(st.get(), 1);
        rows.emplace_back(k ? reinterpret_cast<const char *>(k) : "",
                          v ? reinterpret_cast<const char *>(v) : "");
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

int create(const char *db)
{
    if (!db || db[0] == '\0')
        return -1;
    return handles().writer(sysroot_path(db), true) ? 0 : -1;
}

// The calls as the library offers them: each result noted in the unit.
int sql_read(const char *db, const char *table, const std::function<int(sqlite3 *)> &body)
{
    return noted(sql_read_call(db, table, body));
}

int sql_write(const char *db, const char *table, const std::function<int(sqlite3 *)> &body)
{
    return noted(sql_write_call(db, table, body));
}

int get(const char *db, const table &t, long long id, void *out)
{
    return noted(get_call(db, t, id, out));
}

int get_range(const char *db, const table &t, long long first, int room, void *out, int *filled)
{
    return noted(get_range_call(db, t, first, room, out, filled, false));
}

int get_required_range(const char *db, const table &t, long long first, int room, void *out, int *filled)
{
    return noted(get_range_call(db, t, first, room, out, filled, true));
}

int put_each(const char *db, const table &t,
             const std::vector<std::pair<long long, const void *>> &rows)
{
    return noted(put_each_call(db, t, rows));
}

int update_each(const char *db, const table &t, const std::vector<long long> &ids,
                const std::function<void(void *)> &change)
{
    return noted(update_each_call(db, t, ids, change));
}

int change_row(const char *db, const table &t, long long id, const std::function<int(void *)> &change)
{
    return noted(change_row_call(db, t, id, change));
}

long long put_first_free(const char *db, const table &t,
                         const std::function<bool(const void *)> &is_free,
                         const std::function<void(void *, long long)> &fill)
{
    return noted(put_first_free_call(db, t, is_free, fill));
}

int list(const char *db, const table &t, std::vector<std::pair<long long, std::string>> &rows)
{
    return noted(list_call(db, t, rows));
}

int param_get(const char *db, const char *key, std::string &value)
{
    return noted(param_get_call(db, key, value));
}

int param_put(const char *db, const char *key, const char *value, bool replace)
{
    return noted(param_put_call(db, key, value, replace));
}

int param_list(const char *db, std::vector<std::pair<std::string, std::string>> &rows)
{
    return noted(param_list_call(db, rows));
}

std::vector<long long> mask_ids(uint64_t mask, long long first, long long limit)
{
    std::vector<long long> ids;
    for (int n = 0; n < 64 && n < limit; ++n)
        if (mask & (uint64_t(1) << n))
            ids.push_back(first + n);
    return ids;
}

} // namespace kxdb

int kxdb_unit_begin(kxdb_unit_kind kind, void (*opened)())
{
    kxdb::unit_state &u = kxdb::unit();
    if (u.active)
        return -1;
    u = kxdb::unit_state();
    u.active = true;
    u.changing = kind != kxdb_unit_kind::read;
    u.repair = kind == kxdb_unit_kind::repair;
    u.opened = opened;
    return 0;
}

int kxdb_unit_reading()
{
    kxdb::unit_state &u = kxdb::unit();
    if (!u.active || !u.open.empty() || u.failed)
        return -1;
    u.changing = false;
    u.repair = false;
    return 0;
}

int kxdb_unit_commit()
{
    kxdb::unit_state &u = kxdb::unit();
    const bool failed = u.failed;
    const bool storing = u.changing && u.wrote && !u.open.empty();
    bool stored = !failed && !(storing && kxdb::fault_trips(kxdb::fault_commit, ""));
    for (const auto &t : u.open)
        stored = kxdb::end_unit_transaction(t.second, stored) && stored;
    if (storing && stored)
        kxdb::trace_commit();
    u.open.clear();
    u.failed = false;
    u.wrote = false;
    // What a reading unit holds is its view, never a change: a failed read
    // is its page's to answer.
    if (!u.changing)
        return KXDB_UNIT_STORED;
    if (failed)
        return KXDB_UNIT_CALL_FAILED;
    return stored ? KXDB_UNIT_STORED : KXDB_UNIT_COMMIT_FAILED;
}

int kxdb_unit_end()
{
    const int rc = kxdb_unit_commit();
    kxdb::unit() = kxdb::unit_state();
    return rc;
}

int kxdb_unit_fail()
{
    kxdb::unit_state &u = kxdb::unit();
    if (!u.active)
        return -1;
    u.failed = true;
    return 0;
}

bool kxdb_unit_pending()
{
    const kxdb::unit_state &u = kxdb::unit();
    return u.active && u.changing && (u.failed || !u.open.empty());
}
