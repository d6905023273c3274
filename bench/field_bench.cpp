// Field pass timings: the exact pass (ShadePixel per pixel) against the
// shipped pass on every instruction set this machine runs, and whole frames
// (field pass, upload, copy, present) through SDL2's dummy video driver and
// software renderer. scripts/bench.sh turns the medians into ratios.

#include "demo/FieldKernel.h"
#include "demo/Scene.h"
#include "platform/CScreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// A fixed scene: the balls srand(1765700027) gives.
struct BenchScene {
    CBall* balls;
    BenchScene()
    {
        std::srand(1765700027u);
        balls = new CBall[kBallCount];
    }
    ~BenchScene() { delete[] balls; }
};

const CBall* Balls()
{
    static const BenchScene scene;
    return scene.balls;
}

// A bare pixel buffer for the passes alone, no window behind it.
void UseBareBuffer()
{
    static CColor* buffer = new CColor[size_t(kFieldWidth) * kFieldHeight];
    screen.width = kFieldWidth;
    screen.height = kFieldHeight;
    screen.pixels = buffer;
}

void BM_ExactPass(benchmark::State& state)
{
    UseBareBuffer();
    for (auto _ : state) {
        ExactFieldPass(Balls());
        benchmark::DoNotOptimize(screen.pixels);
        benchmark::ClobberMemory();
    }
}

void BM_ShippedPass(benchmark::State& state, int64_t target)
{
    UseBareBuffer();
    ForceFieldKernelTarget(target);
    int64_t exact = 0;
    for (auto _ : state) {
        exact += FieldPass(Balls());
        benchmark::DoNotOptimize(screen.pixels);
        benchmark::ClobberMemory();
    }
    ForceFieldKernelTarget(0);
    state.counters["exact_px_per_frame"] =
        benchmark::Counter(double(exact), benchmark::Counter::kAvgIterations);
}

// Whole frames on a real screen: SDL2 with no display, software rendering.
template <void (*Pass)(const CBall*)>
void BM_Frame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    screen = CScreen{};  // drops the bare buffer, which the screen does not own
    screen.Init("Lumorb 4", kFieldWidth, kFieldHeight);
    screen.CreateBuffer();
    for (auto _ : state) {
        Pass(Balls());
        screen.Present();
    }
    screen.Destroy();
}

void ShippedFieldPass(const CBall* balls)
{
    FieldPass(balls);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("pass/exact", BM_ExactPass)->Unit(benchmark::kMillisecond);
    for (const int64_t target : FieldKernelTargets()) {
        const std::string name = std::string("pass/") + FieldKernelTargetName(target);
        benchmark::RegisterBenchmark(name.c_str(), BM_ShippedPass, target)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("frame/exact", BM_Frame<ExactFieldPass>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("frame/shipped", BM_Frame<ShippedFieldPass>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
