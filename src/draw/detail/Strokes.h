#pragma once

// Internal to the framework: the shapes of Stroke.h as point lists and
// runs, in whatever unit their arguments have, for the aliased strokes and
// the anti-aliased ones (Smooth.h) alike.

#include "../CView.h"
#include "../Stroke.h"
#include "ShapeSpans.h"

#include <cstdint>
#include <span>
#include <vector>

// The point list whose non-zero fill is the stroke of points (Stroke.h);
// empty when nothing is drawn.
std::vector<CPoint> StrokeOutline(std::span<const CPoint> points, const CStroke& stroke);

// The rectangle x0..x1 (half-open, corners in order) with the one moved in
// by thickness cut out, as one point list; empty when nothing is drawn.
std::vector<CPoint> FrameOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness);

// The runs of DrawThickCircle's and DrawThickEllipse's sets in visible.
void CircleRingSpans(const CRect& visible, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, SpanSink sink,
                     void* context);
void EllipseRingSpans(const CRect& visible, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                      SpanSink sink, void* context);
