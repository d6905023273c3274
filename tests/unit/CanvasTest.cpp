// The world-coordinate canvas: its map against points worked out by hand,
// screen and world round trips, every call pixel for pixel against the
// direct call with the values its header states (cameras turned and
// zoomed), a camera that draws nothing; text placed by alignment and the
// text field's caret.

#include "draw/Canvas.h"
#include "draw/MoreShapes.h"
#include "draw/Raster.h"
#include "draw/Shapes.h"
#include "draw/Smooth.h"
#include "draw/Text.h"
#include "draw/TextField.h"
#include "draw/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kW = 64, kH = 48;
constexpr CColor kGround(10, 20, 40, 255);

CImage Picture() { return {kW, kH, std::vector<CColor>(size_t(kW * kH), kGround)}; }

// A turned, zoomed and shifted camera, and what it makes of a few points
// (worked out by hand; the turn's sine and cosine are within 2^-50).
TEST(Canvas, MapsWorldPointsAsItsCameraSays)
{
    const struct {
        CCamera2D camera;
        CVec2d world, screen;
    } cases[] = {
        {{}, {3.25, -7}, {3.25, -7}},
        {{{100, 50}, {160, 120}, 2, 0}, {110, 45}, {180, 110}},
        {{{100, 50}, {160, 120}, 0.25, 0}, {100, 50}, {160, 120}},
        // A quarter turn clockwise: +x in the world points down the screen.
        {{{0, 0}, {10, 10}, 1, kPi / 2}, {1, 0}, {10, 11}},
        {{{0, 0}, {10, 10}, 3, kPi / 2}, {0, 1}, {7, 10}},
        {{{4, 4}, {0, 0}, 0.5, kPi}, {8, 6}, {-2, -1}},
        {{{-5, 2}, {32, 24}, 2, -kPi / 2}, {-3, 2}, {32, 20}},
    };
    for (const auto& c : cases) {
        CImage image = Picture();
        const CCanvas canvas(CView(image), c.camera);
        const CVec2d s = canvas.ToScreen(c.world), w = canvas.ToWorld(c.screen);
        EXPECT_NEAR(s.x, c.screen.x, 1e-12);
        EXPECT_NEAR(s.y, c.screen.y, 1e-12);
        EXPECT_NEAR(w.x, c.world.x, 1e-12);
        EXPECT_NEAR(w.y, c.world.y, 1e-12);
    }
}

// World to screen and back (and the other way) lands within a few units
// in the last place; a mouse pixel maps from its centre.
TEST(Canvas, ScreenAndWorldRoundTrip)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> position(-5000, 5000), zoom(0.01, 50), angle(-10, 10);
    CImage image = Picture();
    for (int n = 0; n < 2000; ++n) {
        const CCamera2D camera{{position(rng), position(rng)}, {position(rng), position(rng)}, zoom(rng), angle(rng)};
        const CCanvas canvas(CView(image), camera);
        const CVec2d w{position(rng), position(rng)};
        const CVec2d back = canvas.ToWorld(canvas.ToScreen(w));
        // The error scales with the distances involved.
        const double tolerance = 1e-12 * (1e4 + 1e4 * camera.zoom + 1e4 / camera.zoom);
        ASSERT_NEAR(back.x, w.x, tolerance) << n;
        ASSERT_NEAR(back.y, w.y, tolerance) << n;
        const CVec2d s{position(rng), position(rng)};
        const CVec2d again = canvas.ToScreen(canvas.ToWorld(s));
        ASSERT_NEAR(again.x, s.x, tolerance) << n;
        ASSERT_NEAR(again.y, s.y, tolerance) << n;
    }
    const CCanvas canvas(CView(image), {{20, 30}, {0, 0}, 4, 0});
    EXPECT_EQ(canvas.PixelToWorld(0, 0), (CVec2d{20.125, 30.125}));
    EXPECT_EQ(canvas.PixelToWorld(-2, 3), (CVec2d{19.625, 30.875}));
}

// Each canvas call against the direct call with the sixteenths worked out
// by hand from the map. The cameras: A shifts and zooms by 2; B turns a
// quarter clockwise too, so world x points down the screen and world y
// left; C is the identity.
TEST(Canvas, EveryCallDrawsTheDirectCallsPixels)
{
    const CCamera2D a{{10, 10}, {32, 24}, 2, 0}, b{{10, 10}, {32, 24}, 2, kPi / 2}, identity{};
    const CColor color(240, 160, 40, 200);
    // A 4 x 3 sprite, half of it translucent.
    CImage sprite{4, 3, std::vector<CColor>(12, CColor(90, 200, 255, 255))};
    for (size_t i = 0; i < 6; ++i) sprite.pixels[i] = CColor(255, 255, 255, 128);
    CTextField field;
    field.Insert("Wo");
    field.Left();
    const CTransformOptions smooth{.mode = BlendMode::Alpha, .sampling = Sampling::Bilinear};
    using Canvas = std::function<void(CCanvas&)>;
    using Direct = std::function<void(const CView&)>;
    const struct {
        const char* name;
        CCamera2D camera;
        Canvas canvas;
        Direct direct;
    } cases[] = {
        // (12.5, 9) is 2.5 right and 1 up of the target: A puts it at
        // (37, 22), B at (34, 29).
        {"circle A", a, [&](CCanvas& c) { c.FillCircle({12.5, 9}, 3, color); },
         [&](const CView& v) { FillCircleSmooth(v, 592, 352, 96, color); }},
        {"circle B", b, [&](CCanvas& c) { c.FillCircle({12.5, 9}, 3, color); },
         [&](const CView& v) { FillCircleSmooth(v, 544, 464, 96, color); }},
        {"ring B", b, [&](CCanvas& c) { c.DrawCircle({12.5, 9}, 5, 0.75, color, BlendMode::Replace); },
         [&](const CView& v) { DrawCircleSmooth(v, 544, 464, 160, 24, color, BlendMode::Replace); }},
        // The rectangle (8, 8)-(11, 10): A (28, 20)-(34, 24); turned by B
        // its corners go to (36, 20), (36, 26), (32, 26), (32, 20).
        {"rect A", a, [&](CCanvas& c) { c.FillRect({8, 8}, {11, 10}, color); },
         [&](const CView& v) { FillPolygonSmooth(v, std::vector<CPoint>{{448, 320}, {544, 320}, {544, 384}, {448, 384}}, color); }},
        {"rect B", b, [&](CCanvas& c) { c.FillRect({8, 8}, {11, 10}, color); },
         [&](const CView& v) { FillPolygonSmooth(v, std::vector<CPoint>{{576, 320}, {576, 416}, {512, 416}, {512, 320}}, color); }},
        {"rect outline B", b, [&](CCanvas& c) { c.DrawRect({8, 8}, {11, 10}, {0.5}, color); },
         [&](const CView& v) {
             DrawPolygonSmooth(v, std::vector<CPoint>{{576, 320}, {576, 416}, {512, 416}, {512, 320}},
                               {16, LineCap::Round, LineJoin::Round, 4.0}, color);
         }},
        // Whole pixels through the identity: FillRect's own pixels.
        {"rect identity", identity, [&](CCanvas& c) { c.FillRect({3, 4}, {20, 9}, color); },
         [&](const CView& v) { FillRect(v, 3, 4, 20, 9, color, BlendMode::Alpha); }},
        {"triangle B", b, [&](CCanvas& c) { c.FillTriangle({8, 8}, {11, 10}, {12.5, 9}, color); },
         [&](const CView& v) { FillTriangleSmooth(v, 576, 320, 512, 416, 544, 464, color); }},
        {"polygon A", a, [&](CCanvas& c) { c.FillPolygon(std::vector<CVec2d>{{8, 8}, {11, 10}, {12.5, 9}}, color); },
         [&](const CView& v) { FillPolygonSmooth(v, std::vector<CPoint>{{448, 320}, {544, 384}, {592, 352}}, color); }},
        {"line B", b, [&](CCanvas& c) { c.DrawLine({8, 8}, {12.5, 9}, {1.5, LineCap::Square}, color); },
         [&](const CView& v) { DrawLineSmooth(v, 576, 320, 544, 464, {48, LineCap::Square, LineJoin::Round, 4.0}, color); }},
        {"polyline A", a,
         [&](CCanvas& c) { c.DrawPolyline(std::vector<CVec2d>{{8, 8}, {11, 10}, {12.5, 9}}, {1, LineCap::Butt, LineJoin::Miter}, color); },
         [&](const CView& v) {
             DrawPolylineSmooth(v, std::vector<CPoint>{{448, 320}, {544, 384}, {592, 352}}, {32, LineCap::Butt, LineJoin::Miter, 4.0}, color);
         }},
        {"polygon outline B", b, [&](CCanvas& c) { c.DrawPolygon(std::vector<CVec2d>{{8, 8}, {11, 10}, {12.5, 9}}, {0.25}, color); },
         [&](const CView& v) {
             DrawPolygonSmooth(v, std::vector<CPoint>{{576, 320}, {512, 416}, {544, 464}}, {8, LineCap::Round, LineJoin::Round, 4.0}, color);
         }},
        {"regular polygon B", b, [&](CCanvas& c) { c.FillRegularPolygon({12.5, 9}, 4, 5, 0.5, color); },
         [&](const CView& v) { FillRegularPolygonSmooth(v, 544, 464, 128, 5, 0.5 + kPi / 2, color); }},
        {"regular outline A", a, [&](CCanvas& c) { c.DrawRegularPolygon({12.5, 9}, 4, 6, 0, {0.5}, color); },
         [&](const CView& v) { DrawRegularPolygonSmooth(v, 592, 352, 128, 6, 0, {16, LineCap::Round, LineJoin::Round, 4.0}, color); }},
        {"arc B", b, [&](CCanvas& c) { c.DrawArc({12.5, 9}, 6, 1, 2, {1}, color); },
         [&](const CView& v) { DrawArcSmooth(v, 544, 464, 192, 1 + kPi / 2, 2, {32, LineCap::Round, LineJoin::Round, 4.0}, color); }},
        {"pie A", a, [&](CCanvas& c) { c.FillPie({12.5, 9}, 6, 1, -2, color); },
         [&](const CView& v) { FillPieSmooth(v, 592, 352, 192, 1, -2, color); }},
        {"ring B", b, [&](CCanvas& c) { c.FillRing({12.5, 9}, 2, 6, 0, 7, color); },
         [&](const CView& v) { FillRingSmooth(v, 544, 464, 64, 192, kPi / 2, 7, color); }},
        // Centre (9.5, 9) and half sides 1.5 x 1: A's centre (31, 22),
        // half sides 48 x 32 sixteenths; B's centre (34, 23).
        {"rounded rect A", a, [&](CCanvas& c) { c.FillRoundedRect({11, 10}, {8, 8}, 0.5, color); },
         [&](const CView& v) { FillRoundedRectSmooth(v, 448, 320, 544, 384, 16, color); }},
        {"rounded rect B", b, [&](CCanvas& c) { c.DrawRoundedRect({8, 8}, {11, 10}, 0.5, {0.25}, color); },
         [&](const CView& v) {
             DrawRoundedRectSmooth(v, 496, 336, 592, 400, 16, {8, LineCap::Round, LineJoin::Round, 4.0}, color,
                                   BlendMode::Alpha, kPi / 2);
         }},
        {"sprite B", b, [&](CCanvas& c) { c.DrawSprite(sprite, {12.5, 9}, {2, 1.5}, {1.5, 1}, 0.25); },
         [&](const CView& v) { BlitTransformed(v, sprite, 34, 29, 2, 1.5, 3, 2, 0.25 + kPi / 2, smooth); }},
        {"sprite A nearest", a,
         [&](CCanvas& c) { c.DrawSprite(sprite, {12.5, 9}, {0, 0}, {1, 1}, 0, {.mode = BlendMode::Mask}); },
         [&](const CView& v) { BlitTransformed(v, sprite, 37, 22, 0, 0, 2, 2, 0, {.mode = BlendMode::Mask}); }},
        // Text at its own size: the anchor (12.5, 9) is the pixel corner
        // (37, 22) under A, (34, 29) under B.
        {"text A", a, [&](CCanvas& c) { c.DrawText({12.5, 9}, "Hi", color, {HAlign::Centre, VAlign::Baseline}); },
         [&](const CView& v) { DrawText(v, 37 - 6, 22 - 10, "Hi", color); }},
        {"text B", b, [&](CCanvas& c) { c.DrawText({12.5, 9}, "Hi", color, {HAlign::Right, VAlign::Middle}, 2); },
         [&](const CView& v) { DrawText(v, 34 - 24, 29 - 12, "Hi", color, 2); }},
        {"text field B", b, [&](CCanvas& c) { c.DrawTextField(field, {12.5, 9}, color); },
         [&](const CView& v) {
             DrawText(v, 34, 29, "Wo", color);
             FillRect(v, 40, 28, 41, 41, color);
         }},
    };
    for (const auto& c : cases) {
        CImage got = Picture(), want = Picture();
        CCanvas canvas(CView(got), c.camera);
        c.canvas(canvas);
        c.direct(CView(want));
        EXPECT_TRUE(got.pixels == want.pixels) << c.name;
        EXPECT_TRUE(got.pixels != Picture().pixels) << c.name << " draws nothing";
    }
}

// The canvas keeps to its view's clip, and a camera that maps nowhere
// draws nothing.
TEST(Canvas, ClipsAndRefusesBadCameras)
{
    CImage got = Picture(), want = Picture();
    CView view(got);
    view.SetClip({10, 10, 30, 20});
    CCanvas canvas(view);
    canvas.FillCircle({20, 15}, 12, CColor(255, 0, 0, 255));
    CView direct(want);
    direct.SetClip({10, 10, 30, 20});
    FillCircleSmooth(direct, 320, 240, 192, CColor(255, 0, 0, 255));
    EXPECT_TRUE(got.pixels == want.pixels);

    for (const CCamera2D camera : {CCamera2D{{}, {}, 0, 0}, CCamera2D{{}, {}, -1, 0}, CCamera2D{{}, {}, NAN, 0},
                                   CCamera2D{{}, {}, INFINITY, 0}, CCamera2D{{NAN, 0}, {}, 1, 0},
                                   CCamera2D{{}, {0, INFINITY}, 1, 0}, CCamera2D{{}, {}, 1, NAN}}) {
        CImage image = Picture();
        CCanvas bad(CView(image), camera);
        bad.FillRect({-100, -100}, {100, 100}, CColor(255, 0, 0, 255));
        bad.DrawText({5, 5}, "X", CColor(255, 0, 0, 255));
        EXPECT_TRUE(image.pixels == Picture().pixels);
        // Set again to a good camera, it draws.
        bad.SetCamera({});
        bad.FillRect({0, 0}, {1, 1}, CColor(255, 0, 0, 255));
        EXPECT_EQ(image.pixels[0], CColor(255, 0, 0, 255));
    }
}

// AlignText's origins, for both boxes, checked by where the drawn ink
// lands.
TEST(Canvas, TextSitsOnItsAnchorAsAligned)
{
    // "Hi": two cells, 12 x 12 at scale 1; TextInkBox gives its letters'.
    const CRect ink = TextInkBox("Hi", 1);
    const struct {
        CTextAlign align;
        int32_t scale, x, y;  // the origin for the anchor (100, 50)
    } cases[] = {
        {{HAlign::Left, VAlign::Top, TextBox::Cell}, 1, 100, 50},
        {{HAlign::Centre, VAlign::Middle, TextBox::Cell}, 1, 94, 44},
        {{HAlign::Right, VAlign::Baseline, TextBox::Cell}, 1, 88, 40},
        {{HAlign::Right, VAlign::Baseline, TextBox::Cell}, 3, 64, 20},
        {{HAlign::Left, VAlign::Top, TextBox::Ink}, 1, 100 - ink.x0, 50 - ink.y0},
        {{HAlign::Right, VAlign::Top, TextBox::Ink}, 2, 100 - 2 * ink.x1, 50 - 2 * ink.y0},
        {{HAlign::Centre, VAlign::Middle, TextBox::Ink}, 1, 100 - (ink.x0 + ink.x1) / 2, 50 - (ink.y0 + ink.y1) / 2},
    };
    for (const auto& c : cases) {
        const CPoint at = AlignText("Hi", 100, 50, c.align, c.scale);
        EXPECT_EQ(at, (CPoint{c.x, c.y})) << int(c.align.h) << int(c.align.v) << int(c.align.box) << " x" << c.scale;
    }
    // Drawn: the ink's first column and row on the anchor (Left, Top, Ink),
    // the capital's last row just above it (Baseline), the last column
    // just left of it (Right, Ink).
    const auto inkBounds = [](CTextAlign align) {
        CImage image{200, 100, std::vector<CColor>(200 * 100, kGround)};
        const CPoint at = AlignText("Hi", 100, 50, align, 2);
        DrawText(CView(image), at.x, at.y, "Hi", CColor(255, 255, 255, 255), 2);
        CRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (image.pixels[size_t(y * 200 + x)] != kGround)
                    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
        return box;
    };
    EXPECT_EQ(inkBounds({HAlign::Left, VAlign::Top, TextBox::Ink}).x0, 100);
    EXPECT_EQ(inkBounds({HAlign::Left, VAlign::Top, TextBox::Ink}).y0, 50);
    EXPECT_EQ(inkBounds({HAlign::Right, VAlign::Baseline, TextBox::Ink}).x1, 100);
    EXPECT_EQ(inkBounds({HAlign::Right, VAlign::Baseline, TextBox::Ink}).y1, 50);
    const CRect centred = inkBounds({HAlign::Centre, VAlign::Middle, TextBox::Ink});
    EXPECT_LE(std::abs(centred.x0 + centred.x1 - 200), 1);
    EXPECT_LE(std::abs(centred.y0 + centred.y1 - 100), 1);
    // Text with no ink aligns an empty box: the anchor itself.
    EXPECT_EQ(AlignText("  ", 7, 9, {HAlign::Right, VAlign::Middle, TextBox::Ink}), (CPoint{7, 9}));
    EXPECT_EQ(AlignText("X", INT32_MIN, INT32_MAX, {HAlign::Right, VAlign::Top}, 1000), (CPoint{INT32_MIN, INT32_MAX}));
}

// The field's text where AlignText puts it and the caret after the text
// before it: one column per scale, from a row above the cell to its foot.
TEST(Canvas, TextFieldDrawsItsCaretAfterTheTextBeforeIt)
{
    const CColor white(255, 255, 255, 255);
    const struct {
        const char* text;
        size_t caret;
        int32_t scale;
        CTextAlign align;
        int32_t x, y;  // the text's origin for the anchor (40, 30)
    } cases[] = {
        {"ABC", 1, 1, {}, 40, 30},
        {"ABC", 3, 1, {HAlign::Centre}, 31, 30},
        {"", 0, 2, {HAlign::Centre, VAlign::Middle}, 40, 30},
        {"\xC3\xA9t\xC3\xA9", 3, 2, {HAlign::Right, VAlign::Baseline}, 4, 10},
    };
    for (const auto& c : cases) {
        CTextField field;
        field.Insert(c.text);
        field.caret = c.caret;
        for (const bool caret : {true, false}) {
            CImage got{80, 60, std::vector<CColor>(80 * 60, kGround)}, want = got;
            DrawTextField(CView(got), field, 40, 30, white, c.align, caret, c.scale);
            DrawText(CView(want), c.x, c.y, c.text, white, c.scale);
            const int32_t caretX = c.x + TextSize(field.BeforeCaret(), c.scale).width;
            if (caret) FillRect(CView(want), caretX, c.y - c.scale, caretX + c.scale, c.y + 12 * c.scale, white);
            EXPECT_TRUE(got.pixels == want.pixels) << c.text << " caret " << caret;
        }
    }
}

}  // namespace
