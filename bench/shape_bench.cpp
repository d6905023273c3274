// Filled shapes on a 640 x 480 picture: discs of radius 4, 16 and 100,
// triangles of area about 50, 1,000 and 20,000 and a 16-point star of
// outer radius 16 and 100, each drawn at 32 places per round, opaque
// (Replace) and with alpha 128. Each is measured beside the pace it is
// judged by, in the same run (scripts/bench.sh turns the medians into
// ratios):
// - ref/memset_*: memset of exactly the runs the shape writes, recorded
//   once before the timing (the floor of any opaque fill);
// - ref/blend_*: as many pixels blended with alpha 128 in whole rows of the
//   picture (FillRect), the blend's cost without any shape.
// Where their development files were found, the peers on the same work:
// pixman (triangles and the star as triangles into an a1 mask, composited
// OVER with a solid colour; it has no discs), cairo with antialiasing off
// (arcs and lines, the non-zero rule) and SDL2_gfx through a software
// renderer on the same pixels, pixman's solid colour premultiplied once
// before the timing. Before the timing each peer's opaque pixels are
// compared with ours and the counts printed on stderr: pixman gives our
// pixels on these triangles and star; cairo differs at a few edge pixels
// (its disc is an arc of radius r + 1/2 about the pixel's centre);
// SDL2_gfx follows rules of its own (smaller discs, triangles and star
// larger by about a pixel along their edges).

#include "draw/Raster.h"
#include "draw/Shapes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#ifdef LUMORB_BENCH_PIXMAN
#include <pixman.h>
#endif
#ifdef LUMORB_BENCH_SDL2_GFX
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#endif
#ifdef LUMORB_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kPlaces = 32;
constexpr CColor kOpaque(230, 180, 40, 255), kHalf(230, 180, 40, 128);
constexpr CColor kPaper(20, 30, 40, 255);

CImage& Target()
{
    static CImage target{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * kHeight, kPaper)};
    return target;
}

// One shape of each kind about the origin, moved to each place.
struct Shape {
    enum Kind { Disc, Triangle, Star } kind;
    int32_t size;              // radius, or the star's outer radius
    std::vector<CPoint> points;  // the triangle's or star's corners about the origin
};

Shape Disc(int32_t radius) { return {Shape::Disc, radius, {}}; }

// A scalene triangle of about the given area.
Shape TriangleOfArea(double area)
{
    const double s = std::sqrt(area / 0.4475);  // (0,0), (1,0.3), (0.35,1) has area 0.4475
    auto p = [&](double x, double y) { return CPoint{int32_t(std::lround(x * s)), int32_t(std::lround(y * s))}; };
    return {Shape::Triangle, int32_t(std::ceil(s)), {p(-0.45, -0.43), p(0.55, -0.13), p(-0.1, 0.57)}};
}

// Sixteen points at the outer radius, sixteen between them at half of it.
Shape StarOf(int32_t radius)
{
    Shape s{Shape::Star, radius, {}};
    for (int i = 0; i < 32; ++i) {
        const double r = i % 2 ? radius / 2.0 : radius, a = i * M_PI / 16;
        s.points.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
    }
    return s;
}

// The places, the whole shape inside the picture at each.
std::vector<CPoint> Places(const Shape& s)
{
    std::mt19937 rng(3);
    const int32_t m = s.size + 2;
    std::uniform_int_distribution<int32_t> x(m, kWidth - 1 - m), y(m, kHeight - 1 - m);
    std::vector<CPoint> places;
    for (int i = 0; i < kPlaces; ++i) places.push_back({x(rng), y(rng)});
    return places;
}

void Draw(const CView& view, const Shape& s, CPoint at, CColor color, BlendMode mode)
{
    switch (s.kind) {
    case Shape::Disc: FillCircle(view, at.x, at.y, s.size, color, mode); return;
    case Shape::Triangle: {
        const CPoint* p = s.points.data();
        FillTriangle(view, at.x + p[0].x, at.y + p[0].y, at.x + p[1].x, at.y + p[1].y, at.x + p[2].x, at.y + p[2].y,
                     color, mode);
        return;
    }
    case Shape::Star: {
        CPoint moved[32];
        for (size_t i = 0; i < s.points.size(); ++i) moved[i] = {at.x + s.points[i].x, at.y + s.points[i].y};
        FillPolygon(view, std::span<const CPoint>(moved, s.points.size()), color, mode);
        return;
    }
    }
}

// The pixels a drawing changed on a picture of one colour.
std::vector<uint8_t> Changed(const std::function<void(CImage&)>& draw)
{
    CImage probe{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * kHeight, kPaper)};
    draw(probe);
    std::vector<uint8_t> m(probe.pixels.size());
    for (size_t i = 0; i < m.size(); ++i) m[i] = probe.pixels[i] != kPaper;
    return m;
}

// The runs one shape at one place writes: offset and length in pixels.
struct Run {
    size_t offset, count;
};

std::vector<Run> RunsOf(const Shape& s)
{
    std::vector<Run> runs;
    for (const CPoint at : Places(s)) {
        const std::vector<uint8_t> m =
            Changed([&](CImage& probe) { Draw(CView(probe), s, at, kOpaque, BlendMode::Replace); });
        for (size_t i = 0; i < m.size();) {
            if (!m[i]) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < m.size() && m[j] && (j == i || j % kWidth != 0)) ++j;
            runs.push_back({i, j - i});
            i = j;
        }
    }
    return runs;
}

size_t PixelsOf(const std::vector<Run>& runs)
{
    size_t n = 0;
    for (const Run& r : runs) n += r.count;
    return n;
}

void BM_Shape(benchmark::State& state, const Shape& s, CColor color, BlendMode mode)
{
    const CView view(Target());
    const std::vector<CPoint> places = Places(s);
    for (auto _ : state) {
        for (const CPoint at : places) Draw(view, s, at, color, mode);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(PixelsOf(RunsOf(s)));
}

void BM_Memset(benchmark::State& state, const Shape& s)
{
    const std::vector<Run> runs = RunsOf(s);
    CColor* pixels = Target().pixels.data();
    for (auto _ : state) {
        for (const Run& r : runs) std::memset(static_cast<void*>(pixels + r.offset), 0x5A, r.count * sizeof(CColor));
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(PixelsOf(runs));
}

void BM_Blend(benchmark::State& state, const Shape& s)
{
    const size_t n = PixelsOf(RunsOf(s));
    const CView view(Target());
    // The 32 shapes can hold more pixels than the picture: whole pictures
    // first, then the rows of the rest.
    const size_t picture = size_t(kWidth) * kHeight;
    const int32_t rows = int32_t(n % picture / kWidth), rest = int32_t(n % kWidth);
    for (auto _ : state) {
        for (size_t k = 0; k < n / picture; ++k) FillRect(view, 0, 0, kWidth, kHeight, kHalf, BlendMode::Alpha);
        FillRect(view, 0, 0, kWidth, rows, kHalf, BlendMode::Alpha);
        FillRect(view, 0, rows, rest, rows + 1, kHalf, BlendMode::Alpha);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(n);
}

// The peers, each set up once on the target's pixels and then drawing the
// shape at each place; opaque and alpha 128 as ours.

struct Peer {
    virtual ~Peer() = default;
    virtual bool Has(const Shape&) const { return true; }
    // Readies the colour (outside the timing).
    virtual void Prepare(CColor) {}
    virtual void Draw(const Shape& s, CPoint at, CColor color) = 0;
};

#ifdef LUMORB_BENCH_PIXMAN
struct PixmanPeer : Peer {
    pixman_image_t* dst;
    explicit PixmanPeer(CImage& target)
        : dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                       reinterpret_cast<uint32_t*>(target.pixels.data()), kWidth * 4))
    {
    }
    ~PixmanPeer() override
    {
        if (src != nullptr) pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    bool Has(const Shape& s) const override { return s.kind != Shape::Disc; }
    // The solid source, premultiplied, in pixman's 16-bit channels.
    void Prepare(CColor color) override
    {
        if (src != nullptr) pixman_image_unref(src);
        auto pm = [&](uint8_t c) { return uint16_t(c * color.A() / 255 * 257); };
        const pixman_color_t solid{pm(color.R()), pm(color.G()), pm(color.B()), uint16_t(color.A() * 257)};
        src = pixman_image_create_solid_fill(&solid);
    }
    void Draw(const Shape& s, CPoint at, CColor) override
    {
        pixman_triangle_t tris[32];
        int n = 0;
        auto fixed = [](int32_t v) { return pixman_int_to_fixed(v); };
        if (s.kind == Shape::Triangle) {
            const CPoint* p = s.points.data();
            tris[n++] = {{fixed(at.x + p[0].x), fixed(at.y + p[0].y)},
                         {fixed(at.x + p[1].x), fixed(at.y + p[1].y)},
                         {fixed(at.x + p[2].x), fixed(at.y + p[2].y)}};
        } else {  // the star as a fan about its centre
            for (size_t i = 0; i < s.points.size(); ++i) {
                const CPoint p = s.points[i], q = s.points[(i + 1) % s.points.size()];
                tris[n++] = {{fixed(at.x), fixed(at.y)},
                             {fixed(at.x + p.x), fixed(at.y + p.y)},
                             {fixed(at.x + q.x), fixed(at.y + q.y)}};
            }
        }
        pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a1, 0, 0, 0, 0, n, tris);
    }
    pixman_image_t* src = nullptr;
};
#endif

#ifdef LUMORB_BENCH_CAIRO
struct CairoPeer : Peer {
    cairo_surface_t* surface;
    cairo_t* cr;
    explicit CairoPeer(CImage& target)
        : surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4)),
          cr(cairo_create(surface))
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~CairoPeer() override
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Draw(const Shape& s, CPoint at, CColor color) override
    {
        cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0, color.A() / 255.0);
        cairo_new_path(cr);
        if (s.kind == Shape::Disc) {
            // Our disc's pixel (cx, cy) has its centre at cx + 1/2.
            cairo_arc(cr, at.x + 0.5, at.y + 0.5, s.size + 0.5, 0, 2 * M_PI);
        } else {
            for (const CPoint p : s.points) cairo_line_to(cr, at.x + p.x, at.y + p.y);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_surface_flush(surface);
    }
};
#endif

#ifdef LUMORB_BENCH_SDL2_GFX
struct Sdl2GfxPeer : Peer {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    explicit Sdl2GfxPeer(CImage& target)
        : surface(SDL_CreateRGBSurfaceWithFormatFrom(target.pixels.data(), kWidth, kHeight, 32, kWidth * 4,
                                                     SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface))
    {
    }
    ~Sdl2GfxPeer() override
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw(const Shape& s, CPoint at, CColor color) override
    {
        const uint8_t r = color.R(), g = color.G(), b = color.B(), a = color.A();
        if (s.kind == Shape::Disc) {
            filledCircleRGBA(renderer, Sint16(at.x), Sint16(at.y), Sint16(s.size), r, g, b, a);
        } else if (s.kind == Shape::Triangle) {
            const CPoint* p = s.points.data();
            filledTrigonRGBA(renderer, Sint16(at.x + p[0].x), Sint16(at.y + p[0].y), Sint16(at.x + p[1].x),
                             Sint16(at.y + p[1].y), Sint16(at.x + p[2].x), Sint16(at.y + p[2].y), r, g, b, a);
        } else {
            Sint16 vx[32], vy[32];
            for (size_t i = 0; i < s.points.size(); ++i) {
                vx[i] = Sint16(at.x + s.points[i].x);
                vy[i] = Sint16(at.y + s.points[i].y);
            }
            filledPolygonRGBA(renderer, vx, vy, int(s.points.size()), r, g, b, a);
        }
    }
};
#endif

template <typename P>
void BM_Peer(benchmark::State& state, const Shape& s, CColor color)
{
    P peer(Target());
    peer.Prepare(color);
    const std::vector<CPoint> places = Places(s);
    for (auto _ : state) {
        for (const CPoint at : places) peer.Draw(s, at, color);
        benchmark::ClobberMemory();
    }
}

// How many pixels a peer's opaque shape sets, and in how many it differs
// from ours, at the first place.
template <typename P>
void ComparePixels(const char* peerName, const std::string& shapeName, const Shape& s)
{
    const CPoint at = Places(s)[0];
    const std::vector<uint8_t> ours =
        Changed([&](CImage& probe) { Draw(CView(probe), s, at, kOpaque, BlendMode::Replace); });
    const std::vector<uint8_t> theirs = Changed([&](CImage& probe) {
        P peer(probe);
        peer.Prepare(kOpaque);
        peer.Draw(s, at, kOpaque);
    });
    size_t n = 0, mine = 0, differ = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        n += theirs[i];
        mine += ours[i];
        differ += ours[i] != theirs[i];
    }
    std::fprintf(stderr, "%-8s %-14s ours %6zu pixels, theirs %6zu, differing %4zu\n", peerName, shapeName.c_str(),
                 mine, n, differ);
}

template <typename P>
void RegisterPeer(const char* name, const std::string& shapeName, const Shape& s)
{
    P probe(Target());
    if (!probe.Has(s)) return;
    ComparePixels<P>(name, shapeName, s);
    const auto us = benchmark::kMicrosecond;
    benchmark::RegisterBenchmark(("peer/" + std::string(name) + "_" + shapeName).c_str(), BM_Peer<P>, s, kOpaque)
        ->Unit(us);
    benchmark::RegisterBenchmark(("peer/" + std::string(name) + "_" + shapeName + "_alpha").c_str(), BM_Peer<P>, s,
                                 kHalf)
        ->Unit(us);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto us = benchmark::kMicrosecond;
    static const std::pair<std::string, Shape> shapes[] = {
        {"disc4", Disc(4)},
        {"disc16", Disc(16)},
        {"disc100", Disc(100)},
        {"triangle50", TriangleOfArea(50)},
        {"triangle1000", TriangleOfArea(1000)},
        {"triangle20000", TriangleOfArea(20000)},
        {"star16", StarOf(16)},
        {"star100", StarOf(100)},
    };
    for (const auto& [name, s] : shapes) {
        benchmark::RegisterBenchmark(("ref/memset_" + name).c_str(), BM_Memset, s)->Unit(us);
        benchmark::RegisterBenchmark(("ref/blend_" + name).c_str(), BM_Blend, s)->Unit(us);
        benchmark::RegisterBenchmark(("shape/" + name).c_str(), BM_Shape, s, kOpaque, BlendMode::Replace)->Unit(us);
        benchmark::RegisterBenchmark(("shape/" + name + "_alpha").c_str(), BM_Shape, s, kHalf, BlendMode::Alpha)
            ->Unit(us);
#ifdef LUMORB_BENCH_PIXMAN
        RegisterPeer<PixmanPeer>("pixman", name, s);
#endif
#ifdef LUMORB_BENCH_CAIRO
        RegisterPeer<CairoPeer>("cairo", name, s);
#endif
#ifdef LUMORB_BENCH_SDL2_GFX
        RegisterPeer<Sdl2GfxPeer>("sdl2_gfx", name, s);
#endif
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
