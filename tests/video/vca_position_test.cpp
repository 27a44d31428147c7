// Position texts of the analytics pages: the limits, the number reading and
// the canvas conversion, in process.
#include "video/vca.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

using Numbers = std::array<int, 4>;

// Fills the numbers with -7 before the call, a value no case expects, so one the parser leaves
// unwritten shows up as a mismatch.
Numbers parsed(const std::string &text, size_t limit, bool convert, int w = 1920, int h = 1080)
{
    Numbers out = {-7, -7, -7, -7};
    EXPECT_EQ(0, vca_parse_position(text.c_str(), limit, convert, w, h, out.data())) << text;
    return out;
}

TEST(VcaPosition, ReadsUpToFourNumbersAsAtoiReadsThemClampedToTheIntRange)
{
    const struct {
        const char *text;
        Numbers expected;
    } cases[] = {
        {"10;20;30;40", {10, 20, 30, 40}},
        {";;10;;20;30;40;50", {10, 20, 30, 40}},   // empty pieces skipped, a fifth ignored
        {"100;50", {100, 50, 0, 0}},               // numbers not given are 0
        {" -5;+7;x9;12abc", {-5, 7, 0, 12}},       // blanks, signs, the first non-digit ends it
        {"", {0, 0, 0, 0}},
        {"2147483648;-2147483649;99999999999999999999;-2147483648", {INT_MAX, INT_MIN, INT_MAX, INT_MIN}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, parsed(c.text, VCA_LINE_POSITION_TEXT, false)) << c.text;
}

TEST(VcaPosition, EachPageKeepsItsOwnLimit)
{
    // The second number starts right at each limit.
    for (size_t limit : {size_t{VCA_LINE_SET_POSITION_TEXT}, size_t{VCA_LINE_POSITION_TEXT},
                         size_t{VCA_PEOPLE_POSITION_TEXT}}) {
        // limit - 2 blanks and "1;" fill exactly limit characters, so the 7 at index limit is cut
        // off and its number reads as 0. A limit one higher lets it in.
        const std::string text = std::string(limit - 2, ' ') + "1;7";
        EXPECT_EQ((Numbers{1, 0, 0, 0}), parsed(text, limit, false)) << limit;
        EXPECT_EQ((Numbers{1, 7, 0, 0}), parsed(text, limit + 1, false)) << limit;
    }
}

TEST(VcaPosition, ConvertsBothPointsFromTheCanvas)
{
    // 100 * 1920 / 460 = 417.4 and 50 * 1080 / 260 = 207.7 round to 417 and 208; the second point
    // is not given and stays 0.
    EXPECT_EQ((Numbers{417, 208, 0, 0}), parsed("100;50", VCA_LINE_SET_POSITION_TEXT, true));
    EXPECT_EQ((Numbers{0, 0, 1920, 1080}), parsed("0;0;460;260", VCA_LINE_POSITION_TEXT, true));
    EXPECT_EQ((Numbers{960, 540, 1920, 0}), parsed("230;130;460", VCA_LINE_POSITION_TEXT, true));
    // A picture without a size gives all zeros.
    EXPECT_EQ((Numbers{0, 0, 0, 0}), parsed("230;130;460;260", VCA_LINE_POSITION_TEXT, true, 0, 0));
    // Clamped numbers converted without overflow.
    const Numbers extreme = parsed("99999999999;-99999999999", VCA_LINE_POSITION_TEXT, true);
    // Only the signs are checked: INT_MAX * 1920 does not fit in 32 bits, and a wrapped product
    // could flip them.
    EXPECT_GT(extreme[0], 0);
    EXPECT_LT(extreme[1], 0);

    Numbers out = {};
    EXPECT_EQ(0, parse_line_position(1920, 1080, "0;0;460;260", out.data()));
    EXPECT_EQ((Numbers{0, 0, 1920, 1080}), out);
    EXPECT_EQ(-1, parse_line_position(1920, 1080, nullptr, out.data()));
    EXPECT_EQ(-1, parse_line_position(1920, 1080, "1;2", nullptr));
}

TEST(VcaPosition, CanvasTextOfALine)
{
    // The last argument is the lowest number shown: INT_MIN leaves the points alone, 1 raises the
    // zeros.
    EXPECT_EQ("0;0;460;260", vca_canvas_position(1920, 1080, 0, 0, 1920, 1080, INT_MIN));
    EXPECT_EQ("1;1;460;260", vca_canvas_position(1920, 1080, 0, 0, 1920, 1080, 1));
    // Width 0 clears the y values as well, though the height alone would give 130 for 540.
    EXPECT_EQ("0;0;0;0", vca_canvas_position(0, 1080, 480, 540, 1440, 540, INT_MIN));
    // -10 * 460 / 1920 is about -2.4 but shows as -1, which fits adding a half and cutting towards
    // zero.
    EXPECT_EQ("-1;0;115;130", vca_canvas_position(1920, 1080, -10, 0, 480, 540, INT_MIN));
}

} // namespace
