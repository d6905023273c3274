// A check of the strokes' cost, run by CTest (label bench): a polyline of
// 40,000 points wandering up and down right of a 640 x 480 view, none of
// it visible, stroked 4 pixels wide with round joins and caps, aliased
// (DrawThickPolyline) and anti-aliased (DrawPolylineSmooth, the same
// points in sixteenths), each timed by Google Benchmark in this one run
// beside FillPolygon (FillPolygonSmooth) of the same points. The stroke
// must take at most kLimit times as long: its cost is bounded like the
// fill's, by the visible rows and the points (a stroke whose pieces all
// met in its first point took 8,000 times as long). Exits 1 when a ratio
// is over the limit.

#include "draw/Shapes.h"
#include "draw/Smooth.h"
#include "draw/Stroke.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
// Both look at each point: the fill to find its bounds, the stroke to find
// that no piece of it reaches the view (the pieces not built). Measured:
// 3 to 5 times; the limit leaves room for a loaded machine.
constexpr double kLimit = 16;

CImage& Target()
{
    static CImage target{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * kHeight, CColor(20, 30, 40, 255))};
    return target;
}

// Steps of up to 12 pixels each way, columns 650 to 1,650, rows -100 to
// 580: every visible row crossed many times.
std::vector<CPoint> Walk(int32_t scale)
{
    std::mt19937 rng(31);
    std::uniform_int_distribution<int32_t> step(-12, 12);
    std::vector<CPoint> points;
    int32_t x = 1000, y = 240;
    while (points.size() < 40000) {
        x = std::clamp(x + step(rng), 650, 1650);
        y = std::clamp(y + step(rng), -100, 580);
        points.push_back({x * scale, y * scale});
    }
    return points;
}

const CStroke kAliased{4, LineCap::Round, LineJoin::Round, 4.0};
const CStroke kSmooth{4 * kSubPixel, LineCap::Round, LineJoin::Round, 4.0};

// Times draw on the target.
template <typename Draw>
void Time(benchmark::State& state, const Draw& draw)
{
    const CView view(Target());
    for (auto _ : state) {
        draw(view);
        benchmark::ClobberMemory();
    }
}

// Keeps each benchmark's least CPU time per iteration over its repetitions.
class CLeast : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> least;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            const double t = run.GetAdjustedCPUTime();
            const auto it = least.find(name);
            if (it == least.end() || t < it->second) least[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Three repetitions each; the least time of each counts.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    args.insert(args.begin() + 1, repetitions);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    const std::vector<CPoint> pixels = Walk(1), sixteenths = Walk(kSubPixel);
    const CColor color(200, 150, 40, 255);
    const struct {
        const char *stroke, *fill;
    } pairs[] = {{"aliased_stroke", "aliased_fill"}, {"smooth_stroke", "smooth_fill"}};
    auto add = [](const char* name, auto draw) {
        benchmark::RegisterBenchmark(name, [draw](benchmark::State& state) { Time(state, draw); })
            ->Unit(benchmark::kMicrosecond);
    };
    add(pairs[0].fill, [&](const CView& v) { FillPolygon(v, pixels, color); });
    add(pairs[0].stroke, [&](const CView& v) { DrawThickPolyline(v, pixels, kAliased, color); });
    add(pairs[1].fill, [&](const CView& v) { FillPolygonSmooth(v, sixteenths, color); });
    add(pairs[1].stroke, [&](const CView& v) { DrawPolylineSmooth(v, sixteenths, kSmooth, color); });
    CLeast reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int status = 0;
    for (const auto& pair : pairs) {
        if (!reporter.least.count(pair.stroke) || !reporter.least.count(pair.fill)) continue;  // filtered out
        const double ratio = reporter.least[pair.stroke] / reporter.least[pair.fill];
        const bool ok = ratio <= kLimit;
        std::printf("%s / %s: %.1f (limit %.0f)%s\n", pair.stroke, pair.fill, ratio, kLimit, ok ? "" : " FAILED");
        if (!ok) status = 1;
    }
    return status;
}
