#include "Golden.h"
#include "draw/CView.h"
#include "draw/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t kW = kFontCellWidth, kH = kFontCellHeight;
constexpr CColor kPaper{0xFF102030u};
constexpr CColor kInk{0xFFFFFFFFu};

// One glyph as drawn at scale 1: bit x of row y is pixel (x, y) of the cell.
using Bitmap = std::array<uint32_t, kH>;

CImage Blank(int32_t width, int32_t height, CColor color = kPaper)
{
    return CImage{width, height, std::vector<CColor>(size_t(width) * size_t(height), color)};
}

CColor At(const CImage& image, int32_t x, int32_t y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; }

// The box, as the header describes it: a hollow rectangle over columns
// 0-4, rows 1-10.
Bitmap BoxBitmap()
{
    Bitmap b{};
    b[1] = b[10] = 0b11111;
    for (int32_t y = 2; y < 10; ++y) b[y] = 0b10001;
    return b;
}

// The cell at (cx, cy) of an image drawn in kInk on kPaper.
Bitmap CellBits(const CImage& image, int32_t cx, int32_t cy)
{
    Bitmap b{};
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            if (At(image, cx + x, cy + y) == kInk) b[y] |= 1u << x;
    return b;
}

// The one character c drawn at scale 1.
Bitmap GlyphOf(std::string_view c)
{
    CImage image = Blank(kW, kH);
    DrawText(CView(image), 0, 0, c, kInk);
    return CellBits(image, 0, 0);
}

std::string Utf8(uint32_t cp)
{
    if (cp < 0x80) return std::string(1, char(cp));
    return {char(0xC0 | cp >> 6), char(0x80 | (cp & 0x3F))};
}

std::vector<uint32_t> FontCodePoints()
{
    std::vector<uint32_t> cps;
    for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) cps.push_back(cp);
    for (uint32_t cp = 0xA0; cp <= 0xFF; ++cp) cps.push_back(cp);
    return cps;
}

TEST(BuiltInFont, EveryGlyphIsItsOwnFitsItsCellAndIsNeitherBoxNorBlank)
{
    const Bitmap box = BoxBitmap();
    EXPECT_EQ(GlyphOf("\x80"), box);
    std::map<Bitmap, uint32_t> seen;
    for (uint32_t cp : FontCodePoints()) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << cp);
        // Drawn in the middle of a 3 x 3 block of cells: no ink may leave
        // its own cell or column 5 of it.
        CImage image = Blank(3 * kW, 3 * kH);
        DrawText(CView(image), kW, kH, Utf8(cp), kInk);
        const Bitmap g = CellBits(image, kW, kH);
        int32_t outside = 0;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                if (At(image, x, y) != kPaper && !(x >= kW && x < 2 * kW - 1 && y >= kH && y < 2 * kH)) ++outside;
        EXPECT_EQ(outside, 0);
        EXPECT_NE(g, box);
        const bool blank = std::all_of(g.begin(), g.end(), [](uint32_t row) { return row == 0; });
        EXPECT_EQ(blank, cp == 0x20 || cp == 0xA0);
        // Two characters drawn alike would be a slip in the data; the soft
        // hyphen is meant to look like the hyphen.
        const auto [it, fresh] = seen.emplace(g, cp);
        if (!fresh && !(it->second == '-' && cp == 0xAD) && !(it->second == 0x20 && cp == 0xA0))
            ADD_FAILURE() << "drawn like U+" << std::hex << it->second;
    }
}

TEST(BuiltInFont, TextSize)
{
    struct Case {
        const char* text;
        int32_t scale;
        CSize size;
    };
    const Case cases[] = {
        {"", 1, {0, 0}},
        {"", 3, {0, 0}},
        {"A", 1, {kW, kH}},
        {" ", 1, {kW, kH}},
        {"ab\ncde\nf", 1, {3 * kW, 3 * kH}},
        {"abc\n", 1, {3 * kW, 2 * kH}},      // the trailing '\n' adds an empty line
        {"\n", 1, {0, 2 * kH}},
        {"\n\nx", 1, {kW, 3 * kH}},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 1, {3 * kW, kH}},  // e-acute, euro sign, an emoji: one cell each
        {"\xE2\x82", 1, {2 * kW, kH}},  // a cut sequence: one box per byte
        {"ab\ncde", 3, {9 * kW, 6 * kH}},
        {"A", 0, {0, 0}},
        {"A", -4, {0, 0}},
        {"AB\nC", INT32_MAX, {INT32_MAX, INT32_MAX}},
        {"A", INT32_MAX / kW, {INT32_MAX / kW * kW, INT32_MAX}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextSize(c.text, c.scale), c.size) << '"' << c.text << "\" scale " << c.scale;
}

// The ink box against the pixels DrawText writes: drawn at (x, y) into a
// picture with room around the cells, the touched pixels' bounds are the
// box moved by (x, y).
TEST(BuiltInFont, TextInkBoxBoundsExactlyTheDrawnPixels)
{
    struct Case {
        const char* text;
        int32_t scale;
    };
    const Case cases[] = {
        {"A", 1},
        {"g", 1},                     // a descender
        {"\xC3\x89", 1},              // E-acute: an accent over a capital
        {"  a  ", 1},                 // blanks around the ink count for nothing
        {"-", 2},
        {"Two\nlines ,", 1},
        {"\n\n  .", 3},              // ink only on the third line
        {"\xE2\x82", 1},              // boxes for a cut sequence
        {"x\n \n\xC3\xBF", 2},         // y-diaeresis: accent and descender
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" scale " << c.scale);
        const CSize size = TextSize(c.text, c.scale);
        const int32_t x = 7, y = 5;
        CImage image = Blank(size.width + 14, size.height + 10);
        DrawText(CView(image), x, y, c.text, kInk, c.scale);
        CRect touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t py = 0; py < image.height; ++py)
            for (int32_t px = 0; px < image.width; ++px)
                if (At(image, px, py) != kPaper)
                    touched = {std::min(touched.x0, px), std::min(touched.y0, py), std::max(touched.x1, px + 1),
                               std::max(touched.y1, py + 1)};
        const CRect box = TextInkBox(c.text, c.scale);
        EXPECT_EQ((CRect{box.x0 + x, box.y0 + y, box.x1 + x, box.y1 + y}), touched);
    }
}

// The rows the font's layout gives (Text.h): capitals 3-9, lower case 5-9,
// descenders down to 11, accents from 0, the box over columns 0-4, rows
// 1-10; and the cases that draw nothing.
TEST(BuiltInFont, TextInkBoxFollowsTheFontsRows)
{
    struct Case {
        const char* text;
        int32_t scale;
        CRect box;
    };
    constexpr int32_t big = INT32_MAX / 4;
    const Case cases[] = {
        {"\x01", 1, {0, 1, 5, 11}},
        {"\x01", 3, {0, 3, 15, 33}},
        {" \x01", 1, {kW, 1, kW + 5, 11}},
        {"\n\x01", 1, {0, kH + 1, 5, kH + 11}},
        {"H", 1, {0, 3, 5, 10}},
        {"x", 1, {0, 5, 5, 10}},
        {"Hg", 1, {0, 3, kW + 5, 12}},
        {"\xC3\x89", 1, {0, 0, 5, 10}},
        {"\x01", big, {0, big, INT32_MAX, INT32_MAX}},  // saturated
        {"", 1, {}},
        {" \xC2\xA0\n ", 2, {}},  // blanks only
        {"A", 0, {}},
        {"A", -1, {}},
    };
    for (const Case& c : cases) {
        const CRect box = TextInkBox(c.text, c.scale);
        EXPECT_EQ(box, c.box) << '"' << c.text << "\" scale " << c.scale << ": " << box.x0 << ',' << box.y0 << ','
                              << box.x1 << ',' << box.y1;
    }
}

// Each byte of malformed UTF-8 draws one box; characters the font lacks
// draw one box each, whatever their length.
TEST(BuiltInFont, MalformedAndMissingCharactersDrawBoxes)
{
    struct Case {
        std::string text;
        const char* cells;  // '#' a box, anything else that character
    };
    const Case cases[] = {
        {"\x80", "#"},                        // stray continuation byte
        {"a\xBF" "b", "a#b"},
        {"\xC0\xAF", "##"},                   // overlong '/'
        {"\xC1\xBF", "##"},
        {"\xE0\x80\xAF", "###"},              // overlong, three bytes
        {"\xF0\x80\x80\xAF", "####"},         // overlong, four bytes
        {"\xED\xA0\x80", "###"},              // surrogate U+D800
        {"\xF4\x90\x80\x80", "####"},         // U+110000
        {"\xF5\x80", "##"},
        {"\xFE\xFF", "##"},
        {"\xC3", "#"},                        // cut short by the end
        {"\xE2\x82", "##"},
        {"\xF0\x9F\x98", "###"},
        {"\xE2\x82" "A", "##A"},              // cut short by a byte that does not continue it
        {"\xC3" "\xC3\xA9", "#\xC3\xA9"},     // a lone lead byte, then a good e-acute
        {"\xE2\x82\xAC", "#"},                // the euro sign: well formed, not in the font
        {"\xF0\x9F\x98\x80", "#"},            // an emoji
        {"\xC2\x80\xC2\x9F", "##"},           // C1 controls
        {"\t\r\x7F", "###"},
        {std::string("a\0b", 3), "a#b"},
    };
    const Bitmap box = BoxBitmap();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::vector<std::string> expected;  // the cells, one character each
        for (const char* p = c.cells; *p != 0;) {
            const size_t n = (static_cast<unsigned char>(*p) & 0xE0) == 0xC0 ? 2 : 1;
            expected.emplace_back(p, n);
            p += n;
        }
        const int32_t cells = int32_t(expected.size());
        EXPECT_EQ(TextSize(c.text), (CSize{cells * kW, kH}));
        CImage image = Blank((cells + 1) * kW, kH);
        DrawText(CView(image), 0, 0, c.text, kInk);
        for (int32_t k = 0; k <= cells; ++k) {
            const Bitmap want = k == cells ? Bitmap{} : expected[size_t(k)] == "#" ? box : GlyphOf(expected[size_t(k)]);
            EXPECT_EQ(CellBits(image, k * kW, 0), want) << "cell " << k;
        }
    }
}

// Every glyph and the box, 16 to a line, then the same at larger scales:
// each pixel at scale s is the scale-1 pixel (x / s, y / s).
std::string Sheet()
{
    std::string text;
    int32_t n = 0;
    for (uint32_t cp : FontCodePoints()) {
        text += Utf8(cp);
        if (++n % 16 == 0) text += '\n';
    }
    return text + "\xFF\n";
}

TEST(BuiltInFont, LargerScalesBlowUpScaleOne)
{
    const std::string text = Sheet();
    const CSize one = TextSize(text);
    CImage small = Blank(one.width, one.height);
    DrawText(CView(small), 0, 0, text, kInk);
    for (int32_t s : {2, 3, 5}) {
        const CSize size = TextSize(text, s);
        ASSERT_EQ(size, (CSize{one.width * s, one.height * s}));
        CImage big = Blank(size.width, size.height);
        DrawText(CView(big), 0, 0, text, kInk, s);
        int32_t wrong = 0;
        for (int32_t y = 0; y < big.height; ++y)
            for (int32_t x = 0; x < big.width; ++x) wrong += At(big, x, y) != At(small, x / s, y / s);
        EXPECT_EQ(wrong, 0) << "scale " << s;
    }
}

// A view over a buffer with guard cells on both sides, each pixel a
// different colour, translucent ones included, so that blending shows.
struct GuardedCanvas {
    static constexpr size_t kGuard = 64;
    static constexpr CColor kGuardColor{0x5A5AA5A5u};
    int32_t width, height;
    std::vector<CColor> store;
    CView view;

    GuardedCanvas(int32_t w, int32_t h) : width(w), height(h), store(size_t(w) * size_t(h) + 2 * kGuard, kGuardColor)
    {
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
            store[kGuard + i] = CColor(uint32_t(i * 0x9E3779B9u) | (i % 3 == 0 ? 0xFF000000u : 0u));
        view = CView(store.data() + kGuard, w, h);
    }
    bool GuardsIntact() const
    {
        auto guard = [](CColor c) { return c == kGuardColor; };
        return std::all_of(store.begin(), store.begin() + kGuard, guard) &&
               std::all_of(store.end() - kGuard, store.end(), guard);
    }
    CColor& Pixel(int32_t x, int32_t y) { return store[kGuard + size_t(y) * size_t(width) + size_t(x)]; }
};

// What the header's formula gives, pixel by pixel: which line, cell and
// glyph pixel each visible pixel falls in, in 64-bit arithmetic. The
// texts here hold ASCII, two-byte Latin-1 and lone bytes 0xFF only.
void DrawByFormula(GuardedCanvas& canvas, int32_t x, int32_t y, std::string_view text, CColor color, int32_t scale,
                   BlendMode mode)
{
    std::vector<std::vector<Bitmap>> lines(1);
    for (size_t i = 0; i < text.size();) {
        const size_t n = static_cast<unsigned char>(text[i]) == 0xC3 ? 2 : 1;
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(GlyphOf(text.substr(i, n)));
        i += n;
    }
    const CRect vis = canvas.view.Visible();
    const int64_t cellW = int64_t(kW) * scale, cellH = int64_t(kH) * scale;
    for (int32_t py = vis.y0; py < vis.y1; ++py)
        for (int32_t px = vis.x0; px < vis.x1; ++px) {
            const int64_t dx = int64_t(px) - x, dy = int64_t(py) - y;
            if (dx < 0 || dy < 0 || dy / cellH >= int64_t(lines.size())) continue;
            const auto& line = lines[size_t(dy / cellH)];
            if (dx / cellW >= int64_t(line.size())) continue;
            const Bitmap& g = line[size_t(dx / cellW)];
            if ((g[size_t(dy % cellH / scale)] >> (dx % cellW / scale) & 1) == 0) continue;
            CColor& p = canvas.Pixel(px, py);
            if (mode == BlendMode::Replace || (mode == BlendMode::Mask && color.A() != 0)) p = color;
            if (mode == BlendMode::Alpha) p = BlendOver(p, color);
        }
}

TEST(BuiltInFont, ClippedDrawingIsTheFormulaWithinTheClip)
{
    const std::string texts[] = {"Hg\xC3\x89\n\xFF y\n\n\xC3\xBF!", "ab", "\n\nW"};
    const int32_t scales[] = {1, 2, 3, 7, INT32_MAX / 40, INT32_MAX};
    const CColor colors[] = {CColor(0xFFE0C020u), CColor(0x80FF0000u), CColor(0x00123456u)};
    std::mt19937 rng(20261214);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int trial = 0; trial < 600; ++trial) {
        GuardedCanvas expected(37, 29), actual(37, 29);
        // Clips inside the picture, partly outside it, and empty.
        const CRect clip{pick(-10, 30), pick(-10, 25), pick(0, 50), pick(0, 40)};
        expected.view.clip = actual.view.clip = clip;
        const int32_t scale = trial % 4 == 0 ? scales[size_t(pick(0, 5))] : pick(1, 3);
        int32_t x = pick(-60, 40), y = pick(-60, 35);
        if (trial % 7 == 0) x = trial % 2 ? INT32_MIN + pick(0, 5) : INT32_MAX - pick(0, 5);
        if (trial % 11 == 0) y = trial % 2 ? INT32_MIN + pick(0, 5) : INT32_MAX - pick(0, 5);
        if (scale > 100 && trial % 3 == 0) x = int32_t(-int64_t(scale) * pick(0, 12) + pick(-20, 20));
        const std::string& text = texts[size_t(pick(0, 2))];
        const CColor color = colors[size_t(pick(0, 2))];
        const auto mode = BlendMode(pick(0, 2));
        SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " scale " << scale << " clip " << clip.x0
                                        << "," << clip.y0 << "," << clip.x1 << "," << clip.y1 << " mode "
                                        << int(mode) << " text " << testing::PrintToString(text));
        DrawByFormula(expected, x, y, text, color, scale, mode);
        DrawText(actual.view, x, y, text, color, scale, mode);
        ASSERT_TRUE(actual.GuardsIntact());
        ASSERT_EQ(actual.store, expected.store);
    }
}

// Scale 1, every glyph, in every mode and kind of colour: whole, and with
// the clip's sides at each column of a cell and past it, so that glyphs
// whose cells lie within the clip, cut by it, or near its edge all show.
TEST(BuiltInFont, ScaleOneIsTheFormulaInEveryModeAtEveryClipEdge)
{
    std::string text;
    int32_t n = 0;
    for (uint32_t cp : FontCodePoints())
        if (cp < 0x80 || cp >= 0xC0) {  // the two-byte ones DrawByFormula reads
            text += Utf8(cp);
            if (++n % 16 == 0) text += '\n';
        }
    text += "\xFF";
    const CSize size = TextSize(text);
    const CColor colors[] = {CColor(0xFFE0C020u), CColor(0x80FF0000u), CColor(0x01FFFFFFu), CColor(0x00123456u)};
    for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha})
        for (const CColor color : colors)
            for (int32_t edge = -1; edge < 8; ++edge) {
                GuardedCanvas expected(size.width + 2, size.height + 2), actual(size.width + 2, size.height + 2);
                if (edge >= 0) expected.view.clip = actual.view.clip = {1 + 2 * kW + edge, 3, 1 + 9 * kW + edge, 99};
                SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " colour " << std::hex << color.packed
                                                << std::dec << " edge " << edge);
                DrawByFormula(expected, 1, 1, text, color, 1, mode);
                DrawText(actual.view, 1, 1, text, color, 1, mode);
                ASSERT_TRUE(actual.GuardsIntact());
                ASSERT_EQ(actual.store, expected.store);
            }
}

TEST(BuiltInFont, NothingDrawnWithoutScaleOrPlace)
{
    CImage image = Blank(20, 20);
    const CImage before = image;
    DrawText(CView(image), 0, 0, "AB", kInk, 0);
    DrawText(CView(image), 0, 0, "AB", kInk, -3);
    DrawText(CView(image), 0, 0, "AB", CColor(0x00FFFFFFu), 1, BlendMode::Mask);
    DrawText(CView(image), 0, 0, "AB", CColor(0x00FFFFFFu), 1, BlendMode::Alpha);
    DrawText(CView(), 0, 0, "AB", kInk);
    EXPECT_EQ(image.pixels, before.pixels);
}

TEST(BuiltInFont, GoldenLines)
{
    const std::string text =
        "The quick brown fox jumps over the lazy dog.\n"
        "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! 0123456789\n"
        "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C\xC3\x85 \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xA5 "
        "\xC3\x87\xC3\xA7 \xC3\x91\xC3\xB1 \xC3\x9F \xC3\x86\xC3\xA6\xC3\x98\xC3\xB8 \xC2\xBF\xC2\xA1 "
        "\xC2\xAB\xC2\xBB \xC2\xA9\xC2\xAE \xC2\xBD \xE2\x82\xAC {[(<@#$%&*>)]}";
    const CSize size = TextSize(text);
    CImage image = Blank(size.width + 4, size.height + 4, CColor(0xFF181C24u));
    DrawText(CView(image), 2, 2, text, CColor(0xFFF0F0E8u));
    EXPECT_TRUE(MatchesGolden(image, "text_builtin"));
}

}  // namespace
