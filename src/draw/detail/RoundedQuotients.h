#pragma once

// Internal to the framework: the exact rounded quotients of the AVX2
// bilinear sampler (Sample.cpp), in a header so that the tests run them
// directly. x86-64 only; the caller must have checked for AVX2.

#include <immintrin.h>

// Mix's quotients in vectors: for each 32-bit lane, the channel sum
// 0 <= sum <= 255 * s over the alpha sum 1 <= s <= 255 * 65536, rounded
// with halves up, floor((2 sum + s) / (2 s)), exactly. A float estimate
// first: sum (split in 16-bit halves so that the conversions are exact)
// times the correctly rounded 1 / s (s < 2^24 converts exactly), plus
// 1/2, is within 4 * 2^-24 * 256.5 < 2^-13 of sum / s + 1/2 (three
// roundings of relative error 2^-24 and the add's), so truncated it is the
// quotient q or q +- 1. Then one exact correction in integers: with
// t = 2 (sum - s q0) + s, q0 is q when 0 <= t < 2 s, q + 1 when t < 0 and
// q - 1 when t >= 2 s; |t| < 4 s < 2^27, so the wrap-around of s q0 in
// 32 bits cancels. The tests check it at every divisor.
__attribute__((target("avx2"))) inline __m256i RoundedQuotients(__m256i sum, __m256i s)
{
    const __m256i halfMask = _mm256_set1_epi32(0xFFFF);
    const __m256 high = _mm256_cvtepi32_ps(_mm256_srli_epi32(sum, 16));
    const __m256 low = _mm256_cvtepi32_ps(_mm256_and_si256(sum, halfMask));
    const __m256 sumF = _mm256_add_ps(_mm256_mul_ps(high, _mm256_set1_ps(65536.0f)), low);
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(s));
    const __m256i q0 = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(sumF, inverse), _mm256_set1_ps(0.5f)));
    const __m256i r = _mm256_sub_epi32(sum, _mm256_mullo_epi32(s, q0));
    const __m256i t = _mm256_add_epi32(_mm256_add_epi32(r, r), s);
    const __m256i twoS = _mm256_add_epi32(s, s);
    const __m256i over = _mm256_cmpgt_epi32(_mm256_setzero_si256(), t);                // -1 where q0 = q + 1
    const __m256i under = _mm256_cmpgt_epi32(t, _mm256_sub_epi32(twoS, _mm256_set1_epi32(1)));  // -1 where q0 = q - 1
    return _mm256_sub_epi32(_mm256_add_epi32(q0, over), under);
}

