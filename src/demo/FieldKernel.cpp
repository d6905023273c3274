// The field pass, vectorised across the columns of a row with Highway and
// compiled once per instruction set; see FieldKernel.h.
//
// Only Highway's headers are used, not its library: the library runs code
// when it is loaded (a timer calibration that valgrind cannot execute on
// some processors) and costs milliseconds at every start. So this file
// picks the instruction set itself instead of through HWY_EXPORT and
// HWY_DYNAMIC_DISPATCH, and nothing here may call into libhwy.

// On x86-64, compile every set Highway can target, the plain scalar one
// included, so that each can be chosen at run time, forced and compared.
#ifndef HWY_COMPILE_ALL_ATTAINABLE
#define HWY_COMPILE_ALL_ATTAINABLE
#endif
// Leave F16C out of the AVX2 and AVX-512 versions: the kernel converts no
// half floats, and clang's __builtin_cpu_supports cannot test for it, so
// with it each version would need a feature the program cannot check.
#ifndef HWY_DISABLE_F16C
#define HWY_DISABLE_F16C
#endif
// Elsewhere only what the compiler's baseline already allows, plus the
// scalar fallback: no version needs a run-time test (on aarch64 the
// baseline includes NEON, which every such processor has).
#if !defined(__x86_64__) && !defined(__i386__) && !defined(HWY_DISABLED_TARGETS)
#define HWY_DISABLED_TARGETS (~HWY_BASELINE_TARGETS)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "demo/FieldKernel.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "demo/FieldKernel.h"
#include "demo/Scene.h"

#include <algorithm>
#include <iterator>
#include <string_view>

HWY_BEFORE_NAMESPACE();
namespace lumorb::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Two balls' contributions sa / sqrt(d2a) + sb / sqrt(d2b) added to a sum,
// for whole d2a and d2b from 0 to 717602; kFastSumBound bounds the error.
//
// On x86's vector instruction sets each ball on its own: the processor's
// reciprocal square root estimate y0 = (1 + e) / sqrt(d2), |e| <= E =
// 1.5 * 2^-12 (rsqrtps; the AVX-512 rsqrt14ps is within 2^-14), refined by
// one Newton step written as y1 = y0 (3 - d2 y0 y0) = 2 (1 - 1.5 e^2 -
// 0.5 e^3) / sqrt(d2) in exact arithmetic, and multiplied by s / 2, which is
// exact and formed once a row (the usual form's factor 1/2 moved into the
// strength). With its four single-precision roundings y1 is within
// 1.5 E^2 + 3.001 u = 6.38 u of 2 / sqrt(d2), and (s / 2) y1 within 7.39 u
// of s / sqrt(d2) (u = 2^-24); the two additions add u each.
// d2 = 0 becomes 0.25, which keeps inf * 0 out of the Newton step and still
// gives 2 s >= 4000, white like the exact +inf.
//
// Elsewhere (plain scalar code, WebAssembly, other processors, whose
// estimates are much coarser) the single-precision roots La and Lb, and one
// division for both balls: (sa Lb + sb La) / (La Lb). Division and square
// root share one slow unit, so this does 3 of its operations where two
// quotients would do 4. Each root is exactly Length's L: d2 is exact in long
// double and its root is rounded to a 64-bit significand (113 on aarch64),
// then to 24 bits, and for a square root that double rounding equals a
// single one because 64 >= 2 * 24 + 2. La = sqrt(d2a) (1 + da), and so on;
// with the roundings of the two products, the sum, the denominator and the
// quotient the result is
//   [sa / La (1 + p) + sb / Lb (1 + q)] (1 + r) (1 + t) / (1 + v),
// since Lb cancels from the first term and La from the second: each term is
// within (1 + u)^3 / (1 - u)^2 - 1 < 5.001 u of sa / sqrt(d2a) (resp. b),
// and the addition to the sum adds u. d2a = 0 becomes 0.25 so that 0 / 0
// cannot arise when both balls sit on the pixel; a ball alone on it gives
// +inf, a sum of 2 sa >= 4000 otherwise: white, like the exact +inf.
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
template <class D, class V>
HWY_INLINE V AddPair(D df, V sum, V d2a, V d2b, V halfA, V halfB)
{
    return hn::Add(hn::Add(sum, Contribution(df, d2a, halfA)), Contribution(df, d2b, halfB));
}
// Each term: 7.39 u, then at most six additions (u each).
constexpr float kFastSumBound = 13.41f;
#else
constexpr float kStrengthScale = 1.0f;
template <class D, class V>
HWY_INLINE V AddPair(D df, V sum, V d2a, V d2b, V sa, V sb)
{
    const V la = hn::Sqrt(hn::Max(d2a, hn::Set(df, 0.25f)));
    const V lb = hn::Sqrt(d2b);
    const V numerator = hn::Add(hn::Mul(sa, lb), hn::Mul(sb, la));
    return hn::Add(sum, hn::Div(numerator, hn::Mul(la, lb)));
}
// Each term: 5.001 u, then at most two additions that round (the first
// pair is added to zero).
constexpr float kFastSumBound = 7.01f;
#endif

// How far the fast sum A may lie from the exact one S, relative to A.
//
// Take F = sum of s / sqrt(d2), the true field. Every rounding is relative
// and every term positive, so each term of a sum carries the product of the
// roundings it went through and the sum's error is at most the worst term's.
// - Exact sum S: L rounded to single (u), the long double quotient (2^-64;
//   2^-113 on aarch64), then at most six additions, each rounded to long
//   double and then to single (u + 2^-63 together): |S - F| <= 7.01 u F.
// - Fast sum A: |A - F| <= B u F, B = kFastSumBound (see AddPair).
// Hence |S - A| <= (7.01 + B) u F <= (7.02 + B) u A. The interval test below
// rounds lo = A - A k and hi = A + A k once more (half an ulp of A, at most
// u A), so it holds whenever k (1 - u) - u >= (7.02 + B) u, that is
// k >= (8.03 + B) u: 21.44 u on x86, 15.04 u elsewhere.
// The compiler fusing a multiply with an add would only drop roundings.
constexpr float kUnitRoundoff = 1.0f / 16777216.0f;  // 2^-24
constexpr float kDerivedBound = 8.03f + kFastSumBound;  // in units of kUnitRoundoff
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
    // c + lanes - 1. The columns are made as integers and converted as a
    // vector: converting c alone writes part of a vector register, and
    // WebAssembly engines (V8) then make each vector wait for the last one,
    // which more than doubled the pass's time in the browser.
    const auto iota = hn::Iota(di, 0);
    const auto fieldSum = [&](int32_t c) HWY_ATTR {
        const auto x = hn::ConvertTo(df, hn::Add(iota, hn::Set(di, c)));
        const auto squaredDistance = [&](int k) HWY_ATTR {
            const auto dx = hn::Sub(x, hn::Set(df, ballX[k]));
            return hn::Add(hn::Mul(dx, dx), hn::Set(df, dy2[k]));
        };
        static_assert(kBallCount % 2 == 0, "balls are added in pairs");
        auto sum = hn::Zero(df);
        for (int k = 0; k < kBallCount; k += 2) {
            sum = AddPair(df, sum, squaredDistance(k), squaredDistance(k + 1),
                          hn::Set(df, strength[k]), hn::Set(df, strength[k + 1]));
        }
        return sum;
    };

    // Writes the grey levels of columns c to c + lanes - 1 from their field
    // sums; returns how many of those from column first on needed
    // ShadePixelInDouble.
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
                const uint8_t v = ShadePixelInDouble(balls, c + i, r);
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

#if HWY_ARCH_X86 && defined(HWY_TARGET_STR)
// The processor features this version is compiled for.
constexpr std::string_view kFeatures = HWY_TARGET_STR;
#endif

}  // namespace lumorb::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lumorb {
namespace {

struct Version {
    int64_t target;  // Highway's bit for the instruction set
    int32_t (*shadeRow)(const CBall*, int32_t, uint32_t*);
    int64_t (*activeTarget)();
};

#define LUMORB_VERSION(target, ns) {target, &ns::ShadeFieldRowImpl, &ns::ActiveTargetImpl}

// Every version compiled, best first (Highway numbers the sets so that a
// lower bit is a better set).
constexpr Version kVersions[] = {
#if HWY_ARCH_X86
#if HWY_TARGETS & HWY_AVX3
    LUMORB_VERSION(HWY_AVX3, N_AVX3),
#endif
#if HWY_TARGETS & HWY_AVX2
    LUMORB_VERSION(HWY_AVX2, N_AVX2),
#endif
#if HWY_TARGETS & HWY_SSE4
    LUMORB_VERSION(HWY_SSE4, N_SSE4),
#endif
#if HWY_TARGETS & HWY_SSSE3
    LUMORB_VERSION(HWY_SSSE3, N_SSSE3),
#endif
#elif HWY_STATIC_TARGET != HWY_EMU128 && HWY_STATIC_TARGET != HWY_SCALAR
    {HWY_STATIC_TARGET, &HWY_STATIC_DISPATCH(ShadeFieldRowImpl),
     &HWY_STATIC_DISPATCH(ActiveTargetImpl)},
#endif
// The scalar fallback: EMU128, or SCALAR where the compiler miscompiles
// EMU128 (GCC before 12.3).
#if HWY_TARGETS & HWY_EMU128
    LUMORB_VERSION(HWY_EMU128, N_EMU128),
#else
    LUMORB_VERSION(HWY_SCALAR, N_SCALAR),
#endif
};
#undef LUMORB_VERSION

constexpr int kVersionCount = int(std::size(kVersions));

#if HWY_ARCH_X86
// BestRunnableTarget tests for exactly the features in Highway's attribute
// string of each version; a Highway whose versions need others must not
// compile unnoticed.
#if HWY_TARGETS & HWY_SSSE3
static_assert(N_SSSE3::kFeatures == "sse2,ssse3");
#endif
#if HWY_TARGETS & HWY_SSE4
static_assert(N_SSE4::kFeatures == "sse2,ssse3,sse4.1,sse4.2,pclmul,aes");
#endif
#if HWY_TARGETS & HWY_AVX2
static_assert(N_AVX2::kFeatures == "sse2,ssse3,sse4.1,sse4.2,pclmul,aes,avx,avx2,bmi,bmi2,fma");
#endif
#if HWY_TARGETS & HWY_AVX3
static_assert(N_AVX3::kFeatures == "sse2,ssse3,sse4.1,sse4.2,pclmul,aes,avx,avx2,bmi,bmi2,fma,"
                                   "avx512f,avx512vl,avx512dq,avx512bw");
#endif

// The best set this processor runs. Each set's features include those of
// the set below it. With GCC and with clang, __builtin_cpu_supports reads
// the table libgcc's __cpu_indicator_init fills at start-up, which reports
// AVX and AVX-512 features only when the operating system saves the wider
// registers too (OSXSAVE, then XGETBV: XCR0 holds the YMM state bits, and
// for AVX-512 the opmask and ZMM ones as well), so no separate test is needed.
int64_t BestRunnableTarget()
{
    __builtin_cpu_init();  // a no-op once the run-time library has run it
    if (!(__builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3")))
        return kVersions[kVersionCount - 1].target;
    if (!(__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
          __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes")))
        return HWY_SSSE3;
    if (!(__builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
          __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
          __builtin_cpu_supports("fma")))
        return HWY_SSE4;
    if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
          __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")))
        return HWY_AVX2;
    return HWY_AVX3;
}
#else
// Every version here runs on any processor the build runs on.
int64_t BestRunnableTarget()
{
    return kVersions[0].target;
}
#endif

// The first of kVersions this machine runs; every later one runs too.
int FirstRunnable()
{
    const int64_t best = BestRunnableTarget();
    int i = 0;
    while (kVersions[i].target < best) ++i;
    return i;
}

// Which version ShadeFieldRow uses, or -1 before the first use; a forced
// one, or -1 when none is.
constinit int active = -1;
constinit int forced = -1;

int Active()
{
    if (active < 0) active = forced >= 0 ? forced : FirstRunnable();
    return active;
}

}  // namespace
}  // namespace lumorb

int32_t ShadeFieldRow(const CBall* balls, int32_t r, uint32_t* argb)
{
    return lumorb::kVersions[lumorb::Active()].shadeRow(balls, r, argb);
}

std::vector<int64_t> FieldKernelTargets()
{
    using namespace lumorb;
    if (forced >= 0) return {kVersions[forced].target};
    std::vector<int64_t> targets;
    for (int i = FirstRunnable(); i < kVersionCount; ++i) targets.push_back(kVersions[i].target);
    return targets;
}

const char* FieldKernelTargetName(int64_t target)
{
    return hwy::TargetName(target);
}

int64_t FieldKernelActiveTarget()
{
    return lumorb::kVersions[lumorb::Active()].activeTarget();
}

void ForceFieldKernelTarget(int64_t target)
{
    using namespace lumorb;
    forced = -1;
    for (int i = FirstRunnable(); i < kVersionCount; ++i)
        if (kVersions[i].target == target) forced = i;
    active = forced;
}
#endif  // HWY_ONCE
