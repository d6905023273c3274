#include "Golden.h"
#include "TempDir.h"
#include "draw/Blend.h"
#include "draw/CFont.h"
#include "draw/CView.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kSans = LUMORB_FONT_DIR "/DejaVuSans.ttf";
const char* const kMono = LUMORB_FONT_DIR "/DejaVuSansMono.ttf";

constexpr CColor kClear{0x00000000u};
constexpr CColor kWhite{0xFFFFFFFFu};

CImage Blank(int32_t width, int32_t height, CColor color)
{
    return CImage{width, height, std::vector<CColor>(size_t(width) * size_t(height), color)};
}

CColor At(const CImage& image, int32_t x, int32_t y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; }

CFont Loaded(const char* path, int32_t size)
{
    CFont font;
    std::string error;
    EXPECT_TRUE(font.Load(path, size, error)) << error;
    return font;
}

// text in white on transparent black: each pixel's alpha is then exactly
// the coverage DrawText blended there (a over 0 is a).
CImage Coverage(CFont& font, const std::string& text, int32_t width, int32_t height, int32_t x = 0, int32_t y = 0)
{
    CImage image = Blank(width, height, kClear);
    DrawText(CView(image), font, x, y, text, kWhite);
    return image;
}

// The smallest rectangle holding every pixel that differs from background.
CRect Touched(const CImage& image, CColor background)
{
    CRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (At(image, x, y) != background) r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    return r;
}

TEST(TrueTypeFont, GoldenLine)
{
    CFont font = Loaded(kSans, 20);
    const std::string text = "Hello, W\xC3\xB6rld! AVATAR fi 0123\nK\xC3\xA9rning \xE2\x82\xAC \xC3\xBF \xE4\xB8\x80 \xFF";
    const CSize size = TextSize(font, text);
    CImage image = Blank(size.width + 8, size.height + 8, CColor(0xFF203040u));
    DrawText(CView(image), font, 4, 4, text, CColor(0xFFFFE080u));
    EXPECT_TRUE(MatchesGolden(image, "text_truetype"));
}

// DejaVu Sans Mono has no kerning and whole-pixel advances, so SDL2_ttf's
// own rendering of a line is a reference for where each glyph lands.
TEST(TrueTypeFont, GlyphsLandWhereSdlTtfPutsThemOnALine)
{
    CFont font = Loaded(kMono, 12);
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* ttf = TTF_OpenFont(kMono, 12);
    ASSERT_NE(ttf, nullptr) << TTF_GetError();
    for (const std::string line : {"Hello, World!", "jqpy_|}{", "A1 b2 C3 \xC3\xA5"}) {
        SCOPED_TRACE(line);
        SDL_Surface* s = TTF_RenderUTF8_Blended(ttf, line.c_str(), SDL_Color{255, 255, 255, 255});
        ASSERT_NE(s, nullptr);
        // Lines whose ink stays within the line box start at the surface's corner.
        const CImage image = Coverage(font, line, s->w, s->h);
        EXPECT_EQ(TextSize(font, line), (CSize{s->w, font.LineSkip()}));
        int32_t differing = 0;
        for (int32_t y = 0; y < s->h; ++y)
            for (int32_t x = 0; x < s->w; ++x) {
                const auto* row = static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch;
                const uint32_t alpha = reinterpret_cast<const uint32_t*>(row)[x] >> 24;
                differing += At(image, x, y).A() != alpha;
            }
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(s);
    }
    TTF_CloseFont(ttf);
    TTF_Quit();
}

TEST(TrueTypeFont, TextSizeBoundsTheInk)
{
    CFont font = Loaded(kSans, 16);
    const std::string texts[] = {"Hello", "Two\nlines, the second longer", "gjpqy\n\nAfter an empty line", "W"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const CSize size = TextSize(font, text);
        const int32_t lines = int32_t(std::count(text.begin(), text.end(), '\n')) + 1;
        EXPECT_EQ(size.height, lines * font.LineSkip());
        const int32_t x = 10, y = 7;
        const CImage image = Coverage(font, text, size.width + 20, size.height + 20, x, y);
        const CRect ink = Touched(image, kClear);
        // Inside the box, and reaching close to its left and right edges:
        // side bearings are a pixel or two, and may be negative (DejaVu's
        // 'T' at 16 px reaches a pixel left of its pen position).
        EXPECT_GE(ink.x0, x - 1);
        EXPECT_LE(ink.x0, x + 2);
        EXPECT_LE(ink.x1, x + size.width + 1);
        EXPECT_GE(ink.x1, x + size.width - 3);
        EXPECT_GE(ink.y0, y);
        EXPECT_LE(ink.y0, y + font.Ascent());
        EXPECT_LE(ink.y1, y + size.height);
        EXPECT_GT(ink.y1, y + size.height - font.LineSkip());
    }
    EXPECT_EQ(TextSize(font, ""), (CSize{0, 0}));
    EXPECT_EQ(TextSize(font, "A\n"), (CSize{TextSize(font, "A").width, 2 * font.LineSkip()}));
    EXPECT_EQ(TextSize(font, "ab\nabc").width, TextSize(font, "abc").width);
}

// The ink box against the pixels DrawText covers (white on transparent
// black: each covered pixel's alpha is its coverage, above 0).
TEST(TrueTypeFont, TextInkBoxBoundsExactlyTheCoveredPixels)
{
    CFont font = Loaded(kSans, 16);
    const std::string texts[] = {"Hello", "T", "Two\nlines, the second longer", "gjpqy\n\nAfter an empty line",
                                 "  .  ", "\n\n-", "AV \xFF"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const CSize size = TextSize(font, text);
        const int32_t x = 10, y = 7;
        const CImage image = Coverage(font, text, size.width + 20, size.height + 20, x, y);
        const CRect box = TextInkBox(font, text);
        EXPECT_EQ((CRect{box.x0 + x, box.y0 + y, box.x1 + x, box.y1 + y}), Touched(image, kClear));
        // Within the lines' boxes from top to bottom (a diaeresis may touch
        // the first line's top).
        EXPECT_GE(box.y0, 0);
        EXPECT_LE(box.y1, size.height);
    }
    // DejaVu Sans's 'T' reaches a pixel left of its pen position at 16 px.
    EXPECT_EQ(TextInkBox(font, "T").x0, -1);
    for (const char* blank : {"", " ", "\n", " \n  "}) EXPECT_EQ(TextInkBox(font, blank), CRect{}) << '"' << blank << '"';
    CFont none;
    EXPECT_EQ(TextInkBox(none, "Hello"), CRect{});
}

TEST(TrueTypeFont, KerningPullsAVTogether)
{
    CFont font = Loaded(kSans, 32);
    const int32_t a = TextSize(font, "A").width, v = TextSize(font, "V").width;
    ASSERT_LT(TextSize(font, "AV").width, a + v);
    // The V of "AV" lies left of a V drawn at A's advance.
    const CImage pair = Coverage(font, "AV", 3 * a, 2 * font.LineSkip());
    CImage apart = Blank(3 * a, 2 * font.LineSkip(), kClear);
    DrawText(CView(apart), font, a, 0, "V", kWhite);
    EXPECT_LT(Touched(pair, kClear).x1, Touched(apart, kClear).x1);
}

// Over a background of many colours, a half-transparent colour: each
// pixel is the Alpha formula with alpha = coverage x 128 / 255.
TEST(TrueTypeFont, BlendsCoverageTimesAlphaOverTheBackground)
{
    CFont font = Loaded(kSans, 24);
    const std::string text = "Ho";  // two glyphs whose ink does not meet
    const CSize size = TextSize(font, text);
    const CImage cover = Coverage(font, text, size.width, size.height);
    CImage image = Blank(size.width, size.height, kClear);
    std::mt19937 rng(7);
    for (CColor& p : image.pixels) p = CColor(rng() | 0xFF000000u);
    const CImage background = image;
    const CColor color(40, 200, 90, 128);
    DrawText(CView(image), font, 0, 0, text, color);
    int32_t blended = 0, wrong = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t c = cover.pixels[i].A();
        const uint8_t a = uint8_t((c * 128 + 127) / 255);
        const CColor want = a == 0 ? background.pixels[i]
                                   : BlendOver(background.pixels[i], CColor(color.R(), color.G(), color.B(), a));
        wrong += image.pixels[i] != want;
        blended += a != 0 && a != 128;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(blended, 20);  // anti-aliased edges, not only full cover
}

TEST(TrueTypeFont, CachedGlyphsDrawTheSame)
{
    CFont font = Loaded(kSans, 18);
    const std::string text = "Cache me: \xC3\xA9t\xC3\xA9 \xE2\x82\xAC!";
    const CImage first = Coverage(font, text, 200, 30);
    Coverage(font, "other text \xC3\xB8 in between", 200, 30);
    EXPECT_EQ(Coverage(font, text, 200, 30).pixels, first.pixels);
    CFont fresh = Loaded(kSans, 18);
    EXPECT_EQ(Coverage(fresh, text, 200, 30).pixels, first.pixels);
}

TEST(TrueTypeFont, MissingAndMalformedCharacters)
{
    CFont font = Loaded(kSans, 20);
    auto draw = [&](const std::string& text) { return Coverage(font, text, 60, 30, 5, 0).pixels; };
    // Two CJK characters DejaVu Sans lacks: both its .notdef, a visible box.
    const auto notdef = draw("\xE4\xB8\x80");
    EXPECT_EQ(draw("\xE4\xB8\x81"), notdef);
    EXPECT_NE(notdef, draw(""));
    // Also when a character SDL2_ttf does not draw as text came first.
    CFont fresh = Loaded(kSans, 20);
    Coverage(fresh, std::string("\0\xEF\xBB\xBF", 4), 60, 30);
    EXPECT_EQ(Coverage(fresh, "\xE4\xB8\x80", 60, 30, 5, 0).pixels, notdef);
    // A malformed byte is U+FFFD, once per byte.
    EXPECT_EQ(draw("\xFF"), draw("\xEF\xBF\xBD"));
    EXPECT_EQ(draw("\xE2\x82"), draw("\xEF\xBF\xBD\xEF\xBF\xBD"));
    EXPECT_NE(draw("\xFF"), notdef);
}

TEST(TrueTypeFont, ClipCutsTheSamePictureAndAnyPositionIsSafe)
{
    CFont font = Loaded(kSans, 14);
    const std::string text = "Clip\nthis, gently";
    std::mt19937 rng(99);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int trial = 0; trial < 200; ++trial) {
        const int32_t x = pick(-40, 60), y = pick(-20, 40);
        // Unclipped on a canvas with a margin of 100 on every side.
        CImage whole = Blank(260, 240, kClear);
        DrawText(CView(whole), font, x + 100, y + 100, text, kWhite);
        CImage clipped = Blank(60, 40, CColor(0xFF00FF00u));
        CView view(clipped);
        view.clip = {pick(-10, 50), pick(-10, 30), pick(0, 70), pick(0, 50)};
        DrawText(view, font, x, y, text, kWhite);
        const CRect vis = view.Visible();
        for (int32_t py = 0; py < 40; ++py)
            for (int32_t px = 0; px < 60; ++px) {
                const CColor under = At(whole, px + 100, py + 100);
                const CColor want = vis.Contains(px, py) && under.A() != 0 ? BlendOver(CColor(0xFF00FF00u), CColor(255, 255, 255, under.A())) : CColor(0xFF00FF00u);
                ASSERT_EQ(At(clipped, px, py), want) << px << "," << py << " trial " << trial;
            }
    }
    CImage image = Blank(40, 40, kClear);
    for (int32_t x : {INT32_MIN, INT32_MIN + 1, -1000, INT32_MAX - 20, INT32_MAX})
        for (int32_t y : {INT32_MIN, INT32_MAX - 5, INT32_MAX})
            DrawText(CView(image), font, x, y, "Far\naway\nlines", kWhite);
    EXPECT_EQ(Touched(image, kClear).x1, INT32_MIN);
}

// Views set by hand to no picture draw nothing, as the built-in font's
// and the shapes' (EmptyViewTest); the text draws on the whole view first.
TEST(TrueTypeFont, DrawsNothingIntoAViewWithoutAPicture)
{
    CFont font = Loaded(kSans, 14);
    CImage image = Blank(40, 40, kClear);
    DrawText(CView(image), font, 1, 1, "Ab", kWhite);
    EXPECT_NE(Touched(image, kClear).x1, INT32_MIN);
    CImage buffer = Blank(160, 160, kClear);
    CColor* const middle = buffer.pixels.data() + 80 * 160;
    const struct {
        CColor* pixels;
        int32_t width, height;
    } views[] = {{nullptr, 40, 40}, {middle, 0, 40}, {middle, 40, -40}, {middle, INT32_MIN, INT32_MIN}};
    for (const auto& v : views) {
        CView view;
        view.pixels = v.pixels;
        view.width = v.width;
        view.height = v.height;
        view.clip = {0, 0, 40, 40};
        DrawText(view, font, 1, 1, "Ab", kWhite);
        EXPECT_EQ(Touched(buffer, kClear).x1, INT32_MIN) << v.width << " x " << v.height;
    }
}

TEST(TrueTypeFont, MovesHandOverTheFont)
{
    CFont font = Loaded(kSans, 16);
    const auto picture = Coverage(font, "Move", 60, 20).pixels;
    CFont moved = std::move(font);
    EXPECT_EQ(Coverage(moved, "Move", 60, 20).pixels, picture);
    EXPECT_FALSE(font.Loaded());  // NOLINT(bugprone-use-after-move): a moved-from font holds nothing
    EXPECT_EQ(TextSize(font, "Move"), (CSize{0, 0}));
    EXPECT_EQ(Coverage(font, "Move", 60, 20).pixels, Blank(60, 20, kClear).pixels);
    CFont other = Loaded(kMono, 10);
    other = std::move(moved);
    EXPECT_EQ(Coverage(other, "Move", 60, 20).pixels, picture);
    // One font closing leaves SDL2_ttf running for another: a glyph not
    // drawn before still renders.
    {
        CFont second = Loaded(kMono, 10);
    }
    EXPECT_NE(Coverage(other, "\xC3\x9F", 60, 20).pixels, Blank(60, 20, kClear).pixels);
}

// A fresh directory per test, removed afterwards.
class BrokenFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("lumorb-font");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
};

std::string FileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(BrokenFonts, FailLeavingTheFontAsItWas)
{
    const std::string sans = FileBytes(kSans);
    ASSERT_GT(sans.size(), 100000u);
    std::mt19937 rng(3);
    std::string noise(5000, '\0');
    for (char& c : noise) c = char(rng());
    const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1F\x15\xC4\x89";
    fs::create_directory(dir / "folder.ttf");
    struct Case {
        std::string name, path;
        int32_t size;
        const char* cause;
    };
    std::vector<Case> cases = {
        {"missing", (dir / "missing.ttf").string(), 16, "No such file or directory"},
        {"a directory", (dir / "folder.ttf").string(), 16, "is a directory"},
        {"empty", Write("empty.ttf", ""), 16, "empty file"},
        {"the first 12 bytes", Write("head.ttf", sans.substr(0, 12)), 16, "truncated"},
        {"half the file", Write("half.ttf", sans.substr(0, sans.size() / 2)), 16, "truncated"},
        {"all but the last byte", Write("cut.ttf", sans.substr(0, sans.size() - 1)), 16, "truncated"},
        {"random bytes", Write("noise.ttf", noise), 16, "not a font"},
        {"a PNG renamed", Write("image.ttf", png), 16, "not a font"},
        {"pixel size 0", kSans, 0, "pixel size 0"},
        {"pixel size -3", kSans, -3, "pixel size -3"},
        {"pixel size too large", kSans, kFontMaxPixelSize + 1, "pixel size"},
    };
#ifndef _WIN32  // Windows has no FIFOs
    ASSERT_EQ(mkfifo((dir / "fifo.ttf").c_str(), 0600), 0);
    cases.push_back({"a FIFO", (dir / "fifo.ttf").string(), 16, "not a regular file"});
#endif
    CFont font = Loaded(kSans, 16);
    const std::string text = "Still here \xC3\xA9";
    const auto before = Coverage(font, text, 120, 20).pixels;
    const int32_t skip = font.LineSkip();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "untouched";
        EXPECT_FALSE(font.Load(c.path.c_str(), c.size, error));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(font.LineSkip(), skip);
        EXPECT_EQ(Coverage(font, text, 120, 20).pixels, before);
        // The same on a font that holds nothing: it still holds nothing.
        CFont empty;
        EXPECT_FALSE(empty.Load(c.path.c_str(), c.size, error));
        EXPECT_FALSE(empty.Loaded());
    }
}

// DejaVu Sans with its units per em cut from 2048 to 256: every glyph is
// eight times its size. Those over 4 ems keep their advance and draw
// nothing; the others draw.
TEST_F(BrokenFonts, GlyphsOverFourEmsDrawNothing)
{
    std::string bytes = FileBytes(kSans);
    const size_t head = bytes.find("head");
    ASSERT_NE(head, std::string::npos);
    const auto at = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
    const size_t table = at(head + 8) << 24 | at(head + 9) << 16 | at(head + 10) << 8 | at(head + 11);
    ASSERT_EQ(at(table + 18) << 8 | at(table + 19), 2048u);
    bytes[table + 18] = 1;  // 256
    bytes[table + 19] = 0;
    CFont huge = Loaded(Write("huge.ttf", bytes).c_str(), 32);
    // 'W' is about 8 ems wide here, '.' under one.
    EXPECT_EQ(TextInkBox(huge, "W"), CRect{});
    EXPECT_GT(TextSize(huge, "W").width, 4 * 32);  // its advance is kept
    EXPECT_EQ(Coverage(huge, "W", 300, 300).pixels, Blank(300, 300, kClear).pixels);
    EXPECT_FALSE(TextInkBox(huge, ".").Empty());
    EXPECT_NE(Coverage(huge, ".", 300, 300).pixels, Blank(300, 300, kClear).pixels);
}

TEST_F(BrokenFonts, ALaterGoodLoadReplacesTheFont)
{
    CFont font = Loaded(kSans, 16);
    std::string error;
    ASSERT_TRUE(font.Load(kMono, 12, error)) << error;
    CFont mono = Loaded(kMono, 12);
    EXPECT_EQ(Coverage(font, "iiii", 60, 20).pixels, Coverage(mono, "iiii", 60, 20).pixels);
}

}  // namespace
