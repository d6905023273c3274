// An anti-aliased disc of radius 100 at a sub-pixel position against the
// aliased disc of the same radius (the pace it is measured by), on a
// 600 x 600 picture, opaque and translucent; and, where its development
// files were found, cairo's default antialiasing on the same disc.

#include "draw/Shapes.h"
#include "draw/Smooth.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef LUMORB_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int32_t kSide = 600;

CImage& Target()
{
    static CImage target{kSide, kSide, std::vector<CColor>(size_t(kSide) * kSide, CColor(20, 30, 40, 255))};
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

void BM_Smooth(benchmark::State& state, CColor color)
{
    const CView view(Target());
    for (auto _ : state) {
        FillCircleSmooth(view, SubPixel(300.3), SubPixel(300.6), SubPixel(100), color, BlendMode::Alpha);
        benchmark::ClobberMemory();
    }
}

#ifdef LUMORB_BENCH_CAIRO
void BM_Cairo(benchmark::State& state, CColor color)
{
    CImage& target = Target();
    cairo_surface_t* dst = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.pixels.data()), CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
    cairo_t* cr = cairo_create(dst);
    cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0, color.A() / 255.0);
    for (auto _ : state) {
        cairo_new_path(cr);
        cairo_arc(cr, 300.3 + 0.5 / 16, 300.6 + 0.5 / 16, 100, 0, 6.283185307179586);
        cairo_fill(cr);
        cairo_surface_flush(dst);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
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
    benchmark::RegisterBenchmark("smooth/disc", BM_Smooth, opaque)->Unit(us);
    benchmark::RegisterBenchmark("smooth/disc_alpha", BM_Smooth, translucent)->Unit(us);
#ifdef LUMORB_BENCH_CAIRO
    benchmark::RegisterBenchmark("peer/cairo_disc", BM_Cairo, opaque)->Unit(us);
    benchmark::RegisterBenchmark("peer/cairo_disc_alpha", BM_Cairo, translucent)->Unit(us);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
