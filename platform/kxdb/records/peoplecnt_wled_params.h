// The white-LED action row of a people-counting group: the white-LED row
// layout in a table of its own, 16 rows per group.
#pragma once

#include <cstddef>
#include <cstdint>

#define PEOPLECNT_WLED_PARAMS_ROWS 16

struct peoplecnt_wled_params {
    int32_t chn;
    int32_t chnid;
    int32_t mode;
    int32_t time;
};

static_assert(sizeof(peoplecnt_wled_params) == 16, "peoplecnt_wled_params layout");
static_assert(offsetof(peoplecnt_wled_params, chn) == 0, "peoplecnt_wled_params layout");
static_assert(offsetof(peoplecnt_wled_params, chnid) == 4, "peoplecnt_wled_params layout");
static_assert(offsetof(peoplecnt_wled_params, mode) == 8, "peoplecnt_wled_params layout");
static_assert(offsetof(peoplecnt_wled_params, time) == 12, "peoplecnt_wled_params layout");
