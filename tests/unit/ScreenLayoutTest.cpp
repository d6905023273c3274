/*
 * Checks integer scaling arithmetic with tables of worked cases, without opening a window. One
 * test picks a window scale for given bounds, one places the buffer within a drawable, and one
 * turns window points back into buffer pixels. The last feeds the rectangle and scale from
 * FitBuffer into WindowToBuffer, so a change in placement can fail both of those tests. The cases
 * share no state, and each loop puts its case into the failure trace.
 */
#include "platform/ScreenLayout.h"

#include <gtest/gtest.h>

#include <ostream>

// How GoogleTest shows a rectangle in a failure.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "{" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << "}";
}

namespace {

// The expected scale is the smallest of the wish and the two whole quotients, but at least 1. For
// 320x180 in 1280x700 the quotients are 4 and 3, so a wish of 4 gives 3. A buffer width of 0 must
// also give 1, so it cannot simply be used as a divisor.
TEST(ScreenLayout, TheWindowScaleIsTheLargestWholeOneThatFitsUpToTheWish)
{
    struct Case {
        CSize buffer;
        int32_t wanted;
        CSize bounds;
        int32_t scale;
    };
    const Case cases[] = {
        {{320, 180}, 4, {1920, 1080}, 4},  // 1280x720 fits
        {{320, 180}, 6, {1920, 1080}, 6},  // 1920x1080 fits exactly
        {{320, 180}, 7, {1920, 1080}, 6},
        {{320, 180}, 4, {1280, 700}, 3},   // 720 rows would not fit
        {{640, 480}, 2, {1024, 768}, 1},
        {{2000, 10}, 3, {1920, 1080}, 1},  // not even the buffer fits: 1 all the same
        {{320, 180}, 0, {1920, 1080}, 1},
        {{320, 180}, -2, {1920, 1080}, 1},
        {{0, 180}, 4, {1920, 1080}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buffer.width << "x" << c.buffer.height << " x" << c.wanted
                                        << " in " << c.bounds.width << "x" << c.bounds.height);
        EXPECT_EQ(FitWindowScale(c.buffer, c.wanted, c.bounds), c.scale);
    }
}

// Half the leftover space goes before the buffer, rounded down even when negative. A 123-wide
// drawable leaves 3 beside 120 columns, so x0 is 1; a 31-wide one leaves -9, so x0 is -5, where
// C++ division would give -4.
TEST(ScreenLayout, TheBufferTakesTheLargestWholeScaleCentredWithBars)
{
    struct Case {
        CSize drawable;
        CSize buffer;
        // The scale comes first, then the rectangle as x0, y0, x1, y1; x1 and y1 lie one past the
        // last covered pixel.
        CScreenLayout layout;
    };
    const Case cases[] = {
        {{120, 90}, {40, 30}, {3, {0, 0, 120, 90}}},     // exactly x3, no bars
        {{200, 90}, {40, 30}, {3, {40, 0, 160, 90}}},    // bars left and right, 40 each
        {{120, 200}, {40, 30}, {3, {0, 55, 120, 145}}},  // bars above and below
        {{121, 91}, {40, 30}, {3, {0, 0, 120, 90}}},     // the odd pixel goes right and down
        {{123, 95}, {40, 30}, {3, {1, 2, 121, 92}}},
        {{119, 90}, {40, 30}, {2, {19, 15, 99, 75}}},    // one column short of x3: x2
        {{40, 30}, {40, 30}, {1, {0, 0, 40, 30}}},
        {{30, 20}, {40, 30}, {1, {-5, -5, 35, 25}}},     // smaller: x1, centred, cut
        {{31, 20}, {40, 30}, {1, {-5, -5, 35, 25}}},
        {{0, 0}, {40, 30}, {1, {-20, -15, 20, 15}}},
        {{2560, 1440}, {320, 180}, {8, {0, 0, 2560, 1440}}},
        {{100, 100}, {0, 0}, {1, {50, 50, 50, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawable " << c.drawable.width << "x" << c.drawable.height
                                        << ", buffer " << c.buffer.width << "x" << c.buffer.height);
        const CScreenLayout got = FitBuffer(c.drawable, c.buffer);
        EXPECT_EQ(got.scale, c.layout.scale);
        EXPECT_EQ(got.dest, c.layout.dest);
    }
}

// The point is scaled from window to drawable units, shifted by the rectangle's corner and divided
// by the scale. In the high-DPI case x 79 becomes 158, and (158 - 40) / 3 gives column 39.
TEST(ScreenLayout, AWindowPointMapsToTheBufferPixelShownUnderIt)
{
    const CSize buffer{40, 30};
    struct Case {
        const char* label;
        CPoint point;
        CSize window, drawable;
        // A point outside the buffer still expects the nearest edge pixel, with the flag false.
        // The flag cannot be taken from the quotient: at x 39, (39 - 40) / 3 truncates to 0, a
        // valid column.
        CBufferPoint expected;
    };
    // Window and drawable 200x90: x3, the buffer at columns 40..159.
    // High-DPI: a window of 100x45 with a drawable of 200x90, two drawable
    // pixels per window coordinate. Cropped: 30x20, the buffer from -5.
    const CSize wide{200, 90}, half{100, 45}, small{30, 20};
    const Case cases[] = {
        {"first pixel's block, top left", {40, 0}, wide, wide, {{0, 0}, true}},
        {"first pixel's block, bottom right", {42, 2}, wide, wide, {{0, 0}, true}},
        {"next block", {43, 3}, wide, wide, {{1, 1}, true}},
        {"last pixel", {159, 89}, wide, wide, {{39, 29}, true}},
        {"right bar", {160, 89}, wide, wide, {{39, 29}, false}},
        {"left bar", {39, 0}, wide, wide, {{0, 0}, false}},
        {"left bar's edge", {0, 45}, wide, wide, {{0, 15}, false}},
        {"off the window, below left", {-5, 100}, wide, wide, {{0, 29}, false}},
        {"high-DPI, first block", {20, 0}, half, wide, {{0, 0}, true}},
        {"high-DPI, still the first block", {21, 1}, half, wide, {{0, 0}, true}},
        {"high-DPI, second block", {22, 2}, half, wide, {{1, 1}, true}},
        {"high-DPI, last pixel", {79, 44}, half, wide, {{39, 29}, true}},
        {"high-DPI, right bar", {80, 44}, half, wide, {{39, 29}, false}},
        {"high-DPI, left of the window", {-1, 0}, half, wide, {{0, 0}, false}},
        {"cropped, window's corner", {0, 0}, small, small, {{5, 5}, true}},
        {"cropped, window's far corner", {29, 19}, small, small, {{34, 24}, true}},
        {"no window size: taken as the drawable", {43, 3}, {0, 0}, wide, {{1, 1}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The layout is computed in drawable pixels, so the window size matters only in the next
        // call.
        const CScreenLayout layout = FitBuffer(c.drawable, buffer);
        const CBufferPoint got = WindowToBuffer(c.point, c.window, c.drawable, layout, buffer);
        EXPECT_EQ(got.pixel.x, c.expected.pixel.x);
        EXPECT_EQ(got.pixel.y, c.expected.pixel.y);
        EXPECT_EQ(got.inside, c.expected.inside);
    }
}

}  // namespace
