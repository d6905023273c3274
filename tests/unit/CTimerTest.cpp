#include "FakeSdl.h"
#include "platform/CTimer.h"
#include "platform/Delay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class CTimerTest : public ::testing::Test {
protected:
    void SetUp() override { fake::Reset(); }
    void TearDown() override { fake::Reset(); }
};

struct ElapsedCase {
    uint64_t startCount;
    uint64_t now;
    uint64_t frequency;
    float expected;
};

constexpr uint64_t k2p63 = uint64_t(1) << 63;

// Each result is the tick difference rounded to single precision, times
// 1000, over the frequency, rounded once to single precision.
const ElapsedCase kElapsedCases[] = {
    {1000, 1000, 10'000'000, 0.0f},
    {5'000'000, 8'000'000, 10'000'000, 300.0f},
    // 16,777,217 ticks round to 2^24 before scaling.
    {0, 16'777'217, 10'000'000, 1677.7215576171875f},
    // 123,456,789 ticks round to 123,456,792.
    {0, 123'456'789, 10'000'000, 12345.6796875f},
    // Counter below the start: 2^64 - 50 ticks, which round to 2^64.
    {100, 50, 10'000'000, 1844674360770560.0f},
    // Differences of 2^63 and more are positive counts.
    {0, k2p63, 10'000'000, 0x1.a36e2ep+49f},
    {5, k2p63 + (uint64_t(1) << 40) + 5, 10'000'000, 0x1.a36e32p+49f},
    // Frequencies of 2^63 and more are positive too.
    {0, 1000, UINT64_MAX, 0x1.e848p-45f},
    {0, 3'000'000, k2p63 + 1, 0x1.65a0bcp-32f},
};

TEST_F(CTimerTest, ElapsedMsIsBitExact)
{
    for (const ElapsedCase& c : kElapsedCases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startCount << " now " << c.now
                                        << " frequency " << c.frequency);
        fake::Reset();
        fake::state().counters = {c.startCount, c.now};
        fake::state().frequency = c.frequency;
        CTimer timer;
        timer.Start();
        EXPECT_EQ(timer.startCount, c.startCount);
        const float got = timer.ElapsedMs();
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(c.expected))
            << "got " << got << ", expected " << c.expected;
    }
}

TEST_F(CTimerTest, StartsAtZeroWithoutTouchingTheCounter)
{
    const CTimer timer;
    EXPECT_EQ(timer.startCount, 0u);
    EXPECT_TRUE(fake::state().calls.empty());
}

TEST_F(CTimerTest, StartReadsTheCounterOnce)
{
    fake::state().counters = {42};
    CTimer timer;
    timer.Start();
    EXPECT_EQ(fake::Names(), Names{"SDL_GetPerformanceCounter"});
    EXPECT_EQ(timer.startCount, 42u);
}

// Every call reads the counter, then the frequency, and keeps neither: a
// changed frequency shows in the next reading and the start stays put.
TEST_F(CTimerTest, ElapsedMsReadsCounterThenFrequencyOnEveryCall)
{
    fake::state().counters = {1'000, 3'001'000, 3'001'000};
    CTimer timer;
    timer.Start();
    fake::state().calls.clear();

    EXPECT_EQ(timer.ElapsedMs(), 300.0f);
    fake::state().frequency = 1'000'000;
    EXPECT_EQ(timer.ElapsedMs(), 3000.0f);

    EXPECT_EQ(fake::Names(), (Names{"SDL_GetPerformanceCounter", "SDL_GetPerformanceFrequency",
                                    "SDL_GetPerformanceCounter", "SDL_GetPerformanceFrequency"}));
    EXPECT_EQ(timer.startCount, 1'000u);
}

TEST_F(CTimerTest, RestartMeasuresFromTheNewReading)
{
    fake::state().counters = {0, 5'000'000, 6'000'000};
    CTimer timer;
    timer.Start();
    timer.Start();
    EXPECT_EQ(timer.ElapsedMs(), 100.0f);
}

TEST_F(CTimerTest, DelayPassesEveryValueUnchanged)
{
    for (const uint32_t ms : {0u, 1u, 16u, UINT32_MAX}) {
        fake::Reset();
        Delay(ms);
        const std::vector<fake::Call> calls = fake::state().calls;
        ASSERT_EQ(calls.size(), 1u) << ms;
        EXPECT_EQ(calls[0].name, "SDL_Delay");
        EXPECT_EQ(calls[0].args, std::vector<int64_t>{int64_t(ms)});
    }
}

}  // namespace
