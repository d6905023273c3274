#pragma once

#include <cstdint>

// Paces a loop at a steady rate and measures its frames, on SDL2's
// performance counter read through the global `sdl`.
//
//   CFrameClock clock;
//   clock.Start(60.0);
//   while (running) {
//       input.Update();
//       for (int32_t i = clock.Steps(); i > 0; --i) Simulate(clock.StepSeconds());
//       Draw();                 // or Simulate(clock.DeltaSeconds()) once
//       screen.Present();
//       clock.Wait();
//   }
//
// Frame boundaries. Start sets boundary 0 at the counter's reading; boundary
// n is due at Start's reading + n / rate seconds (rounded to the nearest
// tick), an absolute deadline, so rounding and late frames do not add up
// to drift. Wait, at the end of a frame:
//   - before the deadline: sleeps with SDL_Delay for the whole milliseconds
//     that remain, less the oversleep expected (a running mean of how much
//     later than asked the recent sleeps woke), again as long as a whole
//     millisecond remains so, then reads the counter in a loop until the
//     deadline: the spin lasts the fraction of a millisecond left over
//     plus whatever the sleep did not oversleep;
//   - late by less than one period: does not wait; the next deadline stays
//     where it was, so the next frame is shorter;
//   - late by a whole period or more (a stall): does not wait, and the
//     deadlines start afresh from now, one period apart, rather than
//     racing through the missed frames;
//   - with vsync on (SetVsync(true): Present already waits for the
//     display): does not wait at all; the deadlines follow the frames, so
//     that switching vsync off later paces from there.
// The counter reading when Wait returns is the new boundary; the frame's
// measurements below are taken from it.
//
// Time steps, as the program chooses:
//   - variable: DeltaSeconds, the time from the previous boundary to this one;
//   - fixed: Steps steps of StepSeconds each are due for this frame. Each
//     frame's time goes into an accumulator of counter ticks; a step is the
//     nearest whole number of ticks to 1 / stepRate seconds. When more than
//     maxSteps are due, maxSteps run and the rest of the backlog is dropped
//     (the fraction of a step left over is kept), so a stall does not
//     start a spiral of catching up. Alpha is the leftover fraction of a
//     step, for drawing between two simulated states.
// Seconds is the time from Start to the latest boundary: the counter ticks
// are kept as an unsigned 64-bit count and divided by the frequency only
// when asked, so after hours it is still exact to the tick (double
// precision: 1 ns after 10 hours at 1 GHz).
//
// Before the first Wait every measurement is 0. Any number of clocks may
// exist; each is an ordinary value.
class CFrameClock {
public:
    constexpr CFrameClock() = default;

    // Reads the frequency and the counter: boundary 0. A rate that is not a
    // positive number (0, negative, NaN, infinite) gives 60 per second.
    // Restarts a running clock (measurements back to 0; the fixed step and
    // vsync settings stay).
    void Start(double rate = 60.0);
    // The fixed step: stepRate steps per second (60 when not a positive
    // number, as above), at most maxSteps (at least 1) per frame. Defaults:
    // 60, 5. Call after Start (the step's length in ticks needs the
    // frequency); it empties the accumulator.
    //
    // Any positive rate is accepted, for the period as for the step: a
    // period or step longer than a year (365 days) is a year, and never more
    // than 2^62 ticks; a step shorter than a tick is a tick.
    void SetFixedStep(double stepRate, int32_t maxSteps);
    void SetVsync(bool on) { vsync = on; }
    bool Vsync() const { return vsync; }

    // The end of a frame: waits for the next boundary as above.
    void Wait();

    double DeltaSeconds() const;
    int32_t Steps() const { return steps; }
    double StepSeconds() const;
    double Alpha() const;
    double Seconds() const;
    uint64_t Ticks() const { return boundary - startCount; }  // counter ticks from Start to the latest boundary
    uint64_t Frequency() const { return frequency; }            // counter ticks per second

private:
    uint64_t frequency = 1;
    uint64_t startCount = 0;
    double periodTicks = 1.0;  // frequency / rate, not rounded
    uint64_t origin = 0;       // deadlines are origin + round(frame * periodTicks)
    uint64_t frame = 0;
    uint64_t boundary = 0;     // counter at the latest boundary
    uint64_t deltaTicks = 0;   // latest frame's length
    double stepRate = 60.0;
    uint64_t stepTicks = 1;
    int32_t maxSteps = 5;
    uint64_t accumulator = 0;  // ticks not yet simulated
    int32_t steps = 0;
    bool vsync = false;
    uint64_t oversleep = 0;    // ticks a sleep is expected to overrun

    void Measure(uint64_t now);
};
