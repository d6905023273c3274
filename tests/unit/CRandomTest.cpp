#include "CaseName.h"
#include "math/CRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// The expected numbers below come from a separate 40-line Python model of
// PCG32 written from O'Neill's paper (the 64-bit LCG with multiplier
// 6364136223846793005, the XSH-RR output, pcg32_srandom_r's seeding) and
// of the functions' stated formulas; its first six outputs for seed 42,
// stream 54 are the reference pcg32-demo's published ones. The same table
// runs on x86-64, aarch64, the web and Windows.

TEST(CRandom, Seed42Stream54GivesThePublishedReferenceOutputs)
{
    CRandom random(42, 54);
    const std::array<uint32_t, 10> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b,
                                            0xcbed606e, 0xbfc6a3ad, 0x812fff6d, 0xe61f305a, 0xf9384b90};
    for (const uint32_t e : expected) EXPECT_EQ(e, random.Next());
}

TEST(CRandom, DefaultStreamIsZeroAndSeedRestarts)
{
    CRandom random(0);
    const std::array<uint32_t, 4> expected{0xe4c14788, 0x379c6516, 0x5c4ab3bb, 0x601d23e0};
    for (const uint32_t e : expected) EXPECT_EQ(e, random.Next());
    random.Seed(42, 54);
    EXPECT_EQ(0xa15c02b7u, random.Next());
    // The top bit of the stream does not reach the increment.
    CRandom high(42, 54 | uint64_t(1) << 63);
    EXPECT_EQ(0xa15c02b7u, high.Next());
}

TEST(CRandom, CopiesGoOnWithTheSameSequence)
{
    CRandom a(7, 3);
    a.Next();
    CRandom b = a;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Next(), b.Next());
}

struct IntCase {
    const char* what;
    int32_t a;
    int32_t b;
    std::vector<int32_t> values;
};

class Int : public ::testing::TestWithParam<IntCase> {};

TEST_P(Int, GivesTheModelsValuesForSeed42Stream54)
{
    const IntCase& c = GetParam();
    CRandom random(42, 54);
    for (const int32_t v : c.values) EXPECT_EQ(v, random.Int(c.a, c.b));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Int,
    ::testing::Values(IntCase{"dice", 1, 6, {4, 3, 5, 4, 5, 5, 5, 4, 6, 6, 2, 1}},
                      IntCase{"swapped_ends", 6, 1, {4, 3, 5, 4, 5, 5, 5, 4, 6, 6, 2, 1}},
                      IntCase{"negative", -10, -8, {-9, -9, -8, -9, -8, -8, -8, -9}},
                      // n = 3 * 2^30 values: outputs whose low product bits fall below
                      // 2^32 mod n = 2^30 are rejected; the third output is one,
                      // so a biased version shows from the third value on.
                      IntCase{"rejection", -(3 << 29), (3 << 29) - 1,
                              {419758601, -59377914, 48117230, 800807480, 955385938, 802486977, 14942097, 1284990019}},
                      // INT32_MIN plus each output.
                      IntCase{"full_range",
                              INT32_MIN,
                              INT32_MAX,
                              {0x215c02b7, -0x04b80bf7, 0x3a1d3330}},
                      IntCase{"one_value_at_the_top", INT32_MAX, INT32_MAX, {INT32_MAX, INT32_MAX}},
                      IntCase{"one_value_at_the_bottom", INT32_MIN, INT32_MIN, {INT32_MIN}}),
    CaseName);

TEST(CRandom, IntDrawsOneOutputUnlessRejected)
{
    CRandom random(42, 54);
    CRandom reference(42, 54);
    random.Int(1, 6);
    random.Int(INT32_MAX, INT32_MAX);
    reference.Next();
    reference.Next();
    EXPECT_EQ(reference.Next(), random.Next());
}

// Each of three values within 2% of a third over 30000 draws, and the
// extremes of a wide range are reached.
TEST(CRandom, IntCoversItsRangeEvenly)
{
    CRandom random(2024);
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i) ++counts[size_t(random.Int(0, 2))];
    for (const int n : counts) {
        EXPECT_GT(n, 9800);
        EXPECT_LT(n, 10200);
    }
    int32_t low = INT32_MAX;
    int32_t high = INT32_MIN;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = random.Int(-3, 3);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(-3, low);
    EXPECT_EQ(3, high);
}

TEST(CRandom, IndexBeyond32BitsTakesTwoOutputs)
{
    CRandom random(42, 54);
    const uint64_t n = (uint64_t(1) << 40) + 7;
    EXPECT_EQ(787973304315u, random.Index(n));
    EXPECT_EQ(208284689966u, random.Index(n));
    EXPECT_EQ(325455962406u, random.Index(n));
    CRandom zero(42, 54);
    EXPECT_EQ(0u, zero.Index(0));
    EXPECT_EQ(0xa15c02b7u, zero.Next());
}

TEST(CRandom, FloatIsTheTop24BitsAndDoubleTheTop53)
{
    CRandom random(42, 54);
    EXPECT_EQ(0x1.42b804p-1f, random.Float());
    EXPECT_EQ(0x1.ed1fd0p-2f, random.Float());
    EXPECT_EQ(0x1.743a66p-1f, random.Float());
    CRandom wide(42, 54);
    EXPECT_EQ(0x1.42b8056ef68fep-1, wide.Double());
    EXPECT_EQ(0x1.743a666107a5ep-1, wide.Double());
    EXPECT_EQ(0x1.7f48f09797dacp-1, wide.Double());
}

// Outputs that are all ones or all zeros give the ends of [0, 1).
TEST(CRandom, FloatStaysBelowOne)
{
    CRandom random(5);
    for (int i = 0; i < 100000; ++i) {
        const float f = random.Float();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_LT(float(0xFFFFFFFFu >> 8) * 0x1p-24f, 1.0f);
    EXPECT_LT(double(UINT64_MAX >> 11) * 0x1p-53, 1.0);
}

struct RangeCase {
    const char* what;
    float lo;
    float hi;
};

class FloatRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FloatRange, StaysInsideHalfOpenRange)
{
    const RangeCase& c = GetParam();
    CRandom random(99);
    for (int i = 0; i < 20000; ++i) {
        const float f = random.Float(c.lo, c.hi);
        ASSERT_GE(f, c.lo);
        ASSERT_LT(f, c.hi);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatRange,
                         ::testing::Values(RangeCase{"unit", 0.0f, 1.0f}, RangeCase{"negative", -5.0f, -2.5f},
                                           // Most results round up to hi and are moved below it.
                                           RangeCase{"one_float_wide", 1.0f, 1.0f + 0x1p-23f},
                                           RangeCase{"whole_float_range", -FLT_MAX, FLT_MAX}),
                         CaseName);

TEST(CRandom, RangesOfOneFloatGiveTheLowEndAndStillDraw)
{
    CRandom random(42, 54);
    EXPECT_EQ(1.0f, random.Float(1.0f, 1.0f + 0x1p-23f));
    EXPECT_EQ(3.0f, random.Float(3.0f, 3.0f));
    EXPECT_EQ(3.0f, random.Float(3.0f, -1.0f));
    EXPECT_EQ(1.0, random.Double(1.0, 1.0));
    // Three outputs for the floats, two for the double.
    EXPECT_EQ(0xcbed606eu, random.Next());
    // The model's value for u = 0x1.42b804p-1 on [-1, 3).
    CRandom again(42, 54);
    EXPECT_EQ(-1.0f + 4.0f * 0x1.42b804p-1f, again.Float(-1.0f, 3.0f));
}

TEST(CRandom, ChanceZeroNeverOneAlways)
{
    CRandom random(1);
    int half = 0;
    for (int i = 0; i < 10000; ++i) {
        EXPECT_FALSE(random.Chance(0.0f));
        EXPECT_TRUE(random.Chance(1.0f));
        half += random.Chance(0.5f);
    }
    EXPECT_GT(half, 4800);
    EXPECT_LT(half, 5200);
}

TEST(CRandom, ShuffleIsFisherYatesFromTheBack)
{
    CRandom random(42, 54);
    std::array<int, 10> items{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    random.Shuffle(items);
    EXPECT_EQ((std::array<int, 10>{0, 7, 1, 2, 9, 8, 3, 5, 4, 6}), items);
    std::vector<int> none;
    random.Shuffle(none);
    std::vector<int> one{5};
    random.Shuffle(one);
    EXPECT_EQ(std::vector<int>{5}, one);
}

TEST(CRandom, PickChoosesByIndexAndGivesNullForNothing)
{
    std::vector<int> items{10, 20, 30, 40, 50, 60};
    CRandom random(42, 54);
    CRandom reference(42, 54);
    for (int i = 0; i < 8; ++i) {
        int* p = random.Pick(items);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(&items[size_t(reference.Index(items.size()))], p);
    }
    const std::array<int, 0> empty{};
    EXPECT_EQ(nullptr, random.Pick(std::span<const int>(empty)));
    EXPECT_EQ(reference.Next(), random.Next());
}

TEST(CRandom, ClockSeededGeneratorsDiffer)
{
    CRandom a;
    CRandom b;
    std::array<uint32_t, 4> x{};
    std::array<uint32_t, 4> y{};
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = a.Next();
        y[i] = b.Next();
    }
    EXPECT_NE(x, y);
    EXPECT_EQ(&DefaultRandom(), &DefaultRandom());
    DefaultRandom().Seed(42, 54);
    EXPECT_EQ(0xa15c02b7u, DefaultRandom().Next());
}

}  // namespace
