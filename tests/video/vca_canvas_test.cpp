// The canvas conversions of the analytics pages: the 460 x 260 web canvas to
// picture pixels and back, at the examples and the extremes of the int range.
#include "video/vca.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct canvas_case {
    int W, H, in_x, in_y, out_x, out_y;
};

TEST(VcaCanvas, CanvasToPicture)
{
    const canvas_case cases[] = {
        {1920, 1080, 230, 130, 960, 540},    // the centre
        {1920, 1080, 460, 260, 1920, 1080},  // the far corner
        {1920, 1080, 1, 1, 4, 4},            // halves round up
        {1920, 1080, -1, -1, -3, -3},        // toward zero below 0
        {1920, 1080, 0, 0, 0, 0},
        {0, 1080, 230, 130, 0, 540},         // a zero width gives x 0 alone
        {1920, 0, 230, 130, 960, 0},
        {0, 0, INT_MAX, INT_MIN, 0, 0},
        {-1, -1, 460, 260, 0, 0},            // (-460 + 230) / 460
        {-1, -1, -460, -260, 1, 1},
        {1920, 1080, INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // clamped, not wrapped
        {1920, 1080, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, 1, 1, 4668443, 8259552},
        {INT_MIN, INT_MAX, 1, -1, -4668442, -8259551},
    };
    for (const canvas_case &c : cases) {
        vca_point p = vca_from_canvas_coords(c.W, c.H, c.in_x, c.in_y);
        EXPECT_EQ(c.out_x, p.x) << c.W << "x" << c.H << " (" << c.in_x << ", " << c.in_y << ")";
        EXPECT_EQ(c.out_y, p.y) << c.W << "x" << c.H << " (" << c.in_x << ", " << c.in_y << ")";
    }
}

TEST(VcaCanvas, PictureToCanvas)
{
    const canvas_case cases[] = {
        {1920, 1080, 960, 540, 230, 130},
        {1920, 1080, 1920, 1080, 460, 260},
        {1920, 1080, 4, 4, 1, 1},
        {1920, 1080, -3, -3, 0, 0},
        {0, 1080, 960, 540, 0, 0},           // either size 0: both 0
        {1920, 0, 960, 540, 0, 0},
        {0, 0, INT_MAX, INT_MIN, 0, 0},
        {-1, -1, 1, 1, -460, -260},          // -1 / 2 truncates to 0
        {-1, -1, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {-1, -1, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
        {1, 1, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {1, 1, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {1920, 1080, INT_MAX, INT_MAX, 514501290, 516986804},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 460, 260},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, 460, 260},
    };
    for (const canvas_case &c : cases) {
        vca_point p = vca_to_canvas_coords(c.W, c.H, c.in_x, c.in_y);
        EXPECT_EQ(c.out_x, p.x) << c.W << "x" << c.H << " (" << c.in_x << ", " << c.in_y << ")";
        EXPECT_EQ(c.out_y, p.y) << c.W << "x" << c.H << " (" << c.in_x << ", " << c.in_y << ")";
    }
}

} // namespace
