// The request registry as the tests of a module's table read it.
#pragma once

#include "access/dispatchreq.h"

#include <string>
#include <vector>

// The rows in use, in registry order.
std::vector<const web_res *> registered_rows();

// A module that registers a table, with its removal.
struct RegistryModule {
    const char *name;   // "system", "video", ...
    int (*unregister)();
};

// Every module, in start-up order (WEB_RES_ORDER_*).
const std::vector<RegistryModule> &registry_modules();

// The module that registered each slot ("" for a free one): the slots that
// removing a module's table empties, each removal made on a copy of the
// registry that is put back afterwards.
std::vector<std::string> slot_modules();

// The rows in use that module `name` registered, in registry order.
std::vector<const web_res *> module_rows(const std::string &name);

// The right a row needs by its name ("public", "session", "administrator",
// "remoteSettings", ...), as the reference and the tests' messages name it.
std::string web_access_name(web_access access);

// A row that a module's table test expects: its path, and the right it
// needs or its handler (the one given is compared), or its path alone.
struct ExpectedRow {
    ExpectedRow(const char *p) : path(p) {}
    ExpectedRow(const char *p, web_access a) : path(p), access(a) {}
    ExpectedRow(const char *p, web_req_handler h) : path(p), handler(h) {}

    std::string path;
    web_access access{};
    web_req_handler handler = nullptr;
};

// Expects the rows of module `module` to begin with `known`, in this order,
// each with its right or handler. The rows after them are the module's new
// rows (a table grows at its end); each must need a right that a row of
// `known` needs. Every difference names its path.
void expect_module_table(const std::string &module, const std::vector<ExpectedRow> &known);
