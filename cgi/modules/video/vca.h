// Video content analysis of the cameras: the 460 x 260 web canvas, the
// action dialog of the nine analytics events of a channel (the smart events,
// index 0-8, PTZ type index + 5) and the analytics pages of the video module.
#pragma once

#include <cstdint>


// The web side draws analytics geometry on a canvas of this size.
constexpr int VCA_CANVAS_WIDTH = 460;
constexpr int VCA_CANVAS_HEIGHT = 260;

struct vca_point {
    int x;
    int y;
};

// Canvas point (X, Y) to the pixel of a W x H picture: the nearest pixel,
// halves rounded up for non-negative values; a W (H) of 0 gives x (y) 0.
// Computed in 64 bits and clamped to the int range, so no value overflows.
vca_point vca_from_canvas_coords(int W, int H, int X, int Y);

// Pixel (x, y) of a W x H picture to the canvas: (0, 0) unless W and H are
// both non-zero; halves of W and H and the divisions truncate toward zero.
// Computed in 64 bits and clamped to the int range.
vca_point vca_to_canvas_coords(int W, int H, int x, int y);
