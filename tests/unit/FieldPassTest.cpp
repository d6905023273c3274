// The shipped field pass against the exact one, pixel for pixel, on every
// instruction set this machine runs.

#include "demo/FieldKernel.h"
#include "demo/Scene.h"
#include "platform/CScreen.h"

#include "BallLayout.h"
#include "FakeSdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kSeedScenes = 3;  // the sanitized Debug build is slow
#elif defined(LUMORB_TEST_SEED_SCENES)
// Set by builds whose exact pass is slow, such as aarch64 under emulation.
constexpr unsigned kSeedScenes = LUMORB_TEST_SEED_SCENES;
#else
constexpr unsigned kSeedScenes = 200;
#endif

using Balls = std::array<CBall, kBallCount>;

Balls FromSeed(unsigned seed)
{
    std::srand(seed);
    return Balls();  // constructed in index order, drawing from rand()
}

struct NamedScene {
    std::string name;
    Balls balls;
};

// Scenes made to put many pixels on or near a grey boundary, or at the
// limits of the field.
std::vector<NamedScene> HandMadeScenes()
{
    return {
        // Sums of exactly 255 (12750 / 50) on the integer points at distance
        // 50 from (300, 300), and other whole sums at 12750 / L.
        {"same spot, whole sums",
         MakeBalls({{{300, 300, 2000}, {300, 300, 2000}, {300, 300, 2000}, {300, 300, 2000},
                     {300, 300, 2000}, {300, 300, 2750}}})},
        // 6000 each at (0, 0): 72 at (300, 400), 36000 at (1, 0).
        {"all at origin", MakeBalls(AllAt(0, 0, 6000))},
        {"corners",
         MakeBalls({{{0, 0, 7999}, {599, 0, 2000}, {0, 599, 5000}, {599, 599, 7999},
                     {599, 599, 2000}, {0, 0, 3000}}})},
        {"one pixel, mixed strengths",
         MakeBalls({{{123, 456, 2000}, {123, 456, 7999}, {123, 456, 4321}, {123, 456, 2500},
                     {123, 456, 6000}, {123, 456, 3333}}})},
        // Two groups whose fields cross whole numbers along many pixels.
        {"pairs on a line",
         MakeBalls({{{100, 300, 2550}, {500, 300, 2550}, {300, 100, 2000}, {300, 500, 2000},
                     {100, 300, 2550}, {500, 300, 2550}}})},
        {"weakest, far apart",
         MakeBalls({{{0, 0, 2000}, {599, 599, 2000}, {0, 599, 2000}, {599, 0, 2000},
                     {300, 0, 2000}, {0, 300, 2000}}})},
        {"seed 1765700027", FromSeed(1765700027u)},
    };
}

class FieldPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        screen.Init("Lumorb 4", kFieldWidth, kFieldHeight);
        screen.CreateBuffer();
    }
    void TearDown() override
    {
        ForceFieldKernelTarget(0);
        screen.Destroy();
    }

    static std::vector<CColor> Picture()
    {
        return {screen.pixels, screen.pixels + size_t(kFieldWidth) * kFieldHeight};
    }

    // Runs the shipped pass on every target and compares with the exact one.
    static void ExpectSameAsExact(const NamedScene& scene, const std::vector<int64_t>& targets)
    {
        ExactFieldPass(scene.balls.data());
        const std::vector<CColor> exact = Picture();
        for (const int64_t target : targets) {
            ForceFieldKernelTarget(target);
            screen.Clear(CColor(0x12345678u));
            FieldPass(scene.balls.data());
            for (int32_t r = 0; r < kFieldHeight; ++r) {
                for (int32_t c = 0; c < kFieldWidth; ++c) {
                    const CColor want = exact[size_t(screen.Index(c, r))];
                    if (screen.GetPixel(c, r) != want) {
                        ADD_FAILURE() << scene.name << " on " << FieldKernelTargetName(target)
                                      << ": pixel (" << c << ", " << r << ") is 0x" << std::hex
                                      << screen.GetPixel(c, r).packed << ", exact 0x"
                                      << want.packed;
                        return;
                    }
                }
            }
        }
    }
};

TEST_F(FieldPassTest, EachTargetCanBeForced)
{
    const std::vector<int64_t> targets = FieldKernelTargets();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(FieldKernelActiveTarget(), targets.front());
    for (const int64_t target : targets) {
        ForceFieldKernelTarget(target);
        EXPECT_EQ(FieldKernelActiveTarget(), target) << FieldKernelTargetName(target);
    }
    ForceFieldKernelTarget(0);
    EXPECT_EQ(FieldKernelActiveTarget(), targets.front());
}

TEST_F(FieldPassTest, HandMadeScenesMatchExactOnEveryTarget)
{
    const std::vector<int64_t> targets = FieldKernelTargets();
    for (const NamedScene& scene : HandMadeScenes()) ExpectSameAsExact(scene, targets);
}

TEST_F(FieldPassTest, SeededScenesMatchExactOnEveryTarget)
{
    const std::vector<int64_t> targets = FieldKernelTargets();
    for (unsigned seed = 1; seed <= kSeedScenes; ++seed) {
        ExpectSameAsExact({"seed " + std::to_string(seed), FromSeed(seed)}, targets);
        if (HasFailure()) return;
    }
}

// The exact fallback in double against ShadePixel itself, on every pixel:
// the hand-made scenes put whole sums and balls on pixels in its way, the
// seeded ones (a tenth of the other tests' count) the usual mix.
TEST(ShadePixelInDouble, EqualsShadePixelOnEveryPixel)
{
    std::vector<NamedScene> scenes = HandMadeScenes();
    for (unsigned seed = 1; seed <= kSeedScenes / 10; ++seed)
        scenes.push_back({"seed " + std::to_string(seed), FromSeed(seed)});
    for (const NamedScene& scene : scenes) {
        for (int32_t r = 0; r < kFieldHeight; ++r) {
            for (int32_t c = 0; c < kFieldWidth; ++c) {
                const uint8_t want = ShadePixel(scene.balls.data(), c, r);
                const uint8_t got = ShadePixelInDouble(scene.balls.data(), c, r);
                if (got != want) {
                    ADD_FAILURE() << scene.name << ": pixel (" << c << ", " << r << ") is "
                                  << int(got) << ", exact " << int(want);
                    return;
                }
            }
        }
    }
}

// Known grey levels, on every target: two pixels of a seeded scene where
// all-single-precision arithmetic is off by one, and the six-at-the-origin
// scene's values.
TEST_F(FieldPassTest, KnownPixels)
{
    struct Pixel {
        int32_t c, r;
        uint8_t grey;
    };
    struct Case {
        const char* scene;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
#ifndef _WIN32  // the balls glibc's rand() gives for that seed; Windows' rand() is another
        {"seed 1765700027", {{1, 190, 88}, {443, 231, 224}}},
#endif
        {"all at origin", {{300, 400, 72}, {599, 599, 42}, {1, 0, 255}, {0, 0, 255}}},
        // A sum of exactly 255, +inf on the balls' own pixel, and 254.95 at
        // distance 50.01.
        {"same spot, whole sums", {{330, 340, 255}, {300, 300, 255}, {301, 350, 254}}},
    };
    const std::vector<NamedScene> scenes = HandMadeScenes();
    for (const int64_t target : FieldKernelTargets()) {
        ForceFieldKernelTarget(target);
        for (const Case& k : cases) {
            const auto scene = std::find_if(scenes.begin(), scenes.end(),
                                            [&](const NamedScene& s) { return s.name == k.scene; });
            ASSERT_NE(scene, scenes.end()) << k.scene;
            FieldPass(scene->balls.data());
            for (const Pixel& p : k.pixels) {
                EXPECT_EQ(screen.GetPixel(p.c, p.r), CColor(p.grey, p.grey, p.grey, 255))
                    << k.scene << " (" << p.c << ", " << p.r << ") on "
                    << FieldKernelTargetName(target);
            }
        }
    }
}

// Whole sums cannot be decided by the fast arithmetic: the 20 whole-number
// points at distance 50 from the spot (sum 255) and those at distance 25, 100,
// 125 ... all go through ShadePixel, and FieldPass counts them.
TEST_F(FieldPassTest, CountsThePixelsShadedExactly)
{
    const Balls scene = HandMadeScenes().front().balls;
    for (const int64_t target : FieldKernelTargets()) {
        ForceFieldKernelTarget(target);
        const int32_t exact = FieldPass(scene.data());
        EXPECT_GE(exact, 20) << FieldKernelTargetName(target);
        EXPECT_LT(exact, kFieldWidth * kFieldHeight / 100) << FieldKernelTargetName(target);
    }
}

}  // namespace
