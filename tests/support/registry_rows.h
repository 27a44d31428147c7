// The request registry as the tests of a module's table read it.
#pragma once

#include "access/dispatchreq.h"

#include <string>
#include <vector>

// The rows in use, in registry order.
std::vector<const web_res *> registered_rows();

// A row that a module's table test expects: its path, and either the right
// it needs or its handler (the one given is compared).
struct ExpectedRow {
    ExpectedRow(const char *p, web_access a) : path(p), access(a) {}
    ExpectedRow(const char *p, web_req_handler h) : path(p), handler(h) {}

    std::string path;
    web_access access{};
    web_req_handler handler = nullptr;
};

// Expects `want` one after the other in the registry from the row of its
// first path, each with its path and its right or handler. The row after
// them, if any, must begin with none of `module_prefixes` (the module's own
// paths), so that the table holds all of the module's rows.
void expect_registry_rows(const std::vector<ExpectedRow> &want,
                          const std::vector<std::string> &module_prefixes = {});
