// Thick lines and outlines in whole pixels: frames and rings as the set
// differences their header states, polylines as the union of their
// pieces, each pixel written once, clipped and with extreme arguments; a
// golden picture of the aliased and the anti-aliased strokes.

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
#include <random>
#include <vector>

namespace {

// Checks thick strokes as sets of pixels: SetOf turns a drawing into a set, Minus and Union
// combine sets into the expected shape, and BlendedOnce paints that set over the Painted
// background. Drawn runs the real stroke over the same background with a translucent colour, so a
// pixel missed, added or blended twice makes the two pictures differ. Further tests compare
// clipped with unclipped polylines, require that degenerate strokes change nothing, and look for
// writes outside the picture. The last holds aliased and smooth strokes against a golden picture.
constexpr int32_t kW = 40, kH = 32;
// The ink only marks pixels for SetOf, which needs it to differ from the blank colour CColor(0u).
constexpr CColor kInk(255, 255, 255, 255);

// The colour follows from the index alone, so BlendedOnce and Drawn arrive at the same background
// without sharing a picture.
CColor Painted(int32_t i) { return CColor{0xC0000000u | uint32_t(i * 2654435761u >> 8)}; }

// The pixels a drawing sets on a blank picture.
std::vector<bool> SetOf(const std::function<void(const CView&)>& draw)
{
    CImage picture{kW, kH, std::vector<CColor>(size_t(kW * kH), CColor(0u))};
    draw(CView(picture));
    std::vector<bool> set(size_t(kW * kH));
    // Any pixel that is no longer blank counts as set, whatever its colour, so draw must use an
    // ink that leaves no pixel at zero.
    for (size_t i = 0; i < set.size(); ++i) set[i] = picture.pixels[i] != CColor(0u);
    return set;
}

// What drawing set with a translucent colour by Alpha inside clip gives,
// every pixel of it blended once.
std::vector<CColor> BlendedOnce(const std::vector<bool>& set, const CRect& clip, CColor color)
{
    std::vector<CColor> out(size_t(kW * kH));
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const size_t i = size_t(y * kW + x);
            // The loops stay within the picture, so a clip that reaches past it, such as one
            // starting at x = -4, needs no special care here.
            out[i] = set[i] && clip.Contains(x, y) ? BlendOver(Painted(int32_t(i)), color) : Painted(int32_t(i));
        }
    return out;
}

std::vector<CColor> Drawn(const CRect& clip, CColor color, const std::function<void(const CView&, CColor)>& draw)
{
    // The pixels are filled in before the view is made, because a growing vector may move its
    // storage and leave an earlier view pointing at the old one.
    CImage picture{kW, kH, {}};
    for (int32_t i = 0; i < kW * kH; ++i) picture.pixels.push_back(Painted(i));
    CView view(picture);
    view.SetClip(clip);
    draw(view, color);
    return picture.pixels;
}

// The first set is taken by value and changed in place. Both sets must have the same length, as
// those from SetOf do.
std::vector<bool> Minus(std::vector<bool> a, const std::vector<bool>& b)
{
    for (size_t i = 0; i < a.size(); ++i) a[i] = a[i] && !b[i];
    return a;
}

TEST(Stroke, FramesAndRingsAreTheStatedSetDifferences)
{
    std::mt19937 rng(4);
    // Positions go 8 pixels past the picture on each side. Radius and thickness start at -1, so
    // strokes that must draw nothing are among the cases.
    std::uniform_int_distribution<int32_t> x(-8, kW + 8), y(-8, kH + 8), r(-1, 30), t(-1, 12);
    const CColor color(30, 200, 120, 140);
    const CRect clips[] = {{0, 0, kW, kH}, {5, 3, 30, 20}, {-4, 10, 12, 40}};
    for (int n = 0; n < 600; ++n) {
        const CRect clip = clips[n % 3];
        // Each declarator is evaluated in full before the next, so the numbers come from rng in
        // the order written. The corners a, b and c, d may come in either order.
        const int32_t a = x(rng), b = y(rng), c = x(rng), d = y(rng), radius = r(rng), th = t(rng);
        // The frame: FillRect of the ordered corners less the rectangle moved in.
        const int32_t x0 = std::min(a, c), x1 = std::max(a, c), y0 = std::min(b, d), y1 = std::max(b, d);
        std::vector<bool> frame;
        // A thickness below 1 leaves the set empty, and the stroke must then return the background
        // unchanged.
        if (th >= 1)
            frame = Minus(SetOf([&](const CView& v) { FillRect(v, x0, y0, x1, y1, kInk); }),
                          SetOf([&](const CView& v) { FillRect(v, x0 + th, y0 + th, x1 - th, y1 - th, kInk); }));
        else
            frame.assign(size_t(kW * kH), false);
        // The stroke gets the corners unordered while the expected set was built from ordered
        // ones, so this also checks that their order makes no difference. The alpha of 140 makes a
        // second blend of the same pixel visible.
        ASSERT_EQ(Drawn(clip, color, [&](const CView& v, CColor col) { DrawThickRect(v, a, b, c, d, th, col, BlendMode::Alpha); }),
                  BlendedOnce(frame, clip, color))
            << "frame " << a << "," << b << "," << c << "," << d << " thickness " << th;

        std::vector<bool> ring;
        // Both conditions are needed: with radius -1 there is no ring at all, whereas a thickness
        // above the radius is a valid case and passes a negative inner radius on, for example 5 -
        // 8 = -3.
        if (th >= 1 && radius >= 0)
            ring = Minus(SetOf([&](const CView& v) { FillCircle(v, a, b, radius, kInk); }),
                         SetOf([&](const CView& v) { FillCircle(v, a, b, radius - th, kInk); }));
        else
            ring.assign(size_t(kW * kH), false);
        ASSERT_EQ(Drawn(clip, color, [&](const CView& v, CColor col) { DrawThickCircle(v, a, b, radius, th, col, BlendMode::Alpha); }),
                  BlendedOnce(ring, clip, color))
            << "ring " << a << "," << b << " radius " << radius << " thickness " << th;

        std::vector<bool> oval;
        if (th >= 1) {
            oval = SetOf([&](const CView& v) { FillEllipse(v, a, b, c, d, kInk); });
            // The inner ellipse is subtracted only while its corners keep their order. A box from
            // 10 to 30 with thickness 12 would move to 22 and 18, which have crossed, so the oval
            // stays whole; with thickness 10 both meet at 20 and it is still subtracted.
            if (x0 + th <= x1 - th && y0 + th <= y1 - th)
                oval = Minus(oval, SetOf([&](const CView& v) { FillEllipse(v, x0 + th, y0 + th, x1 - th, y1 - th, kInk); }));
        } else {
            oval.assign(size_t(kW * kH), false);
        }
        ASSERT_EQ(Drawn(clip, color, [&](const CView& v, CColor col) { DrawThickEllipse(v, a, b, c, d, th, col, BlendMode::Alpha); }),
                  BlendedOnce(oval, clip, color))
            << "ellipse " << a << "," << b << "," << c << "," << d << " thickness " << th;
    }
}

std::vector<bool> Union(std::vector<bool> a, const std::vector<bool>& b)
{
    for (size_t i = 0; i < a.size(); ++i) a[i] = a[i] || b[i];
    return a;
}

// The pieces are filled by FillPolygon, so the expected sets follow its rule for pixels on an
// edge, and neighbouring pieces meet just as separate polygons would.
std::vector<bool> PolygonSet(std::vector<CPoint> points)
{
    return SetOf([&](const CView& v) { FillPolygon(v, points, kInk); });
}

// An L from (4, 6) right to (30, 6), then down to (30, 26), 6 wide: the
// union of the segments' rectangles, the caps' and the join's pieces, as
// the header states them, each pixel blended once.
TEST(Stroke, PolylinesAreTheUnionOfTheirPieces)
{
    const CPoint l[] = {{4, 6}, {30, 6}, {30, 26}};
    // Half the width of 6 is 3, so the first segment covers y from 3 to 9 and the second x from 27
    // to 33. They overlap in the square from (27, 6) to (30, 9), where separate drawing would
    // blend twice.
    const std::vector<bool> first = PolygonSet({{4, 9}, {4, 3}, {30, 3}, {30, 9}});
    const std::vector<bool> second = PolygonSet({{27, 6}, {33, 6}, {33, 26}, {27, 26}});
    // The bevel fills the triangle on the outer side of the turn, between the segments' outer
    // corners (30, 3) and (33, 6). The miter below goes on to the tip (33, 3), where the outer
    // edges meet.
    const std::vector<bool> bevel = PolygonSet({{30, 6}, {30, 3}, {33, 6}});
    const std::vector<bool> miter = PolygonSet({{30, 6}, {30, 3}, {33, 3}, {33, 6}});
    struct Case {
        CStroke stroke;
        std::vector<bool> want;
    };
    // The tip is sqrt(3 * 3 + 3 * 3) = 4.24 from the join, 1.414 times half the width, so a limit
    // of 4.0 keeps the miter and 1.4 falls back to the bevel. Square caps add 3 beyond each end: x
    // from 1 to 4 at the start, y from 26 to 29 at the finish.
    const Case cases[] = {
        {{6, LineCap::Butt, LineJoin::Miter, 4.0}, Union(Union(first, second), miter)},
        {{6, LineCap::Butt, LineJoin::Miter, 1.4}, Union(Union(first, second), bevel)},  // sqrt 2 beyond the limit
        {{6, LineCap::Butt, LineJoin::Bevel, 4.0}, Union(Union(first, second), bevel)},
        {{6, LineCap::Square, LineJoin::Miter, 4.0},
         Union(Union(Union(first, second), miter),
               Union(PolygonSet({{1, 9}, {1, 3}, {4, 3}, {4, 9}}), PolygonSet({{27, 26}, {33, 26}, {33, 29}, {27, 29}})))},
    };
    const CColor color(250, 120, 30, 100);
    for (const Case& c : cases) {
        ASSERT_EQ(Drawn({0, 0, kW, kH}, color,
                        [&](const CView& v, CColor col) { DrawThickPolyline(v, l, c.stroke, col, BlendMode::Alpha); }),
                  BlendedOnce(c.want, {0, 0, kW, kH}, color))
            << "cap " << int(c.stroke.cap) << " join " << int(c.stroke.join) << " limit " << c.stroke.miterLimit;
    }
    // Round caps and joins: the butt stroke and more, all within a pixel of
    // the discs of radius 3 about the points (their polygons' corners are
    // rounded to whole pixels), and every centre within 2 of a point.
    const std::vector<bool> butt = SetOf([&](const CView& v) { DrawThickPolyline(v, l, {6, LineCap::Butt, LineJoin::Bevel, 4.0}, kInk); });
    const std::vector<bool> round = SetOf([&](const CView& v) { DrawThickPolyline(v, l, {6, LineCap::Round, LineJoin::Round, 4.0}, kInk); });
    // Counts the pixels the round stroke has beyond the butt one, so that the distance check
    // cannot pass for want of pixels.
    int more = 0;
    for (int32_t py = 0; py < kH; ++py)
        for (int32_t px = 0; px < kW; ++px) {
            const size_t i = size_t(py * kW + px);
            // Round caps and joins may only add to the stroke: a pixel of the butt version that is
            // missing here is an error.
            ASSERT_TRUE(!butt[i] || round[i]) << px << "," << py;
            if (!round[i] || butt[i]) continue;
            ++more;
            // Distances are taken from pixel centres, hence the 0.5. The limit of 4.0 is the
            // radius 3 plus the one pixel allowed for rounded corners.
            double nearest = 1e9;
            for (const CPoint p : l) nearest = std::min(nearest, std::hypot(px + 0.5 - p.x, py + 0.5 - p.y));
            EXPECT_LE(nearest, 4.0) << px << "," << py;
        }
    EXPECT_GT(more, 10);
    // The window of 3 pixels about each point stays inside the picture, at most column 33 and row
    // 29, so the index needs no bounds check. Moving the points nearer to the border would break
    // that.
    for (const CPoint p : l)  // the centres within 2 of each point are in
        for (int32_t py = p.y - 3; py <= p.y + 3; ++py)
            for (int32_t px = p.x - 3; px <= p.x + 3; ++px)
                if (std::hypot(px + 0.5 - p.x, py + 0.5 - p.y) <= 2.0) {
                    EXPECT_TRUE(round[size_t(py * kW + px)]) << px << "," << py;
                }
}

// Pieces wholly outside the view are left out: a polyline drawn into a
// clipped view gives the pixels it gives unclipped (on a picture large
// enough for all of it) inside the clip, each blended once.
TEST(Stroke, ClippedPolylinesAreTheWholeOnesInsideTheClip)
{
    constexpr int32_t kBigW = 120, kBigH = 100;
    std::mt19937 rng(12);
    std::uniform_int_distribution<int32_t> x(10, kBigW - 10), y(10, kBigH - 10), width(1, 14), count(2, 9);
    const CRect clips[] = {{45, 43, 70, 60}, {36, 50, 52, 80}, {60, 40, 66, 72}, {40, 54, 80, 57}, {0, 0, 30, 100}};
    const CColor color(30, 200, 120, 140);
    for (int n = 0; n < 1000; ++n) {
        std::vector<CPoint> points(size_t(count(rng)));
        for (CPoint& p : points) p = {x(rng), y(rng)};
        // Cap and join repeat every 9 cases and the clip every 5, so 45 cases in a row combine
        // every cap and join with every clip.
        const CStroke stroke{width(rng), LineCap(n % 3), LineJoin(n / 3 % 3), 1.0 + n % 5};
        // The unclipped stroke serves only as a mask: the loop below asks which pixels it touched,
        // not what colour they have.
        CImage whole{kBigW, kBigH, std::vector<CColor>(size_t(kBigW * kBigH), CColor(0u))};
        DrawThickPolyline(CView(whole), points, stroke, kInk);
        CImage clipped{kBigW, kBigH, {}};
        for (int32_t i = 0; i < kBigW * kBigH; ++i) clipped.pixels.push_back(Painted(i));
        std::vector<CColor> want = clipped.pixels;
        const CRect clip = clips[n % 5];
        // The pixels are indexed straight from the clip, so every rectangle in clips has to lie
        // within the 120 x 100 picture.
        for (int32_t py = clip.y0; py < clip.y1; ++py)
            for (int32_t px = clip.x0; px < clip.x1; ++px) {
                const size_t i = size_t(py * kBigW + px);
                if (whole.pixels[i] != CColor(0u)) want[i] = BlendOver(want[i], color);
            }
        CView view(clipped);
        view.SetClip(clip);
        DrawThickPolyline(view, points, stroke, color, BlendMode::Alpha);
        ASSERT_EQ(clipped.pixels, want) << "case " << n;
    }
}

TEST(Stroke, NothingWithoutWidthOrDirection)
{
    // Three equal points give no segment a direction, and even round caps must not leave a dot
    // there.
    const CPoint one[] = {{5, 5}, {5, 5}, {5, 5}};
    const CPoint two[] = {{5, 5}, {20, 9}};
    const std::vector<CColor> untouched = Drawn({0, 0, kW, kH}, kInk, [](const CView&, CColor) {});
    // Lets the calls below keep their own arguments: the colour handed over by Drawn is ignored
    // and f draws with kInk itself.
    const auto draw = [&](const std::function<void(const CView&)>& f) {
        return Drawn({0, 0, kW, kH}, kInk, [&](const CView& v, CColor) { f(v); });
    };
    EXPECT_EQ(draw([&](const CView& v) { DrawThickPolyline(v, one, {8, LineCap::Round, LineJoin::Round, 4.0}, kInk); }), untouched);
    EXPECT_EQ(draw([&](const CView& v) { DrawThickPolyline(v, two, {0, LineCap::Round, LineJoin::Round, 4.0}, kInk); }), untouched);
    EXPECT_EQ(draw([&](const CView& v) { DrawThickRect(v, 2, 2, 20, 20, 0, kInk); }), untouched);
    EXPECT_EQ(draw([&](const CView& v) { DrawThickCircle(v, 10, 10, 5, 0, kInk); }), untouched);
    // The thickness is valid here, so it is the negative radius alone that must stop the drawing.
    EXPECT_EQ(draw([&](const CView& v) { DrawThickCircle(v, 10, 10, -1, 3, kInk); }), untouched);
    EXPECT_EQ(draw([&](const CView& v) { DrawThickEllipse(v, 2, 2, 20, 20, -5, kInk); }), untouched);
}

TEST(Stroke, ExtremeArgumentsAreSafe)
{
    constexpr CColor kGuard{0xA5A55A5Au};
    // The picture sits between two runs of 64 guard pixels. Its contents are never checked or
    // cleared between cases; only the guards are.
    std::vector<CColor> store(size_t(128 + kW * kH), kGuard);
    CColor* const pixels = store.data() + 64;
    const int32_t e[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 100, INT32_MAX - 1, INT32_MAX};
    std::mt19937 rng(8);
    // The 8 is the length of e and has to change with it.
    auto pick = [&] { return e[rng() % 8]; };
    for (int n = 0; n < 1000; ++n) {
        const CView view(pixels, kW, kH);
        const CPoint line[3] = {{pick(), pick()}, {pick(), pick()}, {pick(), pick()}};
        DrawThickPolyline(view, line, {pick(), LineCap(n % 3), LineJoin(n / 3 % 3), 4.0}, kInk);
        DrawThickRect(view, pick(), pick(), pick(), pick(), pick(), kInk);
        DrawThickCircle(view, pick(), pick(), pick(), pick(), kInk);
        DrawThickEllipse(view, pick(), pick(), pick(), pick(), pick(), kInk);
        ASSERT_TRUE(std::all_of(store.begin(), store.begin() + 64, [&](CColor c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(store.end() - 64, store.end(), [&](CColor c) { return c == kGuard; }));
    }
}

// The aliased strokes above, the anti-aliased ones below, on 96 x 64.
TEST(Stroke, MatchesTheGoldenPicture)
{
    CImage picture{96, 64, std::vector<CColor>(96 * 64, CColor(24, 28, 56, 255))};
    const CView view(picture);
    // At the first peak the half angle has a tangent of 10 / 20, which makes the miter 2.24 times
    // half the width, below the limit of 4, so the corner stays pointed.
    const CPoint zigzag[] = {{4, 26}, {14, 6}, {24, 26}, {34, 8}};
    DrawThickPolyline(view, zigzag, {5, LineCap::Butt, LineJoin::Miter, 4.0}, CColor(255, 200, 60, 255));
    DrawThickRect(view, 40, 4, 62, 28, 3, CColor(90, 200, 255, 255));
    DrawThickCircle(view, 75, 15, 11, 4, CColor(230, 80, 110, 255));
    // The left side of the ellipse, from x = 63 to 65, runs over the ring, which begins at 64, so
    // a translucent stroke lies on an opaque one and the order of these two calls matters.
    DrawThickEllipse(view, 63, 2, 94, 29, 2, CColor(120, 230, 120, 160), BlendMode::Alpha);
    // The lower half repeats the four strokes about 32 rows further down at fractional positions,
    // with round caps and joins on the polyline instead of butt and miter.
    const CPoint wave[] = {{SubPixel(4.3), SubPixel(58.2)}, {SubPixel(14.1), SubPixel(38.6)},
                           {SubPixel(24.4), SubPixel(58.0)}, {SubPixel(34.2), SubPixel(40.3)}};
    DrawPolylineSmooth(view, wave, {SubPixel(4.5), LineCap::Round, LineJoin::Round, 4.0}, CColor(255, 200, 60, 255));
    DrawRectSmooth(view, SubPixel(40.4), SubPixel(36.3), SubPixel(61.7), SubPixel(60.2), SubPixel(2.5),
                   CColor(90, 200, 255, 255));
    DrawCircleSmooth(view, SubPixel(75.2), SubPixel(47.6), SubPixel(11.3), SubPixel(3.5), CColor(230, 80, 110, 255));
    DrawEllipseSmooth(view, SubPixel(63.5), SubPixel(34.2), SubPixel(93.6), SubPixel(61.4), SubPixel(1.5),
                      CColor(120, 230, 120, 160));
    EXPECT_TRUE(MatchesGolden(picture, "strokes"));
}

}  // namespace
