// Seeding and reading back a test root's databases through the project's
// own database library, for black-box tests: named parameters and records
// by table name (the names of `kxdbtool tables`).
#pragma once

#include "test_root.h"

#include "kxdb.h"

#include <cstring>
#include <optional>
#include <string>

class DbSeed {
public:
    // `db`: the device path of the database (the configuration database by default).
    explicit DbSeed(const TestRoot &root, std::string db = KXDB_PATH);

    void param(const std::string &key, const std::string &value) const;
    void param(const std::string &key, long long value) const;
    // The stored text, or nothing when the key is absent.
    std::optional<std::string> param(const std::string &key) const;

    // Stores the bytes as row `id` of `table` (its record size exactly).
    void record(const std::string &table, long long id, const void *data, size_t size) const;
    template <typename T>
    void record(const std::string &table, long long id, const T &rec) const
    {
        record(table, id, &rec, sizeof rec);
    }

    // The database without a table, as a recorder's first start makes it
    // before anything is stored (a read never makes it).
    void create() const;

    // The cleared records a recorder has from the factory, as the demo seeds
    // them: every row of the tables in tools/kxdbtool/factory_tables. The
    // database gets them first: it must not exist yet.
    void factory_settings() const;

    // Every row of `table`, ids and bytes, as one text: two snapshots are
    // equal when nothing of the table changed in between.
    std::string table_snapshot(const std::string &table) const;

    // The bytes of row `id`, or nothing when the row is absent.
    std::optional<std::string> bytes(const std::string &table, long long id) const;
    template <typename T>
    std::optional<T> read(const std::string &table, long long id) const
    {
        std::optional<std::string> b = bytes(table, id);
        if (!b || b->size() != sizeof(T))
            return std::nullopt;
        T rec;
        memcpy(&rec, b->data(), sizeof rec);
        return rec;
    }

private:
    const TestRoot &root_;
    std::string db_;
};
