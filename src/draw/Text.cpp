#include "draw/Text.h"

#include "draw/detail/BlendRow.h"
#include "draw/detail/FontData.h"
#include "draw/detail/Span.h"
#include "draw/detail/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>

namespace {

constexpr int32_t kNewline = -1;

// The glyph of the character at text[pos], or kNewline; pos moves past it.
int32_t NextGlyph(std::string_view text, size_t& pos)
{
    const uint32_t cp = DecodeUtf8(text, pos);
    if (cp == '\n') return kNewline;
    return cp == kUtf8Malformed ? kFontBoxGlyph : FontGlyphIndex(cp);
}

// Draws glyph g with its cell's corner at (cx, cy), clipped to vis, which
// the cell meets. Each run of ink in a glyph row is one span per pixel
// row of its block, so the work is per run, not per pixel.
void DrawGlyph(const CView& view, const CRect& vis, int32_t g, int64_t cx, int64_t cy, int64_t scale,
               CColor color, BlendMode mode)
{
    // Only the glyph rows whose blocks reach into vis.
    const int32_t r0 = int32_t(std::max<int64_t>(0, (vis.y0 - cy) / scale));
    const int32_t r1 = int32_t(std::min<int64_t>(kFontCellHeight, (vis.y1 - cy + scale - 1) / scale));
    for (int32_t r = r0; r < r1; ++r) {
        uint32_t bits = kFontGlyphs[g][r];
        if (bits == 0) continue;
        const int64_t y0 = std::max<int64_t>(cy + r * scale, vis.y0);
        const int64_t y1 = std::min<int64_t>(cy + (r + 1) * scale, vis.y1);
        while (bits != 0) {
            // The run of set bits from the lowest one: columns c0 <= c < c1.
            const int32_t c0 = std::countr_zero(bits);
            const int32_t c1 = c0 + std::countr_one(bits >> c0);
            bits &= ~0u << c1;
            const int64_t x0 = std::max<int64_t>(cx + c0 * scale, vis.x0);
            const int64_t x1 = std::min<int64_t>(cx + c1 * scale, vis.x1);
            if (x0 >= x1) continue;
            CColor* row = view.pixels + y0 * view.width + x0;
            for (int64_t y = y0; y < y1; ++y, row += view.width) FillSpan(row, int32_t(x1 - x0), color, mode);
        }
    }
}

// The ink of glyph g within its cell, columns x0 <= c < x1 and rows
// y0 <= r < y1; empty for a blank glyph.
struct GlyphInk {
    int32_t x0 = kFontCellWidth, y0 = kFontCellHeight, x1 = 0, y1 = 0;
};

const GlyphInk& InkOf(int32_t g)
{
    static const auto table = [] {
        std::array<GlyphInk, kFontGlyphCount> t{};
        for (int32_t i = 0; i < kFontGlyphCount; ++i)
            for (int32_t r = 0; r < kFontCellHeight; ++r) {
                const uint32_t bits = kFontGlyphs[i][r];
                if (bits == 0) continue;
                GlyphInk& k = t[size_t(i)];
                k.x0 = std::min(k.x0, int32_t(std::countr_zero(bits)));
                k.x1 = std::max(k.x1, int32_t(std::bit_width(bits)));
                k.y0 = std::min(k.y0, r);
                k.y1 = r + 1;
            }
        return t;
    }();
    return table[size_t(g)];
}

// The glyphs at scale 1 as coverage: row r of glyph g is the 8 bytes from
// CoverOf(g) + 8 * r, 255 where bit x of its row is set, else 0.
constexpr int32_t kCoverRow = 8;

const uint8_t* CoverOf(int32_t g)
{
    using Cover = std::array<uint8_t, kCoverRow * kFontCellHeight>;
    static const auto table = [] {
        std::array<Cover, kFontGlyphCount> t{};
        for (int32_t i = 0; i < kFontGlyphCount; ++i)
            for (int32_t r = 0; r < kFontCellHeight; ++r)
                for (int32_t x = 0; x < kCoverRow; ++x)
                    t[size_t(i)][size_t(r * kCoverRow + x)] = (kFontGlyphs[i][r] >> x & 1) != 0 ? 255 : 0;
        return t;
    }();
    return table[size_t(g)].data();
}

// Draws glyph g at scale 1 with its cell's corner at (cx, cy), clipped to
// vis, in Alpha mode: the glyph's ink box through the coverage blend in
// one call, cover 255 blending color itself. Where the cell's whole 8-byte rows lie within vis
// they are blended whole; their blank columns leave their pixels as they
// were.
void DrawGlyphCovered(const CView& view, const CRect& vis, int32_t g, int64_t cx, int64_t cy, CColor color,
                      decltype(CBlendRowKernel::blendCoverage) blend)
{
    const GlyphInk& ink = InkOf(g);
    const int64_t r0 = std::max<int64_t>(ink.y0, vis.y0 - cy), r1 = std::min<int64_t>(ink.y1, vis.y1 - cy);
    int64_t c0 = std::max<int64_t>(ink.x0, vis.x0 - cx), c1 = std::min<int64_t>(ink.x1, vis.x1 - cx);
    if (r0 >= r1 || c0 >= c1) return;
    if (cx >= vis.x0 && cx + kCoverRow <= vis.x1) c0 = 0, c1 = kCoverRow;
    blend(view.pixels + (cy + r0) * view.width + cx + c0, view.width, CoverOf(g) + r0 * kCoverRow + c0, kCoverRow,
          int32_t(c1 - c0), int32_t(r1 - r0), color);
}

// Draws glyph g at scale 1 with its cell's corner at (cx, cy), clipped to
// vis, storing color in each ink pixel: over the ink box's rows clipped
// once, where the cell's whole 8-pixel rows lie within vis, each pixel
// gets color or itself by its cover (a select the compiler vectorises);
// otherwise a store where the row's bit is set.
void DrawGlyphStored(const CView& view, const CRect& vis, int32_t g, int64_t cx, int64_t cy, CColor color)
{
    const GlyphInk& ink = InkOf(g);
    const int64_t r0 = std::max<int64_t>(ink.y0, vis.y0 - cy), r1 = std::min<int64_t>(ink.y1, vis.y1 - cy);
    const int64_t c0 = std::max<int64_t>(ink.x0, vis.x0 - cx), c1 = std::min<int64_t>(ink.x1, vis.x1 - cx);
    if (r0 >= r1 || c0 >= c1) return;
    if (cx >= vis.x0 && cx + kCoverRow <= vis.x1) {
        const uint8_t* cover = CoverOf(g) + r0 * kCoverRow;
        CColor* row = view.pixels + (cy + r0) * view.width + cx;
        for (int64_t r = r0; r < r1; ++r, row += view.width, cover += kCoverRow)
            for (int32_t x = 0; x < kCoverRow; ++x) {
                const uint32_t m = uint32_t(int32_t(int8_t(cover[x])));  // 0 or all ones
                row[x].packed = (row[x].packed & ~m) | (color.packed & m);
            }
        return;
    }
    CColor* row = view.pixels + (cy + r0) * view.width + cx + c0;
    for (int64_t r = r0; r < r1; ++r, row += view.width) {
        const uint32_t bits = uint32_t(kFontGlyphs[g][r]) >> c0;
        for (int32_t x = 0; x < int32_t(c1 - c0); ++x)
            if ((bits >> x & 1) != 0) row[x] = color;
    }
}

// a * b, or INT32_MAX when that is larger; a, b >= 0.
int32_t SaturatedProduct(int64_t a, int64_t b)
{
    if (b != 0 && a > INT32_MAX / b) return INT32_MAX;
    return int32_t(a * b);
}

}  // namespace

void DrawText(const CView& view, int32_t x, int32_t y, std::string_view utf8, CColor color, int32_t scale,
              BlendMode mode)
{
    const CRect vis = view.Visible();
    if (scale < 1 || vis.Empty()) return;
    const int64_t cellW = int64_t(kFontCellWidth) * scale, cellH = int64_t(kFontCellHeight) * scale;
    // At scale 1 a translucent colour in Alpha mode goes through the
    // coverage blend, any other colour that is drawn is stored.
    if (mode != BlendMode::Replace && color.A() == 0) return;
    const bool covered = scale == 1 && mode == BlendMode::Alpha && color.A() != 255;
    const bool stored = scale == 1 && !covered;
    const auto blend = BlendRowKernels().front().blendCoverage;
    // Pens stay within one cell past vis: a line is left once it passes
    // vis.x1 and the text once it passes vis.y1, so no sum overflows.
    int64_t penX = x, penY = y;
    size_t pos = 0;
    while (pos < utf8.size() && penY < vis.y1) {
        const int32_t g = NextGlyph(utf8, pos);
        if (g == kNewline) {
            penX = x;
            penY += cellH;
            continue;
        }
        const int64_t cx = penX;
        penX += cellW;
        if (cx >= vis.x1) {
            // The rest of this line lies right of the clip.
            const size_t end = utf8.find('\n', pos);
            pos = end == std::string_view::npos ? utf8.size() : end;
            continue;
        }
        if (penX <= vis.x0 || penY + cellH <= vis.y0) continue;
        if (covered)
            DrawGlyphCovered(view, vis, g, cx, penY, color, blend);
        else if (stored)
            DrawGlyphStored(view, vis, g, cx, penY, color);
        else
            DrawGlyph(view, vis, g, cx, penY, scale, color, mode);
    }
}

CSize TextSize(std::string_view utf8, int32_t scale)
{
    if (utf8.empty() || scale < 1) return {};
    int64_t lines = 1, longest = 0, count = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        if (NextGlyph(utf8, pos) == kNewline) {
            ++lines;
            count = 0;
        } else {
            longest = std::max(longest, ++count);
        }
    }
    return {SaturatedProduct(longest, int64_t(kFontCellWidth) * scale),
            SaturatedProduct(lines, int64_t(kFontCellHeight) * scale)};
}

CRect TextInkBox(std::string_view utf8, int32_t scale)
{
    if (scale < 1) return {};
    // In glyph pixels from the first cell's corner; scaled at the end.
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    int64_t column = 0, line = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const int32_t g = NextGlyph(utf8, pos);
        if (g == kNewline) {
            column = 0;
            ++line;
            continue;
        }
        const GlyphInk& ink = InkOf(g);
        if (ink.x0 < ink.x1) {
            const int64_t cx = column * kFontCellWidth, cy = line * kFontCellHeight;
            x0 = std::min(x0, cx + ink.x0), x1 = std::max(x1, cx + ink.x1);
            y0 = std::min(y0, cy + ink.y0), y1 = std::max(y1, cy + ink.y1);
        }
        ++column;
    }
    if (x0 >= x1) return {};
    return {SaturatedProduct(x0, scale), SaturatedProduct(y0, scale), SaturatedProduct(x1, scale),
            SaturatedProduct(y1, scale)};
}
