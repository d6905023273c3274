#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CImage.h"
#include "CView.h"

#include <cstdint>

// How Blit draws: which part of the image, tinted, mirrored, and by which
// blend mode. The defaults draw the whole image as it is, skipping pixels
// whose alpha is 0 (Mask, by Blend.h's rule; Alpha blends translucent
// pixels).
struct CBlitOptions {
    // The part of the image drawn (a cell of a sprite sheet, say),
    // half-open like CRect; intersected with the image, so the default
    // means all of it.
    CRect source{0, 0, INT32_MAX, INT32_MAX};
    // Multiplies every pixel (Modulate in Blend.h) before it is put by
    // mode: white leaves it unchanged, a tint's alpha fades it.
    CColor tint{255, 255, 255, 255};
    // Mirror the source part left to right, top to bottom.
    bool flipX = false;
    bool flipY = false;
    BlendMode mode = BlendMode::Mask;
};

// Draws part of image into view with its top-left pixel at (x, y). With
// S = options.source intersected with {0, 0, image.width, image.height},
// w = S.x1 - S.x0 and h = S.y1 - S.y0, for 0 <= i < w and 0 <= j < h the
// view pixel (x + i, y + j) gets
//   Modulate(image pixel (u, v), options.tint), put by options.mode,
// where u = S.x0 + i, or S.x1 - 1 - i with flipX, and v = S.y0 + j, or
// S.y1 - 1 - j with flipY. Each view pixel is written at most once. Only
// pixels inside view.Visible() are written, the part drawn exactly as on a
// larger picture; any int32 position is safe.
//
// Nothing is drawn when S is empty or the image's pixels do not number
// width * height. The image must not be the picture the view draws into.
void Blit(const CView& view, const CImage& image, int32_t x, int32_t y, const CBlitOptions& options = {});
