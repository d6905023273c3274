#pragma once

#include "CColor.h"
#include "CView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The largest pixel size and font file CFont::Load takes.
inline constexpr int32_t kFontMaxPixelSize = 2048;
inline constexpr int64_t kFontMaxFileBytes = int64_t(256) << 20;

// A TrueType or OpenType font at one pixel size, read through SDL2_ttf
// (FreeType), for anti-aliased text. Needs no SDL_Init and no window: a
// CFont holds SDL2_ttf initialised (TTF_Init, reference-counted by SDL2_ttf)
// while it holds a font and releases both in its destructor. Movable, not
// copyable; a moved-from font holds nothing. Not for use from two threads
// at once.
class CFont {
public:
    CFont();
    ~CFont();
    CFont(CFont&& other) noexcept;
    CFont& operator=(CFont&& other) noexcept;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Reads the font file at path (for a collection, its first face) and
    // sets it up at pixelSize pixels to the em (SDL2_ttf's point size at
    // 72 dpi, kerning on, normal hinting). The whole file is read into
    // memory; nothing keeps it open.
    //
    // On success returns true and replaces the font held before, if any.
    // On any failure returns false, leaves this font as it was (a loaded
    // font keeps drawing the same) and sets error to one line that names
    // the file and the cause: missing, unreadable, a directory or other
    // file that is not a regular one, empty, larger than kFontMaxFileBytes,
    // not a font SDL2_ttf can read (garbage, truncated, another format), or
    // a pixel size outside 1..kFontMaxPixelSize.
    bool Load(const char* path, int32_t pixelSize, std::string& error);

    // Whether a font is held.
    bool Loaded() const { return impl_ != nullptr; }
    // The font's line skip (the distance from one line's top to the next
    // one's) and ascent (from a line's top to its baseline), in pixels, as
    // SDL2_ttf gives them; 0 without a font.
    int32_t LineSkip() const;
    int32_t Ascent() const;

private:
    struct Impl;
    friend void DrawText(const CView& view, CFont& font, int32_t x, int32_t y, std::string_view utf8,
                         CColor color);
    friend CSize TextSize(CFont& font, std::string_view utf8);
    friend CRect TextInkBox(CFont& font, std::string_view utf8);

    std::unique_ptr<Impl> impl_;
};

// Draws utf8 in font, anti-aliased, blended over what is there. (x, y) is
// the top-left corner of the first line's box: its baseline lies
// font.Ascent() rows below y. Characters follow each other by their
// advances, adjusted by the font's kerning for the pair (SDL2_ttf's
// TTF_GetFontKerningSizeGlyphs32, whole pixels); '\n' starts a new line
// font.LineSkip() rows lower, back at x. Malformed UTF-8 (the bytes the
// built-in font draws as boxes, see Text.h) draws U+FFFD, the replacement
// character, once per byte; a character the font lacks draws the font's
// own .notdef glyph (glyph 0, in DejaVu a hollow box). A glyph whose box
// is more than 4 ems (4 x the pixel size) wide or high, as only a damaged
// font has, draws nothing and keeps its advance: rendered, it would take
// memory and time by its area (one field changed in DejaVu Sans made a
// 'W' at 2048 pixels take 1.7 GB and 27 s).
//
// Pixels: for each glyph, each pixel of its coverage (SDL2_ttf's
// anti-aliased rendering, 0..255) with cover c, where it lies in
// view.Visible(), gets color with alpha a = round(c * color.A() / 255)
// by the Alpha formula of Blend.h; a = 0 leaves it as it was. Glyphs are
// blended in text order, so where two glyphs' ink overlaps both count.
// Nothing is drawn without a font. Positions are 64-bit inside, so any
// int32 x, y are safe.
//
// Each glyph is rendered by SDL2_ttf once, at its first use, and kept
// with its metrics in the font (one entry per glyph of the font), so that
// drawing the same text every frame costs only the blending.
void DrawText(const CView& view, CFont& font, int32_t x, int32_t y, std::string_view utf8, CColor color);

// The box of DrawText's lines: width = the widest line's advances and
// kerning summed, height = the number of lines x font.LineSkip(). The
// empty string and a font not loaded give 0 x 0; a trailing '\n' adds an
// empty line. The box is the advances', not the ink's: a glyph's ink may
// reach a little past them (an italic's overhang, a negative side bearing
// such as DejaVu Sans's 'T', one pixel left of its pen position at 16 px).
CSize TextSize(CFont& font, std::string_view utf8);

// The ink's box: the smallest rectangle holding every pixel to which
// DrawText(view, font, x, y, utf8, color) gives coverage (with an opaque
// colour, every pixel it blends), relative to (x, y), on a view large
// enough; each side of the box has such a pixel. It may reach left of 0 or
// past TextSize's box (see above), and leaves out the space above and below
// the letters, so
//   DrawText(view, font, cx - (box.x0 + box.x1) / 2, cy - (box.y0 + box.y1) / 2, ...)
// centres the letters themselves on (cx, cy). Glyphs are rendered and
// kept as by DrawText. Text with no ink (the empty string, only blanks and
// '\n's) and a font not loaded give the empty CRect{}; coordinates are
// clamped to the int32 range.
CRect TextInkBox(CFont& font, std::string_view utf8);
