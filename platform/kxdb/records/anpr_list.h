// One row of the plate lists: a licence plate and the list it belongs to.
#pragma once

#include <cstddef>

#define ANPR_LIST_TYPE_SIZE 16
#define ANPR_LIST_PLATE_SIZE 64

struct anpr_list {
    char type[ANPR_LIST_TYPE_SIZE];     // the list, as the web client names it
    char plate[ANPR_LIST_PLATE_SIZE];   // the plate text, URL-decoded
};

static_assert(sizeof(anpr_list) == 80, "anpr_list layout");
static_assert(offsetof(anpr_list, type) == 0, "anpr_list layout");
static_assert(offsetof(anpr_list, plate) == 16, "anpr_list layout");
