// The filled shapes' heap use: none for circles, ellipses and triangles,
// and none for a polygon once the thread has drawn one with as many
// points (its edge tables are kept per thread); none for anti-aliased
// shapes and strokes once the thread has drawn larger ones. Counted by replacing the
// global allocation functions in this program.

#include "draw/CImage.h"
#include "draw/CView.h"
#include "draw/Shapes.h"
#include "draw/Smooth.h"
#include "draw/Stroke.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A star of n / 2 tips about (cx, cy), n corners, crossing itself
// when twisted: every other corner is taken from the far side.
std::vector<CPoint> Star(int n, int32_t cx, int32_t cy, int32_t radius, bool twisted)
{
    std::vector<CPoint> points;
    for (int i = 0; i < n; ++i) {
        const int k = twisted ? (i * (n / 2 - 1)) % n : i;
        const int32_t r = k % 2 ? radius / 2 : radius;
        const double a = k * 6.283185307179586 / n;
        points.push_back({cx + int32_t(r * std::cos(a)), cy + int32_t(r * std::sin(a))});
    }
    return points;
}

long AllocationsOf(const std::function<void()>& draw)
{
    const long before = allocations.load();
    draw();
    return allocations.load() - before;
}

TEST(ShapesAllocation, CirclesEllipsesAndTrianglesUseNoHeap)
{
    CImage image{64, 48, std::vector<CColor>(64 * 48)};
    const CView view(image);
    const CColor color(200, 100, 50, 128);
    for (const BlendMode mode : {BlendMode::Replace, BlendMode::Alpha}) {
        EXPECT_EQ(AllocationsOf([&] {
                      FillTriangle(view, 3, 2, 60, 20, -5, 47, color, mode);
                      FillTriangle(view, INT32_MIN, 0, INT32_MAX, 10, 7, INT32_MAX, color, mode);
                      FillCircle(view, 30, 20, 17, color, mode);
                      DrawCircle(view, 30, 20, INT32_MAX, color, mode);
                      FillEllipse(view, -10, 4, 70, 40, color, mode);
                      DrawEllipse(view, INT32_MIN, -3, INT32_MAX, 30, color, mode);
                  }),
                  0);
    }
}

TEST(ShapesAllocation, PolygonsReuseTheirTablesOnEachThread)
{
    // Each thread warms its own tables with the largest polygon, then draws
    // smaller and equal ones, simple and self-intersecting, without the
    // heap, and every thread's picture is the same.
    const std::vector<CPoint> large = Star(40, 32, 24, 30, false);
    std::vector<std::vector<CPoint>> polygons;
    for (const int n : {40, 32, 10, 3})
        for (const bool twisted : {false, true}) polygons.push_back(Star(n, 30, 22, 26, twisted));
    auto draw = [&](std::vector<CColor>& pixels, long& heap) {
        const CView view(pixels.data(), 64, 48);
        FillPolygon(view, large, CColor(9, 9, 9, 255));
        heap = AllocationsOf([&] {
            for (size_t i = 0; i < polygons.size(); ++i)
                FillPolygon(view, polygons[i], CColor(uint8_t(40 * i), 90, 200, 160), BlendMode::Alpha);
        });
    };
    std::vector<CColor> here(64 * 48), there(64 * 48);
    long hereHeap = -1, thereHeap = -1;
    draw(here, hereHeap);
    std::thread other([&] { draw(there, thereHeap); });
    other.join();
    EXPECT_EQ(hereHeap, 0);
    EXPECT_EQ(thereHeap, 0);
    EXPECT_TRUE(here == there);
    EXPECT_NE(here[24 * 64 + 30], CColor());  // the polygons were drawn
}

// Anti-aliased shapes and strokes keep their counts, outlines and edge
// tables per thread too: after a wider shape, a convex polygon of more
// corners, a taller disc and a longer, wider stroke with round joins,
// smaller ones (and the aliased strokes) use no heap.
TEST(ShapesAllocation, SmoothShapesAndStrokesReuseTheirTables)
{
    CImage image{64, 48, std::vector<CColor>(64 * 48)};
    const CView view(image);
    const CColor color(200, 100, 50, 128);
    const std::vector<CPoint> wide = Star(40, 32 * 16, 24 * 16, 40 * 16, true);
    std::vector<CPoint> longLine;
    for (int32_t i = 0; i < 60; ++i) longLine.push_back({(i % 7) * 150, i * 13 + (i % 3) * 40});
    const CStroke broad{160, LineCap::Round, LineJoin::Round, 4.0};
    FillPolygonSmooth(view, wide, color);
    const auto regular = [](int corners, int32_t r) {
        std::vector<CPoint> points;
        for (int i = 0; i < corners; ++i)
            points.push_back({int32_t(500 + r * std::cos(0.3 + 6.283 * i / corners)), int32_t(400 + r * std::sin(0.3 + 6.283 * i / corners))});
        return points;
    };
    const std::vector<CPoint> convex = regular(30, 700), smallConvex = regular(12, 300);
    FillPolygonSmooth(view, convex, color);
    FillCircleSmooth(view, 500, 400, 600, color);
    DrawPolylineSmooth(view, longLine, broad, color);
    DrawThickPolyline(view, std::vector<CPoint>(longLine.begin(), longLine.end()), {10, LineCap::Round, LineJoin::Round, 4.0}, color);
    const std::vector<CPoint> star = Star(20, 30 * 16, 20 * 16, 15 * 16, false);
    const CPoint line[] = {{40, 30}, {600, 200}, {100, 700}, {900, 650}};
    const CPoint pixelLine[] = {{3, 3}, {40, 12}, {6, 44}};
    const long heap = AllocationsOf([&] {
        FillPolygonSmooth(view, star, color);
        FillPolygonSmooth(view, smallConvex, color);
        FillTriangleSmooth(view, 10, 10, 900, 300, 200, 700, color);
        FillEllipseSmooth(view, -40, 20, 700, 600, color);
        FillCircleSmooth(view, 500, 400, 300, color);
        DrawPolylineSmooth(view, line, {48, LineCap::Round, LineJoin::Round, 4.0}, color);
        DrawPolylineSmooth(view, line, {20, LineCap::Square, LineJoin::Miter, 4.0}, color);
        DrawRectSmooth(view, 20, 20, 800, 600, 40, color);
        DrawThickPolyline(view, pixelLine, {5, LineCap::Round, LineJoin::Bevel, 4.0}, color);
        DrawThickRect(view, 2, 2, 50, 40, 3, color);
    });
    EXPECT_EQ(heap, 0);
    EXPECT_NE(image.pixels[20 * 64 + 30], CColor());  // something was drawn
}

}  // namespace
