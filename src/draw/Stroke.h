#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CView.h"

#include <cstdint>
#include <span>

// Thick lines, polylines and outlines drawn into a view, in whole pixels
// here; Smooth.h has the same shapes anti-aliased in sixteenths of a pixel.
// As in Shapes.h: only pixels inside view.Visible() are written, each at
// most once per call, exactly as on a picture large enough for the shape;
// any int32 arguments are safe, and the work is bounded by the visible
// rows and the number of points. The default mode is Replace, by Blend.h's
// rule.

// How an open line ends: at its end points (Butt), half its width beyond
// them (Square), or with a half disc (Round).
enum class LineCap : uint8_t { Butt, Square, Round };

// How a polyline turns a corner: the outer edges extended until they meet
// (Miter, when that point lies within miterLimit half widths of the
// corner, else Bevel), cut straight across (Bevel), or rounded (Round).
enum class LineJoin : uint8_t { Miter, Bevel, Round };

struct CStroke {
    int32_t width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 4.0;
};

// The stroke of the polyline through points (at least two distinct ones)
// is the union of these pieces, with h = width / 2, and for each segment
// from p to q the unit vector d from p to q and n = (-d.y, d.x):
// - each segment's rectangle p + h n, p - h n, q - h n, q + h n (where the
//   polyline starts and ends, moved out by h along the segment for Square
//   caps);
// - Round caps: at both ends, the disc of radius h drawn as the regular
//   polygon of N corners p + h (cos(2 pi k / N), sin(2 pi k / N)), N the
//   first of 8, 16, 32, ... 1024 whose sides lie within 1/4 unit of the
//   circle (h (1 - cos(pi / N)) <= 1/4);
// - at each inner point p where the direction turns, on the outer side o
//   (the side of n the turn leaves: -1 when the turn is towards n, else
//   1), Bevel: the triangle p, p + o h n_before, p + o h n_after; Miter:
//   the quadrilateral adding the point where the two outer edges meet,
//   when that lies within miterLimit * h of p, else the bevel; Round: the
//   disc at p, as for caps.
// Every corner is computed in double (own sine and cosine, correctly
// rounded square roots: the same on every platform) and rounded to the
// nearest unit, halves away from 0, clamped to int32; each piece is put in
// one winding order, and the pieces are joined into one point list through
// pairs of opposite edges, which cancel. The pixels drawn are FillPolygon's
// set of that list (non-zero winding): the union, each pixel once.
// Consecutive equal points count once; fewer than two distinct points, or
// a width below 1, draw nothing.
void DrawThickPolyline(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                       BlendMode mode = BlendMode::Replace);

// The polyline of the two points.
void DrawThickLine(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CStroke& stroke,
                   CColor color, BlendMode mode = BlendMode::Replace);

// The pixels of FillRect(x0, y0, x1, y1) (columns x0 <= x < x1, rows
// y0 <= y < y1, corners put in order first) that are not in the rectangle
// moved in by thickness on every side: a frame thickness pixels wide
// inside the rectangle's bounds. Thickness below 1 draws nothing.
void DrawThickRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                   CColor color, BlendMode mode = BlendMode::Replace);

// The pixels of FillCircle(cx, cy, radius) that are not in
// FillCircle(cx, cy, radius - thickness) (none taken out when that radius
// is negative): a ring thickness pixels wide inside the disc's edge.
// Thickness below 1 or a negative radius draws nothing.
void DrawThickCircle(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, CColor color,
                     BlendMode mode = BlendMode::Replace);

// The pixels of FillEllipse(x0, y0, x1, y1) (corners put in order) that
// are not in FillEllipse(x0 + t, y0 + t, x1 - t, y1 - t), t = thickness
// (none taken out when that box is inverted). Thickness below 1 draws
// nothing.
void DrawThickEllipse(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                      CColor color, BlendMode mode = BlendMode::Replace);
