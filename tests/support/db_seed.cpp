#include "db_seed.h"

#include "kxdb_tables.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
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

void DbSeed::factory_settings() const
{
    rooted r(root_);
    std::string error;
    if (kxdb::put_factory_list(db_.c_str(), NVR_FACTORY_TABLES, error) != 0)
        throw std::runtime_error("cannot seed the factory rows: " + error);
}
