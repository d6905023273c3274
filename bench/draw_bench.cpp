// Drawing into a 600 x 600 picture: full-picture fills and blits by blend
// mode, beside memset and memcpy of the same bytes, which set the pace
// (scripts/bench.sh turns the medians into ratios). Then translucent fills
// and blits of the sizes a frame holds (256 x 256 and 640 x 480 fills,
// 32 x 32 and 256 x 256 sprites) into a 640 x 480 picture, each beside
// memset or memcpy of its own rows, and the same rows through each
// compiled row blend (sse2 and avx2 on x86-64).

#include "draw/Blit.h"
#include "draw/Raster.h"
#include "draw/detail/BlendRow.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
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

// The 640 x 480 picture the sized cases draw into, every pixel different.
constexpr int32_t kWideW = 640, kWideH = 480;

CImage& Wide()
{
    static CImage target = [] {
        CImage image{kWideW, kWideH, std::vector<CColor>(size_t(kWideW) * kWideH)};
        std::mt19937 rng(3);
        for (CColor& c : image.pixels) c = CColor(rng());
        return image;
    }();
    return target;
}

// A w x h picture of random colours and alphas.
CImage RandomSprite(int32_t w, int32_t h)
{
    CImage image{w, h, std::vector<CColor>(size_t(w) * size_t(h))};
    std::mt19937 rng(4);
    for (CColor& c : image.pixels) c = CColor(rng());
    return image;
}

// The floors: memset and memcpy of the w x h rectangle's rows at the
// picture's top left, the bytes the fill or blit of that size writes.
void BM_MemsetRows(benchmark::State& state, int32_t w, int32_t h)
{
    CImage& target = Wide();
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y)
            std::memset(static_cast<void*>(target.pixels.data() + size_t(y) * kWideW), 0x5A, size_t(w) * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_MemcpyRows(benchmark::State& state, int32_t w, int32_t h)
{
    CImage& target = Wide();
    const CImage source = RandomSprite(w, h);
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<void*>(target.pixels.data() + size_t(y) * kWideW),
                        source.pixels.data() + size_t(y) * size_t(w), size_t(w) * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_FillAlpha(benchmark::State& state, int32_t w, int32_t h)
{
    const CView view(Wide());
    for (auto _ : state) {
        FillRect(view, 0, 0, w, h, CColor(0x80336699u), BlendMode::Alpha);
        benchmark::ClobberMemory();
    }
}

void BM_BlitAlpha(benchmark::State& state, int32_t w, int32_t h)
{
    const CView view(Wide());
    const CImage source = RandomSprite(w, h);
    CBlitOptions options;
    options.mode = BlendMode::Alpha;
    for (auto _ : state) {
        Blit(view, source, 0, 0, options);
        benchmark::ClobberMemory();
    }
}

// The 256 x 256 fill and blit's rows through one compiled row blend.
void BM_KernelFill(benchmark::State& state, CBlendRowKernel kernel)
{
    CImage& target = Wide();
    for (auto _ : state) {
        for (int32_t y = 0; y < 256; ++y)
            kernel.blendRowColor(target.pixels.data() + size_t(y) * kWideW, 256, CColor(0x80336699u));
        benchmark::ClobberMemory();
    }
}

void BM_KernelBlit(benchmark::State& state, CBlendRowKernel kernel)
{
    CImage& target = Wide();
    const CImage source = RandomSprite(256, 256);
    for (auto _ : state) {
        for (int32_t y = 0; y < 256; ++y)
            kernel.blendRow(target.pixels.data() + size_t(y) * kWideW, source.pixels.data() + size_t(y) * 256, 256);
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
    for (const auto& [w, h] : {std::pair{256, 256}, std::pair{640, 480}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("ref/memset_" + size).c_str(), BM_MemsetRows, w, h)->Unit(us);
        benchmark::RegisterBenchmark(("fill/alpha_" + size).c_str(), BM_FillAlpha, w, h)->Unit(us);
    }
    for (const int32_t side : {32, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        benchmark::RegisterBenchmark(("ref/memcpy_" + size).c_str(), BM_MemcpyRows, side, side)->Unit(us);
        benchmark::RegisterBenchmark(("blit/alpha_" + size).c_str(), BM_BlitAlpha, side, side)->Unit(us);
    }
    for (const CBlendRowKernel& kernel : BlendRowKernels()) {
        const std::string name = kernel.name;
        benchmark::RegisterBenchmark(("kernel/fill_256x256_" + name).c_str(), BM_KernelFill, kernel)->Unit(us);
        benchmark::RegisterBenchmark(("kernel/blit_256x256_" + name).c_str(), BM_KernelBlit, kernel)->Unit(us);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
