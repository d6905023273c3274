#pragma once

// What the drawing tests' per-pixel references share: one pixel put by a
// blend mode as Blend.h states it, a random pick from a table, and
// Smooth.h's reduction of a shape drawn on the 16 times finer grid.

#include "draw/Blend.h"
#include "draw/CColor.h"
#include "draw/CImage.h"
#include "draw/CView.h"

#include <cstddef>
#include <functional>
#include <random>
#include <vector>

// Puts c over d as mode says.
inline void PutReference(CColor& d, CColor c, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Replace: d = c; break;
    case BlendMode::Mask:
        if (c.A() != 0) d = c;
        break;
    case BlendMode::Alpha: d = BlendOver(d, c); break;
    }
}

template <class T, size_t N>
const T& Pick(const T (&table)[N], std::mt19937& rng)
{
    return table[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Smooth.h's definition for a w x h picture holding before, clipped to
// clip: the aliased shape drawn by fine(view) on the 16 times finer grid
// (any non-zero pixel counts), its fine pixels counted per pixel, each
// pixel with a count put by mode with alpha scaled by count / 256.
inline std::vector<CColor> ReducedReference(const std::vector<CColor>& before, int32_t w, int32_t h,
                                            const CRect& clip, CColor color, BlendMode mode,
                                            const std::function<void(const CView&)>& fine)
{
    CImage grid{16 * w, 16 * h, std::vector<CColor>(size_t(256 * w * h), CColor(0u))};
    fine(CView(grid));
    std::vector<CColor> out = before;
    const CRect inside = Intersect(clip, {0, 0, w, h});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t n = 0;
            for (int32_t j = 0; j < 16; ++j)
                for (int32_t i = 0; i < 16; ++i)
                    n += grid.pixels[size_t((16 * y + j) * grid.width + 16 * x + i)] != CColor(0u);
            if (n == 0 || !inside.Contains(x, y)) continue;
            const CColor c(color.R(), color.G(), color.B(), uint8_t((color.A() * n + 128) / 256));
            PutReference(out[size_t(y * w + x)], c, mode);
        }
    return out;
}
