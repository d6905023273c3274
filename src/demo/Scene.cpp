#include "demo/Scene.h"

#include "demo/FieldKernel.h"
#include "platform/CScreen.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

CBall* SetUpScene()
{
    std::srand(unsigned(std::time(nullptr)));
    return new CBall[kBallCount];
}

void ReleaseScene(CBall* balls)
{
    delete[] balls;
}

// long double is the x87 format (64-bit significand) on x86-64 and IEEE
// binary128 (113 bits) on aarch64; both give the same picture, since for
// balls as CBall makes them (whole positions, whole strengths from 2000 to
// 7999), after each ball both hold the float nearest the exact S + s / L (S
// the float sum so far, s the strength, L the float length; L = 0 gives +inf
// in both):
// - L: d's squared length is a whole number below 2^20, exact in both; its
//   root rounded to 64 or 113 bits and then to 24 is the float nearest the
//   root, as for a square root such a double rounding is harmless when the
//   first precision is at least 2 * 24 + 2.
// - S + s / L >= 2000 / 848 > 2, so the 24-bit rounding midpoints m near it
//   are multiples of 2^-23, as S is (0 or above 2). With L in [2^e, 2^(e+1))
//   a multiple of 2^(e-23), S + s / L - m = ((S - m) L + s) / L is either 0
//   or at least 2^(e-46) / L > 2^-47 away from 0. The quotient's and the
//   sum's roundings move the sum by little more than 2^-63 of it (with 64
//   bits), less than 2^-54 for sums below 256: never onto or across a
//   midpoint. On a midpoint s / L = m - S has fewer than 32 bits, nothing
//   rounds, and both round m to even. Sums of 256 or more are white in both
//   and only grow.
uint8_t ShadePixel(const CBall* balls, int32_t c, int32_t r)
{
    const CVector2 p{float(c), float(r)};
    float sum = 0.0f;
    for (int i = 0; i < kBallCount; ++i) {
        const float length = (p - balls[i].position).Length();
        const long double contribution = static_cast<long double>(balls[i].strength) / length;
        sum = float(sum + contribution);
    }
    return sum > 255.0f ? 255 : uint8_t(sum);
}

// With sum, s and L the floats of a step, X = sum + s / L exactly (L > 0):
// the quotient and the sum rounded to double put t within 2^-53 (s / L) +
// 2^-53 (sum + q) < 2^-51.9 t of X. Then t - e and t + e, with e = 2^-50 t
// (exact) and each rounded to double (2^-53 t at most), still lie below and
// above X. Rounding to float is monotonic, so when both ends round to the
// same float, X does too, and that float is the step's exact result (see
// ShadePixel). A midpoint X always lies strictly between two floats' ends,
// so it is never decided here. A ball on the pixel gives t = +inf and
// t - e = NaN, which equals nothing. dx and dy are whole numbers, exact in
// double, and so is their squared length; its root rounded to 53 bits and
// then to 24 is Length's L, as 53 >= 2 * 24 + 2.
uint8_t ShadePixelInDouble(const CBall* balls, int32_t c, int32_t r)
{
    float sum = 0.0f;
    for (int i = 0; i < kBallCount; ++i) {
        const double dx = double(c) - balls[i].position.x;
        const double dy = double(r) - balls[i].position.y;
        const float length = float(std::sqrt(dx * dx + dy * dy));
        const double t = double(sum) + double(balls[i].strength) / length;
        const double e = t * 0x1p-50;
        const float lo = float(t - e);
        if (lo != float(t + e)) return ShadePixel(balls, c, r);
        sum = lo;
    }
    return sum > 255.0f ? 255 : uint8_t(sum);
}

void ExactFieldPass(const CBall* balls)
{
    for (int32_t r = 0; r < kFieldHeight; ++r) {
        for (int32_t c = 0; c < kFieldWidth; ++c) {
            const uint8_t v = ShadePixel(balls, c, r);
            screen.SetPixel(c, r, CColor(v, v, v, 255));
        }
    }
}

int32_t FieldPass(const CBall* balls)
{
    uint32_t row[kFieldWidth];
    int32_t exact = 0;
    for (int32_t r = 0; r < kFieldHeight; ++r) {
        exact += ShadeFieldRow(balls, r, row);
        for (int32_t c = 0; c < kFieldWidth; ++c) screen.SetPixel(c, r, CColor(row[c]));
    }
    return exact;
}
