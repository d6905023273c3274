// Anti-aliased shapes: each checked literally as its aliased fill drawn at
// 16 times the resolution and reduced by a box filter, on random polygons,
// triangles, discs and ellipses with every blend mode and clip, and discs
// of every small radius; thick lines
// as the polygons of their stated corners; the rounding to sixteenths;
// extreme arguments; a golden picture.

#include "DrawReference.h"
#include "Golden.h"
#include "draw/Blend.h"
#include "draw/Raster.h"
#include "draw/Shapes.h"
#include "draw/Smooth.h"
#include "draw/Stroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace {

// Draws one shape twice, once with its smooth function in sixteenths of a pixel and once aliased
// on a grid 16 times finer, which ReducedReference brings down to picture size. RandomShape builds
// both drawings from the same numbers, and the main test compares the resulting pictures exactly.
// In the random and the extreme tests the picture lies between two runs of guard pixels in one
// vector, so that a write just past either end shows. The remaining tests hold line corners and
// rounding against stated values, and a fixed scene against a golden picture.
constexpr CColor kGuard{0xA5A55A5Au};
constexpr int32_t kW = 12, kH = 10, kGuardSize = 64;

// The product wraps in 32 bits and the shift leaves 24 of them, so the top byte is 0xC0 for every
// index: i = 0 gives 0xC0000000 and i = 1 gives 0xC09E3779. With a background that varies from
// pixel to pixel, a pixel blended from the wrong place can be told apart.
CColor Painted(int32_t i) { return CColor{0xC0000000u | uint32_t(i * 2654435761u >> 8)}; }

// The header's definition (ReducedReference) on the test's picture.
std::vector<CColor> Reference(const std::vector<CColor>& before, const CRect& clip, CColor color, BlendMode mode,
                              const std::function<void(const CView&)>& draw)
{
    return ReducedReference(before, kW, kH, clip, color, mode, draw);
}

// One random shape: its smooth form on a view and its aliased form on the
// fine grid, in the same fine coordinates.
struct CShape {
    // Both closures hold copies of the coordinates, because they are called after RandomShape has
    // returned. A coordinate of 16 is one whole pixel to smooth and 16 pixels to fine.
    std::function<void(const CView&, CColor, BlendMode)> smooth;
    std::function<void(const CView&)> fine;
};

// Kinds 0 to 6 have their own case and any other value draws a thick ellipse, so a new kind needs
// a case here as well as a larger modulus and a longer partial array in the test.
CShape RandomShape(int kind, std::mt19937& rng)
{
    // The margin of 40 is 2.5 pixels on each side, so shapes also start or end outside the
    // picture. The radius begins at -2 to include discs that have no size.
    std::uniform_int_distribution<int32_t> fx(-40, 16 * kW + 40), fy(-40, 16 * kH + 40), radius(-2, 90);
    const CColor ink(0xFFFFFFFFu);
    switch (kind) {
    case 0: {
        // Three to seven corners in random order, so the outline may cross itself and both fills
        // have to agree on what is inside.
        std::vector<CPoint> points(std::uniform_int_distribution<size_t>(3, 7)(rng));
        for (CPoint& p : points) p = {fx(rng), fy(rng)};
        return {[points](const CView& v, CColor c, BlendMode m) { FillPolygonSmooth(v, points, c, m); },
                [points, ink](const CView& v) { FillPolygon(v, points, ink); }};
    }
    case 1: {
        const int32_t a = fx(rng), b = fy(rng), c = fx(rng), d = fy(rng), e = fx(rng), f = fy(rng);
        return {[=](const CView& v, CColor col, BlendMode m) { FillTriangleSmooth(v, a, b, c, d, e, f, col, m); },
                [=](const CView& v) { FillTriangle(v, a, b, c, d, e, f, ink); }};
    }
    case 2: {
        int32_t cx = fx(rng), cy = fy(rng), r = radius(rng);
        // Moving the centre back by r puts the edge where the centre was: cx = 100 and r = 1000
        // give a centre at -900 whose right edge is at 100 again. With r at most 1 << 30 and cx at
        // least -40, the subtraction stays within int32_t.
        if (rng() % 4 == 0) {  // a large disc whose edge crosses the picture
            r = std::uniform_int_distribution<int32_t>(200, 1 << 30)(rng);
            (rng() % 2 ? cx : cy) -= r;
        }
        return {[=](const CView& v, CColor col, BlendMode m) { FillCircleSmooth(v, cx, cy, r, col, m); },
                [=](const CView& v) { FillCircle(v, cx, cy, r, ink); }};
    }
    case 3: {
        // The two corners are not put in order, so c may be less than a and d less than b.
        const int32_t a = fx(rng), b = fy(rng), c = fx(rng), d = fy(rng);
        return {[=](const CView& v, CColor col, BlendMode m) { FillEllipseSmooth(v, a, b, c, d, col, m); },
                [=](const CView& v) { FillEllipse(v, a, b, c, d, ink); }};
    }
    case 4: {
        std::vector<CPoint> points(std::uniform_int_distribution<size_t>(2, 5)(rng));
        for (CPoint& p : points) p = {fx(rng), fy(rng)};
        const LineCap caps[] = {LineCap::Butt, LineCap::Square, LineCap::Round};
        const LineJoin joins[] = {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round};
        // The braces evaluate from left to right, so width, cap, join and miter limit are drawn in
        // that order. Width 0 is within the range and must agree with the aliased stroke too.
        const CStroke stroke{std::uniform_int_distribution<int32_t>(0, 60)(rng), Pick(caps, rng), Pick(joins, rng),
                             std::uniform_real_distribution<double>(1, 5)(rng)};
        return {[=](const CView& v, CColor col, BlendMode m) { DrawPolylineSmooth(v, points, stroke, col, m); },
                [=](const CView& v) { DrawThickPolyline(v, points, stroke, ink); }};
    }
    case 5: {
        // Division truncates towards zero, so radii of -2 to 90 become thicknesses of 0 to 30, and
        // the negative ones turn into 0.
        const int32_t a = fx(rng), b = fy(rng), c = fx(rng), d = fy(rng), t = radius(rng) / 3;
        return {[=](const CView& v, CColor col, BlendMode m) { DrawRectSmooth(v, a, b, c, d, t, col, m); },
                [=](const CView& v) { DrawThickRect(v, a, b, c, d, t, ink); }};
    }
    case 6: {
        // Here -2 / 2 is -1, so a negative thickness does occur, and as the thickness is drawn
        // independently of r it can also exceed the radius.
        const int32_t cx = fx(rng), cy = fy(rng), r = radius(rng), t = radius(rng) / 2;
        return {[=](const CView& v, CColor col, BlendMode m) { DrawCircleSmooth(v, cx, cy, r, t, col, m); },
                [=](const CView& v) { DrawThickCircle(v, cx, cy, r, t, ink); }};
    }
    default: {
        const int32_t a = fx(rng), b = fy(rng), c = fx(rng), d = fy(rng), t = radius(rng) / 2;
        return {[=](const CView& v, CColor col, BlendMode m) { DrawEllipseSmooth(v, a, b, c, d, t, col, m); },
                [=](const CView& v) { DrawThickEllipse(v, a, b, c, d, t, ink); }};
    }
    }
}

TEST(Smooth, EveryShapeIsItsFineFillReducedByABoxFilter)
{
    // Opaque, half transparent, nearly transparent and fully transparent: the last two are where
    // rounding and early exits in the blending matter most.
    const CColor colors[] = {CColor(255, 128, 0, 255), CColor(20, 200, 90, 128), CColor(0, 0, 255, 1),
                             CColor(90, 180, 255, 0)};
    // The whole picture, a part inside it, one overlapping a corner, one wholly outside, and one
    // as large as int32_t allows, whose width does not fit in 32 bits.
    const CRect clips[] = {{0, 0, kW, kH}, {2, 3, 9, 7}, {-5, -5, 4, 4}, {20, 20, 30, 30},
                           {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha};
    // The fixed seed repeats the same cases on every run. The standard leaves the algorithms of
    // the distributions open, so a case number names the same shape only with the same library.
    std::mt19937 rng(17);
    std::vector<CColor> store(size_t(2 * kGuardSize + kW * kH), kGuard);
    CColor* const pixels = store.data() + kGuardSize;
    std::vector<CColor> before(size_t(kW * kH));
    for (int32_t i = 0; i < kW * kH; ++i) before[size_t(i)] = Painted(i);
    int partial[8] = {};
    for (int n = 0; n < 2000; ++n) {
        const int kind = n % 8;
        const CShape shape = RandomShape(kind, rng);
        // The opaque colour is forced for every third case. As 3 and 8 have no common factor, that
        // reaches all eight kinds, 83 or 84 times each, and feeds the count of partly covered
        // pixels below.
        const CColor color = n % 3 == 0 ? colors[0] : Pick(colors, rng);
        const BlendMode mode = Pick(modes, rng);
        const CRect clip = n % 2 == 0 ? clips[0] : Pick(clips, rng);

        std::copy(before.begin(), before.end(), pixels);
        CView view(pixels, kW, kH);
        // The clip is stored in the field as it stands, so the drawing itself has to cope with one
        // that reaches past the picture.
        view.clip = clip;
        shape.smooth(view, color, mode);
        const std::vector<CColor> want = Reference(before, clip, color, mode, shape.fine);
        const std::vector<CColor> got(pixels, pixels + kW * kH);
        // The guards are checked before the pixels, so a stray write is reported as such and not
        // hidden behind a difference in the picture.
        ASSERT_TRUE(std::all_of(store.begin(), store.begin() + kGuardSize, [](CColor c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(store.end() - kGuardSize, store.end(), [](CColor c) { return c == kGuard; }));
        ASSERT_EQ(got, want) << "case " << n << " kind " << kind << " mode " << int(mode) << " colour " << std::hex
                             << color.packed;
        // Cases with a partly covered pixel, so that the reduction is tested
        // and not only whole pixels.
        if (color == colors[0] && mode == BlendMode::Replace)
            partial[kind] += std::any_of(got.begin(), got.end(), [](CColor c) { return c.A() != 0 && c.A() != 255 && c.R() == 255 && c.G() == 128; });
    }
    // A kind gets 250 cases, about a third of them forced to the opaque colour and about a third
    // of those in Replace mode, so some 27 can count. Asking for at least 7 leaves room for shapes
    // that miss the picture.
    for (const int k : partial) EXPECT_GT(k, 6);
}

// Discs of every radius up to 15 pixels at centres across the fine
// pixel, whole and cut by clips whose first row falls on each kind of row
// (the top, the sides, below the centre), against the reduced fine fill:
// the rows' half-widths are stepped from row to row, and a step taken
// wrong at one radius shows nowhere else.
TEST(Smooth, DiscsOfEveryRadiusMatchTheirFineFill)
{
    const CPoint offsets[] = {{0, 0}, {7, 8}, {8, 7}, {15, 15}, {3, 12}, {12, 1}};
    const CColor color(255, 128, 0, 255);
    for (int32_t r = 0; r <= 240; ++r) {
        const int32_t side = r / 8 + 4;  // pixels: the disc and a margin
        const CRect clips[] = {{0, 0, side, side},
                               {0, 2 + side / 14, side, side},
                               {0, side * 3 / 10, side, side},
                               {0, side / 2, side, side / 2 + 3},
                               {side / 6, side / 2 + 1, side * 5 / 6, side / 2 + 2}};
        std::vector<CColor> before(size_t(side * side));
        for (int32_t i = 0; i < side * side; ++i) before[size_t(i)] = Painted(i);
        for (const CPoint o : offsets)
            for (const CRect& clip : clips) {
                const int32_t cx = 16 * (side / 2) + o.x, cy = 16 * (side / 2) + o.y;
                std::vector<CColor> got = before;
                CView view(got.data(), side, side);
                view.clip = clip;
                FillCircleSmooth(view, cx, cy, r, color, BlendMode::Alpha);
                const std::vector<CColor> want =
                    ReducedReference(before, side, side, clip, color, BlendMode::Alpha,
                                     [&](const CView& v) { FillCircle(v, cx, cy, r, CColor(0xFFFFFFFFu)); });
                ASSERT_EQ(got, want) << "radius " << r << " centre " << cx << ", " << cy << " clip " << clip.y0;
            }
    }
}

// Larger discs cut to bands of one and three pixel rows starting at every
// row: the visible rows start anywhere among the top rows (whose
// half-widths come from the columns', stepped for the band alone, read
// from the side rows above them or, for a band far narrower than its
// columns, in closed form) and the side rows. The largest disc is seen
// only down to a little below its top, on a picture of 12 rows.
TEST(Smooth, DiscsCutToBandsAtEveryRowMatchTheirFineFill)
{
    const struct {
        int32_t r, ox, oy;
        bool whole;
    } cases[] = {{300, 0, 0, true}, {301, 7, 9, true}, {467, 15, 3, true}, {2000, 5, 11, false}};
    const CColor color(20, 200, 90, 128);
    for (const auto& c : cases) {
        const int32_t w = c.r / 8 + 4, h = c.whole ? w : 12;
        const int32_t cx = 16 * (w / 2) + c.ox, cy = c.whole ? 16 * (w / 2) + c.oy : 32 + c.r + c.oy;
        std::vector<CColor> before(size_t(w * h));
        for (int32_t i = 0; i < w * h; ++i) before[size_t(i)] = Painted(i);
        for (int32_t y0 = 0; y0 < h; ++y0)
            for (const int32_t height : {1, 3}) {
                const CRect clip{0, y0, w, y0 + height};
                std::vector<CColor> got = before;
                CView view(got.data(), w, h);
                view.clip = clip;
                FillCircleSmooth(view, cx, cy, c.r, color, BlendMode::Alpha);
                const std::vector<CColor> want =
                    ReducedReference(before, w, h, clip, color, BlendMode::Alpha,
                                     [&](const CView& v) { FillCircle(v, cx, cy, c.r, CColor(0xFFFFFFFFu)); });
                ASSERT_EQ(got, want) << "radius " << c.r << " band " << y0 << " + " << height;
            }
    }
    // The left end of a disc of radius 2^30 crossing the picture, whose
    // right end lies beyond int32 from the picture's first column: its
    // fine rows are counted one by one.
    constexpr int32_t side = 12, r = 1 << 30;
    const int32_t cx = r + 16 * 4 + 5, cy = 16 * 6 + 3;
    std::vector<CColor> before(size_t(side * side));
    for (int32_t i = 0; i < side * side; ++i) before[size_t(i)] = Painted(i);
    for (const CRect& clip : {CRect{0, 0, side, side}, CRect{5, 2, 9, 11}}) {
        std::vector<CColor> got = before;
        CView view(got.data(), side, side);
        view.clip = clip;
        FillCircleSmooth(view, cx, cy, r, color, BlendMode::Alpha);
        const std::vector<CColor> want = ReducedReference(before, side, side, clip, color, BlendMode::Alpha,
                                                          [&](const CView& v) { FillCircle(v, cx, cy, r, CColor(0xFFFFFFFFu)); });
        ASSERT_EQ(got, want) << "clip " << clip.x0;
        EXPECT_NE(got, before);
    }
}

// DrawLineSmooth is the polygon of the corners its header states.
TEST(Smooth, ThickLinesAreThePolygonsOfTheirCorners)
{
    struct Case {
        int32_t x0, y0, x1, y1, width;
        LineCap cap;
        std::vector<CPoint> corners;
    };
    // The corners run start + n, start - n, end - n, end + n, with n the direction turned to (-dy,
    // dx) and scaled to half the width. In the second case the square caps add 8 at both ends, so
    // 40 to 120 becomes 32 to 128, the same corners as the first. In the third, 50 + 1.5 and 50 -
    // 1.5 round to 52 and 49.
    const Case cases[] = {
        // Along a pixel row: exactly pixels 2..7 of row 3.
        {32, 56, 128, 56, 16, LineCap::Butt, {{32, 64}, {32, 48}, {128, 48}, {128, 64}}},
        {40, 56, 120, 56, 16, LineCap::Square, {{32, 64}, {32, 48}, {128, 48}, {128, 64}}},
        // Upwards, width 3 (1.5 either side, rounded away from 0).
        {50, 150, 50, 10, 3, LineCap::Butt, {{52, 150}, {49, 150}, {49, 10}, {52, 10}}},
        // A 3-4-5 slope: d = (0.8, 0.6), n = (-0.6, 0.8) * 10, e = d * 10.
        {20, 20, 140, 110, 20, LineCap::Butt, {{14, 28}, {26, 12}, {146, 102}, {134, 118}}},
        {20, 20, 140, 110, 20, LineCap::Square, {{6, 22}, {18, 6}, {154, 108}, {142, 124}}},
    };
    const CColor color(200, 60, 20, 255);
    for (const Case& c : cases) {
        CImage got{kW, kH, std::vector<CColor>(size_t(kW * kH), CColor(0, 0, 40, 255))}, want = got;
        DrawLineSmooth(CView(got), c.x0, c.y0, c.x1, c.y1, {.width = c.width, .cap = c.cap}, color);
        FillPolygonSmooth(CView(want), c.corners, color);
        EXPECT_EQ(got.pixels, want.pixels) << c.x0 << "," << c.y0 << " width " << c.width << " cap " << int(c.cap);
    }
    // The line's edges fall on pixel boundaries, 32 / 16 = 2, 128 / 16 = 8, 48 / 16 = 3 and 64 /
    // 16 = 4, so it must equal a plain rectangle in whole pixels with no soft edge.
    CImage row{kW, kH, std::vector<CColor>(size_t(kW * kH), CColor(0, 0, 40, 255))}, rect = row;
    DrawLineSmooth(CView(row), 32, 56, 128, 56, {.width = 16}, color);
    FillRect(CView(rect), 2, 3, 8, 4, color);
    EXPECT_EQ(row.pixels, rect.pixels);
    // No direction, or no width: nothing.
    CImage none{kW, kH, std::vector<CColor>(size_t(kW * kH), CColor(0, 0, 40, 255))};
    const CImage untouched = none;
    // A square cap would give even a single point some area, so this pins down that a line without
    // direction gets no caps.
    DrawLineSmooth(CView(none), 30, 30, 30, 30, {.width = 16, .cap = LineCap::Square}, color);
    DrawLineSmooth(CView(none), 30, 30, 90, 30, {.width = 0, .cap = LineCap::Square}, color);
    EXPECT_EQ(none.pixels, untouched.pixels);
}

// Larger polygons and strokes on a wider picture, where whole pixel rows
// hold no corner: tangles of many edges whose crossings swap order inside
// a pixel row, star polygons, polygons with horizontal edges and corners on
// whole pixel rows, slivers, long strokes, each on a whole or clipped view,
// against the fine fill reduced.
TEST(Smooth, LargePolygonsAndStrokesAreTheirFineFillReduced)
{
    constexpr int32_t w = 40, h = 28;
    const CRect clips[] = {{0, 0, w, h}, {3, 5, 31, 20}, {-9, 7, 13, 40}, {17, -3, 60, 9}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Alpha};
    std::mt19937 rng(33);
    std::uniform_int_distribution<int32_t> fx(-60, 16 * w + 60), fy(-60, 16 * h + 60);
    std::vector<CColor> before(size_t(w * h));
    for (int32_t i = 0; i < w * h; ++i) before[size_t(i)] = Painted(i);
    int drawn[6] = {};
    for (int n = 0; n < 240; ++n) {
        const int kind = n % 6;
        std::vector<CPoint> points;
        switch (kind) {
        case 0:  // a tangle
            points.resize(std::uniform_int_distribution<size_t>(8, 40)(rng));
            for (CPoint& p : points) p = {fx(rng), fy(rng)};
            break;
        case 1: {  // a star polygon {m / k}, about a random centre
            const int m = std::uniform_int_distribution<int>(5, 17)(rng), k = std::uniform_int_distribution<int>(1, (m - 1) / 2)(rng);
            const double r = std::uniform_real_distribution<double>(40, 300)(rng), cx = fx(rng), cy = fy(rng);
            for (int i = 0; i < m; ++i) {
                const double a = 2 * 3.14159265358979 * i * k / m + 0.1 * n;
                points.push_back({int32_t(cx + r * std::cos(a)), int32_t(cy + r * std::sin(a))});
            }
            break;
        }
        case 2:  // corners on whole pixel rows, with horizontal edges
            points.resize(std::uniform_int_distribution<size_t>(4, 16)(rng));
            for (size_t i = 0; i < points.size(); ++i) {
                const int32_t y = 16 * std::uniform_int_distribution<int32_t>(-2, h + 2)(rng);
                points[i] = {fx(rng), i % 2 == 1 ? points[i - 1].y : y};
            }
            break;
        case 3: {  // a sliver across the picture
            const int32_t x = fx(rng), y = fy(rng), dx = fx(rng) - x, dy = fy(rng) - y;
            const int32_t t = std::uniform_int_distribution<int32_t>(1, 24)(rng);
            points = {{x, y}, {x + dx, y + dy}, {x + dx + t, y + dy + t / 2}, {x + t / 3, y + t}};
            break;
        }
        default:  // a long polyline, stroked
            points.resize(std::uniform_int_distribution<size_t>(6, 30)(rng));
            for (CPoint& p : points) p = {fx(rng), fy(rng)};
        }
        const LineJoin joins[] = {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round};
        const CStroke stroke{std::uniform_int_distribution<int32_t>(4, 90)(rng), LineCap::Round, Pick(joins, rng), 4.0};
        const bool stroked = kind >= 4;
        const CColor color = n % 2 ? CColor(255, 128, 0, 255) : CColor(20, 200, 90, 128);
        const BlendMode mode = Pick(modes, rng);
        const CRect clip = Pick(clips, rng);

        std::vector<CColor> got = before;
        CView view(got.data(), w, h);
        view.clip = clip;
        if (stroked) DrawPolylineSmooth(view, points, stroke, color, mode);
        else FillPolygonSmooth(view, points, color, mode);
        const std::vector<CColor> want = ReducedReference(before, w, h, clip, color, mode, [&](const CView& v) {
            if (stroked) DrawThickPolyline(v, points, stroke, CColor(0xFFFFFFFFu));
            else FillPolygon(v, points, CColor(0xFFFFFFFFu));
        });
        ASSERT_EQ(got, want) << "case " << n << " kind " << kind;
        drawn[kind] += got != before;
    }
    for (const int k : drawn) EXPECT_GT(k, 20);  // most cases draw something
}

// Strokes, whose pieces are counted as the union of their runs, 16 fine
// rows at once: every width from sub-pixel ones up, every cap and join,
// long segments (stepped 16 rows at a time), hairpins and stars whose
// pieces overlap in twos and in many (counted by inclusion and exclusion,
// or by bits), discs used again at repeated points, on whole and clipped
// views with every mode, against the fine fill reduced; and a hairpin
// whose two pieces overlap across over 2,000 pixels of one row.
TEST(Smooth, StrokesOfEveryWidthAreTheirFineFillReduced)
{
    constexpr int32_t w = 40, h = 28;
    const CRect clips[] = {{0, 0, w, h}, {3, 5, 31, 20}, {-9, 7, 13, 40}, {17, -3, 60, 9}, {0, 11, 40, 12}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha};
    const LineCap caps[] = {LineCap::Butt, LineCap::Square, LineCap::Round};
    const LineJoin joins[] = {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round};
    std::mt19937 rng(71);
    std::uniform_int_distribution<int32_t> fx(-60, 16 * w + 60), fy(-60, 16 * h + 60);
    std::vector<CColor> before(size_t(w * h));
    for (int32_t i = 0; i < w * h; ++i) before[size_t(i)] = Painted(i);
    int drawn[4] = {};
    for (int n = 0; n < 600; ++n) {
        const int kind = n % 4;
        std::vector<CPoint> points;
        switch (kind) {
        case 0:  // anywhere
            points.resize(std::uniform_int_distribution<size_t>(2, 8)(rng));
            for (CPoint& p : points) p = {fx(rng), fy(rng)};
            break;
        case 1: {  // a hairpin: out and back a few sixteenths aside
            const CPoint a{fx(rng), fy(rng)}, b{fx(rng), fy(rng)};
            const int32_t dx = std::uniform_int_distribution<int32_t>(-6, 6)(rng);
            points = {a, b, {b.x + dx, b.y + 3}, {a.x + dx, a.y + 3}};
            break;
        }
        case 2: {  // a star through one point, again and again
            const CPoint c{fx(rng), fy(rng)};
            for (int k = 0; k < 6; ++k) points.insert(points.end(), {c, {fx(rng), fy(rng)}});
            points.push_back(c);
            break;
        }
        default:  // long steep segments
            for (int k = 0; k < 3; ++k)
                points.push_back({fx(rng), k % 2 ? 16 * h + 40 : -40});
        }
        const int32_t widths[] = {std::uniform_int_distribution<int32_t>(1, 15)(rng),
                                  std::uniform_int_distribution<int32_t>(16, 60)(rng),
                                  std::uniform_int_distribution<int32_t>(61, 200)(rng)};
        const CStroke stroke{Pick(widths, rng), Pick(caps, rng), Pick(joins, rng),
                             std::uniform_real_distribution<double>(1, 5)(rng)};
        const CColor color = n % 2 ? CColor(255, 128, 0, 255) : CColor(20, 200, 90, 128);
        const BlendMode mode = Pick(modes, rng);
        const CRect clip = Pick(clips, rng);

        std::vector<CColor> got = before;
        CView view(got.data(), w, h);
        view.clip = clip;
        DrawPolylineSmooth(view, points, stroke, color, mode);
        const std::vector<CColor> want = ReducedReference(before, w, h, clip, color, mode, [&](const CView& v) {
            DrawThickPolyline(v, points, stroke, CColor(0xFFFFFFFFu));
        });
        ASSERT_EQ(got, want) << "case " << n << " kind " << kind << " width " << stroke.width;
        drawn[kind] += got != before;
    }
    for (const int k : drawn) EXPECT_GT(k, 50);  // most of the 150 draw something
    constexpr int32_t wide = 2300;
    std::vector<CColor> row(size_t(wide * 3));
    for (int32_t i = 0; i < wide * 3; ++i) row[size_t(i)] = Painted(i);
    const CPoint hairpin[] = {{-40, 20}, {16 * wide + 40, 27}, {16 * wide + 40, 21}, {-40, 26}};
    for (const LineJoin join : joins) {
        const CStroke stroke{9, LineCap::Round, join, 4.0};
        std::vector<CColor> got = row;
        DrawPolylineSmooth(CView(got.data(), wide, 3), hairpin, stroke, CColor(20, 200, 90, 128), BlendMode::Alpha);
        const std::vector<CColor> want =
            ReducedReference(row, wide, 3, {0, 0, wide, 3}, CColor(20, 200, 90, 128), BlendMode::Alpha,
                             [&](const CView& v) { DrawThickPolyline(v, hairpin, stroke, CColor(0xFFFFFFFFu)); });
        ASSERT_EQ(got, want) << int(join);
        EXPECT_NE(got, row);
    }
}

// Triangles, whose pixel rows take their 16 fine rows at once, on a
// picture wide enough for full spans: slivers, corners on fine-row and
// pixel boundaries, horizontal and vertical edges, collinear corners, huge
// triangles mostly outside, clipped on every side, in both windings.
TEST(Smooth, TrianglesOfEveryKindAreTheirFineFillReduced)
{
    constexpr int32_t w = 40, h = 28;
    const CRect clips[] = {{0, 0, w, h},    {3, 5, 31, 20},  {-9, 7, 13, 40},
                           {17, -3, 60, 9}, {25, 0, 40, 28}, {0, 19, 40, 50}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Alpha};
    std::mt19937 rng(61);
    std::uniform_int_distribution<int32_t> fx(-60, 16 * w + 60), fy(-60, 16 * h + 60), small(-3, 3);
    // A fine coordinate on or next to a pixel boundary (a fine row's or
    // column's first, second, middle or last).
    auto boundary = [&](int32_t hi) {
        const int32_t offsets[] = {0, 1, 8, 15};
        return 16 * std::uniform_int_distribution<int32_t>(-2, hi + 2)(rng) + Pick(offsets, rng);
    };
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -(1 << 28), 1 << 28, INT32_MAX - 1, INT32_MAX};
    std::vector<CColor> before(size_t(w * h));
    for (int32_t i = 0; i < w * h; ++i) before[size_t(i)] = Painted(i);
    int drawn[6] = {};
    for (int n = 0; n < 360; ++n) {
        const int kind = n % 6;
        CPoint p[3];
        for (CPoint& q : p) q = {fx(rng), fy(rng)};
        switch (kind) {
        case 1:  // a sliver: two corners a few sixteenths apart
            p[2] = {p[1].x + small(rng), p[1].y + small(rng)};
            break;
        case 2:  // corners on pixel boundaries and the fine rows beside them
            for (CPoint& q : p) q = {boundary(w), boundary(h)};
            break;
        case 3:  // a horizontal edge, a vertical one
            p[1].y = p[0].y;
            if (n % 12 == 3) p[2].x = p[1].x;
            break;
        case 4: {  // collinear corners, some of them the same
            const int32_t k = std::uniform_int_distribution<int32_t>(-2, 3)(rng);
            const CPoint d{(p[1].x - p[0].x) / 4, (p[1].y - p[0].y) / 4};
            p[1] = {p[0].x + d.x, p[0].y + d.y};
            p[2] = {p[0].x + k * d.x, p[0].y + k * d.y};
            break;
        }
        case 5:  // two corners far outside: only the visible rows count
            p[1] = {Pick(extremes, rng), Pick(extremes, rng)};
            p[2] = {n % 4 == 1 ? p[2].x : Pick(extremes, rng), Pick(extremes, rng)};
            break;
        default: break;  // anywhere about the picture
        }
        const CColor color = n % 2 ? CColor(255, 128, 0, 255) : CColor(20, 200, 90, 128);
        const BlendMode mode = Pick(modes, rng);
        const CRect clip = Pick(clips, rng);
        for (const bool reversed : {false, true}) {
            const CPoint a = p[0], b = reversed ? p[2] : p[1], c = reversed ? p[1] : p[2];
            std::vector<CColor> got = before;
            CView view(got.data(), w, h);
            view.clip = clip;
            FillTriangleSmooth(view, a.x, a.y, b.x, b.y, c.x, c.y, color, mode);
            const std::vector<CColor> want = ReducedReference(before, w, h, clip, color, mode, [&](const CView& v) {
                FillTriangle(v, a.x, a.y, b.x, b.y, c.x, c.y, CColor(0xFFFFFFFFu));
            });
            ASSERT_EQ(got, want) << "case " << n << " kind " << kind << " reversed " << reversed;
            drawn[kind] += got != before;
        }
    }
    for (int k = 0; k < 6; ++k) {
        if (k == 4) continue;  // collinear corners cover nothing
        EXPECT_GT(drawn[k], 30) << k;  // most of the 120 draw something
    }
    // Triangles whose first pixel row has a full span and, left or right
    // of it, partly covered pixels for over 2,000 pixels (an edge across
    // the picture in 16 fine rows), and a nearly flat one; opaque and
    // blended (the edges then put in chunks of many pixels at once).
    constexpr int32_t wide = 2300;
    std::vector<CColor> row(size_t(wide * 2));
    for (int32_t i = 0; i < wide * 2; ++i) row[size_t(i)] = Painted(i);
    const CPoint flat[][3] = {{{0, 0}, {36000, 0}, {36100, 16}},
                              {{36800, 0}, {800, 0}, {700, 16}},
                              {{-40, 2}, {16 * wide + 40, 30}, {16 * wide / 2, 31}}};
    const std::pair<CColor, BlendMode> inks[] = {{CColor(255, 128, 0, 255), BlendMode::Replace},
                                                 {CColor(20, 200, 90, 128), BlendMode::Alpha}};
    for (const auto& f : flat)
        for (const auto& [color, mode] : inks) {
            std::vector<CColor> got = row;
            FillTriangleSmooth(CView(got.data(), wide, 2), f[0].x, f[0].y, f[1].x, f[1].y, f[2].x, f[2].y, color,
                               mode);
            const std::vector<CColor> want =
                ReducedReference(row, wide, 2, {0, 0, wide, 2}, color, mode, [&](const CView& v) {
                    FillTriangle(v, f[0].x, f[0].y, f[1].x, f[1].y, f[2].x, f[2].y, CColor(0xFFFFFFFFu));
                });
            ASSERT_EQ(got, want) << f[0].x << "," << f[0].y << " mode " << int(mode);
            EXPECT_NE(got, row);
        }
}

// Polygons whose outline is two chains monotone in y (convex ones of 3 to
// 40 corners and others), whose pixel rows take their 16 fine rows from
// the chains' lanes, several edges of a chain ending inside one pixel row:
// regular polygons, slivers, huge ones mostly outside, corners on fine-row
// and pixel boundaries, horizontal and vertical edges, repeated and
// collinear points, chains that cross; and those drawn by the general
// fill (outlines turning up and down more often, edges whose lanes would
// leave 32 bits), in both windings, clipped on every side, with every
// mode.
TEST(Smooth, ConvexAndMonotonePolygonsAreTheirFineFillReduced)
{
    constexpr int32_t w = 40, h = 28;
    const CRect clips[] = {{0, 0, w, h},    {3, 5, 31, 20},  {-9, 7, 13, 40},  {17, -3, 60, 9},
                           {25, 0, 40, 28}, {0, 19, 40, 50}, {0, 11, 40, 12}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha};
    const CColor colors[] = {CColor(255, 128, 0, 255), CColor(20, 200, 90, 128), CColor(90, 30, 250, 7)};
    std::mt19937 rng(83);
    std::uniform_int_distribution<int32_t> fx(-60, 16 * w + 60), fy(-60, 16 * h + 60);
    std::uniform_real_distribution<double> unit(0, 1);
    // k corners on an ellipse of radii rx, ry about (cx, cy), turned by
    // turn, in order round it (a convex polygon, up to rounding, which
    // keeps each chain monotone in y).
    auto ellipse = [&](size_t k, double cx, double cy, double rx, double ry, double turn) {
        std::vector<double> angles(k);
        for (double& a : angles) a = 2 * std::numbers::pi * unit(rng);
        std::sort(angles.begin(), angles.end());
        std::vector<CPoint> points;
        for (const double a : angles) {
            const double x = rx * std::cos(a), y = ry * std::sin(a);
            points.push_back({int32_t(std::clamp(std::round(cx + x * std::cos(turn) - y * std::sin(turn)), -2147483648.0, 2147483647.0)),
                              int32_t(std::clamp(std::round(cy + x * std::sin(turn) + y * std::cos(turn)), -2147483648.0, 2147483647.0))});
        }
        return points;
    };
    auto corners = [&] { return std::uniform_int_distribution<size_t>(3, 40)(rng); };
    std::vector<CColor> before(size_t(w * h));
    for (int32_t i = 0; i < w * h; ++i) before[size_t(i)] = Painted(i);
    constexpr int kKinds = 9;
    int drawn[kKinds] = {};
    for (int n = 0; n < 900; ++n) {
        const int kind = n % kKinds;
        std::vector<CPoint> points;
        const double turn = 2 * std::numbers::pi * unit(rng);
        switch (kind) {
        case 0: {  // regular, about the picture
            const size_t k = corners();
            const double r = 20 + 300 * unit(rng), cx = fx(rng), cy = fy(rng);
            for (size_t i = 0; i < k; ++i) {
                const double a = turn + 2 * std::numbers::pi * double(i) / double(k);
                points.push_back({int32_t(std::round(cx + r * std::cos(a))), int32_t(std::round(cy + r * std::sin(a)))});
            }
            break;
        }
        case 1:  // any convex polygon, small to larger than the picture
            points = ellipse(corners(), fx(rng), fy(rng), 8 + 500 * unit(rng), 8 + 500 * unit(rng), turn);
            break;
        case 2:  // a sliver, at most a few sixteenths across
            points = ellipse(corners(), fx(rng), fy(rng), 40 + 600 * unit(rng), 0.5 + 4 * unit(rng), turn);
            break;
        case 3: {  // huge and regular, an edge crossing the picture near a random point
            const size_t k = corners();
            const double r = std::ldexp(1 + unit(rng), std::uniform_int_distribution<int>(10, 30)(rng));
            const double normal = turn + std::numbers::pi / double(k), apothem = r * std::cos(std::numbers::pi / double(k)) + fx(rng) / 8;
            const double cx = fx(rng) - apothem * std::cos(normal), cy = fy(rng) - apothem * std::sin(normal);
            for (size_t i = 0; i < k; ++i) {
                const double a = turn + 2 * std::numbers::pi * double(i) / double(k);
                points.push_back({int32_t(std::clamp(std::round(cx + r * std::cos(a)), -2147483648.0, 2147483647.0)),
                                  int32_t(std::clamp(std::round(cy + r * std::sin(a)), -2147483648.0, 2147483647.0))});
            }
            break;
        }
        case 4: {  // corners on fine-row and pixel boundaries, or next to them
            const int32_t offsets[] = {0, 1, 8, 15};
            const int32_t o = Pick(offsets, rng);
            points = ellipse(corners(), fx(rng), fy(rng), 30 + 300 * unit(rng), 30 + 300 * unit(rng), turn);
            for (CPoint& p : points) p.y = 16 * (p.y >> 4) + o;
            if (n % 2) for (CPoint& p : points) p.x = 16 * (p.x >> 4) + o;
            break;
        }
        case 5: {  // on a coarse grid: horizontal and vertical edges, repeated and collinear points
            const int32_t step = std::uniform_int_distribution<int32_t>(24, 96)(rng);
            points = ellipse(corners(), fx(rng), fy(rng), 40 + 300 * unit(rng), 40 + 300 * unit(rng), turn);
            for (CPoint& p : points) p = {step * (p.x / step), step * (p.y / step)};
            for (size_t i = points.size(); i-- > 0;) {  // repeated points and the middles of edges
                const CPoint q = points[(i + 1) % points.size()];
                if (rng() % 3 == 0) points.insert(points.begin() + ptrdiff_t(i) + 1, points[i]);
                else if (rng() % 3 == 0 && (q.x - points[i].x) % 2 == 0 && (q.y - points[i].y) % 2 == 0)
                    points.insert(points.begin() + ptrdiff_t(i) + 1, {(points[i].x + q.x) / 2, (points[i].y + q.y) / 2});
            }
            break;
        }
        case 6: {  // two chains monotone in y, each anywhere: they may cross
            std::vector<int32_t> downs(corners()), ups(corners());
            for (int32_t& y : downs) y = fy(rng);
            std::sort(downs.begin(), downs.end());
            std::uniform_int_distribution<int32_t> between(downs.front(), downs.back());
            for (int32_t& y : ups) y = between(rng);
            std::sort(ups.begin(), ups.end(), std::greater<>());
            for (const int32_t y : downs) points.push_back({fx(rng), y});
            for (const int32_t y : ups) points.push_back({fx(rng), y});
            break;
        }
        case 7: {  // dented or anywhere, mostly turning up and down more often: the general fill
            points = ellipse(corners() + 1, fx(rng), fy(rng), 40 + 300 * unit(rng), 40 + 300 * unit(rng), turn);
            const size_t dent = rng() % points.size();
            points[dent] = {(points[dent].x + 16 * w / 2) / 2, (points[dent].y + 16 * h / 2) / 2};
            if (n % 2) for (CPoint& p : points) p = {fx(rng), fy(rng)};
            break;
        }
        default: {  // edges whose lanes would leave 32 bits where visible: the general fill
            const int32_t extremes[] = {INT32_MIN, -(1 << 30), 1 << 30, INT32_MAX};
            const int32_t x = fx(rng), y = fy(rng);
            switch (n % 3) {
            case 0:  // a long edge across the rows
                points = {{x, Pick(extremes, rng)}, {x + 40, y}, {x + 30, Pick(extremes, rng) / 2 + y}};
                break;
            case 1:  // a flat edge across the columns
                points = {{Pick(extremes, rng), y}, {x, y + 2}, {x + 50, y + 90}, {Pick(extremes, rng), y + 60}};
                break;
            default:  // corners beyond the lanes' reach of the picture
                points = {{INT32_MIN, y}, {x, y - 200}, {INT32_MAX, y + 30}, {x, y + 300}};
            }
        }
        }
        const CColor color = Pick(colors, rng);
        const BlendMode mode = Pick(modes, rng);
        const CRect clip = Pick(clips, rng);
        for (const bool reversed : {false, true}) {
            if (reversed) std::reverse(points.begin(), points.end());
            std::vector<CColor> got = before;
            CView view(got.data(), w, h);
            view.clip = clip;
            FillPolygonSmooth(view, points, color, mode);
            const std::vector<CColor> want = ReducedReference(
                before, w, h, clip, color, mode, [&](const CView& v) { FillPolygon(v, points, CColor(0xFFFFFFFFu)); });
            ASSERT_EQ(got, want) << "case " << n << " kind " << kind << " reversed " << reversed;
            drawn[kind] += got != before;
        }
    }
    for (int k = 0; k < kKinds; ++k) EXPECT_GT(drawn[k], 80) << k;  // most of the 200 draw something
}

TEST(Smooth, SubPixelRoundsToTheNearestSixteenth)
{
    // 0.03125 * 16 is exactly 0.5 and goes to 1, its negative to -1, so halves round away from
    // zero; 0.03 gives 0.48 and falls to 0. Values beyond int32_t stop at its limits, and NaN
    // becomes 0.
    const struct {
        double v;
        int32_t want;
    } cases[] = {{0, 0},          {1, 16},           {0.03125, 1},        {-0.03125, -1},        {0.03, 0},
                 {10.5, 168},     {-2.97, -48},      {1e12, INT32_MAX},   {-1e12, INT32_MIN},    {NAN, 0},
                 {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(SubPixel(c.v), c.want) << c.v;
}

// Extreme arguments: nothing written outside the picture, and shapes far
// larger than the picture cover it wholly at the cost of its rows.
TEST(Smooth, ExtremeArgumentsAreSafe)
{
    std::vector<CColor> store(size_t(2 * kGuardSize + kW * kH), kGuard);
    CColor* const pixels = store.data() + kGuardSize;
    const CColor color(10, 20, 30, 255);
    // Pairs such as INT32_MIN and INT32_MAX have differences and sums that do not fit in 32 bits,
    // which is where coordinate arithmetic would wrap.
    const int32_t e[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 100, INT32_MAX - 1, INT32_MAX};
    std::mt19937 rng(9);
    for (int n = 0; n < 1000; ++n) {
        std::fill(pixels, pixels + kW * kH, CColor(0, 0, 0, 255));
        const CView view(pixels, kW, kH);
        const CPoint points[4] = {{Pick(e, rng), Pick(e, rng)}, {Pick(e, rng), Pick(e, rng)},
                                  {Pick(e, rng), Pick(e, rng)}, {Pick(e, rng), Pick(e, rng)}};
        FillPolygonSmooth(view, points, color, BlendMode::Alpha);
        // The order in which a call evaluates its arguments is unspecified, so the shape of a
        // given n may differ between compilers. The guard check below holds for any arguments and
        // does not depend on it.
        FillCircleSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), color, BlendMode::Replace);
        FillEllipseSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), color, BlendMode::Mask);
        const CPoint line[3] = {{Pick(e, rng), Pick(e, rng)}, {Pick(e, rng), Pick(e, rng)}, {Pick(e, rng), Pick(e, rng)}};
        // The two remainders go through all nine pairs of cap and join in every nine cases.
        DrawPolylineSmooth(view, line, {Pick(e, rng), LineCap(n % 3), LineJoin(n / 3 % 3), 4.0}, color);
        DrawRectSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), color);
        DrawCircleSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), color);
        DrawEllipseSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), color);
        ASSERT_TRUE(std::all_of(store.begin(), store.begin() + kGuardSize, [](CColor c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(store.end() - kGuardSize, store.end(), [](CColor c) { return c == kGuard; }));
    }
    // Each covers the whole picture.
    const CView view(pixels, kW, kH);
    auto whole = [&] { return std::all_of(pixels, pixels + kW * kH, [&](CColor c) { return c == color; }); };
    std::fill(pixels, pixels + kW * kH, CColor(0, 0, 0, 255));
    FillCircleSmooth(view, 0, 0, INT32_MAX, color, BlendMode::Replace);
    EXPECT_TRUE(whole());
    // The picture is cleared before each fill; otherwise the colour left by the one before would
    // satisfy whole() even if nothing were drawn.
    std::fill(pixels, pixels + kW * kH, CColor(0, 0, 0, 255));
    FillEllipseSmooth(view, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, color, BlendMode::Replace);
    EXPECT_TRUE(whole());
    std::fill(pixels, pixels + kW * kH, CColor(0, 0, 0, 255));
    const CPoint huge[4] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    FillPolygonSmooth(view, huge, color, BlendMode::Replace);
    EXPECT_TRUE(whole());
}

// Discs, an ellipse, triangles, a star and thick lines at sub-pixel
// positions on a 64 x 48 picture.
TEST(Smooth, MatchesTheGoldenPicture)
{
    CImage picture{64, 48, std::vector<CColor>(64 * 48, CColor(24, 28, 56, 255))};
    const CView view(picture);
    FillCircleSmooth(view, SubPixel(10.3), SubPixel(10.7), SubPixel(7.6), CColor(255, 196, 64, 255));
    FillCircleSmooth(view, SubPixel(26.0), SubPixel(9.0), SubPixel(3.25), CColor(120, 220, 255, 160));
    FillEllipseSmooth(view, SubPixel(34.2), SubPixel(2.5), SubPixel(61.8), SubPixel(17.1), CColor(220, 60, 90, 255));
    // The corners are visited so that the edges cross, and the outline winds twice around the
    // middle, so the golden picture also fixes how the fill treats that area.
    const CPoint star[] = {{SubPixel(12), SubPixel(22)}, {SubPixel(18.6), SubPixel(44)}, {SubPixel(1.4), SubPixel(30.3)},
                           {SubPixel(22.6), SubPixel(30.3)}, {SubPixel(5.4), SubPixel(44)}};
    FillPolygonSmooth(view, star, CColor(250, 250, 250, 255));
    FillTriangleSmooth(view, SubPixel(26.5), SubPixel(44.2), SubPixel(38.1), SubPixel(22.7), SubPixel(40.9),
                       SubPixel(45.5), CColor(80, 230, 120, 200));
    DrawLineSmooth(view, SubPixel(44.3), SubPixel(24.1), SubPixel(61.2), SubPixel(33.8), {.width = SubPixel(2.5)},
                   CColor(255, 255, 255, 255));
    DrawLineSmooth(view, SubPixel(44.3), SubPixel(30.1), SubPixel(61.2), SubPixel(39.8),
                   {.width = SubPixel(1.0), .cap = LineCap::Square}, CColor(255, 255, 0, 255));
    // Width 3 about y = 45.5 covers rows 44 to 46 exactly, while the caps reach from 44.5 to 61.5,
    // so only the end columns 44 and 61 are half covered.
    DrawLineSmooth(view, SubPixel(46), SubPixel(45.5), SubPixel(60), SubPixel(45.5),
                   {.width = SubPixel(3), .cap = LineCap::Square}, CColor(255, 80, 80, 128));
    EXPECT_TRUE(MatchesGolden(picture, "smooth_shapes"));
}

}  // namespace
