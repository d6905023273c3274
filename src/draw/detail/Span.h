#pragma once

// Internal to the framework: the one loop every filled shape ends in.

#include "../Blend.h"
#include "../CColor.h"
#include "BlendRow.h"

#include <cstdint>

// Puts color onto count pixels from row on, by mode (see Blend.h). The
// mode is tested once, outside the loop; Alpha with a translucent colour
// goes to the vectorised row blend.
inline void FillSpan(CColor* row, int32_t count, CColor color, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Replace:
        for (int32_t i = 0; i < count; ++i) row[i] = color;
        return;
    case BlendMode::Mask:
        if (color.A() == 0) return;
        for (int32_t i = 0; i < count; ++i) row[i] = color;
        return;
    case BlendMode::Alpha:
        if (color.A() == 255) {
            for (int32_t i = 0; i < count; ++i) row[i] = color;
        } else if (color.A() != 0 && count > 0) {
            BlendRowColor(row, count, color);
        }
        return;
    }
}

// Puts color onto one pixel by mode.
inline void PutPixel(CColor& pixel, CColor color, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Replace: pixel = color; return;
    case BlendMode::Mask:
        if (color.A() != 0) pixel = color;
        return;
    case BlendMode::Alpha: pixel = BlendOver(pixel, color); return;
    }
}
