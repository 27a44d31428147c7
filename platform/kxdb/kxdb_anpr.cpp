// The plate lists: the fixed table anpr_list(plate TEXT PRIMARY KEY, type
// TEXT NOT NULL) of the plate database, so a plate is in one list at most.
#include "kxdb.h"
#include "kxdb_sql.h"

#include <cstring>
#include <string>

// Each public call checks its arguments, then hands sql_read or sql_write a lambda that prepares
// one statement per row, binds it and steps it once. sql_write supplies the transaction around the
// lambda, and a negative result keeps its changes from being stored, so a batch is stored whole or
// not at all. Inserts and deletes create the table first; reads and updates do not. Rows are
// fixed-size char arrays, so text is bounded by the array size in both directions.
static const char CREATE_ANPR_LIST[] =
    "CREATE TABLE IF NOT EXISTS anpr_list (plate TEXT PRIMARY KEY, type TEXT NOT NULL)";

// A text field of a row as SQL text: within its array, NUL or not.
static void bind_field(sqlite3_stmt *st, int index, const char *field, size_t size)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the field need not outlive the bind. An
    // empty field binds as empty text rather than NULL, which the NOT NULL column accepts.
    sqlite3_bind_text(st, index, field, static_cast<int>(strnlen(field, size)), SQLITE_TRANSIENT);
}

static void bind_plate(sqlite3_stmt *st, int index, const anpr_list &row)
{
    bind_field(st, index, row.plate, sizeof row.plate);
}

static void bind_type(sqlite3_stmt *st, int index, const anpr_list &row)
{
    bind_field(st, index, row.type, sizeof row.type);
}

static bool create_list(sqlite3 *h)
{
    return sqlite3_exec(h, CREATE_ANPR_LIST, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Deletes the row's plate: from its list, or from any list for an empty type.
static bool delete_row(sqlite3 *h, const anpr_list &row)
{
    const bool any = row.type[0] == '\0';
    kxdb::statement st(h, any ? "DELETE FROM anpr_list WHERE plate = ?1"
                              : "DELETE FROM anpr_list WHERE plate = ?1 AND type = ?2");
    if (!st)
        return false;
    bind_plate(st.get(), 1, row);
    if (!any)
        bind_type(st.get(), 2, row);
    // A DELETE that matches no row also ends in SQLITE_DONE, so a plate that is absent or in
    // another list counts as deleted.
    return sqlite3_step(st.get()) == SQLITE_DONE;
}

// INSERT (a plate already stored fails) or INSERT OR REPLACE.
static bool store_anpr_row(sqlite3 *h, const anpr_list &row, bool replace)
{
    // With replace, the primary key conflict drops the stored row, which moves the plate to the
    // new type.
    kxdb::statement st(h, replace ? "INSERT OR REPLACE INTO anpr_list (plate, type) VALUES (?1, ?2)"
                                  : "INSERT INTO anpr_list (plate, type) VALUES (?1, ?2)");
    if (!st)
        return false;
    bind_plate(st.get(), 1, row);
    bind_type(st.get(), 2, row);
    return sqlite3_step(st.get()) == SQLITE_DONE;
}

static void copy_column(sqlite3_stmt *st, int column, char *field, size_t size)
{
    const unsigned char *text = sqlite3_column_text(st, column);
    // One byte is kept for the terminator: with size 8, a text of 10 bytes is cut to 7 and the NUL
    // goes to field[7]. A NULL column gives an empty field. The size must be at least 1.
    const size_t n = text ? strnlen(reinterpret_cast<const char *>(text), size - 1) : 0;
    if (n)
        memcpy(field, text, n);
    field[n] = '\0';
}

int delete_anpr_lists(const char *db, const anpr_list *rows, int count)
{
    if (!rows || count < 0)
        return -1;
    return kxdb::sql_write(db, "anpr_list", [&](sqlite3 *h) {
        if (!create_list(h))
            return -1;
        for (int i = 0; i < count; ++i)
            if (!delete_row(h, rows[i]))
                return -1;
        return 0;
    });
}

int write_anpr_list_replace_batch(const char *db, const anpr_list *rows, int count)
{
    if (!rows || count < 0)
        return -1;
    return kxdb::sql_write(db, "anpr_list", [&](sqlite3 *h) {
        if (!create_list(h))
            return -1;
        for (int i = 0; i < count; ++i)
            if (!store_anpr_row(h, rows[i], true))
                return -1;
        // Success is the number of rows given, not 0 as in the other writes. When a plate occurs
        // twice in the batch, the later row wins.
        return count;
    });
}

int delete_anpr_list(const char *db, const anpr_list *row)
{
    return row ? delete_anpr_lists(db, row, 1) : -1;
}

int read_anpr_list_plate(const char *db, anpr_list *row, const char *plate)
{
    if (!row || !plate)
        return -1;
    // An unknown plate or a missing table still returns 0, so the cleared row, with its empty
    // plate, is how a caller tells that nothing was found.
    memset(row, 0, sizeof *row);
    return kxdb::sql_read(db, "anpr_list", [&](sqlite3 *h) {
        const int exists = kxdb::sql_table_exists(h, "anpr_list");
        if (exists <= 0)
            return exists;
        kxdb::statement st(h, "SELECT type, plate FROM anpr_list WHERE plate = ?1");
        if (!st)
            return -1;
        bind_field(st.get(), 1, plate, ANPR_LIST_PLATE_SIZE);
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            copy_column(st.get(), 0, row->type, sizeof row->type);
            copy_column(st.get(), 1, row->plate, sizeof row->plate);
            return 0;
        }
        return rc == SQLITE_DONE ? 0 : -1;
    });
}

int write_anpr_list(const char *db, const anpr_list *row)
{
    if (!row)
        return -1;
    return kxdb::sql_write(db, "anpr_list", [&](sqlite3 *h) { return create_list(h) && store_anpr_row(h, *row, false) ? 0 : -1; });
}

int update_anpr_list(const char *db, const anpr_list *row)
{
    if (!row)
        return -1;
    return kxdb::sql_write(db, "anpr_list", [&](sqlite3 *h) {
        kxdb::statement st(h, "UPDATE anpr_list SET type = ?2 WHERE plate = ?1");
        if (!st)
            return -1;
        bind_plate(st.get(), 1, *row);
        bind_type(st.get(), 2, *row);
        if (sqlite3_step(st.get()) != SQLITE_DONE)
            return -1;
        // SQLite counts matched rows even when the type stays the same, so only an unknown plate
        // gives -1 here.
        return sqlite3_changes(h) > 0 ? 0 : -1;
    });
}
