#pragma once

#include <cstdint>

// A stopwatch on SDL2's high-resolution performance counter, read through
// the global `sdl`. Call Start before reading ElapsedMs; a new Start
// restarts it. Each timer measures from its own start reading.
class CTimer {
public:
    uint64_t startCount = 0;  // counter reading taken by the last Start

    // Reads the counter once and keeps the reading.
    void Start();

    // Milliseconds since the last Start. Reads the counter, then the
    // frequency, once each on every call; changes nothing. The tick
    // difference wraps modulo 2^64, so it is never negative, and it is
    // rounded to single precision before it is scaled: beyond 2^24 ticks
    // it loses its lowest bits.
    float ElapsedMs() const;
};
