// Views whose fields were set by hand to no picture: every drawing
// function draws nothing into them, whatever their clip says.

#include "draw/Blit.h"
#include "draw/CView.h"
#include "draw/Raster.h"
#include "draw/Shapes.h"
#include "draw/Smooth.h"
#include "draw/Stroke.h"
#include "draw/Text.h"
#include "draw/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kSide = 16;
constexpr CColor kBefore{0x12345678u};
constexpr CColor kInk{255, 200, 100, 255};

struct DrawCase {
    const char* name;
    std::function<void(const CView&)> draw;
};

const CImage kSprite{4, 4, std::vector<CColor>(16, kInk)};
const CPoint kPolygon[] = {{1, 1}, {12, 2}, {8, 13}, {2, 9}};
// The same points in sixteenths, for the smooth shapes.
const CPoint kFinePolygon[] = {{16, 16}, {192, 32}, {128, 208}, {32, 144}};
const CStroke kThick{.width = 3};
const CStroke kFineThick{.width = 48};

// Each function with arguments that draw inside a 16 x 16 picture.
const DrawCase kDraws[] = {
    {"DrawRect", [](const CView& v) { DrawRect(v, 1, 1, 12, 12, kInk); }},
    {"FillRect", [](const CView& v) { FillRect(v, 1, 1, 12, 12, kInk); }},
    {"DrawLine", [](const CView& v) { DrawLine(v, 0, 0, 15, 9, kInk); }},
    {"Blit", [](const CView& v) { Blit(v, kSprite, 3, 3); }},
    {"DrawCircle", [](const CView& v) { DrawCircle(v, 8, 8, 5, kInk); }},
    {"FillCircle", [](const CView& v) { FillCircle(v, 8, 8, 5, kInk); }},
    {"DrawEllipse", [](const CView& v) { DrawEllipse(v, 1, 2, 14, 10, kInk); }},
    {"FillEllipse", [](const CView& v) { FillEllipse(v, 1, 2, 14, 10, kInk); }},
    {"DrawTriangle", [](const CView& v) { DrawTriangle(v, 1, 1, 14, 3, 6, 14, kInk); }},
    {"FillTriangle", [](const CView& v) { FillTriangle(v, 1, 1, 14, 3, 6, 14, kInk); }},
    {"FillPolygon", [](const CView& v) { FillPolygon(v, kPolygon, kInk); }},
    {"DrawText", [](const CView& v) { DrawText(v, 1, 1, "Ab", kInk); }},
    {"BlitTransformed", [](const CView& v) { BlitTransformed(v, kSprite, 8, 8, 2, 2, 2, 2, 0.5); }},
    {"DrawThickLine", [](const CView& v) { DrawThickLine(v, 1, 1, 14, 9, kThick, kInk); }},
    {"DrawThickPolyline", [](const CView& v) { DrawThickPolyline(v, kPolygon, kThick, kInk); }},
    {"DrawThickRect", [](const CView& v) { DrawThickRect(v, 1, 1, 14, 14, 2, kInk); }},
    {"DrawThickCircle", [](const CView& v) { DrawThickCircle(v, 8, 8, 5, 2, kInk); }},
    {"DrawThickEllipse", [](const CView& v) { DrawThickEllipse(v, 1, 2, 14, 10, 2, kInk); }},
    {"FillPolygonSmooth", [](const CView& v) { FillPolygonSmooth(v, kFinePolygon, kInk); }},
    {"FillTriangleSmooth", [](const CView& v) { FillTriangleSmooth(v, 16, 16, 224, 48, 96, 224, kInk); }},
    {"FillCircleSmooth", [](const CView& v) { FillCircleSmooth(v, 128, 128, 80, kInk); }},
    {"FillEllipseSmooth", [](const CView& v) { FillEllipseSmooth(v, 16, 32, 224, 160, kInk); }},
    {"DrawLineSmooth", [](const CView& v) { DrawLineSmooth(v, 16, 16, 224, 144, kFineThick, kInk); }},
    {"DrawPolylineSmooth", [](const CView& v) { DrawPolylineSmooth(v, kFinePolygon, kFineThick, kInk); }},
    {"DrawRectSmooth", [](const CView& v) { DrawRectSmooth(v, 16, 16, 224, 224, 32, kInk); }},
    {"DrawCircleSmooth", [](const CView& v) { DrawCircleSmooth(v, 128, 128, 80, 32, kInk); }},
    {"DrawEllipseSmooth", [](const CView& v) { DrawEllipseSmooth(v, 16, 32, 224, 160, 32, kInk); }},
};

// A view over pixels with the size and clip set by hand, as plain data.
CView ByHand(CColor* pixels, int32_t width, int32_t height)
{
    CView view;
    view.pixels = pixels;
    view.width = width;
    view.height = height;
    view.clip = {0, 0, kSide, kSide};
    return view;
}

TEST(EmptyView, EveryDrawingFunctionDrawsNothingIntoAViewWithoutAPicture)
{
    // Each call draws on a whole view first, so that drawing nothing below
    // is the view's doing, not the arguments'.
    for (const DrawCase& d : kDraws) {
        SCOPED_TRACE(d.name);
        std::vector<CColor> pixels(kSide * kSide, kBefore);
        d.draw(CView(pixels.data(), kSide, kSide));
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](CColor c) { return c != kBefore; }));
    }

    // The views' pixels lie inside a larger buffer, so that a store through
    // any of them, also at a negative offset, lands in the buffer and shows.
    std::vector<CColor> buffer(4 * kSide * kSide, kBefore);
    CColor* const middle = buffer.data() + 2 * kSide * kSide;
    struct ViewCase {
        const char* label;
        CView view;
    };
    const ViewCase views[] = {
        {"null pixels, 16 x 16, clip all of it", ByHand(nullptr, kSide, kSide)},
        {"null pixels, no size", ByHand(nullptr, 0, 0)},
        {"width 0", ByHand(middle, 0, kSide)},
        {"height 0", ByHand(middle, kSide, 0)},
        {"negative width", ByHand(middle, -kSide, kSide)},
        {"negative height", ByHand(middle, kSide, -kSide)},
        {"both negative", ByHand(middle, -kSide, -kSide)},
        {"the most negative sides", ByHand(middle, INT32_MIN, INT32_MIN)},
    };
    for (const ViewCase& v : views) {
        SCOPED_TRACE(v.label);
        EXPECT_TRUE(v.view.Visible().Empty());
        for (const DrawCase& d : kDraws) {
            SCOPED_TRACE(d.name);
            d.draw(v.view);
            ASSERT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](CColor c) { return c == kBefore; }));
        }
    }
}

}  // namespace
