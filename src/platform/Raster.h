#pragma once

#include "../draw/Blit.h"
#include "../draw/CColor.h"
#include "../draw/CImage.h"
#include "../draw/Raster.h"

#include <cstdint>

// The drawing functions on the global `screen`'s whole buffer, for
// programs that draw nowhere else: each is the view form of the same name
// (draw/Raster.h, draw/Blit.h, where the exact pixel sets are stated) on
// screen.View(). Without a buffer nothing is drawn. The result shows on
// the next Present; any int32 coordinates are safe, and pixels off the
// screen are skipped, the rest drawn as on a larger screen.

// The shapes store color into each of their pixels, alpha included, with
// no blending (BlendMode::Replace). DrawRect(1, 1, 4, 3, c) outlines a box
// 4 wide and 3 high, corners included; FillRect(1, 1, 4, 3, c) fills
// 3 x 2 pixels (x0 <= x < x1, y0 <= y < y1); DrawLine is Bresenham's line
// from (x0, y0) to (x1, y1), both end points drawn, halves rounded towards
// the end point.
void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color);
void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color);
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color);

// Draws image with its top-left pixel at (x, y): image pixel (i, j) goes to
// screen pixel (x + i, y + j). A pixel whose alpha byte is 0 is skipped;
// every other pixel is stored unchanged, alpha included, one store, no
// blending (the default CBlitOptions). An image whose pixels do not number
// width * height is not drawn.
void Blit(const CImage& image, int32_t x, int32_t y);

// A copy of the screen's buffer, width x height pixels as they are now,
// e.g. for a screenshot with SavePng. Without a buffer: an empty image,
// 0 x 0.
CImage CaptureScreen();
