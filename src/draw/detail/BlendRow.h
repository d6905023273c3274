#pragma once

// Internal to the framework: the Alpha blend over whole rows, vectorised,
// with exactly the results of BlendOver (Blend.h) pixel by pixel.

#include "../CColor.h"

#include <cstdint>
#include <span>

// dst[i] = BlendOver(dst[i], src[i]) for 0 <= i < count. dst and src are
// the same row or do not overlap.
void BlendRow(CColor* dst, const CColor* src, int32_t count);

// dst[i] = BlendOver(dst[i], color) for 0 <= i < count.
void BlendRowColor(CColor* dst, int32_t count, CColor color);

// One compiled version of the two row blends. On x86-64 there is one per
// instruction set (SSE2, AVX2), of which the newest the processor runs is
// used; elsewhere a single portable one.
struct CBlendRowKernel {
    const char* name;
    void (*blendRow)(CColor* dst, const CColor* src, int32_t count);
    void (*blendRowColor)(CColor* dst, int32_t count, CColor color);
};

// Every version compiled in that this processor runs, the one BlendRow and
// BlendRowColor use first: the tests check each of them.
std::span<const CBlendRowKernel> BlendRowKernels();
