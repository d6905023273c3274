#pragma once

// Internal to the framework: the filled shapes' pixel sets (Shapes.h) as
// runs handed to a function instead of drawn, for drawing that needs the
// same sets otherwise (the anti-aliased shapes count them at 16 times the
// resolution), and polygons made of several closed contours (strokes'
// pieces, frames; PolygonRows.h has their scanline for other writers).

#include "../Blend.h"
#include "../CColor.h"
#include "../CView.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Receives the run of columns xa..xb (inclusive) of row y; rows come top
// to bottom, the runs of a row left to right, none twice.
using SpanSink = void (*)(void* context, int64_t y, int64_t xa, int64_t xb);

// The runs of FillPolygon's, FillCircle's and FillEllipse's sets that lie
// in visible, the work bounded as those functions' by the visible rows.
void PolygonSpans(const CRect& visible, std::span<const CPoint> points, SpanSink sink, void* context);
void CircleSpans(const CRect& visible, int32_t cx, int32_t cy, int32_t radius, SpanSink sink, void* context);
void EllipseSpans(const CRect& visible, int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpanSink sink,
                  void* context);

// Closed polygons in one list: contour k runs through points[ends[k - 1]]
// .. points[ends[k] - 1] (from points[0] for k = 0) and back to its first
// point. Their fill is FillPolygon's rule with each pixel's winding number
// the sum of the contours': the set FillPolygon draws for the contours
// joined into one point list through pairs of opposite edges (which
// cancel), without those edges' cost. The work is FillPolygon's for the
// contours' points, except that a contour wholly left or right of the
// visible columns (or above or below the visible rows) costs only a look at
// its points.
struct CContours {
    std::span<const CPoint> points;
    std::span<const size_t> ends;  // ascending, the last points.size()
};
void FillContours(const CView& view, CContours contours, CColor color, BlendMode mode);
