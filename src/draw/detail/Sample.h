#pragma once

// Internal to the framework: the samplers of BlitTransformed (Transform.h),
// a row of samples at a time.

#include "../CColor.h"

#include <cstdint>
#include <span>

// The part of the image a transformed blit reads: its first pixel, the
// image's row length, and the part's width and height.
struct CSourcePart {
    const CColor* base;
    int64_t stride;
    int64_t w;
    int64_t h;
};

// count samples of part at (u + k * du, v + k * dv), k = 0 .. count - 1, in
// 16.16 fixed point, into out, exactly as Transform.h states:
// - nearest: every point must lie in the part (0 <= U < w * 65536, and
//   the same for V with h);
// - bilinear: every point must lie within half a pixel of it.
using SampleRow = void (*)(const CSourcePart& part, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count,
                           CColor* out);

// One compiled version of the two samplers.
struct CSampleKernel {
    const char* name;
    SampleRow nearest;
    SampleRow bilinear;
};

// Every version compiled in that this processor runs, the one
// BlitTransformed uses first (on x86-64 with AVX2 a vectorised one, and
// always the plain one): the tests check each of them.
std::span<const CSampleKernel> SampleKernels();
