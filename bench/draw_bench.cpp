// Drawing into a 600 x 600 picture: full-picture fills and blits by blend
// mode, beside memset and memcpy of the same bytes, which set the pace
// (scripts/bench.sh turns the medians into ratios).

#include "draw/Blit.h"
#include "draw/Raster.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 600;
constexpr size_t kPixels = size_t(kSide) * kSide;

// The target picture, every pixel different.
CImage& Target()
{
    static CImage target = [] {
        CImage image{kSide, kSide, std::vector<CColor>(kPixels)};
        std::mt19937 rng(1);
        for (CColor& c : image.pixels) c = CColor(rng());
        return image;
    }();
    return target;
}

// A picture of random colours; alpha random too unless opaque.
CImage RandomImage(bool opaque)
{
    CImage image{kSide, kSide, std::vector<CColor>(kPixels)};
    std::mt19937 rng(2);
    for (CColor& c : image.pixels) c = CColor(opaque ? rng() | 0xFF000000u : rng());
    return image;
}

void BM_Memset(benchmark::State& state)
{
    CImage& target = Target();
    for (auto _ : state) {
        std::memset(static_cast<void*>(target.pixels.data()), 0x5A, kPixels * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state)
{
    CImage& target = Target();
    const CImage source = RandomImage(false);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(target.pixels.data()), source.pixels.data(), kPixels * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_Fill(benchmark::State& state, CColor color, BlendMode mode)
{
    const CView view(Target());
    for (auto _ : state) {
        FillRect(view, 0, 0, kSide, kSide, color, mode);
        benchmark::ClobberMemory();
    }
}

void BM_Blit(benchmark::State& state, bool opaque, BlendMode mode)
{
    const CView view(Target());
    const CImage source = RandomImage(opaque);
    CBlitOptions options;
    options.mode = mode;
    for (auto _ : state) {
        Blit(view, source, 0, 0, options);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto us = benchmark::kMicrosecond;
    benchmark::RegisterBenchmark("ref/memset", BM_Memset)->Unit(us);
    benchmark::RegisterBenchmark("ref/memcpy", BM_Memcpy)->Unit(us);
    benchmark::RegisterBenchmark("fill/replace", BM_Fill, CColor(0x80336699u), BlendMode::Replace)->Unit(us);
    benchmark::RegisterBenchmark("fill/alpha", BM_Fill, CColor(0x80336699u), BlendMode::Alpha)->Unit(us);
    benchmark::RegisterBenchmark("blit/replace", BM_Blit, true, BlendMode::Replace)->Unit(us);
    benchmark::RegisterBenchmark("blit/mask", BM_Blit, false, BlendMode::Mask)->Unit(us);
    benchmark::RegisterBenchmark("blit/alpha", BM_Blit, false, BlendMode::Alpha)->Unit(us);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
