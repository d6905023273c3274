#pragma once

// Internal to the framework: what every blit shares, the part of the image
// it reads and the one loop it ends in.

#include "../Blend.h"
#include "../CColor.h"
#include "../CImage.h"
#include "../CView.h"

#include <cstdint>

// Puts count source pixels onto dst by mode (see Blend.h); dst and src do
// not overlap.
void PutRow(CColor* dst, const CColor* src, int32_t count, BlendMode mode);

// The part of image a blit reads: asked cut to the image, or empty when the
// image is empty or its pixels do not number width * height.
CRect BlitSource(const CImage& image, const CRect& asked);
