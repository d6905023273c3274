#pragma once

// What the drawing tests' per-pixel references share: one pixel put by a
// blend mode as Blend.h states it, and a random pick from a table.

#include "draw/Blend.h"
#include "draw/CColor.h"

#include <cstddef>
#include <random>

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
