#include "BallLayout.h"
#include "demo/Scene.h"
#include "platform/CScreen.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

// This program is linked with -Wl,--wrap=rand: every call to rand() in it,
// the balls' constructor included, lands here. Scripted numbers are served
// first; with none left, the C library's generator answers as usual.
extern "C" int __real_rand();

namespace {
std::deque<int> scriptedRand;
}

extern "C" int __wrap_rand()
{
    if (scriptedRand.empty()) return __real_rand();
    const int value = scriptedRand.front();
    scriptedRand.pop_front();
    return value;
}

namespace {

// Table rows print as their name in test listings.
template <class Case>
    requires requires(const Case& c) { c.what; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

void ExpectBalls(const BallLayout& expected, const CBall* balls)
{
    for (int i = 0; i < kBallCount; ++i) {
        EXPECT_EQ(expected[i].x, balls[i].position.x) << "ball " << i;
        EXPECT_EQ(expected[i].y, balls[i].position.y) << "ball " << i;
        EXPECT_EQ(expected[i].strength, balls[i].strength) << "ball " << i;
    }
}

// Scenes the glibc generator makes from a few seeds (checked below where the
// program runs on glibc); the shading tests use them as plain data.
const BallLayout kSeed1765700027{{{110, 591, 7590}, {337, 519, 5910}, {132, 513, 6105},
                             {494, 59, 6684}, {503, 199, 7326}, {558, 38, 6904}}};
const BallLayout kSeed1{{{583, 286, 2777}, {115, 593, 4335}, {586, 492, 4649},
                    {421, 362, 6027}, {290, 259, 3763}, {526, 540, 5426}}};
const BallLayout kSeed42{{{366, 540, 2881}, {441, 412, 4758}, {421, 540, 6535},
                     {143, 474, 5143}, {117, 504, 5696}, {362, 292, 7448}}};
const BallLayout kSeed1700000000{{{303, 274, 4190}, {44, 44, 3775}, {563, 444, 2302},
                             {473, 342, 7116}, {170, 346, 4146}, {585, 190, 2127}}};

// ---- ball construction --------------------------------------------------------

struct DrawCase {
    const char* what;
    std::array<int, 3> numbers;
    BallAt ball;
};

class BallFromNumbers : public ::testing::TestWithParam<DrawCase> {};

TEST_P(BallFromNumbers, TakesXThenYThenStrength)
{
    const DrawCase& c = GetParam();
    scriptedRand.assign(c.numbers.begin(), c.numbers.end());
    const CBall ball;
    EXPECT_TRUE(scriptedRand.empty()) << "a ball draws exactly three numbers";
    scriptedRand.clear();
    EXPECT_EQ(c.ball.x, ball.position.x);
    EXPECT_EQ(c.ball.y, ball.position.y);
    EXPECT_EQ(c.ball.strength, ball.strength);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BallFromNumbers,
    ::testing::Values(DrawCase{"example", {1000, 601, 14000}, {400, 1, 4000}},
                      DrawCase{"zeros", {0, 0, 0}, {0, 0, 2000}},
                      DrawCase{"largest", {599, 599, 5999}, {599, 599, 7999}},
                      DrawCase{"wrap_around", {600, 1200, 6000}, {0, 0, 2000}},
                      DrawCase{"int_max", {2147483647, 2147483646, 2147483647}, {247, 246, 7647}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SetUpScene, BallsTakeTheNumbersInIndexOrder)
{
    scriptedRand.clear();
    for (int i = 0; i < 3 * kBallCount; ++i) scriptedRand.push_back(i + 1);
    CBall* balls = SetUpScene();
    EXPECT_TRUE(scriptedRand.empty()) << "six balls draw eighteen numbers";
    scriptedRand.clear();
    for (int k = 0; k < kBallCount; ++k) {
        EXPECT_EQ(float(3 * k + 1), balls[k].position.x) << "ball " << k;
        EXPECT_EQ(float(3 * k + 2), balls[k].position.y) << "ball " << k;
        EXPECT_EQ(float(3 * k + 3 + 2000), balls[k].strength) << "ball " << k;
    }
    ReleaseScene(balls);
}

// The scene is the one the generator gives for the current second, drawn
// here straight from rand() after seeding it with that second.
TEST(SetUpScene, SeedsWithTheCurrentSecond)
{
    scriptedRand.clear();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const time_t before = std::time(nullptr);
        CBall* first = SetUpScene();
        CBall* second = SetUpScene();
        const time_t after = std::time(nullptr);
        if (before != after) {
            ReleaseScene(first);
            ReleaseScene(second);
            continue;
        }
        std::srand(unsigned(before));
        BallLayout expected;
        for (BallAt& b : expected) {
            b.x = float(std::rand() % 600);
            b.y = float(std::rand() % 600);
            b.strength = float(std::rand() % 6000 + 2000);
        }
        ExpectBalls(expected, first);
        ExpectBalls(expected, second);
        for (int i = 0; i < kBallCount; ++i) {
            EXPECT_TRUE(first[i].position.x >= 0 && first[i].position.x <= 599);
            EXPECT_TRUE(first[i].position.y >= 0 && first[i].position.y <= 599);
            EXPECT_TRUE(first[i].strength >= 2000 && first[i].strength <= 7999);
        }
        ReleaseScene(first);
        ReleaseScene(second);
        return;
    }
    FAIL() << "the second changed during every attempt";
}

#if defined(__GLIBC__)
struct SeedCase {
    unsigned seed;
    const BallLayout* balls;
};

void PrintTo(const SeedCase& c, std::ostream* os)
{
    *os << "seed " << c.seed;
}

class GlibcScene : public ::testing::TestWithParam<SeedCase> {};

TEST_P(GlibcScene, FollowsTheGeneratorSequence)
{
    scriptedRand.clear();
    std::srand(GetParam().seed);
    const std::array<CBall, kBallCount> balls;
    ExpectBalls(*GetParam().balls, balls.data());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GlibcScene,
                         ::testing::Values(SeedCase{1765700027u, &kSeed1765700027},
                                           SeedCase{1u, &kSeed1}, SeedCase{42u, &kSeed42},
                                           SeedCase{1700000000u, &kSeed1700000000}),
                         [](const auto& info) { return std::to_string(info.param.seed); });
#endif

// ---- shading one pixel --------------------------------------------------------

struct ShadeCase {
    const char* what;
    const BallLayout* balls;
    int32_t c, r;
    uint8_t grey;
};

class ShadePixelOf : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ShadePixelOf, GivesTheClampedTruncatedSum)
{
    const ShadeCase& c = GetParam();
    const auto balls = MakeBalls(*c.balls);
    EXPECT_EQ(int(c.grey), int(ShadePixel(balls.data(), c.c, c.r)));
}

const BallLayout kAllAtOrigin6000 = AllAt(0, 0, 6000);
const BallLayout kAllAtOrigin2000 = AllAt(0, 0, 2000);
// Six equal contributions of 42.5 add up to exactly 255.
const BallLayout kSixTimes42_5 = AllAt(10, 0, 425);

// One ball whose strength over distance is the wanted sum; the others have
// strength 0 and add nothing.
BallLayout OneBall(float strength, float distance)
{
    BallLayout b = AllAt(599, 599, 0);
    b[2] = {distance, 0, strength};
    return b;
}
const BallLayout kSum255 = OneBall(255, 1);
const BallLayout kSum255_5 = OneBall(511, 2);
const BallLayout kSum254_99 = OneBall(25499, 100);
const BallLayout kSum256 = OneBall(256, 1);
const BallLayout kSum1000 = OneBall(1000, 1);

INSTANTIATE_TEST_SUITE_P(
    WorkedExample, ShadePixelOf,
    ::testing::Values(ShadeCase{"distance_500", &kAllAtOrigin6000, 300, 400, 72},
                      ShadeCase{"far_corner", &kAllAtOrigin6000, 599, 599, 42},
                      ShadeCase{"next_to_the_balls", &kAllAtOrigin6000, 1, 0, 255},
                      ShadeCase{"on_the_balls", &kAllAtOrigin6000, 0, 0, 255},
                      ShadeCase{"darkest_possible", &kAllAtOrigin2000, 599, 599, 14}),
    [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(
    ClampAndTruncation, ShadePixelOf,
    ::testing::Values(ShadeCase{"sum_255", &kSum255, 0, 0, 255},
                      ShadeCase{"sum_255_5", &kSum255_5, 0, 0, 255},
                      ShadeCase{"sum_254_99", &kSum254_99, 0, 0, 254},
                      ShadeCase{"sum_256", &kSum256, 0, 0, 255},
                      ShadeCase{"sum_1000", &kSum1000, 0, 0, 255},
                      ShadeCase{"six_parts_of_255", &kSixTimes42_5, 0, 0, 255}),
    [](const auto& info) { return std::string(info.param.what); });

// Pixels where the literal arithmetic (float length, extended quotient and
// addition, sum rounded to float after each ball) gives another grey level
// than all-float arithmetic or than a sum kept unrounded across the balls.
INSTANTIATE_TEST_SUITE_P(
    Exactness, ShadePixelOf,
    ::testing::Values(ShadeCase{"seed_1765700027_1_190", &kSeed1765700027, 1, 190, 88},
                      ShadeCase{"seed_1765700027_443_231", &kSeed1765700027, 443, 231, 224},
                      ShadeCase{"seed_1765700027_494_597", &kSeed1765700027, 494, 597, 112},
                      ShadeCase{"seed_1_245_200", &kSeed1, 245, 200, 116},
                      ShadeCase{"seed_1_426_295", &kSeed1, 426, 295, 182},
                      ShadeCase{"seed_42_468_484", &kSeed42, 468, 484, 242},
                      ShadeCase{"seed_1700000000_460_213", &kSeed1700000000, 460, 213, 127}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ShadePixel, EachBallsOwnPixelIsWhiteEvenWhenTwoBallsShareIt)
{
    for (const BallLayout* layout : {&kSeed1765700027, &kSeed1}) {
        BallLayout shared = *layout;
        shared[3].x = shared[1].x;
        shared[3].y = shared[1].y;
        const auto balls = MakeBalls(shared);
        for (const BallAt& b : shared)
            EXPECT_EQ(255, ShadePixel(balls.data(), int32_t(b.x), int32_t(b.y)))
                << "ball at " << b.x << ", " << b.y;
    }
}

// ---- the field pass -----------------------------------------------------------

// Points the global screen at a buffer of the field's size for one test.
struct ScreenOn {
    explicit ScreenOn(CColor* pixels)
    {
        screen.width = kFieldWidth;
        screen.height = kFieldHeight;
        screen.pixels = pixels;
    }
    ~ScreenOn()
    {
        screen.width = 0;
        screen.height = 0;
        screen.pixels = nullptr;
    }
};

TEST(FieldPass, WritesEveryPixelAsOpaqueGreyOfItsShade)
{
    const CColor sentinel(0x5A, 0xA5, 0x3C, 0x01);
    std::vector<CColor> buffer(size_t(kFieldWidth) * kFieldHeight, sentinel);
    const ScreenOn on(buffer.data());
    const auto balls = MakeBalls(kSeed1765700027);
    FieldPass(balls.data());
    int wrong = 0;
    for (int32_t r = 0; r < kFieldHeight; ++r) {
        for (int32_t c = 0; c < kFieldWidth; ++c) {
            const uint8_t v = ShadePixel(balls.data(), c, r);
            const CColor got = buffer[size_t(r) * kFieldWidth + size_t(c)];
            if (got != CColor(v, v, v, 255) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << c << ", " << r << ") is 0x" << std::hex
                              << got.packed << ", shade " << std::dec << int(v);
        }
    }
    EXPECT_EQ(0, wrong);
    for (const BallAt& b : kSeed1765700027)
        EXPECT_EQ(CColor(255, 255, 255, 255), screen.GetPixel(int32_t(b.x), int32_t(b.y)));
    EXPECT_EQ(CColor(88, 88, 88, 255), screen.GetPixel(1, 190));
}

// Watches the order in which a buffer's pages are first written: every page
// is read-only except the one last written, so moving on to another page
// faults, and the handler notes that page and makes it the writable one.
class PageWriteOrder {
public:
    explicit PageWriteOrder(size_t bytes)
        : pageSize(size_t(sysconf(_SC_PAGESIZE))),
          length((bytes + pageSize - 1) / pageSize * pageSize)
    {
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        current = nullptr;
        count = 0;
        active = this;
    }
    ~PageWriteOrder()
    {
        Stop();
        if (base != nullptr) munmap(base, length);
        active = nullptr;
    }
    void* Buffer() const { return base; }
    size_t PageCount() const { return length / pageSize; }
    void Start()
    {
        struct sigaction sa {};
        sa.sa_sigaction = &OnFault;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGSEGV, &sa, &previous);
        watching = true;
        mprotect(base, length, PROT_READ);
    }
    void Stop()
    {
        if (!watching) return;
        mprotect(base, length, PROT_READ | PROT_WRITE);
        sigaction(SIGSEGV, &previous, nullptr);
        watching = false;
    }
    // The pages in the order the writes moved onto them.
    std::vector<size_t> Pages() const { return {pages, pages + count}; }

private:
    static constexpr size_t kMaxFaults = 4096;

    static void OnFault(int, siginfo_t* info, void*)
    {
        PageWriteOrder& w = *active;
        char* at = static_cast<char*>(info->si_addr);
        if (at < w.base || at >= w.base + w.length) abort();
        char* page = w.base + size_t(at - w.base) / w.pageSize * w.pageSize;
        if (w.count == kMaxFaults) {
            // Far too many page changes: open everything and stop watching.
            mprotect(w.base, w.length, PROT_READ | PROT_WRITE);
            return;
        }
        if (w.current != nullptr) mprotect(w.current, w.pageSize, PROT_READ);
        mprotect(page, w.pageSize, PROT_READ | PROT_WRITE);
        w.current = page;
        w.pages[w.count++] = size_t(page - w.base) / w.pageSize;
    }

    static inline PageWriteOrder* active = nullptr;
    const size_t pageSize;
    const size_t length;
    char* base;
    char* current;
    size_t pages[kMaxFaults];
    size_t count;
    bool watching = false;
    struct sigaction previous {};
};

// Rows outer, columns inner: the buffer is written front to back, so each
// page is entered once and in order; a column-major pass would come back to
// the first page after the first column.
TEST(FieldPass, WritesRowAfterRow)
{
    const size_t bytes = size_t(kFieldWidth) * kFieldHeight * sizeof(CColor);
    PageWriteOrder order(bytes);
    ASSERT_NE(nullptr, order.Buffer());
    const ScreenOn on(static_cast<CColor*>(order.Buffer()));
    const auto balls = MakeBalls(kSeed1);
    order.Start();
    FieldPass(balls.data());
    order.Stop();

    std::vector<size_t> frontToBack(order.PageCount());
    for (size_t i = 0; i < frontToBack.size(); ++i) frontToBack[i] = i;
    EXPECT_EQ(frontToBack, order.Pages());
}

}  // namespace
