// The rows a registry-wide test checks: every row of the registry, or with
// NVR_ROWS set only the rows it names, so that the author of a page runs
// the checks over the rows being added without waiting for the registry.
#pragma once

#include "access/dispatchreq.h"

#include <string>
#include <vector>

// True when NVR_ROWS is unset or empty (every row is checked), or when its
// regular expression (ECMAScript) matches the whole of `path`, e.g.
// NVR_ROWS='/6001|/6002' or NVR_ROWS='/60..'. An expression that does not
// compile is a test failure, reported once, and selects no row.
bool row_selected(const std::string &path);

// True when NVR_ROWS selects rows: the floors a test sets over the whole
// registry (so many rows change the database, ...) do not hold then.
bool rows_filtered();

// The registry's rows in use that row_selected() keeps, in registry order;
// a test failure when NVR_ROWS keeps none of them.
std::vector<const web_res *> selected_rows();
