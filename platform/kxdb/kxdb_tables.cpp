// The fixed table list, built once from the family list.
#include "kxdb.h"
#include "kxdb_tables.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

// One table per family that is not named.
#define KXDB_SINGLE(rec, type) const kxdb::table kxdb_table_##rec = {#rec, sizeof(type), 1};
// Each of these macros turns one entry of kxdb_families.def into a table description when the file
// is included below. The same list is included again further down with other definitions, so a
// family is entered once and every use follows.
#define KXDB_BY_ID(rec, plural, type, ids) const kxdb::table kxdb_table_##rec = {#rec, sizeof(type), ids};
#define KXDB_KEYED(rec, plural, type, ids, key)                                      \
    static_assert(sizeof(type::key) == sizeof(int32_t), "32-bit key field");           \
    const kxdb::table kxdb_table_##rec = {#rec, sizeof(type), ids, offsetof(type, key)};
// Here the stored table's name is given apart from the record's name, which still names the C++
// constant.
#define KXDB_KEYED_TABLE(rec, plural, type, ids, key, name)                          \
    static_assert(sizeof(type::key) == sizeof(int32_t), "32-bit key field");           \
    const kxdb::table kxdb_table_##rec = {#name, sizeof(type), ids, offsetof(type, key)};
// A block keeps all its rows in one stored row, so its size is that of one record times the number
// of rows.
#define KXDB_BLOCK(family, row, rows, key, ids, read, write, copy) \
    const kxdb::table kxdb_table_##family = {#family, sizeof(row) * (rows), ids};
// One id for each pair of type and source. The cast comes before the multiplication, so the
// product is made in long long.
#define KXDB_TYPED_BLOCK(family, row, rows, key, types, ids, read, write, copy) \
    const kxdb::table kxdb_table_##family = {#family, sizeof(row) * (rows), (long long)(types) * (ids)};
// Two numbers share one id: index * chns + channel. `chns` is kept in the description, so that
// put_factory_rows can split the id again.
#define KXDB_PAIRED(rec, plural, type, chns, indexes)                                       \
    const kxdb::table kxdb_table_##rec = {#rec, sizeof(type), (long long)(chns) * (indexes), \
                                          kxdb::table::no_key_field, chns};
#define KXDB_PAIRED_CHN(rec, plural, type, chns, indexes, chn)                              \
    const kxdb::table kxdb_table_##rec = {#rec, sizeof(type), (long long)(chns) * (indexes), \
                                          offsetof(type, chn), chns};
// Both halves of the id are also stored in the record, at the two offsets given here.
#define KXDB_PAIRED_KEYED(rec, plural, type, chns, indexes, chn, index)                     \
    const kxdb::table kxdb_table_##rec = {#rec, sizeof(type), (long long)(chns) * (indexes), \
                                          offsetof(type, chn), chns, offsetof(type, index)};
#include "kxdb_families.def"

// Sizes and id ranges of the named families, for their tables.
#define KXDB_NAMED_BLOCK(family, row, rows, key, ids, read, write, copy) \
    static const kxdb::table kxdb_family_##family = {#family, sizeof(row) * (rows), ids};
#define KXDB_NAMED(family, type, key, ids) \
    static const kxdb::table kxdb_family_##family = {#family, sizeof(type), ids};
#define KXDB_NAMED_SCHEDULE(family, ids, read, write, copy) \
    static const kxdb::table kxdb_family_##family = {#family, sizeof(schedule), ids};
#define KXDB_SELECTED_SCHEDULE(family, ids, read, write, copy) \
    static const kxdb::table kxdb_family_##family = {#family, sizeof(schedule), ids};
#include "kxdb_families.def"

// A named table takes its row size and id range from its family, so all tables of a family have
// the same shape. The family constants only lend these values; tables() lists the named tables and
// not the families. This macro gets a second definition below without an #undef, which works only
// because the included list drops its macros at the end.
#define KXDB_TABLE_NAME(family, name) \
    static const kxdb::table kxdb_named_##name = {#name, kxdb_family_##family.size, kxdb_family_##family.ids};
#include "kxdb_families.def"

namespace {
struct named_entry {
    const char *family;
    const kxdb::table *t;
};
} // namespace

// These are the same objects that tables() lists, which matters because factory_rule_of compares
// addresses.
static const named_entry named_tables[] = {
#define KXDB_TABLE_NAME(family, name) {#family, &kxdb_named_##name},
#include "kxdb_families.def"
};

namespace {
struct column_entry {
    const char *table;
    const char *column;
    const kxdb::table *t;
    size_t offset;
};
} // namespace

// The columns that copy_table_column_int may change, built at the first call. The column's public
// name and the struct field are separate entries, so they may differ.
static const std::vector<column_entry> &columns()
{
    static const std::vector<column_entry> list = {
#define KXDB_COLUMN(table, column, type, field) \
    {kxdb_table_##table.name, #column, &kxdb_table_##table, offsetof(type, field)},
#include "kxdb_families.def"
    };
    return list;
}

// copy_table_column_int writes four bytes at the field's offset. A field of another size stops the
// build here instead of damaging its neighbour or being half written.
#define KXDB_COLUMN(table, column, type, field) \
    static_assert(sizeof(type::field) == sizeof(int32_t), "int column");
#include "kxdb_families.def"

// Channels are shown to users from 1.
static void fill_osd_name(void *row, long long id)
{
    osd *o = static_cast<osd *>(row);
    snprintf(o->name, sizeof o->name, "CH%lld", id + 1);
}

// chnId -1: the kind has no notification.
static void fill_no_notification(void *row, long long)
{
    static_cast<http_notification_params *>(row)->chnId = -1;
}

namespace {
struct factory_rule {
    const kxdb::table *t;
    long long rows;   // 0: every row of the table
    void (*fill)(void *row, long long id);
};
} // namespace

static const factory_rule factory_rules[] = {
    {&kxdb_table_osd, 0, fill_osd_name},
    {&kxdb_named_except_http_notification_params, EXCEPTION_KINDS, fill_no_notification},
};

// Compares addresses, not names: a copy of a table description would find no rule.
static const factory_rule *factory_rule_of(const kxdb::table &t)
{
    for (const factory_rule &r : factory_rules)
        if (r.t == &t)
            return &r;
    return nullptr;
}

namespace kxdb {

long long factory_rows(const table &t)
{
    // A rule can only lower the number of rows. A limit of 0, or one that is not below `ids`,
    // gives the table's full range.
    const factory_rule *r = factory_rule_of(t);
    return r && r->rows > 0 && r->rows < t.ids ? r->rows : t.ids;
}

void factory_fill(const table &t, long long id, void *row)
{
    if (const factory_rule *r = factory_rule_of(t))
        r->fill(row, id);
}

const std::vector<const table *> &tables()
{
    // Built once, at the first call. The pointers lead to constants of static lifetime, so callers
    // may keep them.
    static const std::vector<const table *> list = [] {
        std::vector<const table *> v = {
#define KXDB_SINGLE(rec, type) &kxdb_table_##rec,
#define KXDB_BY_ID(rec, plural, type, ids) &kxdb_table_##rec,
#define KXDB_KEYED(rec, plural, type, ids, key) &kxdb_table_##rec,
#define KXDB_KEYED_TABLE(rec, plural, type, ids, key, name) &kxdb_table_##rec,
#define KXDB_BLOCK(family, row, rows, key, ids, read, write, copy) &kxdb_table_##family,
#define KXDB_TYPED_BLOCK(family, row, rows, key, types, ids, read, write, copy) &kxdb_table_##family,
#define KXDB_PAIRED(rec, plural, type, chns, indexes) &kxdb_table_##rec,
#define KXDB_PAIRED_CHN(rec, plural, type, chns, indexes, chn) &kxdb_table_##rec,
#define KXDB_PAIRED_KEYED(rec, plural, type, chns, indexes, chn, index) &kxdb_table_##rec,
#include "kxdb_families.def"
        };
        for (const named_entry &e : named_tables)
            v.push_back(e.t);
        return v;
    }();
    return list;
}

const table *find_table(const std::string &name)
{
    for (const table *t : tables())
        if (name == t->name)
            return t;
    return nullptr;
}

int put_factory_rows(const char *db, const table &t)
{
    // 1 << 20 is 1048576 ids; the limit keeps the buffer below, which holds all rows at once, from
    // growing without bound.
    if (t.ids <= 0 || t.ids > 1 << 20)
        return -1;
    const long long count = factory_rows(t);
    // Sized once and never resized, as `rows` keeps pointers into it. The zeroes are the factory
    // value of each byte that nothing below sets.
    std::vector<unsigned char> bytes(t.size * static_cast<size_t>(count), 0);
    std::vector<std::pair<long long, const void *>> rows;
    rows.reserve(static_cast<size_t>(count));
    for (long long id = 0; id < count; ++id) {
        unsigned char *row = bytes.data() + t.size * static_cast<size_t>(id);
        // In a table without pairs the divisor is `ids`, so the key is the id itself and the index
        // 0. With 64 channels, id 131 gives channel 3 and index 2.
        const long long chns = t.pair_chns > 0 ? t.pair_chns : t.ids;
        // The second test keeps the copy inside the row. memcpy is used because a row in this byte
        // buffer need not be aligned for an int32_t.
        if (t.key_offset != table::no_key_field && t.key_offset + sizeof(int32_t) <= t.size) {
            int32_t key = static_cast<int32_t>(id % chns);
            memcpy(row + t.key_offset, &key, sizeof key);
        }
        if (t.index_offset != table::no_key_field && t.index_offset + sizeof(int32_t) <= t.size) {
            int32_t index = static_cast<int32_t>(id / chns);
            memcpy(row + t.index_offset, &index, sizeof index);
        }
        // Runs after the key fields are set, so a rule has the last word on the row.
        factory_fill(t, id, row);
        rows.emplace_back(id, row);
    }
    return put_each(db, t, rows);
}

// Reads one table name a line, skipping blank lines and those that begin with '#'. The first
// unknown table or failed store ends the run with `error` set; the tables listed before it have
// been handled by then.
int put_factory_list(const char *db, const char *list_file, std::string &error)
{
    std::ifstream in(list_file ? list_file : "");
    if (!in) {
        error = std::string("cannot read ") + (list_file ? list_file : "(none)");
        return -1;
    }
    std::string line;
    while (std::getline(in, line)) {
        // On a line of blanks the search gives npos and the erase empties the line. The next line
        // then works too: npos + 1 is 0, so it erases from the start.
        line.erase(0, line.find_first_not_of(" \t"));
        // The '\r' lets a list with Windows line ends match the table names.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty() || line[0] == '#')
            continue;
        const table *t = find_table(line);
        if (!t) {
            error = "no table " + line;
            return -1;
        }
        if (put_factory_rows(db, *t) != 0) {
            error = "cannot store the rows of " + line;
            return -1;
        }
    }
    return 0;
}

// Family and name must both match, so a caller never gets a table whose rows have another family's
// shape.
const table *named_table(const char *family, const char *name, size_t max)
{
    if (!family || !name)
        return nullptr;
    // Reads at most `max` bytes, so `name` need not end in a zero within them.
    std::string n(name, strnlen(name, max));
    for (const named_entry &e : named_tables)
        if (strcmp(e.family, family) == 0 && n == e.t->name)
            return e.t;
    return nullptr;
}

} // namespace kxdb

int copy_table_column_int(const char *db, const char *table, const char *column, int value,
                          uint64_t mask, const char *key)
{
    // Rows can be chosen by "id" only; any other key is refused before a column is looked up.
    if (!table || !column || !key || strcmp(key, "id") != 0)
        return -1;
    for (const column_entry &c : columns()) {
        if (strcmp(c.table, table) != 0 || strcmp(c.column, column) != 0)
            continue;
        size_t offset = c.offset;
        int32_t v = value;
        // Changes the four bytes of the column in each row the mask selects; the rest of the row
        // stays as stored.
        return kxdb::update_each(db, *c.t, kxdb::mask_ids(mask, 0, c.t->ids),
                                 [&](void *row) { memcpy(static_cast<char *>(row) + offset, &v, sizeof v); });
    }
    return -1;
}

int converse_chn_alarmid_to_event_in(int input)
{
    // The four inputs map to consecutive event types: input 2 gives PTZ_TYPE_CAMERA_ALARM_IN + 2,
    // input 4 gives -1.
    return input >= 0 && input < 4 ? PTZ_TYPE_CAMERA_ALARM_IN + input : -1;
}

int read_alarm_audio_file(const char *db, alarm_audio_file (&rows)[ALARM_AUDIO_FILES])
{
    // Passed in as the room in `rows`. What the call leaves in it is not handed on to the caller.
    int count = ALARM_AUDIO_FILES;
    return read_alarm_audio_files(db, rows, &count);
}
