// Transformed blits into a 600 x 600 picture: a 256 x 256 sprite turned by
// 0.6 radians and scaled by 1.25 (nearest and bilinear), and a 200 x 200
// sprite scaled 3 times (pixel art, nearest), each beside memcpy of as many
// bytes as it writes, which sets the pace (scripts/bench.sh turns the
// medians into ratios). The turned nearest sprite is also timed against
// its gather floor: the same scattered loads and stores (each written
// pixel from its source pixel, the offsets listed before the timing) with
// no arithmetic.
//
// Then the peers on the same work: 256 x 256 sprites of random colours
// turned by 30 degrees about the picture's centre and put over it (Alpha;
// the peers OVER with the sprite premultiplied before the timing), one
// with a soft edge (a disc whose alpha falls from 255 to 0 over its last
// 4 pixels), one with a wide alpha ramp (alpha = column), bilinear, and
// the soft one nearest. Where their development files were found: pixman,
// cairo and AGG, and Blend2D where a prefix holding it was given to CMake.
// Before the timing each peer's picture is compared with ours and the
// largest and mean channel difference printed on stderr (over the pixels
// either changed; edge rules and rounding differ by design). SDL2_gfx's
// rotozoomSurface, which makes a new surface each call, is timed on the
// first sprite.

#include "draw/Transform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef LUMORB_BENCH_PIXMAN
#include <pixman.h>
#endif
#ifdef LUMORB_BENCH_SDL2_GFX
#include <SDL2_rotozoom.h>
#endif
#ifdef LUMORB_BENCH_CAIRO
#include <cairo.h>
#endif
#ifdef LUMORB_BENCH_AGG
#include <agg_image_accessors.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#endif
#ifdef LUMORB_BENCH_BLEND2D
#if __has_include(<blend2d/blend2d.h>)
#include <blend2d/blend2d.h>  // installed since 0.20
#else
#include <blend2d.h>
#endif
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kSide = 600;
constexpr double kAngle = 0.6, kScale = 1.25;

CImage& Target()
{
    static CImage target{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, CColor(20, 30, 40, 255))};
    return target;
}

// An opaque sprite of random colours.
CImage Sprite(int32_t side)
{
    CImage image{side, side, std::vector<CColor>(size_t(side) * side)};
    std::mt19937 rng(2);
    for (CColor& c : image.pixels) c = CColor(rng() | 0xFF000000u);
    return image;
}

const CImage& Sprite256()
{
    static const CImage sprite = Sprite(256);
    return sprite;
}

// The turned sprite's map: its centre on the picture's.
CAffineMap Turned() { return PlaceSprite(kSide / 2.0, kSide / 2.0, 128, 128, kScale, kScale, kAngle); }

// How many pixels a blit writes: those changed on a picture of a colour
// the opaque sprite does not hold.
int64_t PixelsWritten(const CImage& sprite, const CAffineMap& map, Sampling sampling)
{
    CImage probe{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, CColor(0x00123456u))};
    BlitTransformed(CView(probe), sprite, map, {.mode = BlendMode::Replace, .sampling = sampling});
    int64_t n = 0;
    for (const CColor c : probe.pixels) n += c != CColor(0x00123456u);
    return n;
}

void BM_Memcpy(benchmark::State& state, const CImage& sprite, CAffineMap map, Sampling sampling)
{
    const size_t bytes = size_t(PixelsWritten(sprite, map, sampling)) * sizeof(CColor);
    std::vector<CColor> from(bytes / sizeof(CColor), CColor(1, 2, 3, 255));
    CImage& target = Target();
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(target.pixels.data()), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(bytes / sizeof(CColor));
}

void BM_Transformed(benchmark::State& state, const CImage& sprite, CAffineMap map, Sampling sampling)
{
    const CView view(Target());
    for (auto _ : state) {
        BlitTransformed(view, sprite, map, {.mode = BlendMode::Replace, .sampling = sampling});
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(PixelsWritten(sprite, map, sampling));
}

// The gather floor of a blit: for each row it writes, the picture offset
// of its first pixel and the source offset of each pixel, recorded from
// the blit itself (Replace of a sprite whose pixels hold their own
// offsets, onto a picture of a value no such pixel has).
struct CGather {
    struct Run {
        size_t at;
        std::vector<int32_t> from;
    };
    std::vector<Run> runs;
};

CGather GatherOf(const CImage& sprite, const CAffineMap& map)
{
    CImage offsets{sprite.width, sprite.height, std::vector<CColor>(sprite.pixels.size())};
    for (size_t i = 0; i < offsets.pixels.size(); ++i) offsets.pixels[i] = CColor(uint32_t(i) | 0xFF000000u);
    CImage probe{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, CColor(0u))};
    BlitTransformed(CView(probe), offsets, map, {.mode = BlendMode::Replace, .sampling = Sampling::Nearest});
    CGather g;
    for (size_t i = 0; i < probe.pixels.size(); ++i) {
        if (probe.pixels[i].A() == 0) continue;
        if (g.runs.empty() || g.runs.back().at + g.runs.back().from.size() != i) g.runs.push_back({i, {}});
        g.runs.back().from.push_back(int32_t(probe.pixels[i].packed & 0x00FFFFFFu));
    }
    return g;
}

void BM_Gather(benchmark::State& state, const CImage& sprite, CAffineMap map)
{
    const CGather g = GatherOf(sprite, map);
    CImage& target = Target();
    int64_t pixels = 0;
    for (const CGather::Run& run : g.runs) pixels += int64_t(run.from.size());
    for (auto _ : state) {
        for (const CGather::Run& run : g.runs) {
            CColor* to = target.pixels.data() + run.at;
            const int32_t* from = run.from.data();
            for (size_t k = 0; k < run.from.size(); ++k) to[k] = sprite.pixels[size_t(from[k])];
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(pixels);
}

// The peers' sprites and turn.
constexpr double kTurn30 = M_PI / 6;
constexpr CColor kPaper(20, 30, 40, 255);

// Random colours; alpha 255 inside a disc of radius 124 about the centre,
// falling to 0 over its last 4 pixels.
CImage SoftSprite()
{
    CImage image = Sprite(256);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const double r = std::hypot(x + 0.5 - 128, y + 0.5 - 128);
            const uint32_t a = uint32_t(std::clamp((124 - r) * 64, 0.0, 255.0));
            CColor& c = image.pixels[size_t(y) * 256 + x];
            c = CColor((c.packed & 0x00FFFFFFu) | a << 24);
        }
    return image;
}

// Random colours, alpha equal to the column.
CImage RampSprite()
{
    CImage image = Sprite(256);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = CColor((image.pixels[i].packed & 0x00FFFFFFu) | uint32_t(i % 256) << 24);
    return image;
}

// A turn and scale about the picture's centre, the sprite's centre on it.
struct CPlacement {
    double angle, scale;
    CAffineMap Map() const { return PlaceSprite(kSide / 2.0, kSide / 2.0, 128, 128, scale, scale, angle); }
};

// What a peer is given: the sprite premultiplied (the peers' format; the
// colours are ARGB in native order like ours), the placement and filter.
struct CPeerWork {
    CImage premultiplied;
    CPlacement place;
    Sampling sampling;
};

CImage Premultiplied(const CImage& image)
{
    CImage p = image;
    for (CColor& c : p.pixels) {
        const uint32_t a = c.A();
        auto m = [a](uint32_t v) { return uint8_t((v * a + 127) / 255); };
        c = CColor(m(c.R()), m(c.G()), m(c.B()), uint8_t(a));
    }
    return p;
}

// A peer bound to a picture: Draw() puts the sprite over it once.
struct CPeer {
    virtual ~CPeer() = default;
    virtual void Draw() = 0;
};

#ifdef LUMORB_BENCH_PIXMAN
// pixman's transform through the inverse map, in its 16.16 format, its
// pixel centres at +1/2 like ours; samples outside the sprite transparent.
class CPixmanPeer : public CPeer {
public:
    CPixmanPeer(CImage& target, const CPeerWork& w) : sprite_(w.premultiplied)
    {
        src_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, reinterpret_cast<uint32_t*>(sprite_.pixels.data()),
                                        256 * 4);
        dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height,
                                        reinterpret_cast<uint32_t*>(target.pixels.data()), target.width * 4);
        const double c = std::cos(w.place.angle) / w.place.scale, s = std::sin(w.place.angle) / w.place.scale;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(c);
        t.matrix[0][1] = pixman_double_to_fixed(s);
        t.matrix[0][2] = pixman_double_to_fixed(128 - c * kSide / 2.0 - s * kSide / 2.0);
        t.matrix[1][0] = pixman_double_to_fixed(-s);
        t.matrix[1][1] = pixman_double_to_fixed(c);
        t.matrix[1][2] = pixman_double_to_fixed(128 + s * kSide / 2.0 - c * kSide / 2.0);
        pixman_image_set_transform(src_, &t);
        pixman_image_set_filter(src_, w.sampling == Sampling::Bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                nullptr, 0);
        pixman_image_set_repeat(src_, PIXMAN_REPEAT_NONE);
    }
    ~CPixmanPeer() override
    {
        pixman_image_unref(src_);
        pixman_image_unref(dst_);
    }
    void Draw() override { pixman_image_composite32(PIXMAN_OP_OVER, src_, nullptr, dst_, 0, 0, 0, 0, 0, 0, kSide, kSide); }

private:
    CImage sprite_;
    pixman_image_t* src_;
    pixman_image_t* dst_;
};
#endif

#ifdef LUMORB_BENCH_CAIRO
// cairo's paint of the sprite as a turned source: bilinear as its GOOD
// default does when scaling up, or NEAREST.
class CCairoPeer : public CPeer {
public:
    CCairoPeer(CImage& target, const CPeerWork& w) : sprite_(w.premultiplied), work_(w)
    {
        src_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(sprite_.pixels.data()),
                                                   CAIRO_FORMAT_ARGB32, 256, 256, 256 * 4);
        dst_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                   CAIRO_FORMAT_ARGB32, target.width, target.height, target.width * 4);
        cr_ = cairo_create(dst_);
    }
    ~CCairoPeer() override
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(src_);
        cairo_surface_destroy(dst_);
    }
    void Draw() override
    {
        cairo_save(cr_);
        cairo_translate(cr_, kSide / 2.0, kSide / 2.0);
        cairo_rotate(cr_, work_.place.angle);
        cairo_scale(cr_, work_.place.scale, work_.place.scale);
        cairo_set_source_surface(cr_, src_, -128, -128);
        if (work_.sampling == Sampling::Nearest) cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint(cr_);
        cairo_restore(cr_);
        cairo_surface_flush(dst_);
    }

private:
    CImage sprite_;
    CPeerWork work_;
    cairo_surface_t* src_;
    cairo_surface_t* dst_;
    cairo_t* cr_;
};
#endif

#ifdef LUMORB_BENCH_AGG
// AGG's image filter spans (bilinear or nearest) through the inverse map
// over the sprite's turned rectangle, scanline anti-aliased, onto a
// premultiplied BGRA picture (our ARGB words' bytes in memory).
class CAggPeer : public CPeer {
public:
    using Format = agg::pixfmt_bgra32_pre;
    using Accessor = agg::image_accessor_clip<Format>;
    using Interpolator = agg::span_interpolator_linear<>;

    CAggPeer(CImage& target, const CPeerWork& w)
        : sprite_(w.premultiplied), work_(w),
          targetBuffer_(reinterpret_cast<agg::int8u*>(target.pixels.data()), unsigned(target.width),
                        unsigned(target.height), target.width * 4),
          spriteBuffer_(reinterpret_cast<agg::int8u*>(sprite_.pixels.data()), 256, 256, 256 * 4),
          targetFormat_(targetBuffer_), spriteFormat_(spriteBuffer_), base_(targetFormat_)
    {
        const double c = std::cos(w.place.angle) * w.place.scale, s = std::sin(w.place.angle) * w.place.scale;
        forward_ = agg::trans_affine(c, s, -s, c, kSide / 2.0 - 128 * c + 128 * s, kSide / 2.0 - 128 * s - 128 * c);
        inverse_ = forward_;
        inverse_.invert();
        double corners[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
        for (auto& p : corners) forward_.transform(&p[0], &p[1]);
        outline_.move_to(corners[0][0], corners[0][1]);
        for (int i = 1; i < 4; ++i) outline_.line_to(corners[i][0], corners[i][1]);
        outline_.close_polygon();
    }
    void Draw() override
    {
        Accessor source(spriteFormat_, agg::rgba8(0, 0, 0, 0));
        Interpolator interpolator(inverse_);
        rasterizer_.reset();
        rasterizer_.add_path(outline_);
        if (work_.sampling == Sampling::Bilinear) {
            agg::span_image_filter_rgba_bilinear<Accessor, Interpolator> spans(source, interpolator);
            agg::render_scanlines_aa(rasterizer_, scanline_, base_, allocator_, spans);
        } else {
            agg::span_image_filter_rgba_nn<Accessor, Interpolator> spans(source, interpolator);
            agg::render_scanlines_aa(rasterizer_, scanline_, base_, allocator_, spans);
        }
    }

private:
    CImage sprite_;
    CPeerWork work_;
    agg::rendering_buffer targetBuffer_, spriteBuffer_;
    Format targetFormat_, spriteFormat_;
    agg::renderer_base<Format> base_;
    agg::trans_affine forward_, inverse_;
    agg::path_storage outline_;
    agg::rasterizer_scanline_aa<> rasterizer_;
    agg::scanline_u8 scanline_;
    agg::span_allocator<agg::rgba8> allocator_;
};
#endif

#ifdef LUMORB_BENCH_BLEND2D
// Blend2D's image blit under a turn and scale, its pattern quality bilinear
// or nearest, synchronous (one thread, the JIT pipelines where built).
class CBlend2dPeer : public CPeer {
public:
    CBlend2dPeer(CImage& target, const CPeerWork& w) : sprite_(w.premultiplied), work_(w)
    {
        spriteImage_.create_from_data(256, 256, BL_FORMAT_PRGB32, sprite_.pixels.data(), 256 * 4);
        targetImage_.create_from_data(target.width, target.height, BL_FORMAT_PRGB32, target.pixels.data(),
                                      target.width * 4);
        context_.begin(targetImage_);
    }
    ~CBlend2dPeer() override { context_.end(); }
    void Draw() override
    {
        context_.save();
        context_.translate(kSide / 2.0, kSide / 2.0);
        context_.rotate(work_.place.angle);
        context_.scale(work_.place.scale);
        context_.set_pattern_quality(work_.sampling == Sampling::Bilinear ? BL_PATTERN_QUALITY_BILINEAR
                                                                          : BL_PATTERN_QUALITY_NEAREST);
        context_.blit_image(BLPoint(-128, -128), spriteImage_);
        context_.restore();
        context_.flush(BL_CONTEXT_FLUSH_SYNC);
    }

private:
    CImage sprite_;
    CPeerWork work_;
    BLImage spriteImage_, targetImage_;
    BLContext context_;
};
#endif

template <class Peer>
std::unique_ptr<CPeer> Make(CImage& target, const CPeerWork& w)
{
    return std::make_unique<Peer>(target, w);
}

struct CPeerKind {
    const char* name;
    std::unique_ptr<CPeer> (*make)(CImage& target, const CPeerWork& w);
};

const std::vector<CPeerKind>& Peers()
{
    static const std::vector<CPeerKind> peers = {
#ifdef LUMORB_BENCH_PIXMAN
        {"pixman", Make<CPixmanPeer>},
#endif
#ifdef LUMORB_BENCH_CAIRO
        {"cairo", Make<CCairoPeer>},
#endif
#ifdef LUMORB_BENCH_AGG
        {"agg", Make<CAggPeer>},
#endif
#ifdef LUMORB_BENCH_BLEND2D
        {"blend2d", Make<CBlend2dPeer>},
#endif
    };
    return peers;
}

// Ours over the paper, the sprite as it is, by the Alpha mode.
void DrawOurs(CImage& target, const CImage& sprite, const CPeerWork& w)
{
    BlitTransformed(CView(target), sprite, w.place.Map(), {.mode = BlendMode::Alpha, .sampling = w.sampling});
}

CImage Paper() { return CImage{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, kPaper)}; }

// The largest and mean difference of the colour channels between ours and
// each peer's picture, over the pixels either changed.
void CheckPeers(const char* name, const CImage& sprite, const CPeerWork& w)
{
    CImage ours = Paper();
    DrawOurs(ours, sprite, w);
    for (const CPeerKind& kind : Peers()) {
        CImage theirs = Paper();
        kind.make(theirs, w)->Draw();
        int largest = 0;
        int64_t total = 0, channels = 0;
        for (size_t i = 0; i < ours.pixels.size(); ++i) {
            const CColor a = ours.pixels[i], b = theirs.pixels[i];
            if (a == kPaper && b == kPaper) continue;
            for (const int shift : {0, 8, 16}) {
                const int d = std::abs(int(a.packed >> shift & 255) - int(b.packed >> shift & 255));
                largest = std::max(largest, d);
                total += d;
                ++channels;
            }
        }
        std::fprintf(stderr, "%s %s: largest channel difference %d, mean %.3f over %lld channels\n", kind.name, name,
                     largest, channels ? double(total) / double(channels) : 0.0, static_cast<long long>(channels));
    }
}

void BM_Ours(benchmark::State& state, const CImage* sprite, CPeerWork w)
{
    CImage& target = Target();
    for (auto _ : state) {
        DrawOurs(target, *sprite, w);
        benchmark::ClobberMemory();
    }
}

void BM_Peer(benchmark::State& state, CPeerKind kind, CPeerWork w)
{
    const std::unique_ptr<CPeer> peer = kind.make(Target(), w);
    for (auto _ : state) {
        peer->Draw();
        benchmark::ClobberMemory();
    }
}

#ifdef LUMORB_BENCH_SDL2_GFX
// SDL2_gfx makes a new turned surface each call (its only form), smoothed.
void BM_Rotozoom(benchmark::State& state)
{
    CImage sprite = Sprite256();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(sprite.pixels.data(), 256, 256, 32, 256 * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    for (auto _ : state) {
        SDL_Surface* turned = rotozoomSurface(src, -kAngle * 180 / M_PI, kScale, SMOOTHING_ON);
        benchmark::DoNotOptimize(turned->pixels);
        SDL_FreeSurface(turned);
    }
    SDL_FreeSurface(src);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto us = benchmark::kMicrosecond;
    static const CImage pixelArt = Sprite(200);
    const CAffineMap turned = Turned(), tripled = PlaceSprite(0, 0, 0, 0, 3, 3, 0);
    const CImage& sprite = Sprite256();
    benchmark::RegisterBenchmark("ref/memcpy_turned_nearest", BM_Memcpy, sprite, turned, Sampling::Nearest)->Unit(us);
    benchmark::RegisterBenchmark("ref/memcpy_turned_bilinear", BM_Memcpy, sprite, turned, Sampling::Bilinear)->Unit(us);
    benchmark::RegisterBenchmark("ref/memcpy_tripled", BM_Memcpy, pixelArt, tripled, Sampling::Nearest)->Unit(us);
    benchmark::RegisterBenchmark("transform/turned_nearest", BM_Transformed, sprite, turned, Sampling::Nearest)->Unit(us);
    benchmark::RegisterBenchmark("transform/turned_bilinear", BM_Transformed, sprite, turned, Sampling::Bilinear)
        ->Unit(us);
    benchmark::RegisterBenchmark("transform/tripled_nearest", BM_Transformed, pixelArt, tripled, Sampling::Nearest)
        ->Unit(us);
    benchmark::RegisterBenchmark("ref/gather_turned_nearest", BM_Gather, sprite, turned)->Unit(us);
#ifdef LUMORB_BENCH_SDL2_GFX
    benchmark::RegisterBenchmark("peer/sdl2_gfx_rotozoom", BM_Rotozoom)->Unit(us);
#endif
    // The first sprite's case through each peer (it is opaque, so
    // premultiplying changes nothing), then the 30 degree cases.
    static const CImage soft = SoftSprite(), ramp = RampSprite();
    struct CSpriteCase {
        std::string name;
        const CImage* sprite;
        CPeerWork work;
    };
    const CPlacement first{kAngle, kScale}, thirty{kTurn30, 1};
    const CSpriteCase spriteCases[] = {
        {"turned_bilinear", &sprite, {sprite, first, Sampling::Bilinear}},
        {"soft30_bilinear", &soft, {Premultiplied(soft), thirty, Sampling::Bilinear}},
        {"ramp30_bilinear", &ramp, {Premultiplied(ramp), thirty, Sampling::Bilinear}},
        {"soft30_nearest", &soft, {Premultiplied(soft), thirty, Sampling::Nearest}},
    };
    for (const CSpriteCase& c : spriteCases) {
        CheckPeers(c.name.c_str(), *c.sprite, c.work);
        if (c.name != "turned_bilinear")
            benchmark::RegisterBenchmark(("sprite/" + c.name).c_str(), BM_Ours, c.sprite, c.work)->Unit(us);
        for (const CPeerKind& kind : Peers())
            benchmark::RegisterBenchmark(("peer/" + std::string(kind.name) + "_" + c.name).c_str(), BM_Peer, kind,
                                         c.work)
                ->Unit(us);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
