#pragma once

// Internal to the framework: the built-in font's bitmaps (FontData.cpp,
// made by tools/make_font_data.py) and which glyph draws a code point.

#include "../Text.h"

#include <cstdint>

// Glyphs 0-94 are U+0020-U+007E, 95-190 are U+00A0-U+00FF, the last is
// the box drawn for everything else.
inline constexpr int32_t kFontGlyphCount = 95 + 96 + 1;
inline constexpr int32_t kFontBoxGlyph = kFontGlyphCount - 1;

// Row y of glyph g is kFontGlyphs[g][y]; bit x set means column x is ink.
extern const uint8_t kFontGlyphs[kFontGlyphCount][kFontCellHeight];

// The glyph that draws code point cp: its own, or the box.
constexpr int32_t FontGlyphIndex(uint32_t cp)
{
    if (cp >= 0x20 && cp <= 0x7E) return int32_t(cp - 0x20);
    if (cp >= 0xA0 && cp <= 0xFF) return int32_t(95 + cp - 0xA0);
    return kFontBoxGlyph;
}
