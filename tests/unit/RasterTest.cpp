#include "platform/CScreen.h"
#include "platform/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace {

__extension__ using Wide = __int128;

using Pixel = std::pair<int32_t, int32_t>;  // x, y
using Pixels = std::vector<Pixel>;

constexpr CColor kSentinel{0xA5A55A5Au};
constexpr CColor kInk{0x80C0FFEEu};

// A pixel buffer with guard bands on both sides, all sentinel, which
// `screen` draws into while the canvas is bound.
class Canvas {
public:
    static constexpr int32_t kGuard = 256;

    Canvas(int32_t width, int32_t height)
        : width_(width), height_(height), store_(size_t(2 * kGuard + width * height), kSentinel)
    {
        Bind();
    }
    ~Canvas()
    {
        if (screen.pixels == Data()) {
            screen.width = 0;
            screen.height = 0;
            screen.pixels = nullptr;
        }
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Bind()
    {
        screen.width = width_;
        screen.height = height_;
        screen.pixels = Data();
    }
    void Fill(CColor color) { std::fill(store_.begin(), store_.end(), color); }
    CColor At(int32_t x, int32_t y) const { return store_[size_t(kGuard + y * width_ + x)]; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    bool GuardsIntact() const
    {
        auto sentinel = [](CColor c) { return c == kSentinel; };
        return std::all_of(store_.begin(), store_.begin() + kGuard, sentinel) &&
               std::all_of(store_.end() - kGuard, store_.end(), sentinel);
    }

    // The pixels that no longer hold the sentinel, row by row; each must
    // hold exactly kInk.
    Pixels Drawn() const
    {
        EXPECT_TRUE(GuardsIntact()) << "a store landed outside the buffer";
        Pixels drawn;
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) {
                if (At(x, y) == kSentinel) continue;
                EXPECT_EQ(At(x, y).packed, kInk.packed) << "at " << x << "," << y;
                drawn.emplace_back(x, y);
            }
        return drawn;
    }

private:
    CColor* Data() { return store_.data() + kGuard; }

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
    return os << names[int(c.shape)] << "(" << c.x0 << ", " << c.y0 << ", " << c.x1 << ", "
              << c.y1 << ")";
}

void Draw(const Call& c, CColor color)
{
    switch (c.shape) {
    case Shape::Rect: DrawRect(c.x0, c.y0, c.x1, c.y1, color); break;
    case Shape::Fill: FillRect(c.x0, c.y0, c.x1, c.y1, color); break;
    case Shape::Line: DrawLine(c.x0, c.y0, c.x1, c.y1, color); break;
    }
}

Pixels Sorted(Pixels p)
{
    std::sort(p.begin(), p.end(), [](Pixel a, Pixel b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    return p;
}

// The line's geometry in major/minor terms, and its pixel k by the closed
// form, in 128-bit arithmetic so that any int32 end points are exact.
struct LineForm {
    int64_t x0, y0, sx, sy, ax, ay;
    bool xMajor;

    explicit LineForm(const Call& c)
        : x0(c.x0), y0(c.y0), sx(c.x1 > c.x0 ? 1 : c.x1 < c.x0 ? -1 : 0),
          sy(c.y1 > c.y0 ? 1 : c.y1 < c.y0 ? -1 : 0),
          ax(c.x1 > c.x0 ? int64_t(c.x1) - c.x0 : int64_t(c.x0) - c.x1),
          ay(c.y1 > c.y0 ? int64_t(c.y1) - c.y0 : int64_t(c.y0) - c.y1), xMajor(ax >= ay)
    {
    }
    int64_t Length() const { return std::max(ax, ay); }  // L: pixels are k = 0..L
    // Major and minor step counts; Minor(k) is the minor offset of pixel k.
    int64_t A() const { return xMajor ? ax : ay; }
    int64_t B() const { return xMajor ? ay : ax; }
    int64_t Minor(int64_t k) const
    {
        if (A() == 0) return 0;
        return int64_t((Wide(2) * k * B() + A()) / (Wide(2) * A()));
    }
    // Pixel k, as 64-bit coordinates.
    std::pair<int64_t, int64_t> At(int64_t k) const
    {
        return xMajor ? std::pair(x0 + sx * k, y0 + sy * Minor(k))
                      : std::pair(x0 + sx * Minor(k), y0 + sy * k);
    }
    // Whether pixel k's exact minor coordinate falls on a half.
    bool OnHalf(int64_t k) const { return A() > 0 && (2 * k * B()) % (2 * A()) == A(); }
};

// Every pixel of the line by the closed form, start to end.
Pixels ClosedForm(const Call& c)
{
    const LineForm f(c);
    Pixels out;
    for (int64_t k = 0; k <= f.Length(); ++k) {
        const auto [x, y] = f.At(k);
        out.emplace_back(int32_t(x), int32_t(y));
    }
    return out;
}

// The pixels of a shape on a width x height screen, decided pixel by
// pixel from the shape's definition, for any int32 coordinates.
Pixels OnScreen(const Call& c, int32_t width, int32_t height)
{
    Pixels out;
    if (c.shape == Shape::Line) {
        // One candidate per major coordinate on the screen.
        const LineForm f(c);
        const int64_t majorSize = f.xMajor ? width : height;
        for (int64_t major = 0; major < majorSize; ++major) {
            const int64_t k = f.xMajor ? (major - f.x0) * (f.sx == 0 ? 1 : f.sx)
                                       : (major - f.y0) * (f.sy == 0 ? 1 : f.sy);
            if (k < 0 || k > f.Length()) continue;
            const auto [x, y] = f.At(k);
            if (0 <= x && x < width && 0 <= y && y < height) out.emplace_back(int32_t(x), int32_t(y));
        }
        return Sorted(out);
    }
    const int64_t x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            const bool in =
                c.shape == Shape::Fill
                    ? (x0 <= x && x < x1 && y0 <= y && y < y1)
                    : ((x0 <= x && x <= x1 && (y == y0 || y == y1)) ||
                       (y0 + 1 <= y && y <= y1 - 1 && (x == x0 || x == x1)));
            if (in) out.emplace_back(int32_t(x), int32_t(y));
        }
    return out;
}

struct TableCase {
    Call call;
    Pixels pixels;  // lines: in the order written
};

const TableCase kTable[] = {
    {{Shape::Line, 0, 0, 7, 3}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
    {{Shape::Line, 7, 3, 0, 0}, {{7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {{Shape::Line, 0, 0, 2, 1}, {{0, 0}, {1, 1}, {2, 1}}},
    {{Shape::Line, 2, 1, 0, 0}, {{2, 1}, {1, 0}, {0, 0}}},
    {{Shape::Line, 0, 0, 1, 2}, {{0, 0}, {1, 1}, {1, 2}}},
    {{Shape::Line, 1, 2, 0, 0}, {{1, 2}, {0, 1}, {0, 0}}},
    {{Shape::Line, 4, 0, 0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}}},
    {{Shape::Line, 4, 0, 0, 0}, {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
    {{Shape::Line, 0, 0, 0, 3}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
    {{Shape::Line, 5, 6, 5, 6}, {{5, 6}}},
    {{Shape::Rect, 1, 1, 4, 3},
     {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
    {{Shape::Rect, 1, 1, 4, 2}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    {{Shape::Rect, 2, 2, 2, 5}, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
    {{Shape::Rect, 1, 1, 1, 1}, {{1, 1}}},
    {{Shape::Rect, 4, 1, 1, 4}, {{1, 2}, {4, 2}, {1, 3}, {4, 3}}},
    {{Shape::Rect, 1, 4, 4, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}},
    {{Shape::Fill, 1, 1, 4, 3}, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
    {{Shape::Fill, 2, 2, 3, 3}, {{2, 2}}},
    {{Shape::Fill, 1, 1, 1, 1}, {}},
    {{Shape::Fill, 1, 1, 1, 3}, {}},
    {{Shape::Fill, 1, 1, 4, 1}, {}},
    {{Shape::Fill, 4, 1, 1, 3}, {}},
    {{Shape::Fill, 1, 3, 4, 1}, {}},
    {{Shape::Fill, 0, 0, 10, 8}, OnScreen({Shape::Fill, 0, 0, 10, 8}, 10, 8)},
};

TEST(Raster, TableCasesDrawExactlyTheirPixels)
{
    for (const TableCase& t : kTable) {
        SCOPED_TRACE(testing::Message() << t.call);
        Canvas canvas(10, 8);
        Draw(t.call, kInk);
        EXPECT_EQ(canvas.Drawn(), Sorted(t.pixels));
        // The listed line order is the closed form's, start to end.
        if (t.call.shape == Shape::Line) {
            EXPECT_EQ(ClosedForm(t.call), t.pixels);
        }
    }
}

TEST(Raster, ColourIsStoredAsGivenWhateverThePixelHeld)
{
    const CColor clear{0x00000000u};
    const CColor seeThrough{0x00FF8001u};
    const CColor held[] = {CColor{0xFFFFFFFFu}, CColor{0xFF000000u}, kSentinel};
    for (const Call& c : {Call{Shape::Rect, 1, 1, 5, 4}, Call{Shape::Fill, 1, 1, 5, 4},
                          Call{Shape::Line, 0, 7, 9, 0}})
        for (const CColor color : {clear, seeThrough})
            for (const CColor before : held) {
                SCOPED_TRACE(testing::Message() << c << " colour " << color.packed);
                Canvas canvas(10, 8);
                canvas.Fill(before);
                Draw(c, color);
                const Pixels expected = OnScreen(c, 10, 8);
                for (const auto& [x, y] : expected) EXPECT_EQ(canvas.At(x, y).packed, color.packed);
                int32_t untouched = 0;
                for (int32_t y = 0; y < 8; ++y)
                    for (int32_t x = 0; x < 10; ++x) untouched += canvas.At(x, y) == before;
                EXPECT_EQ(size_t(untouched), 80 - expected.size());
            }
}

// Lines on a screen that holds them whole: the pixels the closed form
// gives, max(|dx|, |dy|) + 1 of them, from the start to the end point.
TEST(Raster, LinesFollowTheClosedForm)
{
    std::mt19937 rng(1);
    std::uniform_int_distribution<int32_t> anywhere(0, 63), near(28, 35);
    Canvas canvas(64, 64);
    for (int i = 0; i < 3000; ++i) {
        auto& pick = i % 2 ? anywhere : near;
        const Call c{Shape::Line, pick(rng), pick(rng), pick(rng), pick(rng)};
        SCOPED_TRACE(testing::Message() << c);
        canvas.Fill(kSentinel);
        DrawLine(c.x0, c.y0, c.x1, c.y1, kInk);
        const Pixels expected = ClosedForm(c);
        ASSERT_EQ(expected.size(), size_t(LineForm(c).Length() + 1));
        ASSERT_EQ(expected.front(), Pixel(c.x0, c.y0));
        ASSERT_EQ(expected.back(), Pixel(c.x1, c.y1));
        ASSERT_EQ(canvas.Drawn(), Sorted(expected));
    }
}

TEST(Raster, DiagonalsStepBothAxesEveryPixel)
{
    for (const int32_t sx : {-1, 1})
        for (const int32_t sy : {-1, 1}) {
            const Call c{Shape::Line, 6 - 5 * sx, 6 - 5 * sy, 6 + 5 * sx, 6 + 5 * sy};
            SCOPED_TRACE(testing::Message() << c);
            Canvas canvas(13, 13);
            Draw(c, kInk);
            Pixels expected;
            for (int32_t k = 0; k <= 10; ++k) expected.emplace_back(c.x0 + sx * k, c.y0 + sy * k);
            EXPECT_EQ(canvas.Drawn(), Sorted(expected));
        }
}

// Halves round towards the end point, so a line and its reverse agree on
// every major coordinate except those whose exact minor value is a half.
TEST(Raster, ReverseLineDiffersExactlyOnHalves)
{
    std::mt19937 rng(2);
    std::uniform_int_distribution<int32_t> coord(0, 31);
    Canvas canvas(32, 32);
    int halves = 0;
    for (int i = 0; i < 2000; ++i) {
        const Call forward{Shape::Line, coord(rng), coord(rng), coord(rng), coord(rng)};
        const Call reverse{Shape::Line, forward.x1, forward.y1, forward.x0, forward.y0};
        SCOPED_TRACE(testing::Message() << forward);
        canvas.Fill(kSentinel);
        Draw(forward, kInk);
        const Pixels f = canvas.Drawn();
        canvas.Fill(kSentinel);
        Draw(reverse, kInk);
        const Pixels r = canvas.Drawn();

        const LineForm form(forward);
        Pixels expected;  // forward's pixels on a half
        for (int64_t k = 0; k <= form.Length(); ++k)
            if (form.OnHalf(k)) {
                const auto [x, y] = form.At(k);
                expected.emplace_back(int32_t(x), int32_t(y));
            }
        halves += int(expected.size());
        Pixels onlyForward;
        std::set_difference(f.begin(), f.end(), r.begin(), r.end(), std::back_inserter(onlyForward),
                            [](Pixel a, Pixel b) {
                                return std::pair(a.second, a.first) < std::pair(b.second, b.first);
                            });
        ASSERT_EQ(f.size(), r.size());
        ASSERT_EQ(onlyForward, Sorted(expected));
    }
    EXPECT_GT(halves, 100);  // the sample does exercise halves
}

// Shapes reaching past the screen draw exactly the part of the whole
// shape that lies on it: compared with the same shape drawn whole into a
// larger buffer around the screen.
TEST(Raster, ShapesPartlyOffScreenDrawTheirOnScreenPart)
{
    constexpr int32_t kW = 10, kH = 8, kMargin = 16;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> x(-kMargin, kW + kMargin - 1), y(-kMargin, kH + kMargin - 1);
    Canvas small(kW, kH), large(kW + 2 * kMargin, kH + 2 * kMargin);
    for (int i = 0; i < 3000; ++i) {
        const Call c{Shape(i % 3), x(rng), y(rng), x(rng), y(rng)};
        SCOPED_TRACE(testing::Message() << c);
        small.Fill(kSentinel);
        small.Bind();
        Draw(c, kInk);
        large.Fill(kSentinel);
        large.Bind();
        Draw({c.shape, c.x0 + kMargin, c.y0 + kMargin, c.x1 + kMargin, c.y1 + kMargin}, kInk);

        Pixels expected;
        for (const auto& [px, py] : large.Drawn())
            if (px >= kMargin && px < kMargin + kW && py >= kMargin && py < kMargin + kH)
                expected.emplace_back(px - kMargin, py - kMargin);
        ASSERT_EQ(small.Drawn(), expected);
    }
}

// Any int32 corners, the extremes included: only on-screen pixels are
// written, exactly those the shape's definition puts there.
TEST(Raster, ExtremeCoordinatesDrawOnlyTheOnScreenPixels)
{
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -1'000'000'000, -1, 0, 3,
                              9,         10,            1'000'000'000,  INT32_MAX - 1, INT32_MAX};
    Canvas canvas(10, 8);
    for (const Shape shape : {Shape::Rect, Shape::Fill, Shape::Line})
        for (const int32_t x0 : values)
            for (const int32_t y0 : values)
                for (const int32_t x1 : values)
                    for (const int32_t y1 : values) {
                        const Call c{shape, x0, y0, x1, y1};
                        canvas.Fill(kSentinel);
                        Draw(c, kInk);
                        ASSERT_EQ(canvas.Drawn(), OnScreen(c, 10, 8)) << c;
                    }
}

// Long lines with one end near the screen and the other anywhere: the
// walk joins the line far from its start and must land on the closed form.
TEST(Raster, LongLinesEnterTheScreenOnTheClosedForm)
{
    std::mt19937 rng(4);
    std::uniform_int_distribution<int32_t> far(INT32_MIN, INT32_MAX), nearX(-3, 12), nearY(-3, 10);
    Canvas canvas(10, 8);
    int drawn = 0;
    for (int i = 0; i < 4000; ++i) {
        Call c{Shape::Line, far(rng), far(rng), nearX(rng), nearY(rng)};
        if (i % 2) c = {Shape::Line, c.x1, c.y1, c.x0, c.y0};
        canvas.Fill(kSentinel);
        Draw(c, kInk);
        const Pixels got = canvas.Drawn();
        drawn += int(got.size());
        ASSERT_EQ(got, OnScreen(c, 10, 8)) << c;
    }
    EXPECT_GT(drawn, 4000);  // the lines do cross the screen
}

// Blit and CaptureScreen.

// An image whose pixels are all different, with fully transparent ones
// (colour bits set all the same) and translucent ones mixed in.
CImage Sprite(int32_t width, int32_t height)
{
    CImage image{width, height, {}};
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t n = uint32_t(j * width + i);
            const uint32_t alpha = n % 3 == 0 ? 0x00 : n % 3 == 1 ? 0x7F : 0xFF;
            image.pixels.push_back(CColor{alpha << 24 | 0x00102030u | n << 8});
        }
    return image;
}

// Gives every screen pixel its own value, so that any misplaced store shows.
void Paint(Canvas& canvas)
{
    canvas.Bind();
    for (int32_t i = 0; i < canvas.Width() * canvas.Height(); ++i)
        screen.pixels[i] = CColor{0xC0000000u | uint32_t(i)};
}

// Checks the whole screen after Blit(image, x, y) on a Painted canvas:
// every pixel holds the image's pixel over it unless that is absent or
// has alpha 0, in which case it holds its painted value. Returns the
// number of image pixels expected on the screen.
int ExpectBlitted(const Canvas& canvas, const CImage& image, int64_t x, int64_t y)
{
    EXPECT_TRUE(canvas.GuardsIntact()) << "a store landed outside the buffer";
    int fromImage = 0;
    for (int32_t sy = 0; sy < canvas.Height(); ++sy)
        for (int32_t sx = 0; sx < canvas.Width(); ++sx) {
            const int64_t i = sx - x, j = sy - y;
            CColor want{0xC0000000u | uint32_t(sy * canvas.Width() + sx)};
            if (0 <= i && i < image.width && 0 <= j && j < image.height &&
                image.pixels[size_t(j * image.width + i)].A() != 0) {
                want = image.pixels[size_t(j * image.width + i)];
                ++fromImage;
            }
            EXPECT_EQ(canvas.At(sx, sy).packed, want.packed) << "screen pixel " << sx << "," << sy;
        }
    return fromImage;
}

TEST(Blit, StoresEveryPixelButTheTransparentOnesClippedToTheScreen)
{
    const CImage images[] = {Sprite(4, 3), Sprite(1, 1), Sprite(14, 12), Sprite(10, 8)};
    std::vector<int32_t> positions = {INT32_MIN, INT32_MIN + 1, -1'000'000'000, 1'000'000'000,
                                      INT32_MAX - 13, INT32_MAX - 1, INT32_MAX};
    for (int32_t p = -15; p <= 15; ++p) positions.push_back(p);
    Canvas canvas(10, 8);
    int drawn = 0;
    for (const CImage& image : images)
        for (const int32_t x : positions)
            for (const int32_t y : positions) {
                SCOPED_TRACE(testing::Message() << image.width << "x" << image.height << " at " << x << "," << y);
                canvas.Fill(kSentinel);
                Paint(canvas);
                Blit(image, x, y);
                drawn += ExpectBlitted(canvas, image, x, y);
                if (HasFailure()) return;
            }
    EXPECT_GT(drawn, 10000);  // the positions do put images on the screen
}

TEST(Blit, AnImageWhosePixelsDoNotMatchItsSizeIsNotDrawn)
{
    CImage shortOne = Sprite(4, 3);
    shortOne.pixels.pop_back();
    CImage longOne = Sprite(4, 3);
    longOne.pixels.push_back(CColor{});
    CImage negative = Sprite(4, 3);
    negative.width = -4;
    negative.height = -3;
    CImage zeroWide = Sprite(4, 3);
    zeroWide.width = 0;
    CImage empty;
    Canvas canvas(10, 8);
    for (const CImage* image : {&shortOne, &longOne, &negative, &zeroWide, &empty}) {
        Paint(canvas);
        Blit(*image, 1, 1);
        ExpectBlitted(canvas, CImage{}, 0, 0);
    }
}

TEST(CaptureScreen, CopiesTheBufferAndGivesAnEmptyImageWithoutOne)
{
    {
        Canvas canvas(10, 8);
        Paint(canvas);
        const CImage shot = CaptureScreen();
        ASSERT_EQ(shot.width, 10);
        ASSERT_EQ(shot.height, 8);
        ASSERT_EQ(shot.pixels.size(), 80u);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x)
                EXPECT_EQ(shot.pixels[size_t(y * 10 + x)].packed, canvas.At(x, y).packed);
        // A copy: drawing afterwards leaves it as it was.
        FillRect(0, 0, 10, 8, kInk);
        EXPECT_EQ(shot.pixels[79].packed, 0xC000004Fu);
        // Blitting the capture back gives the screen it was taken from.
        Paint(canvas);
        Blit(CaptureScreen(), 0, 0);
        ExpectBlitted(canvas, CImage{}, 0, 0);
    }
    const CImage none = CaptureScreen();  // the canvas is gone: no buffer
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(none.pixels.empty());
    Blit(Sprite(4, 3), 0, 0);  // draws nothing, and must not crash
}

}  // namespace
