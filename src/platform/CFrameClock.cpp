#include "platform/CFrameClock.h"

#include "platform/CSDL.h"

#include <algorithm>
#include <cmath>

namespace {

// The rate asked for, or 60 for anything that is not a positive number.
double ValidRate(double rate) { return rate > 0.0 && std::isfinite(rate) ? rate : 60.0; }

// The longest period or step: a year of ticks, and never more than 2^62,
// so that the tick counts and the deadlines stay well inside uint64_t
// whatever the frequency.
double LongestTicks(uint64_t frequency)
{
    return std::min(double(frequency) * (365.0 * 24 * 60 * 60), 0x1p62);
}

// frequency / rate ticks (rate valid), at most LongestTicks: a rate so low
// that the quotient overflows, to infinity too, gives the longest.
double PeriodTicks(uint64_t frequency, double rate)
{
    return std::min(double(frequency) / rate, LongestTicks(frequency));
}

// Whole milliseconds in ticks, rounded down. Split at whole seconds, so
// that a long period (a year at 1 GHz is 3e16 ticks) does not overflow
// the product with 1000; the rest is below the frequency.
uint64_t Milliseconds(uint64_t ticks, uint64_t frequency)
{
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

// A step: the period rounded to whole ticks, at least 1.
uint64_t StepTicks(uint64_t frequency, double stepRate)
{
    const double ticks = std::round(PeriodTicks(frequency, stepRate));
    return ticks >= 1.0 ? uint64_t(ticks) : 1;
}

}  // namespace

void CFrameClock::Start(double rate)
{
    frequency = sdl.GetPerformanceFrequency();
    if (frequency == 0) frequency = 1;
    startCount = sdl.GetPerformanceCounter();
    periodTicks = PeriodTicks(frequency, ValidRate(rate));
    origin = startCount;
    frame = 0;
    boundary = startCount;
    deltaTicks = 0;
    stepTicks = StepTicks(frequency, stepRate);
    accumulator = 0;
    steps = 0;
    oversleep = 0;
}

void CFrameClock::SetFixedStep(double rate, int32_t most)
{
    stepRate = ValidRate(rate);
    maxSteps = most >= 1 ? most : 1;
    stepTicks = StepTicks(frequency, stepRate);
    accumulator = 0;
}

void CFrameClock::Wait()
{
    uint64_t now = sdl.GetPerformanceCounter();
    if (vsync) {
        // The display paced the frame; the deadlines follow it.
        origin = now;
        frame = 0;
        Measure(now);
        return;
    }
    ++frame;
    // Each deadline is computed afresh from origin, so the rounding of
    // periodTicks (half an ulp, about 2e-9 ticks at 1 GHz and 60 per second)
    // grows only with the frame count and stays far below a tick.
    const uint64_t deadline = origin + uint64_t(std::llround(double(frame) * periodTicks));
    if (now >= deadline) {
        if (double(now - deadline) >= periodTicks) {
            origin = now;
            frame = 0;
        }
        Measure(now);
        return;
    }
    while (now < deadline) {
        // Whole milliseconds that remain after the expected oversleep; below
        // one, read the counter again.
        const uint64_t left = deadline - now;
        const uint64_t ms = left > oversleep ? Milliseconds(left - oversleep, frequency) : 0;
        if (ms == 0) {
            now = sdl.GetPerformanceCounter();
            continue;
        }
        const uint32_t sleep = uint32_t(ms < UINT32_MAX ? ms : UINT32_MAX);
        sdl.Delay(sleep);
        const uint64_t woke = sdl.GetPerformanceCounter();
        // The oversleep expected: a running mean (an eighth of each new
        // one), each counted at most 1 ms, so that a rare long delay by the
        // scheduler does not turn the next sleeps into long spins.
        const uint64_t asked = uint64_t(sleep) * frequency / 1000;
        const uint64_t over = std::min(woke - now > asked ? woke - now - asked : 0, frequency / 1000);
        oversleep = oversleep - oversleep / 8 + over / 8;
        now = woke;
    }
    Measure(now);
}

void CFrameClock::Measure(uint64_t now)
{
    deltaTicks = now - boundary;
    boundary = now;
    accumulator += deltaTicks;
    const uint64_t due = accumulator / stepTicks;
    if (due > uint64_t(maxSteps)) {
        steps = maxSteps;
        accumulator %= stepTicks;  // the backlog beyond the cap is dropped
    } else {
        steps = int32_t(due);
        accumulator -= due * stepTicks;
    }
}

double CFrameClock::DeltaSeconds() const { return double(deltaTicks) / double(frequency); }
double CFrameClock::StepSeconds() const { return double(stepTicks) / double(frequency); }
double CFrameClock::Alpha() const { return double(accumulator) / double(stepTicks); }
double CFrameClock::Seconds() const { return double(boundary - startCount) / double(frequency); }
