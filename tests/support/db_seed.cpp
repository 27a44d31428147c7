// Seeds and reads a test root's databases through the project's own kxdb.
#include "db_seed.h"

#include "kxdb_tables.h"

#include <cstdlib>
#include <filesystem>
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
// Checked once per process; returns its path.
const char *factory_db()
{
    static const bool checked [[maybe_unused]] = [] {
        struct stat st;
        if (stat(NVR_FACTORY_DB, &st) != 0)
            throw std::runtime_error("no factory database " NVR_FACTORY_DB " (the build makes it)");
        // A write-ahead log with frames would hold rows that the file lacks.
        if (stat(NVR_FACTORY_DB "-wal", &st) == 0 && st.st_size > 0)
            throw std::runtime_error("the factory database " NVR_FACTORY_DB " has a write-ahead log");
        return true;
    }();
    return NVR_FACTORY_DB;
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

void DbSeed::create() const
{
    const std::string path = root_.path(db_);
    make_dirs(path.substr(0, path.rfind('/')));
    rooted r(root_);
    if (kxdb::create(db_.c_str()) != 0)
        throw std::runtime_error("cannot make the database " + path);
}

// The seeded file, copied whole by the kernel: the factory's rows go into a
// root before anything else of its database.
void DbSeed::factory_settings() const
{
    const std::string path = root_.path(db_);
    make_dirs(path.substr(0, path.rfind('/')));
    std::error_code error;
    if (!std::filesystem::copy_file(factory_db(), path, error))
        throw std::runtime_error("cannot copy the factory database to " + path + " (a database there already?): " +
                                 error.message());
}
