#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CView.h"

#include <cstdint>
#include <span>

// Circles, ellipses, triangles and polygons drawn into a view.
//
// Common to every function here:
// - Only pixels inside view.Visible() are written, and those exactly as the
//   whole shape would put them on a picture large enough to hold it: the
//   pixel sets below are stated for the unbounded plane. Any int32
//   arguments are safe (no overflow), and the work is bounded by the
//   visible rows (and a polygon's number of points), never by the shape's
//   size: a circle of radius 2^31 - 1 costs what its visible part costs.
// - Each pixel of the set is written exactly once per call, by mode (see
//   Blend.h), so Alpha blends every pixel once, outlines included. The
//   default mode is Replace, by Blend.h's rule: pass Alpha for a
//   translucent colour.
// - "Row y" means the pixels (x, y) for all x; a pixel (x, y) is the unit
//   square [x, x + 1) x [y, y + 1), its centre (x + 1/2, y + 1/2).

// Circle outline around pixel (cx, cy): with dx = x - cx, dy = y - cy,
// m = max(|dx|, |dy|) and d = dx^2 + dy^2 - radius^2, the pixels with
//   -m <= d < m,
// which are exactly the pixels of the midpoint (Bresenham) circle: on each
// row of the octants where |dx| >= |dy| the pixel nearest the true circle
// (|dx| = round(sqrt(radius^2 - dy^2))), on each column of the others
// likewise, mirrored into all eight octants. Radius 0 draws the one pixel
// (cx, cy); a negative radius draws nothing. The outline is the set of
// FillCircle's pixels that have a 4-neighbour outside FillCircle's set.
void DrawCircle(const CView& view, int32_t cx, int32_t cy, int32_t radius, CColor color,
                BlendMode mode = BlendMode::Replace);

// Filled disc, DrawCircle's outline and everything inside it: the pixels
// with
//   d < m            (d, m as for DrawCircle; radius >= 1),
// which on each row is the run between the outline's outermost two pixels
// on that row. Radius 0 draws the one pixel (cx, cy); a negative radius
// draws nothing. FillCircle(cx, cy, r) is FillEllipse(cx - r, cy - r,
// cx + r, cy + r), and DrawCircle likewise DrawEllipse, wherever those
// corners are int32 values.
void FillCircle(const CView& view, int32_t cx, int32_t cy, int32_t radius, CColor color,
                BlendMode mode = BlendMode::Replace);

// Ellipse outline in the box of columns x0..x1 and rows y0..y1, bounds
// inclusive as DrawRect's. The corners are put in order first, so any two
// opposite corners give the same ellipse. In doubled coordinates centred
// on the box, u = 2x - (x0 + x1), v = 2y - (y0 + y1), with A = |x1 - x0|,
// B = |y1 - y0|, the ellipse through the centres of the box's outermost
// pixels is u^2 * B^2 + v^2 * A^2 = A^2 * B^2. FillEllipse's pixels are
// those in the box (|u| <= A, |v| <= B) with
//   |u| <= 1 or (|u| - 1)^2 * B^2 <= (B^2 - v^2) * A^2      (row test), or
//   |v| <= 1 or (|v| - 1)^2 * A^2 <= (A^2 - u^2) * B^2      (column test):
// the row test keeps, on each row, the pixels whose centre lies within
// half a pixel of the ellipse's exact span on that row, the column test
// the same on each column, so the fill's rows are contiguous runs
// symmetric about the box's centre, for even and odd sizes alike. The
// outline is the fill's pixels that have a 4-neighbour outside the fill.
// A box one pixel wide or high is a vertical or horizontal line, one by
// one a single pixel. All arithmetic is exact integer arithmetic.
void DrawEllipse(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                 BlendMode mode = BlendMode::Replace);

// Filled ellipse: the fill set stated at DrawEllipse, the outline and all
// inside it.
void FillEllipse(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                 BlendMode mode = BlendMode::Replace);

// Triangle outline: the union of the pixels of the three lines
// (x0, y0)-(x1, y1), (x1, y1)-(x2, y2) and (x2, y2)-(x0, y0), each the
// Bresenham line that DrawLine draws (both end points included, the minor
// coordinate rounded to nearest with halves towards the line's end point).
// Every pixel of the union, corners and any overlap of the lines
// included, is written once. A degenerate triangle draws its lines too: a
// line or a single pixel.
void DrawTriangle(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, CColor color, BlendMode mode = BlendMode::Replace);

// Filled triangle by the top-left rule of graphics hardware, either
// winding order: pixel (x, y) is drawn when its centre p = (x + 1/2,
// y + 1/2) lies inside the triangle, or on an edge that has the inside to
// its right (a left edge). With the vertices P0, P1, P2, the edge
// functions
//   E_i(p) = (x_j - x_i) * (p.y - y_i) - (y_j - y_i) * (p.x - x_i),  j = i + 1 mod 3,
// and s the sign of E_0(P2) (twice the signed area), that is: for each i,
//   s * E_i(p) > 0,   or   E_i(p) = 0 and s * (y_j - y_i) < 0.
// A centre never lies on a horizontal edge (vertices are whole numbers,
// centres halves), so the rule's "top edge" case never arises. Triangles
// that share an edge (opposite sides) draw each pixel along it in exactly
// one of them: no gap, no overlap. A triangle of zero area (collinear or
// coinciding vertices) draws nothing. The same pixels as FillPolygon with
// the three points.
void FillTriangle(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, CColor color, BlendMode mode = BlendMode::Replace);

// Filled polygon through points[0], points[1], ..., back to points[0],
// any number of points in either order, self-intersecting too, by the
// non-zero winding rule: pixel (x, y) is drawn when the polygon winds a
// non-zero number of times around the point (x + 1/2 + e, y + 1/2), its
// centre moved right by an infinitesimal e > 0. So a centre on an edge
// counts as lying just right of it, which for a triangle is FillTriangle's
// top-left rule; polygons that share edges neither overlap nor leave gaps.
// Non-zero rather than even-odd: a region enclosed more than once (a
// pentagram's core, a loop traced twice) stays filled, as in SVG's and
// PostScript's default, and each pixel is still written once. Fewer than
// three points, or a polygon of zero area everywhere, draws nothing.
void FillPolygon(const CView& view, std::span<const CPoint> points, CColor color,
                 BlendMode mode = BlendMode::Replace);
