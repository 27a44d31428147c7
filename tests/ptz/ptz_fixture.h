// Records and bodies of the stored PTZ pages: a channel's tours with every
// point set, and tour paths as the browser sends them.
#pragma once

#include "kxdb.h"
#include "camera_fixture.h"
#include "ptz_records.h"

#include <cstring>
#include <string>

// Tours whose every point is used: point i of tour t is
// {100 * (t + 1) + i, 1000 + i, 1 + t}.
inline ptz_tour full_tours()
{
    ptz_tour r;
    memset(&r, 0, sizeof r);
    for (int t = 0; t < PTZ_TOURS; ++t)
        for (int i = 0; i < PTZ_TOUR_POINTS; ++i)
            r.point[t][i] = {100 * (t + 1) + i, 1000 + i, 1 + t};
    return r;
}

// A "path" of `n` points: point i is {preset i + 1, speed i + 2, time i + 3}.
inline std::string tour_path(int n)
{
    std::string path = "[";
    for (int i = 0; i < n; ++i)
        path += std::string(i ? "," : "") + R"({"preset":)" + std::to_string(i + 1) + R"(,"speed":)" +
                std::to_string(i + 2) + R"(,"time":)" + std::to_string(i + 3) + "}";
    return path + "]";
}

inline bool same_point(const ptz_tour_point &a, const ptz_tour_point &b)
{
    return a.preset == b.preset && a.time == b.time && a.speed == b.speed;
}
