// The registry's rows as the reference describes them: read from the
// running program's registry, each with the module that registered it and
// its handler's name.
#pragma once

#include "access/dispatchreq.h"

#include <string>
#include <vector>

struct RefRow {
    std::string path;
    std::string module;    // "system", "video", ...
    std::string handler;   // the handler function's name
    web_access access;
    unsigned flags;        // the row's flags, the access among them
};

// The rows in registry order. Throws std::runtime_error when a row belongs
// to no module or its handler has no name in the program's symbols.
std::vector<RefRow> ref_registry_rows();
