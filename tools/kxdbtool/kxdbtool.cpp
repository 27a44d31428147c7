// kxdbtool: seeds and dumps the configuration database, for the tests, the
// demo and an engineer on the device. Paths are device paths (rooted under
// NVR_ROOT when it is set).
//
// A seed file holds one JSON object per line (empty lines and lines starting
// with '#' are skipped):
//   {"param": "max_cameras", "value": "16"}
//   {"table": "motion_effective_schedule", "id": 3, "hex": "...", "db": "/mnt/nand/app/kxdb.db"}
// "db" is optional (default: the --db path). `dump` prints rows in the same
// form, so a dump can be seeded again.
#include "kxbase.h"
#include "kxdb.h"
#include "kxdb_tables.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {
// Turns one command line into calls on the kxdb library: main() takes an optional database path
// and a command word, and passes what is left to that command's function. Records are raw bytes
// inside the program and hexadecimal in its input and output; the table description gives their
// exact size. Wrong usage exits with 2, a failed operation with 1, success with 0. JSON objects
// are held by json_ptr, and text borrowed from one is valid only while that object lives.
struct json_put {
    void operator()(json_object *o) const { json_object_put(o); }
};
using json_ptr = std::unique_ptr<json_object, json_put>;
} // namespace

// Returns the exit status 2, so a caller can print the help and leave in one statement.
static int usage()
{
    std::cerr << "usage: kxdbtool [--db PATH] COMMAND\n"
                 "  seed FILE            load a seed file of JSON lines (\"-\": standard input)\n"
                 "  dump TABLE [ID]      rows as JSON lines {\"db\", \"table\", \"id\", \"hex\"}\n"
                 "  hex TABLE ID         one row as hexadecimal\n"
                 "  param KEY            the value of a named parameter\n"
                 "  set-param KEY VALUE  stores a named parameter\n"
                 "  params               every named parameter as JSON lines {\"param\", \"value\"}\n"
                 "  tables               the tables: name, record size, rows\n"
                 "  factory FILE         cleared rows of every table named in FILE (one per line, # comments)\n"
                 "default database: " KXDB_PATH "\n";
    return 2;
}

static std::string to_hex(const std::string &bytes)
{
    return hex_encode(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// Decodes into a separate buffer first, so `out` keeps its old content when the text is not valid
// hexadecimal.
static bool from_hex(const char *hex, std::string &out)
{
    std::vector<unsigned char> bytes;
    if (!hex_decode(hex, bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Accepts a decimal number only when it fills the whole text: "12" passes, "12x" fails because
// parsing stops at the x, and "" fails because nothing was parsed.
static bool parse_id(const char *text, long long &id)
{
    char *end = nullptr;
    id = strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

// Returns null after printing the message, so callers just return 1.
static const kxdb::table *table_or_complain(const std::string &name)
{
    const kxdb::table *t = kxdb::find_table(name);
    if (!t)
        std::cerr << "kxdbtool: no table " << name << "\n";
    return t;
}

// Each row carries the path of its database, so a seeded dump goes back to that database whatever
// --db says.
static void print_row(const std::string &db, const kxdb::table &t, long long id, const std::string &bytes)
{
    json_ptr o(json_object_new_object());
    // The add call takes over the new value, so only the outer object is released.
    json_object_object_add(o.get(), "db", json_object_new_string(db.c_str()));
    json_object_object_add(o.get(), "table", json_object_new_string(t.name));
    json_object_object_add(o.get(), "id", json_object_new_int64(id));
    json_object_object_add(o.get(), "hex", json_object_new_string(to_hex(bytes).c_str()));
    // The text belongs to the object and must be used before `o` goes out of scope. Without
    // NOSLASHESCAPE the slashes in the path would be printed as \/.
    std::cout << json_object_to_json_string_ext(o.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE) << "\n";
}

// Null when the member is absent or a JSON null. Other types come back as their JSON text, so a
// value of 16 reads the same as "16". The pointer belongs to `o`.
static const char *member_text(json_object *o, const char *key)
{
    json_object *v = nullptr;
    if (!json_object_object_get_ex(o, key, &v) || !v)
        return nullptr;
    return json_object_get_string(v);
}

// One seed line; an error message, or "" when it was stored.
static std::string seed_line(const std::string &line, const std::string &default_db)
{
    json_ptr o(json_tokener_parse(line.c_str()));
    // The parser gives null for broken JSON; the type check also turns away valid JSON such as an
    // array or a bare number.
    if (!o || !json_object_is_type(o.get(), json_type_object))
        return "not a JSON object";
    const char *db_text = member_text(o.get(), "db");
    std::string db = db_text ? db_text : default_db;
    // "param" is looked at first: a line that has it is stored as a parameter even if it also
    // names a table.
    if (const char *key = member_text(o.get(), "param")) {
        const char *value = member_text(o.get(), "value");
        if (!value)
            return "param without value";
        return kxdb::param_put(db.c_str(), key, value, true) == 0 ? "" : "cannot store the parameter";
    }
    const char *name = member_text(o.get(), "table");
    const char *hex = member_text(o.get(), "hex");
    json_object *id_obj = nullptr;
    // The id must be a JSON integer: 3 is accepted, "3" in quotes is refused.
    if (!name || !hex || !json_object_object_get_ex(o.get(), "id", &id_obj) ||
        !json_object_is_type(id_obj, json_type_int))
        return "needs \"param\" and \"value\", or \"table\", \"id\" and \"hex\"";
    const kxdb::table *t = kxdb::find_table(name);
    if (!t)
        return std::string("no table ") + name;
    std::string bytes;
    if (!from_hex(hex, bytes))
        return "bad hex";
    // put() receives a bare pointer without a length, so a record of another size than the table's
    // must be stopped here.
    if (bytes.size() != t->size)
        return "record of " + std::to_string(bytes.size()) + " bytes, table holds " + std::to_string(t->size);
    long long id = json_object_get_int64(id_obj);
    // `ids` is a count, so the highest valid id is one less: a table with 16 ids takes 0 to 15.
    if (id < 0 || id >= t->ids)
        return "id outside 0-" + std::to_string(t->ids - 1);
    return kxdb::put(db.c_str(), *t, id, bytes.data()) == 0 ? "" : "cannot store the row";
}

// Stores each line as soon as it is read and stops at the first bad one, so the lines before it
// have already been stored. A file named "-" means standard input.
static int seed(const std::string &db, const std::string &file)
{
    std::ifstream in;
    std::istream *src = &std::cin;
    if (file != "-") {
        in.open(file);
        if (!in) {
            std::cerr << "kxdbtool: cannot open " << file << "\n";
            return 1;
        }
        src = &in;
    }
    std::string line;
    // The counter also advances over skipped lines, so the number in an error message is the
    // line's real position in the file.
    for (int n = 1; std::getline(*src, line); ++n) {
        // Counting \r as blank lets empty lines of a file with CRLF line ends be skipped too.
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::string err = seed_line(line, db);
        if (!err.empty()) {
            std::cerr << "kxdbtool: " << file << ":" << n << ": " << err << "\n";
            return 1;
        }
    }
    return 0;
}

// With an id it prints that one row and fails if get() does; without one it prints whatever list()
// returns.
static int dump(const std::string &db, const std::vector<std::string> &args)
{
    if (args.empty() || args.size() > 2)
        return usage();
    const kxdb::table *t = table_or_complain(args[0]);
    if (!t)
        return 1;
    if (args.size() == 2) {
        long long id;
        if (!parse_id(args[1].c_str(), id))
            return usage();
        // get() writes the record through a plain pointer, so the string must already have the
        // table's full record size.
        std::string bytes(t->size, '\0');
        if (kxdb::get(db.c_str(), *t, id, &bytes[0]) != 0)
            return 1;
        print_row(db, *t, id, bytes);
        return 0;
    }
    std::vector<std::pair<long long, std::string>> rows;
    if (kxdb::list(db.c_str(), *t, rows) != 0)
        return 1;
    for (const auto &r : rows)
        print_row(db, *t, r.first, r.second);
    return 0;
}

// The arguments are checked before the table, so a malformed id gives the help text even when the
// table does not exist either.
static int hex(const std::string &db, const std::vector<std::string> &args)
{
    long long id;
    if (args.size() != 2 || !parse_id(args[1].c_str(), id))
        return usage();
    const kxdb::table *t = table_or_complain(args[0]);
    if (!t)
        return 1;
    std::string bytes(t->size, '\0');
    if (kxdb::get(db.c_str(), *t, id, &bytes[0]) != 0)
        return 1;
    std::cout << to_hex(bytes) << "\n";
    return 0;
}

// Prints each parameter in the form that seed_line() reads, so the output can serve as a seed
// file.
static int params(const std::string &db)
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (kxdb::param_list(db.c_str(), rows) != 0)
        return 1;
    for (const auto &r : rows) {
        json_ptr o(json_object_new_object());
        json_object_object_add(o.get(), "param", json_object_new_string(r.first.c_str()));
        json_object_object_add(o.get(), "value", json_object_new_string(r.second.c_str()));
        std::cout << json_object_to_json_string_ext(o.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE) << "\n";
    }
    return 0;
}

// The factory rows of the tables named in `file`.
static int factory(const std::string &db, const std::string &file)
{
    std::string error;
    // The callee fills in `error`, which is printed only when it reports a failure.
    if (kxdb::put_factory_list(db.c_str(), file.c_str(), error) != 0) {
        std::cerr << "kxdbtool: " << error << "\n";
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string db = KXDB_PATH;
    // --db is recognised only ahead of the command. Given without a path it is taken as the
    // command itself and ends in the help text.
    if (args.size() >= 2 && args[0] == "--db") {
        db = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return usage();
    std::string cmd = args[0];
    args.erase(args.begin());

    // A known command with the wrong number of arguments matches none of these tests and reaches
    // usage() at the end; dump and hex check their own counts.
    if (cmd == "seed" && args.size() == 1)
        return seed(db, args[0]);
    if (cmd == "factory" && args.size() == 1)
        return factory(db, args[0]);
    if (cmd == "dump")
        return dump(db, args);
    if (cmd == "hex")
        return hex(db, args);
    if (cmd == "param" && args.size() == 1) {
        std::string value;
        // Nothing is printed on failure, so a script can tell a failed lookup from an empty value
        // by the exit status.
        if (kxdb::param_get(db.c_str(), args[0].c_str(), value) != 0)
            return 1;
        std::cout << value << "\n";
        return 0;
    }
    if (cmd == "set-param" && args.size() == 2)
        return kxdb::param_put(db.c_str(), args[0].c_str(), args[1].c_str(), true) == 0 ? 0 : 1;
    if (cmd == "params" && args.empty())
        return params(db);
    if (cmd == "tables" && args.empty()) {
        // The last column is the same id limit that seed_line() checks against. It comes from the
        // table's description; the database is not opened for it.
        for (const kxdb::table *t : kxdb::tables())
            std::cout << t->name << " " << t->size << " " << t->ids << "\n";
        return 0;
    }
    return usage();
}
