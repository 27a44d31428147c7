// The canvas conversions of the analytics pages.
#include "vca.h"

#include <climits>

static int clamp_int(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// (v * size + canvas / 2) / canvas, truncating toward zero.
static int from_canvas(int v, int size, int canvas)
{
    return clamp_int((static_cast<long long>(v) * size + canvas / 2) / canvas);
}

// (canvas * v + size / 2) / size, truncating toward zero; size is not 0.
static int to_canvas(int v, int size, int canvas)
{
    return clamp_int((static_cast<long long>(canvas) * v + size / 2) / size);
}

vca_point vca_from_canvas_coords(int W, int H, int X, int Y)
{
    return {from_canvas(X, W, VCA_CANVAS_WIDTH), from_canvas(Y, H, VCA_CANVAS_HEIGHT)};
}

vca_point vca_to_canvas_coords(int W, int H, int x, int y)
{
    if (W == 0 || H == 0)
        return {0, 0};
    return {to_canvas(x, W, VCA_CANVAS_WIDTH), to_canvas(y, H, VCA_CANVAS_HEIGHT)};
}
