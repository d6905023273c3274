#pragma once

// The anti-aliased shapes that bench/smooth_bench (beside the peers) and
// bench/smooth_time (natively and in the browser) time, on a 640 x 480 ARGB
// picture, one shape at a sub-pixel place: discs of radius 16 and 100,
// triangles of area 1,000 and 20,000, a 16-point star of outer radius 100,
// regular convex polygons (a 6-gon of radius 16, a 12-gon of radius 100)
// and polylines of 50 segments, 1 and 4 pixels wide with round joins and
// caps; and the runs our opaque shape writes, whose memset is the floor of
// any fill of those pixels.

#include "draw/CImage.h"
#include "draw/CView.h"
#include "draw/Smooth.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <span>
#include <vector>

inline constexpr int32_t kWidth = 640, kHeight = 480;
inline constexpr CColor kPaper(20, 30, 40, 255);
inline constexpr CColor kOpaque(255, 196, 64, 255), kHalf(255, 196, 64, 128);

inline CImage Paper() { return CImage{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * kHeight, kPaper)}; }

// One shape: a disc, a closed polygon, or an open polyline stroked width
// pixels wide. fine holds the disc's centre or the points in sixteenths as
// we draw them, xs and ys the same points in pixels as the peers get them.
struct CSmoothShape {
    enum Kind { Disc, Polygon, Polyline } kind;
    std::vector<CPoint> fine;
    std::vector<double> xs, ys;
    double radius = 0, width = 0;  // pixels
};

inline CSmoothShape FromPixels(CSmoothShape::Kind kind, const std::vector<double>& xs, const std::vector<double>& ys)
{
    CSmoothShape s{kind, {}, {}, {}};
    for (size_t i = 0; i < xs.size(); ++i) {
        const CPoint p{SubPixel(xs[i]), SubPixel(ys[i])};
        s.fine.push_back(p);
        s.xs.push_back(p.x / double(kSubPixel));
        s.ys.push_back(p.y / double(kSubPixel));
    }
    return s;
}

// A disc about a place off the pixel grid. Our disc is centred on the
// centre of fine pixel (cx, cy) and holds the fine centres within 16 r + 1/2
// fine pixels of it (the midpoint rule), the peers' circle likewise.
inline CSmoothShape DiscOf(double radius)
{
    CSmoothShape s = FromPixels(CSmoothShape::Disc, {320.3}, {240.6});
    s.xs[0] += 0.5 / kSubPixel;
    s.ys[0] += 0.5 / kSubPixel;
    s.radius = radius + 0.5 / kSubPixel;
    return s;
}

// A scalene triangle of about the given area about the picture's centre.
inline CSmoothShape TriangleOfArea(double area)
{
    const double s = std::sqrt(area / 0.4475);  // (0,0), (1,0.3), (0.35,1) has area 0.4475
    return FromPixels(CSmoothShape::Polygon, {320.3 - 0.45 * s, 320.3 + 0.55 * s, 320.3 - 0.1 * s},
                      {240.6 - 0.43 * s, 240.6 - 0.13 * s, 240.6 + 0.57 * s});
}

// Sixteen points at radius 100, sixteen between them at 50.
inline CSmoothShape Star()
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 32; ++i) {
        const double r = i % 2 ? 50 : 100, a = i * M_PI / 16;
        xs.push_back(320.3 + r * std::cos(a));
        ys.push_back(240.6 + r * std::sin(a));
    }
    return FromPixels(CSmoothShape::Polygon, xs, ys);
}

// A regular polygon of the given corners at radius r, turned off the axes.
inline CSmoothShape Regular(int corners, double r)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < corners; ++i) {
        const double a = 0.1 + 2 * M_PI * i / corners;
        xs.push_back(320.3 + r * std::cos(a));
        ys.push_back(240.6 + r * std::sin(a));
    }
    return FromPixels(CSmoothShape::Polygon, xs, ys);
}

// Fifty segments of 20 to 60 pixels turning by up to 120 degrees, kept
// 20 pixels within the picture.
inline CSmoothShape Polyline(double width)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> turn(-2.1, 2.1), length(20, 60);
    std::vector<double> xs{320.3}, ys{240.6};
    double a = 0;
    while (xs.size() < 51) {
        a += turn(rng);
        const double l = length(rng), x = xs.back() + l * std::cos(a), y = ys.back() + l * std::sin(a);
        if (x < 20 || x > kWidth - 20 || y < 20 || y > kHeight - 20) continue;
        xs.push_back(x);
        ys.push_back(y);
    }
    CSmoothShape s = FromPixels(CSmoothShape::Polyline, xs, ys);
    s.width = width;
    return s;
}

// The shapes by the names the benchmarks' rows carry, made once.
struct CNamedShape {
    const char* name;
    CSmoothShape shape;
};

inline const std::vector<CNamedShape>& SmoothShapes()
{
    static const std::vector<CNamedShape> shapes = {{"disc16", DiscOf(16)},
                                                    {"disc100", DiscOf(100)},
                                                    {"triangle1000", TriangleOfArea(1000)},
                                                    {"triangle20000", TriangleOfArea(20000)},
                                                    {"star100", Star()},
                                                    {"convex16", Regular(6, 16)},
                                                    {"convex100", Regular(12, 100)},
                                                    {"polyline_w1", Polyline(1)},
                                                    {"polyline_w4", Polyline(4)}};
    return shapes;
}

inline void DrawOurs(const CView& view, const CSmoothShape& s, CColor color)
{
    const std::span<const CPoint> list(s.fine);
    switch (s.kind) {
    case CSmoothShape::Disc:
        FillCircleSmooth(view, list[0].x, list[0].y, SubPixel(s.radius), color);
        return;
    case CSmoothShape::Polygon:
        if (list.size() == 3) {
            FillTriangleSmooth(view, list[0].x, list[0].y, list[1].x, list[1].y, list[2].x, list[2].y, color);
        } else {
            FillPolygonSmooth(view, list, color);
        }
        return;
    case CSmoothShape::Polyline: {
        const CStroke stroke{SubPixel(s.width), LineCap::Round, LineJoin::Round, 4.0};
        DrawPolylineSmooth(view, list, stroke, color);
        return;
    }
    }
}

// A run of pixels: offset in the picture and length, in pixels.
struct CRun {
    size_t offset, count;
};

// The runs of the pixels our opaque shape changes on the paper, each
// within one row.
inline std::vector<CRun> WrittenRuns(const CSmoothShape& s)
{
    CImage probe = Paper();
    DrawOurs(CView(probe), s, kOpaque);
    std::vector<CRun> runs;
    for (size_t i = 0; i < probe.pixels.size();) {
        if (probe.pixels[i] == kPaper) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < probe.pixels.size() && probe.pixels[j] != kPaper && j % kWidth != 0) ++j;
        runs.push_back({i, j - i});
        i = j;
    }
    return runs;
}
