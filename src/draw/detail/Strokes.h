#pragma once

// Internal to the framework: the shapes of Stroke.h as point lists and
// runs, in whatever unit their arguments have, for the aliased strokes and
// the anti-aliased ones (Smooth.h) alike.

#include "../CView.h"
#include "../Stroke.h"
#include "ShapeSpans.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A shape as closed contours (ShapeSpans.h), built corner by corner, its
// storage kept from one shape to the next.
class COutline {
public:
    CContours Contours() const { return {points_, ends_}; }
    void Clear()
    {
        points_.clear();
        ends_.clear();
    }
    // The next corner of the contour being built.
    void Put(CPoint p) { points_.push_back(p); }
    // Closes the contour of the corners put since the last one, joined
    // back to its first: as put, or with turn, in the order that makes its
    // twice-signed area (the sum of p.x q.y - q.x p.y over its edges pq)
    // positive, and left out when that area is 0.
    void End(bool turn);

private:
    std::vector<CPoint> points_;
    std::vector<size_t> ends_;
};

// The thread's outline, its storage kept from one stroke or frame to the
// next (none is built inside another).
COutline& ThreadOutline();

// The pieces of the stroke of points (Stroke.h) into outline, cleared
// first, each a contour of its own; none when nothing is drawn. Pieces
// wholly left or right of keep's columns, or above or below its rows, are
// left out: they wind 0 around every centre in keep. The cost is the
// points' and the pieces' built (filling them costs their own edges on
// the rows they cross).
void StrokeOutline(std::span<const CPoint> points, const CStroke& stroke, const CRect& keep, COutline& outline);

// The rectangle x0..x1 (half-open, corners in order) and, wound the other
// way, the one moved in by thickness, into outline (cleared first); none
// when nothing is drawn.
void FrameOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness, COutline& outline);

// The runs of DrawThickCircle's and DrawThickEllipse's sets in visible.
void CircleRingSpans(const CRect& visible, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, SpanSink sink,
                     void* context);
void EllipseRingSpans(const CRect& visible, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                      SpanSink sink, void* context);
