/*
 * Places text by alignment and turns world-space drawing calls into screen-space calls of the free
 * drawing functions. SetCamera derives the map's four coefficients and chooses target_, which the
 * drawing methods hand on instead of view_. Points go through ToScreen and are then rounded, to
 * sixteenths by Fine for shapes or to whole pixels by Anchor for text; lengths are only scaled by
 * zoom, and start angles have the camera's rotation added. The point-list shapes share scratch_,
 * so a converted list lasts only until the next one is made.
 */
#include "draw/Canvas.h"

#include "draw/Raster.h"
#include "draw/Smooth.h"
#include "draw/Text.h"
#include "draw/TextField.h"
#include "draw/detail/Trig.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Clamped(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// round(v), halves away from 0, clamped to int32; NaN gives 0.
int32_t Nearest(double v)
{
    // NaN has to be caught first: std::clamp would pass it through, and converting it to an
    // integer is undefined.
    if (std::isnan(v)) return 0;
    // Clamping comes before the conversion because an out-of-range double has no defined int32
    // value; both limits are exact in a double, so rounding cannot leave the range.
    return int32_t(std::round(std::clamp(v, -2147483648.0, 2147483647.0)));
}

}  // namespace

CPoint AlignBox(const CRect& box, int32_t baseline, int32_t ax, int32_t ay, CTextAlign align)
{
    // Integer division truncates towards 0, so negative sums need their own branch to round down.
    // For edges -3 and 0 the sum is -3 and the result -((3 + 1) / 2) = -2, where -3 / 2 would give
    // -1. A box therefore keeps its placement relative to the anchor wherever its origin lies.
    const auto middle = [](int64_t a, int64_t b) {
        const int64_t sum = a + b;
        return sum >= 0 ? sum / 2 : -((-sum + 1) / 2);  // floor
    };
    // 64 bits, since an anchor and a box edge near opposite ends of int32 differ by more than
    // int32 holds.
    int64_t x = ax, y = ay;
    switch (align.h) {
    case HAlign::Left: x -= box.x0; break;
    case HAlign::Centre: x -= middle(box.x0, box.x1); break;
    case HAlign::Right: x -= box.x1; break;
    }
    switch (align.v) {
    case VAlign::Top: y -= box.y0; break;
    case VAlign::Middle: y -= middle(box.y0, box.y1); break;
    // Baseline ignores the box altogether, so texts with different ink still line up on one anchor
    // row.
    case VAlign::Baseline: y -= baseline; break;
    }
    return {Clamped(x), Clamped(y)};
}

CPoint AlignText(std::string_view utf8, int32_t ax, int32_t ay, CTextAlign align, int32_t scale)
{
    CRect box;
    if (align.box == TextBox::Ink) {
        box = TextInkBox(utf8, scale);
    } else {
        const CSize size = TextSize(utf8, scale);
        box = {0, 0, size.width, size.height};
    }
    // A negative scale counts as 0 here, which puts the baseline on the origin; the product is
    // 64-bit because 10 * scale can exceed int32.
    return AlignBox(box, Clamped(int64_t(10) * std::max(scale, 0)), ax, ay, align);
}

void DrawTextField(const CView& view, const CTextField& field, int32_t ax, int32_t ay, CColor color,
                   CTextAlign align, bool caret, int32_t scale, BlendMode mode)
{
    const CPoint at = AlignText(field.text, ax, ay, align, scale);
    DrawText(view, at.x, at.y, field.text, color, scale, mode);
    if (!caret || scale < 1) return;
    // The caret's left edge is the text's origin plus the width of what precedes the caret. With
    // the origin at (40, 20), a width of 32 and scale 2, it covers columns 72 and 73 and starts at
    // row 18.
    const int64_t x = int64_t(at.x) + TextSize(field.BeforeCaret(), scale).width;
    FillRect(view, Clamped(x), Clamped(int64_t(at.y) - scale), Clamped(x + scale),
             Clamped(at.y + int64_t(kFontCellHeight) * scale), color, mode);
}

// view_ must be set before SetCamera runs, because SetCamera copies it into target_.
CCanvas::CCanvas(const CView& view, const CCamera2D& camera) : view_(view) { SetCamera(camera); }

void CCanvas::SetCamera(const CCamera2D& camera)
{
    camera_ = camera;
    // The comparison with 0 also rejects a NaN zoom, as any ordered comparison with NaN is false;
    // infinity is left to isfinite.
    const bool valid = camera.zoom > 0 && std::isfinite(camera.zoom) && std::isfinite(camera.rotation) &&
             std::isfinite(camera.target.x) && std::isfinite(camera.target.y) && std::isfinite(camera.offset.x) &&
             std::isfinite(camera.offset.y);
    double s, c;
    SinCos(camera.rotation, s, c);
    a_ = camera.zoom * c;
    b_ = camera.zoom * s;
    c_ = c / camera.zoom;
    d_ = s / camera.zoom;
    // A bad camera is kept in camera_ but draws into an empty view, so the drawing methods need no
    // check of their own. Setting a valid camera later restores view_.
    target_ = valid ? view_ : CView{};
}

// With zoom 2, no rotation, target (10, 10) and offset (100, 50), the point (13, 11) has dx = 3
// and dy = 1 and lands on (106, 52).
CVec2d CCanvas::ToScreen(CVec2d w) const
{
    const double dx = w.x - camera_.target.x, dy = w.y - camera_.target.y;
    return {camera_.offset.x + (a_ * dx - b_ * dy), camera_.offset.y + (b_ * dx + a_ * dy)};
}

// Undoes ToScreen by the opposite rotation and 1 / zoom, hence the changed signs of the d_ terms.
// In the example above, (106, 52) gives dx = 6 and dy = 2, halved to 3 and 1, and so (13, 11)
// again, up to rounding in general.
CVec2d CCanvas::ToWorld(CVec2d s) const
{
    const double dx = s.x - camera_.offset.x, dy = s.y - camera_.offset.y;
    return {camera_.target.x + (c_ * dx + d_ * dy), camera_.target.y + (c_ * dy - d_ * dx)};
}

CPoint CCanvas::Fine(CVec2d world) const
{
    const CVec2d s = ToScreen(world);
    return {SubPixel(s.x), SubPixel(s.y)};
}

int32_t CCanvas::Length(double length) const { return SubPixel(length * camera_.zoom); }

CStroke CCanvas::Stroke(const CWorldStroke& stroke) const
{
    // Only the width is a length; the miter limit passes through unscaled.
    return {Length(stroke.width), stroke.cap, stroke.join, stroke.miterLimit};
}

CPoint CCanvas::Anchor(CVec2d world) const
{
    const CVec2d s = ToScreen(world);
    return {Nearest(s.x), Nearest(s.y)};
}

// The returned span points into scratch_, so use it before the next FineList call, which
// overwrites it and may reallocate. clear() keeps the capacity, so repeated shapes seldom
// allocate.
std::span<const CPoint> CCanvas::FineList(std::span<const CVec2d> points)
{
    scratch_.clear();
    for (const CVec2d& p : points) scratch_.push_back(Fine(p));
    return scratch_;
}

void CCanvas::FillRect(CVec2d a, CVec2d b, CColor color, BlendMode mode)
{
    // The corners go round the rectangle in order, so the outline does not cross itself, whichever
    // opposite corners a and b are.
    const CVec2d corners[] = {a, {b.x, a.y}, b, {a.x, b.y}};
    FillPolygonSmooth(target_, FineList(corners), color, mode);
}

void CCanvas::DrawRect(CVec2d a, CVec2d b, const CWorldStroke& stroke, CColor color, BlendMode mode)
{
    const CVec2d corners[] = {a, {b.x, a.y}, b, {a.x, b.y}};
    // The corners are passed on in world units, since DrawPolygon converts them; converting here
    // too would apply the camera twice.
    DrawPolygon(corners, stroke, color, mode);
}

void CCanvas::FillCircle(CVec2d centre, double radius, CColor color, BlendMode mode)
{
    const CPoint c = Fine(centre);
    FillCircleSmooth(target_, c.x, c.y, Length(radius), color, mode);
}

void CCanvas::DrawCircle(CVec2d centre, double radius, double width, CColor color, BlendMode mode)
{
    const CPoint c = Fine(centre);
    DrawCircleSmooth(target_, c.x, c.y, Length(radius), Length(width), color, mode);
}

void CCanvas::FillTriangle(CVec2d a, CVec2d b, CVec2d c, CColor color, BlendMode mode)
{
    const CPoint p = Fine(a), q = Fine(b), r = Fine(c);
    FillTriangleSmooth(target_, p.x, p.y, q.x, q.y, r.x, r.y, color, mode);
}

void CCanvas::FillPolygon(std::span<const CVec2d> points, CColor color, BlendMode mode)
{
    FillPolygonSmooth(target_, FineList(points), color, mode);
}

void CCanvas::DrawLine(CVec2d a, CVec2d b, const CWorldStroke& stroke, CColor color, BlendMode mode)
{
    const CPoint p = Fine(a), q = Fine(b);
    DrawLineSmooth(target_, p.x, p.y, q.x, q.y, Stroke(stroke), color, mode);
}

void CCanvas::DrawPolyline(std::span<const CVec2d> points, const CWorldStroke& stroke, CColor color, BlendMode mode)
{
    DrawPolylineSmooth(target_, FineList(points), Stroke(stroke), color, mode);
}

void CCanvas::DrawPolygon(std::span<const CVec2d> points, const CWorldStroke& stroke, CColor color, BlendMode mode)
{
    DrawPolygonSmooth(target_, FineList(points), Stroke(stroke), color, mode);
}

void CCanvas::FillRegularPolygon(CVec2d centre, double radius, int32_t sides, double angle, CColor color,
                                 BlendMode mode)
{
    const CPoint c = Fine(centre);
    FillRegularPolygonSmooth(target_, c.x, c.y, Length(radius), sides, angle + camera_.rotation, color, mode);
}

void CCanvas::DrawRegularPolygon(CVec2d centre, double radius, int32_t sides, double angle,
                                 const CWorldStroke& stroke, CColor color, BlendMode mode)
{
    const CPoint c = Fine(centre);
    DrawRegularPolygonSmooth(target_, c.x, c.y, Length(radius), sides, angle + camera_.rotation, Stroke(stroke),
                             color, mode);
}

void CCanvas::DrawArc(CVec2d centre, double radius, double start, double sweep, const CWorldStroke& stroke,
                      CColor color, BlendMode mode)
{
    const CPoint c = Fine(centre);
    // Only start is turned: sweep is the difference of two angles, which the camera's rotation
    // does not change.
    DrawArcSmooth(target_, c.x, c.y, Length(radius), start + camera_.rotation, sweep, Stroke(stroke), color, mode);
}

void CCanvas::FillPie(CVec2d centre, double radius, double start, double sweep, CColor color, BlendMode mode)
{
    const CPoint c = Fine(centre);
    FillPieSmooth(target_, c.x, c.y, Length(radius), start + camera_.rotation, sweep, color, mode);
}

void CCanvas::FillRing(CVec2d centre, double inner, double outer, double start, double sweep, CColor color,
                       BlendMode mode)
{
    const CPoint c = Fine(centre);
    FillRingSmooth(target_, c.x, c.y, Length(inner), Length(outer), start + camera_.rotation, sweep, color, mode);
}

// The box of the rounded rectangle in sixteenths, about its converted
// centre.
CRect CCanvas::RoundedBox(CVec2d a, CVec2d b) const
{
    // The box is left unturned, and the callers pass camera_.rotation along with it. Converting
    // the two corners instead would already include the rotation and give wrong sides. At zoom 1
    // with target and offset 0, corners (0, 0) and (10, 4) give centre (80, 32), half sides 80 and
    // 32, and the box {0, 0, 160, 64}.
    const CPoint c = Fine({(a.x + b.x) / 2, (a.y + b.y) / 2});
    // fabs allows a and b in any order; 64-bit halves keep the sums below from overflowing before
    // they are clamped.
    const int64_t hw = Length(std::fabs(b.x - a.x) / 2), hh = Length(std::fabs(b.y - a.y) / 2);
    return {Clamped(c.x - hw), Clamped(c.y - hh), Clamped(c.x + hw), Clamped(c.y + hh)};
}

void CCanvas::FillRoundedRect(CVec2d a, CVec2d b, double radius, CColor color, BlendMode mode)
{
    const CRect box = RoundedBox(a, b);
    FillRoundedRectSmooth(target_, box.x0, box.y0, box.x1, box.y1, Length(radius), color, mode, camera_.rotation);
}

void CCanvas::DrawRoundedRect(CVec2d a, CVec2d b, double radius, const CWorldStroke& stroke, CColor color,
                              BlendMode mode)
{
    const CRect box = RoundedBox(a, b);
    DrawRoundedRectSmooth(target_, box.x0, box.y0, box.x1, box.y1, Length(radius), Stroke(stroke), color, mode,
                          camera_.rotation);
}

void CCanvas::DrawSprite(const CImage& image, CVec2d position, CVec2d pivot, CVec2d scale, double angle,
                         const CTransformOptions& options)
{
    // The position stays in doubles, not rounded to sixteenths. The pivot is in the image's own
    // pixels, so the camera does not touch it.
    const CVec2d s = ToScreen(position);
    BlitTransformed(target_, image, s.x, s.y, pivot.x, pivot.y, scale.x * camera_.zoom, scale.y * camera_.zoom,
                    angle + camera_.rotation, options);
}

void CCanvas::DrawText(CVec2d anchor, std::string_view utf8, CColor color, CTextAlign align, int32_t scale,
                       BlendMode mode)
{
    // The camera moves only the anchor. Alignment then works in screen pixels, so zoom and
    // rotation never alter the glyphs.
    const CPoint a = Anchor(anchor);
    const CPoint at = AlignText(utf8, a.x, a.y, align, scale);
    ::DrawText(target_, at.x, at.y, utf8, color, scale, mode);
}

void CCanvas::DrawTextField(const CTextField& field, CVec2d anchor, CColor color, CTextAlign align, bool caret,
                            int32_t scale, BlendMode mode)
{
    // The anchor goes on unaligned because the free function aligns the text itself; the :: is
    // needed as this method hides that function's name.
    const CPoint a = Anchor(anchor);
    ::DrawTextField(target_, field, a.x, a.y, color, align, caret, scale, mode);
}
