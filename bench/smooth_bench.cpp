// Anti-aliased shapes on a 640 x 480 ARGB picture, one shape a round at a
// sub-pixel place, opaque and with alpha 128: discs of radius 16 and 100,
// triangles of area 1,000 and 20,000, a 16-point star of outer radius 100,
// regular convex polygons of 6 corners at radius 16 and 12 at radius 100
// and polylines of 50 segments, 1 and 4 pixels wide with round joins and
// caps (SmoothShapes.h, shared with bench/smooth_time, which times them
// in the browser). Each is timed beside, in the same run (scripts/bench.sh
// turns the medians into ratios):
// - ref/memset_*: memset of exactly the runs our opaque shape writes,
//   recorded once before the timing (the floor of any fill of those
//   pixels);
// - ref/aliased_disc100*: the aliased disc of radius 100 (Shapes.h);
// and smooth/huge_disc_edge, the top of a disc of radius 2^26 pixels
// crossing the picture, against no reference (its work is that of the
// visible rows alone).
// - the peers on the same work, where their development files were found:
//   Blend2D (where a prefix holding it was given to CMake), AGG, cairo and
//   pixman, each drawing onto the same pixels with its own anti-aliasing,
//   the non-zero rule and round joins and caps. pixman has no circles and
//   no strokes: its discs are fans of triangles whose chords stray at most
//   1/8 pixel from the circle, its star and convex polygons fans about the
//   centre, all into one a8 mask per call (pixman_composite_triangles),
//   composited OVER; it has no polylines.
// The peers are given our geometry: the polygons' points as we round them
// to sixteenths, the discs' centres at our fine pixel's centre. Before the
// timing each peer's opaque picture is compared with ours and the largest
// and mean channel difference printed on stderr, over the pixels either
// changed (coverage rules and rounding differ by design).

#include "SmoothShapes.h"
#include "draw/Shapes.h"
#include "draw/Smooth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef LUMORB_BENCH_PIXMAN
#include <pixman.h>
#endif
#ifdef LUMORB_BENCH_CAIRO
#include <cairo.h>
#endif
#ifdef LUMORB_BENCH_AGG
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#endif
#ifdef LUMORB_BENCH_BLEND2D
#if __has_include(<blend2d/blend2d.h>)
#include <blend2d/blend2d.h>  // installed since 0.20
#else
#include <blend2d.h>
#endif
#endif

namespace {

CImage& Target()
{
    static CImage target = Paper();
    return target;
}

void BM_Ours(benchmark::State& state, const CSmoothShape* s, CColor color)
{
    const CView view(Target());
    for (auto _ : state) {
        DrawOurs(view, *s, color);
        benchmark::ClobberMemory();
    }
}

void BM_Aliased(benchmark::State& state, CColor color, BlendMode mode)
{
    const CView view(Target());
    for (auto _ : state) {
        FillCircle(view, 320, 240, 100, color, mode);
        benchmark::ClobberMemory();
    }
}

// The top of a disc of radius 2^30 sixteenths (2^26 pixels) crossing the
// picture at row 200.
void BM_HugeDiscEdge(benchmark::State& state, CColor color)
{
    const CView view(Target());
    constexpr int32_t kRadius = 1 << 30;
    for (auto _ : state) {
        FillCircleSmooth(view, SubPixel(kWidth / 2), kRadius + SubPixel(200), kRadius, color);
        benchmark::ClobberMemory();
    }
}

void BM_Memset(benchmark::State& state, const CSmoothShape* s)
{
    const std::vector<CRun> runs = WrittenRuns(*s);
    size_t pixels = 0;
    for (const CRun& r : runs) pixels += r.count;
    CColor* target = Target().pixels.data();
    for (auto _ : state) {
        for (const CRun& r : runs) std::memset(static_cast<void*>(target + r.offset), 0x5A, r.count * sizeof(CColor));
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(pixels);
}

// A peer bound to a picture. Prepare() readies what the peer keeps between
// calls for a colour (outside the timing); Draw() draws one shape.
struct CPeer {
    virtual ~CPeer() = default;
    virtual void Prepare(CColor) {}
    virtual void Draw(const CSmoothShape& s, CColor color) = 0;
};

#ifdef LUMORB_BENCH_BLEND2D
// Blend2D's context on the picture (PRGB32: our opaque paper's words as
// they are), synchronous (one thread, the JIT pipelines where built).
class CBlend2dPeer : public CPeer {
public:
    explicit CBlend2dPeer(CImage& target)
    {
        image_.create_from_data(target.width, target.height, BL_FORMAT_PRGB32, target.pixels.data(),
                                target.width * 4);
        context_.begin(image_);
        context_.set_stroke_caps(BL_STROKE_CAP_ROUND);
        context_.set_stroke_join(BL_STROKE_JOIN_ROUND);
    }
    ~CBlend2dPeer() override { context_.end(); }
    void Draw(const CSmoothShape& s, CColor color) override
    {
        const BLRgba32 rgba(color.packed);
        BLPoint points[64];
        for (size_t i = 0; i < s.xs.size(); ++i) points[i] = BLPoint(s.xs[i], s.ys[i]);
        switch (s.kind) {
        case CSmoothShape::Disc: context_.fill_circle(s.xs[0], s.ys[0], s.radius, rgba); break;
        case CSmoothShape::Polygon:
            if (s.xs.size() == 3) {
                context_.fill_triangle(s.xs[0], s.ys[0], s.xs[1], s.ys[1], s.xs[2], s.ys[2], rgba);
            } else {
                context_.fill_polygon(points, s.xs.size(), rgba);
            }
            break;
        case CSmoothShape::Polyline:
            context_.set_stroke_width(s.width);
            context_.stroke_polyline(points, s.xs.size(), rgba);
            break;
        }
        context_.flush(BL_CONTEXT_FLUSH_SYNC);
    }

private:
    BLImage image_;
    BLContext context_;
};
#endif

#ifdef LUMORB_BENCH_AGG
// AGG's scanline rasterizer (non-zero, no gamma) and solid renderer onto a
// premultiplied BGRA picture (our ARGB words' bytes in memory): its ellipse
// (the default step count), the polygon's points and conv_stroke's round
// joins and caps.
class CAggPeer : public CPeer {
public:
    using Format = agg::pixfmt_bgra32_pre;
    using Base = agg::renderer_base<Format>;

    explicit CAggPeer(CImage& target)
        : buffer_(reinterpret_cast<agg::int8u*>(target.pixels.data()), unsigned(target.width),
                  unsigned(target.height), target.width * 4),
          format_(buffer_), base_(format_), solid_(base_)
    {
    }
    void Draw(const CSmoothShape& s, CColor color) override
    {
        rasterizer_.reset();
        switch (s.kind) {
        case CSmoothShape::Disc: {
            agg::ellipse e(s.xs[0], s.ys[0], s.radius, s.radius);
            rasterizer_.add_path(e);
            break;
        }
        case CSmoothShape::Polygon:
            rasterizer_.move_to_d(s.xs[0], s.ys[0]);
            for (size_t i = 1; i < s.xs.size(); ++i) rasterizer_.line_to_d(s.xs[i], s.ys[i]);
            rasterizer_.close_polygon();
            break;
        case CSmoothShape::Polyline: {
            path_.remove_all();
            path_.move_to(s.xs[0], s.ys[0]);
            for (size_t i = 1; i < s.xs.size(); ++i) path_.line_to(s.xs[i], s.ys[i]);
            agg::conv_stroke<agg::path_storage> stroke(path_);
            stroke.width(s.width);
            stroke.line_join(agg::round_join);
            stroke.line_cap(agg::round_cap);
            rasterizer_.add_path(stroke);
            break;
        }
        }
        solid_.color(agg::rgba8(color.R(), color.G(), color.B(), color.A()).premultiply());
        agg::render_scanlines(rasterizer_, scanline_, solid_);
    }

private:
    agg::rendering_buffer buffer_;
    Format format_;
    Base base_;
    agg::renderer_scanline_aa_solid<Base> solid_;
    agg::rasterizer_scanline_aa<> rasterizer_;
    agg::scanline_p8 scanline_;
    agg::path_storage path_;
};
#endif

#ifdef LUMORB_BENCH_CAIRO
// cairo's default antialiasing on the picture's pixels.
class CCairoPeer : public CPeer {
public:
    explicit CCairoPeer(CImage& target)
        : surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                       CAIRO_FORMAT_ARGB32, target.width, target.height,
                                                       target.width * 4)),
          cr_(cairo_create(surface_))
    {
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    }
    ~CCairoPeer() override
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    void Draw(const CSmoothShape& s, CColor color) override
    {
        cairo_set_source_rgba(cr_, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0, color.A() / 255.0);
        cairo_new_path(cr_);
        switch (s.kind) {
        case CSmoothShape::Disc:
            cairo_arc(cr_, s.xs[0], s.ys[0], s.radius, 0, 2 * M_PI);
            cairo_fill(cr_);
            break;
        case CSmoothShape::Polygon:
            for (size_t i = 0; i < s.xs.size(); ++i) cairo_line_to(cr_, s.xs[i], s.ys[i]);
            cairo_close_path(cr_);
            cairo_fill(cr_);
            break;
        case CSmoothShape::Polyline:
            for (size_t i = 0; i < s.xs.size(); ++i) cairo_line_to(cr_, s.xs[i], s.ys[i]);
            cairo_set_line_width(cr_, s.width);
            cairo_stroke(cr_);
            break;
        }
        cairo_surface_flush(surface_);
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};
#endif

#ifdef LUMORB_BENCH_PIXMAN
// pixman's triangles into an a8 mask, composited OVER with a solid colour
// (premultiplied in its 16-bit channels, made once per colour).
class CPixmanPeer : public CPeer {
public:
    explicit CPixmanPeer(CImage& target)
        : dst_(pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height,
                                        reinterpret_cast<uint32_t*>(target.pixels.data()), target.width * 4))
    {
    }
    ~CPixmanPeer() override
    {
        if (src_ != nullptr) pixman_image_unref(src_);
        pixman_image_unref(dst_);
    }
    void Prepare(CColor color) override
    {
        if (src_ != nullptr) pixman_image_unref(src_);
        auto pm = [&](uint8_t c) { return uint16_t(c * color.A() / 255 * 257); };
        const pixman_color_t solid{pm(color.R()), pm(color.G()), pm(color.B()), uint16_t(color.A() * 257)};
        src_ = pixman_image_create_solid_fill(&solid);
    }
    void Draw(const CSmoothShape& s, CColor) override
    {
        auto point = [](double x, double y) {
            return pixman_point_fixed_t{pixman_double_to_fixed(x), pixman_double_to_fixed(y)};
        };
        std::vector<pixman_triangle_t>& tris = triangles_;
        tris.clear();
        if (s.kind == CSmoothShape::Disc) {
            // n sides whose chords come within r (1 - cos(pi / n)) <= 1/8 of the circle.
            const int n = std::max(8, int(std::ceil(M_PI / std::acos(1 - 0.125 / s.radius))));
            const pixman_point_fixed_t c = point(s.xs[0], s.ys[0]);
            for (int i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
                tris.push_back({c, point(s.xs[0] + s.radius * std::cos(a), s.ys[0] + s.radius * std::sin(a)),
                                point(s.xs[0] + s.radius * std::cos(b), s.ys[0] + s.radius * std::sin(b))});
            }
        } else if (s.xs.size() == 3) {
            tris.push_back({point(s.xs[0], s.ys[0]), point(s.xs[1], s.ys[1]), point(s.xs[2], s.ys[2])});
        } else {  // the star or a convex polygon as a fan about the mean of its points, its centre
            double cx = 0, cy = 0;
            for (size_t i = 0; i < s.xs.size(); ++i) {
                cx += s.xs[i] / double(s.xs.size());
                cy += s.ys[i] / double(s.xs.size());
            }
            const pixman_point_fixed_t c = point(cx, cy);
            for (size_t i = 0; i < s.xs.size(); ++i) {
                const size_t j = (i + 1) % s.xs.size();
                tris.push_back({c, point(s.xs[i], s.ys[i]), point(s.xs[j], s.ys[j])});
            }
        }
        pixman_composite_triangles(PIXMAN_OP_OVER, src_, dst_, PIXMAN_a8, 0, 0, 0, 0, int(tris.size()), tris.data());
    }

private:
    pixman_image_t* dst_;
    pixman_image_t* src_ = nullptr;
    std::vector<pixman_triangle_t> triangles_;
};
#endif

template <class Peer>
std::unique_ptr<CPeer> Make(CImage& target)
{
    return std::make_unique<Peer>(target);
}

struct CPeerKind {
    const char* name;
    std::unique_ptr<CPeer> (*make)(CImage& target);
    bool strokes;  // draws polylines
};

const std::vector<CPeerKind>& Peers()
{
    static const std::vector<CPeerKind> peers = {
#ifdef LUMORB_BENCH_BLEND2D
        {"blend2d", Make<CBlend2dPeer>, true},
#endif
#ifdef LUMORB_BENCH_AGG
        {"agg", Make<CAggPeer>, true},
#endif
#ifdef LUMORB_BENCH_CAIRO
        {"cairo", Make<CCairoPeer>, true},
#endif
#ifdef LUMORB_BENCH_PIXMAN
        {"pixman", Make<CPixmanPeer>, false},
#endif
    };
    return peers;
}

bool Draws(const CPeerKind& kind, const CSmoothShape& s) { return kind.strokes || s.kind != CSmoothShape::Polyline; }

// The largest and mean difference of the colour channels between our
// opaque shape and the peer's, over the pixels either changed.
void CheckPeer(const CPeerKind& kind, const std::string& name, const CSmoothShape& s)
{
    CImage ours = Paper(), theirs = Paper();
    DrawOurs(CView(ours), s, kOpaque);
    {
        const std::unique_ptr<CPeer> peer = kind.make(theirs);
        peer->Prepare(kOpaque);
        peer->Draw(s, kOpaque);
    }
    int largest = 0;
    int64_t total = 0, channels = 0, pixels = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        const CColor a = ours.pixels[i], b = theirs.pixels[i];
        if (a == kPaper && b == kPaper) continue;
        ++pixels;
        for (const int shift : {0, 8, 16}) {
            const int d = std::abs(int(a.packed >> shift & 255) - int(b.packed >> shift & 255));
            largest = std::max(largest, d);
            total += d;
            ++channels;
        }
    }
    std::fprintf(stderr, "%-8s %-14s largest channel difference %3d, mean %.3f over %lld pixels\n", kind.name,
                 name.c_str(), largest, channels ? double(total) / double(channels) : 0.0,
                 static_cast<long long>(pixels));
}

void BM_Peer(benchmark::State& state, CPeerKind kind, const CSmoothShape* s, CColor color)
{
    const std::unique_ptr<CPeer> peer = kind.make(Target());
    peer->Prepare(color);
    for (auto _ : state) {
        peer->Draw(*s, color);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto us = benchmark::kMicrosecond;
    benchmark::RegisterBenchmark("ref/aliased_disc100", BM_Aliased, kOpaque, BlendMode::Replace)->Unit(us);
    benchmark::RegisterBenchmark("ref/aliased_disc100_alpha", BM_Aliased, kHalf, BlendMode::Alpha)->Unit(us);
    for (const CNamedShape& s : SmoothShapes()) {
        const std::string name = s.name;
        benchmark::RegisterBenchmark(("ref/memset_" + name).c_str(), BM_Memset, &s.shape)->Unit(us);
        benchmark::RegisterBenchmark(("smooth/" + name).c_str(), BM_Ours, &s.shape, kOpaque)->Unit(us);
        benchmark::RegisterBenchmark(("smooth/" + name + "_alpha").c_str(), BM_Ours, &s.shape, kHalf)->Unit(us);
        for (const CPeerKind& kind : Peers()) {
            if (!Draws(kind, s.shape)) continue;
            CheckPeer(kind, name, s.shape);
            const std::string peer = "peer/" + std::string(kind.name) + "_" + name;
            benchmark::RegisterBenchmark(peer.c_str(), BM_Peer, kind, &s.shape, kOpaque)->Unit(us);
            benchmark::RegisterBenchmark((peer + "_alpha").c_str(), BM_Peer, kind, &s.shape, kHalf)->Unit(us);
        }
    }
    benchmark::RegisterBenchmark("smooth/huge_disc_edge", BM_HugeDiscEdge, kHalf)->Unit(us);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
