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
// 16-bit vector lanes, without carries between them. The x86-64 versions
// divide with one high multiply: for u = v + 128 < 2^16,
// (u * 257) >> 16 = floor((u + u / 256) / 256) = (u + (u >> 8)) >> 8, as
// no multiple of 256 lies strictly between u + floor(u / 256) and
// u + u / 256.

namespace {

// The portable version works on four pixels at a time in the compilers'
// generic vectors (GCC's and clang's vector_size: SSE2 on x86-64, NEON on
// aarch64, SIMD128 on WebAssembly), in the same 16-bit lanes as the SSE2
// version (a pixel vector seen as eight 16-bit lanes after the mask or
// shift), each lane divided by 255 with DivRound255's steps, the 128
// included in the sum. A row's last 1 to 3 pixels are copied into a
// vector and back, so they take the same steps.
typedef uint32_t CPixels4 __attribute__((vector_size(16)));
typedef uint16_t CLanes16 __attribute__((vector_size(16)));

constexpr uint32_t kLow = 0x00FF00FFu;

inline CLanes16 Div255(CLanes16 u) { return (u + (u >> 8)) >> 8; }

inline CPixels4 OverPortable(CPixels4 d, CPixels4 s)
{
    const CPixels4 a32 = s >> 24;
    const CLanes16 a = (CLanes16)(a32 | a32 << 16), na = 255 - a;  // a in both lanes of its pixel
    const CLanes16 rb = (CLanes16)(s & kLow) * a + (CLanes16)(d & kLow) * na + 128;
    const CLanes16 ag = (CLanes16)((s | 0xFF000000u) >> 8 & kLow) * a + (CLanes16)(d >> 8 & kLow) * na + 128;
    return (CPixels4)Div255(rb) | (CPixels4)Div255(ag) << 8;
}

// The colour's blend from its prepared lanes, the source's share and the
// 128 already in rb and ag.
inline CPixels4 ColorOverPortable(CPixels4 d, const CColorBlend& c)
{
    const CPixels4 rb32 = {c.rb, c.rb, c.rb, c.rb}, ag32 = {c.ag, c.ag, c.ag, c.ag};
    const CLanes16 na = (CLanes16)(CPixels4{c.na, c.na, c.na, c.na} * 0x00010001u);
    const CLanes16 rb = (CLanes16)(d & kLow) * na + (CLanes16)rb32;
    const CLanes16 ag = (CLanes16)(d >> 8 & kLow) * na + (CLanes16)ag32;
    return (CPixels4)Div255(rb) | (CPixels4)Div255(ag) << 8;
}

inline CPixels4 LoadPixels(const CColor* p)
{
    CPixels4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void StorePixels(CColor* p, CPixels4 v) { std::memcpy(static_cast<void*>(p), &v, sizeof(v)); }

// 1 <= count < 4 pixels from p, the rest of the vector 0, and back: lane
// by lane at fixed lanes, as a copy of a variable length is a call on some
// targets and a variable lane goes through memory.
inline CPixels4 LoadFew(const CColor* p, int32_t count)
{
    CPixels4 v = {};
    v[0] = p[0].packed;
    if (count > 1) v[1] = p[1].packed;
    if (count > 2) v[2] = p[2].packed;
    return v;
}

inline void StoreFew(CColor* p, CPixels4 v, int32_t count)
{
    p[0].packed = v[0];
    if (count > 1) p[1].packed = v[1];
    if (count > 2) p[2].packed = v[2];
}

void BlendRowPortable(CColor* dst, const CColor* src, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) StorePixels(dst + i, OverPortable(LoadPixels(dst + i), LoadPixels(src + i)));
    if (i < count) {
        const int32_t n = count - i;
        StoreFew(dst + i, OverPortable(LoadFew(dst + i, n), LoadFew(src + i, n)), n);
    }
}

void BlendRowPreparedPortable(CColor* dst, int32_t count, const CColorBlend& prepared)
{
    const CColorBlend c = prepared;  // a copy the row's stores cannot alias
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) StorePixels(dst + i, ColorOverPortable(LoadPixels(dst + i), c));
    if (i < count) StoreFew(dst + i, ColorOverPortable(LoadFew(dst + i, count - i), c), count - i);
}

// The colour's lanes (see CColorBlend), the same for every kernel.
CColorBlend Lanes(CColor color)
{
    const uint32_t a = color.A();
    return {nullptr, (color.R() * a + 128) << 16 | (color.B() * a + 128), (255 * a + 128) << 16 | (color.G() * a + 128),
            255 - a};
}

template <void (*kPrepared)(CColor*, int32_t, const CColorBlend&)>
void BlendRowColorWith(CColor* dst, int32_t count, CColor color)
{
    kPrepared(dst, count, Lanes(color));
}

void BlendCoveragePortable(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover, ptrdiff_t coverStride,
                           int32_t width, int32_t height, CColor color)
{
    const uint32_t alpha = color.A(), rgb = color.packed & 0x00FFFFFFu;
    for (int32_t y = 0; y < height; ++y, dst += dstStride, cover += coverStride)
        for (int32_t x = 0; x < width; ++x)
            dst[x] = BlendOver(dst[x], CColor(rgb | DivRound255(cover[x] * alpha) << 24));
}

#if defined(__x86_64__)

// The SSE2 version holds a pixel's channels as two 16-bit lanes each:
// blue and red from the pixel masked with 0x00FF00FF, green and alpha from
// it shifted right by 8 within each 16-bit lane. Results go back with the
// inverse: rb | ag << 8. The SSSE3, AVX2 and AVX-512 versions form the same sums
// with byte multiply-adds (see Over8 and ColorOver8).
//
// Rows of at least one vector end with one more vector over the last
// pixels, overlapping the loop's last one where the count is not a
// multiple of the width: it is loaded before the loop stores anything, so
// that the pixels both cover are blended once, from their values before
// the call, and stored twice with the same result. Shorter rows take the
// same steps with the narrower moves: two 16-byte ones, or two 8-byte ones,
// overlapping likewise, or one 4-byte one.

// Four pixels of src over d.
inline __m128i Over4(__m128i d, __m128i s)
{
    const __m128i low = _mm_set1_epi16(0x00FF), c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257);
    const __m128i alphaOne = _mm_set1_epi32(0x00FF0000);
    const __m128i sRb = _mm_and_si128(s, low), sAg = _mm_srli_epi16(s, 8);
    const __m128i dRb = _mm_and_si128(d, low), dAg = _mm_srli_epi16(d, 8);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sAg, 0xF5), 0xF5);  // a in both lanes
    const __m128i na = _mm_sub_epi16(c255, a);
    __m128i rb = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(sRb, a), _mm_mullo_epi16(dRb, na)), c128);
    __m128i ag = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(sAg, alphaOne), a), _mm_mullo_epi16(dAg, na)), c128);
    rb = _mm_mulhi_epu16(rb, c257);
    ag = _mm_mulhi_epu16(ag, c257);
    return _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
}

// The colour's lanes, set once per row.
struct CLanes4 {
    __m128i na, rb, ag;
    explicit CLanes4(const CColorBlend& c)
        : na(_mm_set1_epi16(int16_t(c.na))), rb(_mm_set1_epi32(int32_t(c.rb))), ag(_mm_set1_epi32(int32_t(c.ag)))
    {
    }
};

// The colour over four pixels d.
inline __m128i ColorOver4(__m128i d, const CLanes4& k)
{
    const __m128i low = _mm_set1_epi16(0x00FF), c257 = _mm_set1_epi16(257);
    const __m128i rb = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, low), k.na), k.rb), c257);
    const __m128i ag = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), k.na), k.ag), c257);
    return _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
}

inline __m128i Load4(const CColor* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(CColor* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load2(const CColor* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store2(CColor* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load1(const CColor* p) { return _mm_cvtsi32_si128(int32_t(p->packed)); }
inline void Store1(CColor* p, __m128i v) { p->packed = uint32_t(_mm_cvtsi128_si32(v)); }

// Rows of fewer than 4 pixels.
inline void BlendShort(CColor* dst, const CColor* src, int32_t count)
{
    if (count >= 2) {
        const __m128i first = Over4(Load2(dst), Load2(src));
        const __m128i last = Over4(Load2(dst + count - 2), Load2(src + count - 2));
        Store2(dst, first);
        Store2(dst + count - 2, last);
    } else if (count == 1) {
        Store1(dst, Over4(Load1(dst), Load1(src)));
    }
}

inline void ColorShort(CColor* dst, int32_t count, const CLanes4& k)
{
    if (count >= 2) {
        const __m128i first = ColorOver4(Load2(dst), k), last = ColorOver4(Load2(dst + count - 2), k);
        Store2(dst, first);
        Store2(dst + count - 2, last);
    } else if (count == 1) {
        Store1(dst, ColorOver4(Load1(dst), k));
    }
}

void BlendRowSse2(CColor* dst, const CColor* src, int32_t count)
{
    if (count < 4) {
        BlendShort(dst, src, count);
        return;
    }
    const __m128i last = Over4(Load4(dst + count - 4), Load4(src + count - 4));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) Store4(dst + i, Over4(Load4(dst + i), Load4(src + i)));
    if (i < count) Store4(dst + count - 4, last);
}

void BlendRowPreparedSse2(CColor* dst, int32_t count, const CColorBlend& c)
{
    const CLanes4 k(c);
    if (count < 4) {
        ColorShort(dst, count, k);
        return;
    }
    const __m128i last = ColorOver4(Load4(dst + count - 4), k);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) Store4(dst + i, ColorOver4(Load4(dst + i), k));
    if (i < count) Store4(dst + count - 4, last);
}

// A colour's pair of 16-bit lanes with 128 na added to each, modulo 2^16.
inline uint32_t Centred(uint32_t lanes, uint32_t na)
{
    const uint32_t add = 128 * na;
    return ((lanes >> 16) + add) << 16 | ((lanes + add) & 0xFFFFu);
}

// The same on four pixels with SSSE3's byte multiply-add, as Over8 and
// ColorOver8 below do it in 256 bits; rows of fewer than 4 pixels take the
// SSE2 steps above.
#define LUMORB_SSSE3 __attribute__((target("ssse3")))

LUMORB_SSSE3 inline __m128i Over4Ssse3(__m128i d, __m128i s)
{
    const __m128i centre = _mm_set1_epi8(char(0x80)), c257 = _mm_set1_epi16(257);
    const __m128i bias = _mm_set1_epi16(int16_t(32768)), alphaOne = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i a = _mm_shuffle_epi8(s, _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    const __m128i na = _mm_xor_si128(a, _mm_set1_epi8(char(0xFF)));
    const __m128i sc = _mm_xor_si128(_mm_or_si128(s, alphaOne), centre), dc = _mm_xor_si128(d, centre);
    const __m128i lo = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, na), _mm_unpacklo_epi8(sc, dc)), bias);
    const __m128i hi = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, na), _mm_unpackhi_epi8(sc, dc)), bias);
    return _mm_packus_epi16(_mm_mulhi_epu16(lo, c257), _mm_mulhi_epu16(hi, c257));
}

// The colour's lanes for ColorOver4Ssse3, as CLanes8's.
struct CLanes4Ssse3 {
    __m128i naRb, naAg, rb, ag;
    explicit CLanes4Ssse3(const CColorBlend& c)
        : naRb(_mm_set1_epi16(int16_t(c.na))), naAg(_mm_set1_epi16(int16_t(c.na << 8))),
          rb(_mm_set1_epi32(int32_t(Centred(c.rb, c.na)))), ag(_mm_set1_epi32(int32_t(Centred(c.ag, c.na))))
    {
    }
};

LUMORB_SSSE3 inline __m128i ColorOver4Ssse3(__m128i d, const CLanes4Ssse3& k)
{
    const __m128i c257 = _mm_set1_epi16(257);
    const __m128i centred = _mm_xor_si128(d, _mm_set1_epi8(char(0x80)));
    const __m128i rb = _mm_mulhi_epu16(_mm_add_epi16(_mm_maddubs_epi16(k.naRb, centred), k.rb), c257);
    const __m128i ag = _mm_mulhi_epu16(_mm_add_epi16(_mm_maddubs_epi16(k.naAg, centred), k.ag), c257);
    return _mm_or_si128(rb, _mm_slli_epi16(ag, 8));
}

LUMORB_SSSE3 void BlendRowSsse3(CColor* dst, const CColor* src, int32_t count)
{
    if (count < 4) {
        BlendShort(dst, src, count);
        return;
    }
    const __m128i lastD = Load4(dst + count - 4), lastS = Load4(src + count - 4);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) Store4(dst + i, Over4Ssse3(Load4(dst + i), Load4(src + i)));
    if (i < count) Store4(dst + count - 4, Over4Ssse3(lastD, lastS));
}

LUMORB_SSSE3 void BlendRowPreparedSsse3(CColor* dst, int32_t count, const CColorBlend& c)
{
    if (count < 4) {
        ColorShort(dst, count, CLanes4(c));
        return;
    }
    const CLanes4Ssse3 k(c);
    const __m128i last = Load4(dst + count - 4);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) Store4(dst + i, ColorOver4Ssse3(Load4(dst + i), k));
    if (i < count) Store4(dst + count - 4, ColorOver4Ssse3(last, k));
}

#undef LUMORB_SSSE3

// The same on eight pixels at a time; rows of 4 to 7 pixels as two
// overlapping 4-pixel blocks, shorter ones as above.
#define LUMORB_AVX2 __attribute__((target("avx2")))

// s over d with each channel's s * a + d * (255 - a) in one byte
// multiply-add: the source's and the destination's bytes interleaved in
// pairs, both ^ 0x80 (signed, minus 128), against (a, 255 - a) as unsigned
// bytes, give v - 128 * 255 in [-32640, 32385], which never saturates;
// adding 32768 makes u = v + 128 modulo 2^16, exact as u <= 65407. The
// source's alpha byte is taken as 255 (see above), its weight a from the
// source as it is. Unpacking works within 128-bit halves: the low
// unpack holds pixels 0-1 of each half and the high one pixels 2-3, and
// the 16-bit pack puts them back in that order.
LUMORB_AVX2 inline __m256i Over8(__m256i d, __m256i s)
{
    const __m256i centre = _mm256_set1_epi8(char(0x80)), c257 = _mm256_set1_epi16(257);
    const __m256i bias = _mm256_set1_epi16(int16_t(32768)), alphaOne = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i alphaBytes = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                                                7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i a = _mm256_shuffle_epi8(s, alphaBytes);  // a in each byte of its pixel
    const __m256i na = _mm256_xor_si256(a, _mm256_set1_epi8(char(0xFF)));
    const __m256i sc = _mm256_xor_si256(_mm256_or_si256(s, alphaOne), centre), dc = _mm256_xor_si256(d, centre);
    const __m256i lo = _mm256_add_epi16(
        _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, na), _mm256_unpacklo_epi8(sc, dc)), bias);
    const __m256i hi = _mm256_add_epi16(
        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, na), _mm256_unpackhi_epi8(sc, dc)), bias);
    return _mm256_packus_epi16(_mm256_mulhi_epu16(lo, c257), _mm256_mulhi_epu16(hi, c257));
}

// The colour's lanes for ColorOver8: the weights na on the blue and red
// bytes (naRb) or on the green and alpha ones (naAg), and the colour's
// shares with 128 na added, each 16-bit lane modulo 2^16.
struct CLanes8 {
    __m256i naRb, naAg, rb, ag;
    LUMORB_AVX2 explicit CLanes8(const CColorBlend& c)
        : naRb(_mm256_set1_epi16(int16_t(c.na))), naAg(_mm256_set1_epi16(int16_t(c.na << 8))),
          rb(_mm256_set1_epi32(int32_t(Centred(c.rb, c.na)))), ag(_mm256_set1_epi32(int32_t(Centred(c.ag, c.na))))
    {
    }
};

// d's channel times na in one byte multiply-add per pair of lanes:
// maddubs multiplies the unsigned weight bytes (na and 0) by the signed
// bytes of d ^ 0x80, that is by d - 128, giving na (d - 128) in
// [-32640, 32385], which fits 16 bits, so it never saturates; the -128 na
// is taken back by the lane constants, and the sum, u = v + 128 <= 65407,
// comes out exact modulo 2^16.
LUMORB_AVX2 inline __m256i ColorOver8(__m256i d, const CLanes8& k)
{
    const __m256i c257 = _mm256_set1_epi16(257);
    const __m256i centred = _mm256_xor_si256(d, _mm256_set1_epi8(char(0x80)));
    const __m256i rb = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_maddubs_epi16(k.naRb, centred), k.rb), c257);
    const __m256i ag = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_maddubs_epi16(k.naAg, centred), k.ag), c257);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

LUMORB_AVX2 inline __m256i Load8(const CColor* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
LUMORB_AVX2 inline void Store8(CColor* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

LUMORB_AVX2 void BlendRowAvx2(CColor* dst, const CColor* src, int32_t count)
{
    if (count < 8) {
        if (count < 4) {
            BlendShort(dst, src, count);
            return;
        }
        const __m128i first = Over4(Load4(dst), Load4(src));
        const __m128i last = Over4(Load4(dst + count - 4), Load4(src + count - 4));
        Store4(dst, first);
        Store4(dst + count - 4, last);
        return;
    }
    const __m256i lastD = Load8(dst + count - 8), lastS = Load8(src + count - 8);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) Store8(dst + i, Over8(Load8(dst + i), Load8(src + i)));
    if (i < count) Store8(dst + count - 8, Over8(lastD, lastS));
}

LUMORB_AVX2 void BlendRowPreparedAvx2(CColor* dst, int32_t count, const CColorBlend& c)
{
    if (count < 8) {
        const CLanes4 k(c);
        if (count < 4) {
            ColorShort(dst, count, k);
            return;
        }
        const __m128i first = ColorOver4(Load4(dst), k), last = ColorOver4(Load4(dst + count - 4), k);
        Store4(dst, first);
        Store4(dst + count - 4, last);
        return;
    }
    const CLanes8 k(c);
    const __m256i last = Load8(dst + count - 8);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) Store8(dst + i, ColorOver8(Load8(dst + i), k));
    if (i < count) Store8(dst + count - 8, ColorOver8(last, k));
}

#undef LUMORB_AVX2

// Sixteen pixels at a time with AVX-512BW; a row's last 1 to 15 pixels are
// loaded and stored under a mask, or for a colour over a row of a vector or
// more, by one overlapping vector (masked moves cost more here).
#define LUMORB_AVX512 __attribute__((target("avx512f,avx512bw")))

// As Over8, in 512 bits.
LUMORB_AVX512 inline __m512i Over16(__m512i d, __m512i s)
{
    const __m512i centre = _mm512_set1_epi8(char(0x80)), c257 = _mm512_set1_epi16(257);
    const __m512i bias = _mm512_set1_epi16(int16_t(32768)), alphaOne = _mm512_set1_epi32(int32_t(0xFF000000u));
    const int64_t first = int64_t(0x0707070703030303u), second = int64_t(0x0F0F0F0F0B0B0B0Bu);
    const __m512i a = _mm512_shuffle_epi8(s, _mm512_set4_epi64(second, first, second, first));
    const __m512i na = _mm512_xor_si512(a, _mm512_set1_epi8(char(0xFF)));
    const __m512i sc = _mm512_xor_si512(_mm512_or_si512(s, alphaOne), centre), dc = _mm512_xor_si512(d, centre);
    const __m512i lo = _mm512_add_epi16(
        _mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, na), _mm512_unpacklo_epi8(sc, dc)), bias);
    const __m512i hi = _mm512_add_epi16(
        _mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, na), _mm512_unpackhi_epi8(sc, dc)), bias);
    return _mm512_packus_epi16(_mm512_mulhi_epu16(lo, c257), _mm512_mulhi_epu16(hi, c257));
}

// As ColorOver8, on the lanes of CLanes8 made 512 bits wide.
LUMORB_AVX512 inline __m512i ColorOver16(__m512i d, __m512i naRb, __m512i naAg, __m512i kRb, __m512i kAg)
{
    const __m512i c257 = _mm512_set1_epi16(257);
    const __m512i centred = _mm512_xor_si512(d, _mm512_set1_epi8(char(0x80)));
    const __m512i rb = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_maddubs_epi16(naRb, centred), kRb), c257);
    const __m512i ag = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_maddubs_epi16(naAg, centred), kAg), c257);
    return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
}

// The first n < 16 lanes.
LUMORB_AVX512 inline __mmask16 FirstLanes(int32_t n) { return __mmask16((1u << n) - 1); }

LUMORB_AVX512 void BlendRowAvx512(CColor* dst, const CColor* src, int32_t count)
{
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(dst + i, Over16(_mm512_loadu_si512(dst + i), _mm512_loadu_si512(src + i)));
    if (i < count) {
        const __mmask16 m = FirstLanes(count - i);
        const __m512i d = _mm512_maskz_loadu_epi32(m, dst + i), s = _mm512_maskz_loadu_epi32(m, src + i);
        _mm512_mask_storeu_epi32(dst + i, m, Over16(d, s));
    }
}

LUMORB_AVX512 void BlendRowPreparedAvx512(CColor* dst, int32_t count, const CColorBlend& c)
{
    const __m512i naRb = _mm512_set1_epi16(int16_t(c.na)), naAg = _mm512_set1_epi16(int16_t(c.na << 8));
    const __m512i kRb = _mm512_set1_epi32(int32_t(Centred(c.rb, c.na)));
    const __m512i kAg = _mm512_set1_epi32(int32_t(Centred(c.ag, c.na)));
    if (count >= 16) {
        // A row of a vector or more ends with one overlapping the loop's
        // last, loaded before the loop stores, as in the AVX2 version.
        const __m512i last = _mm512_loadu_si512(dst + count - 16);
        int32_t i = 0;
        for (; i + 16 <= count; i += 16)
            _mm512_storeu_si512(dst + i, ColorOver16(_mm512_loadu_si512(dst + i), naRb, naAg, kRb, kAg));
        if (i < count) _mm512_storeu_si512(dst + count - 16, ColorOver16(last, naRb, naAg, kRb, kAg));
        return;
    }
    if (count > 0) {
        const __mmask16 m = FirstLanes(count);
        _mm512_mask_storeu_epi32(dst, m, ColorOver16(_mm512_maskz_loadu_epi32(m, dst), naRb, naAg, kRb, kAg));
    }
}

#undef LUMORB_AVX512

// Coverage blends. The source's alpha for a cover c is
// DivRound255(c * color.A()), computed in 16-bit lanes like the channels
// (c * A + 128 <= 65153); it stands in both lanes of its pixel's blue-red
// and green-alpha pairs. With the source's colour fixed, the rest is the
// row blend's arithmetic. Rows shorter than a vector take two overlapping
// narrower moves, as the row blends do (both blended from the pixels as
// they were, so the pixels both hold are stored twice the same), straight
// from and to the row: a buffer written pixel by pixel and read as one
// vector would stall the load behind the stores. A longer row's last
// partial vector overlaps the one before it, with the covers of the
// pixels already done taken as 0, which leaves them as they are.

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

// Rows of 1 to 3 pixels: the first two and the last two in one vector.
inline void CoverShortSse2(CColor* dst, const uint8_t* cover, int32_t count, const CCoverSse2& k)
{
    if (count >= 2) {
        const uint32_t c = uint32_t(cover[0]) | uint32_t(cover[1]) << 8 | uint32_t(cover[count - 2]) << 16 |
                           uint32_t(cover[count - 1]) << 24;
        const __m128i r = CoverBlendSse2(_mm_unpacklo_epi64(Load2(dst), Load2(dst + count - 2)), c, k);
        Store2(dst, r);
        Store2(dst + count - 2, _mm_unpackhi_epi64(r, r));
    } else if (count == 1) {
        Store1(dst, CoverBlendSse2(Load1(dst), cover[0], k));
    }
}

void BlendCoverageRowSse2(CColor* dst, const uint8_t* cover, int32_t count, const CCoverSse2& k)
{
    if (count < 4) {
        CoverShortSse2(dst, cover, count, k);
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
        if (count < 4) {
            // The same lanes as SSE2's, the low half of each.
            const CCoverSse2 k4{_mm256_castsi256_si128(k.sRb), _mm256_castsi256_si128(k.sAg),
                                _mm256_castsi256_si128(k.alpha)};
            CoverShortSse2(dst, cover, count, k4);
            return;
        }
        // The first four and the last four.
        const uint64_t c = Load32(cover) | uint64_t(Load32(cover + count - 4)) << 32;
        const __m256i r = CoverBlendAvx2(_mm256_set_m128i(Load4(dst + count - 4), Load4(dst)), c, k);
        Store4(dst, _mm256_castsi256_si128(r));
        Store4(dst + count - 4, _mm256_extracti128_si256(r, 1));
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

// The portable version is listed last, so that the tests check it here
// too; it is never the one in use.
struct CKernelList {
    std::array<CBlendRowKernel, 5> kernels;
    size_t count;
};

CKernelList Available()
{
    constexpr CBlendRowKernel portable{"portable", BlendRowPortable, BlendRowColorWith<BlendRowPreparedPortable>,
                                       BlendRowPreparedPortable, BlendCoveragePortable};
    constexpr CBlendRowKernel sse2{"sse2", BlendRowSse2, BlendRowColorWith<BlendRowPreparedSse2>,
                                   BlendRowPreparedSse2, BlendCoverageSse2};
    constexpr CBlendRowKernel ssse3{"ssse3", BlendRowSsse3, BlendRowColorWith<BlendRowPreparedSsse3>,
                                    BlendRowPreparedSsse3, BlendCoverageSse2};
    constexpr CBlendRowKernel avx2{"avx2", BlendRowAvx2, BlendRowColorWith<BlendRowPreparedAvx2>,
                                   BlendRowPreparedAvx2, BlendCoverageAvx2};
    constexpr CBlendRowKernel avx512{"avx512", BlendRowAvx512, BlendRowColorWith<BlendRowPreparedAvx512>,
                                     BlendRowPreparedAvx512, BlendCoverageAvx2};
    const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        return {{avx512, avx2, ssse3, sse2, portable}, 5};
    if (hasAvx2) return {{avx2, ssse3, sse2, portable, portable}, 4};
    if (__builtin_cpu_supports("ssse3")) return {{ssse3, sse2, portable, portable, portable}, 3};
    return {{sse2, portable, portable, portable, portable}, 2};
}

#else

// Elsewhere the portable version alone.
struct CKernelList {
    std::array<CBlendRowKernel, 1> kernels;
    size_t count;
};

CKernelList Available()
{
    return {{CBlendRowKernel{"portable", BlendRowPortable, BlendRowColorWith<BlendRowPreparedPortable>,
                             BlendRowPreparedPortable, BlendCoveragePortable}},
            1};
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

CColorBlend PrepareColorBlend(CColor color, const CBlendRowKernel& kernel)
{
    CColorBlend prepared = Lanes(color);
    prepared.blend = kernel.blendRowPrepared;
    return prepared;
}

CColorBlend PrepareColorBlend(CColor color) { return PrepareColorBlend(color, BlendRowKernels().front()); }

void BlendCoverage(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover, ptrdiff_t coverStride, int32_t width,
                   int32_t height, CColor color)
{
    BlendRowKernels().front().blendCoverage(dst, dstStride, cover, coverStride, width, height, color);
}
