#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CView.h"
#include "Stroke.h"

#include <cstdint>
#include <span>

// Regular polygons, rounded rectangles, arcs, pie slices and rings, each
// an exactly stated polygon (or polyline) drawn by the fills and strokes
// that exist already, so that all their rules carry over.
//
// Units: the aliased functions take whole pixels, the ones named ...Smooth
// sixteenths of a pixel (Smooth.h), and both build the same point list
// from their arguments in their own unit; the aliased form draws it with
// FillPolygon (Shapes.h) or DrawThickPolyline (Stroke.h), the smooth form
// with FillPolygonSmooth or DrawPolylineSmooth. So each smooth shape is its
// aliased shape drawn on the 16 times finer grid and reduced by Smooth.h's
// box filter. Default modes are those families': Replace aliased, Alpha
// smooth.
//
// The points. Angles are in radians, measured from the +x axis towards +y,
// which is clockwise on the screen (y points down), as PlaceSprite's. A
// point at angle t on the circle of radius r about (cx, cy) is
//   (cx + r * cos(t), cy + r * sin(t)),
// evaluated in double with the framework's own sine and cosine (the same
// on every platform, within 2^-50 for |t| < 2^19; the C library's are
// not), then each coordinate rounded to the nearest integer, halves away
// from 0, and clamped to int32 (NaN gives 0). No multiply-add is fused.
//
// How many sides a curve gets: for radius r (in the function's unit),
// Sides(r) is the first of 8, 16, 32, ..., 1024 with
//   r * (1 - cos(pi / Sides(r))) <= 1/4,
// the rule of Stroke.h's round caps: the polygon's sides lie within a
// quarter unit of the circle. An arc from angle start turning by sweep
// (negative: anticlockwise on the screen) gets
//   n = max(1, ceil(Sides(r) * |sweep| / (2 pi)))
// segments and its n + 1 points at angles
//   t_k = start + sweep * k / n,   k = 0..n
// (sweep * k, then / n, then + start, each rounded to double). A sweep of
// 2 pi or more in size is a full turn: the closed polygon of Sides(r)
// corners at t_k = start + 2 pi * k / Sides(r) (2 pi the double nearest
// it), k = 0..Sides(r) - 1, with the same rounding.
//
// Outlines of closed shapes ("closed outline of P0..Pm-1" below) are
// DrawThickPolyline's set (Stroke.h) of the list P0, P1, ..., Pm-1, P0, P1
// with the stroke's caps taken as Butt: every corner, P0's included, gets
// the stroke's join, and no cap sticks out. DrawPolygon draws exactly that
// for any point list.
//
// As for Shapes.h: only pixels inside view.Visible() are written, each at
// most once per call, exactly as on a picture large enough; any int32
// arguments are safe, non-finite angles draw nothing, and the work is
// bounded by the visible rows and the number of points (at most 1024 per
// regular polygon or full turn of a curve).

// The closed outline of the polygon through points (see above): the
// stroke around a FillPolygon.
void DrawPolygon(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                 BlendMode mode = BlendMode::Replace);
void DrawPolygonSmooth(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                       BlendMode mode = BlendMode::Alpha);

// The regular polygon with sides corners at angles
//   t_k = angle + 2 pi * k / sides,   k = 0..sides - 1
// on the circle of radius radius about (cx, cy) (2 pi * k, then / sides,
// then + angle, each rounded to double): angle 0 puts the first corner
// right of the centre. Filled by FillPolygon('s Smooth), or its closed
// outline drawn with stroke. Fewer than 3 sides or a radius below 1 draw
// nothing; more than 1024 sides count as 1024.
void FillRegularPolygon(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                        CColor color, BlendMode mode = BlendMode::Replace);
void DrawRegularPolygon(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                        const CStroke& stroke, CColor color, BlendMode mode = BlendMode::Replace);
void FillRegularPolygonSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                              CColor color, BlendMode mode = BlendMode::Alpha);
void DrawRegularPolygonSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                              const CStroke& stroke, CColor color, BlendMode mode = BlendMode::Alpha);

// The rectangle of FillRect(x0, y0, x1, y1) (corners put in order: the
// region x0 <= x <= x1, y0 <= y <= y1 of the plane, whose fill is
// FillRect's pixels) with each corner cut round by a quarter circle of
// radius r = min(radius, w / 2, h / 2) (w, h the sides; r in double),
// centred r in from both sides of the corner. Its points, clockwise on
// the screen from the top-left corner's arc: the arcs (as stated above,
// each of Sides(r) / 4 segments, both ends included) about
// (x0 + r, y0 + r) from angle pi to 3 pi / 2, (x1 - r, y0 + r) from
// 3 pi / 2 to 2 pi, (x1 - r, y1 - r) from 0 to pi / 2 and (x0 + r, y1 - r)
// from pi / 2 to pi; r = 0 gives the four corners (x0, y0), (x1, y0),
// (x1, y1), (x0, y1) instead, so radius 0 is exactly FillRect's set. Before rounding, every point p is turned by
// angle about the box's centre C = ((x0 + x1) / 2, (y0 + y1) / 2):
//   C + (cos * (p - C).x - sin * (p - C).y, sin * (p - C).x + cos * (p - C).y)
// (angle 0 leaves p as it is). An empty box (x0 == x1 or y0 == y1) or a
// negative radius draws nothing.
void FillRoundedRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, CColor color,
                     BlendMode mode = BlendMode::Replace, double angle = 0);
void DrawRoundedRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius,
                     const CStroke& stroke, CColor color, BlendMode mode = BlendMode::Replace, double angle = 0);
void FillRoundedRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius,
                           CColor color, BlendMode mode = BlendMode::Alpha, double angle = 0);
void DrawRoundedRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius,
                           const CStroke& stroke, CColor color, BlendMode mode = BlendMode::Alpha, double angle = 0);

// The arc of radius radius about (cx, cy) from angle start turning by
// sweep, as the polyline of its n + 1 points stated above drawn with
// stroke (its caps at both ends); a full turn is the closed outline of
// its Sides(radius) corners. A radius below 1 or a sweep of 0 draws
// nothing.
void DrawArc(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep,
             const CStroke& stroke, CColor color, BlendMode mode = BlendMode::Replace);
void DrawArcSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep,
                   const CStroke& stroke, CColor color, BlendMode mode = BlendMode::Alpha);

// The pie slice: the polygon of the centre (cx, cy) and the arc's n + 1
// points; a full turn is the polygon of the Sides(radius) corners alone
// (no centre point). A radius below 1 or a sweep of 0 draws nothing.
void FillPie(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep, CColor color,
             BlendMode mode = BlendMode::Replace);
void FillPieSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep, CColor color,
                   BlendMode mode = BlendMode::Alpha);

// The ring (or a sector of it) between radius inner and outer about
// (cx, cy): the polygon of the outer arc's points in order, then the inner
// arc's (counted for radius inner) in reverse, each arc as stated above
// for its own radius. A full turn is the outer corners 0..m-1 and back to
// corner 0, then the inner corners from 0 backwards (0, m'-1, ..., 1) and
// back to inner corner 0: the two loops run opposite ways and the edges
// joining them cancel, so under the non-zero rule the inner polygon's
// pixels are a hole and the ring and FillPie(cx, cy, inner, ...) split
// FillPie(cx, cy, outer, ...) with no gap and no overlap. An inner radius
// below 1 is the pie; inner >= outer, an outer radius below 1 or a sweep
// of 0 draws nothing.
void FillRing(const CView& view, int32_t cx, int32_t cy, int32_t inner, int32_t outer, double start, double sweep,
              CColor color, BlendMode mode = BlendMode::Replace);
void FillRingSmooth(const CView& view, int32_t cx, int32_t cy, int32_t inner, int32_t outer, double start,
                    double sweep, CColor color, BlendMode mode = BlendMode::Alpha);
