// The SQLite layer under the storage, for the library's own files only (not
// included by kxdb.h): the record families go through kxdb_engine.h; a table
// of another shape (the plate list) runs its fixed, bound statements here on
// the same per-thread handles and write transactions.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

namespace kxdb {

// A prepared statement, finalized when it goes; false when `sql` does not
// prepare (a table that is not there, a database failure).
class statement {
public:
    statement(sqlite3 *h, const std::string &sql)
    {
        if (!h || sqlite3_prepare_v2(h, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK)
            s_ = nullptr;
    }
    ~statement() { sqlite3_finalize(s_); }
    statement(const statement &) = delete;
    statement &operator=(const statement &) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    sqlite3_stmt *get() const { return s_; }

private:
    sqlite3_stmt *s_ = nullptr;
};

// 1 when the database holds the table `name`, 0 when it does not, -1 when
// the database cannot tell (busy, unreadable): a failure, never an absence.
int sql_table_exists(sqlite3 *h, const char *name);

// Runs `body` on the calling thread's read handle of `db` (rooted): its
// result, or -1 when the database cannot be opened. `table` names what the
// body reads, for the fault setting (kxdb_fault.h).
int sql_read(const char *db, const char *table, const std::function<int(sqlite3 *)> &body);

// Runs `body` on the read-write handle inside one write transaction (BEGIN
// IMMEDIATE ... COMMIT): a result below 0, or a failed commit, rolls back
// everything the body did. The body's result, or -1. `table` as above.
int sql_write(const char *db, const char *table, const std::function<int(sqlite3 *)> &body);

} // namespace kxdb
