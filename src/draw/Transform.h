#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CImage.h"
#include "CView.h"

#include <cstdint>

// How BlitTransformed reads the image between its pixels.
enum class Sampling : uint8_t {
    // The source pixel that contains the mapped point: hard-edged pixels,
    // the choice for pixel art.
    Nearest,
    // The four source pixels around the mapped point, weighted by 8-bit
    // fractions: smooth when scaled and rotated, with soft edges.
    Bilinear,
};

// The map from view pixels back to source pixels, in 16.16 fixed point
// (65536 is one pixel). The centre of view pixel (X, Y) maps to the point
//   U = xx * X + xy * Y + x0,  V = yx * X + yy * Y + y0
// of the source part (its top-left corner is U = V = 0): x0 and y0 are
// where the centre of view pixel (0, 0) lands, the four coefficients the
// steps in the source for one pixel to the right and one down. Everything
// is evaluated in 64-bit integers, exactly; x0 and y0 beyond +-2^60 are
// clamped to it, which keeps every U and V within 64 bits.
struct CAffineMap {
    int32_t xx = 65536;
    int32_t xy = 0;
    int32_t yx = 0;
    int32_t yy = 65536;
    int64_t x0 = 32768;
    int64_t y0 = 32768;
    friend constexpr bool operator==(const CAffineMap&, const CAffineMap&) = default;
};

// Which part of the image, tinted, put by which blend mode, sampled how.
// The defaults draw the whole image as it is, nearest, skipping pixels
// whose alpha is 0 (as CBlitOptions: Mask, by Blend.h's rule).
struct CTransformOptions {
    // The part of the image drawn, half-open like CRect; intersected with
    // the image, so the default means all of it.
    CRect source{0, 0, INT32_MAX, INT32_MAX};
    // Multiplies every sample (Modulate in Blend.h) before it is put.
    CColor tint{255, 255, 255, 255};
    BlendMode mode = BlendMode::Mask;
    Sampling sampling = Sampling::Nearest;
};

// The map that draws the source part scaled by (scaleX, scaleY) about its
// point (pivotX, pivotY) (in source pixels from the part's top-left
// corner), then turned by angle radians (clockwise on the screen, whose y
// axis points down), with the pivot landing on the view point (x, y) (in
// pixels; pixel (X, Y) covers X <= x < X + 1, its centre X + 1/2).
// Negative scales mirror. Every coefficient is the exact inverse map's
//   xx = cos / scaleX,  xy = sin / scaleX,  yx = -sin / scaleY,  yy = cos / scaleY,
//   x0 = pivotX + xx * (1/2 - x) + xy * (1/2 - y),
//   y0 = pivotY + yx * (1/2 - x) + yy * (1/2 - y)
// evaluated in double, times 65536, rounded to the nearest integer (halves
// away from 0) and clamped to the field's range. sin and cos come from the
// framework's own polynomials (within 2^-50 of the true values for
// |angle| < 2^19), not the C library's, so that the same arguments give the same map on every
// platform. A non-finite argument or a zero scale gives the map that
// draws nothing (all coefficients 0, x0 = y0 = -2^60).
CAffineMap PlaceSprite(double x, double y, double pivotX, double pivotY, double scaleX, double scaleY,
                       double angle);

// Draws part of image into view through map. With S = options.source
// intersected with {0, 0, image.width, image.height}, w and h its width
// and height, and U, V the point view pixel (X, Y) maps to (CAffineMap):
// - Nearest visits the view pixels with 0 <= U < w * 65536 and
//   0 <= V < h * 65536 and takes the image pixel
//   (S.x0 + floor(U / 65536), S.y0 + floor(V / 65536)).
// - Bilinear visits the view pixels with -32768 <= U < w * 65536 + 32768
//   and the same for V with h (centres within half a pixel of the part).
//   With U' = floor((U - 32768) / 256) and V' likewise, it takes the four
//   pixels (i, j) for i = floor(U' / 256) + {0, 1}, j = floor(V' / 256) +
//   {0, 1}, with weights (256 - fx or fx) * (256 - fy or fy), fx = U' mod
//   256, fy = V' mod 256 (the weights sum to 65536). Pixels outside S
//   are transparent. The sample's alpha is round(sum(weight * alpha) /
//   65536) and each colour channel, weighted by alpha too, is
//   round(sum(weight * alpha * c) / sum(weight * alpha)) (halves up); a
//   sample whose sum(weight * alpha) is 0 is transparent black (0). So
//   transparent neighbours do not darken an edge.
// Each visited pixel gets Modulate(sample, options.tint), put by
// options.mode, at most once. The pixels visited are found row by row
// exactly, not by testing a bounding box; only pixels inside
// view.Visible() are written, and the cost is one step per clipped row
// plus one per pixel drawn, whatever the map.
//
// Nothing is drawn when S is empty or the image's pixels do not number
// width * height. The image must not be the picture the view draws into.
void BlitTransformed(const CView& view, const CImage& image, const CAffineMap& map,
                     const CTransformOptions& options = {});

// The same through PlaceSprite(x, y, pivotX, pivotY, scaleX, scaleY, angle):
// the pivot is in pixels of the source part.
void BlitTransformed(const CView& view, const CImage& image, double x, double y, double pivotX, double pivotY,
                     double scaleX, double scaleY, double angle, const CTransformOptions& options = {});
