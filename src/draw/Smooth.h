#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CView.h"
#include "Stroke.h"

#include <cstdint>
#include <span>

// Anti-aliased shapes at sub-pixel positions, drawn into a view.
//
// Coordinates are in sixteenths of a pixel (kSubPixel units): the point
// (x, y) lies at (x / 16, y / 16) pixels. Each shape is defined as the
// matching aliased fill of Shapes.h drawn at 16 times the resolution, with
// its arguments taken as whole pixels of that fine grid, and reduced by a
// box filter:
// - pixel (X, Y) owns the fine pixels (16X + i, 16Y + j), 0 <= i, j < 16,
//   whose centres are its 16 x 16 sample points ((16X + i + 1/2) / 16,
//   (16Y + j + 1/2) / 16);
// - its coverage n is the number of them in the fine fill's set (0..256);
// - a pixel with n > 0 gets the colour with alpha round(alpha * n / 256)
//   (halves up), put by mode; a pixel with n = 0 is not written.
// So every rule of the aliased fills carries over at the fine grid: the
// top-left rule and non-zero winding of polygons, shared edges without
// gap or overlap (two polygons sharing an edge cover each sample once, so
// their counts add up to their union's; their colours, blended one after
// the other, do not quite), and each pixel written at most once per call. The default mode is
// Alpha, by Blend.h's rule: the partly covered pixels blend into the
// picture.
//
// As for Shapes.h: only pixels inside view.Visible() are written, exactly
// as on a picture large enough for the shape; any int32 arguments are safe
// and the work is bounded by the visible part, 16 fine rows per pixel row
// (and a polygon's number of points). Fine coordinates are int32: a
// circle's fine pixels beyond them (a radius near 2^31) are not counted.

constexpr int32_t kSubPixel = 16;

// v pixels in sixteenths: round(v * 16), halves away from 0, clamped to
// int32; NaN gives 0.
int32_t SubPixel(double v);

// The polygon through points (in sixteenths), FillPolygon's rule on the
// fine grid: non-zero winding, a fine centre on an edge counted as just
// right of it. FillTriangleSmooth is the polygon of its three points.
void FillPolygonSmooth(const CView& view, std::span<const CPoint> points, CColor color,
                       BlendMode mode = BlendMode::Alpha);
void FillTriangleSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        CColor color, BlendMode mode = BlendMode::Alpha);

// FillCircle(cx, cy, radius) on the fine grid: a disc centred on the fine
// pixel (cx, cy), whose centre is the point ((cx + 1/2) / 16,
// (cy + 1/2) / 16) pixels, of radius radius / 16 pixels (the midpoint
// rule's set). A negative radius draws nothing.
void FillCircleSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, CColor color,
                      BlendMode mode = BlendMode::Alpha);

// FillEllipse(x0, y0, x1, y1) on the fine grid: the ellipse in the box of
// fine columns x0..x1 and rows y0..y1 (bounds inclusive, corners in any
// order).
void FillEllipseSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                       BlendMode mode = BlendMode::Alpha);

// Thick lines and outlines (Stroke.h) on the fine grid: the same sets
// with every argument in sixteenths (stroke.width too), counted as above.
// DrawPolylineSmooth is DrawThickPolyline's point list filled by
// FillPolygonSmooth, and DrawLineSmooth the polyline of two points;
// DrawRectSmooth, DrawCircleSmooth and DrawEllipseSmooth are DrawThickRect's,
// DrawThickCircle's and DrawThickEllipse's sets (frame, ring) on the fine
// grid.
void DrawPolylineSmooth(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                        BlendMode mode = BlendMode::Alpha);
void DrawLineSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CStroke& stroke,
                    CColor color, BlendMode mode = BlendMode::Alpha);
void DrawRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                    CColor color, BlendMode mode = BlendMode::Alpha);
void DrawCircleSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, CColor color,
                      BlendMode mode = BlendMode::Alpha);
void DrawEllipseSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                       CColor color, BlendMode mode = BlendMode::Alpha);
