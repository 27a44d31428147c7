// The position text of a line, "x1;y1;x2;y2", as the analytics pages take it
// from the browser: on the canvas (converted to picture pixels) or already
// in pixels.
#include "vca.h"
#include "video.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The leading decimal integer of a piece as atoi reads one (blanks and a
// sign, the first non-digit ends it, no digits give 0), clamped to the int
// range rather than wrapped.
static int position_number(const std::string &piece)
{
    size_t i = 0;
    while (i < piece.size() && isspace(static_cast<unsigned char>(piece[i])))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+'))
        negative = piece[i++] == '-';
    int64_t value = 0;
    for (; i < piece.size() && isdigit(static_cast<unsigned char>(piece[i])); ++i) {
        value = value * 10 + (piece[i] - '0');
        if (value > int64_t{INT_MAX} + 1)
            value = int64_t{INT_MAX} + 1;   // stays beyond the range once there
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int vca_parse_position(const char *text, size_t limit, bool convert, int width, int height, int *out)
{
    if (!text || !out)
        return -1;
    const std::string copy(text, strnlen(text, limit));
    int numbers[4] = {0, 0, 0, 0};
    size_t n = 0;
    for (size_t at = 0; at <= copy.size() && n < 4;) {
        size_t end = copy.find(';', at);
        if (end == std::string::npos)
            end = copy.size();
        if (end > at)
            numbers[n++] = position_number(copy.substr(at, end - at));
        at = end + 1;
    }
    if (!convert) {
        for (size_t i = 0; i < 4; ++i)
            out[i] = numbers[i];
        return 0;
    }
    const vca_point a = vca_from_canvas_coords(width, height, numbers[0], numbers[1]);
    const vca_point b = vca_from_canvas_coords(width, height, numbers[2], numbers[3]);
    out[0] = a.x;
    out[1] = a.y;
    out[2] = b.x;
    out[3] = b.y;
    return 0;
}

int parse_line_position(int width, int height, const char *text, int *out)
{
    return vca_parse_position(text, VCA_LINE_POSITION_TEXT, true, width, height, out);
}

std::string vca_canvas_position(int width, int height, int x1, int y1, int x2, int y2, int min)
{
    const vca_point a = vca_to_canvas_coords(width, height, x1, y1);
    const vca_point b = vca_to_canvas_coords(width, height, x2, y2);
    char text[64];
    snprintf(text, sizeof text, "%d;%d;%d;%d", std::max(a.x, min), std::max(a.y, min), std::max(b.x, min),
             std::max(b.y, min));
    return text;
}
