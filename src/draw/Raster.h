#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CView.h"

#include <cstdint>

// Rectangles and lines drawn into a view. Each pixel of the shape gets
// color by mode (Blend.h), at most once per call, so a translucent shape
// blends evenly under Alpha. The default mode is Replace, by Blend.h's
// rule. Corners are taken as given, never put in order.
//
// Only pixels inside view.Visible() are written; the rest of the shape is
// drawn exactly as it would be on a larger picture. Any int32 coordinates
// are safe. An empty view (null pixels or a side below 1, whatever its
// clip) draws nothing.

// Outline with inclusive bounds, in two independent steps:
//   1. if x0 <= x1: (x, y0) and (x, y1) for x0 <= x <= x1;
//   2. if y1 >= y0 + 2: (x0, y) and (x1, y) for y0 < y < y1.
// DrawRect(view, 1, 1, 4, 3, c) outlines a box 4 wide and 3 high, corners
// included; equal corners draw one pixel; x0 > x1 draws only the side
// columns, y0 > y1 only the two rows. Equal rows (y0 == y1) or columns
// (x0 == x1) are drawn once.
void DrawRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
              BlendMode mode = BlendMode::Replace);

// Filled area with half-open bounds: (x, y) for x0 <= x < x1, y0 <= y < y1.
// Column x1 and row y1 are not drawn: FillRect(view, 1, 1, 4, 3, c) fills
// 3 x 2 pixels. Nothing is drawn when x0 >= x1 or y0 >= y1.
void FillRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
              BlendMode mode = BlendMode::Replace);

// Bresenham line from (x0, y0) to (x1, y1): both end points are drawn, one
// pixel on each column (|dx| >= |dy|) or row (|dx| < |dy|) spanned,
// max(|dx|, |dy|) + 1 pixels. The minor coordinate is the exact one
// rounded to nearest, halves towards the end point, so a line and its
// reverse differ where the exact value falls on a half. With ax = |dx|,
// ay = |dy| and sx, sy the signs of dx, dy, pixel k is
//   (x0 + sx*k, y0 + sy*floor((2*k*ay + ax) / (2*ax)))   when ax >= ay,
//   (x0 + sx*floor((2*k*ax + ay) / (2*ay)), y0 + sy*k)   otherwise.
// Coinciding end points draw the single pixel (x0, y0).
void DrawLine(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
              BlendMode mode = BlendMode::Replace);
