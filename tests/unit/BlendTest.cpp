// The blend arithmetic against exact rational references: DivRound255 over
// its whole range, Modulate for every pair of channel values, and the
// Alpha formula for every source channel value, alpha and destination
// value, by BlendOver and by every vectorised row blend, called directly
// and through FillRect and Blit; and the coverage blend, every cover
// value under every alpha.

#include "draw/Blend.h"
#include "draw/Blit.h"
#include "draw/Raster.h"
#include "draw/detail/BlendRow.h"
#include "draw/detail/Span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace {

// p / q rounded to nearest, for p >= 0 and odd q (no quotient falls on a
// half), in 64-bit integers, far wider than any p here.
uint32_t RoundDiv(uint64_t p, uint64_t q)
{
    return uint32_t((2 * p + q) / (2 * q));
}

// Blend.h's Alpha formula, channel by channel, from its definition:
// colours round((s * a + d * (255 - a)) / 255), alpha
// a + round(d * (255 - a) / 255).
struct Reference {
    std::vector<uint8_t> colour = std::vector<uint8_t>(size_t(1) << 24);  // [a][s][d]
    std::vector<uint8_t> alpha = std::vector<uint8_t>(size_t(1) << 16);   // [a][d]
    Reference()
    {
        for (uint64_t a = 0; a < 256; ++a)
            for (uint64_t d = 0; d < 256; ++d) {
                alpha[size_t(a * 256 + d)] = uint8_t(a + RoundDiv(d * (255 - a), 255));
                for (uint64_t s = 0; s < 256; ++s)
                    colour[size_t((a * 256 + s) * 256 + d)] = uint8_t(RoundDiv(s * a + d * (255 - a), 255));
            }
    }
    uint8_t Colour(uint32_t a, uint32_t s, uint32_t d) const { return colour[(a * 256 + s) * 256 + d]; }
};

const Reference& Ref()
{
    static const Reference reference;
    return reference;
}

// For one alpha a, rows of 65536 pixels, k = s * 256 + d, and three more
// (k = 0, 1, 2 again) so that vector loops end with a partial block. Each
// colour channel meets every (source, destination) pair: red (s, d),
// green (255 - s, d ^ 0xA5), blue (s ^ 0x5A, 255 - d); the alpha channel
// every destination alpha.
constexpr int32_t kRow = 65536 + 3;

CColor Source(uint32_t k, uint32_t a)
{
    const uint32_t s = (k >> 8) & 255;
    return CColor(uint8_t(s), uint8_t(255 - s), uint8_t(s ^ 0x5A), uint8_t(a));
}

CColor Destination(uint32_t k)
{
    const uint32_t d = k & 255;
    return CColor(uint8_t(d), uint8_t(d ^ 0xA5), uint8_t(255 - d), uint8_t(d));
}

CColor Expected(uint32_t k, uint32_t a)
{
    const Reference& ref = Ref();
    const uint32_t s = (k >> 8) & 255, d = k & 255;
    return CColor(ref.Colour(a, s, d), ref.Colour(a, 255 - s, d ^ 0xA5), ref.Colour(a, s ^ 0x5A, 255 - d),
                  ref.alpha[a * 256 + d]);
}

struct Rows {
    std::vector<CColor> source = std::vector<CColor>(kRow), destination = source, expected = source;
    void Fill(uint32_t a)
    {
        for (uint32_t k = 0; k < uint32_t(kRow); ++k) {
            source[k] = Source(k & 0xFFFF, a);
            destination[k] = Destination(k & 0xFFFF);
            expected[k] = Expected(k & 0xFFFF, a);
        }
    }
};

// The first pixel that differs, or -1.
int64_t FirstDifference(const std::vector<CColor>& got, const std::vector<CColor>& want)
{
    if (got.size() == want.size() && std::memcmp(got.data(), want.data(), got.size() * sizeof(CColor)) == 0)
        return -1;
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i]) return int64_t(i);
    return -1;
}

TEST(Blend, DivRound255IsTheRoundedQuotientOverItsWholeRange)
{
    for (uint32_t v = 0; v <= 255 * 255 + 127; ++v)
        if (DivRound255(v) != RoundDiv(v, 255)) FAIL() << "v = " << v << ": " << DivRound255(v);
}

TEST(Blend, ModulateRoundsEveryProductOfChannels)
{
    for (uint32_t c = 0; c < 256; ++c)
        for (uint32_t t = 0; t < 256; ++t) {
            // Each channel its own pair, so that mixed-up channels show.
            const CColor colour(uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5A), uint8_t(c ^ 0xA5));
            const CColor tint(uint8_t(t), uint8_t(t ^ 0x33), uint8_t(255 - t), uint8_t(t ^ 0xCC));
            const CColor want(uint8_t(RoundDiv(c * t, 255)), uint8_t(RoundDiv((255 - c) * (t ^ 0x33), 255)),
                              uint8_t(RoundDiv((c ^ 0x5A) * (255 - t), 255)),
                              uint8_t(RoundDiv((c ^ 0xA5) * (t ^ 0xCC), 255)));
            ASSERT_EQ(Modulate(colour, tint).packed, want.packed) << "c " << c << " t " << t;
        }
    EXPECT_EQ(Modulate(CColor(0x12345678u), CColor(0xFFFFFFFFu)).packed, 0x12345678u);
}

TEST(Blend, BlendOverIsExactForEverySourceAlphaAndDestination)
{
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t k = 0; k < 65536; ++k)
            if (BlendOver(Destination(k), Source(k, a)) != Expected(k, a))
                FAIL() << "alpha " << a << " s " << (k >> 8) << " d " << (k & 255);
}

// Every compiled version of the row blends, not only the one in use, and
// the one in use through the drawing functions: Blit's rows and FillRect's
// spans, on pictures whose rows start one pixel into the buffer.
TEST(Blend, EveryRowBlendPathIsExact)
{
    const std::span<const CBlendRowKernel> kernels = BlendRowKernels();
    ASSERT_FALSE(kernels.empty());
    CBlitOptions alpha;
    alpha.mode = BlendMode::Alpha;
    Rows rows;
    std::vector<CColor> got(kRow);
    CImage image{kRow, 1, std::vector<CColor>(kRow)};
    CImage picture{kRow + 1, 1, std::vector<CColor>(kRow + 1)};
    for (uint32_t a = 0; a < 256; ++a) {
        rows.Fill(a);
        for (const CBlendRowKernel& kernel : kernels) {
            got = rows.destination;
            kernel.blendRow(got.data(), rows.source.data(), kRow);
            const int64_t wrong = FirstDifference(got, rows.expected);
            ASSERT_EQ(wrong, -1) << kernel.name << ", alpha " << a << " pixel " << wrong;
        }
        image.pixels = rows.source;
        std::copy(rows.destination.begin(), rows.destination.end(), picture.pixels.begin() + 1);
        Blit(CView(picture), image, 1, 0, alpha);
        got.assign(picture.pixels.begin() + 1, picture.pixels.end());
        const int64_t wrong = FirstDifference(got, rows.expected);
        ASSERT_EQ(wrong, -1) << "Blit, alpha " << a << " pixel " << wrong;
    }

    // One colour over a row of every destination value, plus three.
    constexpr int32_t kSpan = 259;
    std::vector<CColor> destination(kSpan), want(kSpan);
    got.resize(kSpan);
    for (uint32_t d = 0; d < uint32_t(kSpan); ++d) destination[d] = Destination(d & 255);
    picture = CImage{kSpan + 1, 1, std::vector<CColor>(kSpan + 1)};
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < uint32_t(kSpan); ++d) want[d] = Expected(s << 8 | (d & 255), a);
            const CColor colour = Source(s << 8, a);
            for (const CBlendRowKernel& kernel : kernels) {
                got = destination;
                kernel.blendRowColor(got.data(), kSpan, colour);
                const int64_t wrong = FirstDifference(got, want);
                ASSERT_EQ(wrong, -1) << kernel.name << ", alpha " << a << " s " << s << " pixel " << wrong;
            }
            std::copy(destination.begin(), destination.end(), picture.pixels.begin() + 1);
            FillRect(CView(picture), 1, 0, kSpan + 1, 1, colour, BlendMode::Alpha);
            got.assign(picture.pixels.begin() + 1, picture.pixels.end());
            const int64_t wrong = FirstDifference(got, want);
            ASSERT_EQ(wrong, -1) << "FillRect, alpha " << a << " s " << s << " pixel " << wrong;
        }
}

// Each kernel's loop, its short-row steps and its last partial vector: every
// row length from 0 to past two of the widest vector, at every start
// within a vector, the row's own pixels blended once each and its
// neighbours untouched. The row blend runs both on a separate source and
// in place, the colour blend both directly and prepared.
TEST(Blend, EveryRowLengthAndStartBlendsEachPixelOnce)
{
    constexpr int32_t kGuard = 16, kMaxCount = 2 * 16 + 3, kStarts = 16;
    constexpr int32_t kSize = kGuard + kStarts + kMaxCount + kGuard;
    std::mt19937 rng(7);
    std::vector<CColor> original(kSize), source(kSize), got, want;
    // Alphas 0 and 255 as well as translucent ones, across the row.
    for (int32_t i = 0; i < kSize; ++i) {
        original[size_t(i)] = CColor(rng());
        const uint32_t a = i % 5 == 0 ? 0u : i % 5 == 1 ? 255u : rng() & 255;
        source[size_t(i)] = CColor((rng() & 0x00FFFFFFu) | a << 24);
    }
    enum class Entry { Separate, InPlace, Colour, Prepared };
    for (const CBlendRowKernel& kernel : BlendRowKernels())
        for (const CColor colour : {CColor(0x01FF8040u), CColor(0x80336699u), CColor(0xFE10E0A0u)})
            for (const Entry entry : {Entry::Separate, Entry::InPlace, Entry::Colour, Entry::Prepared})
                for (int32_t start = kGuard; start < kGuard + kStarts; ++start)
                    for (int32_t count = 0; count <= kMaxCount; ++count) {
                        got = original;
                        want = original;
                        CColor* row = got.data() + start;
                        for (int32_t i = start; i < start + count; ++i) {
                            const CColor s = entry == Entry::Separate ? source[size_t(i)]
                                             : entry == Entry::InPlace ? original[size_t(i)]
                                                                       : colour;
                            want[size_t(i)] = BlendOver(original[size_t(i)], s);
                        }
                        switch (entry) {
                        case Entry::Separate: kernel.blendRow(row, source.data() + start, count); break;
                        case Entry::InPlace: kernel.blendRow(row, row, count); break;
                        case Entry::Colour: kernel.blendRowColor(row, count, colour); break;
                        case Entry::Prepared: PrepareColorBlend(colour, kernel)(row, count); break;
                        }
                        const int64_t wrong = FirstDifference(got, want);
                        ASSERT_EQ(wrong, -1) << kernel.name << ", entry " << int(entry) << ", colour "
                                             << colour.packed << ", start " << start << ", count " << count
                                             << ": pixel " << wrong;
                    }
}

// The span fill made ready once per call puts every mode and alpha exactly
// as FillSpan does, the blend included.
TEST(Blend, PreparedSpanFillMatchesFillSpan)
{
    std::mt19937 rng(9);
    std::vector<CColor> original(40);
    for (CColor& c : original) c = CColor(rng());
    for (const BlendMode mode : {BlendMode::Replace, BlendMode::Mask, BlendMode::Alpha})
        for (const uint32_t a : {0u, 1u, 128u, 254u, 255u})
            for (const int32_t count : {0, 1, 3, 7, 17, 40}) {
                const CColor colour((0x00C0FFEEu) | a << 24);
                std::vector<CColor> got = original, want = original;
                CSpanFill(colour, mode)(got.data(), count);
                FillSpan(want.data(), count, colour, mode);
                ASSERT_EQ(FirstDifference(got, want), -1)
                    << "mode " << int(mode) << ", alpha " << a << ", count " << count;
            }
}

// A run of one colour, at every length a short run's overlapping stores
// and the long runs' fill take, and at every start: exactly its own pixels
// change.
TEST(Blend, StoredSpanWritesExactlyItsPixels)
{
    constexpr int32_t kGuard = 8, kMaxCount = 40, kStarts = 8;
    const CColor paper(0x12345678u), ink(0xFF00A0C0u);
    for (int32_t start = kGuard; start < kGuard + kStarts; ++start)
        for (int32_t count = 0; count <= kMaxCount; ++count) {
            std::vector<CColor> got(size_t(kGuard + kStarts + kMaxCount + kGuard), paper), want = got;
            for (int32_t i = start; i < start + count; ++i) want[size_t(i)] = ink;
            StoreSpan(got.data() + start, count, ink);
            ASSERT_EQ(FirstDifference(got, want), -1) << "start " << start << ", count " << count;
        }
}

// A tinted blit multiplies every image pixel by the tint: every channel
// value against every tint value.
TEST(Blend, TintedBlitModulatesEveryPixel)
{
    CImage image{256, 1, {}};
    for (uint32_t c = 0; c < 256; ++c) image.pixels.push_back(CColor(uint8_t(c), uint8_t(c), uint8_t(c), uint8_t(c)));
    CImage picture{256, 1, std::vector<CColor>(256)};
    for (uint32_t t = 0; t < 256; ++t) {
        CBlitOptions options;
        options.mode = BlendMode::Replace;
        options.tint = CColor(uint8_t(t), uint8_t(255 - t), uint8_t(t ^ 0x5A), uint8_t(t ^ 0xA5));
        Blit(CView(picture), image, 0, 0, options);
        for (uint32_t c = 0; c < 256; ++c) {
            const CColor want(uint8_t(RoundDiv(c * t, 255)), uint8_t(RoundDiv(c * (255 - t), 255)),
                              uint8_t(RoundDiv(c * (t ^ 0x5A), 255)), uint8_t(RoundDiv(c * (t ^ 0xA5), 255)));
            ASSERT_EQ(picture.pixels[c].packed, want.packed) << "c " << c << " t " << t;
        }
    }
}

// Every compiled coverage blend: for each colour alpha, a row of every
// cover value over every destination value (k = c * 256 + d, the source's
// channels from s = c), checked against the exact formula.
TEST(Blend, EveryCoverageBlendIsExactForEveryCoverAndAlpha)
{
    const std::span<const CBlendRowKernel> kernels = BlendRowKernels();
    ASSERT_FALSE(kernels.empty());
    constexpr int32_t kCovers = 65536;
    std::vector<uint8_t> cover(kCovers);
    std::vector<CColor> destination(kCovers), want(kCovers), got;
    for (uint32_t k = 0; k < uint32_t(kCovers); ++k) {
        cover[k] = uint8_t(k >> 8);
        destination[k] = Destination(k);
    }
    for (uint32_t a = 0; a < 256; ++a)
        for (const uint32_t s : {0u, 1u, 0x7Fu, 0xC4u, 255u}) {
            const CColor colour = Source(s << 8, a);
            for (uint32_t k = 0; k < uint32_t(kCovers); ++k)
                want[k] = Expected(s << 8 | (k & 255), RoundDiv(uint64_t(cover[k]) * a, 255));
            for (const CBlendRowKernel& kernel : kernels) {
                got = destination;
                kernel.blendCoverage(got.data(), 0, cover.data(), 0, kCovers, 1, colour);
                const int64_t wrong = FirstDifference(got, want);
                ASSERT_EQ(wrong, -1) << kernel.name << ", alpha " << a << " s " << s << " pixel " << wrong;
            }
        }
}

// Blocks of every width up to three vectors, at every start within a
// vector, of three rows with a stride of their own in the picture and in
// the mask: each pixel of the block is blended with its own cover, and no
// pixel outside the block changes (the short-row and last-vector paths
// must not reach past it).
TEST(Blend, CoverageBlendsStayWithinTheirBlock)
{
    constexpr int32_t kStride = 40, kRows = 3, kCoverStride = 33;
    std::vector<uint8_t> cover(size_t(kCoverStride) * kRows);
    for (size_t i = 0; i < cover.size(); ++i) cover[i] = uint8_t(i * 97 % 256);
    std::vector<CColor> picture(size_t(kStride) * (kRows + 2));
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = Destination(uint32_t(i * 131 % 256));
    const CColor colour(0x9C, 0x31, 0xE7, 0xB5);
    for (const CBlendRowKernel& kernel : BlendRowKernels())
        for (int32_t width = 0; width <= 24; ++width)
            for (int32_t start = 0; start < 8; ++start) {
                std::vector<CColor> got = picture, want = picture;
                CColor* block = got.data() + kStride + start;
                kernel.blendCoverage(block, kStride, cover.data() + start, kCoverStride, width, kRows, colour);
                for (int32_t y = 0; y < kRows; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        CColor& p = want[size_t((y + 1) * kStride + start + x)];
                        const uint32_t c = cover[size_t(y * kCoverStride + start + x)];
                        const CColor s(colour.R(), colour.G(), colour.B(), uint8_t(RoundDiv(c * colour.A(), 255)));
                        p = BlendOver(p, s);
                    }
                const int64_t wrong = FirstDifference(got, want);
                ASSERT_EQ(wrong, -1) << kernel.name << ", width " << width << " start " << start << " pixel "
                                     << wrong;
            }
}

}  // namespace
