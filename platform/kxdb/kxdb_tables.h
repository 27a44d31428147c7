// The family list: every table the databases hold, and the rows a recorder
// has from the factory, seeded through the engine below it.
#pragma once

#include "kxdb_engine.h"

#include <string>
#include <vector>

namespace kxdb {

// The fixed list of every table of the family list.
const std::vector<const table *> &tables();
const table *find_table(const std::string &name);

// Stores a cleared record as every factory row of `t` (key field set to the
// row id; in a paired table the channel and the index fields set to the
// row's; then factory_fill), in one transaction: the rows a recorder has
// from the factory.
int put_factory_rows(const char *db, const table &t);

// The rows of `t` that the factory stores (t.ids for most tables), and the
// factory values of row `id` beyond its cleared bytes and key fields (the
// channels' display names, the exception kinds without a notification),
// applied to the row's t.size bytes.
long long factory_rows(const table &t);
void factory_fill(const table &t, long long id, void *row);

// put_factory_rows for each table named in the list file (one name per line,
// blank lines and # comments skipped). -1 with `error` set at the first
// unreadable file, unknown table or failed write.
int put_factory_list(const char *db, const char *list_file, std::string &error);

} // namespace kxdb
