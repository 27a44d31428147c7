// The PTZ tours of one channel (row = channel): 8 tours of 48 points each.
#pragma once

#include <cstddef>
#include <cstdint>

#define PTZ_TOUR_ROWS 64
#define PTZ_TOURS 8
#define PTZ_TOUR_POINTS 48

struct ptz_tour_point {
    int32_t preset;   // 0: the point is not used
    int32_t time;
    int32_t speed;
};

// Tour t (0-based) starts at byte 576 * t, its point i at 576 * t + 12 * i.
struct ptz_tour {
    ptz_tour_point point[PTZ_TOURS][PTZ_TOUR_POINTS];
};

static_assert(sizeof(ptz_tour_point) == 12, "ptz_tour layout");
static_assert(offsetof(ptz_tour_point, time) == 4, "ptz_tour layout");
static_assert(offsetof(ptz_tour_point, speed) == 8, "ptz_tour layout");
static_assert(sizeof(ptz_tour) == 4608, "ptz_tour layout");
