#pragma once

#include "../math/CVector2.h"
#include "Blend.h"
#include "CColor.h"
#include "CImage.h"
#include "CView.h"
#include "MoreShapes.h"
#include "Stroke.h"
#include "Transform.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

class CFont;
struct CTextField;

// Drawing in world coordinates through a 2-D camera, and text placed by
// alignment.
//
// Screen coordinates are the view's pixels as Smooth.h has them: pixel
// (X, Y) is the square X <= x < X + 1, Y <= y < Y + 1, its centre
// (X + 1/2, Y + 1/2). A CCanvas maps world points there by its camera and
// hands every call, converted once, to the existing drawing function; it
// adds no work per pixel, and its pixels are exactly that function's (see
// "Conversions" below), so everything those headers state holds.

// Two doubles: a point in world or screen units. Made from any two
// numbers ({3, 4.5}) or from a CVector2.
struct CVec2d {
    double x = 0;
    double y = 0;

    constexpr CVec2d() = default;
    template <class X, class Y>
        requires std::is_arithmetic_v<X> && std::is_arithmetic_v<Y>
    constexpr CVec2d(X x_, Y y_) : x(double(x_)), y(double(y_))
    {
    }
    constexpr CVec2d(const CVector2& v) : x(v.x), y(v.y) {}
    explicit operator CVector2() const { return CVector2(float(x), float(y)); }
    friend constexpr bool operator==(const CVec2d&, const CVec2d&) = default;
};

// What the screen shows of the world: the world point target lands on the
// screen point offset, the world is scaled by zoom (screen pixels per
// world unit) and turned by rotation radians about target, clockwise on
// the screen (y points down). zoom must be positive and finite, the rest
// finite; a canvas with any other camera draws nothing.
struct CCamera2D {
    CVec2d target;
    CVec2d offset;
    double zoom = 1;
    double rotation = 0;
};

// How text sits on its anchor point: its box's left edge, centre or right
// edge on the anchor's x; its box's top edge or middle, or its first
// line's baseline, on the anchor's y. The box is either the cells' (the
// text's TextSize from its origin) or the ink's (TextInkBox).
enum class HAlign : uint8_t { Left, Centre, Right };
enum class VAlign : uint8_t { Top, Middle, Baseline };
enum class TextBox : uint8_t { Cell, Ink };
struct CTextAlign {
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
    TextBox box = TextBox::Cell;
};

// The origin (x, y) that DrawText takes to put utf8 at scale on the anchor
// (ax, ay) as align says. With B the box relative to the origin (cells:
// {0, 0, TextSize.width, TextSize.height}; ink: TextInkBox, the empty
// {0, 0, 0, 0} for text without ink):
//   x = ax - B.x0 (Left), ax - floor((B.x0 + B.x1) / 2) (Centre), ax - B.x1 (Right);
//   y = ay - B.y0 (Top), ay - floor((B.y0 + B.y1) / 2) (Middle), ay - baseline (Baseline),
// where the baseline lies 10 * scale rows below the origin in the built-in
// font (under glyph row 9, see Text.h) and font.Ascent() rows below it in
// a CFont. So Centre on the cells of the built-in font, whose widths are
// even, puts the text at ax - width / 2 exactly. Computed in 64 bits and
// clamped to int32. AlignBox is the same rule for any box and baseline
// (an image's, say).
CPoint AlignBox(const CRect& box, int32_t baseline, int32_t ax, int32_t ay, CTextAlign align);
CPoint AlignText(std::string_view utf8, int32_t ax, int32_t ay, CTextAlign align = {}, int32_t scale = 1);
CPoint AlignText(CFont& font, std::string_view utf8, int32_t ax, int32_t ay, CTextAlign align = {});

// A text field and its caret, field.text placed on (ax, ay) by AlignText
// and drawn by DrawText in color (mode as DrawText's, Replace by default),
// and with caret true the caret: with (x, y) the text's origin and
// w = TextSize(field.BeforeCaret(), scale).width, the pixels
//   x + w <= px < x + w + scale,   y - scale <= py < y + kFontCellHeight * scale
// put in color by mode (one column per scale, from one row above the cell
// to its bottom). With a CFont (Alpha text, as its DrawText): w from
// TextSize(font, BeforeCaret()), the caret the column x + w, rows
// y <= py < y + font.LineSkip(), put by Alpha.
void DrawTextField(const CView& view, const CTextField& field, int32_t ax, int32_t ay, CColor color,
                   CTextAlign align = {}, bool caret = true, int32_t scale = 1, BlendMode mode = BlendMode::Replace);
void DrawTextField(const CView& view, CFont& font, const CTextField& field, int32_t ax, int32_t ay, CColor color,
                   CTextAlign align = {}, bool caret = true);

// A line's width and ends in world units, for the canvas's strokes; round
// caps and joins unless told otherwise.
struct CWorldStroke {
    double width = 1;
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    double miterLimit = 4.0;
};

// Drawing into a view through a camera, in world units.
//
// The map. When the camera is set, a = zoom * cos(rotation) and
// b = zoom * sin(rotation) are computed once (sine and cosine the
// framework's own, the same on every platform). A world point w lands on
// the screen point
//   Screen(w) = (offset.x + (a * (w.x - target.x) - b * (w.y - target.y)),
//                offset.y + (b * (w.x - target.x) + a * (w.y - target.y)))
// and a screen point s comes from the world point
//   World(s) = (target.x + (c * (s.x - offset.x) + d * (s.y - offset.y)),
//               target.y + (c * (s.y - offset.y) - d * (s.x - offset.x)))
// with c = cos(rotation) / zoom, d = sin(rotation) / zoom, all in double
// in this order, no multiply-add fused: the same bits on every platform.
//
// Conversions, each made once per call:
// - a point p to sixteenths: (SubPixel(Screen(p).x), SubPixel(Screen(p).y))
//   (Smooth.h: round(16 v), halves away from 0, clamped to int32);
// - a length l (a radius, a width, half a side): SubPixel(l * zoom);
// - an angle t: t + rotation;
// - a text anchor p: Screen(p) rounded to whole pixels, halves away from
//   0, clamped to int32.
// Each call then makes the one call its comment names with those values,
// so its pixels are that call's. The shapes are the smooth (sixteenth-
// pixel) functions and sprites are sampled bilinear by default; their
// default modes follow Blend.h's rule: Alpha for the shapes and for the
// sprites, whose soft edges cover pixels in part, Replace for text in the
// built-in font (a CFont always blends).
class CCanvas {
public:
    explicit CCanvas(const CView& view, const CCamera2D& camera = {});

    const CView& View() const { return view_; }
    const CCamera2D& Camera() const { return camera_; }
    void SetCamera(const CCamera2D& camera);

    // The maps above. A mouse at pixel (X, Y) is the screen point
    // (X + 0.5, Y + 0.5), which PixelToWorld maps.
    CVec2d ToScreen(CVec2d world) const;
    CVec2d ToWorld(CVec2d screen) const;
    CVec2d PixelToWorld(int32_t x, int32_t y) const { return ToWorld({x + 0.5, y + 0.5}); }

    // FillPolygonSmooth of the four corners a, (b.x, a.y), b, (a.x, b.y):
    // the world's axis-aligned rectangle, turned with the camera.
    void FillRect(CVec2d a, CVec2d b, CColor color, BlendMode mode = BlendMode::Alpha);
    // DrawPolygonSmooth (MoreShapes.h) of the same corners: a closed
    // outline centred on the rectangle's edges.
    void DrawRect(CVec2d a, CVec2d b, const CWorldStroke& stroke, CColor color, BlendMode mode = BlendMode::Alpha);
    // FillCircleSmooth and DrawCircleSmooth (the ring inside the edge) of
    // the centre, radius and width converted.
    void FillCircle(CVec2d centre, double radius, CColor color, BlendMode mode = BlendMode::Alpha);
    void DrawCircle(CVec2d centre, double radius, double width, CColor color, BlendMode mode = BlendMode::Alpha);
    // FillTriangleSmooth and FillPolygonSmooth of the points converted.
    void FillTriangle(CVec2d a, CVec2d b, CVec2d c, CColor color, BlendMode mode = BlendMode::Alpha);
    void FillPolygon(std::span<const CVec2d> points, CColor color, BlendMode mode = BlendMode::Alpha);
    // DrawLineSmooth and DrawPolylineSmooth; DrawPolygon the closed
    // outline, DrawPolygonSmooth. The stroke's width is a length.
    void DrawLine(CVec2d a, CVec2d b, const CWorldStroke& stroke, CColor color, BlendMode mode = BlendMode::Alpha);
    void DrawPolyline(std::span<const CVec2d> points, const CWorldStroke& stroke, CColor color,
                      BlendMode mode = BlendMode::Alpha);
    void DrawPolygon(std::span<const CVec2d> points, const CWorldStroke& stroke, CColor color,
                     BlendMode mode = BlendMode::Alpha);

    // MoreShapes.h's smooth shapes: centre converted as a point, radii and
    // widths as lengths, angles turned with the camera.
    void FillRegularPolygon(CVec2d centre, double radius, int32_t sides, double angle, CColor color,
                            BlendMode mode = BlendMode::Alpha);
    void DrawRegularPolygon(CVec2d centre, double radius, int32_t sides, double angle, const CWorldStroke& stroke,
                            CColor color, BlendMode mode = BlendMode::Alpha);
    void DrawArc(CVec2d centre, double radius, double start, double sweep, const CWorldStroke& stroke, CColor color,
                 BlendMode mode = BlendMode::Alpha);
    void FillPie(CVec2d centre, double radius, double start, double sweep, CColor color,
                 BlendMode mode = BlendMode::Alpha);
    void FillRing(CVec2d centre, double inner, double outer, double start, double sweep, CColor color,
                  BlendMode mode = BlendMode::Alpha);
    // The rectangle with corners a and b (axis-aligned in the world),
    // rounded by radius: with (cx, cy) the centre (a + b) / 2 converted as
    // a point and hw, hh half its sides converted as lengths,
    // FillRoundedRectSmooth(cx - hw, cy - hh, cx + hw, cy + hh, radius
    // converted, ..., rotation) (sums clamped to int32), and likewise the
    // outline.
    void FillRoundedRect(CVec2d a, CVec2d b, double radius, CColor color, BlendMode mode = BlendMode::Alpha);
    void DrawRoundedRect(CVec2d a, CVec2d b, double radius, const CWorldStroke& stroke, CColor color,
                         BlendMode mode = BlendMode::Alpha);

    // BlitTransformed(view, image, Screen(position).x, Screen(position).y,
    // pivot.x, pivot.y, scale.x * zoom, scale.y * zoom, angle + rotation,
    // options): the image's point pivot (in its pixels) on the world point
    // position, scaled, turned by angle and with the camera.
    void DrawSprite(const CImage& image, CVec2d position, CVec2d pivot, CVec2d scale = {1, 1}, double angle = 0,
                    const CTransformOptions& options = {.mode = BlendMode::Alpha, .sampling = Sampling::Bilinear});

    // Text at its own pixel size, upright: the anchor converted (whole
    // pixels), then AlignText and DrawText; the built-in font at scale by
    // mode, a CFont blended. DrawTextField likewise with the field and its
    // caret.
    void DrawText(CVec2d anchor, std::string_view utf8, CColor color, CTextAlign align = {}, int32_t scale = 1,
                  BlendMode mode = BlendMode::Replace);
    void DrawText(CFont& font, CVec2d anchor, std::string_view utf8, CColor color, CTextAlign align = {});
    void DrawTextField(const CTextField& field, CVec2d anchor, CColor color, CTextAlign align = {}, bool caret = true,
                       int32_t scale = 1, BlendMode mode = BlendMode::Replace);
    void DrawTextField(CFont& font, const CTextField& field, CVec2d anchor, CColor color, CTextAlign align = {},
                       bool caret = true);

private:
    CPoint Fine(CVec2d world) const;
    int32_t Length(double length) const;
    CStroke Stroke(const CWorldStroke& stroke) const;
    CPoint Anchor(CVec2d world) const;
    std::span<const CPoint> FineList(std::span<const CVec2d> points);
    CRect RoundedBox(CVec2d a, CVec2d b) const;

    CView view_;
    CView target_;  // view_, or the empty view for a camera that draws nothing
    CCamera2D camera_;
    double a_ = 1, b_ = 0, c_ = 1, d_ = 0;
    std::vector<CPoint> scratch_;  // FineList's points, kept between calls
};
