// The address filter of remote access: up to 100 rows, stored as one list so
// that a shorter list replaces a longer one whole.
#pragma once

#include <cstddef>
#include <cstdint>

#define ACCESS_FILTER_ROWS 100

struct access_filter {
    int32_t address_type;
    char address[32];
};

static_assert(sizeof(access_filter) == 36, "access_filter layout");
static_assert(offsetof(access_filter, address_type) == 0, "access_filter layout");
static_assert(offsetof(access_filter, address) == 4, "access_filter layout");

struct access_filter_list {
    int32_t count;
    access_filter rows[ACCESS_FILTER_ROWS];
};

static_assert(sizeof(access_filter_list) == 4 + 36 * ACCESS_FILTER_ROWS, "access_filter_list layout");
