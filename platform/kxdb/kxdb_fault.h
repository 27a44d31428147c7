// Failures on demand, for tests: the environment variable NVR_KXDB_FAULT
// names the database calls of this process that fail as a broken database
// would (-1, nothing stored):
//   "write"        every write           "read"        every read
//   "write:N"      the N-th write (1..)  "read:N"      the N-th read
//   "write:TABLE"  every write of TABLE  "read:TABLE"  every read of TABLE
//   "lookup"       every table look-up of a read, "lookup:N" and
//   "lookup:TABLE" as above: the read gets past its own fault check and
//                  fails where it asks whether its table is there, as it
//                  does on a busy or damaged database
//   "commit"       every commit of a unit of work that has something to
//                  store (kxdb_unit_commit): the writes went through, the
//                  commit fails, as it does on a full disk
// A write is one call that stores (a row, a copy, a parameter, a plate
// list), whatever it reads inside its transaction; the count is per process
// and starts again when the value changes.
// NVR_KXDB_TRACE names a file that gets one line per read, the table it
// reads, one per write, "write:" and the table, and "commit" where a unit of
// work stores what it wrote (so that a test learns which tables a request
// reads and writes, and which of its writes are stored together).
// Two more settings let a test hold a request where two requests race:
// NVR_KXDB_HOLD names a folder; before its first write the process makes
// the file "held" there and waits until a file "go" is there too (at most
// 30 s); with NVR_KXDB_HOLD_READ naming a table, it holds before its first
// read of that table instead (a request held between two of its reads).
// NVR_KXDB_BUSY names a file that the process makes when it first waits for
// another's write lock.
// All unset or empty on the device. A client cannot set them: CGI passes the
// request's headers only as HTTP_* names.
#pragma once

namespace kxdb {

enum fault_kind { fault_read, fault_write, fault_lookup, fault_commit };

// True when this call (of `kind`, on the table `table`) is to fail; counts
// the call for "write:N" / "read:N" / "lookup:N". Adds a read's table to
// the trace file when there is one.
bool fault_trips(fault_kind kind, const char *table);

// Adds "commit" to the trace file when there is one.
void trace_commit();

// Called when a handle finds the database locked (SQLite's busy handler,
// `tries` before this one): waits and returns 1 to try again, 0 once the
// waits add up to `budget_ms`. Makes NVR_KXDB_BUSY's file on the first.
int busy_wait(int tries, int budget_ms);

} // namespace kxdb
