// Regular polygons, rounded rectangles, arcs, pie slices and rings: the
// smooth forms as their aliased forms reduced from the 16x grid; the
// aliased forms against polygons stated by hand, the side-count rule, the
// closed outline's joins, rings tiling pies; extreme arguments; a golden
// picture.

#include "DrawReference.h"
#include "Golden.h"
#include "draw/MoreShapes.h"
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
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// Ground and ink are different opaque colours, so the tests can tell whether a pixel was drawn by
// comparing it with one of them.
constexpr CColor kGround(0, 0, 40, 255);
constexpr CColor kInk(255, 255, 255, 255);

CImage Picture(int32_t w, int32_t h) { return {w, h, std::vector<CColor>(size_t(w * h), kGround)}; }

// Draws into a fresh w x h picture.
CImage Drawn(int32_t w, int32_t h, const std::function<void(const CView&)>& draw)
{
    CImage image = Picture(w, h);
    // The view refers to the image's own pixels, so what draw writes through it is in the picture
    // that is returned.
    draw(CView(image));
    return image;
}

// One shape drawn either way: smooth(view, colour, mode) in sixteenths,
// and aliased(view) with the same arguments on the fine grid.
struct CShape {
    const char* name;
    std::function<void(const CView&, CColor, BlendMode)> smooth;
    // Takes no colour or mode: it marks the covered fine pixels with kInk, and ReducedReference is
    // given the colour and mode separately.
    std::function<void(const CView&)> aliased;
};

// Makes one set of random arguments and returns all seven shapes built on it. The two forms of a
// shape must be given the same values, or the comparison means nothing.
std::vector<CShape> RandomShapes(std::mt19937& rng)
{
    // In sixteenths of a pixel for the 12 x 10 picture of the test below, reaching 40 (2.5 pixels)
    // past each side so that shapes get cut off. The 12 and 10 have to follow that test's kW and
    // kH. Negative radii and 2 sides are included on purpose. The standard fixes what mt19937
    // yields but not how distributions use it, so the cases can differ between libraries.
    std::uniform_int_distribution<int32_t> fx(-40, 16 * 12 + 40), fy(-40, 16 * 10 + 40), radius(-2, 120),
        sides(2, 9);
    std::uniform_real_distribution<double> angle(-7, 7);
    // Widths are in sixteenths as well: 16 is one pixel, 9 a little over half and 30 just under
    // two.
    const CStroke strokes[] = {{16, LineCap::Butt, LineJoin::Miter, 4.0}, {9, LineCap::Round, LineJoin::Round, 4.0},
                               {30, LineCap::Square, LineJoin::Bevel, 4.0}};
    const int32_t cx = fx(rng), cy = fy(rng), r = radius(rng), r2 = radius(rng), n = sides(rng);
    const int32_t x1 = fx(rng), y1 = fy(rng);
    const double a = angle(rng), sweep = angle(rng);
    const CStroke s = Pick(strokes, rng);
    // The lambdas copy their values, since the locals are gone when they are called. The rounded
    // rectangle is turned only when n is 3, 6 or 9 and stays upright otherwise. The ring's inner
    // radius, r2 / 2, may exceed the outer one, which gives a case with nothing to draw.
    return {
        {"regular polygon", [=](const CView& v, CColor c, BlendMode m) { FillRegularPolygonSmooth(v, cx, cy, r, n, a, c, m); },
         [=](const CView& v) { FillRegularPolygon(v, cx, cy, r, n, a, kInk); }},
        {"regular outline", [=](const CView& v, CColor c, BlendMode m) { DrawRegularPolygonSmooth(v, cx, cy, r, n, a, s, c, m); },
         [=](const CView& v) { DrawRegularPolygon(v, cx, cy, r, n, a, s, kInk); }},
        {"rounded rect", [=](const CView& v, CColor c, BlendMode m) { FillRoundedRectSmooth(v, cx, cy, x1, y1, r, c, m, n % 3 ? 0 : a); },
         [=](const CView& v) { FillRoundedRect(v, cx, cy, x1, y1, r, kInk, BlendMode::Replace, n % 3 ? 0 : a); }},
        {"rounded outline", [=](const CView& v, CColor c, BlendMode m) { DrawRoundedRectSmooth(v, cx, cy, x1, y1, r, s, c, m); },
         [=](const CView& v) { DrawRoundedRect(v, cx, cy, x1, y1, r, s, kInk); }},
        {"arc", [=](const CView& v, CColor c, BlendMode m) { DrawArcSmooth(v, cx, cy, r, a, sweep, s, c, m); },
         [=](const CView& v) { DrawArc(v, cx, cy, r, a, sweep, s, kInk); }},
        {"pie", [=](const CView& v, CColor c, BlendMode m) { FillPieSmooth(v, cx, cy, r, a, sweep, c, m); },
         [=](const CView& v) { FillPie(v, cx, cy, r, a, sweep, kInk); }},
        {"ring", [=](const CView& v, CColor c, BlendMode m) { FillRingSmooth(v, cx, cy, r2 / 2, r, a, sweep, c, m); },
         [=](const CView& v) { FillRing(v, cx, cy, r2 / 2, r, a, sweep, kInk); }},
    };
}

TEST(MoreShapes, SmoothFormsAreTheAliasedFormsReducedFromTheFineGrid)
{
    constexpr int32_t kW = 12, kH = 10;
    const CColor colors[] = {CColor(255, 128, 0, 255), CColor(20, 200, 90, 128), CColor(0, 0, 255, 1)};
    // The whole picture, a window within it, and one hanging over the top left corner, of which
    // only 4 x 4 pixels lie in the picture.
    const CRect clips[] = {{0, 0, kW, kH}, {2, 3, 9, 7}, {-5, -5, 4, 4}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha};
    std::vector<CColor> before(size_t(kW * kH));
    // Scattered values instead of one flat colour, so that blending with the wrong pixel can show
    // up in the comparison.
    for (size_t i = 0; i < before.size(); ++i) before[i] = CColor{0xC0000000u | uint32_t(i * 2654435761u >> 8)};
    std::mt19937 rng(32);
    // One counter for each shape from RandomShapes, indexed by its place there. An eighth shape
    // needs an eighth counter, or the count below writes past the array.
    int drawn[7] = {};
    for (int n = 0; n < 150; ++n) {
        const std::vector<CShape> shapes = RandomShapes(rng);
        for (size_t k = 0; k < shapes.size(); ++k) {
            const CColor color = Pick(colors, rng);
            const BlendMode mode = Pick(modes, rng);
            // Odd cases use the whole picture, so at least half of them are not lost to a small
            // clip.
            const CRect clip = n % 2 ? clips[0] : Pick(clips, rng);
            std::vector<CColor> got = before;
            CView view(got.data(), kW, kH);
            view.clip = clip;
            shapes[k].smooth(view, color, mode);
            ASSERT_EQ(got, ReducedReference(before, kW, kH, clip, color, mode, shapes[k].aliased)) << shapes[k].name << " case " << n;
            // Adds 1 when the shape changed at least one pixel. Without this count, shapes that
            // draw nothing in both forms would pass unnoticed.
            drawn[k] += got != before;
        }
    }
    for (const int d : drawn) EXPECT_GT(d, 20);  // the cases draw something
}

// Aliased shapes whose points are whole numbers by hand.
TEST(MoreShapes, ShapesArePolygonsOfTheirStatedPoints)
{
    struct Case {
        const char* name;
        std::function<void(const CView&)> shape;
        // The corners after rounding to whole numbers, in drawing order.
        std::vector<CPoint> polygon;
    };
    // Corner k lies at the start angle plus k / n of a turn, from the right of the centre towards
    // greater y. Radius 6 about (20, 15) with 4 sides therefore gives (26, 15) first and (20, 21)
    // next.
    const Case cases[] = {
        {"square on its corner", [](const CView& v) { FillRegularPolygon(v, 20, 15, 6, 4, 0, kInk); },
         {{26, 15}, {20, 21}, {14, 15}, {20, 9}}},
        // 8 sin 60 = 6.93: corners 17 and 3 rows away from 10.
        {"hexagon", [](const CView& v) { FillRegularPolygon(v, 20, 10, 8, 6, 0, kInk); },
         {{28, 10}, {24, 17}, {16, 17}, {12, 10}, {16, 3}, {24, 3}}},
        // Turned a quarter: the first corner below the centre.
        {"triangle turned", [](const CView& v) { FillRegularPolygon(v, 20, 10, 8, 3, kPi / 2, kInk); },
         {{20, 18}, {13, 6}, {27, 6}}},
        {"rounded rect of radius 0", [](const CView& v) { FillRoundedRect(v, 30, 20, 4, 2, 0, kInk); },
         {{4, 2}, {30, 2}, {30, 20}, {4, 20}}},
        // 20 x 10 about (10, 5) turned a quarter: 10 x 20 about the same centre.
        {"rounded rect turned", [](const CView& v) { FillRoundedRect(v, 0, 0, 20, 10, 0, kInk, BlendMode::Replace, kPi / 2); },
         {{15, -5}, {15, 15}, {5, 15}, {5, -5}}},
        // A quarter pie of radius 1: 8 sides a turn, 2 segments a quarter,
        // the middle point (0.71, 0.71) from the centre rounds to 1, 1.
        {"quarter pie", [](const CView& v) { FillPie(v, 10, 10, 1, 0, kPi / 2, kInk); },
         {{10, 10}, {11, 10}, {11, 11}, {10, 11}}},
    };
    for (const Case& c : cases) {
        const CImage got = Drawn(40, 30, c.shape);
        // FillPolygon draws the expected picture too, so a difference points to the corners and
        // not to the filling.
        const CImage want = Drawn(40, 30, [&](const CView& v) { FillPolygon(v, c.polygon, kInk); });
        EXPECT_TRUE(got.pixels == want.pixels) << c.name;
        // Two blank pictures would be equal as well, so the shape must also have left something.
        EXPECT_TRUE(got.pixels != Picture(40, 30).pixels) << c.name;
    }
}

// A full turn is the regular polygon of Sides(r) corners: r (1 - cos(pi /
// N)) <= 1/4 holds for N = 8 up to r = 3.28, 16 up to 13.0, 32 up to
// 52.0, 64 up to 207, 128 up to 830, 256 up to 3320, 512 up to 13280.
TEST(MoreShapes, AFullTurnHasTheSidesOfTheQuarterUnitRule)
{
    // The radii 3 and 4, and 13 and 14, lie on either side of a limit. With 16 sides, radius 13 is
    // off by 13 * 0.0192 = 0.2498 and passes, while 14 gives 0.269 and needs 32.
    const struct {
        int32_t radius, sides;
    } cases[] = {{1, 8}, {3, 8}, {4, 16}, {13, 16}, {14, 32}, {100, 64}, {1000, 256}, {100000, 1024}};
    const CStroke stroke{3, LineCap::Round, LineJoin::Miter, 4.0};
    for (const auto& c : cases) {
        for (const double start : {0.0, 0.3}) {
            const CImage pie = Drawn(80, 60, [&](const CView& v) { FillPie(v, 40, 30, c.radius, start, 2 * kPi, kInk); });
            const CImage polygon =
                Drawn(80, 60, [&](const CView& v) { FillRegularPolygon(v, 40, 30, c.radius, c.sides, start, kInk); });
            EXPECT_TRUE(pie.pixels == polygon.pixels) << c.radius;
            // A sweep of -7 is more than a full turn (6.28), so the arc closes on itself. It runs
            // backwards and has round caps, and neither may show against the closed polygon
            // outline.
            const CImage arc =
                Drawn(80, 60, [&](const CView& v) { DrawArc(v, 40, 30, c.radius, start, -7.0, stroke, kInk); });
            const CImage outline = Drawn(
                80, 60, [&](const CView& v) { DrawRegularPolygon(v, 40, 30, c.radius, c.sides, start, stroke, kInk); });
            EXPECT_TRUE(arc.pixels == outline.pixels) << c.radius;
        }
        // One more side is a different polygon somewhere.
        const CImage more = Drawn(80, 60, [&](const CView& v) { FillRegularPolygon(v, 40, 30, 30, 2 * 32, 0, kInk); });
        // Radius 30 lies between 13.0 and 52.0 and so takes 32 sides. Against 64 corners the
        // picture has to differ, which shows that this comparison can tell side counts apart.
        const CImage pie = Drawn(80, 60, [&](const CView& v) { FillPie(v, 40, 30, 30, 0, 2 * kPi, kInk); });
        EXPECT_TRUE(more.pixels != pie.pixels);
    }
}

// The closed outline joins at every corner, the first included, and takes
// no caps: a square's mitred outline is a frame.
TEST(MoreShapes, ClosedOutlinesJoinEveryCorner)
{
    const CPoint square[] = {{5, 5}, {25, 5}, {25, 20}, {5, 20}};
    for (const LineCap cap : {LineCap::Butt, LineCap::Square, LineCap::Round}) {
        // A width of 4 puts 2 on each side of the path, so the square from 5, 5 to 25, 20 becomes
        // a frame from 3, 3 to 27, 22. Using each cap in turn shows that none of them sticks out
        // at the first corner.
        const CImage got = Drawn(40, 30, [&](const CView& v) {
            DrawPolygon(v, square, {4, cap, LineJoin::Miter, 4.0}, kInk);
        });
        const CImage frame = Drawn(40, 30, [](const CView& v) { DrawThickRect(v, 3, 3, 27, 22, 4, kInk); });
        EXPECT_TRUE(got.pixels == frame.pixels) << int(cap);
        // In sixteenths: the same frame, whole pixels, smooth.
        const CPoint fine[] = {{80, 80}, {400, 80}, {400, 320}, {80, 320}};
        // 80 is 5 * 16 and the width 64 is 4 * 16. The frame's edges fall between whole pixels, so
        // no pixel is partly covered and the smooth picture equals the aliased one.
        const CImage smooth = Drawn(40, 30, [&](const CView& v) {
            DrawPolygonSmooth(v, fine, {64, cap, LineJoin::Miter, 4.0}, kInk, BlendMode::Replace);
        });
        EXPECT_TRUE(smooth.pixels == frame.pixels) << int(cap);
    }
    // A rounded rectangle of radius 0 outlines as the same frame.
    const CImage rounded = Drawn(40, 30, [](const CView& v) {
        DrawRoundedRect(v, 5, 5, 25, 20, 0, {4, LineCap::Round, LineJoin::Miter, 4.0}, kInk);
    });
    const CImage frame = Drawn(40, 30, [](const CView& v) { DrawThickRect(v, 3, 3, 27, 22, 4, kInk); });
    EXPECT_TRUE(rounded.pixels == frame.pixels);
}

// Each shape in its own picture, compared pixel by pixel.
TEST(MoreShapes, RingsAndPiesSplitTheirPieWithNoGapOrOverlap)
{
    // The sweeps cover exactly a full turn, more than one, a full turn backwards, and sectors in
    // both directions. A ring only one unit wide is among them.
    const struct {
        int32_t inner, outer;
        double start, sweep;
    } cases[] = {{5, 20, 0, 2 * kPi}, {1, 3, 0.2, 7}, {12, 13, 1, -2 * kPi}, {8, 25, 0.4, 2.5}, {3, 28, -1, -4}};
    for (const auto& c : cases) {
        const CImage ring = Drawn(64, 64, [&](const CView& v) { FillRing(v, 32, 32, c.inner, c.outer, c.start, c.sweep, kInk); });
        const CImage inner = Drawn(64, 64, [&](const CView& v) { FillPie(v, 32, 32, c.inner, c.start, c.sweep, kInk); });
        const CImage outer = Drawn(64, 64, [&](const CView& v) { FillPie(v, 32, 32, c.outer, c.start, c.sweep, kInk); });
        int ringCount = 0;
        for (size_t i = 0; i < ring.pixels.size(); ++i) {
            const bool r = ring.pixels[i] == kInk, p = inner.pixels[i] == kInk;
            ringCount += r;
            // A pixel in both the ring and its inner pie would be blended twice when the two are
            // drawn side by side with a translucent colour.
            ASSERT_FALSE(r && p) << "overlap at " << i << " inner " << c.inner;
            // A full turn's ring and inner pie make up the outer pie; a
            // sector's meet along the rounded start and end rays only.
            if (std::fabs(c.sweep) >= 2 * kPi) {
                EXPECT_EQ(r || p, outer.pixels[i] == kInk) << i << " inner " << c.inner;
            }
        }
        // An empty ring would pass the overlap check, so it must have drawn something.
        EXPECT_GT(ringCount, 0);
        // Row 32, column 32 of the 64-wide picture, the pixel at the centre.
        EXPECT_EQ(ring.pixels[32 * 64 + 32], kGround) << "the hole";
    }
    // No inner radius: the pie.
    const CImage ring = Drawn(64, 64, [](const CView& v) { FillRing(v, 32, 32, 0, 20, 1, 2, kInk); });
    const CImage pie = Drawn(64, 64, [](const CView& v) { FillPie(v, 32, 32, 20, 1, 2, kInk); });
    EXPECT_TRUE(ring.pixels == pie.pixels);
}

// A rounded rectangle lies in its box, keeps the box's middle cross and
// cuts its corners.
TEST(MoreShapes, RoundedRectanglesCutOnlyTheirCorners)
{
    // The second row is the first with its corners exchanged. The third has a radius far larger
    // than half its box, and the last has the smallest radius above 0.
    const struct {
        int32_t x0, y0, x1, y1, radius;
    } cases[] = {{2, 3, 40, 25, 6}, {40, 25, 2, 3, 6}, {5, 5, 15, 35, 100}, {10, 4, 11, 30, 3}, {0, 0, 48, 32, 1}};
    for (const auto& c : cases) {
        const CImage got = Drawn(48, 40, [&](const CView& v) { FillRoundedRect(v, c.x0, c.y0, c.x1, c.y1, c.radius, kInk); });
        const int32_t x0 = std::min(c.x0, c.x1), x1 = std::max(c.x0, c.x1), y0 = std::min(c.y0, c.y1),
                      y1 = std::max(c.y0, c.y1);
        // The radius in effect is at most half of either side. In the third row the box is 10 x
        // 30, so 100 becomes 5.
        const int32_t r = std::min({c.radius, (x1 - x0) / 2, (y1 - y0) / 2});
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                const bool in = got.pixels[size_t(y * 48 + x)] == kInk;
                const bool box = x >= x0 && x < x1 && y >= y0 && y < y1;
                // Columns at least r from both sides, or rows at least r from top and bottom, are
                // clear of the rounding. In the first row that is x 8 to 33 or y 9 to 18 within
                // the box.
                const bool cross = box && ((x >= x0 + r && x < x1 - r) || (y >= y0 + r && y < y1 - r));
                // Read as "in implies box"; the line after it as "cross implies in". Box pixels
                // outside the cross may go either way, as they belong to the rounded corners.
                EXPECT_TRUE(box || !in) << x << "," << y;
                EXPECT_TRUE(!cross || in) << x << "," << y;
            }
        // Radius 1 need not clear a whole pixel: in the quarter pie above, the middle point of
        // such an arc rounds to the corner itself.
        if (r > 1) {
            EXPECT_EQ(got.pixels[size_t(y0 * 48 + x0)], kGround);
            EXPECT_EQ(got.pixels[size_t((y1 - 1) * 48 + x1 - 1)], kGround);
        }
    }
}

// Nothing drawn for no shape; huge and non-finite arguments are safe.
TEST(MoreShapes, DegenerateAndExtremeArguments)
{
    const CStroke stroke{2, LineCap::Round, LineJoin::Round, 4.0};
    // Each entry breaks one condition for having a shape: too few sides, a radius of 0 or less, an
    // angle that is not finite, a box without width, no sweep, or a ring whose inner radius is not
    // below the outer.
    const std::function<void(const CView&)> nothing[] = {
        [](const CView& v) { FillRegularPolygon(v, 10, 10, 8, 2, 0, kInk); },
        [](const CView& v) { FillRegularPolygon(v, 10, 10, 0, 6, 0, kInk); },
        [](const CView& v) { FillRegularPolygon(v, 10, 10, 8, 6, NAN, kInk); },
        [&](const CView& v) { DrawRegularPolygon(v, 10, 10, 8, 6, INFINITY, stroke, kInk); },
        [](const CView& v) { FillRoundedRect(v, 10, 10, 10, 20, 3, kInk); },
        [](const CView& v) { FillRoundedRect(v, 10, 10, 20, 20, -1, kInk); },
        [&](const CView& v) { DrawArc(v, 10, 10, 8, 0, 0, stroke, kInk); },
        [&](const CView& v) { DrawArc(v, 10, 10, 0, 0, 1, stroke, kInk); },
        [](const CView& v) { FillPie(v, 10, 10, 8, 1, 0, kInk); },
        [](const CView& v) { FillPie(v, 10, 10, 8, NAN, 1, kInk); },
        [](const CView& v) { FillRing(v, 10, 10, 8, 8, 0, 7, kInk); },
        [](const CView& v) { FillRing(v, 10, 10, 9, 8, 0, 7, kInk); },
    };
    for (size_t i = 0; i < std::size(nothing); ++i)
        EXPECT_EQ(Drawn(20, 20, nothing[i]).pixels, Picture(20, 20).pixels) << i;

    // Extreme values: no write outside the picture; huge shapes cover it.
    constexpr int32_t kGuardSize = 64;
    constexpr CColor kGuard{0xA5A55A5Au};
    // The 16 x 12 picture sits between two runs of 64 guard pixels, so a write up to four rows
    // before or after it changes a guard.
    std::vector<CColor> store(size_t(2 * kGuardSize + 16 * 12), kGuard);
    const CView view(store.data() + kGuardSize, 16, 12);
    // Sums and differences of these values overflow int32, and the small ones mix in shapes that
    // really lie on the picture.
    const int32_t e[] = {INT32_MIN, -1, 0, 1, 7, INT32_MAX};
    const double angles[] = {0, 1e300, -3, 6.3, 1e-300};
    std::mt19937 rng(5);
    for (int n = 0; n < 300; ++n) {
        // The order in which arguments are evaluated is left to the compiler, so the same seed can
        // give other combinations elsewhere. The checks below hold for any combination and do not
        // depend on it.
        FillRegularPolygon(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), int32_t(rng() % 20), Pick(angles, rng), kInk);
        // The remainder bounds the side count but keeps its sign: INT32_MAX becomes 23647 and
        // INT32_MIN becomes -23648, so both large and negative counts occur.
        DrawRegularPolygonSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng) % 70000,
                                 Pick(angles, rng), stroke, kInk);
        FillRoundedRectSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), kInk,
                              BlendMode::Alpha, Pick(angles, rng));
        DrawRoundedRect(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), stroke, kInk);
        DrawArcSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(angles, rng), Pick(angles, rng), stroke, kInk);
        FillPie(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(angles, rng), Pick(angles, rng), kInk);
        FillRingSmooth(view, Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(e, rng), Pick(angles, rng),
                       Pick(angles, rng), kInk);
        // Checked after every round, so a failure stops close to the calls that caused it.
        ASSERT_TRUE(std::all_of(store.begin(), store.begin() + kGuardSize, [&](CColor c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(store.end() - kGuardSize, store.end(), [&](CColor c) { return c == kGuard; }));
    }
    // The random shapes have probably left ink here, which would hide a pixel that the next call
    // misses.
    std::fill(view.pixels, view.pixels + 16 * 12, kGround);
    // The box is 2^32 - 1 wide and high, and its half, rounded down, is the radius. That makes it
    // a huge disc about the origin, with the picture close to its middle and fully covered.
    FillRoundedRect(view, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, kInk);
    EXPECT_TRUE(std::all_of(view.pixels, view.pixels + 16 * 12, [](CColor c) { return c == kInk; }));
}

// Each shape, smooth and aliased, on a 96 x 48 picture.
TEST(MoreShapes, MatchesTheGoldenPicture)
{
    CImage picture{96, 48, std::vector<CColor>(96 * 48, CColor(24, 28, 56, 255))};
    const CView view(picture);
    // The smooth calls take sixteenths, so their positions go through SubPixel and can be
    // fractions of a pixel. The aliased calls at the end take whole pixels directly.
    const CStroke line{SubPixel(1.5), LineCap::Round, LineJoin::Round, 4.0};
    // The angle -pi / 2 puts the first corner straight above the centre, because y grows
    // downwards.
    FillRegularPolygonSmooth(view, SubPixel(10.3), SubPixel(11.2), SubPixel(9), 5, -kPi / 2, CColor(255, 196, 64, 255));
    DrawRegularPolygonSmooth(view, SubPixel(10.3), SubPixel(11.2), SubPixel(9), 5, -kPi / 2, line, CColor(255, 255, 255, 255));
    FillRoundedRectSmooth(view, SubPixel(22.5), SubPixel(3.2), SubPixel(45.5), SubPixel(19.8), SubPixel(5),
                          CColor(80, 200, 255, 220));
    DrawRoundedRectSmooth(view, SubPixel(51), SubPixel(4), SubPixel(70), SubPixel(20), SubPixel(4), line,
                          CColor(220, 60, 90, 255), BlendMode::Alpha, 0.3);
    FillPieSmooth(view, SubPixel(84), SubPixel(12), SubPixel(10), -kPi / 2, 4.5, CColor(120, 230, 120, 255));
    DrawArcSmooth(view, SubPixel(12), SubPixel(36), SubPixel(9), 0.5, 4, line, CColor(250, 250, 250, 255));
    FillRingSmooth(view, SubPixel(36), SubPixel(36), SubPixel(5), SubPixel(10), 0, 2 * kPi, CColor(255, 140, 0, 200));
    FillRing(view, 60, 36, 4, 10, 1, -3.5, CColor(200, 120, 255, 255));
    FillRegularPolygon(view, 84, 36, 10, 6, 0.2, CColor(255, 255, 255, 255));
    // Drawn over the hexagon just before it, so the order of these two calls is part of the
    // picture.
    FillRoundedRect(view, 78, 30, 90, 42, 3, CColor(40, 40, 40, 255));
    EXPECT_TRUE(MatchesGolden(picture, "more_shapes"));
}

}  // namespace
