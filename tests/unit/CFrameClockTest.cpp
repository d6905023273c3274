#include "FakeSdl.h"
#include "platform/CFrameClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Delays = std::vector<int64_t>;

// The stand-in's running counter at 1 MHz (one tick a microsecond): each
// read takes a tick, each SDL_Delay oversleeps by 60 us.
void RunningClock(uint64_t start = 0)
{
    fake::Reset();
    fake::state().frequency = 1'000'000;
    fake::state().clock = start;
    fake::state().counterStep = 1;
    fake::state().delayOvershoot = 60;
}

Delays DelaysSoFar()
{
    Delays out;
    for (const fake::Call& c : fake::CallsTo("SDL_Delay")) out.push_back(c.args[0]);
    fake::state().calls.clear();
    return out;
}

struct PacingCase {
    const char* label;
    std::vector<uint64_t> work;         // ticks each frame takes before its Wait
    std::vector<Delays> delays;         // the sleeps of each Wait
    std::vector<uint64_t> boundaries;   // the counter when each Wait returns
};

// 50 frames a second: a period of 20,000 ticks. Start reads the counter at
// 0; a frame that takes W ticks reaches Wait at boundary + 1 + W (one read
// since the boundary's), sleeps the whole milliseconds to the deadline (less
// the oversleep expected: each sleep oversleeps 60 ticks, and the running
// mean takes an eighth of each), reads the counter on waking and then tick
// by tick for the rest.
const PacingCase kPacing[] = {
    {"steady frames sleep the whole milliseconds and spin to the deadline", {5000, 5000, 5000},
     {{14}, {14}, {14}}, {20000, 40000, 60000}},
    {"an empty frame", {0}, {{19}}, {20000}},
    // 15,004 ticks left: the first sleep's 60 ticks over make 7 expected (an
    // eighth), and 15 ms would wake 56 ticks late.
    {"a sleep that would overrun the deadline by the oversleep expected is a millisecond shorter",
     {5000, 4995}, {{14}, {14}}, {20000, 40000}},
    {"under a millisecond left: no sleep, only the spin", {19500}, {{}}, {20000}},
    {"exactly a millisecond left sleeps it; the oversleep makes it late, not the next",
     {18999, 5000}, {{1}, {14}}, {20061, 40000}},
    {"a late frame does not move the deadlines: the next is shorter", {5000, 27000, 5000},
     {{14}, {}, {7}}, {20000, 47001, 60000}},
    {"a stall of more than a period starts the deadlines afresh", {5000, 65000, 5000, 5000},
     {{14}, {}, {14}, {14}}, {20000, 85001, 105001, 125001}},
};

TEST(CFrameClock, WaitSleepsWholeMillisecondsAndKeepsAbsoluteDeadlines)
{
    for (const PacingCase& c : kPacing) {
        SCOPED_TRACE(c.label);
        RunningClock();
        CFrameClock clock;
        clock.Start(50.0);
        for (size_t i = 0; i < c.work.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            DelaysSoFar();
            *fake::state().clock += c.work[i];
            clock.Wait();
            EXPECT_EQ(DelaysSoFar(), c.delays[i]);
            EXPECT_EQ(clock.Ticks(), c.boundaries[i]);
        }
    }
    fake::Reset();
}

// A period of 16,666.67 ticks: each boundary is the deadline rounded from
// the start, so 600 frames end exactly 10 s after it, not 600 rounded periods.
TEST(CFrameClock, AFractionalPeriodDoesNotDrift)
{
    RunningClock(123);
    CFrameClock clock;
    clock.Start(60.0);
    for (uint64_t n = 1; n <= 600; ++n) {
        *fake::state().clock += 2000;
        clock.Wait();
        ASSERT_EQ(clock.Ticks(), uint64_t(std::llround(double(n) * 1e6 / 60.0))) << "frame " << n;
        fake::state().calls.clear();
    }
    EXPECT_EQ(clock.Ticks(), 10'000'000u);
    EXPECT_EQ(clock.Seconds(), 10.0);
    fake::Reset();
}

// With vsync the display paces: Wait reads the counter once and sleeps not.
// Each case's counter readings are scripted: Start's, then each Wait's.
struct StepCase {
    const char* label;
    std::vector<uint64_t> readings;  // after Start's reading of 0
    std::vector<int32_t> steps;
    std::vector<double> alpha;
    std::vector<double> delta;
};

// Fixed steps of 20,000 ticks (50 a second), at most 4 a frame.
const StepCase kSteps[] = {
    {"steps come due as time accumulates", {10000, 30000, 70000, 75000},
     {0, 1, 2, 0}, {0.5, 0.5, 0.5, 0.75}, {0.01, 0.02, 0.04, 0.005}},
    {"a stall runs the cap and drops the rest of the backlog, keeping the fraction",
     {10000, 210000, 230000}, {0, 4, 1}, {0.5, 0.5, 0.5}, {0.01, 0.2, 0.02}},
    {"exactly the cap runs it all", {80000, 100000}, {4, 1}, {0.0, 0.0}, {0.08, 0.02}},
};

TEST(CFrameClock, FixedStepsAccumulateUpToTheCap)
{
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        fake::state().frequency = 1'000'000;
        fake::state().counters = {0};
        fake::state().counters.insert(fake::state().counters.end(), c.readings.begin(), c.readings.end());
        CFrameClock clock;
        clock.SetVsync(true);
        clock.Start(60.0);
        clock.SetFixedStep(50.0, 4);
        EXPECT_EQ(clock.StepSeconds(), 0.02);
        for (size_t i = 0; i < c.readings.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            clock.Wait();
            EXPECT_EQ(clock.Steps(), c.steps[i]);
            EXPECT_DOUBLE_EQ(clock.Alpha(), c.alpha[i]);
            EXPECT_DOUBLE_EQ(clock.DeltaSeconds(), c.delta[i]);
        }
        EXPECT_EQ(fake::CallsTo("SDL_Delay").size(), 0u);
        EXPECT_EQ(fake::CallsTo("SDL_GetPerformanceCounter").size(), c.readings.size() + 1);
    }
    fake::Reset();
}

TEST(CFrameClock, SwitchingVsyncOffPacesFromTheLastFrame)
{
    RunningClock();
    CFrameClock clock;
    clock.SetVsync(true);
    clock.Start(50.0);
    *fake::state().clock += 33333;  // a slow display-paced frame
    clock.Wait();
    EXPECT_EQ(clock.Ticks(), 33334u);
    EXPECT_EQ(DelaysSoFar(), Delays{});

    clock.SetVsync(false);
    *fake::state().clock += 5000;
    clock.Wait();
    EXPECT_EQ(clock.Ticks(), 53334u) << "one period after the last boundary, not a rush to catch up";
    EXPECT_EQ(DelaysSoFar(), Delays{14});
    fake::Reset();
}

TEST(CFrameClock, SecondsStayExactAfterTenHours)
{
    struct Case {
        uint64_t start, reading;
        double seconds;
    };
    // At 1 GHz, SDL2's counter on Linux.
    const Case cases[] = {
        {5, 5 + 36'000'500'000'000u, 36000.5},
        {7, 7 + 36'000'000'000'001u, 36000.000000001},       // 1 ns after 10 h
        {UINT64_MAX - 10, 36'000'000'000'000u - 11, 36000.0},  // across the counter's wrap
    };
    for (const Case& c : cases) {
        fake::Reset();
        fake::state().frequency = 1'000'000'000;
        fake::state().counters = {c.start, c.reading};
        CFrameClock clock;
        clock.SetVsync(true);
        clock.Start();
        clock.Wait();
        EXPECT_EQ(clock.Ticks(), c.reading - c.start);
        EXPECT_EQ(clock.Seconds(), c.seconds);
    }
    fake::Reset();
}

TEST(CFrameClock, BeforeTheFirstWaitEverythingIsZeroAndBadRatesMeanSixty)
{
    fake::Reset();
    fake::state().frequency = 600;
    fake::state().counters = {1000};
    CFrameClock clock;
    clock.SetVsync(true);
    clock.Start(-3.0);
    EXPECT_EQ(clock.Ticks(), 0u);
    EXPECT_EQ(clock.Seconds(), 0.0);
    EXPECT_EQ(clock.Steps(), 0);
    EXPECT_EQ(clock.DeltaSeconds(), 0.0);
    EXPECT_EQ(clock.StepSeconds(), 10.0 / 600.0);  // 60 steps a second: 10 ticks

    for (const double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(testing::Message() << "rate " << bad);
        RunningClock();
        CFrameClock paced;
        paced.Start(bad);
        paced.Wait();
        EXPECT_EQ(paced.Ticks(), 16667u);
        EXPECT_EQ(DelaysSoFar(), Delays{16});
    }
    fake::Reset();
}

// Every rate gives a whole, positive number of ticks, at most a year's:
// without the bound a tiny rate's step overflows uint64_t (undefined; in an
// optimised build it became 0 and Wait divided by it). UBSan, in the
// sanitizer build, checks every conversion here.
TEST(CFrameClock, ExtremeRatesGiveStepsFromATickToAYear)
{
    constexpr double kYear = 365.0 * 24 * 60 * 60;
    struct Case {
        double rate;
        double stepSeconds;  // at 1 GHz
    };
    const Case cases[] = {
        {5e-11, kYear},                                    // the step overflowed uint64_t
        {1.0 / kYear, kYear},                              // exactly a year
        {2.0 / kYear, kYear / 2},                          // half a year: no bound
        {std::numeric_limits<double>::denorm_min(), kYear},
        {std::numeric_limits<double>::min(), kYear},
        {1e9, 1e-9},                                        // one tick
        {3e9, 1e-9},                                        // a third of a tick: one
        {std::numeric_limits<double>::max(), 1e-9},
        {0.0, 16666667e-9},                                 // not positive: 60 a second
        {-std::numeric_limits<double>::denorm_min(), 16666667e-9},
        {std::nan(""), 16666667e-9},
        {std::numeric_limits<double>::infinity(), 16666667e-9},
        {-std::numeric_limits<double>::infinity(), 16666667e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        fake::Reset();
        fake::state().frequency = 1'000'000'000;
        fake::state().counters = {0, 1'000'000'000};
        CFrameClock clock;
        clock.SetVsync(true);
        clock.Start(60.0);
        clock.SetFixedStep(c.rate, 5);
        EXPECT_DOUBLE_EQ(clock.StepSeconds(), c.stepSeconds);
        clock.Wait();  // one second on
        const double step = c.stepSeconds;
        EXPECT_EQ(clock.Steps(), step <= 1.0 ? std::min<int32_t>(5, int32_t(1.0 / step)) : 0);
        EXPECT_GE(clock.Alpha(), 0.0);
        EXPECT_LT(clock.Alpha(), 1.0);
    }
    fake::Reset();
}

// A frame a year long at 1 GHz: Wait sleeps it in SDL_Delay's longest
// pieces (no product of its ticks overflows on the way) and wakes within
// a millisecond of the deadline.
TEST(CFrameClock, ATinyFrameRateWaitsAYear)
{
    constexpr uint64_t kYearMs = 365ull * 24 * 60 * 60 * 1000;
    for (const double rate : {5e-11, 1e-300, std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        fake::Reset();
        fake::state().frequency = 1'000'000'000;
        fake::state().clock = 0;
        fake::state().counterStep = 1000;  // a read takes a microsecond
        CFrameClock clock;
        clock.Start(rate);
        clock.Wait();
        const Delays delays = DelaysSoFar();
        ASSERT_EQ(delays.size(), 8u);
        uint64_t total = 0;
        for (size_t i = 0; i < delays.size(); ++i) {
            if (i + 1 < delays.size()) {
                EXPECT_EQ(delays[i], int64_t(UINT32_MAX)) << "sleep " << i;
            }
            total += uint64_t(delays[i]);
        }
        EXPECT_LE(total, kYearMs);
        EXPECT_GE(total, kYearMs - 1);
        EXPECT_GE(clock.Ticks(), kYearMs * 1'000'000);
        EXPECT_LT(clock.Ticks(), kYearMs * 1'000'000 + 1'000'000);
    }
    fake::Reset();
}

}  // namespace
