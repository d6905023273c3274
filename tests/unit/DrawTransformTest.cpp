// Transformed blits: every pixel against a direct evaluation of the map,
// samplers and blend modes its header states, on random maps (extreme ones
// among them); the quarter turns and mirrors equal to Blit; integer scales
// equal to pixel replication; PlaceSprite's map; bad arguments; and a
// golden picture.

#include "DrawReference.h"
#include "Golden.h"
#include "draw/Blend.h"
#include "draw/Blit.h"
#include "draw/Transform.h"
#include "draw/detail/Sample.h"
#include "draw/detail/Trig.h"
#if defined(__x86_64__)
#include "draw/detail/RoundedQuotients.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr CColor kGuard{0xA5A55A5Au};
constexpr int32_t kW = 12, kH = 10, kGuardSize = 64;

CColor Painted(int32_t i) { return CColor{0xC0000000u | uint32_t(i * 2654435761u >> 8)}; }

// An image whose pixels all differ; alpha 0, 1, 127 and 255 mixed in
// unless opaque.
CImage Sprite(int32_t width, int32_t height, bool opaque = false)
{
    CImage image{width, height, {}};
    const uint32_t alphas[] = {0x00, 0x7F, 0xFF, 0x01, 0xFF};
    for (int32_t n = 0; n < width * height; ++n)
        image.pixels.push_back(CColor{(opaque ? 0xFFu : alphas[n % 5]) << 24 | (uint32_t(n) * 0x9E3779B9u >> 8)});
    return image;
}

// The header's bilinear sample, written out term by term.
CColor ReferenceBilinear(const CImage& image, const CRect& s, int64_t u, int64_t v)
{
    const int64_t uq = (u - 32768) >> 8, vq = (v - 32768) >> 8;
    const int64_t fx = uq & 255, fy = vq & 255;
    uint64_t alphaSum = 0, sums[3] = {};
    for (int64_t dj = 0; dj < 2; ++dj)
        for (int64_t di = 0; di < 2; ++di) {
            const int64_t i = (uq >> 8) + di, j = (vq >> 8) + dj;
            if (i < 0 || j < 0 || i >= int64_t(s.x1) - s.x0 || j >= int64_t(s.y1) - s.y0) continue;
            const CColor c = image.pixels[size_t((s.y0 + j) * image.width + s.x0 + i)];
            const uint64_t weight = uint64_t(di ? fx : 256 - fx) * uint64_t(dj ? fy : 256 - fy);
            alphaSum += weight * c.A();
            sums[0] += weight * c.A() * c.R();
            sums[1] += weight * c.A() * c.G();
            sums[2] += weight * c.A() * c.B();
        }
    if (alphaSum == 0) return CColor(0u);
    auto channel = [&](uint64_t sum) { return uint8_t((2 * sum + alphaSum) / (2 * alphaSum)); };
    return CColor(channel(sums[0]), channel(sums[1]), channel(sums[2]), uint8_t((alphaSum + 32768) / 65536));
}

// The header's mapping, pixel by pixel, on a width x height picture: every
// pixel's U and V evaluated afresh.
std::vector<CColor> Reference(const std::vector<CColor>& before, const CRect& clip, const CImage& image,
                              const CAffineMap& m, const CTransformOptions& o, int32_t width = kW,
                              int32_t height = kH)
{
    std::vector<CColor> out = before;
    if (int64_t(image.width) * image.height != int64_t(image.pixels.size()) || image.width < 1) return out;
    const CRect s = Intersect(o.source, {0, 0, image.width, image.height});
    if (s.Empty()) return out;
    const int64_t w = int64_t(s.x1) - s.x0, h = int64_t(s.y1) - s.y0;
    const int64_t limit = int64_t(1) << 60;
    const int64_t x0 = std::clamp(m.x0, -limit, limit), y0 = std::clamp(m.y0, -limit, limit);
    const bool bilinear = o.sampling == Sampling::Bilinear;
    const int64_t margin = bilinear ? 32768 : 0;
    const CRect inside = Intersect(clip, {0, 0, width, height});
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px) {
            const int64_t u = int64_t(m.xx) * px + int64_t(m.xy) * py + x0;
            const int64_t v = int64_t(m.yx) * px + int64_t(m.yy) * py + y0;
            if (!inside.Contains(px, py) || u < -margin || u >= w * 65536 + margin || v < -margin ||
                v >= h * 65536 + margin)
                continue;
            const CColor sample =
                bilinear ? ReferenceBilinear(image, s, u, v)
                         : image.pixels[size_t((s.y0 + (v >> 16)) * image.width + s.x0 + (u >> 16))];
            const CColor c = Modulate(sample, o.tint);
            PutReference(out[size_t(py * width + px)], c, o.mode);
        }
    return out;
}

// A coefficient: mostly a step of a few pixels either way, sometimes an
// extreme.
int32_t Coefficient(std::mt19937& rng)
{
    const int32_t extremes[] = {0, 0, 1, -1, 65536, -65536, 32768, INT32_MAX, INT32_MIN, INT32_MIN + 1, 1 << 24};
    if (rng() % 10 == 0) return Pick(extremes, rng);
    return std::uniform_int_distribution<int32_t>(-2 * 65536, 2 * 65536)(rng);
}

int64_t Offset(std::mt19937& rng)
{
    const int64_t extremes[] = {INT64_MIN, INT64_MAX, int64_t(1) << 60, -(int64_t(1) << 60) - 1,
                                (int64_t(1) << 60) + 12345, 0, -32768, 32768};
    if (rng() % 12 == 0) return Pick(extremes, rng);
    return std::uniform_int_distribution<int64_t>(-6 * 65536, 10 * 65536)(rng);
}

TEST(DrawTransform, EveryPixelFollowsTheStatedMapping)
{
    const CImage images[] = {Sprite(5, 4), Sprite(1, 1), Sprite(13, 11), Sprite(7, 6, true), Sprite(300, 2)};
    const CRect sources[] = {
        CTransformOptions{}.source, {1, 1, 4, 3}, {-5, -5, 2, 2}, {3, 0, 100, 100}, {2, 2, 2, 5}, {0, 1, 1, 2},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {100, 0, 290, 2},
    };
    const CColor tints[] = {CColor(255, 255, 255, 255), CColor(255, 255, 255, 128), CColor(200, 100, 50, 255),
                            CColor(90, 180, 255, 200), CColor(255, 255, 255, 0)};
    const CRect clips[] = {{0, 0, kW, kH}, {2, 3, 9, 7}, {-5, -5, 4, 4}, {20, 20, 30, 30}, {5, 5, 5, 9},
                           {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
    const BlendMode modes[] = {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha};
    std::mt19937 rng(11);
    std::vector<CColor> store(size_t(2 * kGuardSize + kW * kH), kGuard);
    CColor* const pixels = store.data() + kGuardSize;
    std::vector<CColor> before(size_t(kW * kH));
    for (int32_t i = 0; i < kW * kH; ++i) before[size_t(i)] = Painted(i);
    int64_t drawn[2] = {};
    for (int n = 0; n < 30000; ++n) {
        const CImage& image = Pick(images, rng);
        CTransformOptions o;
        o.source = n % 2 ? CTransformOptions{}.source : Pick(sources, rng);
        o.tint = n % 4 == 0 ? tints[0] : Pick(tints, rng);
        o.mode = Pick(modes, rng);
        o.sampling = n % 2 ? Sampling::Nearest : Sampling::Bilinear;
        const CRect clip = n % 3 == 0 ? clips[0] : Pick(clips, rng);
        CAffineMap m{Coefficient(rng), Coefficient(rng), Coefficient(rng), Coefficient(rng), Offset(rng),
                     Offset(rng)};
        if (n % 5 == 0) m.xy = m.yx = 0;  // no turn: the repeated rows

        std::copy(before.begin(), before.end(), pixels);
        CView view(pixels, kW, kH);
        view.clip = clip;
        BlitTransformed(view, image, m, o);
        const std::vector<CColor> want = Reference(before, clip, image, m, o);
        const std::vector<CColor> got(pixels, pixels + kW * kH);
        ASSERT_TRUE(std::all_of(store.begin(), store.begin() + kGuardSize, [](CColor c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(store.end() - kGuardSize, store.end(), [](CColor c) { return c == kGuard; }));
        ASSERT_EQ(got, want) << "case " << n << ": " << image.width << "x" << image.height << " map " << m.xx << " "
                             << m.xy << " " << m.yx << " " << m.yy << " " << m.x0 << " " << m.y0 << " sampling "
                             << int(o.sampling) << " mode " << int(o.mode) << " tint " << std::hex << o.tint.packed;
        drawn[n % 2] += got != before;
    }
    // Many maps put the image beside the picture or clip it away; enough of
    // each sampler draw (bilinear [0], nearest [1]).
    EXPECT_GT(drawn[0], 1500);
    EXPECT_GT(drawn[1], 1500);
}

// Rows longer than the buffered pieces, turned slightly or scaled up
// (the repeated rows), against the same mapping.
TEST(DrawTransform, LongRowsFollowTheStatedMapping)
{
    constexpr int32_t kWide = 700, kHigh = 6;
    CImage image{300, 3, {}};
    std::mt19937 rng(5);
    for (int32_t i = 0; i < 900; ++i) image.pixels.push_back(CColor(rng()));
    for (int32_t i = 0; i < 900; i += 7) image.pixels[size_t(i)].packed &= 0x00FFFFFFu;
    std::vector<CColor> before(kWide * kHigh);
    for (int32_t i = 0; i < kWide * kHigh; ++i) before[size_t(i)] = Painted(i);
    CImage picture{kWide, kHigh, before};
    const CAffineMap maps[] = {
        {30000, 0, 0, 30000, -1000000, 0},      // scaled up, no turn
        {-21845, 0, 0, 40000, 300 * 65536, 5},  // mirrored, scaled up 3x across
        {65000, 300, -200, 65536, 0, 40000},    // turned a little
        {32768, 0, 0, -16384, 90000, 3 * 65536 - 1},
    };
    for (const CAffineMap& m : maps)
        for (const Sampling sampling : {Sampling::Nearest, Sampling::Bilinear})
            for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha})
                for (const CColor tint : {CColor(255, 255, 255, 255), CColor(180, 255, 90, 200)}) {
                    const CTransformOptions o{.tint = tint, .mode = mode, .sampling = sampling};
                    picture.pixels = before;
                    BlitTransformed(CView(picture), image, m, o);
                    ASSERT_EQ(picture.pixels, Reference(before, {0, 0, kWide, kHigh}, image, m, o, kWide, kHigh))
                        << "map " << m.xx << " " << m.xy << " sampling " << int(sampling) << " mode " << int(mode);
                }
}

// Every compiled sampler, not only the one in use, on rows of up to 40
// points: short and long parts, a row length beyond the part's, regions
// of one alpha (where the vector mix applies) and of mixed alphas, points
// at the edges and within, one source row scaled up (the shuffled loads)
// and any direction (the gathers).
TEST(DrawTransform, EverySamplerFollowsTheStatedMapping)
{
    constexpr int32_t kStride = 41;
    CImage image{kStride, 23, {}};
    std::mt19937 rng(17);
    for (int32_t n = 0; n < kStride * 23; ++n) {
        // Alpha by 4 x 4 blocks: mostly opaque, some clear or translucent.
        const uint32_t alphas[] = {0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x01};
        const uint32_t block = uint32_t(n % kStride / 4 * 7 + n / kStride / 4 * 3);
        image.pixels.push_back(CColor(alphas[block % 6] << 24 | (rng() & 0xFFFFFFu)));
    }
    const CRect parts[] = {{0, 0, kStride, 23}, {3, 2, 40, 21}, {5, 5, 9, 30}, {0, 0, 1, 1}, {10, 4, 18, 5}};
    const std::span<const CSampleKernel> kernels = SampleKernels();
    ASSERT_FALSE(kernels.empty());
    int64_t rows[2] = {};
    for (int n = 0; n < 40000; ++n) {
        const CRect s = Intersect(Pick(parts, rng), {0, 0, image.width, image.height});
        const CSourcePart part{image.pixels.data() + s.y0 * image.width + s.x0, image.width, s.x1 - s.x0,
                               s.y1 - s.y0};
        const bool bilinear = n % 2 == 1;
        const int64_t margin = bilinear ? 32768 : 0;
        const int32_t count = std::uniform_int_distribution<int32_t>(1, 40)(rng);
        const int64_t steps[] = {65536, -65536, 65535, -65535, 21845, -21846, 0};
        const int64_t du = n % 3 != 0   ? std::uniform_int_distribution<int64_t>(-3 * 65536, 3 * 65536)(rng)
                           : n % 2 == 0 ? Pick(steps, rng)
                                        : std::uniform_int_distribution<int64_t>(-65536, 65536)(rng);
        const int64_t dv = n % 3 == 0 ? 0 : std::uniform_int_distribution<int64_t>(-65536, 65536)(rng);
        const int64_t u = std::uniform_int_distribution<int64_t>(-margin, part.w * 65536 + margin - 1)(rng);
        const int64_t v = std::uniform_int_distribution<int64_t>(-margin, part.h * 65536 + margin - 1)(rng);
        // The points lie on a segment: its ends inside keep all inside.
        const int64_t ue = u + (count - 1) * du, ve = v + (count - 1) * dv;
        if (ue < -margin || ue >= part.w * 65536 + margin || ve < -margin || ve >= part.h * 65536 + margin) continue;
        ++rows[n % 2];
        std::vector<CColor> want(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            const int64_t pu = u + k * du, pv = v + k * dv;
            want[size_t(k)] = bilinear ? ReferenceBilinear(image, s, pu, pv)
                                       : image.pixels[size_t((s.y0 + (pv >> 16)) * image.width + s.x0 + (pu >> 16))];
        }
        for (const CSampleKernel& kernel : kernels) {
            std::vector<CColor> got(size_t(count) + 1, kGuard);
            (bilinear ? kernel.bilinear : kernel.nearest)(part, u, v, du, dv, count, got.data());
            ASSERT_EQ(got.back(), kGuard) << kernel.name;
            got.pop_back();
            ASSERT_EQ(got, want) << kernel.name << (bilinear ? " bilinear" : " nearest") << " part " << s.x0 << ","
                                 << s.y0 << " " << part.w << "x" << part.h << " from " << u << "," << v << " step "
                                 << du << "," << dv << " count " << count;
        }
    }
    EXPECT_GT(rows[0], 3000);
    EXPECT_GT(rows[1], 3000);
}

#if defined(__x86_64__)
// Eight divisors' quotients at once; sums[k] <= 255 * divisors[k].
__attribute__((target("avx2"))) void Quotients(const uint32_t (&sums)[8], const uint32_t (&divisors)[8],
                                               uint32_t (&out)[8])
{
    const __m256i q = RoundedQuotients(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums)),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(divisors)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), q);
}

// The vector bilinear's rounded quotient of a channel sum by the alpha sum
// s, at every s it can meet (1 to 255 * 65536): the ends 0 and 255 s and
// both sides of the rounding boundaries of the quotients 1, 128 and 255
// (the estimate's error grows with the quotient), and one sum between.
TEST(DrawTransform, VectorQuotientIsTheRoundedDivisionAtEveryAlphaSum)
{
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
    constexpr uint32_t kLargest = 255u * 65536u;
    uint32_t sums[8], divisors[8], want[8], got[8];
    for (uint32_t s = 1; s <= kLargest; ++s) {
        // The first sum whose quotient is q: ceil((2 q - 1) s / 2).
        auto first = [s](uint32_t q) { return uint32_t(((2 * uint64_t(q) - 1) * s + 1) / 2); };
        const uint32_t between = uint32_t((uint64_t(s) * 2654435761u) % (255 * uint64_t(s) + 1));
        const uint32_t cases[8][2] = {{0, 0},
                                      {255 * s, 255},
                                      {first(1), 1},
                                      {first(1) - 1, 0},
                                      {first(128), 128},
                                      {first(255), 255},
                                      {first(255) - 1, 254},
                                      {between, uint32_t((2 * uint64_t(between) + s) / (2 * uint64_t(s)))}};
        for (int k = 0; k < 8; ++k) sums[k] = cases[k][0], want[k] = cases[k][1], divisors[k] = s;
        Quotients(sums, divisors, got);
        for (int k = 0; k < 8; ++k)
            if (got[k] != want[k]) FAIL() << "sum " << sums[k] << " / " << s << ": " << got[k] << " for " << want[k];
    }
}
#endif

// What Blit draws, for comparison.
CImage Blitted(const CImage& image, int32_t x, int32_t y, const CBlitOptions& o)
{
    CImage picture{kW + 8, kH + 8, {}};
    for (int32_t i = 0; i < picture.width * picture.height; ++i) picture.pixels.push_back(Painted(i));
    Blit(CView(picture), image, x, y, o);
    return picture;
}

CImage Transformed(const CImage& image, const CAffineMap& m, const CTransformOptions& o)
{
    CImage picture{kW + 8, kH + 8, {}};
    for (int32_t i = 0; i < picture.width * picture.height; ++i) picture.pixels.push_back(Painted(i));
    BlitTransformed(CView(picture), image, m, o);
    return picture;
}

// No turn, half a turn and mirrors by negative scales through PlaceSprite:
// the same pixels as Blit with the matching flips. Bilinear sampling at
// pixel centres takes single pixels too; it differs only in that a pixel of
// alpha 0 comes out transparent black and the half-pixel margin around the
// sprite is visited, which Mask and Alpha leave as it was.
TEST(DrawTransform, NoTurnHalfTurnAndMirrorsEqualBlitWithFlips)
{
    const CImage image = Sprite(7, 5);
    const double pi = std::numbers::pi;
    struct Case {
        double scaleX, scaleY, angle;
        bool flipX, flipY;
    };
    const Case cases[] = {{1, 1, 0, false, false}, {1, 1, pi, true, true},    {-1, 1, 0, true, false},
                          {1, -1, 0, false, true}, {-1, -1, 0, true, true},   {-1, 1, pi, false, true},
                          {1, 1, -pi, true, true}, {1, 1, 2 * pi, false, false}, {1, 1, 3 * pi, true, true}};
    for (const Case& c : cases)
        for (const CRect source : {CRect{0, 0, 7, 5}, CRect{1, 2, 6, 4}})
            for (const int32_t x : {-3, 0, 4, 15})
                for (const int32_t y : {-2, 0, 3, 11})
                    for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha})
                        for (const Sampling sampling : {Sampling::Nearest, Sampling::Bilinear}) {
                            if (sampling == Sampling::Bilinear && mode == BlendMode::Replace) continue;
                            const int32_t w = source.x1 - source.x0, h = source.y1 - source.y0;
                            // The pivot at the part's centre, placed where Blit's top-left at (x, y) puts it.
                            const CAffineMap m = PlaceSprite(x + w / 2.0, y + h / 2.0, w / 2.0, h / 2.0, c.scaleX,
                                                             c.scaleY, c.angle);
                            const CTransformOptions o{
                                .source = source, .tint = CColor(250, 200, 255, 240), .mode = mode, .sampling = sampling};
                            const CBlitOptions b{
                                .source = source, .tint = o.tint, .flipX = c.flipX, .flipY = c.flipY, .mode = mode};
                            ASSERT_EQ(Transformed(image, m, o).pixels, Blitted(image, x, y, b).pixels)
                                << "scale " << c.scaleX << "," << c.scaleY << " angle " << c.angle << " at " << x
                                << "," << y << " mode " << int(mode) << " sampling " << int(sampling);
                        }
}

// A quarter turn clockwise about the top-left corner: the image turned
// pixel by pixel, then blitted; and the exact maps of the quarter turns.
TEST(DrawTransform, QuarterTurnsAreExact)
{
    const double pi = std::numbers::pi;
    EXPECT_EQ(PlaceSprite(0.5, 0.5, 0, 0, 1, 1, pi / 2), (CAffineMap{0, 65536, -65536, 0, 0, 0}));
    EXPECT_EQ(PlaceSprite(0.5, 0.5, 0, 0, 1, 1, -pi / 2), (CAffineMap{0, -65536, 65536, 0, 0, 0}));
    EXPECT_EQ(PlaceSprite(0.5, 0.5, 0, 0, 2, 4, 3 * pi / 2), (CAffineMap{0, -32768, 16384, 0, 0, 0}));
    EXPECT_EQ(PlaceSprite(0.5, 0.5, 0, 0, 1, 1, 101 * pi / 2), (CAffineMap{0, 65536, -65536, 0, 0, 0}));

    const CImage image = Sprite(6, 4);
    CImage turned{4, 6, std::vector<CColor>(24)};
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 4; ++i) turned.pixels[size_t(j * 4 + i)] = image.pixels[size_t((3 - i) * 6 + j)];
    for (const int32_t x : {0, 4, 9})
        for (const int32_t y : {-1, 2})
            for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha}) {
                const CTransformOptions o{.mode = mode};
                ASSERT_EQ(Transformed(image, PlaceSprite(x, y, 0, 0, 1, 1, pi / 2), o).pixels,
                          Blitted(turned, x - 4, y, {.mode = mode}).pixels)
                    << x << "," << y << " mode " << int(mode);
            }
}

// Whole-number scales with no turn draw every source pixel as a block of
// scaleX x scaleY view pixels, as pixel art wants, mirrored when negative.
TEST(DrawTransform, IntegerScalesEqualPixelReplication)
{
    const CImage image = Sprite(9, 7);
    for (const int32_t sx : {1, 2, 3, 5, 7, -3})
        for (const int32_t sy : {1, 2, 3, 4, 6})
            for (const int32_t x : {-5, 0, 2})
                for (const int32_t y : {-3, 0, 1}) {
                    const int32_t ax = std::abs(sx), ay = std::abs(sy);
                    CImage blocks{9 * ax, 7 * ay, {}};
                    for (int32_t j = 0; j < blocks.height; ++j)
                        for (int32_t i = 0; i < blocks.width; ++i)
                            blocks.pixels.push_back(image.pixels[size_t((j / ay) * 9 + i / ax)]);
                    // The pivot at the top-left corner; a mirrored sprite lies left of it.
                    const int32_t left = sx < 0 ? x - blocks.width : x;
                    const CTransformOptions o{.mode = BlendMode::Replace};
                    CImage want{kW + 8, kH + 8, {}}, got = want;
                    for (int32_t i = 0; i < want.width * want.height; ++i) want.pixels.push_back(Painted(i));
                    got.pixels = want.pixels;
                    Blit(CView(want), blocks, left, y, {.flipX = sx < 0, .mode = BlendMode::Replace});
                    BlitTransformed(CView(got), image, x, y, 0, 0, sx, sy, 0, o);
                    ASSERT_EQ(got.pixels, want.pixels) << "scale " << sx << "x" << sy << " at " << x << "," << y;
                }
}

// PlaceSprite's map: the stated formula, rounded to 16.16; the pivot lands
// on (x, y) whatever the turn; its sine and cosine beside the C library's.
TEST(DrawTransform, PlaceSpriteGivesTheStatedMap)
{
    // Scale 2 x 0.5, no turn, pivot (3, 1) on (10.25, 20.75):
    // x0 = 3 + (0.5 - 10.25) / 2 = -1.875, y0 = 1 + (0.5 - 20.75) * 2 = -39.5.
    EXPECT_EQ(PlaceSprite(10.25, 20.75, 3, 1, 2, 0.5, 0), (CAffineMap{32768, 0, 0, 131072, -122880, -2588672}));
    // Scale 3: 1/3 is 21845.33 units, rounded down; x0 = (0.5 - 1) / 3 rounds to -10923.
    EXPECT_EQ(PlaceSprite(1, 0.5, 0, 0, 3, 1, 0), (CAffineMap{21845, 0, 0, 65536, -10923, 0}));
    // Coefficients beyond the field's range are clamped.
    EXPECT_EQ(PlaceSprite(0.5, 0.5, 0, 0, 1e-9, -1e-9, 0), (CAffineMap{INT32_MAX, 0, 0, INT32_MIN, 0, 0}));
    EXPECT_EQ(PlaceSprite(1e300, 0.5, 0, 0, 1, 1, 0).x0, -(int64_t(1) << 60));

    // The pivot's pixel centre maps back to the pivot, within rounding.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> any(-20, 20);
    for (int n = 0; n < 2000; ++n) {
        const double x = std::floor(any(rng) * 10) + 0.5, y = std::floor(any(rng) * 10) + 0.5;
        const double px = any(rng), py = any(rng), angle = any(rng), sx = any(rng), sy = any(rng);
        if (std::abs(sx) < 0.05 || std::abs(sy) < 0.05) continue;
        const CAffineMap m = PlaceSprite(x, y, px, py, sx, sy, angle);
        const int64_t X = int64_t(std::floor(x)), Y = int64_t(std::floor(y));
        const double u = double(int64_t(m.xx) * X + int64_t(m.xy) * Y + m.x0) / 65536;
        const double v = double(int64_t(m.yx) * X + int64_t(m.yy) * Y + m.y0) / 65536;
        // Each rounded coefficient is within 1/2 unit; X and Y up to 200.
        ASSERT_NEAR(u, px, 401.0 / 65536) << n;
        ASSERT_NEAR(v, py, 401.0 / 65536) << n;
        // The sine and cosine behind the coefficients agree with the C
        // library's after rounding, but for halves (which this range never meets).
        ASSERT_EQ(m.xx, int32_t(std::round(std::cos(angle) / sx * 65536))) << angle;
        ASSERT_EQ(m.xy, int32_t(std::round(std::sin(angle) / sx * 65536))) << angle;
        ASSERT_EQ(m.yy, int32_t(std::round(std::cos(angle) / sy * 65536))) << angle;
    }
}

// Huge angles are reduced with all the bits of pi they need: the sine and
// cosine stay within 2^-50 of the true ones of the double's own value
// (worked out to 20 digits with 3,000-bit arithmetic), so the map stays a
// rotation. The last angle is the double nearest an odd multiple of pi/2.
TEST(DrawTransform, HugeAnglesStayRotations)
{
    struct HugeAngle {
        double angle, sin, cos;
        int32_t xx, xy;  // round(65536 cos), round(65536 sin)
    };
    const HugeAngle cases[] = {
        {0x1p19, 0.16761802722065430632, 0.98585201574610374786, 64609, 10985},
        {-0x1p19, -0.16761802722065430632, 0.98585201574610374786, 64609, -10985},
        {1e18, -0.99296932074040507621, 0.11837199021871073261, 7758, -65075},
        {-1e18, 0.99296932074040507621, 0.11837199021871073261, 7758, 65075},
        {0x1p62, -0.70292244361920887642, -0.71126650297648638695, -46614, -46067},
        {1e22, -0.85220084976718880177, 0.5232147853951389455, 34289, -55850},
        {-1e100, 0.38063773100502866607, 0.92472423875193378588, 60603, 24945},
        {1e300, -0.81788191211590859705, -0.57538611195754904669, -37709, -53601},
        {DBL_MAX, 0.0049619547891840617905, -0.99998768942655993746, -65535, 325},
        {-DBL_MAX, -0.0049619547891840617905, -0.99998768942655993746, -65535, -325},
        {0x1.6ac5b262ca1ffp+849, 1.0, -4.6871659242546276111e-19, 0, 65536},
    };
    for (const HugeAngle& c : cases) {
        SCOPED_TRACE(c.angle);
        double s, co;
        SinCos(c.angle, s, co);
        EXPECT_NEAR(s, c.sin, 0x1p-50);
        EXPECT_NEAR(co, c.cos, 0x1p-50);
        EXPECT_EQ(PlaceSprite(0.5, 0.5, 0, 0, 1, 1, c.angle), (CAffineMap{c.xx, c.xy, -c.xy, c.xx, 0, 0}));
        // Halved by scale 2, placed at (10.5, 0.5): x0 = xx * -10, y0 = -yx * 10 = xy * 10, as rounded.
        const CAffineMap m = PlaceSprite(10.5, 0.5, 0, 0, 2, 2, c.angle);
        EXPECT_EQ(m.xx, int32_t(std::round(c.cos * 32768)));
        EXPECT_EQ(m.xy, int32_t(std::round(c.sin * 32768)));
        EXPECT_EQ(m.yx, -m.xy);
        EXPECT_EQ(m.yy, m.xx);
        EXPECT_EQ(m.x0, int64_t(std::round(c.cos * -327680)));
        EXPECT_EQ(m.y0, int64_t(std::round(c.sin * 327680)));
    }
}

TEST(DrawTransform, BadArgumentsDrawNothing)
{
    const double inf = INFINITY, nan = NAN;
    const CAffineMap nothing{0, 0, 0, 0, -(int64_t(1) << 60), -(int64_t(1) << 60)};
    const double args[][7] = {{nan, 0, 0, 0, 1, 1, 0}, {0, inf, 0, 0, 1, 1, 0}, {0, 0, -inf, 0, 1, 1, 0},
                              {0, 0, 0, nan, 1, 1, 0}, {0, 0, 0, 0, 0, 1, 0},   {0, 0, 0, 0, 1, 0, 0},
                              {0, 0, 0, 0, 1, inf, 0}, {0, 0, 0, 0, 1, 1, nan}, {0, 0, 0, 0, 1, 1, inf},
                              {1e308, -1e308, 1e308, 0, 1e-300, 1e-300, 1}};
    CImage picture{kW, kH, std::vector<CColor>(kW * kH, CColor(1, 2, 3, 4))};
    const CImage untouched = picture;
    const CImage image = Sprite(4, 3, true);
    for (const auto& a : args) {
        EXPECT_EQ(PlaceSprite(a[0], a[1], a[2], a[3], a[4], a[5], a[6]), nothing) << a[0] << " " << a[4];
        BlitTransformed(CView(picture), image, a[0], a[1], a[2], a[3], a[4], a[5], a[6], {.mode = BlendMode::Replace});
        EXPECT_EQ(picture.pixels, untouched.pixels);
    }

    CImage shortOne = Sprite(4, 3);
    shortOne.pixels.pop_back();
    CImage negative = Sprite(4, 3);
    negative.width = -4;
    negative.height = -3;
    for (const CImage* bad : std::initializer_list<const CImage*>{&shortOne, &negative, &image})
        for (const Sampling sampling : {Sampling::Nearest, Sampling::Bilinear}) {
            CTransformOptions o{.mode = BlendMode::Replace, .sampling = sampling};
            if (bad == &image) o.source = {2, 2, 2, 8};  // an empty source part
            BlitTransformed(CView(picture), *bad, CAffineMap{}, o);
            EXPECT_EQ(picture.pixels, untouched.pixels);
        }
    BlitTransformed(CView{}, image, CAffineMap{});  // an empty view takes nothing
}

// A 16 x 16 ship turned, scaled, mirrored and tinted, by both samplers,
// some across the picture's edges, on a 96 x 64 checkerboard.
TEST(DrawTransform, MatchesTheGoldenPicture)
{
    CImage ship{16, 16, std::vector<CColor>(256, CColor(0, 0, 0, 0))};
    for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) {
            // A wedge pointing right, a cockpit, a translucent flame.
            const int32_t dy = std::abs(2 * j - 15);
            if (i >= 2 && dy <= 16 - i) ship.pixels[size_t(j * 16 + i)] = CColor(220, 220, 235, 255);
            if (i >= 8 && i <= 10 && dy <= 2) ship.pixels[size_t(j * 16 + i)] = CColor(40, 120, 230, 255);
            if (i < 2 && dy <= 5) ship.pixels[size_t(j * 16 + i)] = CColor(255, 150, 30, 140);
        }
    CImage picture{96, 64, std::vector<CColor>(96 * 64)};
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 96; ++x)
            picture.pixels[size_t(y * 96 + x)] = (x / 8 + y / 8) % 2 ? CColor(60, 60, 70, 255) : CColor(110, 110, 120, 255);
    const CView view(picture);
    const double pi = std::numbers::pi;
    const CTransformOptions nearest{.mode = BlendMode::Alpha};
    const CTransformOptions bilinear{.mode = BlendMode::Alpha, .sampling = Sampling::Bilinear};
    BlitTransformed(view, ship, 12, 12, 8, 8, 1, 1, pi / 6, nearest);
    BlitTransformed(view, ship, 36, 12, 8, 8, 1, 1, pi / 6, bilinear);
    BlitTransformed(view, ship, 64.3, 14.6, 8, 8, 1.7, 1.7, -2.0, bilinear);
    BlitTransformed(view, ship, 88, 14, 8, 8, -1.25, 0.75, 0.4, nearest);  // mirrored, past the right edge
    BlitTransformed(view, ship, 12, 44, 0, 0, 3, 3, 0, {.mode = BlendMode::Mask});  // pixel art, 3x
    BlitTransformed(view, ship, 70, 44, 8, 8, 2.5, 2.5, 1.0,
                    {.tint = CColor(255, 120, 120, 200), .mode = BlendMode::Alpha, .sampling = Sampling::Bilinear});
    BlitTransformed(view, ship, 40, 60, 8, 8, 1, 2, pi / 2,
                    {.source = {0, 0, 12, 16}, .mode = BlendMode::Replace, .sampling = Sampling::Bilinear});
    EXPECT_TRUE(MatchesGolden(picture, "draw_transform"));
}

}  // namespace
