// Rectangles and lines in views: the clip, the blend modes, each pixel
// written once, and a golden picture.

#include "Golden.h"
#include "draw/Blend.h"
#include "draw/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace {

constexpr CColor kGuard{0xA5A55A5Au};

// A picture inside a buffer with guard bands on both sides, so that a
// store outside the picture shows.
class Canvas {
public:
    static constexpr int32_t kGuardSize = 64;

    Canvas(int32_t width, int32_t height)
        : width_(width), height_(height), store_(size_t(2 * kGuardSize + width * height), kGuard)
    {
        Paint();
    }

    // Gives every pixel its own value, so that any misplaced store shows.
    void Paint()
    {
        for (int32_t i = 0; i < width_ * height_; ++i) Data()[i] = Painted(i);
    }
    void FillWith(CColor color) { std::fill(Data(), Data() + width_ * height_, color); }
    static CColor Painted(int32_t i) { return CColor{0xC0000000u | uint32_t(i * 2654435761u >> 8)}; }

    CView View() { return CView(Data(), width_, height_); }
    CColor At(int32_t x, int32_t y) const { return store_[size_t(kGuardSize + y * width_ + x)]; }
    CColor& At(int32_t x, int32_t y) { return store_[size_t(kGuardSize + y * width_ + x)]; }
    std::vector<CColor> Pixels() const
    {
        return {store_.begin() + kGuardSize, store_.end() - kGuardSize};
    }
    bool GuardsIntact() const
    {
        auto guard = [](CColor c) { return c == kGuard; };
        return std::all_of(store_.begin(), store_.begin() + kGuardSize, guard) &&
               std::all_of(store_.end() - kGuardSize, store_.end(), guard);
    }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    CColor* Data() { return store_.data() + kGuardSize; }

    int32_t width_, height_;
    std::vector<CColor> store_;
};

enum class Shape { Rect, Fill, Line };

struct Call {
    Shape shape;
    int32_t x0, y0, x1, y1;
};

std::ostream& operator<<(std::ostream& os, const Call& c)
{
    const char* names[] = {"DrawRect", "FillRect", "DrawLine"};
    return os << names[int(c.shape)] << "(" << c.x0 << ", " << c.y0 << ", " << c.x1 << ", " << c.y1 << ")";
}

void Draw(const CView& view, const Call& c, CColor color, BlendMode mode)
{
    switch (c.shape) {
    case Shape::Rect: DrawRect(view, c.x0, c.y0, c.x1, c.y1, color, mode); break;
    case Shape::Fill: FillRect(view, c.x0, c.y0, c.x1, c.y1, color, mode); break;
    case Shape::Line: DrawLine(view, c.x0, c.y0, c.x1, c.y1, color, mode); break;
    }
}

// Shapes: a fixed table (degenerate, reaching past every side, the int32
// extremes) and random ones around a 12 x 10 picture.
std::vector<Call> Calls()
{
    std::vector<Call> calls;
    const int32_t extremes[] = {INT32_MIN, -1'000'000'000, -1, 0, 5, 11, 1'000'000'000, INT32_MAX};
    for (int s = 0; s < 3; ++s) {
        const Shape shape = Shape(s);
        for (const Call& c : {Call{shape, 1, 1, 1, 1}, Call{shape, 1, 1, 8, 1}, Call{shape, 2, 1, 2, 8},
                              Call{shape, 1, 1, 8, 2}, Call{shape, 8, 1, 1, 7}, Call{shape, 1, 7, 8, 1},
                              Call{shape, -5, -4, 20, 15}, Call{shape, 3, -7, 9, 30}, Call{shape, 0, 0, 11, 9}})
            calls.push_back(c);
        for (const int32_t a : extremes)
            for (const int32_t b : extremes) {
                calls.push_back({shape, a, b, 5, 4});
                calls.push_back({shape, 6, 3, a, b});
                calls.push_back({shape, a, 4, b, 5});
            }
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> x(-8, 19), y(-8, 17);
    for (int i = 0; i < 600; ++i) calls.push_back({Shape(i % 3), x(rng), y(rng), x(rng), y(rng)});
    return calls;
}

// Colour and mode pairs, translucent ones included.
struct Ink {
    CColor color;
    BlendMode mode;
};
const Ink kInks[] = {
    {CColor(0x80C0FFEEu), BlendMode::Replace}, {CColor(0x00C0FFEEu), BlendMode::Replace},
    {CColor(0x80C0FFEEu), BlendMode::Mask},    {CColor(0x00C0FFEEu), BlendMode::Mask},
    {CColor(0x80C0FFEEu), BlendMode::Alpha},   {CColor(0x01102030u), BlendMode::Alpha},
    {CColor(0xFF102030u), BlendMode::Alpha},   {CColor(0x00102030u), BlendMode::Alpha},
};

// Drawing into a clipped view gives the picture that drawing into the
// whole picture gives, with every pixel outside the clip as it was.
TEST(DrawRaster, ClippedViewEqualsTheWholePictureWithOutsideRestored)
{
    constexpr int32_t kW = 12, kH = 10;
    const CRect clips[] = {
        {0, 0, kW, kH},    {2, 3, 9, 7},   {-5, -5, 4, 4},     {8, -3, 20, 6},
        {20, 20, 30, 30},  {-9, 2, -1, 8}, {5, 5, 5, 9},       {6, 2, 3, 8},
        {3, 4, 4, 5},      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, 1, 1, INT32_MAX},
    };
    Canvas whole(kW, kH), clipped(kW, kH);
    const std::vector<Call> calls = Calls();
    int64_t changed = 0;
    for (const CRect& clip : clips)
        for (const Call& c : calls)
            for (const Ink& ink : kInks) {
                whole.Paint();
                Draw(whole.View(), c, ink.color, ink.mode);
                clipped.Paint();
                CView view = clipped.View();
                view.clip = clip;  // as given: the drawing functions keep to the picture
                Draw(view, c, ink.color, ink.mode);

                const CRect inside = Intersect(clip, view.Bounds());
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x) {
                        const CColor want = inside.Contains(x, y) ? whole.At(x, y) : Canvas::Painted(y * kW + x);
                        changed += want != Canvas::Painted(y * kW + x);
                        ASSERT_EQ(clipped.At(x, y).packed, want.packed)
                            << c << " clip " << clip.x0 << "," << clip.y0 << "," << clip.x1 << "," << clip.y1
                            << " mode " << int(ink.mode) << " at " << x << "," << y;
                    }
                ASSERT_TRUE(whole.GuardsIntact() && clipped.GuardsIntact()) << c;
            }
    EXPECT_GT(changed, 100000);  // the shapes do reach into the clips
}

// Alpha and Mask draw exactly the pixels Replace draws: Alpha blends each
// of them once (a pixel blended twice would differ), Mask stores the
// colour unless its alpha is 0, when nothing changes.
TEST(DrawRaster, BlendModesTouchTheReplacePixelsEachOnce)
{
    const CColor background(200, 40, 90, 255), ink(10, 250, 120, 128);
    const CColor once = BlendOver(background, ink);
    ASSERT_NE(BlendOver(once, ink), once);
    Canvas replaced(12, 10), blended(12, 10);
    for (const Call& c : Calls()) {
        SCOPED_TRACE(testing::Message() << c);
        replaced.FillWith(background);
        Draw(replaced.View(), c, ink, BlendMode::Replace);
        const std::vector<CColor> replace = replaced.Pixels();
        std::vector<CColor> want = replace;
        for (CColor& p : want) p = p == ink ? once : background;
        blended.FillWith(background);
        Draw(blended.View(), c, ink, BlendMode::Alpha);
        ASSERT_EQ(blended.Pixels(), want);

        blended.FillWith(background);
        Draw(blended.View(), c, ink, BlendMode::Mask);
        ASSERT_EQ(blended.Pixels(), replace);
        blended.FillWith(background);
        Draw(blended.View(), c, CColor(0x00FFFFFFu), BlendMode::Mask);
        ASSERT_EQ(blended.Pixels(), std::vector<CColor>(120, background));
    }
}

// Rows of every length at every offset in a picture wide enough for the
// span loops' long-row paths: exactly columns [x0, x1) of the row change,
// to the colour or its single blend.
TEST(DrawRaster, SpansOfEveryLengthFillExactlyTheirColumns)
{
    constexpr int32_t kWide = 48;
    const CColor background(30, 60, 90, 255);
    const Ink inks[] = {{CColor(0x80C0FFEEu), BlendMode::Replace}, {CColor(0x80C0FFEEu), BlendMode::Mask},
                        {CColor(0xFFC0FFEEu), BlendMode::Alpha}, {CColor(0x80C0FFEEu), BlendMode::Alpha}};
    Canvas canvas(kWide, 3);
    for (const Ink& ink : inks)
        for (int32_t x0 = 0; x0 < kWide; ++x0)
            for (int32_t x1 = x0; x1 <= kWide; ++x1) {
                canvas.FillWith(background);
                FillRect(canvas.View(), x0, 1, x1, 2, ink.color, ink.mode);
                const CColor drawn = ink.mode == BlendMode::Alpha ? BlendOver(background, ink.color) : ink.color;
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < kWide; ++x) {
                        const bool in = y == 1 && x0 <= x && x < x1;
                        ASSERT_EQ(canvas.At(x, y).packed, (in ? drawn : background).packed)
                            << "mode " << int(ink.mode) << " columns " << x0 << ".." << x1 << " at " << x << "," << y;
                    }
                ASSERT_TRUE(canvas.GuardsIntact());
            }
}

// A half-transparent outline whose sides meet or coincide: every pixel it
// touches holds the single-blend value, and exactly the outline's pixels
// by its definition are touched.
TEST(DrawRaster, DegenerateOutlinesBlendEachPixelOnce)
{
    const CColor background(30, 60, 90, 255), ink(250, 200, 10, 128);
    const CColor once = BlendOver(background, ink);
    const Call rects[] = {{Shape::Rect, 2, 2, 2, 2}, {Shape::Rect, 1, 3, 7, 3}, {Shape::Rect, 4, 1, 4, 8},
                          {Shape::Rect, 1, 2, 7, 3}, {Shape::Rect, 3, 3, 4, 4}, {Shape::Rect, 7, 1, 2, 6},
                          {Shape::Rect, 2, 6, 7, 1}, {Shape::Rect, 3, 3, 3, 2}};
    Canvas canvas(10, 10);
    for (const Call& c : rects) {
        SCOPED_TRACE(testing::Message() << c);
        canvas.FillWith(background);
        DrawRect(canvas.View(), c.x0, c.y0, c.x1, c.y1, ink, BlendMode::Alpha);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const bool in = (c.x0 <= x && x <= c.x1 && (y == c.y0 || y == c.y1)) ||
                                (c.y0 < y && y < c.y1 && (x == c.x0 || x == c.x1));
                EXPECT_EQ(canvas.At(x, y).packed, (in ? once : background).packed) << x << "," << y;
            }
    }
}

// Outlines, fills and lines in every mode, one clipped, on a 32 x 24
// picture with a grey ramp.
TEST(DrawRaster, MatchesTheGoldenPicture)
{
    CImage picture{32, 24, std::vector<CColor>(32 * 24)};
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint8_t v = uint8_t(40 + x * 5);
            picture.pixels[size_t(y * 32 + x)] = CColor(v, v, v, 255);
        }
    const CView view(picture);
    FillRect(view, 2, 2, 14, 10, CColor(220, 30, 30, 255));
    FillRect(view, 8, 6, 22, 14, CColor(30, 60, 230, 128), BlendMode::Alpha);  // over the red and the ramp
    DrawRect(view, 1, 1, 14, 10, CColor(255, 255, 0, 255));
    DrawRect(view, 24, 2, 30, 8, CColor(0, 255, 0, 96), BlendMode::Alpha);
    DrawRect(view, 26, 4, 28, 6, CColor(0, 0, 0, 0), BlendMode::Mask);  // nothing
    DrawLine(view, 0, 23, 31, 12, CColor(255, 255, 255, 255));
    DrawLine(view, 2, 12, 6, 22, CColor(255, 0, 255, 255));
    DrawLine(view, 16, 2, 16, 2, CColor(0, 255, 255, 255));  // one pixel
    // A line and a box through a clip: only their parts inside it.
    CView clipped = view;
    clipped.SetClip({18, 14, 30, 22});
    FillRect(clipped, 0, 0, 32, 24, CColor(255, 128, 0, 64), BlendMode::Alpha);
    DrawLine(clipped, 10, 23, 31, 14, CColor(0, 0, 0, 255));
    DrawRect(clipped, 20, 16, 40, 30, CColor(255, 255, 255, 160), BlendMode::Alpha);
    EXPECT_TRUE(MatchesGolden(picture, "draw_raster"));
}

}  // namespace
