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
// A write is one call that stores (a row, a copy, a parameter, a plate
// list), whatever it reads inside its transaction; the count is per process
// and starts again when the value changes.
// NVR_KXDB_TRACE names a file that gets one line per read: the table it
// reads (so that a test learns which tables a request reads).
// Both unset or empty on the device. A client cannot set them: CGI passes the
// request's headers only as HTTP_* names.
#pragma once

namespace kxdb {

enum fault_kind { fault_read, fault_write, fault_lookup };

// True when this call (of `kind`, on the table `table`) is to fail; counts
// the call for "write:N" / "read:N" / "lookup:N". Adds a read's table to
// the trace file when there is one.
bool fault_trips(fault_kind kind, const char *table);

} // namespace kxdb
