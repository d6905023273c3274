// Text timings on a 600 x 600 picture: a screen of 2,000 characters in the
// built-in font and in DejaVu Sans Mono at 12 px, each against 20 fills of
// the whole picture with FillRect (360,000 pixels each). Each iteration times the text and
// the 20 fills one after the other, so the reported ratio
// (text time / 20 fills' time) compares the two within the same run. The
// times are the thread's CPU time, so that other work on a shared machine
// does not count.
// Run: build/bench/text_bench

#include "draw/CFont.h"
#include "draw/CView.h"
#include "draw/Raster.h"
#include "draw/Text.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 600;
constexpr int kFills = 20;

// 25 lines of 80 characters: letters, digits, punctuation and some
// Latin-1, '\n' not counted.
std::string Screen()
{
    const std::string alphabet =
        "The quick brown fox jumps over the lazy dog. 0123456789 (ABC) [xyz] {!?} #$%&*+-/"
        "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\x87\xC3\x91\xC3\x9F";
    std::string text;
    size_t at = 0;
    for (int line = 0; line < 25; ++line) {
        for (int i = 0; i < 80; ++i) {
            // One character, one or two bytes.
            const size_t n = static_cast<unsigned char>(alphabet[at]) >= 0xC0 ? 2 : 1;
            text.append(alphabet, at, n);
            at = (at + n) % alphabet.size();
        }
        text += '\n';
    }
    return text;
}

struct Picture {
    std::vector<CColor> pixels = std::vector<CColor>(size_t(kSide) * kSide);
    CView view{pixels.data(), kSide, kSide};
};

void Fills(Picture& p)
{
    for (int i = 0; i < kFills; ++i) FillRect(p.view, 0, 0, kSide, kSide, CColor(uint32_t(0xFF000000u | i)));
    benchmark::DoNotOptimize(p.pixels.data());
    benchmark::ClobberMemory();
}

// The calling thread's CPU time in microseconds.
double CpuMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Times draw and the 20 fills alternately; reports both and their ratio.
template <typename Draw>
void TextAgainstFills(benchmark::State& state, Draw draw)
{
    Picture p;
    double text = 0, fills = 0;
    for (auto _ : state) {
        const double t0 = CpuMicroseconds();
        draw(p.view);
        benchmark::DoNotOptimize(p.pixels.data());
        benchmark::ClobberMemory();
        const double t1 = CpuMicroseconds();
        Fills(p);
        const double t2 = CpuMicroseconds();
        text += t1 - t0;
        fills += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["text_us"] = text / n;
    state.counters["fills20_us"] = fills / n;
    state.counters["text_per_fills20"] = text / fills;
}

void BM_BuiltInText(benchmark::State& state)
{
    const std::string text = Screen();
    const auto mode = BlendMode(state.range(0));
    TextAgainstFills(state, [&](const CView& view) { DrawText(view, 0, 0, text, CColor(0xC0FFE080u), 1, mode); });
}

void BM_TrueTypeText(benchmark::State& state)
{
    const std::string text = Screen();
    CFont font;
    std::string error;
    if (!font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 12, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Picture warm;  // every glyph rendered once, as after the first frame
    DrawText(warm.view, font, 0, 0, text, CColor(0xFFFFFFFFu));
    TextAgainstFills(state, [&](const CView& view) { DrawText(view, font, 0, 0, text, CColor(0xFFFFE080u)); });
}

// The first frame: a fresh font renders every glyph it meets.
void BM_TrueTypeFirstDraw(benchmark::State& state)
{
    const std::string text = Screen();
    Picture p;
    for (auto _ : state) {
        state.PauseTiming();
        CFont font;
        std::string error;
        const bool ok = font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 12, error);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        DrawText(p.view, font, 0, 0, text, CColor(0xFFFFE080u));
        benchmark::DoNotOptimize(p.pixels.data());
        state.PauseTiming();
        font = CFont();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BuiltInText)->ArgName("mode")->Arg(int(BlendMode::Replace))->Arg(int(BlendMode::Alpha));
BENCHMARK(BM_TrueTypeText);
BENCHMARK(BM_TrueTypeFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
