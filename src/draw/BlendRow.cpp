#include "draw/detail/BlendRow.h"

#include "draw/Blend.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <cstring>

// Every version computes Blend.h's Alpha formula on the four channels with
// one expression. The alpha channel's a + round(dA * (255 - a) / 255)
// equals round((255 * a + dA * (255 - a)) / 255), as 255 * a is a multiple
// of 255; so with the source's alpha byte taken as 255 it is the colour
// formula too. Each channel's sum v = s * a + d * (255 - a) <= 255 * 255
// fits 16 bits, and so do v + 128 and the DivRound255 steps on it
// (<= 65407), so the channels are computed two to a 32-bit word, or in
// 16-bit vector lanes, without carries between them. The vector versions
// divide with one high multiply: for u = v + 128 < 2^16,
// (u * 257) >> 16 = floor((u + u / 256) / 256) = (u + (u >> 8)) >> 8, as
// no multiple of 256 lies strictly between u + floor(u / 256) and
// u + u / 256.

namespace {

// DivRound255 of two channels at once, one in each 16-bit half of sum
// (sum without the 128, each half <= 255 * 255).
inline uint32_t DivRound255Pair(uint32_t sum)
{
    const uint32_t u = sum + 0x00800080u;
    return ((u + ((u >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// BlendOver(d, s), two channels per word: blue and red, then green and
// alpha.
inline CColor BlendPixel(CColor d, CColor s)
{
    const uint32_t a = s.A(), na = 255 - a;
    const uint32_t sv = s.packed | 0xFF000000u;
    const uint32_t rb = DivRound255Pair((sv & 0x00FF00FFu) * a + (d.packed & 0x00FF00FFu) * na);
    const uint32_t ag = DivRound255Pair((sv >> 8 & 0x00FF00FFu) * a + (d.packed >> 8 & 0x00FF00FFu) * na);
    return CColor(rb | ag << 8);
}

void BlendRowPortable(CColor* dst, const CColor* src, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) dst[i] = BlendPixel(dst[i], src[i]);
}

void BlendRowColorPortable(CColor* dst, int32_t count, CColor color)
{
    for (int32_t i = 0; i < count; ++i) dst[i] = BlendPixel(dst[i], color);
}

[[maybe_unused]] void BlendCoveragePortable(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover,
                                            ptrdiff_t coverStride, int32_t width, int32_t height, CColor color)
{
    const uint32_t alpha = color.A(), rgb = color.packed & 0x00FFFFFFu;
    for (int32_t y = 0; y < height; ++y, dst += dstStride, cover += coverStride)
        for (int32_t x = 0; x < width; ++x)
            dst[x] = BlendPixel(dst[x], CColor(rgb | DivRound255(cover[x] * alpha) << 24));
}

#if defined(__x86_64__)

// The vector versions hold a pixel's channels as two 16-bit lanes each:
// blue and red from the pixel masked with 0x00FF00FF, green and alpha from
// it shifted right by 8 within each 16-bit lane. Results go back with the
// inverse: rb | ag << 8.

void BlendRowSse2(CColor* dst, const CColor* src, int32_t count)
{
    const __m128i low = _mm_set1_epi16(0x00FF), c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257);
    const __m128i alphaOne = _mm_set1_epi32(0x00FF0000);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sRb = _mm_and_si128(s, low), sAg = _mm_srli_epi16(s, 8);
        const __m128i dRb = _mm_and_si128(d, low), dAg = _mm_srli_epi16(d, 8);
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sAg, 0xF5), 0xF5);  // a in both lanes
        const __m128i na = _mm_sub_epi16(c255, a);
        __m128i rb = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(sRb, a), _mm_mullo_epi16(dRb, na)), c128);
        __m128i ag = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(sAg, alphaOne), a), _mm_mullo_epi16(dAg, na)), c128);
        rb = _mm_mulhi_epu16(rb, c257);
        ag = _mm_mulhi_epu16(ag, c257);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(rb, _mm_slli_epi16(ag, 8)));
    }
    BlendRowPortable(dst + i, src + i, count - i);
}

void BlendRowColorSse2(CColor* dst, int32_t count, CColor color)
{
    // The source's share s * a + 128 of each lane is the same for every pixel.
    const uint32_t a = color.A();
    const __m128i low = _mm_set1_epi16(0x00FF), c257 = _mm_set1_epi16(257);
    const __m128i na = _mm_set1_epi16(int16_t(255 - a));
    const __m128i kRb = _mm_set1_epi32(int32_t((color.R() * a + 128) << 16 | (color.B() * a + 128)));
    const __m128i kAg = _mm_set1_epi32(int32_t((255 * a + 128) << 16 | (color.G() * a + 128)));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i rb = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, low), na), kRb), c257);
        const __m128i ag = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), na), kAg), c257);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(rb, _mm_slli_epi16(ag, 8)));
    }
    BlendRowColorPortable(dst + i, count - i, color);
}

// The same two loops on eight pixels at a time.
__attribute__((target("avx2"))) void BlendRowAvx2(CColor* dst, const CColor* src, int32_t count)
{
    const __m256i low = _mm256_set1_epi16(0x00FF), c255 = _mm256_set1_epi16(255);
    const __m256i c128 = _mm256_set1_epi16(128), c257 = _mm256_set1_epi16(257);
    const __m256i alphaOne = _mm256_set1_epi32(0x00FF0000);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i sRb = _mm256_and_si256(s, low), sAg = _mm256_srli_epi16(s, 8);
        const __m256i dRb = _mm256_and_si256(d, low), dAg = _mm256_srli_epi16(d, 8);
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sAg, 0xF5), 0xF5);
        const __m256i na = _mm256_sub_epi16(c255, a);
        __m256i rb = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sRb, a), _mm256_mullo_epi16(dRb, na)), c128);
        __m256i ag = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(sAg, alphaOne), a), _mm256_mullo_epi16(dAg, na)),
            c128);
        rb = _mm256_mulhi_epu16(rb, c257);
        ag = _mm256_mulhi_epu16(ag, c257);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8)));
    }
    BlendRowPortable(dst + i, src + i, count - i);
}

__attribute__((target("avx2"))) void BlendRowColorAvx2(CColor* dst, int32_t count, CColor color)
{
    const uint32_t a = color.A();
    const __m256i low = _mm256_set1_epi16(0x00FF), c257 = _mm256_set1_epi16(257);
    const __m256i na = _mm256_set1_epi16(int16_t(255 - a));
    const __m256i kRb = _mm256_set1_epi32(int32_t((color.R() * a + 128) << 16 | (color.B() * a + 128)));
    const __m256i kAg = _mm256_set1_epi32(int32_t((255 * a + 128) << 16 | (color.G() * a + 128)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i rb =
            _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, low), na), kRb), c257);
        const __m256i ag =
            _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), na), kAg), c257);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8)));
    }
    BlendRowColorPortable(dst + i, count - i, color);
}

// Coverage blends. The source's alpha for a cover c is
// DivRound255(c * color.A()), computed in 16-bit lanes like the channels
// (c * A + 128 <= 65153); it stands in both lanes of its pixel's blue-red
// and green-alpha pairs. With the source's colour fixed, the rest is the
// row blend's arithmetic. Rows shorter than a vector go through a small
// buffer; a longer row's last partial vector overlaps the one before it,
// with the covers of the pixels already done taken as 0, which leaves
// them as they are.

struct CCoverSse2 {
    __m128i sRb, sAg, alpha;
};

inline __m128i CoverBlendSse2(__m128i d, uint32_t cover4, const CCoverSse2& k)
{
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0x00FF), c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257);
    __m128i c = _mm_cvtsi32_si128(int32_t(cover4));
    c = _mm_unpacklo_epi8(_mm_unpacklo_epi8(c, c), zero);
    const __m128i a = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(c, k.alpha), c128), c257);
    const __m128i na = _mm_sub_epi16(c255, a);
    __m128i rb =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(k.sRb, a), _mm_mullo_epi16(_mm_and_si128(d, low), na)), c128);
    __m128i ag =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(k.sAg, a), _mm_mullo_epi16(_mm_srli_epi16(d, 8), na)), c128);
    rb = _mm_mulhi_epu16(rb, c257);
    ag = _mm_mulhi_epu16(ag, c257);
    return _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void BlendCoverageRowSse2(CColor* dst, const uint8_t* cover, int32_t count, const CCoverSse2& k)
{
    if (count < 4) {
        alignas(16) CColor buffer[4]{};
        uint32_t c = 0;
        for (int32_t i = 0; i < count; ++i) buffer[i] = dst[i], c |= uint32_t(cover[i]) << (8 * i);
        const __m128i r = CoverBlendSse2(_mm_load_si128(reinterpret_cast<const __m128i*>(buffer)), c, k);
        _mm_store_si128(reinterpret_cast<__m128i*>(buffer), r);
        for (int32_t i = 0; i < count; ++i) dst[i] = buffer[i];
        return;
    }
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, CoverBlendSse2(_mm_loadu_si128(p), Load32(cover + i), k));
    }
    if (i < count) {
        // The last four pixels; the first 4 - (count - i) of them are done.
        __m128i* p = reinterpret_cast<__m128i*>(dst + count - 4);
        const uint32_t c = Load32(cover + count - 4) & (~0u << (8 * (4 - (count - i))));
        _mm_storeu_si128(p, CoverBlendSse2(_mm_loadu_si128(p), c, k));
    }
}

void BlendCoverageSse2(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover, ptrdiff_t coverStride, int32_t width,
                       int32_t height, CColor color)
{
    const CCoverSse2 k{_mm_set1_epi32(int32_t(uint32_t(color.R()) << 16 | color.B())),
                       _mm_set1_epi32(int32_t(uint32_t(255) << 16 | color.G())), _mm_set1_epi16(int16_t(color.A()))};
    if (width == 8) {
        // Glyph rows padded to 8 pixels: two vectors a row, no tail.
        for (int32_t y = 0; y < height; ++y, dst += dstStride, cover += coverStride) {
            __m128i* p = reinterpret_cast<__m128i*>(dst);
            const __m128i d0 = _mm_loadu_si128(p), d1 = _mm_loadu_si128(p + 1);
            _mm_storeu_si128(p, CoverBlendSse2(d0, Load32(cover), k));
            _mm_storeu_si128(p + 1, CoverBlendSse2(d1, Load32(cover + 4), k));
        }
        return;
    }
    if (width < 1) return;
    for (int32_t y = 0; y < height; ++y, dst += dstStride, cover += coverStride)
        BlendCoverageRowSse2(dst, cover, width, k);
}

struct CCoverAvx2 {
    __m256i sRb, sAg, alpha;
};

__attribute__((target("avx2"))) inline __m256i CoverBlendAvx2(__m256i d, uint64_t cover8, const CCoverAvx2& k)
{
    const __m256i low = _mm256_set1_epi16(0x00FF), c255 = _mm256_set1_epi16(255);
    const __m256i c128 = _mm256_set1_epi16(128), c257 = _mm256_set1_epi16(257);
    __m128i c8 = _mm_cvtsi64_si128(int64_t(cover8));
    const __m256i c = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(c8, c8));
    const __m256i a = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, k.alpha), c128), c257);
    const __m256i na = _mm256_sub_epi16(c255, a);
    __m256i rb = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(k.sRb, a), _mm256_mullo_epi16(_mm256_and_si256(d, low), na)), c128);
    __m256i ag = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(k.sAg, a), _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), na)), c128);
    rb = _mm256_mulhi_epu16(rb, c257);
    ag = _mm256_mulhi_epu16(ag, c257);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

__attribute__((target("avx2"))) void BlendCoverageRowAvx2(CColor* dst, const uint8_t* cover, int32_t count,
                                                          const CCoverAvx2& k)
{
    if (count < 8) {
        alignas(32) CColor buffer[8]{};
        uint64_t c = 0;
        for (int32_t i = 0; i < count; ++i) buffer[i] = dst[i], c |= uint64_t(cover[i]) << (8 * i);
        const __m256i r = CoverBlendAvx2(_mm256_load_si256(reinterpret_cast<const __m256i*>(buffer)), c, k);
        _mm256_store_si256(reinterpret_cast<__m256i*>(buffer), r);
        for (int32_t i = 0; i < count; ++i) dst[i] = buffer[i];
        return;
    }
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(p, CoverBlendAvx2(_mm256_loadu_si256(p), Load64(cover + i), k));
    }
    if (i < count) {
        __m256i* p = reinterpret_cast<__m256i*>(dst + count - 8);
        const uint64_t c = Load64(cover + count - 8) & (~uint64_t(0) << (8 * (8 - (count - i))));
        _mm256_storeu_si256(p, CoverBlendAvx2(_mm256_loadu_si256(p), c, k));
    }
}

__attribute__((target("avx2"))) void BlendCoverageAvx2(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover,
                                                       ptrdiff_t coverStride, int32_t width, int32_t height,
                                                       CColor color)
{
    const CCoverAvx2 k{_mm256_set1_epi32(int32_t(uint32_t(color.R()) << 16 | color.B())),
                       _mm256_set1_epi32(int32_t(uint32_t(255) << 16 | color.G())),
                       _mm256_set1_epi16(int16_t(color.A()))};
    if (width == 8) {
        // Glyph rows padded to 8 pixels: one vector a row.
        for (int32_t y = 0; y < height; ++y, dst += dstStride, cover += coverStride) {
            __m256i* p = reinterpret_cast<__m256i*>(dst);
            _mm256_storeu_si256(p, CoverBlendAvx2(_mm256_loadu_si256(p), Load64(cover), k));
        }
        return;
    }
    if (width < 1) return;
    for (int32_t y = 0; y < height; ++y, dst += dstStride, cover += coverStride)
        BlendCoverageRowAvx2(dst, cover, width, k);
}

struct CKernelList {
    std::array<CBlendRowKernel, 2> kernels;
    size_t count;
};

CKernelList Available()
{
    constexpr CBlendRowKernel sse2{"sse2", BlendRowSse2, BlendRowColorSse2, BlendCoverageSse2};
    constexpr CBlendRowKernel avx2{"avx2", BlendRowAvx2, BlendRowColorAvx2, BlendCoverageAvx2};
    if (__builtin_cpu_supports("avx2")) return {{avx2, sse2}, 2};
    return {{sse2, sse2}, 1};
}

#else

// Elsewhere the plain loops, which compilers vectorise for the target's
// baseline (NEON on aarch64).
struct CKernelList {
    std::array<CBlendRowKernel, 1> kernels;
    size_t count;
};

CKernelList Available()
{
    return {{CBlendRowKernel{"portable", BlendRowPortable, BlendRowColorPortable, BlendCoveragePortable}}, 1};
}

#endif

}  // namespace

std::span<const CBlendRowKernel> BlendRowKernels()
{
    static const CKernelList list = Available();
    return {list.kernels.data(), list.count};
}

void BlendRow(CColor* dst, const CColor* src, int32_t count)
{
    BlendRowKernels().front().blendRow(dst, src, count);
}

void BlendRowColor(CColor* dst, int32_t count, CColor color)
{
    BlendRowKernels().front().blendRowColor(dst, count, color);
}

void BlendCoverage(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover, ptrdiff_t coverStride, int32_t width,
                   int32_t height, CColor color)
{
    BlendRowKernels().front().blendCoverage(dst, dstStride, cover, coverStride, width, height, color);
}
