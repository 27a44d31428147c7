// A database file's tables as text, to tell which a run changed.
#include "db_tables.h"

#include <sqlite3.h>

#include <vector>

// The names are collected first, so that one statement at a time is open. Rows have no mark
// between them: (1, ab) and (2, NULL) give 1, 0x1f, ab, 0x1f, 2, 0x1f, 0x1f.
std::map<std::string, std::string> db_tables_of(const std::string &file)
{
    std::map<std::string, std::string> tables;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that has to be closed; closing null does nothing.
        sqlite3_close(db);
        return tables;
    }
    std::vector<std::string> names;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string &name : names) {
        std::string rows;
        const std::string sql = "SELECT * FROM \"" + name + "\" ORDER BY 1";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    // Null for NULL and for an empty value, both of length 0: either one leaves
                    // just its separator in the text.
                    const void *blob = sqlite3_column_blob(st, c);
                    rows.append(static_cast<const char *>(blob ? blob : ""),
                                static_cast<size_t>(sqlite3_column_bytes(st, c)));
                    rows.push_back('\x1f');
                }
        // A table whose SELECT cannot be prepared still gets an entry, with empty text.
        sqlite3_finalize(st);
        tables[name] = rows;
    }
    sqlite3_close(db);
    return tables;
}
