#pragma once

// Internal to the framework: the Alpha blend over whole rows, vectorised,
// with exactly the results of BlendOver (Blend.h) pixel by pixel.

#include "../CColor.h"

#include <cstddef>
#include <cstdint>
#include <span>

// dst[i] = BlendOver(dst[i], src[i]) for 0 <= i < count. dst and src are
// the same row or do not overlap.
void BlendRow(CColor* dst, const CColor* src, int32_t count);

// dst[i] = BlendOver(dst[i], color) for 0 <= i < count.
void BlendRowColor(CColor* dst, int32_t count, CColor color);

// One colour's Alpha blend made ready once for many rows: the row loop of
// one kernel and the colour's share of each 16-bit lane, so that a drawing
// call resolves the kernel and multiplies the colour once, not per span.
// (*this)(dst, count) does dst[i] = BlendOver(dst[i], color) for
// 0 <= i < count, any count >= 0.
struct CColorBlend {
    void (*blend)(CColor* dst, int32_t count, const CColorBlend& prepared);
    uint32_t rb;  // (r * a + 128) << 16 | (b * a + 128)
    uint32_t ag;  // (255 * a + 128) << 16 | (g * a + 128)
    uint32_t na;  // 255 - a
    void operator()(CColor* dst, int32_t count) const { blend(dst, count, *this); }
};

// Blends color through a coverage mask onto a width x height block: for
// 0 <= x < width, 0 <= y < height, with c = cover[y * coverStride + x] and
// p = dst[y * dstStride + x],
//   p = BlendOver(p, color with alpha DivRound255(c * color.A())),
// so c = 0 leaves p as it was and c = 255 blends color itself. Strides
// count elements (pixels, bytes); width, height < 1 do nothing. Only the
// block's pixels are read and written, and only its cover bytes read.
void BlendCoverage(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover, ptrdiff_t coverStride, int32_t width,
                   int32_t height, CColor color);

// One compiled version of the row blends. On x86-64 there is one per
// instruction set (SSE2, SSSE3, AVX2, AVX-512BW; SSSE3's coverage blend is
// SSE2's and AVX-512BW's is AVX2's),
// of which the newest the processor runs is used, and the portable version,
// listed last; elsewhere the portable one alone.
struct CBlendRowKernel {
    const char* name;
    void (*blendRow)(CColor* dst, const CColor* src, int32_t count);
    void (*blendRowColor)(CColor* dst, int32_t count, CColor color);
    void (*blendRowPrepared)(CColor* dst, int32_t count, const CColorBlend& prepared);
    void (*blendCoverage)(CColor* dst, ptrdiff_t dstStride, const uint8_t* cover, ptrdiff_t coverStride,
                          int32_t width, int32_t height, CColor color);
};

// Every version compiled in that this processor runs, the one BlendRow and
// BlendRowColor and BlendCoverage use first: the tests check each of them.
std::span<const CBlendRowKernel> BlendRowKernels();

// color's blend made ready for kernel's row loop, or for the one in use.
CColorBlend PrepareColorBlend(CColor color, const CBlendRowKernel& kernel);
CColorBlend PrepareColorBlend(CColor color);
