// The field pass, vectorised across the columns of a row with Highway and
// compiled once per instruction set; see FieldKernel.h.

// Also compile the plain scalar version on x86-64, so that it can be forced
// and compared with the others.
#ifndef HWY_COMPILE_ALL_ATTAINABLE
#define HWY_COMPILE_ALL_ATTAINABLE
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "demo/FieldKernel.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "demo/FieldKernel.h"
#include "demo/Scene.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace lumorb::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One ball's contribution s / sqrt(d2), for whole d2 from 0 to 717602.
//
// On x86's vector instruction sets: the processor's reciprocal square root
// estimate y0 = (1 + e) / sqrt(d2), |e| <= E = 1.5 * 2^-12 (rsqrtps; the
// AVX-512 rsqrt14ps is within 2^-14), refined by one Newton step written as
// y1 = y0 (3 - d2 y0 y0) = 2 (1 - 1.5 e^2 - 0.5 e^3) / sqrt(d2) in exact
// arithmetic, and multiplied by s / 2, which is exact and formed once a row
// (the usual form's factor 1/2 moved into the strength). With its four
// single-precision roundings y1 is within 1.5 E^2 + 3.001 u = 6.38 u of
// 2 / sqrt(d2), and (s / 2) y1 within 7.39 u of s / sqrt(d2) (u = 2^-24).
// d2 = 0 becomes 0.25, which keeps inf * 0 out of the Newton step and still
// gives 2 s >= 4000, white like the exact +inf.
// Elsewhere (plain scalar code, other processors, whose estimates are much
// coarser) the single-precision root and quotient: the root is exactly
// Length's L, as d2 is exact in long double and its root is rounded to a
// 64-bit significand (113 on aarch64), then to 24 bits, and for a square
// root that double rounding equals a single one because 64 >= 2 * 24 + 2;
// the quotient is within u of s / L, so within 2.001 u of s / sqrt(d2).
// aarch64's vector square root and division (NEON and SVE alike) are the
// correctly rounded IEEE operations, as the scalar ones are.
#if HWY_ARCH_X86 && HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
constexpr float kStrengthScale = 0.5f;
template <class D, class V>
HWY_INLINE V Contribution(D df, V d2, V halfStrength)
{
    const V x = hn::Max(d2, hn::Set(df, 0.25f));
    const V y0 = hn::ApproximateReciprocalSqrt(x);
    const V y1 = hn::Mul(y0, hn::Sub(hn::Set(df, 3.0f), hn::Mul(hn::Mul(x, y0), y0)));
    return hn::Mul(halfStrength, y1);
}
#else
constexpr float kStrengthScale = 1.0f;
template <class D, class V>
HWY_INLINE V Contribution(D /* df */, V d2, V strength)
{
    return hn::Div(strength, hn::Sqrt(d2));  // +inf for a ball on the pixel
}
#endif

// How far the fast sum A may lie from the exact one S, relative to A.
//
// Take F = sum of s / sqrt(d2), the true field. Every rounding is relative
// and every term positive, so each term of a sum carries the product of the
// roundings it went through and the sum's error is at most the worst term's.
// - Exact sum S: L rounded to single (u), the long double quotient (2^-64;
//   2^-113 on aarch64), then at most six additions, each rounded to long
//   double and then to single (u + 2^-63 together): |S - F| <= 7.01 u F.
// - Fast sum A: a contribution within 7.39 u (see Contribution) and at most
//   six single-precision additions (u each): |A - F| <= 13.41 u F.
// Hence |S - A| <= 20.42 u F <= 20.43 u A. The interval test below rounds
// lo = A - A k and hi = A + A k once more (half an ulp of A, at most u A),
// so it holds whenever k (1 - u) - u >= 20.43 u, that is k >= 21.44 u.
// The compiler fusing a multiply with an add would only drop roundings.
constexpr float kUnitRoundoff = 1.0f / 16777216.0f;  // 2^-24
constexpr float kDerivedBound = 21.44f;               // in units of kUnitRoundoff
constexpr float kSafetyMargin = 1.5f;
constexpr float kRelativeBound = kDerivedBound * kSafetyMargin * kUnitRoundoff;

int32_t ShadeFieldRowImpl(const CBall* balls, int32_t r, uint32_t* argb)
{
    // At most 64 lanes, so that one vector always fits in a row.
    const hn::CappedTag<float, 64> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const int32_t lanes = int32_t(hn::Lanes(df));

    // Per-row invariants. dx, dy and the squares are whole numbers below
    // 2^24 (|dx|, |dy| <= 599, d2 <= 717602), so every step of d2 is exact
    // in single precision, fused or not, and dy^2 can be formed once a row.
    float ballX[kBallCount];
    float dy2[kBallCount];
    float strength[kBallCount];
    for (int k = 0; k < kBallCount; ++k) {
        const float dy = float(r) - balls[k].position.y;
        ballX[k] = balls[k].position.x;
        dy2[k] = dy * dy;
        strength[k] = balls[k].strength * kStrengthScale;  // exact: a power of 2
    }

    // The field sum over the balls, in array order, at columns c to
    // c + lanes - 1.
    const auto fieldSum = [&](int32_t c) HWY_ATTR {
        const auto x = hn::Iota(df, float(c));
        auto sum = hn::Zero(df);
        for (int k = 0; k < kBallCount; ++k) {
            const auto dx = hn::Sub(x, hn::Set(df, ballX[k]));
            const auto d2 = hn::Add(hn::Mul(dx, dx), hn::Set(df, dy2[k]));
            sum = hn::Add(sum, Contribution(df, d2, hn::Set(df, strength[k])));
        }
        return sum;
    };

    // Writes the grey levels of columns c to c + lanes - 1 from their field
    // sums; returns how many of those from column first on needed ShadePixel.
    const auto shade = [&](int32_t c, int32_t first, decltype(hn::Zero(df)) sum) HWY_ATTR {
        // S lies in [lo, hi]. Every sum of 256 or more is white (S >= 256
        // (1 - k) > 255), so clamp there: it keeps +inf out of lo and hi.
        const auto a = hn::Min(sum, hn::Set(df, 256.0f));
        const auto margin = hn::Mul(a, hn::Set(df, kRelativeBound));
        // Truncation is floor here (a >= 0) and monotonic, so both ends
        // truncating to the same whole number decide S's grey level; so does
        // lo >= 255 (then S >= 255 is white; S == 255 exactly included).
        const auto lo = hn::ConvertTo(di, hn::Sub(a, margin));
        const auto hi = hn::ConvertTo(di, hn::Add(a, margin));
        const auto grey = hn::Min(lo, hn::Set(di, 255));
        const auto decided = hn::Or(hn::Eq(lo, hi), hn::Gt(lo, hn::Set(di, 254)));

        const auto g = hn::BitCast(du, grey);
        const auto packed = hn::Or(hn::Or(hn::Set(du, 0xFF000000u), g),
                                   hn::Or(hn::ShiftLeft<8>(g), hn::ShiftLeft<16>(g)));
        hn::StoreU(packed, du, argb + c);

        int32_t exact = 0;
        if (!hn::AllTrue(di, decided)) {
            int32_t flags[64];
            hn::StoreU(hn::VecFromMask(di, decided), di, flags);
            for (int32_t i = 0; i < lanes; ++i) {
                if (flags[i] != 0) continue;
                const uint8_t v = ShadePixel(balls, c + i, r);
                argb[c + i] = 0xFF000000u | uint32_t(v) * 0x010101u;
                // Columns an earlier vector did are fixed again, not recounted.
                if (c + i >= first) ++exact;
            }
        }
        return exact;
    };

    // Two vectors at a time, so that the processor can overlap their long
    // chains of dependent steps. A vector that would cross the row's end
    // ends there instead and redoes a few columns.
    int32_t exact = 0;
    for (int32_t start = 0; start < kFieldWidth; start += 2 * lanes) {
        const int32_t c0 = std::min(start, kFieldWidth - lanes);
        const int32_t c1 = std::min(start + lanes, kFieldWidth - lanes);
        const auto sum0 = fieldSum(c0);
        const auto sum1 = fieldSum(c1);
        exact += shade(c0, start, sum0);
        exact += shade(c1, start + lanes, sum1);
    }
    return exact;
}

int64_t ActiveTargetImpl()
{
    return HWY_TARGET;
}

}  // namespace lumorb::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lumorb {
HWY_EXPORT(ShadeFieldRowImpl);
HWY_EXPORT(ActiveTargetImpl);
}  // namespace lumorb

int32_t ShadeFieldRow(const CBall* balls, int32_t r, uint32_t* argb)
{
    return HWY_DYNAMIC_DISPATCH(lumorb::ShadeFieldRowImpl)(balls, r, argb);
}

std::vector<int64_t> FieldKernelTargets()
{
    // Highway lists the lowest bit (the best target) first.
    return hwy::SupportedAndGeneratedTargets();
}

const char* FieldKernelTargetName(int64_t target)
{
    return hwy::TargetName(target);
}

int64_t FieldKernelActiveTarget()
{
    return HWY_DYNAMIC_DISPATCH(lumorb::ActiveTargetImpl)();
}

void ForceFieldKernelTarget(int64_t target)
{
    hwy::SetSupportedTargetsForTest(target);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}
#endif  // HWY_ONCE
