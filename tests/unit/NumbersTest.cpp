/*
 * Checks the interpolation, clamping, stepping and angle helpers and the easing curves against
 * expected values, comparing exactly where one correctly rounded float is expected and with a
 * small tolerance elsewhere. Cases with a common shape sit in tables: a struct holds inputs and
 * expected result, an empty fixture carries it as its parameter, and a TEST_P body runs once for
 * each row. Curves are passed as plain function pointers, so one body can serve them all. Bounds,
 * monotonicity and mirror checks complement the fixed values. The tests share only constants and
 * can run in any order.
 */
#include "CaseName.h"
#include "math/Ease.h"
#include "math/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The float nearest to pi lies slightly above pi itself, so an angle just under pi that rounds up
// to this value still meets the `<= kPi` checks below.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kInf = INFINITY;

// ---- Lerp, InverseLerp, Remap ---------------------------------------------------------

// The float form a + (b - a) * t misses b at t = 1 when b - a rounds.
TEST(Numbers, LerpIsExactAtBothEnds)
{
    // Floats near 1e8 are 8 apart, so b - a rounds to -1e8 and the simple form ends at 0 instead
    // of 0.1.
    const float a = 1e8f;
    const float b = 0.1f;
    // Guards the premise: if the simple form did reach b with these inputs, the exact check at t =
    // 1 would prove nothing.
    ASSERT_NE(b, a + (b - a) * 1.0f);
    EXPECT_EQ(a, Lerp(a, b, 0.0f));
    EXPECT_EQ(b, Lerp(a, b, 1.0f));
    EXPECT_EQ(-3.0f, Lerp(-3.0f, 5.0f, 0.0f));
    EXPECT_EQ(5.0f, Lerp(-3.0f, 5.0f, 1.0f));
    EXPECT_EQ(1.0f, Lerp(-3.0f, 5.0f, 0.5f));
    // t is not clamped: the span is 8, so t = 2 gives -3 + 16 = 13 and t = -1 gives -3 - 8 = -11.
    EXPECT_EQ(13.0f, Lerp(-3.0f, 5.0f, 2.0f));
    EXPECT_EQ(-11.0f, Lerp(-3.0f, 5.0f, -1.0f));
    // Both ends of float's range: no overflow in between.
    EXPECT_EQ(0.0f, Lerp(-3e38f, 3e38f, 0.5f));
}

// Exact equality matters here: a weighted sum a * (1 - t) + a * t may round away from a. 3e-40f is
// subnormal, so it also shows whether tiny values survive.
TEST(Numbers, LerpBetweenEqualEndsIsThatValue)
{
    for (const float a : {0.1f, -7.3f, 1e30f, 3e-40f})
        for (const float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.99f, 1.0f}) EXPECT_EQ(a, Lerp(a, a, t)) << a << " " << t;
}

TEST(Numbers, InverseLerpAndRemap)
{
    EXPECT_EQ(0.0f, InverseLerp(2.0f, 6.0f, 2.0f));
    EXPECT_EQ(1.0f, InverseLerp(2.0f, 6.0f, 6.0f));
    EXPECT_EQ(0.25f, InverseLerp(2.0f, 6.0f, 3.0f));
    EXPECT_EQ(-0.5f, InverseLerp(2.0f, 6.0f, 0.0f));
    // A reversed range works unchanged: (3 - 6) / (2 - 6) = 0.75.
    EXPECT_EQ(0.75f, InverseLerp(6.0f, 2.0f, 3.0f));
    // A range of zero width gives 0 instead of dividing 5 by 0.
    EXPECT_EQ(0.0f, InverseLerp(4.0f, 4.0f, 9.0f));
    EXPECT_EQ(float(1.0 / 3.0), InverseLerp(0.0f, 3.0f, 1.0f));
    EXPECT_EQ(150.0f, Remap(5.0f, 0.0f, 10.0f, 100.0f, 200.0f));
    EXPECT_EQ(200.0f, Remap(10.0f, 0.0f, 10.0f, 100.0f, 200.0f));
    // The output range may run downwards: 0 is halfway through -1..1, and halfway from 0 to -2 is
    // -1.
    EXPECT_EQ(-1.0f, Remap(0.0f, -1.0f, 1.0f, 0.0f, -2.0f));
}

// ---- Clamp, Approach -------------------------------------------------------------------

TEST(Numbers, ClampKeepsInsideAndLoWinsWhenReversed)
{
    EXPECT_EQ(2.0f, Clamp(1.0f, 2.0f, 5.0f));
    EXPECT_EQ(5.0f, Clamp(9.0f, 2.0f, 5.0f));
    EXPECT_EQ(3.0f, Clamp(3.0f, 2.0f, 5.0f));
    EXPECT_EQ(5.0f, Clamp(5.0f, 2.0f, 5.0f));
    // With lo = 5 above hi = 2, a value below both gives lo and a value above both gives hi.
    EXPECT_EQ(5.0f, Clamp(1.0f, 5.0f, 2.0f));
    EXPECT_EQ(2.0f, Clamp(9.0f, 5.0f, 2.0f));
    // NaN passes through instead of turning into a bound. It never equals itself, so isnan is
    // needed here.
    EXPECT_TRUE(std::isnan(Clamp(std::nanf(""), 0.0f, 1.0f)));
    EXPECT_EQ(INT32_MIN, Clamp<int32_t>(INT32_MIN, INT32_MIN, 0));
    EXPECT_EQ(7, Clamp(100, -7, 7));
    // Evaluated by the compiler, so the build breaks if Clamp stops being usable in constant
    // expressions.
    static_assert(Clamp(3, 4, 6) == 4);
}

// One step from `current` towards `target`. The test body does not read `what`; the labels are
// unique and use only letters, digits and underscores, as gtest demands of parameterized test
// names.
struct ApproachCase {
    const char* what;
    float current;
    float target;
    float step;
    float result;
};

class ApproachTable : public ::testing::TestWithParam<ApproachCase> {};

TEST_P(ApproachTable, StepsTowardsTheTargetNeverPast)
{
    const ApproachCase& c = GetParam();
    EXPECT_EQ(c.result, Approach(c.current, c.target, c.step));
}

// A negative step leaves the value at 1 instead of moving it away from 5, and an infinite step
// lands on the target itself, not on an infinity.
INSTANTIATE_TEST_SUITE_P(Cases, ApproachTable,
                         ::testing::Values(ApproachCase{"up", 1.0f, 5.0f, 1.5f, 2.5f},
                                           ApproachCase{"down", 5.0f, 1.0f, 1.5f, 3.5f},
                                           ApproachCase{"arrives_exactly", 1.0f, 2.5f, 1.5f, 2.5f},
                                           ApproachCase{"would_pass_up", 1.0f, 2.0f, 5.0f, 2.0f},
                                           ApproachCase{"would_pass_down", 2.0f, 1.0f, 5.0f, 1.0f},
                                           // 0.1 + 0.2 rounds above 0.3: the target, not past it.
                                           ApproachCase{"rounding_does_not_pass", 0.1f, 0.3f, 0.2f, 0.3f},
                                           ApproachCase{"there", 4.0f, 4.0f, 1.0f, 4.0f},
                                           ApproachCase{"negative_step", 1.0f, 5.0f, -1.0f, 1.0f},
                                           ApproachCase{"infinite_step", 1.0f, -5.0f, kInf, -5.0f}),
                         CaseName);

// ---- angles ---------------------------------------------------------------------------

struct WrapCase {
    const char* what;
    float angle;
    // Worked in double and rounded once to float. For 100 the nearest whole number of turns is 16,
    // so the result is 100 - 32 pi, about -0.531. The one_turn_more row reduces the float actually
    // passed in, which is not exactly 1 + 2 pi.
    float wrapped;
};

class WrapAngleTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapAngleTable, BringsIntoMinusPiToPi)
{
    const WrapCase& c = GetParam();
    const float w = WrapAngle(c.angle);
    EXPECT_EQ(c.wrapped, w);
    EXPECT_LE(std::fabs(w), kPi);
}

// Wrapped values computed as fmod(a + pi, 2 pi) - pi in double.
INSTANTIATE_TEST_SUITE_P(Cases, WrapAngleTable,
                         ::testing::Values(WrapCase{"zero", 0.0f, 0.0f}, WrapCase{"inside", -1.5f, -1.5f},
                                           WrapCase{"one_turn_more", 1.0f + 2.0f * kPi, float(double(1.0f + 2.0f * kPi) - 2.0 * std::numbers::pi)},
                                           WrapCase{"just_past_pi", 3.5f, float(3.5 - 2.0 * std::numbers::pi)},
                                           WrapCase{"just_below_minus_pi", -3.5f, float(-3.5 + 2.0 * std::numbers::pi)},
                                           WrapCase{"many_turns", 100.0f, float(100.0 - 32.0 * std::numbers::pi)},
                                           WrapCase{"many_turns_negative", -100.0f, float(-100.0 + 32.0 * std::numbers::pi)}),
                         CaseName);

TEST(Numbers, WrapAngleOfHugeAndNonFiniteValues)
{
    // Neighbouring floats at 1e30 are far more than a turn apart, so no particular angle is
    // expected, only one within range.
    const float w = WrapAngle(1e30f);
    EXPECT_LE(std::fabs(w), kPi);
    EXPECT_TRUE(std::isnan(WrapAngle(kInf)));
    EXPECT_TRUE(std::isnan(WrapAngle(std::nanf(""))));
}

TEST(Numbers, AngleDifferenceIsTheShortestTurn)
{
    // The sign follows to - from: positive when the turn increases the angle.
    EXPECT_EQ(0.5f, AngleDifference(1.0f, 1.5f));
    EXPECT_EQ(-0.5f, AngleDifference(1.5f, 1.0f));
    // From just below pi to just above -pi: a short positive turn.
    EXPECT_EQ(float(2.0 * std::numbers::pi - 6.0), AngleDifference(3.0f, -3.0f));
    // The direct difference of 6 exceeds half a turn, so the short way is 6 - 2 pi, about -0.283.
    EXPECT_EQ(float(6.0 - 2.0 * std::numbers::pi), AngleDifference(-3.0f, 3.0f));
    EXPECT_EQ(0.0f, AngleDifference(2.0f, 2.0f));
    for (const float from : {-3.0f, -1.0f, 0.0f, 2.5f, 10.0f})
        for (const float to : {-7.0f, -2.0f, 0.25f, 3.1f, 40.0f}) {
            const float d = AngleDifference(from, to);
            EXPECT_LE(std::fabs(d), kPi);
            // Adding d to `from` must reach `to` up to whole turns. From 10 to 40, d is about
            // -1.416 and the sum is off by -5 turns, which remainder reduces to about 0. remainder
            // takes the nearest multiple, so an error on either side of a full turn stays small;
            // fmod could leave almost 2 pi.
            EXPECT_NEAR(0.0, std::remainder(double(from) + d - to, 2.0 * std::numbers::pi), 1e-5);
        }
}

// ---- easing ---------------------------------------------------------------------------------

struct EaseCase {
    const char* what;
    float (*curve)(float);
    // True for curves that must also pass through 0.5 at t = 0.5.
    bool inOut;
};

class Curves : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Curves, EndsAreExactAndClamped)
{
    const EaseCase& c = GetParam();
    // NaN counts as the start. A plain `t <= 0` test is false for NaN, so a curve needs a
    // condition that catches it too. Since -0.0f == 0.0f, the sign of a zero result is not
    // checked.
    for (const float t : {0.0f, -0.0f, -1.0f, -kInf, std::nanf("")}) EXPECT_EQ(0.0f, c.curve(t)) << t;
    for (const float t : {1.0f, 1.5f, kInf}) EXPECT_EQ(1.0f, c.curve(t)) << t;
    // Near both ends; the exponential curves (and the elastic ones, built
    // on them) jump by their 2^-10 there.
    EXPECT_NEAR(0.0f, c.curve(1e-6f), 0x1p-10f + 1e-4f);
    EXPECT_NEAR(1.0f, c.curve(1.0f - 1e-6f), 0x1p-10f + 1e-4f);
    if (c.inOut) {
        EXPECT_NEAR(0.5f, c.curve(0.5f), 1e-6f);
    }
}

// A new curve needs a row here to get the end checks, with the flag set only if it is symmetric
// about its middle.
INSTANTIATE_TEST_SUITE_P(
    Cases, Curves,
    ::testing::Values(EaseCase{"InQuad", EaseInQuad, false}, EaseCase{"OutQuad", EaseOutQuad, false},
                      EaseCase{"InOutQuad", EaseInOutQuad, true}, EaseCase{"InCubic", EaseInCubic, false},
                      EaseCase{"OutCubic", EaseOutCubic, false}, EaseCase{"InOutCubic", EaseInOutCubic, true},
                      EaseCase{"InSine", EaseInSine, false}, EaseCase{"OutSine", EaseOutSine, false},
                      EaseCase{"InOutSine", EaseInOutSine, true}, EaseCase{"InExpo", EaseInExpo, false},
                      EaseCase{"OutExpo", EaseOutExpo, false}, EaseCase{"InOutExpo", EaseInOutExpo, true},
                      EaseCase{"InBack", EaseInBack, false}, EaseCase{"OutBack", EaseOutBack, false},
                      EaseCase{"InOutBack", EaseInOutBack, true}, EaseCase{"InElastic", EaseInElastic, false},
                      EaseCase{"OutElastic", EaseOutElastic, false},
                      EaseCase{"InOutElastic", EaseInOutElastic, true},
                      EaseCase{"InBounce", EaseInBounce, false}, EaseCase{"OutBounce", EaseOutBounce, false},
                      EaseCase{"InOutBounce", EaseInOutBounce, true}),
    CaseName);

struct EasePoint {
    const char* what;
    float (*curve)(float);
    float t;
    float value;
};

class CurvePoints : public ::testing::TestWithParam<EasePoint> {};

TEST_P(CurvePoints, FollowTheFormula)
{
    const EasePoint& c = GetParam();
    // Exact comparison, so each expected value must be the very float the curve returns, not an
    // approximation.
    EXPECT_EQ(c.value, c.curve(c.t));
}

// Values worked from the formulas by hand: exact dyadic results where the
// formula gives one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurvePoints,
    ::testing::Values(EasePoint{"InQuad_half", EaseInQuad, 0.5f, 0.25f},
                      EasePoint{"OutQuad_half", EaseOutQuad, 0.5f, 0.75f},
                      EasePoint{"InOutQuad_quarter", EaseInOutQuad, 0.25f, 0.125f},
                      EasePoint{"InOutQuad_three_quarters", EaseInOutQuad, 0.75f, 0.875f},
                      EasePoint{"InCubic_half", EaseInCubic, 0.5f, 0.125f},
                      EasePoint{"OutCubic_half", EaseOutCubic, 0.5f, 0.875f},
                      EasePoint{"InOutCubic_three_quarters", EaseInOutCubic, 0.75f, 0.9375f},
                      EasePoint{"InExpo_half", EaseInExpo, 0.5f, 0.03125f},
                      EasePoint{"OutExpo_half", EaseOutExpo, 0.5f, 0.96875f},
                      EasePoint{"InOutExpo_quarter", EaseInOutExpo, 0.25f, 0.015625f},
                      EasePoint{"InSine_half", EaseInSine, 0.5f, float(1.0 - std::numbers::sqrt2 / 2.0)},
                      EasePoint{"OutSine_half", EaseOutSine, 0.5f, float(std::numbers::sqrt2 / 2.0)},
                      // c3 / 8 - c1 / 4, and its mirror.
                      EasePoint{"InBack_half", EaseInBack, 0.5f, float(2.70158 / 8.0 - 1.70158 / 4.0)},
                      EasePoint{"OutBack_half", EaseOutBack, 0.5f, float(1.0 - 2.70158 / 8.0 + 1.70158 / 4.0)},
                      // sin(4.25 * 2pi/3) = sin(150 degrees) = 1/2.
                      EasePoint{"OutElastic_half", EaseOutElastic, 0.5f, 1.015625f},
                      EasePoint{"InElastic_half", EaseInElastic, 0.5f, -0.015625f},
                      EasePoint{"OutBounce_first_landing", EaseOutBounce, 0.25f, float(7.5625 / 16.0)},
                      EasePoint{"OutBounce_half", EaseOutBounce, 0.5f, 0.765625f},
                      EasePoint{"InBounce_half", EaseInBounce, 0.5f, 0.234375f},
                      EasePoint{"InOutBounce_quarter", EaseInOutBounce, 0.25f, 0.1171875f}),
    CaseName);

// Quad, cubic, sine and expo rise steadily over a fine grid.
TEST(Ease, PlainCurvesRiseMonotonically)
{
    // Back, elastic and bounce are left out because they fall back on the way.
    for (float (*curve)(float) : {EaseInQuad, EaseOutQuad, EaseInOutQuad, EaseInCubic, EaseOutCubic, EaseInOutCubic,
                                  EaseInSine, EaseOutSine, EaseInOutSine, EaseInExpo, EaseOutExpo, EaseInOutExpo}) {
        // Starting from 0 also requires the first sample not to be negative.
        float last = 0.0f;
        for (int i = 1; i <= 1024; ++i) {
            // Dividing by a power of two is exact in float, so the grid has no rounding and ends
            // at exactly t = 1.
            const float v = curve(float(i) / 1024.0f);
            // Equal neighbours are allowed, since close samples may round to the same float. The
            // first drop ends the whole test, including the curves still to come.
            ASSERT_GE(v, last) << i;
            last = v;
        }
    }
}

TEST(Ease, BackAndElasticLeaveTheRange)
{
    EXPECT_LT(EaseInBack(0.3f), 0.0f);
    EXPECT_GT(EaseOutBack(0.7f), 1.0f);
    // sin(-1.75 * 2pi/3) = 1/2 and sin(0.25 * 2pi/3) = 1/2.
    EXPECT_NEAR(-0.25f, EaseInElastic(0.9f), 1e-6f);
    // The mirror of the line above: 0.1 is 1 - 0.9, and 1 - (-0.25) = 1.25. Neither 0.1 nor 0.9 is
    // exact in float, hence the tolerance.
    EXPECT_NEAR(1.25f, EaseOutElastic(0.1f), 1e-6f);
}

}  // namespace
