#pragma once

// Internal to the framework: the filled shapes' pixel sets (Shapes.h) as
// runs handed to a function instead of drawn, for drawing that needs the
// same sets otherwise (the anti-aliased shapes count them at 16 times the
// resolution).

#include "../CView.h"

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
