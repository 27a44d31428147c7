// Failures on demand, for tests: the environment variable NVR_KXDB_FAULT
// names the database calls of this process that fail as a broken database
// would (-1, nothing stored):
//   "write"        every write           "read"        every read
//   "write:N"      the N-th write (1..)  "read:N"      the N-th read
//   "write:TABLE"  every write of TABLE  "read:TABLE"  every read of TABLE
// A write is one call that stores (a row, a copy, a parameter, a plate
// list), whatever it reads inside its transaction; the count is per process
// and starts again when the value changes.
// Unset or empty on the device. A client cannot set it: CGI passes the
// request's headers only as HTTP_* names.
#pragma once

namespace kxdb {

enum fault_kind { fault_read, fault_write };

// True when this call (of `kind`, on the table `table`) is to fail; counts
// the call for "write:N" / "read:N".
bool fault_trips(fault_kind kind, const char *table);

} // namespace kxdb
