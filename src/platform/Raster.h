#pragma once

#include "../draw/Blit.h"
#include "../draw/CColor.h"
#include "../draw/CImage.h"
#include "../draw/Raster.h"

#include <cstdint>

// The drawing functions on the global `screen`'s whole buffer: each is the
// view form of draw/Raster.h or draw/Blit.h on screen.View(), which gives
// the pixel sets below. Each pixel is one store of color, alpha included,
// with no blending; the result shows on the next Present. Corners are
// taken as given, never put in order.
//
// Pixels that fall outside the screen (x < 0, x >= width, y < 0,
// y >= height) are skipped and the rest of the shape is drawn exactly as
// it would be on a larger screen; any int32 coordinates are safe. Without
// a buffer nothing is drawn.

// Outline with inclusive bounds, in two independent steps:
//   1. if x0 <= x1: (x, y0) and (x, y1) for x0 <= x <= x1;
//   2. if y1 >= y0 + 2: (x0, y) and (x1, y) for y0 < y < y1.
// DrawRect(1, 1, 4, 3) outlines a box 4 wide and 3 high, corners included;
// equal corners draw one pixel; x0 > x1 draws only the side columns,
// y0 > y1 only the two rows.
void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color);

// Filled area with half-open bounds: (x, y) for x0 <= x < x1, y0 <= y < y1.
// Column x1 and row y1 are not drawn: FillRect(1, 1, 4, 3) fills 3 x 2
// pixels. Nothing is drawn when x0 >= x1 or y0 >= y1.
void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color);

// Bresenham line from (x0, y0) to (x1, y1): both end points are drawn, in
// order from start to end, one pixel on each column (|dx| >= |dy|) or row
// (|dx| < |dy|) spanned, max(|dx|, |dy|) + 1 pixels. The minor coordinate
// is the exact one rounded to nearest, halves towards the end point, so a
// line and its reverse differ where the exact value falls on a half. With
// ax = |dx|, ay = |dy| and sx, sy the signs of dx, dy, pixel k is
//   (x0 + sx*k, y0 + sy*floor((2*k*ay + ax) / (2*ax)))   when ax >= ay,
//   (x0 + sx*floor((2*k*ax + ay) / (2*ay)), y0 + sy*k)   otherwise.
// Coinciding end points draw the single pixel (x0, y0).
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color);

// Draws image with its top-left pixel at (x, y): image pixel (i, j) goes to
// screen pixel (x + i, y + j). A pixel whose alpha byte is 0 is skipped;
// every other pixel is stored unchanged, alpha included, one store, no
// blending. Clipped like the shapes above: any int32 position is safe and
// the part on the screen is drawn as on a larger screen. An image whose
// pixels do not number width * height is not drawn.
void Blit(const CImage& image, int32_t x, int32_t y);

// A copy of the screen's buffer, width x height pixels as they are now,
// e.g. for a screenshot with SavePng. Without a buffer: an empty image,
// 0 x 0.
CImage CaptureScreen();
