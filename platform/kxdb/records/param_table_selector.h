// Names the rows to read from a named parameter table: a source id and the
// table's name.
#pragma once

#include <cstddef>
#include <cstdint>

struct param_table_selector {
    int32_t id;
    char table_name[64];
};

static_assert(sizeof(param_table_selector) == 68, "param_table_selector layout");
static_assert(offsetof(param_table_selector, id) == 0, "param_table_selector layout");
static_assert(offsetof(param_table_selector, table_name) == 4, "param_table_selector layout");
