// Blit into views: the pixel mapping its header states, checked pixel by
// pixel over a table of images, source rectangles, flips, tints, modes,
// clips and positions; the clip; bad images; and a golden picture.

#include "DrawReference.h"
#include "Golden.h"
#include "draw/Blend.h"
#include "draw/Blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr CColor kGuard{0xA5A55A5Au};
constexpr int32_t kW = 12, kH = 10, kGuardSize = 64;

// Every pixel its own value, so that any misplaced store shows.
CColor Painted(int32_t i) { return CColor{0xC0000000u | uint32_t(i * 2654435761u >> 8)}; }

// An image whose pixels all differ, with alpha 0, 1, 127 and 255 mixed in.
CImage Sprite(int32_t width, int32_t height)
{
    CImage image{width, height, {}};
    const uint32_t alphas[] = {0x00, 0x7F, 0xFF, 0x01, 0xFF};
    for (int32_t n = 0; n < width * height; ++n)
        image.pixels.push_back(CColor{alphas[n % 5] << 24 | (uint32_t(n) * 0x9E3779B9u >> 8)});
    return image;
}

// The header's mapping, pixel by pixel, on a width x height picture: view
// pixel (x + i, y + j) inside the clip gets Modulate(image pixel (u, v),
// tint), put by mode.
std::vector<CColor> Reference(const std::vector<CColor>& before, const CRect& clip, const CImage& image, int64_t x,
                              int64_t y, const CBlitOptions& o, int32_t width = kW, int32_t height = kH)
{
    std::vector<CColor> out = before;
    if (int64_t(image.width) * image.height != int64_t(image.pixels.size()) || image.width < 1) return out;
    const int64_t sx0 = std::max<int64_t>(o.source.x0, 0), sy0 = std::max<int64_t>(o.source.y0, 0);
    const int64_t sx1 = std::min<int64_t>(o.source.x1, image.width), sy1 = std::min<int64_t>(o.source.y1, image.height);
    const CRect inside = Intersect(clip, {0, 0, width, height});
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px) {
            const int64_t i = px - x, j = py - y;
            if (!inside.Contains(px, py) || i < 0 || i >= sx1 - sx0 || j < 0 || j >= sy1 - sy0) continue;
            const int64_t u = o.flipX ? sx1 - 1 - i : sx0 + i;
            const int64_t v = o.flipY ? sy1 - 1 - j : sy0 + j;
            const CColor c = Modulate(image.pixels[size_t(v * image.width + u)], o.tint);
            PutReference(out[size_t(py * width + px)], c, o.mode);
        }
    return out;
}

TEST(DrawBlit, EveryPixelFollowsTheStatedMapping)
{
    const CImage images[] = {Sprite(5, 4), Sprite(1, 1), Sprite(13, 11), Sprite(300, 2)};
    const CRect sources[] = {
        CBlitOptions{}.source, {1, 1, 4, 3},   {-5, -5, 2, 2},  {3, 0, 100, 100}, {2, 2, 2, 5},
        {4, 3, 1, 1},          {0, 1, 1, 2},   {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX - 1, 0, INT32_MAX, 5},      {100, 0, 290, 2},
    };
    const CColor tints[] = {CColor(255, 255, 255, 255), CColor(255, 255, 255, 128), CColor(200, 100, 50, 255),
                            CColor(90, 180, 255, 200), CColor(255, 255, 255, 0)};
    const CRect clips[] = {{0, 0, kW, kH}, {2, 3, 9, 7}, {-5, -5, 4, 4}, {20, 20, 30, 30}, {5, 5, 5, 9},
                           {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha};
    const int32_t positions[] = {INT32_MIN, INT32_MIN + 1, -1'000'000'000, -300, -14, -6, -3, -1, 0, 1, 2,
                                 5, 9, 11, 12, 1'000'000'000, INT32_MAX - 5, INT32_MAX};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> near(-8, 11);
    std::vector<CColor> store(size_t(2 * kGuardSize + kW * kH), kGuard);
    CColor* const pixels = store.data() + kGuardSize;
    std::vector<CColor> before(size_t(kW * kH));
    for (int32_t i = 0; i < kW * kH; ++i) before[size_t(i)] = Painted(i);
    int64_t drawn = 0;
    for (int n = 0; n < 40000; ++n) {
        const CImage& image = Pick(images, rng);
        CBlitOptions o;
        o.source = Pick(sources, rng);
        o.tint = n % 4 == 0 ? tints[0] : Pick(tints, rng);
        o.flipX = rng() % 2;
        o.flipY = rng() % 2;
        o.mode = Pick(modes, rng);
        const CRect clip = n % 3 == 0 ? clips[0] : Pick(clips, rng);
        const int32_t x = n % 4 == 1 ? Pick(positions, rng) : near(rng);
        const int32_t y = n % 4 == 2 ? Pick(positions, rng) : near(rng);

        std::copy(before.begin(), before.end(), pixels);
        CView view(pixels, kW, kH);
        view.clip = clip;
        Blit(view, image, x, y, o);
        const std::vector<CColor> want = Reference(before, clip, image, x, y, o);
        const std::vector<CColor> got(pixels, pixels + kW * kH);
        ASSERT_TRUE(std::all_of(store.begin(), store.begin() + kGuardSize, [](CColor c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(store.end() - kGuardSize, store.end(), [](CColor c) { return c == kGuard; }));
        ASSERT_EQ(got, want) << "case " << n << ": " << image.width << "x" << image.height << " at " << x << ","
                             << y << " source " << o.source.x0 << "," << o.source.y0 << "," << o.source.x1 << ","
                             << o.source.y1 << " flips " << o.flipX << o.flipY << " tint " << std::hex
                             << o.tint.packed << " mode " << int(o.mode) << " clip " << std::dec << clip.x0
                             << "," << clip.y0 << "," << clip.x1 << "," << clip.y1;
        drawn += got != before;
    }
    EXPECT_GT(drawn, 3000);  // many cases draw nothing by design; enough do
}

// Rows far longer than the test pictures above, so that every row loop
// runs its vector blocks and the buffered rows (mirrored or tinted) their
// several pieces, against the same mapping.
TEST(DrawBlit, LongRowsFollowTheStatedMapping)
{
    constexpr int32_t kWide = 700;
    CImage image{600, 2, {}};
    std::mt19937 rng(3);
    for (int32_t i = 0; i < 1200; ++i) image.pixels.push_back(CColor(rng()));
    for (int32_t i = 0; i < 1200; i += 7) image.pixels[size_t(i)].packed &= 0x00FFFFFFu;  // some alpha 0
    std::vector<CColor> before(kWide * 3);
    for (int32_t i = 0; i < kWide * 3; ++i) before[size_t(i)] = Painted(i);
    CImage picture{kWide, 3, before};
    for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha})
        for (const bool flipX : {false, true})
            for (const CColor tint : {CColor(255, 255, 255, 255), CColor(180, 255, 90, 200)})
                for (const int32_t x : {-300, -1, 0, 37, 299, 650})
                    for (const CRect source : {CRect{0, 0, 600, 2}, CRect{13, 1, 590, 2}}) {
                        CBlitOptions o;
                        o.source = source;
                        o.mode = mode;
                        o.flipX = flipX;
                        o.tint = tint;
                        picture.pixels = before;
                        Blit(CView(picture), image, x, 1, o);
                        ASSERT_EQ(picture.pixels, Reference(before, {0, 0, kWide, 3}, image, x, 1, o, kWide, 3))
                            << "mode " << int(mode) << " flipX " << flipX << " tint " << tint.packed << " at " << x;
                    }
}

// A clipped view gets what the whole picture gets inside the clip and
// nothing outside it, for blits too.
TEST(DrawBlit, ClippedViewEqualsTheWholePictureWithOutsideRestored)
{
    const CImage image = Sprite(7, 6);
    CImage whole{kW, kH, std::vector<CColor>(kW * kH)}, clipped = whole;
    for (const CRect& clip : {CRect{2, 3, 9, 7}, CRect{-4, 5, 3, 40}, CRect{11, 9, 12, 10}, CRect{7, 7, 3, 3}})
        for (int32_t y = -7; y <= kH; ++y)
            for (int32_t x = -8; x <= kW; ++x)
                for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha}) {
                    for (int32_t i = 0; i < kW * kH; ++i) whole.pixels[size_t(i)] = Painted(i);
                    clipped.pixels = whole.pixels;
                    CBlitOptions o;
                    o.mode = mode;
                    o.flipX = true;
                    Blit(CView(whole), image, x, y, o);
                    CView view(clipped);
                    view.SetClip(clip);
                    Blit(view, image, x, y, o);
                    for (int32_t py = 0; py < kH; ++py)
                        for (int32_t px = 0; px < kW; ++px) {
                            const size_t k = size_t(py * kW + px);
                            const CColor want = view.clip.Contains(px, py) ? whole.pixels[k] : Painted(int32_t(k));
                            ASSERT_EQ(clipped.pixels[k], want) << x << "," << y << " mode " << int(mode);
                        }
                }
}

TEST(DrawBlit, AnImageWhosePixelsDoNotMatchItsSizeDrawsNothing)
{
    CImage shortOne = Sprite(4, 3);
    shortOne.pixels.pop_back();
    CImage longOne = Sprite(4, 3);
    longOne.pixels.push_back(CColor{});
    CImage negative = Sprite(4, 3);
    negative.width = -4;
    negative.height = -3;
    CImage zeroHigh = Sprite(4, 3);
    zeroHigh.height = 0;
    CImage picture{kW, kH, std::vector<CColor>(kW * kH, CColor(1, 2, 3, 4))};
    const CImage untouched = picture;
    for (const CImage* image : {&shortOne, &longOne, &negative, &zeroHigh, &picture})
        for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha}) {
            CBlitOptions o;
            o.mode = mode;
            if (image == &picture) o.source = {2, 2, 2, 8};  // an empty source part
            Blit(CView(picture), *image, 1, 1, o);
            EXPECT_EQ(picture.pixels, untouched.pixels);
        }
    // And an empty view takes nothing.
    Blit(CView{}, Sprite(4, 3), 0, 0);
}

// Cells of a 2 x 2 sprite sheet, mirrored, tinted and blended, some of
// them across the picture's edges, on a 32 x 24 checkerboard.
TEST(DrawBlit, MatchesTheGoldenPicture)
{
    // Each 6 x 6 cell: a coloured arrow pointing right and down, on a
    // transparent ground, with a half-transparent corner.
    CImage sheet{12, 12, std::vector<CColor>(144, CColor(0, 0, 0, 0))};
    const CColor cellColours[] = {CColor(230, 40, 40, 255), CColor(40, 200, 60, 255), CColor(50, 80, 240, 255),
                                  CColor(240, 220, 40, 255)};
    for (int32_t cell = 0; cell < 4; ++cell) {
        const int32_t cx = (cell % 2) * 6, cy = (cell / 2) * 6;
        for (int32_t j = 0; j < 6; ++j)
            for (int32_t i = 0; i < 6; ++i) {
                CColor& p = sheet.pixels[size_t((cy + j) * 12 + cx + i)];
                if (j == 1 && i < 5) p = cellColours[cell];           // shaft
                if (i == 4 && j < 3) p = cellColours[cell];           // head
                if (i == 0 && j >= 2) p = cellColours[cell];          // down stroke
                if (i >= 3 && j >= 4) p = CColor(255, 255, 255, 128);  // translucent corner
            }
    }
    CImage picture{32, 24, std::vector<CColor>(32 * 24)};
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            picture.pixels[size_t(y * 32 + x)] = (x / 4 + y / 4) % 2 ? CColor(90, 90, 90, 255) : CColor(160, 160, 160, 255);
    const CView view(picture);

    Blit(view, sheet, 1, 1);  // the whole sheet, default options
    CBlitOptions cell;
    cell.source = {6, 0, 12, 6};  // the green cell
    Blit(view, sheet, 14, 1, cell);
    cell.flipX = true;
    Blit(view, sheet, 21, 1, cell);
    cell.flipX = false;
    cell.flipY = true;
    Blit(view, sheet, 14, 8, cell);
    cell.flipX = true;
    Blit(view, sheet, 21, 8, cell);
    CBlitOptions tinted;
    tinted.source = {0, 6, 6, 12};  // the blue cell
    tinted.tint = CColor(255, 128, 128, 255);
    tinted.mode = BlendMode::Alpha;
    Blit(view, sheet, 1, 15, tinted);
    tinted.tint = CColor(255, 255, 255, 96);  // faded
    Blit(view, sheet, 8, 15, tinted);
    CBlitOptions replace;
    replace.source = {6, 6, 12, 12};  // the yellow cell, transparent ground stored too
    replace.mode = BlendMode::Replace;
    Blit(view, sheet, 28, 15, replace);  // past the right edge
    Blit(view, sheet, 15, 21, replace);  // past the bottom edge
    EXPECT_TRUE(MatchesGolden(picture, "draw_blit"));
}

}  // namespace
