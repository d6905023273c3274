// A frame of world-coordinate drawing through a turned and zoomed CCanvas
// against the same frame drawn by the direct calls with the values the
// canvas converts to (computed once, outside the timing): the canvas's own
// cost is the difference, which should be a few per cent at most.

#include "draw/Canvas.h"
#include "draw/MoreShapes.h"
#include "draw/Smooth.h"
#include "draw/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kW = 320, kH = 240;
const CCamera2D kCamera{{200, 150}, {160, 120}, 1.5, 0.3};
const CColor kColor(200, 150, 90, 220);

CImage& Target()
{
    static CImage target{kW, kH, std::vector<CColor>(size_t(kW) * kH, CColor(20, 30, 40, 255))};
    return target;
}

// 48 shapes in world units about the camera's target.
struct Shape {
    CVec2d a, b;
    double r;
};
std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    for (int i = 0; i < 48; ++i)
        shapes.push_back({{120 + 37 * (i % 8) * 0.6, 80 + 23 * (i / 8) * 0.9},
                          {130 + 37 * (i % 8) * 0.6, 70 + 23 * (i / 8) * 0.9}, 3.0 + i % 5});
    return shapes;
}

void BM_Canvas(benchmark::State& state)
{
    const std::vector<Shape> shapes = Shapes();
    CCanvas canvas(CView(Target()), kCamera);
    for (auto _ : state) {
        for (const Shape& s : shapes) {
            canvas.FillCircle(s.a, s.r, kColor);
            canvas.DrawLine(s.a, s.b, {1.5}, kColor);
            canvas.FillRegularPolygon(s.b, s.r, 5, 0.2, kColor);
        }
        benchmark::ClobberMemory();
    }
}

void BM_Direct(benchmark::State& state)
{
    struct Fine {
        CPoint a, b;
        int32_t r;
    };
    std::vector<Fine> fine;
    const CCanvas canvas(CView(Target()), kCamera);
    for (const Shape& s : Shapes()) {
        const CVec2d a = canvas.ToScreen(s.a), b = canvas.ToScreen(s.b);
        fine.push_back({{SubPixel(a.x), SubPixel(a.y)}, {SubPixel(b.x), SubPixel(b.y)}, SubPixel(s.r * kCamera.zoom)});
    }
    const CView view(Target());
    const CStroke stroke{SubPixel(1.5 * kCamera.zoom), LineCap::Round, LineJoin::Round, 4.0};
    for (auto _ : state) {
        for (const Fine& s : fine) {
            FillCircleSmooth(view, s.a.x, s.a.y, s.r, kColor);
            DrawLineSmooth(view, s.a.x, s.a.y, s.b.x, s.b.y, stroke, kColor);
            FillRegularPolygonSmooth(view, s.b.x, s.b.y, s.r, 5, 0.2 + kCamera.rotation, kColor);
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Direct);
BENCHMARK(BM_Canvas);

}  // namespace

BENCHMARK_MAIN();
