/*
 * Pins down the colour type's arithmetic and text form: replacing alpha, integer mixing,
 * interpolation, conversion from hue, saturation and value, and hex in both directions. Mix is
 * compared with exact integer rounding first, and the Lerp test then uses Mix as its reference for
 * the weight a float t becomes. The FromHSV and FromHex suites each run one body over a table and
 * compare colours through Show. The static_asserts also require those calls to work at compile
 * time, so a break there stops the build.
 */
#include "CaseName.h"
#include "draw/CColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Hex text of a colour for failure messages that do not depend on ToHex.
std::string Show(CColor c)
{
    char text[16];
    // The digits follow the packed word, so alpha comes first, unlike in ToHex; eight digits and
    // the terminator fit in the buffer.
    std::snprintf(text, sizeof text, "%08X", unsigned(c.packed));
    return text;
}

TEST(CColor, WithAlphaKeepsTheColour)
{
    const CColor c(10, 20, 30, 255);
    EXPECT_EQ(CColor(10, 20, 30, 0), c.WithAlpha(0));
    EXPECT_EQ(CColor(10, 20, 30, 128), c.WithAlpha(128));
    static_assert(CColor(1, 2, 3, 4).WithAlpha(255) == CColor(1, 2, 3, 255));
}

// Every channel pair and weight against the exactly rounded quotient.
TEST(CColor, MixIsTheRoundedWeightedMeanForEveryByteAndWeight)
{
    int wrong = 0;
    for (uint32_t w = 0; w < 256; ++w)
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t b = 0; b < 256; ++b) {
                const uint32_t numerator = a * (255 - w) + b * w;
                // Adds half to numerator / 255 in integers; 255 is odd, so there are no ties. For
                // a = 200, b = 0, w = 128: 25400 gives 51055 / 510 = 100, the rounding of 99.6.
                const uint32_t rounded = (2 * numerator + 255) / 510;
                const CColor m = Mix(CColor(uint8_t(a), 0, 0, uint8_t(b)), CColor(uint8_t(b), 0, 0, uint8_t(a)), uint8_t(w));
                // A plain comparison keeps 16.7 million checks cheap; wrong counts each mismatch,
                // but only the first five are printed.
                if (m.R() != rounded && ++wrong <= 5) ADD_FAILURE() << a << " " << b << " " << w << ": " << int(m.R());
            }
    EXPECT_EQ(0, wrong);
}

TEST(CColor, MixEndsAndSymmetry)
{
    const CColor a(200, 10, 0, 255);
    const CColor b(0, 100, 255, 0);
    EXPECT_EQ(a, Mix(a, b, 0));
    EXPECT_EQ(b, Mix(a, b, 255));
    EXPECT_EQ(CColor(100, 55, 128, 127), Mix(a, b, 128));
    // Swapping the ends and taking 255 - w leaves the weighted sum unchanged, so the results must
    // match exactly.
    for (int w = 0; w < 256; ++w) EXPECT_EQ(Mix(a, b, uint8_t(w)), Mix(b, a, uint8_t(255 - w))) << w;
}

TEST(CColor, LerpRoundsTheWeightAndClampsT)
{
    const CColor a(0, 0, 0, 0);
    const CColor b(255, 255, 255, 255);
    EXPECT_EQ(a, Lerp(a, b, 0.0f));
    EXPECT_EQ(b, Lerp(a, b, 1.0f));
    EXPECT_EQ(a, Lerp(a, b, -3.0f));
    EXPECT_EQ(b, Lerp(a, b, 7.0f));
    // NaN fails ordered comparisons, so the clamp has to send it to an end; here it counts as 0.
    EXPECT_EQ(a, Lerp(a, b, std::nanf("")));
    // 127.5 + 0.5 gives weight 128; 0.499 * 255 = 127.2 gives 127.
    EXPECT_EQ(Mix(a, b, 128), Lerp(a, b, 0.5f));
    EXPECT_EQ(Mix(a, b, 127), Lerp(a, b, 0.499f));
}

struct HsvCase {
    const char* what;
    float h;
    float s;
    float v;
    CColor expected;
};

class FromHSV : public ::testing::TestWithParam<HsvCase> {};

TEST_P(FromHSV, GivesTheStatedChannels)
{
    const HsvCase& c = GetParam();
    const CColor got = CColor::FromHSV(c.h, c.s, c.v, 200);
    // The table's alpha is replaced by 200, a value other than opaque, so a conversion that
    // ignores its alpha argument fails.
    EXPECT_EQ(Show(c.expected.WithAlpha(200)), Show(got));
}

// 750 degrees is two turns plus 30, halfway from red to yellow, so green is 127.5, rounded to 128.
// Adding 360 to -1e-30 gives exactly 360 in float, so a wrapped hue can land on the end of the
// range and must still be red.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromHSV,
    ::testing::Values(HsvCase{"red", 0.0f, 1.0f, 1.0f, CColor(255, 0, 0, 255)},
                      HsvCase{"yellow", 60.0f, 1.0f, 1.0f, CColor(255, 255, 0, 255)},
                      HsvCase{"green", 120.0f, 1.0f, 1.0f, CColor(0, 255, 0, 255)},
                      HsvCase{"cyan", 180.0f, 1.0f, 1.0f, CColor(0, 255, 255, 255)},
                      HsvCase{"blue", 240.0f, 1.0f, 1.0f, CColor(0, 0, 255, 255)},
                      HsvCase{"magenta", 300.0f, 1.0f, 1.0f, CColor(255, 0, 255, 255)},
                      HsvCase{"full_turn_is_red", 360.0f, 1.0f, 1.0f, CColor(255, 0, 0, 255)},
                      HsvCase{"negative_hue_wraps", -120.0f, 1.0f, 1.0f, CColor(0, 0, 255, 255)},
                      HsvCase{"tiny_negative_hue_is_red", -1e-30f, 1.0f, 1.0f, CColor(255, 0, 0, 255)},
                      HsvCase{"orange_after_two_turns", 750.0f, 1.0f, 1.0f, CColor(255, 128, 0, 255)},
                      HsvCase{"just_below_a_turn", 359.99997f, 1.0f, 1.0f, CColor(255, 0, 0, 255)},
                      HsvCase{"pastel", 0.0f, 0.5f, 1.0f, CColor(255, 128, 128, 255)},
                      HsvCase{"grey_half", 77.0f, 0.0f, 0.5f, CColor(128, 128, 128, 255)},
                      HsvCase{"black", 200.0f, 1.0f, 0.0f, CColor(0, 0, 0, 255)},
                      HsvCase{"clamped_above", 120.0f, 2.0f, 5.0f, CColor(0, 255, 0, 255)},
                      HsvCase{"clamped_below", 120.0f, -1.0f, 1.0f, CColor(255, 255, 255, 255)},
                      HsvCase{"nan_hue_is_red", std::nanf(""), 1.0f, 1.0f, CColor(255, 0, 0, 255)},
                      HsvCase{"infinite_hue_is_red", INFINITY, 1.0f, 1.0f, CColor(255, 0, 0, 255)},
                      HsvCase{"nan_value_is_black", 10.0f, 1.0f, std::nanf(""), CColor(0, 0, 0, 255)}),
    CaseName);

struct HexCase {
    const char* what;
    std::string_view text;
    std::optional<CColor> color;
};

class FromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(FromHex, ParsesOnlyTheTwoForms)
{
    const HexCase& c = GetParam();
    const std::optional<CColor> got = CColor::FromHex(c.text);
    // Must be fatal: the body below dereferences both optionals after testing only got.
    ASSERT_EQ(c.color.has_value(), got.has_value());
    if (got) {
        EXPECT_EQ(Show(*c.color), Show(*got));
    }
}

using namespace std::string_view_literals;

// The sv suffix keeps the text past the NUL, giving the accepted length of seven, so the NUL
// itself must be refused. Its literal is split because \0 would otherwise take the following zeros
// into one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromHex,
    ::testing::Values(HexCase{"opaque", "#FF8000", CColor(255, 128, 0, 255)},
                      HexCase{"with_alpha_lower_case", "#ff800080", CColor(255, 128, 0, 128)},
                      HexCase{"mixed_case", "#aBcDeF", CColor(0xAB, 0xCD, 0xEF, 255)},
                      HexCase{"transparent_black", "#00000000", CColor(0, 0, 0, 0)},
                      HexCase{"empty", "", std::nullopt}, HexCase{"hash_only", "#", std::nullopt},
                      HexCase{"no_hash", "FF8000", std::nullopt}, HexCase{"five_digits", "#FF800", std::nullopt},
                      HexCase{"seven_digits", "#FF80000", std::nullopt},
                      HexCase{"ten_digits", "#FF8000FF00", std::nullopt},
                      HexCase{"short_form", "#F80", std::nullopt},
                      HexCase{"not_hex", "#GG0000", std::nullopt},
                      HexCase{"sign", "#+F8000", std::nullopt},
                      HexCase{"space_before", " #FF8000", std::nullopt},
                      HexCase{"space_after", "#FF8000 ", std::nullopt},
                      HexCase{"nul_inside", "#FF\0" "000"sv, std::nullopt},
                      HexCase{"high_bytes", "#\xC3\xA9\xC3\xA9\xC3\xA9", std::nullopt}),
    CaseName);

TEST(CColor, ToHexIsShortWhenOpaqueAndRoundTrips)
{
    EXPECT_EQ("#FF8000", CColor(255, 128, 0, 255).ToHex());
    EXPECT_EQ("#0A0B0C0D", CColor(10, 11, 12, 13).ToHex());
    EXPECT_EQ("#00000000", CColor(0, 0, 0, 0).ToHex());
    // The counter is 64-bit because a 32-bit one would wrap before reaching the bound. The step
    // samples 37 packed values, from 0 up, with varied alphas.
    for (uint64_t v = 0; v < (uint64_t(1) << 32); v += 0x01010101u * 7 + 12345) {
        const CColor c{uint32_t(v)};
        const std::optional<CColor> back = CColor::FromHex(c.ToHex());
        ASSERT_TRUE(back.has_value()) << Show(c);
        ASSERT_EQ(Show(c), Show(*back));
    }
    static_assert(CColor::FromHex("#01020304") == CColor(1, 2, 3, 4));
}

}  // namespace
