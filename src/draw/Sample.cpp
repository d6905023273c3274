#include "draw/detail/Sample.h"

#if defined(__x86_64__)
#include "draw/detail/RoundedQuotients.h"
#endif

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>

namespace {

// A pixel's bytes blue, green, red, alpha in the 16-bit lanes 0, 2, 1, 3
// of 64 bits.
constexpr uint64_t Spread(CColor c)
{
    return (c.packed & 0x00FF00FFu) | (uint64_t(c.packed & 0xFF00FF00u) << 24);
}

// The bilinear mix of p (top-left, top-right, bottom-left, bottom-right)
// with fractions fx and fy of 256, as Transform.h states.
CColor Mix(const CColor (&p)[4], uint32_t fx, uint32_t fy)
{
    const uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
    const uint32_t a = p[0].A();
    if (p[1].A() == a && p[2].A() == a && p[3].A() == a) {
        // One alpha for all four: the alpha weights cancel, and the
        // rounded quotient is the plain weighted sum's, rounded.
        if (a == 0) return CColor(0u);
        // The four channels side by side in 16-bit lanes of 64 bits for
        // the horizontal mix (each at most 255 * 256), then two at a time
        // in 32-bit lanes for the vertical one (at most 255 * 65536 +
        // 32768), so that no lane carries into the next. The alpha lane
        // comes out as a.
        const uint64_t gx = 256 - fx, gy = 256 - fy;
        const uint64_t top = Spread(p[0]) * gx + Spread(p[1]) * fx;
        const uint64_t bottom = Spread(p[2]) * gx + Spread(p[3]) * fx;
        constexpr uint64_t kLanes = 0x0000FFFF0000FFFFu, kHalf = 0x0000800000008000u, kBytes = 0x000000FF000000FFu;
        const uint64_t blueGreen = ((top & kLanes) * gy + (bottom & kLanes) * fy + kHalf) >> 16 & kBytes;
        const uint64_t redAlpha = ((top >> 16 & kLanes) * gy + (bottom >> 16 & kLanes) * fy + kHalf) >> 16 & kBytes;
        return CColor(uint32_t(blueGreen | blueGreen >> 24 | redAlpha << 16 | redAlpha >> 8));
    }
    uint32_t wa[4], alphaSum = 0;
    for (int k = 0; k < 4; ++k) {
        wa[k] = w[k] * p[k].A();
        alphaSum += wa[k];
    }
    if (alphaSum == 0) return CColor(0u);
    uint32_t out = (alphaSum + 32768) >> 16 << 24;
    for (const int shift : {16, 8, 0}) {
        uint64_t sum = 0;
        for (int k = 0; k < 4; ++k) sum += uint64_t(wa[k]) * (p[k].packed >> shift & 0xFF);
        out |= uint32_t((2 * sum + alphaSum) / (2 * uint64_t(alphaSum))) << shift;
    }
    return CColor(out);
}

// Pixel (i, j) of the part, transparent outside it.
CColor At(const CSourcePart& part, int64_t i, int64_t j)
{
    return i >= 0 && i < part.w && j >= 0 && j < part.h ? part.base[j * part.stride + i] : CColor(0u);
}

// The bilinear sample at (U, V).
CColor Bilinear(const CSourcePart& part, int64_t u, int64_t v)
{
    const int64_t u8 = (u - 32768) >> 8, v8 = (v - 32768) >> 8;
    const int64_t i = u8 >> 8, j = v8 >> 8;
    const uint32_t fx = uint32_t(u8 & 255), fy = uint32_t(v8 & 255);
    if (i >= 0 && i + 1 < part.w && j >= 0 && j + 1 < part.h) {
        const CColor* p = part.base + j * part.stride + i;
        const CColor q[4] = {p[0], p[1], p[part.stride], p[part.stride + 1]};
        return Mix(q, fx, fy);
    }
    const CColor q[4] = {At(part, i, j), At(part, i + 1, j), At(part, i, j + 1), At(part, i + 1, j + 1)};
    return Mix(q, fx, fy);
}

void NearestPortable(const CSourcePart& part, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count,
                     CColor* out)
{
    for (int32_t k = 0; k < count; ++k, u += du, v += dv) out[k] = part.base[(v >> 16) * part.stride + (u >> 16)];
}

void BilinearPortable(const CSourcePart& part, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count,
                      CColor* out)
{
    for (int32_t k = 0; k < count; ++k, u += du, v += dv) out[k] = Bilinear(part, u, v);
}

#if defined(__x86_64__)

// The vector samplers work on eight points at a time in 32-bit lanes. When
// the part is below 32768 pixels each way and its offsets below 2^31, the
// points they are given (inside the part for nearest; for bilinear within
// half a pixel of it, which bilinear's lanes hold as U - 32768 and
// V - 32768, from -65536 on) lie within [-2^16, 2^31), so 32-bit lanes
// hold them exactly; the lanes are formed and stepped modulo 2^32, which
// gives those same values.
bool FitsLanes(const CSourcePart& part)
{
    return part.w < 32768 && part.h < 32768 && (part.h + 1) * part.stride < (int64_t(1) << 31);
}

// The eight points u + k * du, k = 0 .. 7, in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i Lanes(int64_t u, int64_t du)
{
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(uint64_t(u)))),
                            _mm256_mullo_epi32(k, _mm256_set1_epi32(int32_t(uint32_t(uint64_t(du))))));
}

// The offsets of the pixels that hold the points (us, vs).
__attribute__((target("avx2"))) inline __m256i Offsets(__m256i us, __m256i vs, __m256i stride)
{
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vs, 16), stride), _mm256_srli_epi32(us, 16));
}

__attribute__((target("avx2"))) void NearestAvx2(const CSourcePart& part, int64_t u, int64_t v, int64_t du,
                                                 int64_t dv, int32_t count, CColor* out)
{
    int32_t k = 0;
    if (FitsLanes(part)) {
        if (dv == 0 && du >= -65536 && du <= 65536 && part.w >= 8) {
            // One source row, at most one source pixel per step: eight
            // points fall within eight neighbouring pixels, so one load of
            // eight and a shuffle serve them. The load starts at the lower
            // end, moved back to stay inside the row.
            const CColor* row = part.base + (v >> 16) * part.stride;
            const int64_t lowest = du < 0 ? 7 * du : 0;  // the lowest of eight points, from the first
            const int64_t lastStart = part.w - 8;
            const __m256i step = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(du)) * 8u));
            __m256i points = Lanes(u, du);
            for (int64_t first = u; k + 8 <= count; k += 8, first += 8 * du, points = _mm256_add_epi32(points, step)) {
                const int64_t start = std::min((first + lowest) >> 16, lastStart);
                const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start));
                const __m256i index =
                    _mm256_sub_epi32(_mm256_srli_epi32(points, 16), _mm256_set1_epi32(int32_t(start)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permutevar8x32_epi32(from, index));
            }
        } else {
            // The points stepped eight at a time in their lanes; a row's
            // last 1 to 7 gathered and stored under a mask.
            const __m256i stride = _mm256_set1_epi32(int32_t(part.stride));
            const __m256i stepU = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(du)) * 8u));
            const __m256i stepV = _mm256_set1_epi32(int32_t(uint32_t(uint64_t(dv)) * 8u));
            const int* base = reinterpret_cast<const int*>(part.base);
            __m256i us = Lanes(u, du), vs = Lanes(v, dv);
            for (; k + 8 <= count; k += 8, us = _mm256_add_epi32(us, stepU), vs = _mm256_add_epi32(vs, stepV))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_i32gather_epi32(base, Offsets(us, vs, stride), 4));
            if (k < count) {
                const __m256i lanes =
                    _mm256_cmpgt_epi32(_mm256_set1_epi32(count - k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
                const __m256i got = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, Offsets(us, vs, stride), lanes, 4);
                _mm256_maskstore_epi32(reinterpret_cast<int*>(out + k), lanes, got);
                return;
            }
        }
    }
    NearestPortable(part, u + k * du, v + k * dv, du, dv, count - k, out + k);
}

// Each pixel's weight (at most 256) in the 16-bit lanes of its four
// channels, for the pixels that _mm256_unpacklo_epi8 (low) or
// _mm256_unpackhi_epi8 (high) spreads.
__attribute__((target("avx2"))) inline void ChannelWeights(__m256i w, __m256i& low, __m256i& high)
{
    const __m256i pair = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    low = _mm256_unpacklo_epi32(pair, pair);
    high = _mm256_unpackhi_epi32(pair, pair);
}

// Mix's one-alpha formula on the channels of two pixels in 16-bit lanes.
// The horizontal sums top and bottom are at most 255 * 256. With
// top = 256 th + tl and bottom = 256 bh + bl, the vertical sum
// top * gy + bottom * fy is 256 A + B for A = th * gy + bh * fy and
// B = tl * gy + bl * fy, each at most 255 * 256; so the rounded quotient
// floor((256 A + B + 32768) / 65536) is (A + 128 + (B >> 8)) >> 8, whose
// sum stays below 65536 because the quotient is at most 255.
__attribute__((target("avx2"))) inline __m256i MixLanes(__m256i p00, __m256i p01, __m256i p10, __m256i p11,
                                                        __m256i gx, __m256i fx, __m256i gy, __m256i fy)
{
    const __m256i low = _mm256_set1_epi16(0xFF), half = _mm256_set1_epi16(128);
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(p00, gx), _mm256_mullo_epi16(p01, fx));
    const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(p10, gx), _mm256_mullo_epi16(p11, fx));
    const __m256i a = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(top, 8), gy),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(bottom, 8), fy));
    const __m256i b = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(top, low), gy),
                                       _mm256_mullo_epi16(_mm256_and_si256(bottom, low), fy));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a, half), _mm256_srli_epi16(b, 8)), 8);
}

// Mix's alpha-weighted formula on eight points in 32-bit lanes, for any
// four alphas: the weights w (at most 65536) times the alphas give wa
// (below 2^24) and their sum s <= 255 * 65536; each channel's sum of
// wa * channel is at most 255 s < 2^32, exact in unsigned lanes. A zero
// alpha sum gives 0.
__attribute__((target("avx2"))) inline __m256i MixWeighted(const __m256i (&p)[4], __m256i fx, __m256i fy)
{
    const __m256i c256 = _mm256_set1_epi32(256), byte = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i gx = _mm256_sub_epi32(c256, fx), gy = _mm256_sub_epi32(c256, fy);
    // Products of values below 2^16 in the low halves of the lanes.
    const __m256i w[4] = {_mm256_madd_epi16(gx, gy), _mm256_madd_epi16(fx, gy), _mm256_madd_epi16(gx, fy),
                          _mm256_madd_epi16(fx, fy)};
    __m256i wa[4], s = zero;
    for (int k = 0; k < 4; ++k) {
        wa[k] = _mm256_mullo_epi32(w[k], _mm256_srli_epi32(p[k], 24));
        s = _mm256_add_epi32(s, wa[k]);
    }
    const __m256i none = _mm256_cmpeq_epi32(s, zero);
    const __m256i divisor = _mm256_max_epi32(s, _mm256_set1_epi32(1));
    __m256i out = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(32768)), 16), 24);
    for (const int shift : {16, 8, 0}) {
        __m256i sum = zero;
        for (int k = 0; k < 4; ++k)
            sum = _mm256_add_epi32(
                sum, _mm256_mullo_epi32(wa[k], _mm256_and_si256(_mm256_srli_epi32(p[k], shift), byte)));
        out = _mm256_or_si256(out, _mm256_slli_epi32(RoundedQuotients(sum, divisor), shift));
    }
    return _mm256_andnot_si256(none, out);
}

__attribute__((target("avx2"))) void BilinearAvx2(const CSourcePart& part, int64_t u, int64_t v, int64_t du,
                                                  int64_t dv, int32_t count, CColor* out)
{
    if (!FitsLanes(part)) {
        BilinearPortable(part, u, v, du, dv, count, out);
        return;
    }
    // Points whose four pixels all lie in the part: U - 32768 in
    // [0, (w - 1) * 65536), and the same for V. The points of eight steps
    // lie on a segment, so its two ends decide for all. Other blocks, and
    // a row's last 1 to 7 points, gather under masks: the pixels outside
    // the part, and the lanes past the row, are taken as 0 (transparent)
    // and not read. Their U - 32768 and V - 32768 are at least -65536, so
    // the lanes' pixel columns and rows, shifted arithmetically, are at
    // least -1.
    const int64_t uEnd = (part.w - 1) * 65536, vEnd = (part.h - 1) * 65536;
    auto inside = [&](int64_t pu, int64_t pv) { return pu >= 0 && pu < uEnd && pv >= 0 && pv < vEnd; };
    const __m256i stride = _mm256_set1_epi32(int32_t(part.stride)), byte = _mm256_set1_epi32(255);
    const __m256i c256 = _mm256_set1_epi32(256), zero = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
    const __m256i lastColumn = _mm256_set1_epi32(int32_t(part.w - 1)), lastRow = _mm256_set1_epi32(int32_t(part.h - 1));
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int* base = reinterpret_cast<const int*>(part.base);
    for (int32_t k = 0; k < count; k += 8) {
        const int64_t pu = u + k * du - 32768, pv = v + k * dv - 32768;
        const __m256i us = Lanes(pu, du), vs = Lanes(pv, dv);
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(us, 8), byte);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vs, 8), byte);
        const __m256i i = _mm256_srai_epi32(us, 16), j = _mm256_srai_epi32(vs, 16);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(j, stride), i);
        const int32_t n = std::min(8, count - k);
        __m256i p[4];
        if (n == 8 && inside(pu, pv) && inside(pu + 7 * du, pv + 7 * dv)) {
            p[0] = _mm256_i32gather_epi32(base, at, 4);
            p[1] = _mm256_i32gather_epi32(base + 1, at, 4);
            p[2] = _mm256_i32gather_epi32(base + part.stride, at, 4);
            p[3] = _mm256_i32gather_epi32(base + part.stride + 1, at, 4);
        } else {
            const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), laneIndex);
            const __m256i left = _mm256_and_si256(lanes, _mm256_cmpgt_epi32(i, all));
            const __m256i right = _mm256_and_si256(lanes, _mm256_cmpgt_epi32(lastColumn, i));
            const __m256i top = _mm256_cmpgt_epi32(j, all), bottom = _mm256_cmpgt_epi32(lastRow, j);
            p[0] = _mm256_mask_i32gather_epi32(zero, base, at, _mm256_and_si256(left, top), 4);
            p[1] = _mm256_mask_i32gather_epi32(zero, base + 1, at, _mm256_and_si256(right, top), 4);
            p[2] = _mm256_mask_i32gather_epi32(zero, base + part.stride, at, _mm256_and_si256(left, bottom), 4);
            p[3] = _mm256_mask_i32gather_epi32(zero, base + part.stride + 1, at, _mm256_and_si256(right, bottom), 4);
        }
        __m256i gxLow, gxHigh, fxLow, fxHigh, gyLow, gyHigh, fyLow, fyHigh;
        ChannelWeights(_mm256_sub_epi32(c256, fx), gxLow, gxHigh);
        ChannelWeights(fx, fxLow, fxHigh);
        ChannelWeights(_mm256_sub_epi32(c256, fy), gyLow, gyHigh);
        ChannelWeights(fy, fyLow, fyHigh);
        const __m256i mixLow = MixLanes(_mm256_unpacklo_epi8(p[0], zero), _mm256_unpacklo_epi8(p[1], zero),
                                        _mm256_unpacklo_epi8(p[2], zero), _mm256_unpacklo_epi8(p[3], zero), gxLow,
                                        fxLow, gyLow, fyLow);
        const __m256i mixHigh = MixLanes(_mm256_unpackhi_epi8(p[0], zero), _mm256_unpackhi_epi8(p[1], zero),
                                         _mm256_unpackhi_epi8(p[2], zero), _mm256_unpackhi_epi8(p[3], zero), gxHigh,
                                         fxHigh, gyHigh, fyHigh);
        // Alpha 0 for all four gives 0; the formula above holds only where
        // the four alphas agree, and the other points take the
        // alpha-weighted one.
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(p[0], 24), zero);
        const __m256i differ = _mm256_cmpgt_epi32(
            _mm256_srli_epi32(_mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(p[0], p[1]), _mm256_xor_si256(p[0], p[2])),
                                              _mm256_xor_si256(p[0], p[3])),
                              24),
            zero);
        __m256i mixed = _mm256_andnot_si256(clear, _mm256_packus_epi16(mixLow, mixHigh));
        if (!_mm256_testz_si256(differ, differ))
            mixed = _mm256_blendv_epi8(mixed, MixWeighted(p, fx, fy), differ);
        if (n == 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), mixed);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + k), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), laneIndex),
                                   mixed);
    }
}

struct CKernelList {
    std::array<CSampleKernel, 2> kernels;
    size_t count;
};

CKernelList Available()
{
    constexpr CSampleKernel plain{"portable", NearestPortable, BilinearPortable};
    constexpr CSampleKernel avx2{"avx2", NearestAvx2, BilinearAvx2};
    if (__builtin_cpu_supports("avx2")) return {{avx2, plain}, 2};
    return {{plain, plain}, 1};
}

#else

struct CKernelList {
    std::array<CSampleKernel, 1> kernels;
    size_t count;
};

CKernelList Available() { return {{CSampleKernel{"portable", NearestPortable, BilinearPortable}}, 1}; }

#endif

}  // namespace

std::span<const CSampleKernel> SampleKernels()
{
    static const CKernelList list = Available();
    return {list.kernels.data(), list.count};
}
