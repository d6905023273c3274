/*
 * Pins down the float results of CVector2 to the last bit, including signed zeros, infinities, NaN
 * and the points where rounding happens. The rule behind many expected values is that products and
 * sums are taken in a wider type and rounded to float at the end, while the in-place operators
 * round at every step. Comparisons mostly go through ExpectVector and SameFloat, which are
 * stricter than ==. Table-driven suites pair a case struct with a one-test fixture, and several
 * plain tests first assert that ordinary float arithmetic gives a different answer, so that a pass
 * means something.
 */
#include "CaseName.h"
#include "math/CVector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Bitwise float comparison: tells -0 from +0 and accepts NaN == NaN.
::testing::AssertionResult SameFloat(float expected, float actual)
{
    // NaN compares unequal to itself, so it needs this branch. The sign and payload of the two
    // NaNs are not compared.
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    // -0 == +0 is true, so the sign bits are compared as well; for other equal values they agree
    // anyway.
    if (expected == actual && std::signbit(expected) == std::signbit(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << ::testing::PrintToString(expected) << ", got "
           << ::testing::PrintToString(actual);
}

// Checks x and y separately, so that a failure names the component and a wrong x does not hide a
// wrong y.
void ExpectVector(float x, float y, const CVector2& v)
{
    EXPECT_TRUE(SameFloat(x, v.x)) << "x";
    EXPECT_TRUE(SameFloat(y, v.y)) << "y";
}

// ---- length ---------------------------------------------------------------

struct LengthCase {
    const char* what;
    CVector2 v;
    float length;
};

class Length : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Length, IsTheRoundedRootOfTheUnroundedSquares)
{
    const LengthCase& c = GetParam();
    EXPECT_TRUE(SameFloat(c.length, c.v.Length()));
}

// 3e38 squared is 9e76, far above float's largest value of about 3.4e38, and 1e-30 squared is
// 1e-60, far below its smallest. Both fit in double, so the root comes back to the component
// itself. Rounding the squares to float first would give infinity and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Length,
    ::testing::Values(LengthCase{"three_four", {3.0f, 4.0f}, 5.0f},
                      LengthCase{"zero", {0.0f, 0.0f}, 0.0f},
                      // The square overflows float but not the wider intermediate.
                      LengthCase{"huge_is_finite", {3e38f, 0.0f}, 3e38f},
                      // The square underflows float but not the wider intermediate.
                      LengthCase{"tiny_is_not_zero", {1e-30f, 0.0f}, 1e-30f},
                      // The true length, 4.24e38, is beyond float.
                      LengthCase{"beyond_float_is_inf", {3e38f, 3e38f}, kInf},
                      LengthCase{"nan_stays_nan", {std::nanf(""), 1.0f}, std::nanf("")}),
    CaseName);

// Every distance between two pixels of a 600 x 600 window, as the field
// takes it: the float nearest the true root, whatever long double's format
// (the double root is correctly rounded, and rounding it once more to float
// is harmless, as 53 >= 2 * 24 + 2).
TEST(CVector2, LengthOfWholeComponentsUpTo599IsTheFloatNearestTheRoot)
{
    int wrong = 0;
    for (int x = 0; x < 600; ++x) {
        for (int y = 0; y < 600; ++y) {
            // The sum of squares is at most 2 * 599 * 599 = 717602, so it is exact in int and in
            // double, and the root is the first step that rounds.
            const float nearest = float(std::sqrt(double(x * x + y * y)));
            const float length = CVector2(float(x), float(y)).Length();
            // The && counts a pair only when it differs. Five failures are printed at most, while
            // the total goes on counting and is reported below.
            if (length != nearest && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << length << ", nearest "
                              << nearest;
        }
    }
    EXPECT_EQ(0, wrong);
}

TEST(CVector2, ThreeFourHasSquaredLengthAngleAndUnitVector)
{
    CVector2 v{3.0f, 4.0f};
    EXPECT_EQ(25.0f, v.LengthSquared());
    EXPECT_EQ(0.9272952f, v.Angle());
    // Changes v in place, so squared length and angle have to be read before it.
    v.Normalize();
    ExpectVector(0.6f, 0.8f, v);
}

// Products that a plain float computation would round on their own. With
// a = 1 + 2^-12: a*a = 1 + 2^-11 + 2^-24 rounds in float to 1 + 2^-11 (a tie,
// to even), so the sums below keep a 2^-24 (or 2^-23) that float products lose.
TEST(CVector2, DotCrossAndSquaredLengthRoundOnlyTheFinalResult)
{
    const float a = 1.0f + 0x1p-12f;
    const float aSquaredInFloat = a * a;
    // Guards the premise: if the build computed this product with extra precision, the float
    // results below would not lose the small term and the test would prove nothing.
    ASSERT_EQ(1.0f + 0x1p-11f, aSquaredInFloat);

    const CVector2 u{a, 1.0f};
    const CVector2 v{a, -aSquaredInFloat};
    const float floatDot = a * a + 1.0f * -aSquaredInFloat;
    ASSERT_EQ(0.0f, floatDot);
    // The exact sum is a * a - (1 + 2^-11) = 2^-24. Rounding a * a to float first leaves 0, as the
    // assertion above confirms.
    EXPECT_EQ(0x1p-24f, u.Dot(v));

    const CVector2 p{a, aSquaredInFloat};
    const CVector2 q{1.0f, a};
    const float floatCross = a * a - aSquaredInFloat * 1.0f;
    ASSERT_EQ(0.0f, floatCross);
    // Cross is p.x * q.y - p.y * q.x, here a * a - (1 + 2^-11), so the same 2^-24 has to survive a
    // subtraction.
    EXPECT_EQ(0x1p-24f, p.Cross(q));

    const CVector2 w{a, 0x1p-12f};
    const float floatSquares = a * a + 0x1p-12f * 0x1p-12f;
    ASSERT_EQ(1.0f + 0x1p-11f, floatSquares);
    // The squares add up to 1 + 2^-11 + 2^-24 + 2^-24. The two small terms make 2^-23, one float
    // step at this size, so the result is exact. In float both are lost, one in the product and
    // one in the sum.
    EXPECT_EQ(1.0f + 0x1p-11f + 0x1p-23f, w.LengthSquared());
}

TEST(CVector2, CrossIsSignedAndDotOfPerpendicularsIsZero)
{
    const CVector2 ex{1.0f, 0.0f};
    const CVector2 ey{0.0f, 1.0f};
    // Positive when the second vector lies a turn from +x towards +y away from the first; swapping
    // the operands flips the sign.
    EXPECT_EQ(1.0f, ex.Cross(ey));
    EXPECT_EQ(-1.0f, ey.Cross(ex));
    EXPECT_EQ(0.0f, ex.Dot(ey));
    EXPECT_EQ(11.0f, CVector2(1.0f, 2.0f).Dot(CVector2(3.0f, 4.0f)));
}

// ---- angle -----------------------------------------------------------------

struct AngleCase {
    const char* what;
    CVector2 v;
    float angle;
};

class Angle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angle, IsAtan2OfYThenX)
{
    const AngleCase& c = GetParam();
    EXPECT_TRUE(SameFloat(c.angle, c.v.Angle()));
}

// The zero in "left" is +0, which gives +pi; with -0 atan2 would give -pi. For the zero vector
// atan2 is defined and gives 0, so no special case is needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Angle,
    ::testing::Values(AngleCase{"up", {0.0f, 1.0f}, 1.5707964f},
                      AngleCase{"left", {-1.0f, 0.0f}, 3.1415927f},
                      AngleCase{"down", {0.0f, -1.0f}, -1.5707964f},
                      AngleCase{"three_four", {3.0f, 4.0f}, 0.9272952f},
                      AngleCase{"zero", {0.0f, 0.0f}, 0.0f}),
    CaseName);

// ---- set angle -------------------------------------------------------------

struct SetAngleCase {
    const char* what;
    CVector2 v;
    float angle;
    CVector2 result;
};

class SetAngle : public ::testing::TestWithParam<SetAngleCase> {};

// The direction of the old vector does not matter: the result is its length times the cosine and
// sine of the new angle.
TEST_P(SetAngle, PointsAlongTheAngleKeepingTheLength)
{
    const SetAngleCase& c = GetParam();
    CVector2 v = c.v;
    v.SetAngle(c.angle);
    ExpectVector(c.result.x, c.result.y, v);
}

// For "to_float_half_pi" the length is 5 and 5 * -4.37e-8 gives the x of -2.1855695e-7. Forcing
// that x to a clean 0 would break this case. The zero vector has length 0, so it stays zero at
// whatever angle.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetAngle,
    ::testing::Values(SetAngleCase{"to_zero", {3.0f, 4.0f}, 0.0f, {5.0f, 0.0f}},
                      // cos of the float nearest pi/2 is -4.37e-8, not 0.
                      SetAngleCase{"to_float_half_pi", {3.0f, 4.0f}, 1.5707964f,
                                   {-2.1855695e-7f, 5.0f}},
                      SetAngleCase{"zero_vector_stays_zero", {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}},
                      // Float cosf/sinf would give 2.94019985 and 1.16825497 here.
                      SetAngleCase{"double_cosine", {3.0f, 0.0f}, 0.2f, {2.94019961f, 0.596008003f}},
                      SetAngleCase{"double_sine", {3.0f, 0.0f}, 0.4f, {2.76318288f, 1.16825509f}}),
    CaseName);

// ---- normalise -------------------------------------------------------------

struct NormalizeCase {
    const char* what;
    CVector2 v;
    CVector2 result;
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

// Normalize has no guard for zero: 0 / 0 makes both components NaN. Normalized is the variant that
// returns zeros instead.
TEST_P(Normalize, DividesByTheLength)
{
    const NormalizeCase& c = GetParam();
    CVector2 v = c.v;
    v.Normalize();
    ExpectVector(c.result.x, c.result.y, v);
}

// The length of (3e38, -3e38) is about 4.24e38, which becomes infinity as a float, and a finite
// number over infinity is a zero that keeps its sign. Dividing by an unrounded length would give
// about 0.707 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalize,
    ::testing::Values(NormalizeCase{"three_four", {3.0f, 4.0f}, {0.6f, 0.8f}},
                      NormalizeCase{"zero_is_nan", {0.0f, 0.0f}, {std::nanf(""), std::nanf("")}},
                      NormalizeCase{"infinite_length_gives_zeros", {3e38f, -3e38f}, {0.0f, -0.0f}},
                      NormalizeCase{"tiny", {1e-30f, 0.0f}, {1.0f, 0.0f}}),
    CaseName);

// ---- division ----------------------------------------------------------------

struct DivideCase {
    const char* what;
    CVector2 v;
    float s;
    CVector2 result;
};

class Divide : public ::testing::TestWithParam<DivideCase> {};

TEST_P(Divide, CopyAndInPlaceDivideEachComponent)
{
    const DivideCase& c = GetParam();
    const CVector2 v = c.v;
    ExpectVector(c.result.x, c.result.y, v / c.s);
    // The operand must be untouched after the copying division; the in-place form is tested on a
    // copy of its own.
    ExpectVector(c.v.x, c.v.y, v);

    CVector2 w = c.v;
    // Binds the returned reference, so that comparing addresses shows the operator returns the
    // object itself and not a copy.
    CVector2& back = (w /= c.s);
    EXPECT_EQ(&w, &back);
    ExpectVector(c.result.x, c.result.y, w);
}

// Division by zero follows the float rules and is not caught: 1 / 0 is infinity with the sign of
// the numerator, 0 / 0 is NaN.
INSTANTIATE_TEST_SUITE_P(
    Cases, Divide,
    ::testing::Values(DivideCase{"by_three", {5.0f, 7.0f}, 3.0f, {1.6666666f, 2.3333333f}},
                      DivideCase{"by_zero", {1.0f, -1.0f}, 0.0f, {kInf, -kInf}},
                      DivideCase{"zero_by_zero", {0.0f, 0.0f}, 0.0f, {std::nanf(""), std::nanf("")}}),
    CaseName);

// Multiplying by the float reciprocal of 3 gives other values than dividing.
TEST(CVector2, DivisionIsNotAReciprocalMultiply)
{
    const float third = 1.0f / 3.0f;
    // These assertions show that the shortcut really differs for the chosen numbers: 5 * (1 / 3)
    // ends in ...667 and the true quotient in ...666. Without such a difference the test could not
    // tell the two methods apart.
    ASSERT_EQ(1.6666667f, 5.0f * third);
    ASSERT_EQ(2.3333335f, 7.0f * third);
    ASSERT_NE(1.6666666f, 1.6666667f);
    ASSERT_NE(2.3333333f, 2.3333335f);
    EXPECT_EQ(float(5.0 / 3.0), (CVector2(5.0f, 7.0f) / 3.0f).x);
    EXPECT_EQ(float(7.0 / 3.0), (CVector2(5.0f, 7.0f) / 3.0f).y);
}

// ---- the other component-wise operations -------------------------------------

TEST(CVector2, NegationFlipsSignsExactly)
{
    // Writing negation as 0 - x would fail here, since 0 - 0 is +0 and not -0.
    ExpectVector(-0.0f, -0.0f, -CVector2(0.0f, 0.0f));
    ExpectVector(0.0f, -kInf, -CVector2(-0.0f, kInf));
    ExpectVector(-3.0f, 4.0f, -CVector2(3.0f, -4.0f));
    EXPECT_TRUE(std::isnan((-CVector2(std::nanf(""), 0.0f)).x));
}

TEST(CVector2, CopyOperatorsLeaveTheOperandsAndComputeEachComponent)
{
    const CVector2 a{1.5f, -2.0f};
    const CVector2 b{0.25f, 8.0f};
    ExpectVector(1.75f, 6.0f, a + b);
    ExpectVector(1.25f, -10.0f, a - b);
    ExpectVector(-3.0f, 4.0f, a * -2.0f);
    // Checked after the three operators have run, so a change to either operand by one of them
    // would show.
    ExpectVector(1.5f, -2.0f, a);
    ExpectVector(0.25f, 8.0f, b);
    // The float product overflows: no wider intermediate survives into a component.
    ExpectVector(kInf, -kInf, CVector2(3e38f, -3e38f) * 2.0f);
}

// Each in-place operator returns the object itself, so a chain acts on it
// step by step: 1 + 2^-24 rounds back to 1 (a tie, to even) before the next
// 2^-24 arrives, where adding b + c first would give 1 + 2^-23.
TEST(CVector2, ChainedInPlaceOperationsRoundEachStepOnTheSameObject)
{
    const CVector2 b{0x1p-24f, 2.0f};
    const CVector2 c{0x1p-24f, 3.0f};
    CVector2 a{1.0f, 1.0f};
    // In y the steps are 1 + 2 + 3 = 6. If += returned a copy, the second addition would be lost
    // and y would stay at 3.
    CVector2& back = ((a += b) += c);
    EXPECT_EQ(&a, &back);
    ExpectVector(1.0f, 6.0f, a);

    CVector2 d{1.0f, 1.0f};
    EXPECT_EQ(&d, &((d -= b) -= c));
    // Below 1 the floats lie 2^-24 apart, twice as close as above it, so both subtractions are
    // exact and nothing is lost, unlike in the additions above.
    ExpectVector(1.0f - 0x1p-23f, -4.0f, d);

    CVector2 e{3.0f, -5.0f};
    EXPECT_EQ(&e, &((e *= 2.0f) *= 0.5f));
    ExpectVector(3.0f, -5.0f, e);

    CVector2 f{8.0f, 12.0f};
    EXPECT_EQ(&f, &((f /= 2.0f) /= 4.0f));
    ExpectVector(1.0f, 1.5f, f);
}

// ---- the kit's additions -------------------------------------------------------

static_assert(std::is_trivially_copyable_v<CVector2>);
// Holds at compile time, so the constructors and operator== must remain usable in constant
// expressions.
static_assert(CVector2{} == CVector2(0.0f, 0.0f));

TEST(CVector2, DefaultIsPositiveZero)
{
    // A const object without an initialiser compiles only if the default constructor sets the
    // components itself. The array below checks the same for elements.
    const CVector2 v;
    ExpectVector(0.0f, 0.0f, v);
    CVector2 list[2];
    ExpectVector(0.0f, 0.0f, list[1]);
}

TEST(CVector2, ScalarOnTheLeftEqualsScalarOnTheRight)
{
    // Chosen for rounding and overflow: 1/3 is inexact, and -3e38 times -2 passes float's range.
    // Times 0 it gives -0, which SameFloat tells from +0.
    const CVector2 v{1.0f / 3.0f, -3e38f};
    for (const float s : {0.1f, -2.0f, 0.0f, kInf}) {
        const CVector2 left = s * v;
        const CVector2 right = v * s;
        EXPECT_TRUE(SameFloat(right.x, left.x)) << s;
        EXPECT_TRUE(SameFloat(right.y, left.y)) << s;
    }
    ExpectVector(-kInf, kInf, 2.0f * CVector2(-3e38f, 3e38f));
    ExpectVector(0.5f, -1.0f, 0.5f * CVector2(1.0f, -2.0f));
}

TEST(CVector2, ComponentWiseProductAndQuotient)
{
    const CVector2 a{6.0f, -1.0f};
    const CVector2 b{0.5f, 3.0f};
    ExpectVector(3.0f, -3.0f, a * b);
    ExpectVector(12.0f, -1.0f / 3.0f, a / b);
    // 1 / 0 gives infinity and -0 / 2 keeps its sign, so the quotient must not test for zero
    // divisors.
    ExpectVector(kInf, -0.0f, CVector2(1.0f, -0.0f) / CVector2(0.0f, 2.0f));
    CVector2 c = a;
    // The steps are exact: 6 * 0.5 = 3 and 3 / 0.5 = 6, then -1 * 3 = -3 and -3 / 3 = -1, so the
    // start value returns unchanged.
    EXPECT_EQ(&c, &((c *= b) /= b));
    ExpectVector(6.0f, -1.0f, c);
}

struct CompareCase {
    const char* what;
    CVector2 a;
    CVector2 b;
    bool equal;
};

class Compare : public ::testing::TestWithParam<CompareCase> {};

// != must be the exact opposite of ==, for NaN too, where == is false and != true.
TEST_P(Compare, ComparesComponentsAsFloats)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(c.equal, c.a == c.b);
    EXPECT_EQ(!c.equal, c.a != c.b);
}

// This is plain float comparison, unlike SameFloat: zeros of different sign are equal and NaN is
// not equal to itself. 1.0000001f is the float next above 1, so no tolerance is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Compare,
    ::testing::Values(CompareCase{"same", {1.0f, 2.0f}, {1.0f, 2.0f}, true},
                      CompareCase{"x_differs", {1.0f, 2.0f}, {1.0000001f, 2.0f}, false},
                      CompareCase{"y_differs", {1.0f, 2.0f}, {1.0f, -2.0f}, false},
                      CompareCase{"signed_zeros_equal", {-0.0f, 0.0f}, {0.0f, -0.0f}, true},
                      CompareCase{"nan_unequal_to_itself", {std::nanf(""), 0.0f}, {std::nanf(""), 0.0f}, false},
                      CompareCase{"infinities", {kInf, -kInf}, {kInf, -kInf}, true}),
    CaseName);

TEST(CVector2, DistanceIsTheLengthOfTheFloatDifference)
{
    const CVector2 a{1.0f, 2.0f};
    const CVector2 b{4.0f, 6.0f};
    // The difference is (3, 4), or (-3, -4) the other way round, so both orders give 5 and the
    // squared distance is 25.
    EXPECT_EQ(5.0f, Distance(a, b));
    EXPECT_EQ(5.0f, Distance(b, a));
    EXPECT_EQ(25.0f, DistanceSquared(a, b));
    EXPECT_EQ(0.0f, Distance(a, a));
    // The square of 2e20 is beyond float; the wider intermediate keeps it.
    EXPECT_EQ(2e20f, Distance(CVector2(1e20f, 0.0f), CVector2(-1e20f, 0.0f)));
    // The difference itself overflows float.
    EXPECT_EQ(kInf, Distance(CVector2(3e38f, 0.0f), CVector2(-3e38f, 0.0f)));
}

struct NormalizedCase {
    const char* what;
    CVector2 v;
};

class Normalized : public ::testing::TestWithParam<NormalizedCase> {};

// Bit for bit Normalize wherever Normalize gives no NaN from a zero length.
TEST_P(Normalized, IsNormalizeOnACopy)
{
    const NormalizedCase& c = GetParam();
    CVector2 expected = c.v;
    expected.Normalize();
    const CVector2 v = c.v;
    const CVector2 n = v.Normalized();
    ExpectVector(expected.x, expected.y, n);
    ExpectVector(c.v.x, c.v.y, v);
}

// The zero vector is missing because the two methods differ there; it has its own test below. The
// infinite length and the NaN must come out just as from Normalize, so Normalized may treat a zero
// length specially and nothing else.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalized,
    ::testing::Values(NormalizedCase{"three_four", {3.0f, 4.0f}}, NormalizedCase{"one_one", {1.0f, 1.0f}},
                      NormalizedCase{"tiny", {1e-30f, 0.0f}}, NormalizedCase{"denormal", {1e-45f, -1e-45f}},
                      NormalizedCase{"infinite_length", {3e38f, -3e38f}},
                      NormalizedCase{"nan", {std::nanf(""), 1.0f}}),
    CaseName);

TEST(CVector2, NormalizedZeroIsPositiveZero)
{
    ExpectVector(0.0f, 0.0f, CVector2().Normalized());
    // The signs of the zeros are dropped, so returning the input unchanged for a zero length would
    // fail here.
    ExpectVector(0.0f, 0.0f, CVector2(-0.0f, -0.0f).Normalized());
    ExpectVector(0.0f, 0.0f, CVector2(0.0f, -0.0f).Normalized());
}

TEST(CVector2, PerpendicularIsAnExactQuarterTurnClockwiseOnScreen)
{
    // (x, y) becomes (-y, x), which is why the zero turns into -0. With y pointing down the screen
    // this turn looks clockwise.
    ExpectVector(-0.0f, 1.0f, CVector2(1.0f, 0.0f).Perpendicular());
    ExpectVector(-4.0f, 3.0f, CVector2(3.0f, 4.0f).Perpendicular());
    const CVector2 v{1.0f / 3.0f, -7.5f};
    // Cross with (-y, x) is x * x + y * y, the squared length, and Dot is -x * y + y * x, where
    // the two products cancel exactly.
    EXPECT_EQ(v.LengthSquared(), v.Cross(v.Perpendicular()));
    EXPECT_EQ(0.0f, v.Dot(v.Perpendicular()));
    // Angle grows by a quarter turn, from +x towards +y.
    EXPECT_EQ(CVector2(0.0f, 1.0f).Angle(), CVector2(1.0f, 0.0f).Perpendicular().Angle());
}

struct RotatedCase {
    const char* what;
    CVector2 v;
    float angle;
    CVector2 result;
};

class Rotated : public ::testing::TestWithParam<RotatedCase> {};

// At angle 0 the formula would compute infinity * 0 and give NaN, so the case "by_zero_unchanged"
// requires a zero angle to return the vector as it is. For the float nearest pi/2, y is 3 - 4 *
// 4.37e-8, which rounds to 2.99999976 and not to 3.
TEST_P(Rotated, TurnsByTheAngleRoundingOnceFromDouble)
{
    const RotatedCase& c = GetParam();
    ExpectVector(c.result.x, c.result.y, c.v.Rotated(c.angle));
}

// Values from x * cos(a) - y * sin(a), x * sin(a) + y * cos(a) in double
// rounded to float. The rows marked "not_float" differ in the last place
// from the same sums taken in float.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rotated,
    ::testing::Values(RotatedCase{"by_zero_unchanged", {-0.0f, kInf}, 0.0f, {-0.0f, kInf}},
                      RotatedCase{"float_half_pi", {3.0f, 4.0f}, 1.5707964f, {-4.0f, 2.99999976f}},
                      RotatedCase{"float_pi", {1.0f, 0.0f}, 3.1415927f, {-1.0f, -8.74227766e-08f}},
                      RotatedCase{"half_not_float", {3.0f, 4.0f}, 0.5f, {0.715045512f, 4.94860697f}},
                      RotatedCase{"negative_not_float", {2.5f, -7.0f}, -0.3f, {0.319699675f, -7.42615604f}}),
    CaseName);

struct ReflectCase {
    const char* what;
    CVector2 v;
    CVector2 n;
    CVector2 result;
};

class Reflect : public ::testing::TestWithParam<ReflectCase> {};

// The result is v - 2 * (v . n) * n. For (1, 2) and (0, -1) the dot product is -2, which gives (1,
// 2) + 4 * (0, -1) = (1, -2).
TEST_P(Reflect, MirrorsInTheLineOfTheNormal)
{
    const ReflectCase& c = GetParam();
    ExpectVector(c.result.x, c.result.y, c.v.Reflect(c.n));
}

// The normal is not brought to unit length: for (2, 0) and (0.5, -0.5) the dot product is 1 and
// the result (1, 1), where the unit normal would give (0, 2). A zero normal subtracts nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reflect,
    ::testing::Values(ReflectCase{"off_the_floor", {1.0f, 2.0f}, {0.0f, -1.0f}, {1.0f, -2.0f}},
                      ReflectCase{"off_a_wall", {3.0f, 4.0f}, {1.0f, 0.0f}, {-3.0f, 4.0f}},
                      ReflectCase{"along_the_line", {0.0f, 5.0f}, {1.0f, 0.0f}, {0.0f, 5.0f}},
                      ReflectCase{"normal_not_unit_is_taken_as_given", {2.0f, 0.0f}, {0.5f, -0.5f}, {1.0f, 1.0f}},
                      ReflectCase{"zero_normal_keeps", {1.0f, 2.0f}, {0.0f, 0.0f}, {1.0f, 2.0f}}),
    CaseName);

struct FromAngleCase {
    const char* what;
    float angle;
    float length;
    CVector2 result;
};

class FromAngle : public ::testing::TestWithParam<FromAngleCase> {};

// Compares both ways of building the vector with the same expected bits, so FromAngle and SetAngle
// cannot drift apart.
TEST_P(FromAngle, IsSetAngleOnAVectorOfThatLength)
{
    const FromAngleCase& c = GetParam();
    ExpectVector(c.result.x, c.result.y, CVector2::FromAngle(c.angle, c.length));
    CVector2 v{c.length, 0.0f};
    v.SetAngle(c.angle);
    ExpectVector(c.result.x, c.result.y, v);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromAngle,
    ::testing::Values(FromAngleCase{"zero", 0.0f, 1.0f, {1.0f, 0.0f}},
                      FromAngleCase{"float_half_pi", 1.5707964f, 5.0f, {-2.1855695e-7f, 5.0f}},
                      FromAngleCase{"double_sine", 0.4f, 3.0f, {2.76318288f, 1.16825509f}}),
    CaseName);

TEST(CVector2, FromAngleDefaultsToUnitLength)
{
    EXPECT_TRUE(CVector2::FromAngle(0.0f) == CVector2(1.0f, 0.0f));
    EXPECT_EQ(CVector2::FromAngle(0.4f, 1.0f), CVector2::FromAngle(0.4f));
}

// The float form a + (b - a) * t loses 0.1 in b - a and ends at 0.
TEST(CVector2, LerpEndsExactlyAtBothEnds)
{
    const CVector2 a{1e8f, -3.0f};
    const CVector2 b{0.1f, 7.0f};
    // Floats near 1e8 lie 8 apart, so 0.1 - 1e8 rounds to -1e8 and the simple form ends at 0. This
    // confirms that the numbers expose the loss.
    ASSERT_EQ(0.0f, a.x + (b.x - a.x) * 1.0f);
    ExpectVector(1e8f, -3.0f, Lerp(a, b, 0.0f));
    ExpectVector(0.1f, 7.0f, Lerp(a, b, 1.0f));
    ExpectVector(5e7f + 0.05f, 2.0f, Lerp(a, b, 0.5f));
    // t is not clamped to 0..1: at 2 the result lies as far beyond b as a lies before it, and y is
    // -3 + 2 * 10 = 17.
    ExpectVector(-1e8f + 0.2f, 17.0f, Lerp(a, b, 2.0f));
}

}  // namespace
