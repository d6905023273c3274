#pragma once

#include "Blend.h"
#include "CColor.h"
#include "CView.h"

#include <cstdint>
#include <string_view>

// The built-in font: a bitmap font compiled into the library, so text needs
// no file. Every character takes one cell of kFontCellWidth x
// kFontCellHeight pixels. Within a cell, ink lies in columns 0-4 (column 5
// keeps neighbours apart); capitals and digits take rows 3-9, lower case
// rows 5-9, the baseline is under row 9, descenders take rows 10-11 and
// accents over capitals rows 0-1, so lines set one cell apart never
// overlap.
//
// It draws the printable ASCII characters U+0020-U+007E and Latin-1's
// U+00A0-U+00FF (U+00A0, the no-break space, and U+0020 are blank; the soft
// hyphen U+00AD is drawn as a hyphen). Every other character except '\n'
// - controls (tab and carriage return included), U+007F-U+009F, anything
// past U+00FF - draws the box: a hollow rectangle over columns 0-4, rows
// 1-10, one cell. So does each byte that belongs to no well-formed UTF-8
// sequence, one cell per byte: a stray continuation byte (80-BF), C0, C1,
// F5-FF, an overlong form (E0 80-9F .., F0 80-8F ..), a surrogate (ED
// A0-BF ..), a value past U+10FFFF (F4 90-BF ..), and each byte of a
// sequence cut short by the end of the text or by a byte that does not
// continue it (E2 82 41 is two boxes and 'A').
inline constexpr int32_t kFontCellWidth = 6;
inline constexpr int32_t kFontCellHeight = 12;

// Draws utf8 with the top-left corner of its first cell at (x, y): the
// k-th character (from 0) of line j (from 0; '\n' ends a line) has its
// cell's top-left corner at (x + k * kFontCellWidth * scale,
// y + j * kFontCellHeight * scale). Each ink pixel (gx, gy) of its glyph
// becomes the scale x scale block of pixels
//   (cx + gx * scale + i, cy + gy * scale + j),  0 <= i, j < scale,
// where (cx, cy) is the cell's corner; each such pixel, where it lies in
// view.Visible(), is put once in color by mode (Blend.h; the default is
// Replace, by its rule). Nothing else is
// written: blank glyph pixels leave the background as it was. scale < 1
// draws nothing. Positions are computed without overflow, so any int32 x,
// y and scale are safe, and a pixel whose position falls outside the
// int32 range is not drawn.
void DrawText(const CView& view, int32_t x, int32_t y, std::string_view utf8, CColor color, int32_t scale = 1,
              BlendMode mode = BlendMode::Replace);

// The box DrawText's cells fill: width = the longest line's number of
// characters (a box counts as one) x kFontCellWidth x scale, height = the
// number of lines x kFontCellHeight x scale. The empty string is 0 x 0;
// otherwise the lines number one more than the '\n's, so a trailing '\n'
// adds an empty line ("A\n" is one cell wide and two high). scale < 1
// gives 0 x 0; a side past INT32_MAX is INT32_MAX.
CSize TextSize(std::string_view utf8, int32_t scale = 1);

// The ink's box: the smallest rectangle holding every pixel that
// DrawText(view, x, y, utf8, color, scale) writes on a view large enough,
// relative to (x, y): those pixels lie in x + box.x0 <= px < x + box.x1,
// y + box.y0 <= py < y + box.y1, and each side of the box has one. Unlike
// TextSize's cells it leaves out blank rows and columns, so
//   DrawText(view, cx - (box.x0 + box.x1) / 2, cy - (box.y0 + box.y1) / 2, ...)
// centres the letters themselves on (cx, cy). Text that draws nothing (the
// empty string, only blanks and '\n's, scale < 1) gives the empty CRect{}.
// A coordinate past INT32_MAX is INT32_MAX.
CRect TextInkBox(std::string_view utf8, int32_t scale = 1);
