// Anti-aliased shapes on a 600 x 600 picture: discs of radius 16 and 100 at
// a sub-pixel position (opaque and translucent) against the aliased disc of
// radius 100, and the edge of a huge disc crossing the picture; triangles
// of area 1,000 and 20,000, a 16-point star of outer radius 100 and
// polylines of 50 segments, 1 and 4 pixels wide with
// round joins and caps, each against memset of exactly the runs it writes
// (ref/memset_*, recorded once before the timing: the floor of any fill of
// those pixels), so that ratios are taken within one run. Where its
// development files were found, cairo's default antialiasing draws the
// same shapes (the non-zero rule, round joins and caps for the polylines),
// and Blend2D the discs where a prefix holding it was given to CMake.

#include "draw/Shapes.h"
#include "draw/Smooth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef LUMORB_BENCH_CAIRO
#include <cairo.h>
#endif

#ifdef LUMORB_BENCH_BLEND2D
#if __has_include(<blend2d/blend2d.h>)
#include <blend2d/blend2d.h>  // installed since 0.20
#else
#include <blend2d.h>
#endif
#endif

namespace {

constexpr int32_t kSide = 600;
constexpr CColor kPaper(20, 30, 40, 255);

CImage& Target()
{
    static CImage target{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, kPaper)};
    return target;
}

void BM_Aliased(benchmark::State& state, CColor color, BlendMode mode)
{
    const CView view(Target());
    for (auto _ : state) {
        FillCircle(view, 300, 300, 100, color, mode);
        benchmark::ClobberMemory();
    }
}

// The top of a disc of radius 2^30 sixteenths (2^26 pixels) crossing the
// picture at row 200: the work is that of the visible rows alone.
void BM_HugeDiscEdge(benchmark::State& state, CColor color)
{
    const CView view(Target());
    constexpr int32_t kRadius = 1 << 30;
    for (auto _ : state) {
        FillCircleSmooth(view, SubPixel(kSide / 2), kRadius + SubPixel(200), kRadius, color, BlendMode::Alpha);
        benchmark::ClobberMemory();
    }
}

// The discs' centre in pixels: ours is that of the fine pixel it rounds
// to, ((cx + 1/2) / 16, (cy + 1/2) / 16), given to the peers as such.
constexpr double kDiscX = 300.3, kDiscY = 300.6;
double PeerCentre(double v) { return (SubPixel(v) + 0.5) / kSubPixel; }

void BM_Smooth(benchmark::State& state, double radius, CColor color)
{
    const CView view(Target());
    for (auto _ : state) {
        FillCircleSmooth(view, SubPixel(kDiscX), SubPixel(kDiscY), SubPixel(radius), color, BlendMode::Alpha);
        benchmark::ClobberMemory();
    }
}

// A shape with straight edges, its points in pixels (drawn in sixteenths
// by us and as they are by cairo): a closed polygon, or an open polyline
// stroked width pixels wide.
struct Shape {
    std::vector<double> xs, ys;
    double width = 0;  // 0: filled
};

// A scalene triangle of about the given area about the picture's centre.
Shape TriangleOfArea(double area)
{
    const double s = std::sqrt(area / 0.4475);  // (0,0), (1,0.3), (0.35,1) has area 0.4475
    return {{300.3 - 0.45 * s, 300.3 + 0.55 * s, 300.3 - 0.1 * s}, {300.6 - 0.43 * s, 300.6 - 0.13 * s, 300.6 + 0.57 * s}};
}

// Sixteen points at radius 100, sixteen between them at 50.
Shape Star()
{
    Shape s;
    for (int i = 0; i < 32; ++i) {
        const double r = i % 2 ? 50 : 100, a = i * M_PI / 16;
        s.xs.push_back(300.3 + r * std::cos(a));
        s.ys.push_back(300.6 + r * std::sin(a));
    }
    return s;
}

// Fifty segments of 20 to 60 pixels turning by up to 120 degrees, kept
// within the picture.
Shape Polyline(double width)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> turn(-2.1, 2.1), length(20, 60);
    Shape s{{300.3}, {300.6}, width};
    double a = 0;
    while (s.xs.size() < 51) {
        a += turn(rng);
        const double l = length(rng), x = s.xs.back() + l * std::cos(a), y = s.ys.back() + l * std::sin(a);
        if (x < 20 || x > kSide - 20 || y < 20 || y > kSide - 20) continue;
        s.xs.push_back(x);
        s.ys.push_back(y);
    }
    return s;
}

void Draw(const CView& view, const Shape& s, CColor color)
{
    CPoint points[64];
    for (size_t i = 0; i < s.xs.size(); ++i) points[i] = {SubPixel(s.xs[i]), SubPixel(s.ys[i])};
    const std::span<const CPoint> list(points, s.xs.size());
    if (s.width == 0 && list.size() == 3) {
        FillTriangleSmooth(view, list[0].x, list[0].y, list[1].x, list[1].y, list[2].x, list[2].y, color);
    } else if (s.width == 0) {
        FillPolygonSmooth(view, list, color);
    } else {
        const CStroke stroke{SubPixel(s.width), LineCap::Round, LineJoin::Round, 4.0};
        DrawPolylineSmooth(view, list, stroke, color);
    }
}

void BM_Shape(benchmark::State& state, const Shape& s, CColor color)
{
    const CView view(Target());
    for (auto _ : state) {
        Draw(view, s, color);
        benchmark::ClobberMemory();
    }
}

// The runs the shape writes: offset and length in pixels.
struct Run {
    size_t offset, count;
};

void BM_Memset(benchmark::State& state, const Shape& s)
{
    CImage probe{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, kPaper)};
    Draw(CView(probe), s, CColor(255, 255, 255, 255));
    std::vector<Run> runs;
    size_t pixels = 0;
    for (size_t i = 0; i < probe.pixels.size();) {
        if (probe.pixels[i] == kPaper) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < probe.pixels.size() && probe.pixels[j] != kPaper && j % kSide != 0) ++j;
        runs.push_back({i, j - i});
        pixels += j - i;
        i = j;
    }
    CColor* target = Target().pixels.data();
    for (auto _ : state) {
        for (const Run& r : runs) std::memset(static_cast<void*>(target + r.offset), 0x5A, r.count * sizeof(CColor));
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(pixels);
}

#ifdef LUMORB_BENCH_CAIRO
// cairo on the target's pixels, the sixteenth's centre offset as ours.
struct CCairo {
    cairo_surface_t* surface;
    cairo_t* cr;
    explicit CCairo(CColor color)
    {
        CImage& target = Target();
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
        cr = cairo_create(surface);
        cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0, color.A() / 255.0);
    }
    ~CCairo()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void BM_Cairo(benchmark::State& state, double radius, CColor color)
{
    CCairo c(color);
    for (auto _ : state) {
        cairo_new_path(c.cr);
        cairo_arc(c.cr, PeerCentre(kDiscX), PeerCentre(kDiscY), radius, 0, 6.283185307179586);
        cairo_fill(c.cr);
        cairo_surface_flush(c.surface);
        benchmark::ClobberMemory();
    }
}

void BM_CairoShape(benchmark::State& state, const Shape& s, CColor color)
{
    CCairo c(color);
    cairo_set_line_width(c.cr, s.width);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    for (auto _ : state) {
        cairo_new_path(c.cr);
        for (size_t i = 0; i < s.xs.size(); ++i) cairo_line_to(c.cr, s.xs[i], s.ys[i]);
        if (s.width == 0) {
            cairo_close_path(c.cr);
            cairo_fill(c.cr);
        } else {
            cairo_stroke(c.cr);
        }
        cairo_surface_flush(c.surface);
        benchmark::ClobberMemory();
    }
}
#endif

#ifdef LUMORB_BENCH_BLEND2D
// Blend2D's disc on the target's pixels (opaque, so its premultiplied
// format holds them unchanged), synchronous, one thread.
void BM_Blend2d(benchmark::State& state, double radius, CColor color)
{
    CImage& target = Target();
    BLImage image;
    image.create_from_data(kSide, kSide, BL_FORMAT_PRGB32, target.pixels.data(), kSide * 4);
    BLContext context(image);
    context.set_fill_style(BLRgba32(color.R(), color.G(), color.B(), color.A()));
    for (auto _ : state) {
        context.fill_circle(PeerCentre(kDiscX), PeerCentre(kDiscY), radius);
        context.flush(BL_CONTEXT_FLUSH_SYNC);
        benchmark::ClobberMemory();
    }
    context.end();
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto us = benchmark::kMicrosecond;
    const CColor opaque(255, 196, 64, 255), translucent(255, 196, 64, 128);
    benchmark::RegisterBenchmark("ref/aliased_disc", BM_Aliased, opaque, BlendMode::Replace)->Unit(us);
    benchmark::RegisterBenchmark("ref/aliased_disc_alpha", BM_Aliased, translucent, BlendMode::Alpha)->Unit(us);
    // Radius 100 as "disc", radius 16 as "disc16".
    for (const auto& [suffix, radius] : {std::pair<const char*, double>{"", 100}, {"16", 16}}) {
        const std::string disc = std::string("disc") + suffix;
        benchmark::RegisterBenchmark(("smooth/" + disc).c_str(), BM_Smooth, radius, opaque)->Unit(us);
        benchmark::RegisterBenchmark(("smooth/" + disc + "_alpha").c_str(), BM_Smooth, radius, translucent)->Unit(us);
#ifdef LUMORB_BENCH_CAIRO
        benchmark::RegisterBenchmark(("peer/cairo_" + disc).c_str(), BM_Cairo, radius, opaque)->Unit(us);
        benchmark::RegisterBenchmark(("peer/cairo_" + disc + "_alpha").c_str(), BM_Cairo, radius, translucent)->Unit(us);
#endif
#ifdef LUMORB_BENCH_BLEND2D
        benchmark::RegisterBenchmark(("peer/blend2d_" + disc).c_str(), BM_Blend2d, radius, opaque)->Unit(us);
        benchmark::RegisterBenchmark(("peer/blend2d_" + disc + "_alpha").c_str(), BM_Blend2d, radius, translucent)
            ->Unit(us);
#endif
    }
    benchmark::RegisterBenchmark("smooth/huge_disc_edge", BM_HugeDiscEdge, translucent)->Unit(us);
    const struct {
        const char* name;
        Shape shape;
    } shapes[] = {{"triangle1000", TriangleOfArea(1000)}, {"triangle20000", TriangleOfArea(20000)},
                  {"star100", Star()},                    {"polyline_w1", Polyline(1)},
                  {"polyline_w4", Polyline(4)}};
    for (const auto& s : shapes) {
        const std::string name = s.name;
        benchmark::RegisterBenchmark(("ref/memset_" + name).c_str(), BM_Memset, s.shape)->Unit(us);
        benchmark::RegisterBenchmark(("smooth/" + name).c_str(), BM_Shape, s.shape, opaque)->Unit(us);
        benchmark::RegisterBenchmark(("smooth/" + name + "_alpha").c_str(), BM_Shape, s.shape, translucent)->Unit(us);
#ifdef LUMORB_BENCH_CAIRO
        benchmark::RegisterBenchmark(("peer/cairo_" + name).c_str(), BM_CairoShape, s.shape, opaque)->Unit(us);
#endif
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
