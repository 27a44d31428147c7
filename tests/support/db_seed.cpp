#include "db_seed.h"

#include "kxdb_tables.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// NVR_ROOT set to the root for the time of one library call, as the program
// under test will see it.
class rooted {
public:
    explicit rooted(const TestRoot &root)
    {
        const char *old = getenv("NVR_ROOT");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("NVR_ROOT", root.dir().c_str(), 1);
    }
    ~rooted()
    {
        if (had_)
            setenv("NVR_ROOT", old_.c_str(), 1);
        else
            unsetenv("NVR_ROOT");
    }
    rooted(const rooted &) = delete;
    rooted &operator=(const rooted &) = delete;

private:
    bool had_ = false;
    std::string old_;
};

const kxdb::table &table_named(const std::string &name)
{
    const kxdb::table *t = kxdb::find_table(name);
    if (!t)
        throw std::runtime_error("no database table " + name);
    return *t;
}

// The database of the factory's rows that the build seeds through the
// project's own tool: most page tests start from it, and each test runs in a
// process of its own, where seeding 3 MB of records anew was most of its CPU
// time.
const char *factory_db()
{
    static const bool checked = [] {
        struct stat st;
        if (stat(NVR_FACTORY_DB, &st) != 0)
            throw std::runtime_error("no factory database " NVR_FACTORY_DB " (the build makes it)");
        // A write-ahead log with frames would hold rows that the file lacks.
        if (stat(NVR_FACTORY_DB "-wal", &st) == 0 && st.st_size > 0)
            throw std::runtime_error("the factory database " NVR_FACTORY_DB " has a write-ahead log");
        return true;
    }();
    return checked ? NVR_FACTORY_DB : nullptr;
}

// Its bytes, read once per process.
const std::string &factory_template()
{
    static const std::string bytes = [] {
        std::ifstream in(factory_db(), std::ios::binary);
        std::string out;
        struct stat st;
        if (stat(factory_db(), &st) == 0) {
            out.resize(static_cast<size_t>(st.st_size));
            in.read(&out[0], st.st_size);
        }
        if (!in || out.size() < 100 || out.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
            throw std::runtime_error("cannot read the factory database " NVR_FACTORY_DB);
        return out;
    }();
    return bytes;
}

// One statement on `db`; a failure throws with SQLite's message.
void exec_or_throw(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("cannot copy the factory rows (" + sql + "): " + text);
    }
}

// The names and CREATE statements of the tables of the attached `schema`.
std::vector<std::pair<std::string, std::string>> tables_of(sqlite3 *db, const std::string &schema)
{
    std::vector<std::pair<std::string, std::string>> tables;
    sqlite3_stmt *st = nullptr;
    const std::string sql = "SELECT name, sql FROM \"" + schema + "\".sqlite_master WHERE type = 'table'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot list the tables: ") + sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return tables;
}

std::string quoted(const std::string &name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

} // namespace

DbSeed::DbSeed(const TestRoot &root, std::string db) : root_(root), db_(std::move(db)) {}

void DbSeed::param(const std::string &key, const std::string &value) const
{
    rooted r(root_);
    if (kxdb::param_put(db_.c_str(), key.c_str(), value.c_str(), true) != 0)
        throw std::runtime_error("cannot seed parameter " + key);
}

void DbSeed::param(const std::string &key, long long value) const
{
    param(key, std::to_string(value));
}

std::optional<std::string> DbSeed::param(const std::string &key) const
{
    rooted r(root_);
    std::string value;
    int rc = kxdb::param_get(db_.c_str(), key.c_str(), value);
    if (rc < 0)
        throw std::runtime_error("cannot read parameter " + key);
    if (rc > 0)
        return std::nullopt;
    return value;
}

void DbSeed::record(const std::string &table, long long id, const void *data, size_t size) const
{
    const kxdb::table &t = table_named(table);
    if (size != t.size)
        throw std::runtime_error("record of " + std::to_string(size) + " bytes for table " + table);
    rooted r(root_);
    if (kxdb::put(db_.c_str(), t, id, data) != 0)
        throw std::runtime_error("cannot seed " + table + " row " + std::to_string(id));
}

std::optional<std::string> DbSeed::bytes(const std::string &table, long long id) const
{
    const kxdb::table &t = table_named(table);
    rooted r(root_);
    std::string out(t.size, '\0');
    if (kxdb::get(db_.c_str(), t, id, &out[0]) != 0)
        return std::nullopt;
    return out;
}

std::string DbSeed::table_snapshot(const std::string &table) const
{
    const kxdb::table &t = table_named(table);
    rooted r(root_);
    std::vector<std::pair<long long, std::string>> rows;
    if (kxdb::list(db_.c_str(), t, rows) != 0)
        throw std::runtime_error("cannot list " + table);
    std::string out;
    for (const auto &row : rows)
        out += std::to_string(row.first) + ":" + row.second + "\n";
    return out;
}

// A root without the database gets the template's file; otherwise its rows
// replace rows of the same id, as seeding them there would, and tables the
// database lacks are made with the template's own schema.
void DbSeed::factory_settings() const
{
    const std::string path = root_.path(db_);
    make_dirs(path.substr(0, path.rfind('/')));
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        // The kernel copies the file: no pass through this process's memory.
        std::error_code error;
        if (!std::filesystem::copy_file(factory_db(), path, error))
            throw std::runtime_error("cannot copy the factory database to " + path + ": " + error.message());
        return;
    }
    // The file's header says WAL, which a database in memory cannot open:
    // its format bytes say rollback journal instead.
    std::string from = factory_template();
    from[18] = from[19] = 1;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(root_.path(db_).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + root_.path(db_));
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        exec_or_throw(db, "PRAGMA journal_mode=WAL");
        exec_or_throw(db, "ATTACH DATABASE ':memory:' AS factory");
        // Read-only: SQLite neither writes nor frees the template's bytes.
        unsigned char *data = reinterpret_cast<unsigned char *>(&from[0]);
        const sqlite3_int64 size = static_cast<sqlite3_int64>(from.size());
        if (sqlite3_deserialize(db, "factory", data, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot load the factory rows: ") + sqlite3_errmsg(db));
        exec_or_throw(db, "BEGIN");
        std::vector<std::pair<std::string, std::string>> present = tables_of(db, "main");
        for (const auto &t : tables_of(db, "factory")) {
            bool have = false;
            for (const auto &p : present)
                have = have || p.first == t.first;
            if (!have)
                exec_or_throw(db, t.second);
            exec_or_throw(db, "INSERT OR REPLACE INTO main." + quoted(t.first) + " SELECT * FROM factory." +
                                  quoted(t.first));
        }
        exec_or_throw(db, "COMMIT");
        exec_or_throw(db, "DETACH DATABASE factory");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}
