// Transformed blits into a 600 x 600 picture: a 256 x 256 sprite turned by
// 0.6 radians and scaled by 1.25 (nearest and bilinear), and a 200 x 200
// sprite scaled 3 times (pixel art, nearest), each beside memcpy of as many
// bytes as it writes, which sets the pace (scripts/bench.sh turns the
// medians into ratios). Where their development files were found, the same
// turned sprite through pixman's bilinear transform, SDL2_gfx's
// rotozoomSurface and cairo's default filter, for comparison.

#include "draw/Transform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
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

#include <cmath>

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

#ifdef LUMORB_BENCH_PIXMAN
// pixman's bilinear filter through the inverse map, in its 16.16 format.
void BM_Pixman(benchmark::State& state)
{
    CImage sprite = Sprite256();
    CImage& target = Target();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256,
                                                   reinterpret_cast<uint32_t*>(sprite.pixels.data()), 256 * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                   reinterpret_cast<uint32_t*>(target.pixels.data()), kSide * 4);
    // Points of the destination map to the sprite as PlaceSprite's map does,
    // with pixman's pixel centres at +1/2 too.
    const double c = std::cos(kAngle) / kScale, s = std::sin(kAngle) / kScale;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(s);
    t.matrix[0][2] = pixman_double_to_fixed(128 - c * kSide / 2.0 - s * kSide / 2.0);
    t.matrix[1][0] = pixman_double_to_fixed(-s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(128 + s * kSide / 2.0 - c * kSide / 2.0);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples outside the sprite transparent, as BlitTransformed's; OVER
    // so that only the sprite's area changes (with SRC pixman would clear
    // the whole picture).
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
#endif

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

#ifdef LUMORB_BENCH_CAIRO
// cairo's default pattern filter (GOOD) and antialiasing.
void BM_Cairo(benchmark::State& state)
{
    CImage sprite = Sprite256();
    CImage& target = Target();
    cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(sprite.pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, 256, 256, 256 * 4);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.pixels.data()), CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
    cairo_t* cr = cairo_create(dst);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_translate(cr, kSide / 2.0, kSide / 2.0);
        cairo_rotate(cr, kAngle);
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_surface(cr, src, -128, -128);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_flush(dst);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(src);
    cairo_surface_destroy(dst);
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
#ifdef LUMORB_BENCH_PIXMAN
    benchmark::RegisterBenchmark("peer/pixman_bilinear", BM_Pixman)->Unit(us);
#endif
#ifdef LUMORB_BENCH_SDL2_GFX
    benchmark::RegisterBenchmark("peer/sdl2_gfx_rotozoom", BM_Rotozoom)->Unit(us);
#endif
#ifdef LUMORB_BENCH_CAIRO
    benchmark::RegisterBenchmark("peer/cairo", BM_Cairo)->Unit(us);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
